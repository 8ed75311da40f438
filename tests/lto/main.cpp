// The program: it knows the library's float interface only. Each vector is
// w = c (1, 2, 3) with c = 1 + 2^-12 + 2^-13, whose products are inexact:
// w x w is exactly 0 when each product is rounded (fl(p) - fl(p)), the
// rounding error of p when one is fused; and w . u with u = (c, -c/2, 0) is
// fl(c c) + fl(-c c) = 0 too. (The second w is a copy read on its own, so that
// the compiler cannot share the products.) Exits with 0 when every result is, 1 otherwise, 77 when
// the processor cannot fuse at all.
#include "geo.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kN = 64;

float lu(float f) {
    volatile float v = f;
    return v;
}

#if defined(__x86_64__)
#define VECTEUR_FMA __attribute__((target("fma")))
#else
#define VECTEUR_FMA
#endif

// Where the library's code is inlined: a function whose products contract.
VECTEUR_FMA int calculer() {
    const float c = 0x1.0018p0F;
    std::vector<float> w(3 * kN);
    std::vector<float> copie(3 * kN);
    std::vector<float> u(3 * kN);
    for (std::size_t i = 0; i < w.size(); ++i) {
        w[i] = lu(c * static_cast<float>(1 + i % 3));
        copie[i] = lu(c * static_cast<float>(1 + i % 3));
        u[i] = lu(i % 3 == 0 ? c : (i % 3 == 1 ? -0.5F * c : 0.0F));
    }
    std::vector<float> o(3 * kN, 1.0F);
    std::vector<double> d(kN, 1.0);
    vectoriels(w.data(), copie.data(), o.data(), kN);
    scalaires(w.data(), u.data(), d.data(), kN);
    int faux = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
        if (o[i] != 0.0F) {
            std::printf("w x w, vector %zu component %zu: %a, want 0\n", i / 3, i % 3,
                        static_cast<double>(o[i]));
            ++faux;
        }
    }
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] != 0.0) {
            std::printf("w . u, vector %zu: %a, want 0\n", i, d[i]);
            ++faux;
        }
    }
    std::printf("%d of %zu results wrong\n", faux, o.size() + d.size());
    return faux == 0 ? 0 : 1;
}

} // namespace

int main() {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("fma")) {
        std::puts("no FMA instructions on this processor");
        return 77;
    }
#endif
    return calculer();
}
