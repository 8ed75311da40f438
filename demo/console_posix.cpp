// Console access for the demonstration on POSIX terminals. The key wait puts
// together three units: the terminal's one-key mode (mode_touche), the signal
// guard (garde_signaux) and the key decoder (decodeur_touche).
#include "console.h"
#include "decodeur_touche.h"
#include "garde_signaux.h"
#include "mode_touche.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <optional>

void preparerSortie() {
    // A closed pipe then fails the write (EPIPE) instead of killing the process.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

namespace {

// Set while the wait wants the one-key mode: the handlers re-enter it after a
// stop only then.
volatile std::sig_atomic_t enAttente = 0;

void avantFinOuArret() {
    modeTouche::restaurer();
}

void apresReprise() {
    // Continued in the foreground: back to the one-key mode. In the background
    // the terminal is left alone; the next read stops the process again.
    if (enAttente != 0) {
        static_cast<void>(modeTouche::entrer());
    }
}

// The bytes of a key, read one at a time from the terminal so that a key
// typed behind it stays there for the shell.
class OctetsDuTerminal final : public touche::SourceOctets {
public:
    explicit OctetsDuTerminal(int terminal) : terminal_(terminal) {}

    std::optional<unsigned char> premier() override {
        return lireOctet();
    }

    std::optional<unsigned char> suivant(int delaiMs) override {
        pollfd attente{terminal_, POLLIN, 0};
        int prets = 0;
        do {
            prets = poll(&attente, 1, delaiMs);
        } while (prets < 0 && errno == EINTR);
        if (prets <= 0) {
            return std::nullopt;
        }
        return lireOctet();
    }

private:
    // Nothing at the end of input (a hung-up terminal) or on an error.
    std::optional<unsigned char> lireOctet() const {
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

    int terminal_;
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
    // Stop and continue are held off while this flow changes the state their
    // handlers use, and let through while it waits.
    sigset_t pauses;
    sigset_t masque;
    sigemptyset(&pauses);
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
        sigaddset(&pauses, signal);
    }
    sigprocmask(SIG_BLOCK, &pauses, &masque);
    garde::installer({avantFinOuArret, apresReprise});
    enAttente = 1;

    if (entrerAuPremierPlan(masque)) {
        sigprocmask(SIG_SETMASK, &masque, nullptr);
        // From the background, the read stops the process (SIGTTIN) until it
        // is continued, in the foreground and in the one-key mode again.
        OctetsDuTerminal source(modeTouche::terminal());
        static_cast<void>(touche::lireTouche(source));
        sigprocmask(SIG_BLOCK, &pauses, nullptr);
    }
    enAttente = 0;
    modeTouche::restaurer();
    modeTouche::oublierReglages();
    garde::retirer();
    sigprocmask(SIG_SETMASK, &masque, nullptr);
    modeTouche::fermerTerminal();
}
