// Exits with 0 when Vecteur's results are exact in this consumer's build:
// a vector product that a fused multiply-add would change, and a sum of
// subnormals that flush-to-zero would lose.
#include "vecteur/vecteur.h"

#include <cstdio>
#include <limits>

int main() {
    const float a = 0x1.001p+0f;
    const float b = 0x1.002002p+0f;
    const float c = 0x1.fffffcp-1f;
    const float sub = std::numeric_limits<float>::denorm_min();
    bool exact = true;
    // a*a and b*c both round to 1 + 2^-11; rounded, their difference is 0.
    if (Vecteur(b, a, 0).produitVectoriel(Vecteur(a, c, 0)) != Vecteur(0, 0, 0)) {
        std::puts("vector product fused: not exact");
        exact = false;
    }
    if (Vecteur(sub, 0, 0) + Vecteur(sub, 0, 0) == Vecteur(0, 0, 0)) {
        std::puts("subnormals flushed to zero: not exact");
        exact = false;
    }
    if (Vecteur(std::numeric_limits<float>::quiet_NaN(), 0, 0) == Vecteur(0, 0, 0) ||
        !(Vecteur(std::numeric_limits<float>::quiet_NaN(), 0, 0) !=
          Vecteur(std::numeric_limits<float>::quiet_NaN(), 0, 0))) {
        std::puts("NaN compared as a number: not exact");
        exact = false;
    }
    std::puts(exact ? "exact" : "NOT EXACT");
    return exact ? 0 : 1;
}
