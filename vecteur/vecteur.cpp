// SPDX-License-Identifier: MIT
// The header is beside this file when the two are copied flat into a project,
// and under include/ in Vecteur's own folder.
#if __has_include("vecteur.h")
#include "vecteur.h"
#else
#include "vecteur/vecteur.h"
#endif

#include <iostream>
#include <type_traits>

static_assert(sizeof(Vecteur) == 3 * sizeof(float), "a Vecteur is its three components");
static_assert(std::is_trivially_copyable<Vecteur>::value, "a Vecteur copies as plain bytes");
static_assert(std::is_standard_layout<Vecteur>::value, "components lie in order x, y, z");

static_assert(sizeof(unsigned) == sizeof(float), "a float's bits fit an unsigned");
// 0, set at start-up by an asm statement that the compiler must assume can
// change it: not even link-time optimisation can know its value (see
// HACKING.md). Until then it is 0 too, so an operation in another file's
// static initialiser is exact. It is const: as its value never changes, an
// optimiser that takes it as unchanged after a store or a call is right, and
// reads it once before a loop instead of at each step.
namespace {
unsigned inconnu() {
    unsigned zero = 0;
#if defined(__GNUC__) || defined(__clang__)
    __asm__ volatile("" : "+r"(zero));
#endif
    return zero;
}
} // namespace
const unsigned Vecteur::zero = inconnu();

void Vecteur::afficher(std::ostream &sortie) const {
    sortie << "\n x= " << x << " y=" << y << " z= " << z << std::endl;
}

void Vecteur::afficher() const {
    afficher(std::cout);
}
