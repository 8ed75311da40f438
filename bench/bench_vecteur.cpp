// Each operation of Vecteur against the same arithmetic written by hand on a
// plain struct of three floats, over the same data, side by side. The type is
// meant to cost nothing over its arithmetic: compare the pairs, Vecteur/... and
// Main/... (bench/ratios.py prints the ratios of a JSON run).
#include "vecteur/vecteur.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kTaille = 4096;

struct Trois {
    float x, y, z;
};

// The hand-written arithmetic, in the same order as Vecteur's.
inline Trois somme(Trois r, Trois a) {
    return {a.x + r.x, a.y + r.y, a.z + r.z};
}
inline double scalaire(Trois r, Trois a) {
    float p = a.x * r.x;
    p = p + a.y * r.y;
    p = p + a.z * r.z;
    return static_cast<double>(p);
}
inline Trois vectoriel(Trois r, Trois a) {
    return {a.y * r.z - r.y * a.z, r.x * a.z - a.x * r.z, a.x * r.y - r.x * a.y};
}
inline bool egal(Trois r, Trois a) {
    return a.x == r.x && a.y == r.y && a.z == r.z;
}

struct Donnees {
    std::vector<Trois> trois;
    std::vector<Vecteur> vecteurs;
};

const Donnees &donnees() {
    static const Donnees d = [] {
        Donnees d;
        std::mt19937 gen(42);
        // Small integers: about one pair in eight compares equal, so the
        // comparisons do not always stop at the first component.
        std::uniform_int_distribution<int> valeur(-1, 1);
        for (std::size_t i = 0; i < kTaille; ++i) {
            const Trois t{static_cast<float>(valeur(gen)), static_cast<float>(valeur(gen)),
                          static_cast<float>(valeur(gen))};
            d.trois.push_back(t);
            d.vecteurs.emplace_back(t.x, t.y, t.z);
        }
        return d;
    }();
    return d;
}

// Built at start-up, so that no benchmark counts the cost of building it.
[[maybe_unused]] const Donnees &kDonneesPretes = donnees();

// Each benchmark combines every element with its neighbour.
template <typename T, typename Op>
void parcourir(benchmark::State &state, const std::vector<T> &v, Op op) {
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            auto resultat = op(v[i], v[i + 1]);
            benchmark::DoNotOptimize(resultat);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(v.size() - 1));
}

// Runs first and takes the one-time costs of the first benchmark of a run
// (timers, first use of the data), so that the pairs below compare alike.
void Echauffement(benchmark::State &s) {
    parcourir(s, donnees().trois, [](Trois r, Trois a) { return somme(r, a); });
}

void Vecteur_Somme(benchmark::State &s) {
    parcourir(s, donnees().vecteurs, [](Vecteur r, Vecteur a) { return r + a; });
}
void Main_Somme(benchmark::State &s) {
    parcourir(s, donnees().trois, [](Trois r, Trois a) { return somme(r, a); });
}
void Vecteur_ProduitScalaire(benchmark::State &s) {
    parcourir(s, donnees().vecteurs, [](Vecteur r, Vecteur a) { return r.produitScalaire(a); });
}
void Main_ProduitScalaire(benchmark::State &s) {
    parcourir(s, donnees().trois, [](Trois r, Trois a) { return scalaire(r, a); });
}
void Vecteur_ProduitVectoriel(benchmark::State &s) {
    parcourir(s, donnees().vecteurs, [](Vecteur r, Vecteur a) { return r.produitVectoriel(a); });
}
void Main_ProduitVectoriel(benchmark::State &s) {
    parcourir(s, donnees().trois, [](Trois r, Trois a) { return vectoriel(r, a); });
}
void Vecteur_Egalite(benchmark::State &s) {
    parcourir(s, donnees().vecteurs, [](Vecteur r, Vecteur a) { return r == a; });
}
void Main_Egalite(benchmark::State &s) {
    parcourir(s, donnees().trois, [](Trois r, Trois a) { return egal(r, a); });
}
void Vecteur_Inegalite(benchmark::State &s) {
    parcourir(s, donnees().vecteurs, [](Vecteur r, Vecteur a) { return r != a; });
}
void Main_Inegalite(benchmark::State &s) {
    parcourir(s, donnees().trois, [](Trois r, Trois a) { return !egal(a, r); });
}

} // namespace

BENCHMARK(Echauffement);
BENCHMARK(Vecteur_Somme);
BENCHMARK(Main_Somme);
BENCHMARK(Vecteur_ProduitScalaire);
BENCHMARK(Main_ProduitScalaire);
BENCHMARK(Vecteur_ProduitVectoriel);
BENCHMARK(Main_ProduitVectoriel);
BENCHMARK(Vecteur_Egalite);
BENCHMARK(Main_Egalite);
BENCHMARK(Vecteur_Inegalite);
BENCHMARK(Main_Inegalite);

BENCHMARK_MAIN();
