#include "vecteur/vecteur.h"

// From a shared library of the project (APPEL: rapide or relais).
int APPEL();

// 2^-70 squared is the subnormal 2^-140, which flush-to-zero makes 0.
volatile float petit = 0x1p-70f;

int main() {
    const Vecteur v(petit, 0, 0);
    return v.produitScalaire(v) == 0x1p-140 && APPEL() == 1 ? 0 : 1;
}
