// A fresh pseudo-terminal for a test, and how the tests compare a terminal's
// settings.
#ifndef VECTEUR_TESTS_PSEUDO_TERMINAL_H
#define VECTEUR_TESTS_PSEUDO_TERMINAL_H

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// The master side, which the test types on and reads the screen from, and the
// path of the slave side, which becomes a session's controlling terminal when
// its leader opens it first.
struct PseudoTerminal {
    int maitre;
    std::string esclave;
};

inline std::optional<PseudoTerminal> ouvrirPseudoTerminal() {
    const int maitre = posix_openpt(O_RDWR | O_NOCTTY);
    if (maitre < 0) {
        return std::nullopt;
    }
    const char *esclave = grantpt(maitre) == 0 && unlockpt(maitre) == 0 ? ptsname(maitre) : nullptr;
    if (esclave == nullptr) {
        close(maitre);
        return std::nullopt;
    }
    return PseudoTerminal{maitre, esclave};
}

// Every field a program can set with tcsetattr.
inline bool memesReglages(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

#endif
