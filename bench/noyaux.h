// The kernels the benchmark measures, each written twice with the same
// formulas in the same order: once with Vecteur (noyaux_vecteur.cpp), once on
// a plain struct of three floats (noyaux_main.cpp). Each is a function of its
// own, in a file of its own, so that the optimiser treats both alike, that a
// build by hand can give the plain struct options of its own, and that
// callgrind counts each kernel's instructions alone.
#ifndef VECTEUR_BENCH_NOYAUX_H
#define VECTEUR_BENCH_NOYAUX_H

#include "vecteur/vecteur.h"

#include <cstddef>
#include <vector>

struct Trois {
    float x;
    float y;
    float z;
};

// Operands a, b, c and results o (vectors) or d (scalar products), all of
// the same length.
template <typename T> struct Donnees {
    std::vector<T> a;
    std::vector<T> b;
    std::vector<T> c;
    std::vector<T> o;
    std::vector<double> d;
};

// The data's pointers and length, read once: a loop that reads them through
// the vectors at each step, after a store that might change them, would not
// be vectorised.
template <typename T> struct Pointeurs {
    const T *a;
    const T *b;
    const T *c;
    T *o;
    double *d;
    std::size_t n;
};

template <typename T> Pointeurs<T> pointeurs(Donnees<T> &d) {
    return {d.a.data(), d.b.data(), d.c.data(), d.o.data(), d.d.data(), d.o.size()};
}

// A kernel and the name of its benchmark.
template <typename T> struct Noyau {
    const char *cle;
    void (*executer)(Donnees<T> &);
};

// In this order, in both tables:
//  - array loops, the way a vector type is used: o[i] = a[i] + b[i],
//    o[i] = a[i] + b[i] + c[i], o[i] = a[i].produitVectoriel(b[i]),
//    d[i] = a[i].produitScalaire(b[i]);
//  - one element at a time, each element of a with its neighbour, each
//    result kept from the optimiser (benchmark::DoNotOptimize): sum, vector
//    product, scalar product, ==, !=.
constexpr std::size_t kNombreDeNoyaux = 9;

namespace avec_vecteur {
extern const Noyau<Vecteur> kNoyaux[kNombreDeNoyaux];
} // namespace avec_vecteur

namespace a_la_main {
extern const Noyau<Trois> kNoyaux[kNombreDeNoyaux];
} // namespace a_la_main

#endif
