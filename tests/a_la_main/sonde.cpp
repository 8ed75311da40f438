// A program that uses Vecteur the way someone who copied its two files would:
// built by hand with a plain command line, nothing but the public interface.
// It checks results that a fused multiply-add (a*b - c*d computed with one
// rounding) or a skipped or reordered rounding step would change, prints what
// differs, and ends with status 1 if anything does.
#include "tests/noyaux_options.h"
#include "vecteur/vecteur.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Inputs go through memory the compiler cannot see into, so that every
// operation is done at run time by the code under test, never folded.
float opaque(float f) {
    volatile float v = f;
    return v;
}

Vecteur vecteur(float x, float y, float z) {
    return Vecteur(opaque(x), opaque(y), opaque(z));
}

// A component, for printf.
double composante(Vecteur r, int i) {
    return static_cast<double>(i == 0 ? r.abscisse() : (i == 1 ? r.ordonnee() : r.cote()));
}

// A = 1 + 2^-12 + 2^-13. Its exact square 1 + 2^-11 + 2^-12 + 2^-23 + 2^-26
// needs 27 significant bits; rounded to float's 24 the 2^-26, an eighth of a
// unit in the last place (2^-23), is dropped: fl(A*A) = 1 + 2^-11 + 2^-12 +
// 2^-23. So fl(A*A) - 1, formed without rounding (Sterbenz's lemma), is
// D = 2^-11 + 2^-12 + 2^-23, while the fused A*A - 1 is D + 2^-26; and
// fl(A*A) - fl(A*A) is 0 while a fused A*A - fl(A*A) is 2^-26.
constexpr float A = 0x1.0018p0F;
constexpr float D = 0x1.801p-11F;

int echecs = 0;

void echec(const char *genre, const char *cas) {
    std::printf("wrong: %s: %s\n", genre, cas);
    ++echecs;
}

// r.produitVectoriel(v) is v x r:
//   x = v.y r.z - r.y v.z,  y = r.x v.z - v.x r.z,  z = v.x r.y - r.x v.y.
// For each component, one case where its left product is inexact, one where
// the right one is, and one where both are (then the result is exactly 0);
// the other two components are differences of exact products.
struct CasVectoriel {
    const char *nom;
    float v[3];
    float r[3];
    float attendu[3];
};

const CasVectoriel casVectoriels[] = {
    {"x, left product inexact", {0, A, 1}, {0, 1, A}, {D, 0, 0}},
    {"x, right product inexact", {0, 1, A}, {0, A, 1}, {-D, 0, 0}},
    {"x, both products inexact", {0, A, A}, {0, A, A}, {0, 0, 0}},
    {"y, left product inexact", {1, 0, A}, {A, 0, 1}, {0, D, 0}},
    {"y, right product inexact", {A, 0, 1}, {1, 0, A}, {0, -D, 0}},
    {"y, both products inexact", {A, 0, A}, {A, 0, A}, {0, 0, 0}},
    {"z, left product inexact", {A, 1, 0}, {1, A, 0}, {0, 0, D}},
    {"z, right product inexact", {1, A, 0}, {A, 1, 0}, {0, 0, -D}},
    {"z, both products inexact", {A, A, 0}, {A, A, 0}, {0, 0, 0}},
};

void verifierVectoriel(const CasVectoriel &c, Vecteur resultat, const char *genre) {
    if (resultat != Vecteur(c.attendu[0], c.attendu[1], c.attendu[2])) {
        echec(genre, c.nom);
        std::printf("  got (%a, %a, %a), expected (%a, %a, %a)\n", composante(resultat, 0),
                    composante(resultat, 1), composante(resultat, 2),
                    static_cast<double>(c.attendu[0]), static_cast<double>(c.attendu[1]),
                    static_cast<double>(c.attendu[2]));
    }
}

// The same products over arrays: at -O3 in a loop the compiler may vectorise,
// and on x86-64 in a function compiled for FMA instructions, where a product
// would be fused whatever the translation unit's macros say.
__attribute__((noinline)) void produitsVectoriels(const Vecteur *r, const Vecteur *v, Vecteur *o,
                                                  std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = r[i].produitVectoriel(v[i]);
    }
}
#if defined(__x86_64__)
__attribute__((noinline, target("fma"))) void
produitsVectorielsFma(const Vecteur *r, const Vecteur *v, Vecteur *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = r[i].produitVectoriel(v[i]);
    }
}
#endif

void verifierProduitVectoriel() {
    std::vector<Vecteur> rs;
    std::vector<Vecteur> vs;
    for (const auto &c : casVectoriels) {
        rs.push_back(vecteur(c.r[0], c.r[1], c.r[2]));
        vs.push_back(vecteur(c.v[0], c.v[1], c.v[2]));
    }
    const std::size_t n = rs.size();
    std::vector<Vecteur> enBoucle(n, Vecteur(1, 1, 1));
    produitsVectoriels(rs.data(), vs.data(), enBoucle.data(), n);
    std::vector<Vecteur> enFma;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("fma")) {
        enFma.assign(n, Vecteur(1, 1, 1));
        produitsVectorielsFma(rs.data(), vs.data(), enFma.data(), n);
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        verifierVectoriel(casVectoriels[i], rs[i].produitVectoriel(vs[i]), "vector product");
        verifierVectoriel(casVectoriels[i], enBoucle[i], "vector product in a loop");
        if (!enFma.empty()) {
            verifierVectoriel(casVectoriels[i], enFma[i], "vector product in an FMA function");
        }
    }
}

// r.produitScalaire(v) is fl(fl(fl(v.x r.x) + fl(v.y r.y)) + fl(v.z r.z)).
struct CasScalaire {
    const char *nom;
    float v[3];
    float r[3];
    double attendu;
};

const CasScalaire casScalaires[] = {
    // fl(A*A) + fl(-A*A) is 0; fusing either product into the sum is not.
    {"second product inexact, cancels", {A, -A, 0}, {A, A, 0}, 0.0},
    {"third product inexact, cancels", {A, 0, -A}, {A, 0, A}, 0.0},
    // fl(A*A) - 1 is D; the fused A*A - 1 keeps the bits below 2^-23.
    {"first product rounded before the sum", {A, -1, 0}, {A, 1, 0}, static_cast<double>(D)},
    // 2^24 + 1 rounds to 2^24 (ties to even), then - 2^24 gives 0; summed
    // without rounding, or from z to x, the result would be 1.
    {"each sum rounded, in x, y, z order", {0x1p24F, 1, -0x1p24F}, {1, 1, 1}, 0.0},
};

void verifierProduitScalaire() {
    for (const auto &c : casScalaires) {
        const Vecteur v = vecteur(c.v[0], c.v[1], c.v[2]);
        const Vecteur r = vecteur(c.r[0], c.r[1], c.r[2]);
        const double resultat = r.produitScalaire(v);
        if (!(resultat == c.attendu)) {
            echec("scalar product", c.nom);
            std::printf("  got %a, expected %a\n", resultat, c.attendu);
        }
    }
}

// v x v is exactly +0 or -0 in each component for every v whose products do
// not overflow: each component is fl(p) - fl(p) for one product p. A fused
// multiply-add leaves the rounding error of p instead. Done over an array, so
// that a vectorised loop is checked too.
std::uint32_t suivant(std::uint32_t &etat) {
    etat ^= etat << 13U;
    etat ^= etat >> 17U;
    etat ^= etat << 5U;
    return etat;
}

float aleatoire(std::uint32_t &etat) {
    // Sign, a full random significand, and an exponent in [-40, 40].
    const std::uint32_t b = suivant(etat);
    const std::uint32_t exposant = 127U - 40U + (b >> 23U) % 81U;
    const std::uint32_t motif = (b & 0x80000000U) | (exposant << 23U) | (suivant(etat) >> 9U);
    float f = 0;
    std::memcpy(&f, &motif, sizeof f);
    return f;
}

void verifierVParV() {
    constexpr std::size_t n = 4096;
    std::uint32_t etat = 0x2545F491U;
    std::vector<Vecteur> entrees;
    entrees.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float x = aleatoire(etat);
        const float y = aleatoire(etat);
        const float z = aleatoire(etat);
        entrees.push_back(vecteur(x, y, z));
    }
    std::vector<Vecteur> resultats(n, Vecteur(1, 1, 1));
    for (std::size_t i = 0; i < n; ++i) {
        resultats[i] = entrees[i].produitVectoriel(entrees[i]);
    }
    std::size_t faux = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (resultats[i] != Vecteur(0, 0, 0)) {
            if (faux == 0) {
                std::printf("  first: v = (%a, %a, %a), v x v = (%a, %a, %a)\n",
                            composante(entrees[i], 0), composante(entrees[i], 1),
                            composante(entrees[i], 2), composante(resultats[i], 0),
                            composante(resultats[i], 1), composante(resultats[i], 2));
            }
            ++faux;
        }
    }
    if (faux != 0) {
        std::printf("wrong: v x v: not zero for %zu of %zu random vectors\n", faux, n);
        ++echecs;
    }
}

// Cases that options beyond contraction would change: reordering, no signed
// zeros, flush-to-zero start-up code. Each gives the bits of its three
// results, compared with the IEEE ones.
struct Bits {
    std::uint32_t b[3];
};

Bits bitsDe(float x, float y, float z) {
    const float f[3] = {x, y, z};
    Bits r{};
    std::memcpy(r.b, f, sizeof f);
    return r;
}

Bits bitsDe(Vecteur v) {
    Bits r{};
    std::memcpy(r.b, &v, sizeof r.b);
    return r;
}

#if defined(__x86_64__)
__attribute__((noinline, target("fma"))) void scalairesFma(const Vecteur *r, const Vecteur *v,
                                                           double *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = r[i].produitScalaire(v[i]);
    }
}
#endif

struct CasOptions {
    const char *nom;
    Bits (*calcul)();
    float attendu;
};

const CasOptions casOptions[] = {
    // (-0) + (+0) is +0; with the zero folded away, -0.
    {"-0 + a constant zero",
     [] {
         const float m = opaque(-0.0F);
         return bitsDe(plusZero(Vecteur(m, m, m)));
     },
     0.0F},
    // fl(fl(fl(2^25 + 3) - 2^25) + 1) = 5; merged with the caller's sum, 4.
    {"scalar product's last sum, then the caller's",
     [] {
         const auto r = scalairePlus(vecteur(0x1p25F, 3, -0x1p25F), vecteur(1, 1, 1), opaque(1));
         return bitsDe(r, r, r);
     },
     5.0F},
    // fl(1e8 - 1e8) + 1 = 1; 1e8 + fl(-1e8 + 1) = 0.
    {"scalar product's partial sum, in a loop",
     [] {
         std::vector<float> x(64, opaque(1e8F));
         std::vector<double> r(64);
         scalairesEnBoucle(x.data(), opaque(-1e8F), opaque(1), vecteur(1, 1, 1), r.data(),
                           r.size());
         return bitsDe(static_cast<float>(r[0]), static_cast<float>(r[37]),
                       static_cast<float>(r[63]));
     },
     1.0F},
    // 2^24 + 1 + 1 is 2^24 from left to right, 2^24 + 2 reordered.
    {"chained sums, in a loop",
     [] {
         std::vector<Vecteur> a(64, vecteur(0x1p24F, 0x1p24F, 0x1p24F));
         std::vector<Vecteur> u(64, vecteur(1, 1, 1));
         std::vector<Vecteur> o(64, Vecteur(0, 0, 0));
         sommesEnBoucle(a.data(), u.data(), u.data(), o.data(), o.size());
         return bitsDe(o[41]);
     },
     0x1p24F},
    // fl(fl(1e8 - 1e8) + 1) = 1; reordered as 1e8 + (1 - 1e8), 0.
    {"vector product, then a sum, in a loop",
     [] {
         std::vector<float> y(64, opaque(1e8F));
         std::vector<Vecteur> o(64, Vecteur(0, 0, 0));
         vectorielsPlus(vecteur(0, 1e8F, 1), y.data(), opaque(1), vecteur(1, 1, 1), o.data(),
                        o.size());
         return bitsDe(composante(o[41], 0) == 1.0 ? 1.0F : 0.0F, 1.0F, 1.0F);
     },
     1.0F},
    // A caller's bit test of a Vecteur that tells the compiler a barrier's
    // value would let the products fuse: (0, A, 1) x (0, 1, A) has x = D.
    {"vector product after a bit test",
     [] {
         const Vecteur r = vectorielApresTest(opaque(0), vecteur(0, 1, A), vecteur(0, A, 1));
         return r.ordonnee() == 0 && r.cote() == 0 ? bitsDe(r.abscisse() == D ? 1.0F : 0.0F, 1, 1)
                                                   : bitsDe(r);
     },
     1.0F},
    {"vector product after a test of a component's value",
     [] {
         const Vecteur r = vectorielApresUn(opaque(1), vecteur(0, 1, A), vecteur(0, A, 1));
         return r.ordonnee() == 0 && r.cote() == 0 ? bitsDe(r.abscisse() == D ? 1.0F : 0.0F, 1, 1)
                                                   : bitsDe(r);
     },
     1.0F},
    {"vector products in a loop after a bit test",
     [] {
         std::vector<Vecteur> r(64, vecteur(0, 1, A));
         std::vector<Vecteur> v(64, vecteur(0, A, 1));
         std::vector<Vecteur> o(64, Vecteur(1, 1, 1));
         vectorielsApresTest(opaque(0), r.data(), v.data(), o.data(), o.size());
         std::size_t bons = 0;
         for (const Vecteur &e : o) {
             bons += e == Vecteur(D, 0, 0) ? 1 : 0;
         }
         return bitsDe(static_cast<float>(bons), 64, 64);
     },
     64.0F},
    // +0 learnt from the type's ==, then + -0: +0 (with clang; g++ refuses
    // -fno-signed-zeros, under which this would change).
    {"+0 learnt from ==, then + -0",
     [] {
         const float m = opaque(-0.0F);
         return bitsDe(plusApresEgalite(vecteur(0, 0, 0), Vecteur(m, m, m)));
     },
     0.0F},
    {"a table of constant zeros + -0, in a loop",
     [] {
         const float m = opaque(-0.0F);
         std::vector<Vecteur> o(4, Vecteur(1, 1, 1));
         zerosPlus(Vecteur(m, m, m), o.data());
         return bitsDe(o[3]);
     },
     0.0F},
    // A NaN is equal to nothing, itself included, whatever clang's
    // -fno-honor-nans says (it shows in no macro).
    {"a NaN compared with itself",
     [] {
         const Vecteur v = vecteur(std::numeric_limits<float>::quiet_NaN(), 0, 0);
         return bitsDe(v == v ? 1.0F : 0.0F, v != v ? 0.0F : 1.0F, 0.0F);
     },
     0.0F},
    // Flush-to-zero start-up code would give 0.
    {"subnormal sum",
     [] {
         const Vecteur s = vecteur(0x1p-140F, 0x1p-140F, 0x1p-140F);
         return bitsDe(s + s);
     },
     0x1p-139F},
#if defined(__x86_64__)
    // fl(A*A) + fl(-A*A) is 0; fused, the rounding error of A*A.
    {"scalar product in an FMA function",
     [] {
         if (!__builtin_cpu_supports("fma")) {
             return bitsDe(0, 0, 0);
         }
         std::vector<Vecteur> r(64, vecteur(A, -A, 0));
         std::vector<Vecteur> v(64, vecteur(A, A, 0));
         std::vector<double> o(64, 1.0);
         scalairesFma(r.data(), v.data(), o.data(), o.size());
         return bitsDe(static_cast<float>(o[0]), static_cast<float>(o[9]),
                       static_cast<float>(o[63]));
     },
     0.0F},
#endif
};

void verifierOptions() {
    for (const auto &c : casOptions) {
        const Bits obtenu = c.calcul();
        const Bits attendu = bitsDe(c.attendu, c.attendu, c.attendu);
        if (std::memcmp(obtenu.b, attendu.b, sizeof obtenu.b) != 0) {
            echec("options", c.nom);
            std::printf("  got bits %08x %08x %08x, expected %08x\n", obtenu.b[0], obtenu.b[1],
                        obtenu.b[2], attendu.b[0]);
        }
    }
}

} // namespace

int main() {
    verifierProduitVectoriel();
    verifierProduitScalaire();
    verifierVParV();
    verifierOptions();
    if (echecs != 0) {
        std::printf("%d check(s) wrong\n", echecs);
        return 1;
    }
    std::printf("exact\n");
    return 0;
}
