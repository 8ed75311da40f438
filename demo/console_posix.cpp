// The console of the demonstration on POSIX terminals. The key is read from the
// controlling terminal, whatever the redirections, in a one-key mode; whatever
// ends the wait, a key or a signal, puts the user's settings back. The wait
// writes the settings only while its group is the foreground job (but see
// restaurer), and in the background stops (SIGTTIN) as terminal programs do.
// This file holds all the state the signal handlers use: the wait holds the
// signals while it changes that state, and lets them through only while it
// talks to the terminal.
#include "console.h"
#include "decodeur_touche.h"

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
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

// The controlling terminal during the wait, opened non-blocking (the
// program's own open file: no other process sees the flag).
int terminal = -1;

// Set from just before the wait writes its one-key mode until the user's
// settings, `reglagesUtilisateur`, are back; `reglagesEcrits` is the mode as the
// terminal holds it. Once cleared, the next entry reads the user's settings
// afresh: they may change while the job is stopped.
volatile std::sig_atomic_t modeEnVigueur = 0;
termios reglagesUtilisateur;
termios reglagesEcrits;

// The launcher: this process's parent when the wait began, if its job was one
// its session follows; kSansLanceur otherwise. Once it has gone, this process
// belongs to one outside the session (init, a subreaper), its group is no job
// a shell waits for, and the shell takes the terminal and the next keys back.
constexpr int kSansLanceur = -1;
volatile std::sig_atomic_t lanceur = kSansLanceur;

// What the system sends when the launcher ends (Linux, PR_SET_PDEATHSIG). A
// change of the window's size sends it too, which the wait ignores.
constexpr int kSignalDepartLanceur = SIGWINCH;

// Every signal held but the faults, which the kernel delivers at once and, if
// blocked, without the handler. The caller's mask less SIGTTIN and SIGTTOU, so
// that the kernel stops a read or a write of the settings from the background
// rather than failing it or letting it through. SIGTTOU alone. Stops and
// continuing, which hold only each other, so that an ending signal still ends
// a process stopped again inside a handler.
sigset_t tenus;
sigset_t ouverts;
sigset_t ttou;
sigset_t arrets;

// The actions the wait replaced, as they were.
struct sigaction anciennes[NSIG];
bool remplacees[NSIG];

bool auPremierPlan() {
    const pid_t groupe = tcgetpgrp(terminal);
    return groupe > 0 && groupe == getpgrp();
}

bool lanceurParti() {
    return lanceur != kSansLanceur && getppid() != lanceur;
}

// Writes the settings with SIGTTOU let through: from the background the kernel
// then stops the process (its handler puts the user's settings back first)
// rather than write over the shell's.
bool ecrire(const termios &reglages) {
    sigset_t avant;
    sigprocmask(SIG_UNBLOCK, &ttou, &avant);
    const bool ecrit = tcsetattr(terminal, TCSANOW, &reglages) == 0;
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    return ecrit;
}

// Puts the user's settings back if the one-key mode may be in force, from the
// foreground, again after a stop interrupts the write. Once the launcher has
// gone, also from the background (the kernel tells a stopped group that has
// lost its shell to end, SIGHUP, when the shell may hold the terminal), if the
// terminal still holds this process's one-key mode: nobody has set anything
// since, and the shell takes what it holds as its own state. SIGTTOU is held
// wherever this is called, so the kernel lets that write through.
void restaurer() {
    while (modeEnVigueur != 0 && auPremierPlan()) {
        if (ecrire(reglagesUtilisateur)) {
            modeEnVigueur = 0;
        } else if (errno != EINTR) {
            break;
        }
    }
    termios vus{};
    if (modeEnVigueur != 0 && lanceurParti() && tcgetattr(terminal, &vus) == 0 &&
        vus.c_iflag == reglagesEcrits.c_iflag && vus.c_oflag == reglagesEcrits.c_oflag &&
        vus.c_cflag == reglagesEcrits.c_cflag && vus.c_lflag == reglagesEcrits.c_lflag &&
        std::memcmp(vus.c_cc, reglagesEcrits.c_cc, sizeof vus.c_cc) == 0 &&
        tcsetattr(terminal, TCSANOW, &reglagesUtilisateur) == 0) {
        modeEnVigueur = 0;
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
    sigset_t seul;
    sigemptyset(&seul);
    sigaddset(&seul, signal);
    sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    static_cast<void>(std::raise(signal));
    sigprocmask(SIG_BLOCK, &seul, nullptr);
    sigaction(signal, &gestionnaire, nullptr);
}

void surFin(int signal) {
    restaurer();
    actionParDefaut(signal);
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

// The launcher has gone, maybe while the wait sleeps in pselect(2), which is not
// stopped when the group leaves the foreground: the wait ends, leaves the next
// key and the user's settings to the shell, and exits 0 as after a key.
void surDepartLanceur(int /*signal*/) {
    if (lanceurParti()) {
        restaurer();
        _exit(0);
    }
}

void remplacer(int signal, void (*gestionnaire)(int), const sigset_t &masque) {
    struct sigaction nouvelle {};
    nouvelle.sa_handler = gestionnaire;
    nouvelle.sa_mask = masque;
    remplacees[signal] = sigaction(signal, &nouvelle, &anciennes[signal]) == 0;
}

// A signal that is ignored (nohup) or handled by someone else (a sanitizer's
// fault handler) stays so.
bool parDefaut(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
           action.sa_handler == SIG_DFL;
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

void installer() {
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
        sigaddset(&arrets, signal);
    }
    sigaddset(&ttou, SIGTTOU);
    for (const int signal : kSignauxFin) {
        if (parDefaut(signal)) {
            remplacer(signal, surFin, tenus);
        }
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        if (parDefaut(signal)) {
            remplacer(signal, surFin, tenus);
        }
    }
    if (parDefaut(SIGTSTP)) {
        remplacer(SIGTSTP, surArret, arrets);
    }
    // The kernel's guard against a background process must stop it, even where
    // SIGTTIN and SIGTTOU were ignored, which makes a read fail and a write go
    // through; continuing, which happens whatever SIGCONT's action, must wake
    // the wait even where SIGCONT was ignored.
    remplacer(SIGTTIN, surArret, arrets);
    remplacer(SIGTTOU, surArret, arrets);
    remplacer(SIGCONT, surReprise, arrets);
    remplacer(kSignalDepartLanceur, surDepartLanceur, tenus);
}

void retirer() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (remplacees[signal]) {
            sigaction(signal, &anciennes[signal], nullptr);
            remplacees[signal] = false;
        }
    }
}

// Reads one byte, the signals let through, without sleeping: the kernel checks
// the foreground when a read starts, not while it sleeps, so a sleeping read
// would take the next key even once the shell has the terminal back.
ssize_t lireOctet(unsigned char &octet) {
    sigprocmask(SIG_SETMASK, &ouverts, nullptr);
    const ssize_t lus = read(terminal, &octet, 1);
    sigprocmask(SIG_SETMASK, &tenus, nullptr);
    return lus;
}

// Enters the one-key mode once this job is the terminal's foreground job. In
// the background a read stops the process (SIGTTIN) until the shell gives the
// job the terminal; false if that will never happen: an orphaned group, which
// the kernel does not stop (EIO), or a terminal without job control for it.
bool entrerAuPremierPlan() {
    for (;;) {
        unsigned char octet = 0;
        if (!auPremierPlan()) {
            if (lireOctet(octet) >= 0 || errno != EINTR) {
                return false;
            }
            continue;
        }
        termios lus{};
        if (modeEnVigueur == 0) {
            // Checked again after the read: a group moved to the background in
            // between would have read the shell's settings.
            if (tcgetattr(terminal, &lus) != 0) {
                return false;
            }
            if (!auPremierPlan()) {
                continue;
            }
            reglagesUtilisateur = lus;
            modeEnVigueur = 1;
        }
        // No line editing, no echo; Ctrl-C, Ctrl-Z, Ctrl-\ (ISIG), Ctrl-V,
        // Ctrl-O (IEXTEN), Ctrl-S and Ctrl-Q (IXON) arrive as keys instead of
        // acting on the terminal; all eight bits (ISTRIP); a read returns at
        // the first byte, with no timer.
        termios touche = reglagesUtilisateur;
        touche.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        touche.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP);
        touche.c_cc[VMIN] = 1;
        touche.c_cc[VTIME] = 0;
        if (!ecrire(touche) && errno != EINTR) {
            return false;
        }
        // A stop during the write has put the user's settings back: again.
        if (modeEnVigueur != 0 && tcgetattr(terminal, &reglagesEcrits) == 0) {
            return true;
        }
    }
}

// The next byte of the key within `delaiMs` (-1: no limit), read once pselect(2)
// has seen it; after every signal the wait looks at the foreground again. A
// byte another reader took first leaves the read with EAGAIN: the wait goes on.
std::optional<unsigned char> octetDuTerminal(int delaiMs) {
    for (;;) {
        if (!entrerAuPremierPlan()) {
            return std::nullopt;
        }
        fd_set lisibles;
        FD_ZERO(&lisibles);
        FD_SET(terminal, &lisibles);
        const timespec delai{delaiMs / 1000, delaiMs % 1000 * 1000000L};
        const int prets = pselect(terminal + 1, &lisibles, nullptr, nullptr,
                                  delaiMs < 0 ? nullptr : &delai, &ouverts);
        unsigned char octet = 0;
        const ssize_t lus = prets > 0 ? lireOctet(octet) : -1;
        if (lus == 1) {
            return octet;
        }
        if (prets == 0 || lus == 0 || (errno != EINTR && errno != EAGAIN)) {
            return std::nullopt;
        }
    }
}

} // namespace

void attendreTouche() {
    // No controlling terminal (a service, a CI job, setsid): no console to
    // read. (Nor is one past what pselect(2) can watch.)
    terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0 || terminal >= FD_SETSIZE) {
        if (terminal >= 0) {
            close(terminal);
        }
        return;
    }
    sigset_t avant;
    sigfillset(&tenus);
    for (const int faute : {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS}) {
        sigdelset(&tenus, faute);
    }
    sigprocmask(SIG_SETMASK, &tenus, &avant);
    ouverts = avant;
    sigdelset(&ouverts, SIGTTIN);
    sigdelset(&ouverts, SIGTTOU);
    installer();
#if defined(__linux__)
    static_cast<void>(prctl(PR_SET_PDEATHSIG, kSignalDepartLanceur));
#endif
    // Asked for the signal first: a launcher that ended before sends none. A
    // program that leads its own session (`xterm -e`, tmux, `ssh -t`) has the
    // terminal to itself; otherwise a shell of its session started it, or a
    // command that the shell runs (a script).
    const pid_t parent = getppid();
    if (getsid(0) == getpid() || getsid(parent) == getsid(0)) {
        lanceur = parent;
        touche::lireTouche(octetDuTerminal);
    }
    restaurer();
    lanceur = kSansLanceur;
#if defined(__linux__)
    static_cast<void>(prctl(PR_SET_PDEATHSIG, 0));
#endif
    retirer();
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    close(terminal);
}
