/*
 * Wraps the scalar product of two arrays of three floats.
 */
#include "vecteur/vecteur.h"

double scalaire(const float *a, const float *b) {
    return Vecteur(a[0], a[1], a[2]).produitScalaire(Vecteur(b[0], b[1], b[2]));
}
