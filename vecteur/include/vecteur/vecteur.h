// SPDX-License-Identifier: MIT
// Vecteur: a vector of three-dimensional space with single-precision components.
//
// A plain value: three floats x, y, z, copied by value, no invariant to keep.
// Every operation rounds each product, sum and difference to float before
// using it again, in the order its formula is written, so results are the same
// bit for bit on every compiler and platform; only the payload of a NaN result
// may differ, as processors do not agree on it.
//
// The operations are defined here, inline, so that an optimiser sees them at
// every call without link-time optimisation; only the display, which needs
// <iostream>, lives in vecteur.cpp. How they stay exact whatever the options
// of the translation unit that includes this file is told below the class.
#ifndef VECTEUR_VECTEUR_H
#define VECTEUR_VECTEUR_H

// The version of Vecteur, for code that needs to test it: major, minor, patch.
// Its CMake package, pkg-config file and packages take theirs from here.
#define VECTEUR_VERSION_MAJOR 1
#define VECTEUR_VERSION_MINOR 0
#define VECTEUR_VERSION_PATCH 0

#include <cfloat>

// What no source can undo is refused, each time naming the flag to change.
#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error "Vecteur needs IEEE float arithmetic: -ffast-math, -Ofast or /fp:fast changes its results."
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "Vecteur needs IEEE float arithmetic: -ffinite-math-only breaks infinities and NaNs."
#elif defined(__ASSOCIATIVE_MATH__) && defined(__RECIPROCAL_MATH__) &&                             \
    defined(__NO_SIGNED_ZEROS__) && defined(__NO_TRAPPING_MATH__)
// g++ shows -funsafe-math-optimizations (or its four parts given together)
// only through these macros; clang shows nothing.
#error "Vecteur needs IEEE float arithmetic: -funsafe-math-optimizations links flush-to-zero code."
#elif defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "Vecteur needs float arithmetic rounded at each step: use SSE (-msse2 -mfpmath=sse)."
#endif

// Which operations go through a value barrier: see below the class. GNU asm
// comes with g++ and clang, clang-cl included.
#if defined(__GNUC__) || defined(__clang__)
#define VECTEUR_ASM_GNU 1
#endif
#if !defined(VECTEUR_ASM_GNU)
#define VECTEUR_BARRIERES_PRODUITS 0
#define VECTEUR_BARRIERES_SOMMES 0
#elif defined(VECTEUR_OPTIONS_EXACTES)
#define VECTEUR_BARRIERES_PRODUITS 0
#else
#define VECTEUR_BARRIERES_PRODUITS 1
#endif
#if !defined(VECTEUR_ASM_GNU)
#elif !defined(__clang__) && defined(__GCC_IEC_559) && __GCC_IEC_559 > 0
#define VECTEUR_BARRIERES_SOMMES 0
#elif defined(__clang__) && defined(VECTEUR_OPTIONS_EXACTES)
#define VECTEUR_BARRIERES_SOMMES 0
#else
#define VECTEUR_BARRIERES_SOMMES 1
#endif

// Each way of compiling the operations has a name of its own in the object
// files, so that the linker never puts one translation unit's copy in place of
// another's (see below the class).
#if !defined(VECTEUR_ASM_GNU)
#define VECTEUR_VARIANTE
#elif VECTEUR_BARRIERES_PRODUITS && VECTEUR_BARRIERES_SOMMES
#define VECTEUR_VARIANTE [[gnu::abi_tag("vecteur_barrieres")]]
#elif VECTEUR_BARRIERES_PRODUITS
#define VECTEUR_VARIANTE [[gnu::abi_tag("vecteur_barrieres_produits")]]
#elif VECTEUR_BARRIERES_SOMMES
#define VECTEUR_VARIANTE [[gnu::abi_tag("vecteur_barrieres_sommes")]]
#else
#define VECTEUR_VARIANTE [[gnu::abi_tag("vecteur_sans_barriere")]]
#endif

class Vecteur {
public:
    // (x, y, z).
    VECTEUR_VARIANTE constexpr Vecteur(float x, float y, float z)
        : x(composante(x)), y(composante(y)), z(composante(z)) {}

    // *this + v = (x + v.x, y + v.y, z + v.z).
    VECTEUR_VARIANTE constexpr Vecteur operator+(Vecteur v) const {
        return {Arrondies{}, somme(x, v.x), somme(y, v.y), somme(z, v.z)};
    }
    // *this . v = (x v.x + y v.y) + z v.z, summed in float, then widened to double.
    VECTEUR_VARIANTE constexpr double produitScalaire(Vecteur v) const {
        const float xy = somme(produit(x, v.x), produit(y, v.y));
        return static_cast<double>(resultat(somme(xy, produit(z, v.z))));
    }
    // v x *this = (v.y z - v.z y, v.z x - v.x z, v.x y - v.y x): the argument
    // is the left factor.
    VECTEUR_VARIANTE constexpr Vecteur produitVectoriel(Vecteur v) const {
        return {Arrondies{}, produit(v.y, z) - produit(v.z, y), produit(v.z, x) - produit(v.x, z),
                produit(v.x, y) - produit(v.y, x)};
    }
    // x == v.x && y == v.y && z == v.z (IEEE: NaN never equal, +0 == -0).
    constexpr bool operator==(Vecteur v) const {
        return v.x == x && v.y == y && v.z == z;
    }
    // !(v == *this).
    constexpr bool operator!=(Vecteur v) const {
        return !v.operator==(*this);
    }
    // Writes "\n x= X y=Y z= Z" and ends the line on std::cout.
    void afficher() const;

private:
    // The value barriers.
    //
    // A barrier is an empty asm statement that takes a float in a register as
    // an in-out operand: the value is unchanged, but the compiler no longer
    // knows how it was computed nor what it is, so it cannot fuse a product
    // into a later sum (a multiply-add rounds once), reorder sums, nor fold a
    // sum with a known zero (under -fno-signed-zeros, -0 + +0 would stay -0).
    // In a register it costs no instruction, but it keeps loops from being
    // vectorised, so the header uses one only where the includer's options
    // may change a result:
    //  - Through the CMake target, which adds VECTEUR_OPTIONS_EXACTES together
    //    with -fno-fast-math -fno-unsafe-math-optimizations -ffp-contract=off
    //    after the including target's own flags, plain arithmetic is exact:
    //    no barrier. An option put after those (a source file's
    //    COMPILE_OPTIONS) overrides them: g++ shows reordering or unsigned
    //    zeros by its macros, and the sums take their barriers again; a later
    //    -ffp-contract=fast or on is shown by no macro, so must not be given.
    //  - By hand, products always, and the components a Vecteur is built
    //    from, so that no caller's product is fused into the type's sum: a
    //    target("fma") function contracts even where the macros say there is
    //    no FMA. The pkg-config file carries the options but not the
    //    definition, since nothing puts its flags last. Sums where reordering or
    //    unsigned zeros may be in force: with g++ when __GCC_IEC_559 is 0,
    //    always with clang, which shows neither. There each sum's terms pass
    //    a barrier, so that a zero of a Vecteur built in a constant expression
    //    cannot be folded away nor a chain of sums be reordered, and so does
    //    the scalar product's result, which would otherwise be merged into
    //    the caller's own sum.
    //  - With no GNU asm (MSVC): no barrier. /fp:precise, the target's option
    //    and the default, does not contract; /fp:fast is refused above.
    // In a constant expression, where asm is not allowed, the compiler itself
    // rounds each step.
    //
    // So translation units of one program may see different definitions of
    // the operations. Each is exact under the options it was compiled with,
    // but its code is only exact there: one compiled without barriers and
    // inlined, with link-time optimisation, into a function built with
    // -ffp-contract=fast would contract. Each variant therefore carries its
    // own ABI tag, which makes it a function of its own for the linker.
    struct Arrondies {};
    constexpr Vecteur(Arrondies, float x, float y, float z) : x(x), y(y), z(z) {}

    static constexpr float composante(float c) {
        return VECTEUR_BARRIERES_PRODUITS ? arrondi(c) : c;
    }
    static constexpr float produit(float a, float b) {
        return VECTEUR_BARRIERES_PRODUITS ? arrondi(a * b) : a * b;
    }
    static constexpr float somme(float a, float b) {
        return VECTEUR_BARRIERES_SOMMES ? arrondi(a) + arrondi(b) : a + b;
    }
    // A sum that leaves the type: the caller's own sums must not take it apart.
    static constexpr float resultat(float s) {
        return VECTEUR_BARRIERES_SOMMES ? arrondi(s) : s;
    }
    static constexpr float arrondi(float v) {
#if defined(VECTEUR_ASM_GNU)
        if (!__builtin_is_constant_evaluated()) {
            barriere(v);
        }
#endif
        return v;
    }
#if defined(VECTEUR_ASM_GNU)
    // The register class of a float: the vector registers on x86 (SSE) and
    // aarch64, the floating-point ones elsewhere, memory where unknown.
    static void barriere(float &v) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__("" : "+x"(v));
#elif defined(__aarch64__)
        __asm__("" : "+w"(v));
#elif defined(__powerpc64__) || defined(__s390x__) || defined(__riscv)
        __asm__("" : "+f"(v));
#else
        __asm__("" : "+m"(v));
#endif
    }
#endif

    float x;
    float y;
    float z;
};

#undef VECTEUR_VARIANTE
#undef VECTEUR_ASM_GNU

#endif
