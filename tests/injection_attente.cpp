// Fault injection for the key wait (linked with -Wl,--wrap=ppoll): Ctrl-Z
// (SIGTSTP) comes just before the wait first sleeps until a key, after it has
// seen that it is in the foreground. Were the stop taken there, it would be
// over, and the job continued in the background, before the sleep starts,
// with nothing left to interrupt it. Continued in the background, the wait
// must still look at the foreground again and stop on its read (SIGTTIN)
// instead of sleeping there.
#include <poll.h>

#include <csignal>

// The two names are the ones GNU ld's --wrap links to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __real_ppoll(pollfd *attendus, nfds_t nombre, const timespec *delai,
                            const sigset_t *masque);

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_ppoll(pollfd *attendus, nfds_t nombre, const timespec *delai,
                            const sigset_t *masque) {
    static bool arrete = false;
    if (!arrete && delai == nullptr) {
        arrete = true;
        static_cast<void>(std::raise(SIGTSTP));
    }
    return __real_ppoll(attendus, nombre, delai, masque);
}
