// The kernels on a plain struct, written component by component, with the
// formulas of vecteur.h in the same order: what the compiler makes of the
// arithmetic itself with the build's flags (it may fuse or vectorise as it
// likes: no exactness is asked of this code).
#include "noyaux.h"

#include <benchmark/benchmark.h>

namespace {

using D = Donnees<Trois>;

void somme(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        o[i].x = a[i].x + b[i].x;
        o[i].y = a[i].y + b[i].y;
        o[i].z = a[i].z + b[i].z;
    }
}
void sommeDeTrois(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        o[i].x = a[i].x + b[i].x + c[i].x;
        o[i].y = a[i].y + b[i].y + c[i].y;
        o[i].z = a[i].z + b[i].z + c[i].z;
    }
}
// b x a, the argument on the left, as Vecteur's produitVectoriel.
void produitVectoriel(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        o[i].x = b[i].y * a[i].z - a[i].y * b[i].z;
        o[i].y = a[i].x * b[i].z - b[i].x * a[i].z;
        o[i].z = b[i].x * a[i].y - a[i].x * b[i].y;
    }
}
void produitScalaire(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = static_cast<double>(a[i].x * b[i].x + a[i].y * b[i].y + a[i].z * b[i].z);
    }
}

void sommeUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        Trois r{d.a[i].x + d.a[i + 1].x, d.a[i].y + d.a[i + 1].y, d.a[i].z + d.a[i + 1].z};
        benchmark::DoNotOptimize(r);
    }
}
void produitVectorielUnAUn(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        const Trois &p = d.a[i];
        const Trois &q = d.a[i + 1];
        Trois r{q.y * p.z - p.y * q.z, p.x * q.z - q.x * p.z, q.x * p.y - p.x * q.y};
        benchmark::DoNotOptimize(r);
    }
}
void produitScalaireUnAUn(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        const Trois &p = d.a[i];
        const Trois &q = d.a[i + 1];
        double r = static_cast<double>(p.x * q.x + p.y * q.y + p.z * q.z);
        benchmark::DoNotOptimize(r);
    }
}
void egaliteUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        const Trois &p = d.a[i];
        const Trois &q = d.a[i + 1];
        bool r = p.x == q.x && p.y == q.y && p.z == q.z;
        benchmark::DoNotOptimize(r);
    }
}
void inegaliteUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        const Trois &p = d.a[i];
        const Trois &q = d.a[i + 1];
        bool r = !(p.x == q.x && p.y == q.y && p.z == q.z);
        benchmark::DoNotOptimize(r);
    }
}

const Noyau<Trois> kNoyaux[kNombreDeNoyaux] = {
    {"loop_sum", somme},           {"loop_sum3", sommeDeTrois}, {"loop_cross", produitVectoriel},
    {"loop_dot", produitScalaire}, {"sum", sommeUneAUne},       {"cross", produitVectorielUnAUn},
    {"dot", produitScalaireUnAUn}, {"equal", egaliteUneAUne},   {"not_equal", inegaliteUneAUne},
};

const bool kInscrits = inscrire("Composantes", VECTEUR_BENCH_DECALAGE, kNoyaux);

} // namespace
