#include "vecteur/vecteur.h"

// From a shared library of the project (APPEL: rapide or relais), or nothing.
#ifdef APPEL
int APPEL();
#endif

// 2^-70 squared is the subnormal 2^-140, which flush-to-zero makes 0.
volatile float petit = 0x1p-70f;

int main() {
    const Vecteur v(petit, 0, 0);
#ifdef APPEL
    if (APPEL() != 1) {
        return 1;
    }
#endif
    return v.produitScalaire(v) == 0x1p-140 ? 0 : 1;
}
