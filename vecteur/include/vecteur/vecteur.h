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
//   r.abscisse(), r.ordonnee(), r.cote()   r.x, r.y, r.z
//   r.afficher(sortie)     writes "\n x= X y=Y z= Z" and ends the line (std::endl) on sortie
//   r.afficher()           the same on std::cout
//
// Every product, sum and difference is rounded to float before it is used
// again, in the order written: no fused multiply-add, no wider intermediate,
// no reordering; only the payload of a NaN may differ between processors.
// This holds whatever the caller's code and options, and whatever function
// the operations are inlined into (link-time optimisation included). What no
// source can undo is refused below with a message saying what to change.
// How, and why each barrier: HACKING.md, "How the header keeps results exact".
#ifndef VECTEUR_VECTEUR_H
#define VECTEUR_VECTEUR_H

// The version, for code that tests it; the CMake package, pkg-config file and
// packages take theirs from here.
#define VECTEUR_VERSION_MAJOR 1
#define VECTEUR_VERSION_MINOR 0
#define VECTEUR_VERSION_PATCH 0

#include <cfloat>
#include <iosfwd>

class Vecteur {
public:
    // Stores each component as given. A Vecteur whose bytes are written
    // otherwise (memcpy, bit_cast) holds them too, but a product computed
    // there may be fused into the type's next sum: use this constructor.
    constexpr Vecteur(float abscisse, float ordonnee, float cote);

    constexpr float abscisse() const {
        return x;
    }
    constexpr float ordonnee() const {
        return y;
    }
    constexpr float cote() const {
        return z;
    }

    constexpr Vecteur operator+(Vecteur a) const;
    constexpr double produitScalaire(Vecteur a) const;
    constexpr Vecteur produitVectoriel(Vecteur a) const;
    constexpr bool operator==(Vecteur a) const;
    constexpr bool operator!=(Vecteur a) const;
    void afficher(std::ostream &sortie) const;
    void afficher() const;

private:
    // A Vecteur of the operations' own results, which need no barrier.
    struct Resultat {};
    constexpr Vecteur(Resultat, float rx, float ry, float rz) : x(rx), y(ry), z(rz) {}
    static constexpr float entree(float v);
    static constexpr float produit(float a, float b);
    static constexpr float somme(float a, float b);
    static constexpr float difference(float a, float b);
    static constexpr bool egal(const float &a, const float &b);
    static float opaque(float v);
    static const unsigned zero; // vecteur.cpp

    float x;
    float y;
    float z;
};

// The configuration, decided here once: what is refused, and which barrier
// each compiler gets. VECTEUR_BARRIERE, on each product and each component
// given to the constructor: 0 none, 1 an opaque -0 added (g++), 2 an empty
// asm statement (clang, whose == is then made of integer comparisons).
// VECTEUR_PRECIS: sums keep to IEEE rules without a barrier (by the refusals
// above, or clang's precise mode on x86); where not, clang puts the asm
// statement on sums too.
#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -ffast-math (also part of -Ofast) or /fp:fast changes its results. Build this file without it: -O3 instead of -Ofast, /fp:precise instead of /fp:fast."
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -ffinite-math-only breaks infinities and NaNs. Build this file without it."
#elif defined(__ASSOCIATIVE_MATH__) && defined(__RECIPROCAL_MATH__) &&                             \
    defined(__NO_SIGNED_ZEROS__) && defined(__NO_TRAPPING_MATH__)
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -funsafe-math-optimizations links flush-to-zero code. Build and link without it."
#elif defined(__ASSOCIATIVE_MATH__)
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -fassociative-math reorders its sums. Build this file without it (or add -fsigned-zeros, which turns it off)."
#elif defined(__NO_SIGNED_ZEROS__)
#error                                                                                             \
    "Vecteur needs IEEE float arithmetic: -fno-signed-zeros changes the sign of its zero results. Build this file without it."
#elif defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "Vecteur needs float arithmetic rounded at each step: use SSE (-msse2 -mfpmath=sse)."
#endif

#if defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define VECTEUR_BARRIERE 2
#define VECTEUR_PRECIS 1
#elif defined(__clang__)
#define VECTEUR_BARRIERE 2
#define VECTEUR_PRECIS 0
#elif defined(__GNUC__)
#define VECTEUR_BARRIERE 1
#define VECTEUR_PRECIS 1
#else
#define VECTEUR_BARRIERE 0
#define VECTEUR_PRECIS 1
#endif

#if VECTEUR_PRECIS && defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

constexpr Vecteur::Vecteur(float abscisse, float ordonnee, float cote)
    : x(entree(abscisse)), y(entree(ordonnee)), z(entree(cote)) {}

constexpr Vecteur Vecteur::operator+(Vecteur a) const {
    return {Resultat{}, somme(x, a.x), somme(y, a.y), somme(z, a.z)};
}

constexpr double Vecteur::produitScalaire(Vecteur a) const {
    float p = produit(x, a.x);
    p = somme(p, produit(y, a.y));
    p = somme(p, produit(z, a.z));
    return static_cast<double>(p);
}

constexpr Vecteur Vecteur::produitVectoriel(Vecteur a) const {
    return {Resultat{}, difference(produit(a.y, z), produit(y, a.z)),
            difference(produit(x, a.z), produit(a.x, z)),
            difference(produit(a.x, y), produit(x, a.y))};
}

constexpr bool Vecteur::operator==(Vecteur a) const {
    return egal(x, a.x) && egal(y, a.y) && egal(z, a.z);
}

constexpr bool Vecteur::operator!=(Vecteur a) const {
    return !operator==(a);
}

// In a constant expression the compiler rounds each step itself: no barrier.
// A constant is no product to fuse, and -0 + (an opaque -0) would be that
// opaque value itself, which a caller's test could then tell the compiler.
constexpr float Vecteur::entree(float v) {
#if VECTEUR_BARRIERE
    if (!__builtin_is_constant_evaluated() && !__builtin_constant_p(v)) {
        return opaque(v);
    }
#endif
    return v;
}

constexpr float Vecteur::produit(float a, float b) {
    return entree(a * b);
}

constexpr float Vecteur::somme(float a, float b) {
#if !VECTEUR_PRECIS
    if (!__builtin_is_constant_evaluated()) {
        return opaque(opaque(a) + opaque(b));
    }
#endif
    return a + b;
}

constexpr float Vecteur::difference(float a, float b) {
#if !VECTEUR_PRECIS
    if (!__builtin_is_constant_evaluated()) {
        return opaque(opaque(a) - opaque(b));
    }
#endif
    return a - b;
}

// IEEE equality; with clang made of integer comparisons, which its
// -fno-honor-nans (shown in no macro) leaves alone.
constexpr bool Vecteur::egal(const float &a, const float &b) {
#if VECTEUR_BARRIERE == 2
    if (!__builtin_is_constant_evaluated()) {
        const unsigned ba = __builtin_bit_cast(unsigned, a);
        const unsigned bb = __builtin_bit_cast(unsigned, b);
        const unsigned ma = ba & 0x7FFFFFFFU;
        return ma <= 0x7F800000U && (ba == bb || (ma | (bb & 0x7FFFFFFFU)) == 0);
    }
#endif
    return a == b;
}

#if VECTEUR_BARRIERE == 1
// v + (-0), the -0 made from an opaque zero: exact for every v, and a product
// fused into that sum is rounded once, as it should be.
inline float Vecteur::opaque(float v) {
    return v + __builtin_bit_cast(float, zero | 0x80000000U);
}
#elif VECTEUR_BARRIERE == 2
// v through an empty asm statement: the compiler knows nothing of the result.
inline float Vecteur::opaque(float v) {
#if defined(__x86_64__) || defined(__i386__)
    __asm__("" : "+x"(v));
#elif defined(__aarch64__)
    __asm__("" : "+w"(v));
#elif defined(__powerpc64__) || defined(__s390x__) || (defined(__riscv) && defined(__riscv_flen))
    __asm__("" : "+f"(v));
#else
    __asm__("" : "+r"(v));
#endif
    return v;
}
#else
inline float Vecteur::opaque(float v) {
    return v;
}
#endif

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#if VECTEUR_PRECIS && defined(__clang__)
#pragma float_control(pop)
#endif

#undef VECTEUR_PRECIS
#undef VECTEUR_BARRIERE

#endif
