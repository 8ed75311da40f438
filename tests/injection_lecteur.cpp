// Fault injection for the key wait (linked with -Wl,--wrap=read): another
// reader of the terminal takes the first key between the wait's sleep, which
// saw it, and the wait's read, as a second program reading the same terminal
// may. The wait's read then finds nothing: it must go on waiting, and not sleep
// in the read, from which it would take a key typed once the shell has the
// terminal back.
#include <unistd.h>

#include <cstddef>

// The two names are the ones GNU ld's --wrap links to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" ssize_t __real_read(int fd, void *octets, std::size_t nombre);

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" ssize_t __wrap_read(int fd, void *octets, std::size_t nombre) {
    static bool pris = false;
    if (!pris && nombre > 0 && isatty(fd) != 0) {
        pris = true;
        char autre[64];
        if (__real_read(fd, autre, sizeof autre) <= 0) {
            pris = false;
        }
    }
    return __real_read(fd, octets, nombre);
}
