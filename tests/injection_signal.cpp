// Fault injection for the key wait (linked with -Wl,--wrap=tcsetattr): a
// `kill -TTOU` arrives while the wait writes its one-key mode, the one moment
// when SIGTTOU is let through so that the kernel can stop a write from the
// background. The wait must still take it as the stop it asks for: the
// user's settings put back, then stopped, then the one-key mode again once
// continued in the foreground.
#include <termios.h>

#include <csignal>

// The two names are the ones GNU ld's --wrap links to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __real_tcsetattr(int fd, int actions, const termios *reglages);

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_tcsetattr(int fd, int actions, const termios *reglages) {
    static bool envoye = false;
    const int resultat = __real_tcsetattr(fd, actions, reglages);
    if (!envoye) {
        envoye = true;
        static_cast<void>(std::raise(SIGTTOU));
    }
    return resultat;
}
