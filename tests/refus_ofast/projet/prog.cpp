// Exits 0 when 1 + 4 + 9 gives exactly 14.
double scalaire(const float *a, const float *b);

int main() {
    const float a[3] = {1, 2, 3};
    return scalaire(a, a) == 14.0 ? 0 : 1;
}
