// Test helpers that look inside a Vecteur: its components, read through its
// accessors, and their bits.
#ifndef VECTEUR_TESTS_COMPOSANTES_H
#define VECTEUR_TESTS_COMPOSANTES_H

#include "vecteur/vecteur.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <ostream>

using Composantes = std::array<float, 3>;

inline Composantes composantes(const Vecteur &v) {
    return {v.abscisse(), v.ordonnee(), v.cote()};
}

inline std::uint32_t bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline std::uint64_t bits(double d) {
    std::uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Same IEEE value to the bit; any NaN matches any NaN, since NaN payloads and
// signs are not portable between processors.
inline bool memeFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

inline bool memeDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

inline bool memesComposantes(const Composantes &a, const Composantes &b) {
    return memeFloat(a[0], b[0]) && memeFloat(a[1], b[1]) && memeFloat(a[2], b[2]);
}

// Components printed exactly, in hexadecimal floating point.
inline std::ostream &operator<<(std::ostream &os, const Composantes &c) {
    const auto flags = os.flags();
    os << std::hexfloat << '(' << c[0] << ", " << c[1] << ", " << c[2] << ')';
    os.flags(flags);
    return os;
}

#endif
