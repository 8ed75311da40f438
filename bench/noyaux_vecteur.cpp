// The kernels with Vecteur's own operations.
#include "noyaux.h"
#include "vecteur/vecteur.h"

#include <benchmark/benchmark.h>

namespace {

using D = Donnees<Vecteur>;

void somme(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        // The sum is a Vecteur of its own, then assigned to an element that placer has already
        // constructed.
        o[i] = a[i] + b[i];
    }
}
void sommeDeTrois(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        // Two operator+ calls from left to right, the first one's result being the left operand of
        // the second.
        o[i] = a[i] + b[i] + c[i];
    }
}
void produitVectoriel(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        // b[i] is the argument, hence the left factor: the order of the operands matters here,
        // unlike in the sums.
        o[i] = a[i].produitVectoriel(b[i]);
    }
}
void produitScalaire(D &d) {
    const auto [a, b, c, o, r, n] = d;
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = a[i].produitScalaire(b[i]);
    }
}

void sommeUneAUne(D &d) {
    // The last element has no right-hand neighbour, so the loop stops one short; with n of 0 or 1
    // it does nothing.
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        Vecteur r = d.a[i] + d.a[i + 1];
        benchmark::DoNotOptimize(r);
    }
}
void produitVectorielUnAUn(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        Vecteur r = d.a[i].produitVectoriel(d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}
void produitScalaireUnAUn(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        double r = d.a[i].produitScalaire(d.a[i + 1]);
        benchmark::DoNotOptimize(r);
    }
}
void egaliteUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        bool r = d.a[i] == d.a[i + 1];
        benchmark::DoNotOptimize(r);
    }
}
void inegaliteUneAUne(D &d) {
    for (std::size_t i = 0; i + 1 < d.n; ++i) {
        // Calls operator!= itself rather than negating ==, so that this operator is timed too.
        bool r = d.a[i] != d.a[i + 1];
        benchmark::DoNotOptimize(r);
    }
}

// Same order and keys as the tables on Trois, since main walks them all with one index and the key
// goes into the benchmark's name.
const Noyau<Vecteur> kNoyaux[kNombreDeNoyaux] = {
    {"loop_sum", somme},           {"loop_sum3", sommeDeTrois}, {"loop_cross", produitVectoriel},
    {"loop_dot", produitScalaire}, {"sum", sommeUneAUne},       {"cross", produitVectorielUnAUn},
    {"dot", produitScalaireUnAUn}, {"equal", egaliteUneAUne},   {"not_equal", inegaliteUneAUne},
};

// T is deduced from kNoyaux, so this copy joins copies<Vecteur>(), a separate list from the one
// for Trois, and main gives it the Vecteur operands.
const bool kInscrits = inscrire("Vecteur", VECTEUR_BENCH_DECALAGE, kNoyaux);

} // namespace
