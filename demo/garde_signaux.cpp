#include "garde_signaux.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace garde {

namespace {

// Every signal whose default action ends the process. Each one that is at its
// default action when the guard goes up gets a handler that lets the wait put
// the terminal back, then ends the process with the default action (same wait
// status, core dump included). One that is ignored (nohup) or handled by
// someone else stays so. The faults (SIGSEGV and its kind) are in the list: a
// fault during the wait should not leave the user's terminal raw either, and
// the re-raised default action still ends the process with that signal and
// its core dump. The real-time signals are added to these.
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

// Every signal whose default action stops the process and that a handler can
// catch: Ctrl-Z's, and those the kernel sends a background job that reads
// (SIGTTIN) or writes the settings (SIGTTOU), which `kill` can send too.
constexpr int kSignauxArret[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The actions found when the guard went up, by signal number (NSIG is one
// past the highest), whether the guard replaced them, and with what.
struct sigaction anciennesActions[NSIG];
bool remplaces[NSIG];
struct sigaction installees[NSIG];
Reactions reactions;

bool actionParDefaut(const struct sigaction &action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

bool actionDAutrui(const struct sigaction &action) {
    return (action.sa_flags & SA_SIGINFO) != 0 ||
           (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

// Stop and continue block each other only, so that an ending signal still ends
// a process that the kernel stops again while it tries to re-enter the
// one-key mode from the background.
sigset_t arretEtReprise() {
    sigset_t masque;
    sigemptyset(&masque);
    for (int signal : kSignauxArret) {
        sigaddset(&masque, signal);
    }
    sigaddset(&masque, SIGCONT);
    return masque;
}

// Takes the default action of `signal` from its own handler, where it is
// blocked: an ending signal ends the process here. After a stop, once
// continued, or at once when the kernel discards the stop, it returns with
// the signal blocked again.
void subirActionParDefaut(int signal) {
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    sigemptyset(&parDefaut.sa_mask);
    sigaction(signal, &parDefaut, nullptr);
    sigset_t seul;
    sigemptyset(&seul);
    sigaddset(&seul, signal);
    sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    static_cast<void>(std::raise(signal));
    sigprocmask(SIG_BLOCK, &seul, nullptr);
}

void surSignalFin(int signal) {
    reactions.avantFinOuArret();
    subirActionParDefaut(signal);
}

void surReprise(int /*signal*/) {
    const int erreur = errno;
    reactions.apresReprise();
    errno = erreur;
}

void surReveil(int /*signal*/) {
    const int erreur = errno;
    reactions.surReveil();
    errno = erreur;
}

struct sigaction actionFin() {
    struct sigaction action {};
    action.sa_handler = surSignalFin;
    sigfillset(&action.sa_mask);
    return action;
}

// Stops for real with the default action, so that the shell sees the signal,
// then re-enters; an orphaned process group is not stopped, and the wait goes
// on at once. Stop and continue interrupt the wait's system calls (no
// SA_RESTART), so that it looks at the foreground again.
void surArret(int signal) {
    const int erreur = errno;
    reactions.avantFinOuArret();
    subirActionParDefaut(signal);
    sigaction(signal, &installees[signal], nullptr);
    reactions.apresReprise();
    errno = erreur;
}

struct sigaction actionArret() {
    struct sigaction action {};
    action.sa_handler = surArret;
    action.sa_mask = arretEtReprise();
    return action;
}

struct sigaction actionReprise() {
    struct sigaction action {};
    action.sa_handler = surReprise;
    action.sa_mask = arretEtReprise();
    return action;
}

// The wake-up ends the process at worst: nothing else runs meanwhile.
struct sigaction actionReveil() {
    struct sigaction action {};
    action.sa_handler = surReveil;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    return action;
}

// Keeps the action of `signal` for later; false if it has none to keep.
bool garderAncienne(int signal) {
    return signal > 0 && signal < NSIG &&
           sigaction(signal, nullptr, &anciennesActions[signal]) == 0;
}

void remplacer(int signal, const struct sigaction &nouvelle) {
    if (sigaction(signal, &nouvelle, nullptr) == 0) {
        remplaces[signal] = true;
        installees[signal] = nouvelle;
    }
}

void remplacerSiParDefaut(int signal, const struct sigaction &nouvelle) {
    if (garderAncienne(signal) && actionParDefaut(anciennesActions[signal])) {
        remplacer(signal, nouvelle);
    }
}

} // namespace

void installer(const Reactions &nouvelles) {
    reactions = nouvelles;
    const struct sigaction fin = actionFin();
    for (int signal : kSignauxFin) {
        remplacerSiParDefaut(signal, fin);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        remplacerSiParDefaut(signal, fin);
    }
    const struct sigaction arret = actionArret();
    remplacerSiParDefaut(SIGTSTP, arret);
    // The kernel's guard against a background process must stop it (a read or
    // a write of the settings from the background), even where SIGTTIN and
    // SIGTTOU were ignored, which would make it fail or go through instead.
    for (int signal : {SIGTTIN, SIGTTOU}) {
        if (garderAncienne(signal)) {
            remplacer(signal, arret);
        }
    }
    // Continuing must re-enter the one-key mode even if SIGCONT was ignored
    // (its continue action does not depend on that).
    if (garderAncienne(SIGCONT) && !actionDAutrui(anciennesActions[SIGCONT])) {
        remplacer(SIGCONT, actionReprise());
    }
    if (garderAncienne(reactions.signalReveil)) {
        remplacer(reactions.signalReveil, actionReveil());
    }
}

void retirer() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (remplaces[signal]) {
            sigaction(signal, &anciennesActions[signal], nullptr);
            remplaces[signal] = false;
        }
    }
}

} // namespace garde
