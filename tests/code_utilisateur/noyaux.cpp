// A user's own code on a plain struct of three floats, which knows nothing of
// Vecteur: loops that compilers vectorise, products that they contract into
// multiply-adds (on x86-64 in a function compiled for FMA instructions), and
// sums that reordering options would change. Options imposed by a target it
// links would show in these instructions.
#include <cstddef>

struct Point {
    float x;
    float y;
    float z;
};

void sommes(const Point *a, const Point *b, const Point *c, Point *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = {a[i].x + b[i].x + c[i].x, a[i].y + b[i].y + c[i].y, a[i].z + b[i].z + c[i].z};
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("fma")))
#endif
void scalaires(const Point *a, const Point *b, float *d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = a[i].x * b[i].x + a[i].y * b[i].y + a[i].z * b[i].z;
    }
}

float total(const float *d, std::size_t n) {
    float s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[i];
    }
    return s;
}
