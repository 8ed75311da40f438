# Vecteur's version, read by the project and by vecteur/ when it is used alone.
set(VECTEUR_VERSION 1.0.0)
