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

void Vecteur::afficher() const {
    std::cout << "\n x= " << x << " y=" << y << " z= " << z << std::endl;
}
