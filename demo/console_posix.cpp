// Console access for the demonstration on POSIX terminals.
#include "console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

void preparerSortie() {
    // A closed pipe then fails the write (EPIPE) instead of killing the process.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

namespace {

// The key is read from the controlling terminal, not from standard input, so
// that redirected input or output does not change the wait. The terminal is put
// in a one-key mode for the wait, and whatever ends the wait, a key or a signal,
// puts the user's own settings back.
//
// The terminal belongs to the shell's foreground job: its settings are read and
// written only while this process group is that job. In the background the wait
// stops as any terminal program does (SIGTTOU, SIGTTIN) until the shell brings it
// back, and every write of the settings is made with SIGTTOU at its default
// action and unblocked, so that a write the kernel sees coming from the
// background stops the process instead of going through.
//
// The signal handlers need this state, hence file scope. `modifie` is set while
// the terminal may hold the one-key mode made from `reglagesUtilisateur`; those
// settings are only written while it is clear, and only read while it is set.
int terminal = -1;
termios reglagesUtilisateur;
volatile std::sig_atomic_t modifie = 0;
volatile std::sig_atomic_t enAttente = 0;

// After the first byte of a key, the rest of it (an escape sequence, a UTF-8
// character) follows at once from a local terminal, but a remote session can
// split it. This is how long to wait for each further byte: the half second
// that line editors and terminal multiplexers allow to tell a lone Escape from
// the start of a sequence.
constexpr int kSuiteMs = 500;

bool premierPlan() {
    const pid_t groupe = tcgetpgrp(terminal);
    return groupe > 0 && groupe == getpgrp();
}

// Writes the terminal's settings. A background process group that does this is
// stopped by the kernel (SIGTTOU) and the write is made, or stopped again, once
// it is continued; a handler blocks every signal, hence the explicit unblock.
bool ecrire(const termios &reglages) {
    sigset_t ttou;
    sigset_t avant;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, &avant);
    int resultat = 0;
    while ((resultat = tcsetattr(terminal, TCSANOW, &reglages)) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    return resultat == 0;
}

// Puts the user's settings back if this process changed them, from the
// foreground only: in the background the shell has the terminal, with its own
// settings.
void restaurer() {
    if (modifie != 0 && premierPlan() && ecrire(reglagesUtilisateur)) {
        modifie = 0;
    }
}

// Enters the one-key mode if the process group is in the foreground; false if
// it is not. The user's settings are read the first time, and again after a
// stop that put them back (the user may have changed them meanwhile); after a
// stop that could not put them back (SIGSTOP), the saved ones stay.
bool entrer() {
    if (!premierPlan()) {
        return false;
    }
    if (modifie == 0) {
        termios lus{};
        // Checked again after the read: a group moved to the background in
        // between would have read the shell's settings.
        if (tcgetattr(terminal, &lus) != 0 || !premierPlan()) {
            return false;
        }
        reglagesUtilisateur = lus;
        modifie = 1;
    }
    // One key: no line editing, no echo, Ctrl-C, Ctrl-Z, Ctrl-S or Ctrl-V arrive
    // as keys rather than acting on the terminal, and all eight bits of a byte.
    termios touche = reglagesUtilisateur;
    touche.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    touche.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP);
    touche.c_cc[VMIN] = 1;
    touche.c_cc[VTIME] = 0;
    return ecrire(touche);
}

// Every signal whose default action ends the process. Each one that is at its
// default action when the wait starts gets a handler that puts the terminal
// back, then ends the process with the default action (same wait status, core
// dump included). One that is ignored (nohup) or handled by someone else stays
// so. The faults (SIGSEGV and its kind) are in the list: a fault during the wait
// should not leave the user's terminal raw either, and the re-raised default
// action still ends the process with that signal and its core dump.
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

// The actions found when the wait started, by signal number, and whether this
// program replaced them.
constexpr int kSignaux = 128;
struct sigaction anciennesActions[kSignaux];
bool remplaces[kSignaux];

// Delivers `signal` again with its default action, from its own handler, where
// it is blocked: the default action takes effect as soon as it is unblocked.
// `seul` is left holding just that signal.
void relancerParDefaut(int signal, sigset_t &seul) {
    static_cast<void>(std::signal(signal, SIG_DFL));
    sigemptyset(&seul);
    sigaddset(&seul, signal);
    sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    static_cast<void>(std::raise(signal));
}

void surSignalFin(int signal) {
    restaurer();
    sigset_t seul;
    relancerParDefaut(signal, seul);
}

void surReprise(int /*signal*/) {
    const int erreur = errno;
    // Continued in the foreground: back to the one-key mode. In the background
    // the terminal is left alone; the next read stops the process again.
    if (enAttente != 0) {
        static_cast<void>(entrer());
    }
    errno = erreur;
}

void installer(int signal, void (*gestionnaire)(int), int options, bool bloquerTout);

void surArret(int signal) {
    const int erreur = errno;
    restaurer();
    // Stop for real with the default action, so that the shell sees SIGTSTP.
    sigset_t seul;
    relancerParDefaut(signal, seul);
    sigprocmask(SIG_BLOCK, &seul, nullptr);
    installer(signal, surArret, SA_RESTART, false);
    // An orphaned process group is not stopped: the wait goes on at once.
    surReprise(signal);
    errno = erreur;
}

// The handlers that end the process block every other signal. Those for stop
// and continue block only each other, so that an ending signal still ends a
// process that the kernel stops again while it tries to re-enter the one-key
// mode from the background.
void installer(int signal, void (*gestionnaire)(int), int options, bool bloquerTout) {
    struct sigaction action {};
    action.sa_handler = gestionnaire;
    action.sa_flags = options;
    sigemptyset(&action.sa_mask);
    if (bloquerTout) {
        sigfillset(&action.sa_mask);
    } else {
        sigaddset(&action.sa_mask, SIGTSTP);
        sigaddset(&action.sa_mask, SIGCONT);
    }
    static_cast<void>(sigaction(signal, &action, nullptr));
}

// Replaces the action of `signal` if it is the default one (or always, with
// `toujours`), keeping the old one for later.
void remplacer(int signal, void (*gestionnaire)(int), int options, bool bloquerTout,
               bool toujours) {
    if (signal <= 0 || signal >= kSignaux ||
        sigaction(signal, nullptr, &anciennesActions[signal]) != 0) {
        return;
    }
    const bool parDefaut = (anciennesActions[signal].sa_flags & SA_SIGINFO) == 0 &&
                           anciennesActions[signal].sa_handler == SIG_DFL;
    if (parDefaut || toujours) {
        installer(signal, gestionnaire, options, bloquerTout);
        remplaces[signal] = true;
    }
}

void installerSignaux() {
    for (int signal : kSignauxFin) {
        remplacer(signal, surSignalFin, 0, true, false);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        remplacer(signal, surSignalFin, 0, true, false);
    }
    remplacer(SIGTSTP, surArret, SA_RESTART, false, false);
    // Continuing must re-enter the one-key mode even if SIGCONT was ignored (its
    // continue action does not depend on that).
    const bool repriseGeree = sigaction(SIGCONT, nullptr, &anciennesActions[SIGCONT]) == 0 &&
                              ((anciennesActions[SIGCONT].sa_flags & SA_SIGINFO) != 0 ||
                               (anciennesActions[SIGCONT].sa_handler != SIG_DFL &&
                                anciennesActions[SIGCONT].sa_handler != SIG_IGN));
    remplacer(SIGCONT, surReprise, SA_RESTART, false, !repriseGeree);
    // The kernel's guard against a background process: at their default
    // actions, a read or a write of the settings from the background stops the
    // process instead of failing or going through.
    remplacer(SIGTTIN, SIG_DFL, 0, false, true);
    remplacer(SIGTTOU, SIG_DFL, 0, false, true);
}

void retablirSignaux() {
    for (int signal = 1; signal < kSignaux; ++signal) {
        if (remplaces[signal]) {
            sigaction(signal, &anciennesActions[signal], nullptr);
            remplaces[signal] = false;
        }
    }
}

// Reads one byte; with attenteMs >= 0, gives up when none comes in that time.
// False at the end of input (a hung-up terminal) or on error.
bool lireOctet(unsigned char &octet, int attenteMs) {
    if (attenteMs >= 0) {
        pollfd attente{terminal, POLLIN, 0};
        int prets = 0;
        do {
            prets = poll(&attente, 1, attenteMs);
        } while (prets < 0 && errno == EINTR);
        if (prets <= 0) {
            return false;
        }
    }
    ssize_t lus = 0;
    do {
        lus = read(terminal, &octet, 1);
    } while (lus < 0 && errno == EINTR);
    return lus == 1;
}

bool suiteUtf8(unsigned char octet) {
    return octet >= 0x80 && octet < 0xC0;
}

// The number of bytes that follow a UTF-8 character's first byte; 0 for a byte
// that cannot start a longer one (ASCII, a continuation byte, 0xC0, 0xC1, 0xF5
// to 0xFF), which is then a key by itself, as is a Latin-1 byte of that range.
int longueurSuiteUtf8(unsigned char premier) {
    if (premier >= 0xC2 && premier < 0xE0) {
        return 1;
    }
    if (premier >= 0xE0 && premier < 0xF0) {
        return 2;
    }
    if (premier >= 0xF0 && premier < 0xF5) {
        return 3;
    }
    return 0;
}

// Reads the remaining bytes of a UTF-8 character whose first byte is given. It
// stops at a byte that does not continue it (a Latin-1 letter from a terminal
// that is not UTF-8, typed together with the next key): that byte is read, but
// not the keys behind it.
void lireSuiteUtf8(unsigned char premier) {
    unsigned char octet = 0;
    for (int i = longueurSuiteUtf8(premier);
         i > 0 && lireOctet(octet, kSuiteMs) && suiteUtf8(octet); --i) {
    }
}

// Reads the rest of a control sequence: parameter bytes (0x30 to 0x3F) and
// intermediate bytes (0x20 to 0x2F), then one final byte (0x40 to 0x7E). rxvt
// ends its shifted keys with `$` (ESC [ 2 $), which counts as a final here.
void lireSuiteSequence() {
    unsigned char octet = 0;
    for (int n = 0; n < 32 && lireOctet(octet, kSuiteMs); ++n) {
        if (octet < 0x20 || octet >= 0x40 || octet == '$') {
            return;
        }
    }
}

// Reads what follows an Escape: nothing (Escape alone), a CSI or SS3 sequence,
// or a key typed with Alt, which some terminals send as Escape then that key's
// own bytes, an escape sequence included (ESC ESC [ A).
void lireApresEchappement(bool alt) {
    unsigned char octet = 0;
    if (!lireOctet(octet, kSuiteMs)) {
        return;
    }
    if (octet == '[') {
        // The Linux console writes F1 to F5 as ESC [ [ and a letter.
        if (lireOctet(octet, kSuiteMs) && octet == '[') {
            lireOctet(octet, kSuiteMs);
        } else if (octet >= 0x20 && octet < 0x40 && octet != '$') {
            lireSuiteSequence();
        }
    } else if (octet == 'O') {
        // SS3: F1 to F4 and keypad keys, with modifier digits in some terminals
        // (ESC O 2 P).
        lireSuiteSequence();
    } else if (octet == 0x1B && !alt) {
        lireApresEchappement(true);
    } else {
        lireSuiteUtf8(octet);
    }
}

// Reads one whole key, so that nothing of it is left for the shell: a plain
// byte, a UTF-8 character, or an escape sequence (arrows, function keys).
// False if nothing could be read (end of input, or an error).
bool lireTouche() {
    unsigned char octet = 0;
    if (!lireOctet(octet, -1)) {
        return false;
    }
    if (octet == 0x1B) {
        lireApresEchappement(false);
    } else {
        lireSuiteUtf8(octet);
    }
    return true;
}

} // namespace

void attendreTouche() {
    terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        // No controlling terminal (a service, a CI job, setsid): no console to read.
        return;
    }
    // Stop and continue are held off while this flow changes the state their
    // handlers use, and let through while it waits.
    sigset_t pauses;
    sigset_t masque;
    sigemptyset(&pauses);
    sigaddset(&pauses, SIGTSTP);
    sigaddset(&pauses, SIGCONT);
    sigprocmask(SIG_BLOCK, &pauses, &masque);
    installerSignaux();
    enAttente = 1;

    bool pret = false;
    for (;;) {
        pret = entrer();
        if (pret) {
            break;
        }
        // In the background: stop until the shell gives this job the terminal,
        // as a terminal program does. tcdrain changes nothing, but from the
        // background the kernel answers it with SIGTTOU.
        sigprocmask(SIG_SETMASK, &masque, nullptr);
        const int resultat = tcdrain(terminal);
        const int erreur = errno;
        sigprocmask(SIG_BLOCK, &pauses, nullptr);
        // Not stopped, yet not in the foreground: an orphaned process group, or
        // a terminal without a foreground group. It will never be given the
        // terminal: there is no console to read from.
        if ((resultat != 0 && erreur != EINTR) || (resultat == 0 && !premierPlan())) {
            break;
        }
    }

    if (pret) {
        sigprocmask(SIG_SETMASK, &masque, nullptr);
        // From the background, the read stops the process (SIGTTIN) until it
        // is continued, in the foreground and in the one-key mode again.
        static_cast<void>(lireTouche());
        sigprocmask(SIG_BLOCK, &pauses, nullptr);
    }
    enAttente = 0;
    restaurer();
    modifie = 0;
    retablirSignaux();
    sigprocmask(SIG_SETMASK, &masque, nullptr);
    close(terminal);
    terminal = -1;
}
