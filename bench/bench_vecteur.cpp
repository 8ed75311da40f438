// Each kernel of noyaux.h with Vecteur and with its two references, over the
// same data in the same memory, in one run, each at every placement noyaux.h
// describes (bench/comparer.py builds, runs and compares them).
#include "noyaux.h"
#include "vecteur/vecteur.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <string>

namespace {

constexpr std::size_t kTaille = 4096;
static_assert(sizeof(Vecteur) == sizeof(Trois), "both sides' elements have the same size");

// The operands of one side and the value its results start from: the same
// values for every side.
template <typename T> struct Operandes {
    std::vector<T> a;
    std::vector<T> b;
    std::vector<T> c;
    T nul;
};

// Small integers: about one pair of neighbours in eight compares equal, so
// the comparisons do not always stop at the first component.
void remplir(Operandes<Trois> &t, Operandes<Vecteur> &v) {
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
}

// Every side's kernels run on the same memory: where an array lies changes
// the time of the same code (its offset modulo 4096, which the processor
// compares to find a store that a load depends on, and its cache lines), and
// each side's own allocations put its arrays elsewhere. Before each benchmark
// its side's operands are copied there, so each starts from the same cache.
// Each array has pages of its own and starts at its offset from a page; the
// results o are 0 bytes in and the operands just above, so no store to o falls
// a few elements ahead of a later load of a, b or c at the same address modulo
// 4096, which the processor would take for a dependency. d, of 8-byte
// elements, meets every offset of a and b in turn, at the same steps for all.
constexpr std::size_t kPage = 4096;
constexpr std::size_t kDecalageO = 0;
constexpr std::size_t kDecalageA = 256;
constexpr std::size_t kDecalageB = 512;
constexpr std::size_t kDecalageC = 768;
constexpr std::size_t kDecalageD = 1024;
constexpr std::size_t pages(std::size_t decalage, std::size_t octets) {
    return (decalage + octets + kPage - 1) / kPage * kPage;
}
constexpr std::size_t kPlaceA = 0;
constexpr std::size_t kPlaceB = kPlaceA + pages(kDecalageA, kTaille * sizeof(Trois));
constexpr std::size_t kPlaceC = kPlaceB + pages(kDecalageB, kTaille * sizeof(Trois));
constexpr std::size_t kPlaceO = kPlaceC + pages(kDecalageC, kTaille * sizeof(Trois));
constexpr std::size_t kPlaceD = kPlaceO + pages(kDecalageO, kTaille * sizeof(Trois));
constexpr std::size_t kOctets = kPlaceD + pages(kDecalageD, kTaille * sizeof(double));
alignas(kPage) unsigned char bloc[kOctets];

template <typename T> T *placer(std::size_t octet, const std::vector<T> &valeurs) {
    unsigned char *debut = bloc + octet;
    std::uninitialized_copy(valeurs.begin(), valeurs.end(), reinterpret_cast<T *>(debut));
    return std::launder(reinterpret_cast<T *>(debut));
}

template <typename T> Donnees<T> placer(const Operandes<T> &operandes) {
    T *o = reinterpret_cast<T *>(bloc + kPlaceO + kDecalageO);
    std::uninitialized_fill_n(o, kTaille, operandes.nul);
    double *d = reinterpret_cast<double *>(bloc + kPlaceD + kDecalageD);
    std::uninitialized_fill_n(d, kTaille, 0.0);
    return {placer(kPlaceA + kDecalageA, operandes.a),
            placer(kPlaceB + kDecalageB, operandes.b),
            placer(kPlaceC + kDecalageC, operandes.c),
            std::launder(o),
            std::launder(d),
            kTaille};
}

template <typename T>
void mesurer(benchmark::State &state, const Noyau<T> *noyau, const Operandes<T> *operandes) {
    Donnees<T> d = placer(*operandes);
    for (auto _ : state) {
        noyau->executer(d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kTaille));
}

// Registers kernel i of a copy with Google Benchmark.
template <typename T>
void enregistrer(const Copie<T> &copie, std::size_t i, const Operandes<T> *operandes) {
    const Noyau<T> *noyau = &copie.noyaux[i];
    const std::string nom =
        std::string(copie.cote) + "/" + noyau->cle + "/" + std::to_string(copie.decalage);
    benchmark::RegisterBenchmark(nom.c_str(), mesurer<T>, noyau, operandes);
}

} // namespace

int main(int argc, char **argv) {
    static Operandes<Trois> trois{{}, {}, {}, Trois{0, 0, 0}};
    static Operandes<Vecteur> vecteurs{{}, {}, {}, Vecteur(0, 0, 0)};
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
