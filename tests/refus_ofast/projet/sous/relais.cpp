// Passes on rapide's result unchanged, so linking it also needs rapide.
int rapide();

int relais() {
    return rapide();
}
