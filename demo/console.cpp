// Console access for the demonstration, one implementation per platform.
#include "console.h"

#if defined(_WIN32)

#include <conio.h>
#include <windows.h>

#include <cstdio>

namespace {

// Where the run is, as seen by the console control handler, which Windows
// calls on a thread of its own. Ctrl+C or Ctrl+Break while the lines are being
// written lets them all be written, then skips the wait; during the wait it
// ends the program at once. Either way the exit status is 0, as after a key.
enum Etape : LONG { kEcriture, kFinDemandee, kAttente };
volatile LONG etape = kEcriture;

// The console's input mode from before the wait, which _getch changes while it
// reads and puts back only when it returns.
HANDLE entreeConsole = INVALID_HANDLE_VALUE;
DWORD modeUtilisateur = 0;

BOOL WINAPI surControle(DWORD evenement) {
    if (evenement != CTRL_C_EVENT && evenement != CTRL_BREAK_EVENT) {
        // Closing the window, logging off, shutting down: the default action.
        return FALSE;
    }
    if (InterlockedCompareExchange(&etape, kFinDemandee, kEcriture) == kAttente) {
        // The main thread is inside _getch and writes nothing any more.
        SetConsoleMode(entreeConsole, modeUtilisateur);
        static_cast<void>(std::fflush(stdout));
        ExitProcess(0);
    }
    return TRUE;
}

} // namespace

void preparerSortie() {
    // A process started with Ctrl+C ignored (CREATE_NEW_PROCESS_GROUP, for one)
    // keeps ignoring it: Windows then gives Ctrl+C to no handler.
    SetConsoleCtrlHandler(surControle, TRUE);
}

// The Windows console reads one key without echo and without Enter itself.
void attendreTouche() {
    // No console (DETACHED_PROCESS), or one without a window (CREATE_NO_WINDOW:
    // services, scheduled tasks, CI agents): no one can type a key. Consoles a
    // person types into, Windows Terminal and ssh pseudo-consoles included,
    // report a window.
    if (GetConsoleWindow() == nullptr) {
        return;
    }
    entreeConsole =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (entreeConsole == INVALID_HANDLE_VALUE) {
        return;
    }
    // The mode must be known before the handler may put it back.
    if (GetConsoleMode(entreeConsole, &modeUtilisateur) != 0 &&
        InterlockedCompareExchange(&etape, kAttente, kEcriture) == kEcriture) {
        static_cast<void>(_getch());
        // From here a control event leaves the ending to main, as a key did.
        InterlockedExchange(&etape, kFinDemandee);
    }
    CloseHandle(entreeConsole);
}

#else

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
// puts the user's own settings back. The signal handlers need this state, hence
// file scope.
int terminal = -1;
termios reglagesUtilisateur;
termios reglagesTouche;
volatile std::sig_atomic_t enAttente = 0;

// After the first byte of a key, the rest of it (an escape sequence, a UTF-8
// character) arrives right behind; this is how long to wait for each further byte.
constexpr int kSuiteMs = 100;

void surSignalFin(int signal);
void surSignalPause(int signal);

// The signals the wait handles. Those that end the process restore the terminal,
// then do what they would have done; stop and continue leave and re-enter the
// one-key mode.
struct Gestion {
    int signal;
    void (*gestionnaire)(int);
    int options;
};
constexpr Gestion kGestions[] = {
    {SIGHUP, surSignalFin, 0},
    {SIGINT, surSignalFin, 0},
    {SIGQUIT, surSignalFin, 0},
    {SIGTERM, surSignalFin, 0},
    {SIGTSTP, surSignalPause, SA_RESTART},
    {SIGCONT, surSignalPause, SA_RESTART},
};
constexpr std::size_t kNombreGestions = sizeof kGestions / sizeof kGestions[0];
struct sigaction anciennesActions[kNombreGestions];
bool installes[kNombreGestions];

void appliquer(const termios &reglages) {
    while (tcsetattr(terminal, TCSANOW, &reglages) != 0 && errno == EINTR) {
    }
}

bool installer(const Gestion &gestion) {
    struct sigaction action {};
    action.sa_handler = gestion.gestionnaire;
    action.sa_flags = gestion.options;
    sigfillset(&action.sa_mask);
    return sigaction(gestion.signal, &action, nullptr) == 0;
}

void surSignalFin(int signal) {
    if (enAttente) {
        appliquer(reglagesUtilisateur);
    }
    // The signal is blocked while this handler runs: it is delivered again, with
    // its default action, as soon as the handler returns.
    static_cast<void>(std::signal(signal, SIG_DFL));
    static_cast<void>(std::raise(signal));
}

void surSignalPause(int signal) {
    const int erreur = errno;
    if (signal == SIGTSTP) {
        if (enAttente) {
            appliquer(reglagesUtilisateur);
        }
        // Stop for real with the default action, then come back here on SIGCONT.
        static_cast<void>(std::signal(SIGTSTP, SIG_DFL));
        sigset_t tstp;
        sigemptyset(&tstp);
        sigaddset(&tstp, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
        static_cast<void>(std::raise(SIGTSTP));
        sigprocmask(SIG_BLOCK, &tstp, nullptr);
        installer({SIGTSTP, surSignalPause, SA_RESTART});
    }
    if (enAttente) {
        appliquer(reglagesTouche);
    }
    errno = erreur;
}

void installerSignaux() {
    for (std::size_t i = 0; i < kNombreGestions; ++i) {
        // A signal the user chose to ignore (nohup, for one) stays ignored.
        installes[i] = sigaction(kGestions[i].signal, nullptr, &anciennesActions[i]) == 0 &&
                       anciennesActions[i].sa_handler != SIG_IGN && installer(kGestions[i]);
    }
}

void retablirSignaux() {
    for (std::size_t i = 0; i < kNombreGestions; ++i) {
        if (installes[i]) {
            sigaction(kGestions[i].signal, &anciennesActions[i], nullptr);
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

// Reads the remaining bytes of a UTF-8 character whose first byte is given.
void lireSuiteUtf8(unsigned char premier) {
    const int suite = premier >= 0xF0 ? 3 : premier >= 0xE0 ? 2 : premier >= 0xC0 ? 1 : 0;
    unsigned char octet = 0;
    for (int i = 0; i < suite && lireOctet(octet, kSuiteMs); ++i) {
    }
}

// Reads one whole key, so that nothing of it is left for the shell: a plain
// byte, a UTF-8 character, or an escape sequence (arrows, function keys).
void lireTouche() {
    unsigned char octet = 0;
    if (!lireOctet(octet, -1)) {
        return;
    }
    if (octet != 0x1B) {
        lireSuiteUtf8(octet);
        return;
    }
    // Escape alone is a key too: nothing follows it.
    if (!lireOctet(octet, kSuiteMs)) {
        return;
    }
    if (octet == 'O') {
        // SS3: F1 to F4 and keypad keys, one more byte.
        lireOctet(octet, kSuiteMs);
    } else if (octet == '[') {
        // CSI: parameter and intermediate bytes, then one final byte (0x40 to 0x7E).
        // The Linux console writes F1 to F5 as ESC [ [ and a letter.
        if (lireOctet(octet, kSuiteMs) && octet == '[') {
            lireOctet(octet, kSuiteMs);
            return;
        }
        for (int n = 0; octet >= 0x20 && octet < 0x40 && n < 32; ++n) {
            if (!lireOctet(octet, kSuiteMs)) {
                return;
            }
        }
    } else {
        // Alt with a key: escape, then that key.
        lireSuiteUtf8(octet);
    }
}

} // namespace

void attendreTouche() {
    terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        // No controlling terminal (a service, a CI job, setsid): no console to read.
        return;
    }
    if (tcgetattr(terminal, &reglagesUtilisateur) != 0) {
        close(terminal);
        terminal = -1;
        return;
    }
    // One key: no line editing, no echo, and Ctrl-C, Ctrl-Z, Ctrl-S or Ctrl-V
    // arrive as keys rather than acting on the terminal.
    reglagesTouche = reglagesUtilisateur;
    reglagesTouche.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    reglagesTouche.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP);
    reglagesTouche.c_cc[VMIN] = 1;
    reglagesTouche.c_cc[VTIME] = 0;

    installerSignaux();
    enAttente = 1;
    appliquer(reglagesTouche);
    lireTouche();
    appliquer(reglagesUtilisateur);
    enAttente = 0;
    retablirSignaux();
    close(terminal);
    terminal = -1;
}

#endif
