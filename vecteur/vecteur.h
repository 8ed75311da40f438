// Vecteur: a vector of three-dimensional space with single-precision components.
//
// A plain value: three floats, copied by value, no invariant to keep. Every
// operation rounds each product, sum and difference to float before using it
// again, so results are the same bit for bit on every compiler and platform.
// The build flags that guarantee this travel with the CMake target
// vecteur::vecteur; the checks below refuse a build that would still break it.
#ifndef VECTEUR_VECTEUR_H
#define VECTEUR_VECTEUR_H

#include <cfloat>

#if defined(__FAST_MATH__)
#error "Vecteur needs IEEE float arithmetic: -ffast-math (or -Ofast) changes its results."
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "Vecteur needs IEEE float arithmetic: -ffinite-math-only breaks infinities and NaNs."
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "Vecteur needs float arithmetic rounded at each step: use SSE (-msse2 -mfpmath=sse)."
#endif

class Vecteur {
public:
    Vecteur(float x, float y, float z);

    // Component-wise sum.
    Vecteur operator+(Vecteur v) const;
    // Scalar product, accumulated in float in x, y, z order, then widened.
    double produitScalaire(Vecteur v) const;
    // Vector product v x *this: the argument is the left factor.
    Vecteur produitVectoriel(Vecteur v) const;
    // True when all three components compare equal (IEEE: NaN never does, +0 == -0).
    bool operator==(Vecteur v) const;
    bool operator!=(Vecteur v) const;
    // Writes "\n x= X y=Y z= Z" and ends the line on std::cout.
    void afficher() const;

private:
    float x;
    float y;
    float z;
};

#endif
