// The console of the demonstration on POSIX terminals. The key is read from the
// controlling terminal, not from standard input, so that redirections do not
// change the wait. The terminal is put in a one-key mode for it, and whatever
// ends the wait, a key or a signal, puts the user's own settings back.
//
// The terminal belongs to the shell's foreground job: the wait writes its
// settings only while its process group is that job; in the background it
// stops as any terminal program does (SIGTTIN) until the shell brings it back.
// The one exception is a group whose shell has gone (restaurer).
//
// This file holds all the state the signal handlers use. The wait holds every
// signal while it changes that state, and lets them through only while it
// talks to the terminal: a handler never sees that state half made.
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
#include <optional>

void preparerSortie() {
    // A closed pipe then fails the write (EPIPE) instead of killing the process.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

namespace {

// The controlling terminal during the wait, opened non-blocking (the
// program's own open file: no other process sees the flag); -1 otherwise.
int terminal = -1;

// Set from just before the wait writes its one-key mode until the user's
// settings are back. Meanwhile `reglagesUtilisateur` holds those settings, and
// `reglagesEcrits` the one-key mode as the terminal holds it (a driver may
// normalise what it is given). Cleared, the user's settings are read afresh at
// the next entry: the user may change them while the job is stopped.
volatile std::sig_atomic_t modeEnVigueur = 0;
termios reglagesUtilisateur;
termios reglagesEcrits;

// The launcher: the process that started this one, its parent when the wait
// began, if the job this program belongs to is then one its session follows;
// kSansLanceur otherwise, and outside the wait. Once the launcher has gone,
// this process is adopted by one outside the session (init, a subreaper), its
// group is no job a shell waits for any more, the shell takes the terminal
// back, and the keys typed next are the shell's.
constexpr int kSansLanceur = -1;
volatile std::sig_atomic_t lanceur = kSansLanceur;

// The signal the system sends when the launcher ends (Linux,
// PR_SET_PDEATHSIG). A change of the window's size sends it too, which the
// wait ignores, as is its default action.
constexpr int kSignalDepartLanceur = SIGWINCH;

// The signal masks of the wait: every signal held; and the one the caller had,
// less SIGTTIN and SIGTTOU, while it talks to the terminal, so that the kernel
// stops a read or a write of the settings from the background instead of
// failing it or letting it through. Stops and continuing hold each other only,
// so that an ending signal still ends a process stopped again in a handler.
sigset_t tenus;
sigset_t ouverts;
sigset_t arrets;

// The actions found when the wait began, for the signals it replaced.
struct sigaction anciennes[NSIG];
bool remplacees[NSIG];

bool auPremierPlan() {
    const pid_t groupe = tcgetpgrp(terminal);
    return groupe > 0 && groupe == getpgrp();
}

bool lanceurParti() {
    return lanceur != kSansLanceur && getppid() != lanceur;
}

bool memesReglages(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Writes the terminal's settings with SIGTTOU let through: from the background
// the kernel then stops the process (SIGTTOU) instead of writing over the
// shell's settings. The wait's handler for that stop puts the user's settings
// back first, also for a `kill -TTOU` that comes during the write.
bool ecrire(const termios &reglages) {
    sigset_t ttou;
    sigset_t avant;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, &avant);
    const bool ecrit = tcsetattr(terminal, TCSANOW, &reglages) == 0;
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    return ecrit;
}

// Puts the user's settings back if the one-key mode may be in force, from the
// foreground; a stop during the write (the shell taking the terminal back)
// interrupts it, and it is made again once continued. Once the launcher has
// gone, also from the background: the kernel tells a group that has lost its
// shell to end (SIGHUP) while one of its processes is stopped, and by then the
// shell may hold the terminal. That write is made only if the terminal still
// holds the one-key mode this process wrote: nobody has set anything since,
// and what it holds is what the shell takes as its state when it reads it.
// SIGTTOU is held wherever this is called (by the wait, and in every handler),
// and so the kernel lets that write through. Called from signal handlers.
void restaurer() {
    while (modeEnVigueur != 0 && auPremierPlan()) {
        if (ecrire(reglagesUtilisateur)) {
            modeEnVigueur = 0;
        } else if (errno != EINTR) {
            break;
        }
    }
    termios actuels{};
    if (modeEnVigueur != 0 && lanceurParti() && tcgetattr(terminal, &actuels) == 0 &&
        memesReglages(actuels, reglagesEcrits) &&
        tcsetattr(terminal, TCSANOW, &reglagesUtilisateur) == 0) {
        modeEnVigueur = 0;
    }
}

struct sigaction action(void (*gestionnaire)(int), const sigset_t &masque) {
    struct sigaction nouvelle {};
    nouvelle.sa_handler = gestionnaire;
    nouvelle.sa_mask = masque;
    return nouvelle;
}

// Takes the default action of `signal` from its own handler, where it is
// held: an ending signal ends the process here, with the same wait status and
// core dump. A stop returns once the process is continued, or at once where the
// kernel discards it (a group whose shell has gone).
void actionParDefaut(int signal) {
    const struct sigaction parDefaut = action(SIG_DFL, tenus);
    sigaction(signal, &parDefaut, nullptr);
    sigset_t seul;
    sigemptyset(&seul);
    sigaddset(&seul, signal);
    sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    static_cast<void>(std::raise(signal));
    sigprocmask(SIG_BLOCK, &seul, nullptr);
}

void surFin(int signal) {
    restaurer();
    actionParDefaut(signal);
}

// Stops for real with the default action, so that the shell sees the stop.
// Once continued, the wait enters its mode again itself, if in the foreground.
void surArret(int signal) {
    const int erreur = errno;
    restaurer();
    actionParDefaut(signal);
    const struct sigaction arret = action(surArret, arrets);
    sigaction(signal, &arret, nullptr);
    errno = erreur;
}

// Continuing only interrupts what the wait is doing (no SA_RESTART), so that it
// looks at the foreground again: that also follows a stop no handler sees
// (SIGSTOP).
void surReprise(int /*signal*/) {}

// The launcher has gone, possibly while this process sleeps in pselect(2),
// which the system does not stop when the group leaves the foreground: the wait
// ends here, leaving the next key and the user's settings to the shell, with
// status 0 as after a key (everything was written before the wait).
void surDepartLanceur(int /*signal*/) {
    if (lanceurParti()) {
        restaurer();
        _exit(0);
    }
}

void remplacer(int signal, const struct sigaction &nouvelle) {
    if (sigaction(signal, &nouvelle, &anciennes[signal]) == 0) {
        remplacees[signal] = true;
    }
}

// A signal that is ignored (nohup) or handled by someone else (a sanitizer's
// fault handler) stays so.
void remplacerSiParDefaut(int signal, const struct sigaction &nouvelle) {
    struct sigaction actuelle {};
    if (sigaction(signal, nullptr, &actuelle) == 0 && (actuelle.sa_flags & SA_SIGINFO) == 0 &&
        actuelle.sa_handler == SIG_DFL) {
        remplacer(signal, nouvelle);
    }
}

// Every signal whose default action ends the process gets a handler that puts
// the terminal back first, the real-time ones too. The faults (SIGSEGV and its
// kind) are among them: a fault during the wait should not leave the user's
// terminal raw either.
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
    const struct sigaction fin = action(surFin, tenus);
    for (const int signal : kSignauxFin) {
        remplacerSiParDefaut(signal, fin);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        remplacerSiParDefaut(signal, fin);
    }
    remplacerSiParDefaut(SIGTSTP, action(surArret, arrets));
    // The kernel's guard against a background process must stop it, even where
    // SIGTTIN and SIGTTOU were ignored, which would make a read fail and a
    // write go through; and continuing, which happens whatever SIGCONT's
    // action, must wake the wait even where SIGCONT was ignored.
    remplacer(SIGTTIN, action(surArret, arrets));
    remplacer(SIGTTOU, action(surArret, arrets));
    remplacer(SIGCONT, action(surReprise, arrets));
    remplacer(kSignalDepartLanceur, action(surDepartLanceur, tenus));
}

void retirer() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (remplacees[signal]) {
            sigaction(signal, &anciennes[signal], nullptr);
            remplacees[signal] = false;
        }
    }
}

// A read of one byte, the signals let through. It never sleeps: the wait
// sleeps in pselect(2), and only in the foreground. The kernel checks whether
// the reader is in the foreground when a read starts, not while it sleeps, so
// a read left waiting would take the next key even after the shell has taken
// the terminal back.
ssize_t lireOctet(unsigned char &octet) {
    sigprocmask(SIG_SETMASK, &ouverts, nullptr);
    const ssize_t lus = read(terminal, &octet, 1);
    sigprocmask(SIG_SETMASK, &tenus, nullptr);
    return lus;
}

// Enters the one-key mode once this job is the terminal's foreground job. In
// the background a read stops the process (SIGTTIN) until the shell gives the
// job the terminal, as it does any terminal program; false if that will never
// happen: an orphaned group, which the kernel does not stop (EIO), or a
// terminal with no job control for this process.
bool entrerAuPremierPlan() {
    for (;;) {
        if (!auPremierPlan()) {
            unsigned char octet = 0;
            if (lireOctet(octet) >= 0 || errno != EINTR) {
                return false;
            }
            continue;
        }
        if (modeEnVigueur == 0) {
            // Checked again after the read: a group moved to the background in
            // between would have read the shell's settings.
            termios lus{};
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
        // acting on the terminal; all eight bits of a byte (ISTRIP); a read
        // returns at the first byte, with no timer.
        termios touche = reglagesUtilisateur;
        touche.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        touche.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP);
        touche.c_cc[VMIN] = 1;
        touche.c_cc[VTIME] = 0;
        if (!ecrire(touche) && errno != EINTR) {
            return false;
        }
        // A stop during the write put the user's settings back: again.
        if (modeEnVigueur != 0 && tcgetattr(terminal, &reglagesEcrits) == 0) {
            return true;
        }
    }
}

// The next byte of the key, if it comes within `delaiMs` (-1: no limit), read
// once pselect(2) has seen it; each signal that interrupts the wait has it
// look at the foreground again. A byte another reader took first leaves the
// read with EAGAIN, and the wait goes on.
std::optional<unsigned char> octetDuTerminal(int delaiMs) {
    for (;;) {
        if (!entrerAuPremierPlan()) {
            return std::nullopt;
        }
        fd_set lisibles;
        FD_ZERO(&lisibles);
        FD_SET(terminal, &lisibles);
        timespec delai{delaiMs / 1000, (delaiMs % 1000) * 1000000L};
        const int prets = pselect(terminal + 1, &lisibles, nullptr, nullptr,
                                  delaiMs < 0 ? nullptr : &delai, &ouverts);
        if (prets == 0 || (prets < 0 && errno != EINTR)) {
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

// Whether the job this program belongs to is one its session follows, started
// by `parent`: a program that leads its own session (`xterm -e`, tmux, `ssh
// -t`) has the terminal to itself; otherwise a shell of the session started it,
// or a command the shell runs (a script).
bool suiviParSaSession(pid_t parent) {
    const pid_t session = getsid(0);
    return session == getpid() || getsid(parent) == session;
}

void surveillerLanceur(int signal) {
#if defined(__linux__)
    static_cast<void>(prctl(PR_SET_PDEATHSIG, signal));
#else
    static_cast<void>(signal);
#endif
}

} // namespace

void attendreTouche() {
    terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // No controlling terminal (a service, a CI job, setsid): no console to read.
    // (One past what pselect(2) watches cannot be waited on either.)
    if (terminal < 0 || terminal >= FD_SETSIZE) {
        if (terminal >= 0) {
            close(terminal);
        }
        return;
    }
    sigset_t avant;
    sigfillset(&tenus);
    sigprocmask(SIG_SETMASK, &tenus, &avant);
    ouverts = avant;
    sigdelset(&ouverts, SIGTTIN);
    sigdelset(&ouverts, SIGTTOU);
    installer();
    surveillerLanceur(kSignalDepartLanceur);
    // Asked for the signal first: a launcher that ended before that sends none.
    const pid_t parent = getppid();
    if (suiviParSaSession(parent)) {
        lanceur = parent;
        touche::lireTouche(octetDuTerminal);
    }
    restaurer();
    lanceur = kSansLanceur;
    surveillerLanceur(0);
    retirer();
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    close(terminal);
    terminal = -1;
}
