// Fault injection for the key wait (linked with -Wl,--wrap=tcsetattr): the
// second write of the terminal's settings, which puts the user's back when a
// stop arrives during the wait, or when the script that started it ends, is
// made just after the terminal has been given to the shell's process group
// (the session leader's), as if the shell had taken it back at that moment.
// The wait must then be stopped by the kernel (SIGTTOU) instead of writing
// over the shell's settings, also from inside a signal handler; or, in a group
// that has lost its shell, where the kernel refuses the write (EIO), put the
// settings back as the shell finds them.
#include <termios.h>
#include <unistd.h>

// The two names are the ones GNU ld's --wrap links to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __real_tcsetattr(int fd, int actions, const termios *reglages);

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_tcsetattr(int fd, int actions, const termios *reglages) {
    static int ecritures = 0;
    ++ecritures;
    if (ecritures == 2) {
        static_cast<void>(tcsetpgrp(fd, getsid(0)));
    }
    return __real_tcsetattr(fd, actions, reglages);
}
