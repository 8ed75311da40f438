// Console access for the demonstration on POSIX terminals. The key wait puts
// together three units: the terminal's one-key mode (mode_touche), the signal
// guard (garde_signaux) and the key decoder (decodeur_touche).
#include "console.h"
#include "decodeur_touche.h"
#include "garde_signaux.h"
#include "mode_touche.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <optional>
#include <string>

void preparerSortie() {
    // A closed pipe then fails the write (EPIPE) instead of killing the process.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

namespace {

// Set while the wait wants the one-key mode: the handlers re-enter it after a
// stop only then.
volatile std::sig_atomic_t enAttente = 0;

// Whether the job this program belongs to is still one that its session
// follows. A program that leads its own session (`xterm -e`, tmux, `ssh -t`)
// has the terminal to itself. Otherwise a shell started it, or a command the
// shell runs (a script), in the same session; once that process has gone, the
// program is adopted by one outside the session (init), and its group is no
// job the shell waits for any more: the shell takes the terminal back, and the
// keys typed next are for the shell.
bool lanceurPresent() {
    const pid_t session = getsid(0);
    return session == getpid() || getsid(getppid()) == session;
}

// The parent when the wait started, once lanceurPresent() held (0 for a
// process that has none, the first of a container); -1 otherwise. A handler
// compares it with getppid(), which unlike getsid() may be called there.
constexpr int kSansLanceur = -1;
volatile std::sig_atomic_t lanceur = kSansLanceur;

// The signal the system sends when the process that started this one ends
// (Linux, PR_SET_PDEATHSIG). A change of the window's size sends it too, which
// the wait then ignores; its default action is to ignore it.
constexpr int kSignalDepartLanceur = SIGWINCH;

void surveillerLanceur() {
#if defined(__linux__)
    static_cast<void>(prctl(PR_SET_PDEATHSIG, kSignalDepartLanceur));
#endif
}

void cesserDeSurveillerLanceur() {
#if defined(__linux__)
    static_cast<void>(prctl(PR_SET_PDEATHSIG, 0));
#endif
}

// The process that started the wait has gone: this group is no job its shell
// follows any more, and the shell may already hold the terminal.
bool lanceurParti() {
    return lanceur != kSansLanceur && getppid() != lanceur;
}

// Continuing runs a handler, which interrupts the poll(2) the wait sleeps in.
// A stop that comes just after the wait has looked at the foreground, and just
// before it calls poll(2), is over before the poll starts, though: nothing
// would interrupt it, and a wait continued in the background would sleep there
// instead of stopping on its read. So every continue also writes a byte into
// this pipe, which the poll watches with the terminal: it returns at once, and
// the wait looks at the foreground again. Both ends are non-blocking; a full
// pipe already wakes the poll. The pipe is open before the signal guard goes
// up and closed after it comes down, so a handler never sees it change.
int reveil[2] = {-1, -1};

void ouvrirReveil() {
    if (pipe(reveil) != 0) {
        reveil[0] = reveil[1] = -1;
        return;
    }
    for (const int bout : reveil) {
        static_cast<void>(fcntl(bout, F_SETFD, FD_CLOEXEC));
        static_cast<void>(fcntl(bout, F_SETFL, fcntl(bout, F_GETFL) | O_NONBLOCK));
    }
}

void fermerReveil() {
    for (int &bout : reveil) {
        if (bout >= 0) {
            close(bout);
        }
        bout = -1;
    }
}

// Called from a signal handler.
void reveiller() {
    if (reveil[1] >= 0) {
        const char octet = 0;
        static_cast<void>(write(reveil[1], &octet, 1));
    }
}

void viderReveil() {
    char octets[64];
    while (read(reveil[0], octets, sizeof octets) > 0) {
    }
}

// Before an ending signal or a stop. Once the launcher has gone, the settings
// are put back even from the background: the kernel tells a group that has
// lost its shell, while one of its processes is stopped, to end (SIGHUP), and
// by then the shell holds the terminal again.
void avantFinOuArret() {
    if (lanceurParti()) {
        modeTouche::restaurerApresAbandon();
    } else {
        modeTouche::restaurer();
    }
}

void apresReprise() {
    // Continued in the foreground: back to the one-key mode. In the background
    // the terminal is left alone; the next read stops the process again.
    if (enAttente != 0) {
        static_cast<void>(modeTouche::entrer());
    }
    reveiller();
}

// The process that started the wait has gone, possibly while this one sleeps
// in poll(2), which the system does not stop when the group leaves the
// foreground: the wait ends here, leaving the next key and the user's
// settings to the shell. The program then ends with status 0, as after a
// key; it has written everything before the wait.
void surDepartLanceur() {
    if (enAttente != 0 && lanceurParti()) {
        modeTouche::restaurerApresAbandon();
        _exit(0);
    }
}

// TIOCSTI puts bytes back in the terminal's input queue, as if typed: the
// wait gives back that way the first code point after a character that does
// not belong to its grapheme cluster. Linux 6.2 and later can forbid it to
// unprivileged programs (dev.tty.legacy_tiocsti = 0); there, and where it is
// not known to work, nothing is read after the character, so that nothing
// typed behind it is lost.
bool bytesRendusAuTerminal() {
#if defined(__linux__) && defined(TIOCSTI)
    const int reglage = open("/proc/sys/dev/tty/legacy_tiocsti", O_RDONLY | O_CLOEXEC);
    if (reglage < 0) {
        // A kernel older than the setting always allows it.
        return errno == ENOENT && access("/proc/sys/dev/tty", F_OK) == 0;
    }
    char valeur = '0';
    const bool permis = read(reglage, &valeur, 1) == 1 && valeur != '0';
    close(reglage);
    return permis;
#else
    return false;
#endif
}

// The bytes of a key, read one at a time from the terminal so that a key
// typed behind it stays there for the shell.
//
// The reads never sleep: the wait sleeps in poll(2), and only in the
// foreground. The kernel checks whether the reader is in the foreground when a
// read starts, not while it sleeps, so a read left waiting would take the next
// key even after the shell has taken the terminal back. From the background
// the read stops the process (SIGTTIN) until it is continued, or fails at once
// for an orphaned group, before it takes anything; once continued, the
// foreground is checked again.
class OctetsDuTerminal final : public touche::SourceOctets {
public:
    explicit OctetsDuTerminal(int terminal)
        : terminal_(terminal), peutRendre_(bytesRendusAuTerminal()) {
        // The program's own open file, so no other process sees the flag.
        static_cast<void>(fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK));
    }

    bool peutRendre() const override {
        return peutRendre_;
    }

    void rendre(const std::string &octets) override {
        for (const char octet : octets) {
            static_cast<void>(ioctl(terminal_, TIOCSTI, &octet));
        }
    }

    std::optional<unsigned char> premier() override {
        for (;;) {
            if (modeTouche::auPremierPlan()) {
                const Attente attente = attendreOctet(-1);
                if (attente == Attente::Echec) {
                    return std::nullopt;
                }
                if (attente != Attente::Pret) {
                    continue;
                }
            }
            unsigned char octet = 0;
            const ssize_t lus = read(terminal_, &octet, 1);
            if (lus == 1) {
                return octet;
            }
            // EAGAIN: another reader took the byte first.
            if (lus == 0 || (errno != EINTR && errno != EAGAIN)) {
                return std::nullopt;
            }
        }
    }

    std::optional<unsigned char> suivant(int delaiMs) override {
        Attente attente = Attente::Interrompue;
        while ((attente = attendreOctet(delaiMs)) == Attente::Interrompue ||
               attente == Attente::Reprise) {
        }
        if (attente != Attente::Pret) {
            return std::nullopt;
        }
        unsigned char octet = 0;
        ssize_t lus = 0;
        do {
            lus = read(terminal_, &octet, 1);
        } while (lus < 0 && errno == EINTR);
        if (lus != 1) {
            return std::nullopt;
        }
        return octet;
    }

private:
    // Pret: a byte can be read. Rien: none came in time. Interrompue: a signal
    // was handled. Reprise: the process was continued (the pipe). Echec: the
    // poll itself failed.
    enum class Attente { Pret, Rien, Interrompue, Reprise, Echec };

    // Waits until a byte can be read, for at most `delaiMs` (-1: no limit).
    Attente attendreOctet(int delaiMs) const {
        pollfd attentes[] = {{terminal_, POLLIN, 0}, {reveil[0], POLLIN, 0}};
        const int prets = poll(attentes, 2, delaiMs);
        if (prets < 0) {
            return errno == EINTR ? Attente::Interrompue : Attente::Echec;
        }
        if (attentes[0].revents != 0) {
            return Attente::Pret;
        }
        if (attentes[1].revents != 0) {
            viderReveil();
            return Attente::Reprise;
        }
        return Attente::Rien;
    }

    int terminal_;
    bool peutRendre_;
};

// Enters the one-key mode once this job has the terminal: in the background it
// stops until the shell gives the job the terminal, as a terminal program
// does. False if that can never happen. `masqueAttente` is the signal mask to
// stop with.
bool entrerAuPremierPlan(const sigset_t &masqueAttente) {
    for (;;) {
        if (modeTouche::entrer()) {
            return true;
        }
        // tcdrain changes nothing, but from the background the kernel answers
        // it with SIGTTOU.
        sigset_t tenus;
        sigprocmask(SIG_SETMASK, &masqueAttente, &tenus);
        const int resultat = tcdrain(modeTouche::terminal());
        const int erreur = errno;
        sigprocmask(SIG_SETMASK, &tenus, nullptr);
        // Not stopped, yet not in the foreground: an orphaned process group
        // (EIO), or a terminal without a foreground group. It will never be
        // given the terminal: there is no console to read from.
        if ((resultat != 0 && erreur != EINTR) || (resultat == 0 && !modeTouche::auPremierPlan())) {
            return false;
        }
    }
}

} // namespace

void attendreTouche() {
    if (!modeTouche::ouvrirTerminal()) {
        // No controlling terminal (a service, a CI job, setsid): no console to read.
        return;
    }
    // Stop, continue and the launcher's end are held off while this flow
    // changes the state their handlers use, and let through while it waits.
    sigset_t pauses;
    sigset_t masque;
    sigemptyset(&pauses);
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, kSignalDepartLanceur}) {
        sigaddset(&pauses, signal);
    }
    sigprocmask(SIG_BLOCK, &pauses, &masque);
    ouvrirReveil();
    garde::installer({avantFinOuArret, apresReprise, surDepartLanceur, kSignalDepartLanceur});
    surveillerLanceur();
    enAttente = 1;

    // Checked after asking for the signal: a launcher that ended before it
    // sends none.
    if (lanceurPresent()) {
        lanceur = getppid();
    }
    if (lanceur != kSansLanceur && entrerAuPremierPlan(masque)) {
        sigprocmask(SIG_SETMASK, &masque, nullptr);
        OctetsDuTerminal source(modeTouche::terminal());
        static_cast<void>(touche::lireTouche(source));
        sigprocmask(SIG_BLOCK, &pauses, nullptr);
    }
    enAttente = 0;
    lanceur = kSansLanceur;
    modeTouche::restaurer();
    modeTouche::oublierReglages();
    cesserDeSurveillerLanceur();
    garde::retirer();
    fermerReveil();
    sigprocmask(SIG_SETMASK, &masque, nullptr);
    modeTouche::fermerTerminal();
}
