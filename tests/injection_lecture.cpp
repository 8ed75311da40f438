// Fault injection for the key wait (linked with -Wl,--wrap=tcgetattr): the
// shell takes the terminal back and sets its line editor's mode (no ICANON,
// no ECHO, no ICRNL) just as the wait first reads the user's settings. What
// the wait then reads are the shell's; it must see that it is no longer in the
// foreground, and neither keep them as the user's nor write over them.
#include <termios.h>
#include <unistd.h>

// The two names are the ones GNU ld's --wrap links to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __real_tcgetattr(int fd, termios *reglages);

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_tcgetattr(int fd, termios *reglages) {
    static bool pris = false;
    if (!pris) {
        pris = true;
        termios editeur{};
        if (__real_tcgetattr(fd, &editeur) == 0) {
            editeur.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            editeur.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
            editeur.c_cc[VMIN] = 1;
            editeur.c_cc[VTIME] = 0;
            static_cast<void>(tcsetattr(fd, TCSANOW, &editeur));
            static_cast<void>(tcsetpgrp(fd, getsid(0)));
        }
    }
    return __real_tcgetattr(fd, reglages);
}
