// The kernels on a plain struct through helpers that take and return it by
// value, as other vector types' operators do, with the formulas of vecteur.h
// in the same order.
#include "noyaux.h"

#include <benchmark/benchmark.h>

namespace {

using D = Donnees<Trois>;

// Both operands are copies and the sum is a new value, so calls can nest, as sommeDeTrois does.
Trois plus(Trois r, Trois a) {
    return {r.x + a.x, r.y + a.y, r.z + a.z};
}
// a x r, the argument on the left, as Vecteur's produitVectoriel.
Trois vectoriel(Trois r, Trois a) {
    // For r = (1, 0, 0) and a = (0, 1, 0), z is 0 * 0 - 1 * 1 = -1: the result is (0, 0, -1), and
    // swapping the arguments flips its sign.
    return {a.y * r.z - a.z * r.y, a.z * r.x - a.x * r.z, a.x * r.y - a.y * r.x};
}
double scalaire(Trois r, Trois a) {
    // Summed in float, x and y first, then z; only the finished sum is widened to double.
    const float xy = r.x * a.x + r.y * a.y;
    return static_cast<double>(xy + r.z * a.z);
}
bool egal(Trois r, Trois a) {
    return r.x == a.x && r.y == a.y && r.z == a.z;
}

void somme(D &d) {
    // The names bind by position: r is the member d, the array of doubles, since d already names
    // the parameter.
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = plus(a[i], b[i]);
    }
}
void sommeDeTrois(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        // (a + b) + c, as in the other sides: float addition is not associative, so another
        // grouping could round differently.
        o[i] = plus(plus(a[i], b[i]), c[i]);
    }
}
void produitVectoriel(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = vectoriel(a[i], b[i]);
    }
}
void produitScalaire(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = scalaire(a[i], b[i]);
    }
}

void sommeUneAUne(D &d) {
    // Written i + 1 < d.n because d.n - 1 would wrap around for n = 0; 4096 elements give 4095
    // pairs.
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        Trois r = plus(d.a[i], d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}
void produitVectorielUnAUn(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        Trois r = vectoriel(d.a[i], d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}
void produitScalaireUnAUn(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        double r = scalaire(d.a[i], d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}
void egaliteUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        bool r = egal(d.a[i], d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}
void inegaliteUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        bool r = !egal(d.a[i], d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}

// main registers entry i of every copy together, so an entry out of place would set different
// kernels side by side.
const Noyau<Trois> kNoyaux[kNombreDeNoyaux] = {
    {"loop_sum", somme},           {"loop_sum3", sommeDeTrois}, {"loop_cross", produitVectoriel},
    {"loop_dot", produitScalaire}, {"sum", sommeUneAUne},       {"cross", produitVectorielUnAUn},
    {"dot", produitScalaireUnAUn}, {"equal", egaliteUneAUne},   {"not_equal", inegaliteUneAUne},
};

// The initialiser is there for its call, which adds this copy to the list before main reads it.
// The list keeps a pointer to kNoyaux, which lasts as long as the program.
const bool kInscrits = inscrire("ParValeur", VECTEUR_BENCH_DECALAGE, kNoyaux);

} // namespace
