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
// vecteur.cpp holds the display and the two opaque zeros below, so a program
// needs both files (or the library). There is one definition for every build:
// it needs no option, and stays exact whatever the options of the file that
// includes this header and of any function it is inlined into (link-time
// optimisation included), in any order on the command line.
//
//   compiler, options        | arithmetic                      | comparisons
//   -------------------------+---------------------------------+-------------------------
//   g++: any option the      | each value below OR-ed with an  | IEEE
//   header accepts           | opaque zero; in the scalar      |
//                            | product, compared instead       |
//   clang on x86: the same   | each value below OR-ed, but     | IEEE: the class in
//                            | sums and differences in precise | precise mode (below)
//                            | mode (below)                    |
//   clang elsewhere: same    | each value below OR-ed (clang   | IEEE
//                            | ignores the mode there)         |
//   MSVC, /fp:precise        | plain (it does not contract)    | IEEE
//   a constant expression    | plain: the compiler rounds each step itself
//   -ffast-math, -Ofast,     | refused below, saying what to change
//   -ffinite-math-only, x87, |
//   g++'s -funsafe-math-...  |
//
// An opaque zero is an unsigned in vecteur.cpp, 0, set at start-up by an asm
// statement, so that no optimiser, not even at link time, can know its value.
// A float OR-ed with it keeps its bits, but the compiler no longer knows how
// it was computed nor what it is. What is OR-ed, and what that prevents:
//  - each product, before it is used: it cannot be fused into the next sum or
//    difference (a multiply-add rounds once), whatever -ffp-contract, -march
//    or a target("fma") function says;
//  - each component a Vecteur is built from: a caller's product given to the
//    constructor cannot be fused into the type's sum either;
//  - each sum and difference, before it leaves the operation (but not with
//    clang on x86, below): it cannot be reordered with the caller's sums nor
//    with the next operation's (-fassociative-math), and the scalar product's
//    result cannot be merged into the caller's own sum;
//  - a term of a sum whose value the optimiser knows (a component of a
//    Vecteur built in a constant expression): under -fno-signed-zeros,
//    x + 0 cannot be folded into x (-0 + +0 would stay -0); elsewhere this
//    costs nothing.
// In vectorised loops, which it does not stop (an empty asm statement would),
// the OR is one instruction on the vector registers; elsewhere g++ moves the
// value to an integer register and back for it, except where it pairs the
// components of a sum or a vector product on the vector registers. The
// scalar product's chain is never paired, so with g++ its values are
// compared instead: v < m ? m : v, m minus infinity made from an opaque
// zero, is v for every v, NaN included; the compiler, which does not know m,
// must compute it, and as it is neither a product nor a sum, it keeps out
// what the OR keeps out. It is one maximum instruction on the vector
// registers (two without AVX), in a loop or not. A NaN operand then also
// raises the invalid-operation flag, as any comparison with a NaN does.
// Results use a zero of their own: what a caller's test of a result may
// teach the optimiser about that zero teaches it nothing about the other.
// With clang the class is also compiled in its precise floating-point mode,
// which clang 14 applies on x86 only. There clang marks each of the class's
// sums and differences as exact IEEE arithmetic, and no option nor the
// function they are inlined into can reorder them or drop a signed zero, so
// they need no OR; and comparisons keep NaN under -fno-honor-nans, which
// clang shows in no macro. Products still need theirs: clang's code
// generator fuses a product into a sum under -ffp-contract=fast whatever
// the mode says. clang does its ORs on the vector registers.
//
#ifndef VECTEUR_VECTEUR_H
#define VECTEUR_VECTEUR_H

// The version of Vecteur, for code that needs to test it: major, minor, patch.
// Its CMake package, pkg-config file and packages take theirs from here.
#define VECTEUR_VERSION_MAJOR 1
#define VECTEUR_VERSION_MINOR 0
#define VECTEUR_VERSION_PATCH 0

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

// clang 14 ignores its precise mode, with a warning, on targets other than x86.
#if defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define VECTEUR_SOMMES_PRECISES 1
#else
#define VECTEUR_SOMMES_PRECISES 0
#endif

#if defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif

class Vecteur {
public:
    constexpr Vecteur(float x, float y, float z)
        : x(opaque(x, zeroInterne)), y(opaque(y, zeroInterne)), z(opaque(z, zeroInterne)) {}

    constexpr Vecteur operator+(Vecteur a) const {
        return {Resultats{}, somme(x, a.x), somme(y, a.y), somme(z, a.z)};
    }
    constexpr double produitScalaire(Vecteur a) const {
        float p = produit(x, a.x, kGardeScalaire);
        p = somme(p, produit(y, a.y, kGardeScalaire), kGardeScalaire);
        p = somme(p, produit(z, a.z, kGardeScalaire), kGardeScalaire);
        return static_cast<double>(p);
    }
    constexpr Vecteur produitVectoriel(Vecteur a) const {
        return {Resultats{}, difference(produit(a.y, z), produit(y, a.z)),
                difference(produit(x, a.z), produit(a.x, z)),
                difference(produit(a.x, y), produit(x, a.y))};
    }
    constexpr bool operator==(Vecteur a) const {
        return x == a.x && y == a.y && z == a.z;
    }
    constexpr bool operator!=(Vecteur a) const {
        return !operator==(a);
    }
    void afficher() const;

private:
    // A Vecteur made of results, already opaque.
    struct Resultats {};
    constexpr Vecteur(Resultats, float x, float y, float z) : x(x), y(y), z(z) {}

    // How a value is hidden from the optimiser (see the top of this file):
    // OR-ed, or compared; the scalar product's values are compared with g++.
    enum class Garde { Ou, Comparaison };
#if defined(__GNUC__) && !defined(__clang__)
    static constexpr Garde kGardeScalaire = Garde::Comparaison;
#else
    static constexpr Garde kGardeScalaire = Garde::Ou;
#endif

    // The values the top of this file lists, each through opaque().
    static constexpr float produit(float a, float b, Garde g = Garde::Ou) {
        return opaque(a * b, zeroInterne, g);
    }
    static constexpr float somme(float a, float b, Garde g = Garde::Ou) {
        return resultat(terme(a) + terme(b), g);
    }
    static constexpr float difference(float a, float b) {
        return resultat(a - b, Garde::Ou);
    }
    static constexpr float resultat(float v, Garde g) {
#if VECTEUR_SOMMES_PRECISES
        static_cast<void>(g);
        return v;
#else
        return opaque(v, zeroResultats, g);
#endif
    }
    static constexpr float terme(float v) {
#if VECTEUR_ZERO_OPAQUE
        return __builtin_constant_p(v) ? opaque(v, zeroInterne) : v;
#else
        return v;
#endif
    }
    // v, its bits OR-ed with an opaque zero, or compared with minus infinity
    // made from that zero (see the top of this file).
    static constexpr float opaque(float v, const unsigned &zero, Garde g = Garde::Ou) {
#if VECTEUR_ZERO_OPAQUE
        if (!__builtin_is_constant_evaluated()) {
            if (g == Garde::Comparaison) {
                const float moinsInfini = __builtin_bit_cast(float, zero ^ 0xff800000u);
                return v < moinsInfini ? moinsInfini : v;
            }
            return __builtin_bit_cast(float, __builtin_bit_cast(unsigned, v) | zero);
        }
#endif
        static_cast<void>(zero);
        static_cast<void>(g);
        return v;
    }
    static const unsigned zeroInterne;
    static const unsigned zeroResultats;

    float x;
    float y;
    float z;
};

#if defined(__clang__)
#pragma float_control(pop)
#endif

#undef VECTEUR_ZERO_OPAQUE
#undef VECTEUR_SOMMES_PRECISES

#endif
