// Vecteur: a vector of three-dimensional space with single-precision components.
//
// A plain value: three floats, copied by value, no invariant to keep. Every
// operation rounds each product, sum and difference to float before using it
// again, so results are the same bit for bit on every compiler and platform.
//
// The operations are defined here, inline, so that an optimiser sees them at
// every call without link-time optimisation; only the display, which needs
// <iostream>, lives in vecteur.cpp. They stay exact whatever the options of the
// translation unit that includes this file, through a value barrier (below)
// that the compiler cannot look through: on each component a Vecteur is built
// from, on each product and on the partial sum of the scalar product. So it
// can neither fuse a product into a multiply-add (-march=native,
// -ffp-contract=fast), nor reorder sums (-fassociative-math), nor fold a sum
// with a known zero (-fno-signed-zeros), nor fuse a caller's product into a
// sum of Vecteur.
// What the source cannot undo is refused below, with the flag to change.
#ifndef VECTEUR_VECTEUR_H
#define VECTEUR_VECTEUR_H

#include <cfloat>

#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error "Vecteur needs IEEE float arithmetic: -ffast-math, -Ofast or /fp:fast changes its results."
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "Vecteur needs IEEE float arithmetic: -ffinite-math-only breaks infinities and NaNs."
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "Vecteur needs float arithmetic rounded at each step: use SSE (-msse2 -mfpmath=sse)."
#endif

class Vecteur {
public:
    // Each component is a rounded float from here on, whatever computed it.
    constexpr Vecteur(float x, float y, float z)
        : Vecteur(Arrondies{}, arrondi(x), arrondi(y), arrondi(z)) {}

    // Component-wise sum.
    constexpr Vecteur operator+(Vecteur v) const {
        return assembler(Paire{v.x, v.y} + Paire{x, y}, v.z + z);
    }
    // Scalar product, accumulated in float in x, y, z order, then widened.
    constexpr double produitScalaire(Vecteur v) const {
        float p = arrondi(v.x * x);
        p = arrondi(p + arrondi(v.y * y));
        p = p + arrondi(v.z * z);
        return static_cast<double>(p);
    }
    // Vector product v x *this: the argument is the left factor.
    constexpr Vecteur produitVectoriel(Vecteur v) const {
        // x and y side by side, y's products written z first: each factor
        // pair is then either two neighbouring components, (y, z) or
        // (v.y, v.z), or two that one instruction puts together. z takes y
        // and v.y out of those pairs, past their barrier, so that g++ reads
        // each pair once and keeps no second copy of it.
        const Paire yz = arrondi(Paire{y, z});
        const Paire vyz = arrondi(Paire{v.y, v.z});
        const Paire xy = arrondi(vyz * Paire{z, x}) - arrondi(yz * Paire{v.z, v.x});
        return assembler(xy, arrondi(v.x * yz[0]) - arrondi(x * vyz[0]));
    }
    // True when all three components compare equal (IEEE: NaN never does, +0 == -0).
    constexpr bool operator==(Vecteur v) const {
        return v.x == x && v.y == y && v.z == z;
    }
    constexpr bool operator!=(Vecteur v) const {
        return !v.operator==(*this);
    }
    // Writes "\n x= X y=Y z= Z" and ends the line on std::cout.
    void afficher() const;

private:
    // Marks components that are rounded floats already.
    struct Arrondies {};
    constexpr Vecteur(Arrondies, float x, float y, float z) : x(x), y(y), z(z) {}

    // x and y of a result, computed side by side. With g++ on x86-64 and
    // aarch64, the same arithmetic on a plain struct becomes one two-lane
    // addition, multiplication or subtraction for x and y, which a barrier
    // on each float alone would forbid: there a pair is one vector of two
    // floats, and its barrier takes both at once. Elsewhere (clang neither
    // pairs them by hand nor takes such a vector as an x86 register operand)
    // a pair is two floats, each with its own barrier.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__aarch64__))
#define VECTEUR_PAIRE_VECTORIELLE 1
    typedef float Paire __attribute__((vector_size(2 * sizeof(float))));
#else
    struct Paire {
        float a;
        float b;
        constexpr float operator[](int i) const {
            return i == 0 ? a : b;
        }
        friend constexpr Paire operator+(Paire p, Paire q) {
            return {p.a + q.a, p.b + q.b};
        }
        friend constexpr Paire operator-(Paire p, Paire q) {
            return {p.a - q.a, p.b - q.b};
        }
        friend constexpr Paire operator*(Paire p, Paire q) {
            return {p.a * q.a, p.b * q.b};
        }
    };
#endif
    // The result of x and y side by side and of z, each rounded.
    static constexpr Vecteur assembler(Paire xy, float z) {
        const Paire r = arrondi(xy);
        return Vecteur(Arrondies{}, r[0], r[1], arrondi(z));
    }

    // The value barrier: v unchanged, but the compiler no longer knows how it
    // was computed nor what it is, so it has to round it to float in a
    // register and start afresh from there. Where the value lives in a
    // register class named below, it costs no instruction. In a constant
    // expression, where an asm statement is not allowed, the compiler
    // itself evaluates each operation separately, rounded to float.
    // For a float, and for a pair where it is one vector.
    template <typename T> static constexpr T arrondi(T v) {
#if defined(__GNUC__) || defined(__clang__) || (defined(_MSC_VER) && _MSC_VER >= 1925)
        if (!__builtin_is_constant_evaluated()) {
            return barriere(v);
        }
#endif
        return v;
    }
#ifndef VECTEUR_PAIRE_VECTORIELLE
    // A pair of two floats: each through its own barrier.
    static constexpr Paire arrondi(Paire p) {
        return Paire{arrondi(p.a), arrondi(p.b)};
    }
#endif
#undef VECTEUR_PAIRE_VECTORIELLE

    // The register class and the kind of pair depend on the compiler and the
    // architecture only, never on options, so that every translation unit of
    // a program built by one compiler sees the same definition.
    template <typename T> static T barriere(T v) {
#if defined(__GNUC__) || defined(__clang__)
#if defined(__x86_64__) || defined(__i386__)
        __asm__("" : "+x"(v));
#elif defined(__aarch64__)
        __asm__("" : "+w"(v));
#elif defined(__powerpc64__) || defined(__s390x__) || defined(__riscv)
        __asm__("" : "+f"(v));
#else
        __asm__("" : "+m"(v));
#endif
#endif
        // MSVC has no inline assembly on x64 and does not contract under
        // /fp:precise (the default); /fp:fast is refused above.
        return v;
    }

    float x;
    float y;
    float z;
};

#endif
