// SPDX-License-Identifier: MIT
// Vecteur: a vector of three-dimensional space with single-precision components.
//
// A plain value: three floats x, y, z, copied by value, no invariant to keep.
// For a receiver r and an argument a (passed by value):
//
//   r + a                  (r.x + a.x, r.y + a.y, r.z + a.z)
//   r.produitScalaire(a)   p = r.x a.x; p = p + r.y a.y; p = p + r.z a.z, in float:
//                          a double that holds that float value exactly
//   r.produitVectoriel(a)  a x r = (a.y r.z - r.y a.z, r.x a.z - a.x r.z, a.x r.y - r.x a.y):
//                          the argument is the left factor
//   r == a                 r.x == a.x && r.y == a.y && r.z == a.z (NaN never equal, +0 == -0)
//   r != a                 !(r == a)
//   r.afficher()           writes "\n x= X y=Y z= Z" and ends the line on std::cout
//
// Every product, sum and difference is rounded to float before it is used
// again, in the order written: no fused multiply-add, no wider intermediate,
// no reordering. So results are the same bit for bit on every compiler and
// platform; only the payload of a NaN may differ, as processors do not agree
// on it.
//
// The operations are inline, so that an optimiser sees them at every call;
// vecteur.cpp holds the display and the zero below. They stay exact whatever
// the options of the file that includes this header, and of any function they
// are inlined into (link-time optimisation included), in any order: there is
// one definition, which needs no option and no definition from the build.
//
// How, by compiler (an "opaque zero" is an unsigned in vecteur.cpp, 0, that no
// optimiser can know: a value OR-ed with it keeps its bits, but the compiler no
// longer knows how it was computed nor what it is, so it cannot fuse a product
// into a sum, reorder sums, nor fold a sum with a known zero; the OR is one
// instruction, and loops still vectorise):
//
//   | compiler          | products, constructor's components | sums          | scalar result |
//   |-------------------|------------------------------------|---------------|---------------|
//   | g++               | OR-ed with the opaque zero         | both terms too| OR-ed too     |
//   | clang             | OR-ed with the opaque zero         | plain         | plain         |
//   | MSVC, others      | plain (/fp:precise: no contraction)| plain         | plain         |
//   | constant evaluation: the compiler itself rounds each step, whatever the options |
//
//  - The constructor's components: a caller's product given to the
//    constructor must not be fused into the type's sum (a target("fma")
//    function contracts whatever its file's options).
//  - g++ has no way to keep reordering and unsigned-zero options out of an
//    inlined function, so each sum's terms are opaque (a zero of a Vecteur
//    built in a constant expression cannot be folded away, nor a chain of
//    sums be reordered), and so is the scalar product's result (the caller's
//    own sum cannot take it apart).
//  - clang: the class is compiled in its precise floating-point mode, whatever
//    the file's options, so its sums and comparisons are IEEE ones; but its
//    back end fuses any product under -ffp-contract=fast, hence the OR there.
//
// What no source can undo is refused below, each time saying what to change.
#ifndef VECTEUR_VECTEUR_H
#define VECTEUR_VECTEUR_H

#include <cfloat>

#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -ffast-math (also part of -Ofast) or /fp:fast changes its results. Build this file without it: -O3 instead of -Ofast, /fp:precise instead of /fp:fast."
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -ffinite-math-only breaks infinities and NaNs. Build this file without it."
#elif defined(__ASSOCIATIVE_MATH__) && defined(__RECIPROCAL_MATH__) &&                             \
    defined(__NO_SIGNED_ZEROS__) && defined(__NO_TRAPPING_MATH__)
// g++ shows -funsafe-math-optimizations (or its four parts given together)
// only through these macros; clang shows nothing.
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -funsafe-math-optimizations links flush-to-zero code. Build and link without it."
#elif defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "Vecteur needs float arithmetic rounded at each step: use SSE (-msse2 -mfpmath=sse)."
#endif

#if defined(__GNUC__) || defined(__clang__)
#define VECTEUR_ZERO_OPAQUE 1
#else
#define VECTEUR_ZERO_OPAQUE 0
#endif
#if defined(__GNUC__) && !defined(__clang__)
#define VECTEUR_SOMMES_OPAQUES 1
#else
#define VECTEUR_SOMMES_OPAQUES 0
#endif

#if defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif

class Vecteur {
public:
    constexpr Vecteur(float x, float y, float z) : x(opaque(x)), y(opaque(y)), z(opaque(z)) {}

    constexpr Vecteur operator+(Vecteur a) const {
        return {Arrondies{}, somme(x, a.x), somme(y, a.y), somme(z, a.z)};
    }
    constexpr double produitScalaire(Vecteur a) const {
        float p = produit(x, a.x);
        p = somme(p, produit(y, a.y));
        p = somme(p, produit(z, a.z));
        return static_cast<double>(VECTEUR_SOMMES_OPAQUES ? opaque(p) : p);
    }
    constexpr Vecteur produitVectoriel(Vecteur a) const {
        return {Arrondies{}, produit(a.y, z) - produit(y, a.z), produit(x, a.z) - produit(a.x, z),
                produit(a.x, y) - produit(x, a.y)};
    }
    constexpr bool operator==(Vecteur a) const {
        return x == a.x && y == a.y && z == a.z;
    }
    constexpr bool operator!=(Vecteur a) const {
        return !operator==(a);
    }
    void afficher() const;

private:
    // Built from results already rounded: no opaque zero again.
    struct Arrondies {};
    constexpr Vecteur(Arrondies, float x, float y, float z) : x(x), y(y), z(z) {}

    static constexpr float produit(float a, float b) {
        return opaque(a * b);
    }
    static constexpr float somme(float a, float b) {
        return VECTEUR_SOMMES_OPAQUES ? opaque(a) + opaque(b) : a + b;
    }
    // v, its bits OR-ed with the opaque zero (see the top of this file).
    static constexpr float opaque(float v) {
#if VECTEUR_ZERO_OPAQUE
        if (!__builtin_is_constant_evaluated()) {
            return __builtin_bit_cast(float, __builtin_bit_cast(unsigned, v) | zeroOpaque);
        }
#endif
        return v;
    }
#if VECTEUR_ZERO_OPAQUE
    static unsigned zeroOpaque;
#endif

    float x;
    float y;
    float z;
};

#if defined(__clang__)
#pragma float_control(pop)
#endif

#undef VECTEUR_ZERO_OPAQUE
#undef VECTEUR_SOMMES_OPAQUES

#endif
