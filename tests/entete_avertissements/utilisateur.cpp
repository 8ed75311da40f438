// A user's file that uses every member of Vecteur, compiled with the
// warnings of a strict project made errors (see CMakeLists.txt here): the
// header must add none.
#include "vecteur/vecteur.h"

#include <sstream>
#include <string>

std::string utiliser(float a, float b);

std::string utiliser(float a, float b) {
    constexpr Vecteur kOrigine(0, 0, 0);
    const Vecteur v(a, b, a);
    const Vecteur w = v + Vecteur(b, a, b);
    const Vecteur p = w.produitVectoriel(v);
    std::ostringstream flux;
    w.afficher(flux);
    if (v == w || p != kOrigine) {
        flux << v.produitScalaire(p) << ' ' << w.abscisse() << ' ' << w.ordonnee() << ' '
             << w.cote();
    }
    return flux.str();
}
