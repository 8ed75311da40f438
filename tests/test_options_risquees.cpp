// Built with -funsafe-math-optimizations (reassociation, no signed zeros): the
// header must keep the type's operations out of their reach. Only values the
// test reads at run time carry a sign of zero, since under these options the
// compiler may change the sign of any zero constant written in this file.
#include "composantes.h"
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

namespace {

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
