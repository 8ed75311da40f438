// The arithmetic of Vecteur, case by case: each result must be the IEEE
// single-precision result with every product, sum and difference rounded to
// float before it is used again.
#include "composantes.h"
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kMinSub = std::numeric_limits<float>::denorm_min();

// Chosen so that a*b - c*d changes when the compiler fuses it into a
// multiply-add: 0x1.001p+0 squared is 1 + 2^-11 + 2^-24, which rounds to
// 1 + 2^-11 (a tie, to even), and 0x1.002002p+0 * 0x1.fffffcp-1 rounds to
// 1 + 2^-11 from just below. Rounded, the two products are equal and their
// difference is 0; fused either way, an exact rounding error survives.
constexpr float kA = 0x1.001p+0f;
constexpr float kB = 0x1.002002p+0f;
constexpr float kC = 0x1.fffffcp-1f;
constexpr float kF = 0x1.002p+0f; // 1 + 2^-11

struct CasBinaire {
    std::string nom;
    Composantes recepteur;
    Composantes argument;
    Composantes attendu;
};

Vecteur vecteur(const Composantes &c) {
    return Vecteur(c[0], c[1], c[2]);
}

TEST(Vecteur, EstUneValeurDeTroisFloats) {
    static_assert(sizeof(Vecteur) == 3 * sizeof(float), "three floats and nothing else");
    static_assert(std::is_trivially_copyable<Vecteur>::value, "copied as its components");
    static_assert(!std::is_polymorphic<Vecteur>::value, "no virtual operation");
    static_assert(
        std::is_same<decltype(Vecteur(0, 0, 0).produitScalaire(Vecteur(0, 0, 0))), double>::value,
        "the scalar product is a double");
    const Composantes c{1.5f, -0.0f, kNaN};
    EXPECT_TRUE(memesComposantes(composantes(vecteur(c)), c))
        << "the constructor stores x, y, z unchanged, in order";
    EXPECT_EQ(bits(composantes(Vecteur(0, -0.0f, 0))[1]), bits(-0.0f));
}

// The accessors read what the constructor stored, also in constant
// expressions; the components are x, y, z, in that order in memory.
TEST(Vecteur, Accesseurs) {
    constexpr Vecteur kV(1.5f, -0.0f, 0x1p-140f);
    static_assert(kV.abscisse() == 1.5f && kV.ordonnee() == 0.0f && kV.cote() == 0x1p-140f,
                  "read in a constant expression");
    const std::vector<Composantes> cas = {
        {1.5f, -0.0f, kNaN}, {kInf, -kInf, kMinSub}, {-2.0f, 0x1p24f, 0.1f}};
    for (const Composantes &c : cas) {
        const Vecteur v = vecteur(c);
        const Composantes lu{v.abscisse(), v.ordonnee(), v.cote()};
        Composantes octets{};
        std::memcpy(octets.data(), &v, sizeof octets);
        EXPECT_TRUE(memesComposantes(lu, c)) << "got " << lu << ", want " << c;
        EXPECT_TRUE(memesComposantes(octets, c)) << "bytes " << octets << ", want " << c;
    }
    EXPECT_EQ(bits(Vecteur(0, -0.0f, 0).ordonnee()), bits(-0.0f));
}

TEST(Vecteur, Somme) {
    const std::vector<CasBinaire> cas = {
        {"simple", {1, 2, 3}, {2, 0, 0}, {3, 2, 3}},
        {"arrondi", {1, 0x1p24f, 0}, {0x1p-24f, 1, 0}, {1, 0x1p24f, 0}},
        {"zeros signes", {-0.0f, 0.0f, -0.0f}, {-0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, 0.0f}},
        {"debordement", {kMax, -kMax, 1}, {kMax, -kMax, kInf}, {kInf, -kInf, kInf}},
        {"infinis opposes", {kInf, kNaN, 1}, {-kInf, 1, kNaN}, {kNaN, kNaN, kNaN}},
        {"sous-normaux",
         {kMinSub, -kMinSub, kMinSub},
         {kMinSub, kMinSub, 0},
         {2 * kMinSub, 0, kMinSub}},
    };
    for (const auto &c : cas) {
        const Vecteur r = vecteur(c.recepteur);
        const Vecteur a = vecteur(c.argument);
        EXPECT_TRUE(memesComposantes(composantes(r + a), c.attendu))
            << c.nom << ": got " << composantes(r + a) << ", want " << c.attendu;
    }
}

TEST(Vecteur, ProduitVectorielPrendLArgumentAGauche) {
    const std::vector<CasBinaire> cas = {
        // a x r, not r x a: the sign tells them apart.
        {"base", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"demonstration", {1, 2, 3}, {2, 0, 0}, {0, -6, 4}},
        {"paralleles", {1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
        // One component at a time: a*a - b*c there, 0 when rounded.
        {"sans fusion en x", {0, kB, kA}, {0, kA, kC}, {0, 0, 0}},
        {"sans fusion en y", {kA, 0, kC}, {kB, 0, kA}, {0, 0, 0}},
        {"sans fusion en z", {kB, kA, 0}, {kA, kC, 0}, {0, 0, 0}},
        {"debordement", {kMax, kMax, 0}, {0, 0, kMax}, {-kInf, kInf, 0}},
        {"infini fois zero", {kInf, 0, 0}, {0, 0, 1}, {0, kInf, kNaN}},
    };
    for (const auto &c : cas) {
        const Vecteur r = vecteur(c.recepteur);
        const Vecteur a = vecteur(c.argument);
        const Composantes obtenu = composantes(r.produitVectoriel(a));
        EXPECT_TRUE(memesComposantes(obtenu, c.attendu))
            << c.nom << ": got " << obtenu << ", want " << c.attendu;
    }
}

TEST(Vecteur, ProduitScalaireEnSimplePrecision) {
    struct Cas {
        std::string nom;
        Composantes recepteur;
        Composantes argument;
        double attendu;
    };
    const std::vector<Cas> cas = {
        {"demonstration", {1, 2, 3}, {2, 0, 0}, 2.0},
        // 2^24 + 1 rounds to 2^24 in float; a double sum would keep the 1.
        {"somme arrondie", {0x1p24f, 1, 0}, {1, 1, 0}, 0x1p24},
        // In order x, y, z: ((2^24 + 1) + 1) stays 2^24; z, y, x first would give 2^24 + 2.
        {"ordre x y z", {0x1p24f, 1, 1}, {1, 1, 1}, 0x1p24},
        // The product is rounded to float, then widened: not 0.1f * 0.1f in double.
        {"produit arrondi",
         {0.1f, 0, 0},
         {0.1f, 0, 0},
         static_cast<double>(
             static_cast<float>(static_cast<double>(0.1f) * static_cast<double>(0.1f)))},
        // -(1 + 2^-11) + (0x1.001p+0)^2: 0 when rounded, 2^-24 when fused.
        {"sans fusion en y", {-kF, kA, 0}, {1, kA, 0}, 0.0},
        {"sans fusion en z", {-kF, 0, kA}, {1, 0, kA}, 0.0},
        {"debordement", {kMax, 0, 0}, {2, 0, 0}, std::numeric_limits<double>::infinity()},
        {"infini moins infini",
         {kInf, kInf, 0},
         {1, -1, 0},
         std::numeric_limits<double>::quiet_NaN()},
        {"nan", {1, kNaN, 0}, {1, 1, 1}, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto &c : cas) {
        const Vecteur r = vecteur(c.recepteur);
        const Vecteur a = vecteur(c.argument);
        const double obtenu = r.produitScalaire(a);
        EXPECT_TRUE(memeDouble(obtenu, c.attendu))
            << c.nom << ": got " << std::hexfloat << obtenu << ", want " << c.attendu;
    }
    EXPECT_NE(Vecteur(0.1f, 0, 0).produitScalaire(Vecteur(0.1f, 0, 0)),
              static_cast<double>(0.1f) * static_cast<double>(0.1f))
        << "the result must not carry more precision than a float";
}

#if defined(__x86_64__) && defined(__GNUC__)
// Over arrays, in functions compiled for FMA instructions: there a product is
// fused into the next sum unless contraction is off or a barrier stands in
// between, whatever the translation unit's macros say.
__attribute__((noinline, target("fma"))) void vectorielsFma(const Vecteur *r, const Vecteur *a,
                                                            Vecteur *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = r[i].produitVectoriel(a[i]);
    }
}
__attribute__((noinline, target("fma"))) void scalairesFma(const Vecteur *r, const Vecteur *a,
                                                           double *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = r[i].produitScalaire(a[i]);
    }
}
// The caller's own product given to the constructor, then summed by the
// type: fl(a a) + c, not a multiply-add.
__attribute__((noinline, target("fma"))) void sommesDeProduitsFma(const float *a, const float *c,
                                                                  Vecteur *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = Vecteur(a[i] * a[i], 0, 0) + Vecteur(c[i], 0, 0);
    }
}

TEST(Vecteur, SansFusionDansUneFonctionFma) {
    if (!__builtin_cpu_supports("fma")) {
        GTEST_SKIP() << "this processor has no FMA instructions";
    }
    // Each pair is a case "sans fusion" of the tests above: 0 when rounded.
    const std::vector<std::pair<Composantes, Composantes>> paires = {
        {{0, kB, kA}, {0, kA, kC}}, {{kA, 0, kC}, {kB, 0, kA}}, {{kB, kA, 0}, {kA, kC, 0}},
        {{-kF, kA, 0}, {1, kA, 0}}, {{-kF, 0, kA}, {1, 0, kA}},
    };
    std::vector<Vecteur> r;
    std::vector<Vecteur> a;
    for (std::size_t i = 0; i < 64; ++i) {
        r.push_back(vecteur(paires[i % paires.size()].first));
        a.push_back(vecteur(paires[i % paires.size()].second));
    }
    std::vector<Vecteur> vectoriels(r.size(), Vecteur(1, 1, 1));
    std::vector<double> scalaires(r.size(), 1.0);
    vectorielsFma(r.data(), a.data(), vectoriels.data(), r.size());
    scalairesFma(r.data(), a.data(), scalaires.data(), r.size());
    // fl(kA kA) = kF exactly, so fl(kA kA) - kF is 0; fused, 2^-24.
    const std::vector<float> facteurs(r.size(), kA);
    const std::vector<float> opposes(r.size(), -kF);
    std::vector<Vecteur> sommes(r.size(), Vecteur(1, 1, 1));
    sommesDeProduitsFma(facteurs.data(), opposes.data(), sommes.data(), r.size());
    for (std::size_t i = 0; i < sommes.size(); ++i) {
        EXPECT_TRUE(memesComposantes(composantes(sommes[i]), {0, 0, 0}))
            << "Vecteur(a a, 0, 0) + Vecteur(c, 0, 0), element " << i << ": got "
            << composantes(sommes[i]);
    }
    for (std::size_t i = 0; i < r.size(); ++i) {
        const std::size_t k = i % paires.size();
        if (k < 3) {
            EXPECT_TRUE(memesComposantes(composantes(vectoriels[i]), {0, 0, 0}))
                << "vector product " << k << ": got " << composantes(vectoriels[i]);
        } else {
            EXPECT_EQ(bits(scalaires[i]), bits(0.0))
                << "scalar product " << k << ": got " << std::hexfloat << scalaires[i];
        }
    }
}
#endif

TEST(Vecteur, EgaliteEtInegalite) {
    struct Cas {
        std::string nom;
        Composantes recepteur;
        Composantes argument;
        bool egaux;
    };
    const std::vector<Cas> cas = {
        {"identiques", {1, 2, 3}, {1, 2, 3}, true},
        {"x differe", {1, 2, 3}, {9, 2, 3}, false},
        {"y differe", {1, 2, 3}, {1, 9, 3}, false},
        {"z differe", {1, 2, 3}, {1, 2, 9}, false},
        {"zeros de signes opposes", {0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}, true},
        {"infinis", {kInf, -kInf, 0}, {kInf, -kInf, 0}, true},
        {"nan en x du recepteur", {kNaN, 2, 3}, {1, 2, 3}, false},
        {"nan en y de l'argument", {1, 2, 3}, {1, kNaN, 3}, false},
        {"nan en z des deux", {1, 2, kNaN}, {1, 2, kNaN}, false},
        {"plus petit ecart", {1, 2, 3}, {1, 2, 0x1.800002p+1f}, false},
    };
    for (const auto &c : cas) {
        const Vecteur r = vecteur(c.recepteur);
        const Vecteur a = vecteur(c.argument);
        EXPECT_EQ(r == a, c.egaux) << c.nom;
        EXPECT_EQ(a == r, c.egaux) << c.nom << " (operands swapped)";
        EXPECT_EQ(r != a, !c.egaux) << c.nom;
    }
    const Vecteur avecNaN(kNaN, 0, 0);
    EXPECT_FALSE(avecNaN == avecNaN) << "a NaN component is not equal to itself";
    EXPECT_TRUE(avecNaN != avecNaN);
}

} // namespace
