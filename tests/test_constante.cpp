// Vecteur's operations in constant expressions: the compiler evaluates them
// itself, without the value barriers of the run-time code, and must arrive at
// the same bits as the program does at run time, in particular where a fused
// multiply-add would change the result. (An overflow or a NaN is not a
// constant expression, so those cases are left to the run-time tests.)
#include "composantes.h"
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

constexpr float kA = 0x1.001p+0f;    // squared: 1 + 2^-11 once rounded
constexpr float kB = 0x1.002002p+0f; // times kC: 1 + 2^-11 once rounded
constexpr float kC = 0x1.fffffcp-1f;
constexpr float kF = 0x1.002p+0f; // 1 + 2^-11
constexpr float kMinSub = std::numeric_limits<float>::denorm_min();

struct Paire {
    const char *nom;
    Composantes recepteur;
    Composantes argument;
};

struct Resultats {
    Vecteur somme;
    Vecteur vectoriel;
    double scalaire;
    bool egal;
    bool different;
};

constexpr Resultats calculer(const Composantes &r, const Composantes &a) {
    const Vecteur vr(r[0], r[1], r[2]);
    const Vecteur va(a[0], a[1], a[2]);
    return {vr + va, vr.produitVectoriel(va), vr.produitScalaire(va), vr == va, vr != va};
}

constexpr std::array<Paire, 7> kPaires = {{
    {"fusion en x du produit vectoriel", {0, kB, kA}, {0, kA, kC}},
    {"fusion en y du produit vectoriel", {kA, 0, kC}, {kB, 0, kA}},
    {"fusion en z du produit vectoriel", {kB, kA, 0}, {kA, kC, 0}},
    {"fusion en y du produit scalaire", {-kF, kA, 0}, {1, kA, 0}},
    {"fusion en z du produit scalaire", {-kF, 0, kA}, {1, 0, kA}},
    {"somme arrondie dans l'ordre x y z", {0x1p24f, 1, 1}, {1, 1, 1}},
    {"zeros signes et sous-normaux", {-0.0f, kMinSub, -kMinSub}, {-0.0f, kMinSub, 0.0f}},
}};

template <std::size_t... I>
constexpr std::array<Resultats, sizeof...(I)> toutCalculer(std::index_sequence<I...>) {
    return {{calculer(kPaires[I].recepteur, kPaires[I].argument)...}};
}

// Evaluated by the compiler: a constexpr variable must be.
constexpr std::array<Resultats, kPaires.size()> kALaCompilation =
    toutCalculer(std::make_index_sequence<kPaires.size()>());

// What the compiler must find, checked where it computes it.
static_assert(kALaCompilation[0].vectoriel == Vecteur(0, 0, 0), "x of the vector product fused");
static_assert(kALaCompilation[1].vectoriel == Vecteur(0, 0, 0), "y of the vector product fused");
static_assert(kALaCompilation[2].vectoriel == Vecteur(0, 0, 0), "z of the vector product fused");
static_assert(kALaCompilation[3].scalaire == 0.0, "scalar product fused in y");
static_assert(kALaCompilation[4].scalaire == 0.0, "scalar product fused in z");
static_assert(kALaCompilation[5].scalaire == 0x1p24, "scalar product not rounded in x, y, z order");

// The operands read back through volatile, so that the run-time code computes
// them instead of the compiler.
Composantes aLExecution(const Composantes &c) {
    volatile float x = c[0];
    volatile float y = c[1];
    volatile float z = c[2];
    return {x, y, z};
}

TEST(Constante, MemesBitsALaCompilationEtALExecution) {
    for (std::size_t i = 0; i < kPaires.size(); ++i) {
        const Paire &p = kPaires[i];
        const Resultats &attendu = kALaCompilation[i];
        const Resultats obtenu = calculer(aLExecution(p.recepteur), aLExecution(p.argument));
        EXPECT_TRUE(memesComposantes(composantes(obtenu.somme), composantes(attendu.somme)))
            << p.nom << ": sum " << composantes(obtenu.somme) << " at run time, "
            << composantes(attendu.somme) << " at compile time";
        EXPECT_TRUE(memesComposantes(composantes(obtenu.vectoriel), composantes(attendu.vectoriel)))
            << p.nom << ": vector product " << composantes(obtenu.vectoriel) << " at run time, "
            << composantes(attendu.vectoriel) << " at compile time";
        EXPECT_TRUE(memeDouble(obtenu.scalaire, attendu.scalaire))
            << p.nom << ": scalar product " << std::hexfloat << obtenu.scalaire << " at run time, "
            << attendu.scalaire << " at compile time";
        EXPECT_EQ(obtenu.egal, attendu.egal) << p.nom;
        EXPECT_EQ(obtenu.different, attendu.different) << p.nom;
    }
}

} // namespace
