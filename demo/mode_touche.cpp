#include "mode_touche.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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
// back, and every write of the settings is made with SIGTTOU at its default
// action and unblocked, so that a write the kernel sees coming from the
// background stops the process instead of going through.
//
// The signal handlers need this state, hence file scope. `reglagesModifies` is
// set while the terminal may hold the one-key mode made from
// `reglagesUtilisateur`; those settings are only written while it is clear, and
// only read while it is set.
int descripteur = -1;
termios reglagesUtilisateur;
volatile std::sig_atomic_t reglagesModifies = 0;

// Writes the terminal's settings. A background process group that does this is
// stopped by the kernel (SIGTTOU) and the write is made, or stopped again, once
// it is continued. Hence SIGTTOU at its default action for the write, whatever
// handles it otherwise, and unblocked: a signal handler blocks signals.
bool ecrireReglages(const termios &reglages) {
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    sigemptyset(&parDefaut.sa_mask);
    struct sigaction actionAvant {};
    sigaction(SIGTTOU, &parDefaut, &actionAvant);
    sigset_t ttou;
    sigset_t avant;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, &avant);
    int resultat = 0;
    while ((resultat = tcsetattr(descripteur, TCSANOW, &reglages)) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &avant, nullptr);
    sigaction(SIGTTOU, &actionAvant, nullptr);
    return resultat == 0;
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
    return ecrireReglages(reglagesUneTouche(reglagesUtilisateur));
}

void restaurer() {
    if (reglagesModifies != 0 && auPremierPlan() && ecrireReglages(reglagesUtilisateur)) {
        reglagesModifies = 0;
    }
}

void oublierReglages() {
    reglagesModifies = 0;
}

} // namespace modeTouche
