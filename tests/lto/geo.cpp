// The library's functions, with Vecteur inside.
#include "geo.h"

#include "vecteur/vecteur.h"

#include <cstring>

namespace {

Vecteur lire(const float *p) {
    return Vecteur(p[0], p[1], p[2]);
}

} // namespace

void vectoriels(const float *w, const float *v, float *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The argument is the left operand: calling produitVectoriel on v with w gives w x v;
        // swapped, every sign would flip.
        const Vecteur r = lire(v + 3 * i).produitVectoriel(lire(w + 3 * i));
        // Relies on Vecteur being exactly three floats, the stride of o.
        std::memcpy(o + 3 * i, &r, sizeof r);
    }
}

void scalaires(const float *w, const float *v, double *d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // Vector i starts at float 3 * i: i = 2 reads floats 6 to 8.
        d[i] = lire(v + 3 * i).produitScalaire(lire(w + 3 * i));
    }
}
