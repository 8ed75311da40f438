// The Vecteur demonstration: a fixed script of vectors and operations written
// to standard output, then one key press to end it. Arguments are ignored.
#include "console.h"
#include "vecteur/vecteur.h"

#include <iostream>

int main() {
    preparerSortie();

    Vecteur v1(0, 0, 0);
    Vecteur v2(1, 2, 3);
    Vecteur v3(2, 0, 0);
    std::cout << "Definition de 3 vecteurs : v1(0,0,0) v2(1,2,3) et v3(2,0,0)" << std::endl;
    v1.afficher();
    v2.afficher();
    v3.afficher();

    std::cout << "\nOn fait v1=v2+v3" << std::endl;
    v1 = v2 + v3;
    // No end of line here: the next display's leading line feed ends it.
    std::cout << "\nReaffichons les vecteurs ";
    v1.afficher();
    v2.afficher();
    v3.afficher();

    double produit = v2.produitScalaire(v3);
    std::cout << "produit scalaire de v2 et v3 est de  " << produit;
    Vecteur v4 = v2.produitVectoriel(v3);
    Vecteur v5(1, 2, 3);
    v4.afficher();
    if (v5 == v2) {
        std::cout << "v5 egal a v2" << std::endl;
    }
    if (v5 != v3) {
        std::cout << "v5 different de v3" << std::endl;
    }

    attendreTouche();
    return 0;
}
