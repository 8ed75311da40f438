// The version macros of the header the consumer was built with are the
// version of the package that find_package found (VERSION_ATTENDUE_*).
#include "vecteur/vecteur.h"

static_assert(VECTEUR_VERSION_MAJOR == VERSION_ATTENDUE_MAJEURE, "the header's major version");
static_assert(VECTEUR_VERSION_MINOR == VERSION_ATTENDUE_MINEURE, "the header's minor version");
static_assert(VECTEUR_VERSION_PATCH == VERSION_ATTENDUE_CORRECTIF, "the header's patch version");
