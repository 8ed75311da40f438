double scalaire(const float *a, const float *b);

// 2^-70 squared is the subnormal 2^-140, which flush-to-zero makes 0.
volatile float petit = 0x1p-70f;

int main() {
    const float a[3] = {1, 2, 3};
    const float p[3] = {petit, 0, 0};
    return scalaire(a, a) == 14.0 && scalaire(p, p) == 0x1p-140 ? 0 : 1;
}
