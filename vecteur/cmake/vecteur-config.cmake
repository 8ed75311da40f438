# Package file for find_package(vecteur), or find_package(Vecteur): provides
# the target vecteur::vecteur.
include(${CMAKE_CURRENT_LIST_DIR}/vecteurTargets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VecteurRefuseOfast.cmake)
vecteur_refuse_ofast(vecteur::vecteur)
