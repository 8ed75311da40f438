// Built with options of its own that the header accepts and must keep out
// of the type's results: with clang -fassociative-math -fno-signed-zeros
// -fno-trapping-math (reordering, no signed zeros), with g++, which refuses
// those two, -freciprocal-math -fno-trapping-math -fno-math-errno (see
// tests/CMakeLists.txt); in vecteur_tests_sans_options with contraction and
// -march=native besides. Only values the test reads at run time carry a sign
// of zero, since under these options the compiler may change the sign of any
// zero constant written in this file.
#include "composantes.h"
#include "noyaux_options.h"
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

namespace {

volatile float moinsZeroLu = -0.0f;
volatile float zeroLu = 0.0f;
volatile float unLu = 1.0f;
// fl(A A) - 1 = D exactly; fused into a multiply-add, D + 2^-26.
constexpr float kA = 0x1.0018p0f;
constexpr float kD = 0x1.801p-11f;
volatile float aLu = kA;

struct Cas {
    const char *nom;
    Composantes (*calcul)();
    Composantes attendu;
};

Composantes cas(double d) {
    const auto f = static_cast<float>(d);
    return {f, f, f};
}

const Cas kCas[] = {
    {"-0 + un zero constant",
     [] { return composantes(plusZero(Vecteur(moinsZeroLu, moinsZeroLu, moinsZeroLu))); },
     {0.0f, 0.0f, 0.0f}},
    {"derniere somme du produit scalaire hors de celle de l'appelant",
     [] {
         volatile float grand = 0x1p25f;
         volatile float trois = 3.0f;
         return cas(scalairePlus(Vecteur(grand, trois, -grand), Vecteur(unLu, unLu, unLu), unLu));
     },
     cas(5.0)},
    {"somme partielle du produit scalaire en boucle",
     [] {
         const float x = moinsZeroLu + 1e8f;
         std::array<float, 64> xs{};
         xs.fill(x);
         std::array<double, 64> r{};
         scalairesEnBoucle(xs.data(), -x, unLu, Vecteur(unLu, unLu, unLu), r.data(), r.size());
         return cas(r[37]);
     },
     cas(1.0)},
    {"sommes en chaine en boucle, dans l'ordre",
     [] {
         volatile float grand = 0x1p24f;
         std::vector<Vecteur> a(64, Vecteur(grand, grand, grand));
         std::vector<Vecteur> u(64, Vecteur(unLu, unLu, unLu));
         std::vector<Vecteur> o(64, Vecteur(0, 0, 0));
         sommesEnBoucle(a.data(), u.data(), u.data(), o.data(), o.size());
         return composantes(o[41]);
     },
     cas(0x1p24)},
    {"produit vectoriel puis somme en boucle",
     [] {
         volatile float grand = 1e8f;
         std::vector<float> y(64, static_cast<float>(grand));
         std::vector<Vecteur> o(64, Vecteur(0, 0, 0));
         vectorielsPlus(Vecteur(0, grand, unLu), y.data(), unLu, Vecteur(unLu, 0, 0), o.data(),
                        o.size());
         return composantes(o[37]);
     },
     {1.0f, 0.0f, 0.0f}},
    {"+0 appris de ==, puis + -0",
     [] {
         const float p = zeroLu;
         const float m = moinsZeroLu;
         return composantes(plusApresEgalite(Vecteur(p, p, p), Vecteur(m, m, m)));
     },
     {0.0f, 0.0f, 0.0f}},
    {"table constante de zeros + -0 en boucle",
     [] {
         const float m = moinsZeroLu;
         std::vector<Vecteur> o(4, Vecteur(1, 1, 1));
         zerosPlus(Vecteur(m, m, m), o.data());
         return composantes(o[3]);
     },
     {0.0f, 0.0f, 0.0f}},
    // r = (0, 1, A), v = (0, A, 1): v x r has x = fl(A A) - 1.
    {"produit vectoriel apres un test des bits d'un Vecteur",
     [] {
         const float a = aLu;
         const float z = zeroLu;
         return composantes(vectorielApresTest(z, Vecteur(z, unLu, a), Vecteur(z, a, unLu)));
     },
     {kD, 0.0f, 0.0f}},
    {"produit vectoriel apres un test de la valeur d'une composante",
     [] {
         const float a = aLu;
         const float z = zeroLu;
         return composantes(vectorielApresUn(unLu, Vecteur(z, unLu, a), Vecteur(z, a, unLu)));
     },
     {kD, 0.0f, 0.0f}},
    // The first wrong element of the loop, or the first element.
    {"produits vectoriels en boucle apres un test des bits d'un Vecteur",
     [] {
         const float a = aLu;
         const float z = zeroLu;
         std::vector<Vecteur> r(64, Vecteur(z, unLu, a));
         std::vector<Vecteur> v(64, Vecteur(z, a, unLu));
         std::vector<Vecteur> o(64, Vecteur(1, 1, 1));
         vectorielsApresTest(z, r.data(), v.data(), o.data(), o.size());
         for (const Vecteur &e : o) {
             if (!memesComposantes(composantes(e), {kD, 0.0f, 0.0f})) {
                 return composantes(e);
             }
         }
         return composantes(o[0]);
     },
     {kD, 0.0f, 0.0f}},
    // A start-up code that flushes subnormals to zero would give 0.
    {"sous-normaux gardes",
     [] {
         volatile float s = 0x1p-140f;
         return composantes(Vecteur(s, s, s) + Vecteur(s, s, s));
     },
     cas(0x1p-139)},
};

TEST(OptionsRisquees, ChaqueCas) {
    for (const Cas &c : kCas) {
        const Composantes obtenu = c.calcul();
        EXPECT_TRUE(memesComposantes(obtenu, c.attendu))
            << c.nom << ": got " << obtenu << ", want " << c.attendu;
    }
}

// A zero the compiler can see: under -fno-signed-zeros it may drop the
// addition of +0, which would turn -0 + +0 (that is +0) into -0.
TEST(OptionsRisquees, SommeAvecUnZeroConnu) {
    volatile float moinsZero = -0.0f;
    const Vecteur negatif(moinsZero, moinsZero, moinsZero);
    const Composantes zeros{0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(memesComposantes(composantes(Vecteur(0, 0, 0) + negatif), zeros))
        << "+0 + -0: got " << composantes(Vecteur(0, 0, 0) + negatif);
    EXPECT_TRUE(memesComposantes(composantes(negatif + Vecteur(0, 0, 0)), zeros))
        << "-0 + +0: got " << composantes(negatif + Vecteur(0, 0, 0));
}

// 2^24 + 1 + 1 summed left to right stays 2^24; reordered as 2^24 + (1 + 1)
// it becomes 2^24 + 2.
TEST(OptionsRisquees, SommesEnChaineDansLOrdre) {
    volatile float grand = 0x1p24f;
    volatile float un = 1.0f;
    const Vecteur g(grand, grand, grand);
    const Vecteur u(un, un, un);
    const Composantes attendu{0x1p24f, 0x1p24f, 0x1p24f};
    EXPECT_TRUE(memesComposantes(composantes(g + u + u), attendu))
        << "got " << composantes(g + u + u);
    EXPECT_EQ(Vecteur(grand, un, un).produitScalaire(u), 0x1p24);
}

} // namespace
