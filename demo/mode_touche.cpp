#include "mode_touche.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace modeTouche {

namespace {

// The key is read from the controlling terminal, not from standard input, so
// that redirected input or output does not change the wait. The terminal is put
// in a one-key mode for the wait, and whatever ends the wait, a key or a signal,
// puts the user's own settings back.
//
// The terminal belongs to the shell's foreground job: its settings are read and
// written only while this process group is that job. In the background the wait
// stops as any terminal program does (SIGTTOU, SIGTTIN) until the shell brings it
// back, and every write of the settings is made with SIGTTOU neither blocked
// nor ignored, so that a write the kernel sees coming from the background
// stops the process instead of going through. The one exception is
// a group whose shell has gone (restaurerApresAbandon).
//
// The signal handlers need this state, hence file scope. `reglagesModifies` is
// set while the terminal may hold the one-key mode `reglagesEcrits`, made from
// `reglagesUtilisateur`; those settings are only written while it is clear, and
// only read while it is set.
int descripteur = -1;
termios reglagesUtilisateur;
termios reglagesEcrits;
volatile std::sig_atomic_t reglagesModifies = 0;

bool memesReglages(const termios &a, const termios &b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
        a.c_lflag != b.c_lflag) {
        return false;
    }
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] != b.c_cc[i]) {
            return false;
        }
    }
    return true;
}

bool ecrireReglagesAvecMasque(const termios &reglages, int commentTtou) {
    sigset_t ttou;
    sigset_t avant;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(commentTtou, &ttou, &avant);
    int resultat = 0;
    while ((resultat = tcsetattr(descripteur, TCSANOW, &reglages)) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    return resultat == 0;
}

// Writes the terminal's settings. A background process group that does this is
// stopped by the kernel (SIGTTOU) and the write is made, or stopped again, once
// it is continued; but the kernel lets the write through when SIGTTOU is
// blocked or ignored. Hence SIGTTOU unblocked for the write (a signal handler
// blocks signals), and at its default action if it was ignored. A handler
// stays: the signal guard's stop puts the user's settings back before it stops,
// also for a `kill -TTOU` that arrives during the write.
bool ecrireReglages(const termios &reglages) {
    struct sigaction actionAvant {};
    sigaction(SIGTTOU, nullptr, &actionAvant);
    const bool ignore =
        (actionAvant.sa_flags & SA_SIGINFO) == 0 && actionAvant.sa_handler == SIG_IGN;
    if (ignore) {
        struct sigaction parDefaut {};
        parDefaut.sa_handler = SIG_DFL;
        sigemptyset(&parDefaut.sa_mask);
        sigaction(SIGTTOU, &parDefaut, nullptr);
    }
    const bool ecrit = ecrireReglagesAvecMasque(reglages, SIG_UNBLOCK);
    if (ignore) {
        sigaction(SIGTTOU, &actionAvant, nullptr);
    }
    return ecrit;
}

} // namespace

bool ouvrirTerminal() {
    descripteur = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    return descripteur >= 0;
}

int terminal() {
    return descripteur;
}

void fermerTerminal() {
    if (descripteur >= 0) {
        close(descripteur);
    }
    descripteur = -1;
}

bool auPremierPlan() {
    const pid_t groupe = tcgetpgrp(descripteur);
    return groupe > 0 && groupe == getpgrp();
}

termios reglagesUneTouche(const termios &reglages) {
    termios touche = reglages;
    touche.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    touche.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP);
    // A read returns as soon as one byte is there, with no timer.
    touche.c_cc[VMIN] = 1;
    touche.c_cc[VTIME] = 0;
    return touche;
}

bool entrer() {
    if (!auPremierPlan()) {
        return false;
    }
    if (reglagesModifies == 0) {
        termios lus{};
        // Checked again after the read: a group moved to the background in
        // between would have read the shell's settings.
        if (tcgetattr(descripteur, &lus) != 0 || !auPremierPlan()) {
            return false;
        }
        reglagesUtilisateur = lus;
        reglagesModifies = 1;
    }
    if (!ecrireReglages(reglagesUneTouche(reglagesUtilisateur))) {
        return false;
    }
    // As the terminal holds them: a driver may normalise what it was given.
    return tcgetattr(descripteur, &reglagesEcrits) == 0;
}

void restaurer() {
    if (reglagesModifies != 0 && auPremierPlan() && ecrireReglages(reglagesUtilisateur)) {
        reglagesModifies = 0;
    }
}

void restaurerApresAbandon() {
    // From the foreground as always; the shell may take the terminal back
    // at any moment, and the write then fails (EIO: the group has no shell).
    restaurer();
    if (reglagesModifies == 0) {
        return;
    }
    termios actuels{};
    if (tcgetattr(descripteur, &actuels) != 0 || !memesReglages(actuels, reglagesEcrits)) {
        return;
    }
    // With SIGTTOU blocked the kernel lets a background group write the
    // settings; it would stop a group that has a shell, and refuse one that
    // has none (EIO).
    if (ecrireReglagesAvecMasque(reglagesUtilisateur, SIG_BLOCK)) {
        reglagesModifies = 0;
    }
}

void oublierReglages() {
    reglagesModifies = 0;
}

} // namespace modeTouche
