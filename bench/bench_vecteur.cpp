// Each kernel of noyaux.h with Vecteur and with its two references, over the
// same data, in one run, each at every placement noyaux.h describes
// (bench/comparer.py builds, runs and compares them).
#include "noyaux.h"
#include "vecteur/vecteur.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

constexpr std::size_t kTaille = 4096;

// Small integers: about one pair of neighbours in eight compares equal, so
// the comparisons do not always stop at the first component.
void remplir(Donnees<Trois> &t, Donnees<Vecteur> &v) {
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> valeur(-1, 1);
    for (std::vector<Trois> *operande : {&t.a, &t.b, &t.c}) {
        for (std::size_t i = 0; i < kTaille; ++i) {
            operande->push_back({static_cast<float>(valeur(gen)), static_cast<float>(valeur(gen)),
                                 static_cast<float>(valeur(gen))});
        }
    }
    for (const Trois &e : t.a) {
        v.a.emplace_back(e.x, e.y, e.z);
    }
    for (const Trois &e : t.b) {
        v.b.emplace_back(e.x, e.y, e.z);
    }
    for (const Trois &e : t.c) {
        v.c.emplace_back(e.x, e.y, e.z);
    }
    t.o.assign(kTaille, Trois{0, 0, 0});
    v.o.assign(kTaille, Vecteur(0, 0, 0));
    t.d.assign(kTaille, 0.0);
    v.d.assign(kTaille, 0.0);
}

template <typename T> void mesurer(benchmark::State &state, const Noyau<T> *noyau, Donnees<T> *d) {
    for (auto _ : state) {
        noyau->executer(*d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kTaille));
}

// Registers kernel i of a copy with Google Benchmark.
template <typename T> void enregistrer(const Copie<T> &copie, std::size_t i, Donnees<T> *d) {
    const Noyau<T> *noyau = &copie.noyaux[i];
    const std::string nom =
        std::string(copie.cote) + "/" + noyau->cle + "/" + std::to_string(copie.decalage);
    benchmark::RegisterBenchmark(nom.c_str(), mesurer<T>, noyau, d);
}

} // namespace

int main(int argc, char **argv) {
    static Donnees<Trois> trois;
    static Donnees<Vecteur> vecteurs;
    remplir(trois, vecteurs);
    // Benchmarks "<side>/<kernel>/<shift>", a kernel's copies side by side.
    for (std::size_t i = 0; i < kNombreDeNoyaux; ++i) {
        for (const Copie<Vecteur> &copie : copies<Vecteur>()) {
            enregistrer(copie, i, &vecteurs);
        }
        for (const Copie<Trois> &copie : copies<Trois>()) {
            enregistrer(copie, i, &trois);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
