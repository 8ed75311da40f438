// The console of the demonstration on POSIX terminals. The key is read from the
// controlling terminal, whatever the redirections, in a one-key mode; whatever
// ends the wait, a key or a signal, puts the user's settings back. The wait
// writes the settings only while its group is the foreground job (but see
// restaurer), and in the background stops (SIGTTIN) as terminal programs do.
//
// A shell records the settings a job leaves when the job ends, and no program
// can give them back before an end it cannot see coming. So the one-key mode is
// not taken where the launcher is known not to wait for the program (a script's
// background command, see attendreTouche), and it is given back as soon as the
// launcher has gone.
//
// All the state the signal handlers use is here: the wait holds the signals
// while it changes that state, and lets them through only while it sleeps or
// talks to the terminal.
#include "console.h"
#include "decodeur_touche.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#if defined(__APPLE__)
#include <sys/select.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <optional>

void preparerSortie() {
    // A closed pipe then fails the write (EPIPE) instead of killing the process.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

namespace {

constexpr pid_t kSansLanceur = -1;

// The wait: the terminal, the user's settings and the launcher.
struct Attente {
    // The controlling terminal, opened non-blocking (the program's own open
    // file: no other process sees the flag).
    int terminal = -1;
    // Set from just before the wait writes its one-key mode until the user's
    // settings, `utilisateur`, are back; `ecrits` is the mode as the terminal
    // holds it. Once cleared, the next entry reads the user's settings afresh:
    // they may change while the job is stopped.
    volatile std::sig_atomic_t modeEnVigueur = 0;
    termios utilisateur{};
    termios ecrits{};
    // The launcher: this process's parent when the wait began, if its job is
    // one its session follows; kSansLanceur otherwise. Once it has gone, this
    // process belongs to one outside the session (init, a subreaper), its
    // group is no job a shell waits for, and the shell takes the terminal and
    // the next keys back. `departLanceur` becomes readable when it ends (a
    // pidfd, on Linux), -1 where the system cannot tell.
    volatile std::sig_atomic_t lanceur = kSansLanceur;
    int departLanceur = -1;
    // Every signal held but the faults, which the kernel delivers at once and,
    // if blocked, without the handler; and the caller's mask less SIGTTIN and
    // SIGTTOU, so that the kernel stops a read or a write of the settings from
    // the background rather than failing it or letting it through.
    sigset_t tenus{};
    sigset_t ouverts{};
};

Attente attente;

// The actions the wait replaced, as they were, to put them back.
struct Remplacement {
    struct sigaction ancienne {};
    bool fait = false;
};

Remplacement remplacements[NSIG];

sigset_t ensemble(std::initializer_list<int> signaux) {
    sigset_t signauxVoulus;
    sigemptyset(&signauxVoulus);
    for (const int signal : signaux) {
        sigaddset(&signauxVoulus, signal);
    }
    return signauxVoulus;
}

// Makes `appel` with the signal mask changed by `comment` (SIG_SETMASK,
// SIG_UNBLOCK) with `masque`, then puts the mask back; errno stays the call's.
template <typename Appel> auto sousMasque(int comment, const sigset_t &masque, Appel appel) {
    sigset_t avant;
    sigprocmask(comment, &masque, &avant);
    const auto resultat = appel();
    const int erreur = errno;
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    errno = erreur;
    return resultat;
}

// Reads no byte, with `masque` in force: the kernel's own test of the
// foreground, which takes nothing from the input queue. It returns 0 from the
// foreground; from the background it stops the process (SIGTTIN) if that
// signal is let through, and fails (EIO) if it is held or the group is
// orphaned.
ssize_t lireRien(const sigset_t &masque) {
    return sousMasque(SIG_SETMASK, masque, [] {
        unsigned char octet = 0;
        return read(attente.terminal, &octet, 0);
    });
}

// Whether this process's group is the terminal's foreground job, without
// stopping. In a PID namespace, whose processes see the ids of groups outside
// it as 0, the kernel is asked instead. (Not everywhere: qemu-user holds
// signals for the program it runs but not in the kernel, which would then stop
// the process from the background.)
bool auPremierPlan() {
    const pid_t groupe = tcgetpgrp(attente.terminal);
    const pid_t nous = getpgrp();
    if (groupe > 0 && nous > 0) {
        return groupe == nous;
    }
    sigset_t masque;
    sigprocmask(SIG_SETMASK, nullptr, &masque);
    sigaddset(&masque, SIGTTIN);
    return lireRien(masque) == 0;
}

bool lanceurParti() {
    return attente.lanceur != kSansLanceur && getppid() != attente.lanceur;
}

// Writes the settings with SIGTTOU let through: from the background the kernel
// then stops the process (its handler puts the user's settings back first)
// rather than write over the shell's.
bool ecrire(const termios &reglages) {
    return sousMasque(SIG_UNBLOCK, ensemble({SIGTTOU}),
                      [&] { return tcsetattr(attente.terminal, TCSANOW, &reglages) == 0; });
}

bool memesReglages(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Puts the user's settings back if the one-key mode may be in force, from the
// foreground, again after a stop interrupts the write. Once the launcher has
// gone, also from the background (the kernel tells a stopped group that has
// lost its shell to end, SIGHUP, when the shell may hold the terminal), if the
// terminal still holds this process's one-key mode: nobody has set anything
// since, and the shell takes what it holds as its own state. SIGTTOU is held
// wherever this is called, so the kernel lets that write through.
void restaurer() {
    while (attente.modeEnVigueur != 0 && auPremierPlan()) {
        if (ecrire(attente.utilisateur)) {
            attente.modeEnVigueur = 0;
        } else if (errno != EINTR) {
            break;
        }
    }
    termios vus{};
    if (attente.modeEnVigueur != 0 && lanceurParti() && tcgetattr(attente.terminal, &vus) == 0 &&
        memesReglages(vus, attente.ecrits) &&
        tcsetattr(attente.terminal, TCSANOW, &attente.utilisateur) == 0) {
        attente.modeEnVigueur = 0;
    }
}

// Takes the default action of `signal` from its handler: an ending signal ends
// the process here (same wait status, core dump); a stop returns once continued
// or discarded (an orphaned group), with the wait's handler back for the next.
void actionParDefaut(int signal) {
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    struct sigaction gestionnaire {};
    sigaction(signal, &parDefaut, &gestionnaire);
    const sigset_t seul = ensemble({signal});
    sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    static_cast<void>(std::raise(signal));
    sigprocmask(SIG_BLOCK, &seul, nullptr);
    sigaction(signal, &gestionnaire, nullptr);
}

// An ending signal. The first process of a PID namespace survives its own
// signals' default actions: it then ends as a shell reports that signal.
void surFin(int signal) {
    restaurer();
    actionParDefaut(signal);
    _exit(128 + signal);
}

// Stops for real, so that the shell sees the stop. Once continued, the wait
// enters its mode again itself, from the foreground.
void surArret(int signal) {
    const int erreur = errno;
    restaurer();
    actionParDefaut(signal);
    errno = erreur;
}

// Continuing only interrupts what the wait is doing (no SA_RESTART), so that it
// looks at the foreground again, also after a stop no handler sees (SIGSTOP).
void surReprise(int /*signal*/) {}

// A signal that is ignored (nohup) or handled by someone else (a sanitizer's
// fault handler) stays so.
bool aSonAction(int signal, void (*action)(int)) {
    struct sigaction actuelle {};
    return sigaction(signal, nullptr, &actuelle) == 0 && (actuelle.sa_flags & SA_SIGINFO) == 0 &&
           actuelle.sa_handler == action;
}

// Every signal whose default action ends the process, the real-time ones
// added, gets a handler that puts the terminal back first; the faults (SIGSEGV
// and its kind) too, so that a fault does not leave the terminal raw either.
constexpr int kSignauxFin[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGSYS,
#if defined(SIGPOLL)
    SIGPOLL,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
#if defined(SIGLOST)
    SIGLOST,
#endif
};

void remplacer(int signal, void (*gestionnaire)(int), const sigset_t &masque) {
    struct sigaction nouvelle {};
    nouvelle.sa_handler = gestionnaire;
    nouvelle.sa_mask = masque;
    remplacements[signal].fait = sigaction(signal, &nouvelle, &remplacements[signal].ancienne) == 0;
}

// The handlers of the ending signals run with `tenus` held; the stops and
// continuing hold only each other, so that an ending signal still ends a
// process stopped again inside a handler.
void installer(const sigset_t &tenus) {
    for (const int signal : kSignauxFin) {
        if (aSonAction(signal, SIG_DFL)) {
            remplacer(signal, surFin, tenus);
        }
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        if (aSonAction(signal, SIG_DFL)) {
            remplacer(signal, surFin, tenus);
        }
    }
    const sigset_t arrets = ensemble({SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT});
    if (aSonAction(SIGTSTP, SIG_DFL)) {
        remplacer(SIGTSTP, surArret, arrets);
    }
    // The kernel's guard against a background process must stop it, even where
    // SIGTTIN and SIGTTOU were ignored, which makes a read fail and a write go
    // through; continuing, which happens whatever SIGCONT's action, must wake
    // the wait even where SIGCONT was ignored.
    remplacer(SIGTTIN, surArret, arrets);
    remplacer(SIGTTOU, surArret, arrets);
    remplacer(SIGCONT, surReprise, arrets);
}

void retirer() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (remplacements[signal].fait) {
            sigaction(signal, &remplacements[signal].ancienne, nullptr);
            remplacements[signal].fait = false;
        }
    }
}

// A descriptor that becomes readable when the process `pid` ends, -1 where
// the system gives none.
int ouvrirDepart(pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
    return pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
#else
    static_cast<void>(pid);
    return -1;
#endif
}

// The one-key mode made from the user's settings: no line editing, no echo;
// Ctrl-C, Ctrl-Z, Ctrl-\ (ISIG), Ctrl-V, Ctrl-O (IEXTEN), Ctrl-S and Ctrl-Q
// (IXON) arrive as keys instead of acting on the terminal; every byte as it
// was typed (ISTRIP, IGNCR dropping Enter, PARMRK doubling 0xFF); a read
// returns at the first byte, with no timer.
termios modeTouche(const termios &utilisateur) {
    termios touche = utilisateur;
    touche.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    touche.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP | IGNCR | PARMRK);
    touche.c_cc[VMIN] = 1;
    touche.c_cc[VTIME] = 0;
    return touche;
}

// Enters the one-key mode once this job is the terminal's foreground job. In
// the background the kernel stops the process (SIGTTIN) until the shell gives
// the job the terminal; false if that will never happen: an orphaned group,
// which the kernel does not stop (EIO), or a terminal without job control for
// it.
bool entrerAuPremierPlan() {
    for (;;) {
        if (lireRien(attente.ouverts) != 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (attente.modeEnVigueur == 0) {
            termios lus{};
            if (tcgetattr(attente.terminal, &lus) != 0) {
                return false;
            }
            // Checked again after the read: a group moved to the background in
            // between would have read the shell's settings.
            if (!auPremierPlan()) {
                continue;
            }
            attente.utilisateur = lus;
            attente.modeEnVigueur = 1;
        }
        if (!ecrire(modeTouche(attente.utilisateur)) && errno != EINTR) {
            return false;
        }
        // A stop during the write has put the user's settings back: again.
        if (attente.modeEnVigueur != 0 && tcgetattr(attente.terminal, &attente.ecrits) == 0) {
            return true;
        }
    }
}

// Reads one byte, the signals let through, without sleeping: the kernel checks
// the foreground when a read starts, not while it sleeps, so a sleeping read
// would take the next key even once the shell has the terminal back.
ssize_t lireOctet(unsigned char &octet) {
    return sousMasque(SIG_SETMASK, attente.ouverts,
                      [&] { return read(attente.terminal, &octet, 1); });
}

// Sleeps until one of `attendus` (a negative descriptor is left out) is
// readable, `delai` has passed (null: no limit) or a signal of those `masque`
// lets through arrives, as ppoll(2) does. macOS has no ppoll, and its poll(2)
// does not take terminals: there pselect(2), whose sets stop at FD_SETSIZE; a
// descriptor past it fails the sleep, and the wait ends without reading.
#if defined(__APPLE__)
int dormir(pollfd (&attendus)[2], const timespec *delai, const sigset_t &masque) {
    fd_set lisibles;
    FD_ZERO(&lisibles);
    int dernier = -1;
    for (const pollfd &attendu : attendus) {
        if (attendu.fd >= FD_SETSIZE) {
            errno = EBADF;
            return -1;
        }
        if (attendu.fd >= 0) {
            FD_SET(attendu.fd, &lisibles);
            dernier = attendu.fd > dernier ? attendu.fd : dernier;
        }
    }
    const int prets = pselect(dernier + 1, &lisibles, nullptr, nullptr, delai, &masque);
    for (pollfd &attendu : attendus) {
        attendu.revents =
            prets > 0 && attendu.fd >= 0 && FD_ISSET(attendu.fd, &lisibles) ? POLLIN : 0;
    }
    return prets;
}
#else
int dormir(pollfd (&attendus)[2], const timespec *delai, const sigset_t &masque) {
    return ppoll(attendus, 2, delai, &masque);
}
#endif

// The next byte of the key within `delaiMs` (-1: no limit), read once dormir
// has seen it; after every signal the wait looks at the foreground again. A
// byte another reader took first leaves the read with EAGAIN: the wait goes on.
// Nothing once the launcher has gone: the shell then has the next key.
std::optional<unsigned char> octetDuTerminal(int delaiMs) {
    for (;;) {
        if (!entrerAuPremierPlan()) {
            return std::nullopt;
        }
        pollfd attendus[] = {{attente.terminal, POLLIN, 0}, {attente.departLanceur, POLLIN, 0}};
        const timespec delai{delaiMs / 1000, delaiMs % 1000 * 1000000L};
        const int prets = dormir(attendus, delaiMs < 0 ? nullptr : &delai, attente.ouverts);
        if (prets == 0 || (prets > 0 && attendus[1].revents != 0)) {
            return std::nullopt;
        }
        unsigned char octet = 0;
        const ssize_t lus = prets > 0 ? lireOctet(octet) : -1;
        if (lus == 1) {
            return octet;
        }
        if (lus == 0 || (errno != EINTR && errno != EAGAIN)) {
            return std::nullopt;
        }
    }
}

// Whether `signal` was ignored when the program started.
bool ignore(int signal) {
    return aSonAction(signal, SIG_IGN);
}

} // namespace

void attendreTouche() {
    // A command that a script starts in its background (`vecteur-demo &` where
    // there is no job control) starts with SIGINT and SIGQUIT ignored; its
    // script may end at any moment, and its shell reads the terminal at the
    // same time: no wait.
    if (ignore(SIGINT) && ignore(SIGQUIT)) {
        return;
    }
    // No controlling terminal (a service, a CI job, setsid): no console to read.
    attente.terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (attente.terminal < 0) {
        return;
    }
    sigset_t avant;
    sigfillset(&attente.tenus);
    for (const int faute : {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS}) {
        sigdelset(&attente.tenus, faute);
    }
    sigprocmask(SIG_SETMASK, &attente.tenus, &avant);
    attente.ouverts = avant;
    sigdelset(&attente.ouverts, SIGTTIN);
    sigdelset(&attente.ouverts, SIGTTOU);
    installer(attente.tenus);
    // A program that leads its own session (`xterm -e`, tmux, `ssh -t`) has
    // the terminal to itself; otherwise a shell of its session started it, or
    // a command that the shell runs (a script). Its end is watched from before
    // the check that it is still there.
    const pid_t parent = getppid();
    if (getsid(0) == getpid() || getsid(parent) == getsid(0)) {
        attente.departLanceur = ouvrirDepart(parent);
        attente.lanceur = parent;
        if (!lanceurParti()) {
            touche::lireTouche(octetDuTerminal);
        }
    }
    restaurer();
    attente.lanceur = kSansLanceur;
    if (attente.departLanceur >= 0) {
        close(attente.departLanceur);
        attente.departLanceur = -1;
    }
    retirer();
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    close(attente.terminal);
    attente.terminal = -1;
}
