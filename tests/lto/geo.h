// A library's interface that says nothing of Vecteur: vectors as three floats.
#ifndef VECTEUR_TESTS_LTO_GEO_H
#define VECTEUR_TESTS_LTO_GEO_H

#include <cstddef>

// o[i] = w[i] x v[i] and d[i] = w[i] . v[i], for n vectors of three floats.
void vectoriels(const float *w, const float *v, float *o, std::size_t n);
void scalaires(const float *w, const float *v, double *d, std::size_t n);

#endif
