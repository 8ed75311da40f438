// Every operation of Vecteur against an independent reference, on many random
// vectors of every kind of float: normal, subnormal, huge, signed zeros,
// infinities and NaNs. The reference does each single step in double and
// rounds it to float, which gives the correctly rounded float result of one
// sum, difference or product of two floats (double has more than twice the
// precision of float plus two bits). Results must agree to the bit.
//
// The reference must not lean on the options it checks: each double result
// and each float it is rounded to is stored in a volatile variable and read
// back, so whatever this file is compiled with (-ffp-contract=fast,
// -march=native, none of the target's options), no step can be fused with
// the next, reordered or folded away, and every step is rounded.
//
// The seed is fixed so that runs repeat; VECTEUR_SEED=<n> in the environment
// picks another one. A failure prints the seed and the operands.
#include "composantes.h"
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int kTirages = 50000;
constexpr int kEchecsMax = 10;

float versFloat(std::uint32_t b) {
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// A float of a randomly chosen kind, each kind often enough to meet the others.
float tirer(std::mt19937 &gen) {
    std::uniform_int_distribution<int> genre(0, 9);
    std::uniform_int_distribution<std::uint32_t> tout;
    const std::uint32_t signe = (tout(gen) & 1u) << 31;
    const std::uint32_t mantisse = tout(gen) & 0x7FFFFFu;
    switch (genre(gen)) {
    case 0: // subnormal
        return versFloat(signe | (mantisse == 0 ? 1u : mantisse));
    case 1: // huge: the top exponents, where sums and products overflow
        return versFloat(signe | ((0xF8u + tout(gen) % 7u) << 23) | mantisse);
    case 2: // tiny normal: products underflow into subnormals
        return versFloat(signe | ((1u + tout(gen) % 16u) << 23) | mantisse);
    case 3:
        return versFloat(signe);
    case 4:
        return versFloat(signe | 0x7F800000u);
    case 5: // NaN, quiet or signalling, any payload
        return versFloat(signe | 0x7F800000u | (mantisse == 0 ? 1u : mantisse));
    case 6: // small integers: exact results, many ties and cancellations
        return static_cast<float>(static_cast<int>(tout(gen) % 17u) - 8);
    case 7: // values near 1, where rounding of products decides
        return versFloat(signe | (0x7Fu << 23) | (mantisse & 0x3Fu));
    default: // any normal float
        return versFloat(signe | ((1u + tout(gen) % 254u) << 23) | mantisse);
    }
}

// The reference: one rounded float operation per step, each one computed in
// double and rounded to float through volatile stores (a compiler may not
// look through them, nor merge an operation across them). The operands are
// widened through volatile stores too, so that the operation is one on two
// doubles: given float operands, some compilers use s390x's float-to-double
// multiply (MDEBR), which gave wrong results under qemu-s390x 7.2.
double enDouble(float f) {
    volatile double d = f;
    return d;
}
float arrondiEnFloat(double exact) {
    volatile double d = exact;
    volatile float f = static_cast<float>(d);
    return f;
}
float somme(float a, float b) {
    return arrondiEnFloat(enDouble(a) + enDouble(b));
}
float difference(float a, float b) {
    return arrondiEnFloat(enDouble(a) - enDouble(b));
}
float produit(float a, float b) {
    return arrondiEnFloat(enDouble(a) * enDouble(b));
}

// The seed: VECTEUR_SEED if set, which must then be a decimal number that
// fits 32 bits (anything else is refused, not read as some other seed).
bool graine(unsigned &seed) {
    const char *texte = std::getenv("VECTEUR_SEED");
    if (texte == nullptr) {
        seed = 20261222u;
        return true;
    }
    const std::string chiffres(texte);
    if (chiffres.empty() || chiffres.size() > 10 ||
        chiffres.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(chiffres) > 0xFFFFFFFFull) {
        return false;
    }
    seed = static_cast<unsigned>(std::stoull(chiffres));
    return true;
}

#define VECTEUR_GRAINE(seed)                                                                       \
    unsigned seed = 0;                                                                             \
    ASSERT_TRUE(graine(seed)) << "VECTEUR_SEED must be a decimal number from 0 to 4294967295, "    \
                              << "not '" << std::getenv("VECTEUR_SEED") << "'";                    \
    SCOPED_TRACE("VECTEUR_SEED=" + std::to_string(seed))

TEST(Differentiel, ToutesLesOperationsAuBitPres) {
    VECTEUR_GRAINE(seed);
    std::mt19937 gen(seed);
    int echecs = 0;
    for (int i = 0; i < kTirages && echecs < kEchecsMax; ++i) {
        const Composantes r{tirer(gen), tirer(gen), tirer(gen)};
        const Composantes a{tirer(gen), tirer(gen), tirer(gen)};
        const Vecteur vr(r[0], r[1], r[2]);
        const Vecteur va(a[0], a[1], a[2]);
        std::ostringstream operandes;
        operandes << "draw " << i << ": receiver " << r << ", argument " << a;

        const Composantes attenduSomme{somme(a[0], r[0]), somme(a[1], r[1]), somme(a[2], r[2])};
        const Composantes attenduVectoriel{difference(produit(a[1], r[2]), produit(r[1], a[2])),
                                           difference(produit(r[0], a[2]), produit(a[0], r[2])),
                                           difference(produit(a[0], r[1]), produit(r[0], a[1]))};
        float p = produit(a[0], r[0]);
        p = somme(p, produit(a[1], r[1]));
        p = somme(p, produit(a[2], r[2]));
        const double attenduScalaire = static_cast<double>(p);
        const bool attenduEgal = a[0] == r[0] && a[1] == r[1] && a[2] == r[2];

        const Composantes obtenuSomme = composantes(vr + va);
        const Composantes obtenuVectoriel = composantes(vr.produitVectoriel(va));
        const double obtenuScalaire = vr.produitScalaire(va);
        bool bon = true;
        if (!memesComposantes(obtenuSomme, attenduSomme)) {
            ADD_FAILURE() << operandes.str() << "\n  sum " << obtenuSomme << ", want "
                          << attenduSomme;
            bon = false;
        }
        if (!memesComposantes(obtenuVectoriel, attenduVectoriel)) {
            ADD_FAILURE() << operandes.str() << "\n  vector product " << obtenuVectoriel
                          << ", want " << attenduVectoriel;
            bon = false;
        }
        if (!memeDouble(obtenuScalaire, attenduScalaire)) {
            ADD_FAILURE() << operandes.str() << "\n  scalar product " << std::hexfloat
                          << obtenuScalaire << ", want " << attenduScalaire;
            bon = false;
        }
        if ((vr == va) != attenduEgal || (vr != va) == attenduEgal) {
            ADD_FAILURE() << operandes.str() << "\n  equality should be " << attenduEgal;
            bon = false;
        }
        if (!memesComposantes(composantes(vr), r) || !memesComposantes(composantes(va), a)) {
            ADD_FAILURE() << operandes.str() << "\n  an operand changed";
            bon = false;
        }
        echecs += bon ? 0 : 1;
    }
}

// Equal vectors must compare equal, which random draws rarely produce.
TEST(Differentiel, VecteursEgauxTiresAuHasard) {
    VECTEUR_GRAINE(seed);
    std::mt19937 gen(seed);
    for (int i = 0; i < 1000; ++i) {
        const Composantes c{tirer(gen), tirer(gen), tirer(gen)};
        const bool avecNaN = std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2]);
        const Vecteur v(c[0], c[1], c[2]);
        const Vecteur copie = v;
        ASSERT_EQ(v == copie, !avecNaN) << "draw " << i << ": " << c;
        ASSERT_EQ(v != copie, avecNaN) << "draw " << i << ": " << c;
    }
}

} // namespace
