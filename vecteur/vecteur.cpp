#include "vecteur/vecteur.h"

#include <iostream>
#include <type_traits>

static_assert(sizeof(Vecteur) == 3 * sizeof(float), "a Vecteur is its three components");
static_assert(std::is_trivially_copyable<Vecteur>::value, "a Vecteur copies as plain bytes");
static_assert(std::is_standard_layout<Vecteur>::value, "components lie in order x, y, z");

// Each statement below does one rounded float operation per product or sum;
// the target's compile options forbid fusing them (no FMA, no x87 excess).

Vecteur::Vecteur(float x, float y, float z) : x(x), y(y), z(z) {}

Vecteur Vecteur::operator+(Vecteur v) const {
    Vecteur result(0, 0, 0);
    result.x = v.x + x;
    result.y = v.y + y;
    result.z = v.z + z;
    return result;
}

double Vecteur::produitScalaire(Vecteur v) const {
    float p = v.x * x;
    p = p + v.y * y;
    p = p + v.z * z;
    return static_cast<double>(p);
}

Vecteur Vecteur::produitVectoriel(Vecteur v) const {
    Vecteur res(0, 0, 0);
    res.x = v.y * z - y * v.z;
    res.y = x * v.z - v.x * z;
    res.z = v.x * y - x * v.y;
    return res;
}

bool Vecteur::operator==(Vecteur v) const {
    return v.x == x && v.y == y && v.z == z;
}

bool Vecteur::operator!=(Vecteur v) const {
    return !v.operator==(*this);
}

void Vecteur::afficher() const {
    std::cout << "\n x= " << x << " y=" << y << " z= " << z << std::endl;
}
