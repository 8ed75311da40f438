/*
 * Exits 0 when two vectors with the same components compare equal.
 */
#include "vecteur/vecteur.h"

int main() {
    return Vecteur(1, 2, 3) == Vecteur(1, 2, 3) ? 0 : 1;
}
