// A program that loses what it allocates: valgrind.fuite_vue runs it under
// memcheck with the options of the other valgrind tests, which must fail.
int main() {
    int *volatile perdu = new int[4];
    perdu[0] = 0;
    return perdu[0];
}
