// A file of app that knows nothing of Vecteur: its own options are its own.
float moitie(float x) {
    return x / 2;
}
