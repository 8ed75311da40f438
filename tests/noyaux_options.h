// The kernels in which a translation unit's options could change a result of
// Vecteur's, if the header let them: each is kept out of line, so that the
// compiler optimises it alone, with no knowledge of its inputs. Shared by the
// hand-built probe and the tests built without the target's options, each of
// which checks their results under its own flags.
#ifndef VECTEUR_TESTS_NOYAUX_OPTIONS_H
#define VECTEUR_TESTS_NOYAUX_OPTIONS_H

#include "vecteur/vecteur.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A zero the compiler knows, built in a constant expression, where the
// constructor's run-time path is not taken: under -fno-signed-zeros it may
// drop the addition of +0, which would turn -0 + +0 (that is +0) into -0.
constexpr Vecteur kZero(0.0F, 0.0F, 0.0F);

__attribute__((noinline)) inline Vecteur plusZero(Vecteur v) {
    return v + kZero;
}

// The same zero learnt from the type's own ==: there the compiler knows t is
// kZero, and under -fno-signed-zeros may take t + w for w; with t = +0 and
// w = -0 that is -0 instead of +0.
__attribute__((noinline)) inline Vecteur plusApresEgalite(Vecteur t, Vecteur w) {
    if (t == kZero) {
        return t + w;
    }
    return kZero;
}

// A loop over a table of zero vectors built in constant expressions, each
// added to w: under -fno-signed-zeros the additions of +0 may go, which gives
// -0 for w = -0.
constexpr Vecteur kZeros[4] = {kZero, kZero, kZero, kZero};

__attribute__((noinline)) inline void zerosPlus(Vecteur w, Vecteur *o) {
    for (std::size_t i = 0; i < 4; ++i) {
        o[i] = kZeros[i] + w;
    }
}

// A caller's bit test of a Vecteur it built: where the bits of its x are 0,
// a barrier that is an integer expression of the components (an OR with a
// zero) tells the compiler its zero, and the products of the vector product
// that follows then fuse. t is 0 in the tests.
inline bool bitsNuls(float t) {
    const Vecteur v(t, t, t);
    std::uint32_t b = 1;
    std::memcpy(&b, &v, sizeof b);
    return b == 0;
}

__attribute__((noinline)) inline Vecteur vectorielApresTest(float t, Vecteur r, Vecteur v) {
    if (bitsNuls(t)) {
        return r.produitVectoriel(v);
    }
    return kZero;
}

// The same with a barrier's value learnt from a float test: where the caller
// knows that u is 1, a barrier that multiplied by an opaque 1 would be that
// multiplier itself in Vecteur(u, u, u), and the test of its x would tell the
// compiler it. u is 1 in the tests.
__attribute__((noinline)) inline Vecteur vectorielApresUn(float u, Vecteur r, Vecteur v) {
    if (u == 1.0F) {
        const Vecteur t(u, u, u);
        if (t.abscisse() == 1.0F) {
            return r.produitVectoriel(v);
        }
    }
    return kZero;
}

__attribute__((noinline)) inline void
vectorielsApresTest(float t, const Vecteur *r, const Vecteur *v, Vecteur *o, std::size_t n) {
    if (bitsNuls(t)) {
        for (std::size_t i = 0; i < n; ++i) {
            o[i] = r[i].produitVectoriel(v[i]);
        }
    }
}

// fl(fl(fl(2^25 + 3) - 2^25) + 1) = fl(4 + 1) = 5. Merged into the caller's
// sum, 2^25 + 3 + (-2^25 + 1), it is 4.
__attribute__((noinline)) inline float scalairePlus(Vecteur a, Vecteur b, float c) {
    return static_cast<float>(a.produitScalaire(b)) + c;
}

// In a loop where y, z and w are the same at every step, the partial sum's
// second term is too: reordered as x + (y + z), with y + z taken out of the
// loop, with w = (1, 1, 1), 1e8 + fl(-1e8 + 1) is 0 instead of
// fl(1e8 - 1e8) + 1 = 1.
__attribute__((noinline)) inline void scalairesEnBoucle(const float *x, float y, float z, Vecteur w,
                                                        double *r, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = Vecteur(x[i], y, z).produitScalaire(w);
    }
}

// The sum of three vectors over an array, left to right: 2^24 + 1 + 1 stays
// 2^24; reordered as 2^24 + (1 + 1) it becomes 2^24 + 2.
__attribute__((noinline)) inline void sommesEnBoucle(const Vecteur *a, const Vecteur *b,
                                                     const Vecteur *c, Vecteur *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = a[i] + b[i] + c[i];
    }
}

// The vector product's result, then a sum, in a loop where the receiver r,
// the argument's z and the added w are the same at every step: with x's two
// products y[i] r.z and r.y z both 1e8 and w.x = 1, fl(fl(1e8 - 1e8) + 1) is
// 1; reordered as y[i] r.z + (w.x - r.y z), with the parenthesis taken out of
// the loop, it is 0.
__attribute__((noinline)) inline void vectorielsPlus(Vecteur r, const float *y, float z, Vecteur w,
                                                     Vecteur *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = r.produitVectoriel(Vecteur(0, y[i], z)) + w;
    }
}

#endif
