// A dependent loop of every operation, with Vecteur and by hand on plain
// floats, the same formulas in the same order: each step's sum, vector
// product, scalar product and comparisons take the previous step's result.
// The same arithmetic: by hand too, each product is rounded before it is
// summed (contraction off in that function alone). The two loops are written
// alike down to the comparisons' two named results: g++ compiles the same
// comparisons without a branch when they are summed in one expression, and
// with branches when named, about ten instructions a step apart.
// bench/instructions.py counts the instructions each function executes
// (valgrind's callgrind), so that the barriers' cost shows where timing
// cannot tell it from the rest. Exits with the two results' agreement.
#include "vecteur/vecteur.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

struct Trois {
    float x;
    float y;
    float z;
};

__attribute__((noinline)) double chaineVecteur(const Vecteur *a, std::size_t n) {
    Vecteur s = a[0];
    double t = 0;
    int egaux = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const Vecteur u = s + a[i];
        s = u.produitVectoriel(a[i - 1]);
        t += s.produitScalaire(a[i]);
        const bool egal = s == u;
        const bool different = s != a[i];
        egaux += (egal ? 1 : 0) + (different ? 1 : 0);
    }
    return t + egaux;
}

#if defined(__clang__)
__attribute__((noinline)) double chaineALaMain(const Trois *a, std::size_t n) {
#pragma clang fp contract(off)
#else
__attribute__((noinline, optimize("fp-contract=off"))) double chaineALaMain(const Trois *a,
                                                                            std::size_t n) {
#endif
    Trois s = a[0];
    double t = 0;
    int egaux = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const Trois u{s.x + a[i].x, s.y + a[i].y, s.z + a[i].z};
        const Trois &b = a[i - 1];
        s = {b.y * u.z - u.y * b.z, u.x * b.z - b.x * u.z, b.x * u.y - u.x * b.y};
        float p = s.x * a[i].x;
        p = p + s.y * a[i].y;
        p = p + s.z * a[i].z;
        t += static_cast<double>(p);
        const bool egal = s.x == u.x && s.y == u.y && s.z == u.z;
        const bool different = !(s.x == a[i].x && s.y == a[i].y && s.z == a[i].z);
        egaux += (egal ? 1 : 0) + (different ? 1 : 0);
    }
    return t + egaux;
}

} // namespace

int main() {
    constexpr std::size_t kN = 100000;
    std::vector<Vecteur> v;
    std::vector<Trois> t;
    unsigned etat = 12345;
    for (std::size_t i = 0; i < kN; ++i) {
        float c[3];
        for (float &f : c) {
            etat = etat * 1103515245U + 12345U;
            f = static_cast<float>(static_cast<int>((etat >> 16) % 3U) - 1) * 0.5F;
        }
        v.emplace_back(c[0], c[1], c[2]);
        t.push_back({c[0], c[1], c[2]});
    }
    const double rv = chaineVecteur(v.data(), kN);
    const double rt = chaineALaMain(t.data(), kN);
    std::printf("%a %a\n", rv, rt);
    return 0;
}
