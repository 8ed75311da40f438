// Gives the fixed value 1 that main in avec.cpp expects.
int rapide() {
    return 1;
}
