// The kernels the benchmark times, each written three times with the same
// formulas in the same order: with Vecteur (noyaux_vecteur.cpp); on a plain
// struct of three floats, component by component (noyaux_composantes.cpp):
// what the compiler makes of the arithmetic itself under the build's flags;
// and on the same struct through helper functions that take and return it by
// value (noyaux_par_valeur.cpp), the shape of other vector types. Each is a
// function of its own, in a file of its own; the two plain ones are built in
// a target that does not link Vecteur.
#ifndef VECTEUR_BENCH_NOYAUX_H
#define VECTEUR_BENCH_NOYAUX_H

#include <cstddef>
#include <vector>

struct Trois {
    float x;
    float y;
    float z;
};

// Operands a, b, c and results o (vectors) or d (scalar products), n of
// each. Every side's arrays are the same memory, with the same values
// (bench_vecteur.cpp). A loop copies them first (const auto [a, b, c, o, r,
// n] = d): read through d at each step, after a store that might change them,
// they would keep it from being vectorised.
template <typename T> struct Donnees {
    T *a;
    T *b;
    T *c;
    T *o;
    double *d;
    std::size_t n;
};

// A kernel and the name of its benchmark.
template <typename T> struct Noyau {
    const char *cle;
    void (*executer)(Donnees<T> &);
};

// In this order, in every table:
//  - array loops, the way a vector type is used: o[i] = a[i] + b[i],
//    o[i] = a[i] + b[i] + c[i], o[i] = a[i].produitVectoriel(b[i]),
//    d[i] = a[i].produitScalaire(b[i]);
//  - one element at a time, each element of a with its neighbour, each
//    result kept from the optimiser (benchmark::DoNotOptimize): sum, vector
//    product, scalar product, ==, !=.
constexpr std::size_t kNombreDeNoyaux = 9;

// Where a loop's code falls among the processor's 64-byte fetch blocks can
// change its time by half, and the link decides it by chance. So each kernel
// file is compiled several times, its code moved by VECTEUR_BENCH_DECALAGE
// bytes from a 64-byte boundary (bench/CMakeLists.txt gives the values), and
// every copy is timed: each side's time is its best placement's.
#if defined(VECTEUR_BENCH_DECALAGE)
#define VECTEUR_BENCH_TEXTE(n) #n
#define VECTEUR_BENCH_SAUT(n) VECTEUR_BENCH_TEXTE(n)
__asm__(".text\n.p2align 6\n.skip " VECTEUR_BENCH_SAUT(VECTEUR_BENCH_DECALAGE) "\n");
#endif

// One compiled copy of a side's kernels: the side's name in the benchmarks'
// names ("Vecteur", "Composantes", "ParValeur"), its shift and its table.
template <typename T> struct Copie {
    const char *cote;
    int decalage;
    const Noyau<T> *noyaux;
};

// Every copy of the kernels on T, each added at start-up by its own file.
template <typename T> std::vector<Copie<T>> &copies() {
    static std::vector<Copie<T>> liste;
    return liste;
}
template <typename T>
bool inscrire(const char *cote, int decalage, const Noyau<T> (&noyaux)[kNombreDeNoyaux]) {
    copies<T>().push_back({cote, decalage, noyaux});
    return true;
}

#endif
