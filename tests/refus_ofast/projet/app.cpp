#include "vecteur/vecteur.h"

// 2^-70 squared is the subnormal 2^-140, which flush-to-zero makes 0.
volatile float petit = 0x1p-70f;

int main() {
    const Vecteur v(petit, 0, 0);
    return v.produitScalaire(v) == 0x1p-140 && Vecteur(1, 2, 3) == Vecteur(1, 2, 3) ? 0 : 1;
}
