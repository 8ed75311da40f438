// Fault injection for the key wait (linked with -Wl,--wrap=poll): the process
// stops itself (SIGTSTP) just before the wait first sleeps until a key, after
// it has seen that it is in the foreground, as if Ctrl-Z had come at that
// moment. The stop's handler runs, and returns once the shell continues the
// job, before the sleep starts: nothing interrupts it any more. Continued in
// the background, the wait must still look at the foreground again and stop
// on its read (SIGTTIN) instead of sleeping there.
#include <poll.h>

#include <csignal>

// The two names are the ones GNU ld's --wrap links to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __real_poll(pollfd *attentes, nfds_t nombre, int delaiMs);

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_poll(pollfd *attentes, nfds_t nombre, int delaiMs) {
    static bool arrete = false;
    if (!arrete && delaiMs < 0) {
        arrete = true;
        static_cast<void>(std::raise(SIGTSTP));
    }
    return __real_poll(attentes, nombre, delaiMs);
}
