// Built through the CMake target: its options come after this target's own
// flags, with the definition that tells the header so, and the header must
// then leave out every value barrier, which would keep loops from being
// vectorised. (The tests built without the target's options check the other
// paths by their results.)
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

namespace {

TEST(Chemin, SansBarriereParLaCible) {
#if defined(__GNUC__)
    EXPECT_EQ(VECTEUR_BARRIERES_PRODUITS, 0) << "products still go through a barrier";
    EXPECT_EQ(VECTEUR_BARRIERES_SOMMES, 0) << "sums still go through a barrier";
#else
    GTEST_SKIP() << "this compiler has no value barrier at all";
#endif
}

} // namespace
