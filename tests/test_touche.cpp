// The final key wait, driven through a pseudo-terminal that the test opens
// and makes the demo's controlling terminal. Standard input is /dev/null and
// standard output a pipe, so the wait can only be satisfied from the terminal.
#include "octets_visibles.h"
#include "processus.h"
#include "pseudo_terminal.h"
#include "touches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kDerniereLigne = "v5 different de v3\n";

// How the demo is started: `ajustement` changes the terminal's settings
// before it starts, as the user's own settings would be; `lanceur` is a
// command that runs it (the demo's path is added as its last argument);
// `enfant` prepares the process further, just before the program starts;
// `tapeAvant` is typed before it starts (the wait may then be over before the
// session can see its mode, and the session does not look for it).
struct Lancement {
    void (*ajustement)(termios &) = nullptr;
    std::vector<std::string> lanceur = {};
    void (*enfant)() = nullptr;
    std::string tapeAvant = {};
};

// One run of the demo on a fresh pseudo-terminal, up to the point where it
// waits for its key in one-key mode.
class Session {
public:
    explicit Session(void (*ajustement)(termios &) = nullptr) : Session(Lancement{ajustement}) {}

    explicit Session(const Lancement &lancement) {
        const auto ajustement = lancement.ajustement;
        const auto terminal = ouvrirPseudoTerminal();
        if (!terminal) {
            return;
        }
        maitre_ = terminal->maitre;
        const std::string chemin = terminal->esclave;
        esclave_ = open(chemin.c_str(), O_RDWR | O_NOCTTY);
        if (esclave_ < 0 || tcgetattr(esclave_, &avant_) != 0) {
            return;
        }
        if (ajustement != nullptr) {
            ajustement(avant_);
            if (tcsetattr(esclave_, TCSANOW, &avant_) != 0 || tcgetattr(esclave_, &avant_) != 0) {
                return;
            }
        }
        if (write(maitre_, lancement.tapeAvant.data(), lancement.tapeAvant.size()) !=
            static_cast<ssize_t>(lancement.tapeAvant.size())) {
            return;
        }
        int sortie[2];
        if (pipe(sortie) != 0) {
            return;
        }
        std::vector<std::string> arguments = lancement.lanceur;
        arguments.emplace_back(VECTEUR_DEMO);
        const std::string programme = arguments.front();
        arguments.erase(arguments.begin());
        pid_ = processus::demarrer(programme, arguments, [&] {
            // The first terminal a session leader opens becomes its controlling one.
            const int terminal = open(chemin.c_str(), O_RDWR);
            ioctl(terminal, TIOCSCTTY, 0);
            close(terminal);
            const int nul = open("/dev/null", O_RDWR);
            dup2(nul, 0);
            dup2(nul, 2);
            close(nul);
            dup2(sortie[1], 1);
            close(sortie[0]);
            close(sortie[1]);
            close(maitre_);
            close(esclave_);
            // Whatever the tests were started with, the demo starts as from an
            // interactive shell.
            processus::commeUnJob();
            if (lancement.enfant != nullptr) {
                lancement.enfant();
            }
        });
        close(sortie[1]);
        sortie_ = sortie[0];
        texte_ = processus::lire(sortie_, kDerniereLigne, 10s);
        const auto enModeTouche = [this] {
            termios maintenant{};
            return tcgetattr(esclave_, &maintenant) == 0 && (maintenant.c_lflag & ICANON) == 0;
        };
        enAttente_ = lancement.tapeAvant.empty() && processus::sousDelai(enModeTouche, 10s);
    }

    ~Session() {
        if (pid_ > 0 && !fini_) {
            processus::tuer(pid_);
        }
        for (int fd : {maitre_, esclave_, sortie_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The demo wrote its whole text and put the terminal in one-key mode.
    bool enAttente() const {
        return enAttente_;
    }
    const std::string &texte() const {
        return texte_;
    }
    pid_t pid() const {
        return pid_;
    }

    void taper(const std::string &octets) const {
        ASSERT_EQ(write(maitre_, octets.data(), octets.size()),
                  static_cast<ssize_t>(octets.size()));
    }

    // Types the pieces one after the other, `ecart` apart, as a remote session
    // may deliver the bytes of one key.
    void taper(const std::vector<std::string> &morceaux, std::chrono::milliseconds ecart) const {
        for (std::size_t i = 0; i < morceaux.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(ecart);
            }
            taper(morceaux[i]);
        }
    }

    std::optional<int> fin(std::chrono::milliseconds delai) {
        auto statut = processus::attendreFin(pid_, delai);
        fini_ = statut.has_value();
        return statut;
    }

    // The settings the terminal had before the demo started, and has now.
    const termios &reglagesAvant() const {
        return avant_;
    }
    termios reglagesActuels() const {
        termios actuels{};
        tcgetattr(esclave_, &actuels);
        return actuels;
    }

    // The terminal's settings are the ones it had before the demo started.
    bool reglagesRestaures() const {
        termios apres{};
        return tcgetattr(esclave_, &apres) == 0 && memesReglages(avant_, apres);
    }

    // Whatever is still in the terminal's input queue, that a shell would read next.
    std::string resteEnEntree() const {
        return processus::entreeEnAttente(esclave_, avant_);
    }

    // What the terminal showed: with echo on, the typed key would appear here.
    std::string ecran() const {
        return processus::lireTout(maitre_, 20ms);
    }

private:
    int maitre_ = -1;
    int esclave_ = -1;
    int sortie_ = -1;
    pid_t pid_ = -1;
    termios avant_{};
    std::string texte_;
    bool enAttente_ = false;
    bool fini_ = false;
};

// Whether the session's demo waits in the one-key mode; if not, a failure of
// the case, with what the demo wrote.
bool attendUneTouche(const Session &session) {
    if (!session.enAttente()) {
        ADD_FAILURE() << "no one-key mode; output so far: " << session.texte();
        return false;
    }
    return true;
}

// After a key: the wait ended with status 0, the user's settings are back,
// and `reste`, what was typed behind the key, is left for the shell.
void verifierFinApresTouche(Session &session, const std::string &reste) {
    const auto statut = session.fin(5s);
    if (!statut) {
        ADD_FAILURE() << "the key did not end the wait";
        return;
    }
    EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0) << "wait status " << *statut;
    EXPECT_TRUE(session.reglagesRestaures());
    EXPECT_EQ(visible(session.resteEnEntree()), visible(reste)) << "bytes left for the shell";
}

TEST(AttenteTouche, BloqueDansLeNoyauJusquAUneTouche) {
    Session session;
    ASSERT_TRUE(session.enAttente()) << "output so far: " << session.texte();
    EXPECT_EQ(session.texte(), processus::contenuFichier(VECTEUR_FIXTURES "/demo.txt"))
        << "the whole demo text comes before the wait";
    EXPECT_FALSE(session.fin(300ms).has_value()) << "the demo ended without a key";
#if defined(__linux__)
    // Blocked in ppoll(2) until the key can be read, and not waking up: a
    // polling loop would be caught either in another system call or by its
    // growing count of context switches. (A read is started only once the
    // key is there, see console_posix.cpp.)
    const auto commutations = [&] {
        return processus::statut(session.pid())["voluntary_ctxt_switches"];
    };
    const std::string avant = commutations();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(commutations(), avant);
    EXPECT_FALSE(avant.empty());
    const std::string appel =
        processus::contenuFichier("/proc/" + std::to_string(session.pid()) + "/syscall");
    const long numero = std::strtol(appel.c_str(), nullptr, 10);
    std::vector<long> attentes = {SYS_ppoll};
#if defined(SYS_ppoll_time64)
    attentes.push_back(SYS_ppoll_time64);
#endif
    EXPECT_NE(std::find(attentes.begin(), attentes.end(), numero), attentes.end())
        << "/proc/<pid>/syscall: " << appel;
#endif
    session.taper("a");
    const auto statut = session.fin(5s);
    ASSERT_TRUE(statut.has_value()) << "the key did not end the wait";
    EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0);
    EXPECT_TRUE(session.reglagesRestaures());
}

// Any key ends the wait with status 0, leaves no byte of itself for the shell
// and is not echoed, whatever number of bytes the terminal sends for it, and
// however they are spread over time. What is typed right behind it (a key, the
// rest of a paste, the other code points of an emoji or an accented letter)
// stays for the shell, in order. Every key is tried with the terminal's default
// settings and with the user's terminal stripping the eighth bit (ISTRIP),
// which the one-key mode must not keep.
TEST(AttenteTouche, ToutesLesTouches) {
    struct Cas {
        const char *nom;
        std::vector<std::string> morceaux; // typed `ecart` apart
        std::string suivante;              // typed with the last piece; left for the shell
        std::chrono::milliseconds ecart;
    };
    std::vector<Cas> touches;
    for (const auto &forme : formesDeTouche()) {
        touches.push_back(
            {forme.nom, forme.morceaux, forme.suivante, std::chrono::milliseconds(kEcartMs)});
    }
    // A slow remote session: each byte within the half second belongs to the
    // key, the letter after it does not. (The decoder's own test has the half
    // second to the millisecond.)
    touches.push_back(
        {"arrow up, byte by byte 250 ms apart, then a letter", {"\x1b", "[", "A"}, "z", 250ms});
    struct Depart {
        const char *nom;
        void (*ajustement)(termios &);
    };
    const Depart departs[] = {
        {"default settings", nullptr},
        {"ISTRIP set", [](termios &t) { t.c_iflag |= ISTRIP; }},
    };
    for (const auto &depart : departs) {
        for (const auto &cas : touches) {
            SCOPED_TRACE(std::string(cas.nom) + ", " + depart.nom);
            Session session(depart.ajustement);
            if (!attendUneTouche(session)) {
                continue;
            }
            auto morceaux = cas.morceaux;
            morceaux.back() += cas.suivante;
            session.taper(morceaux, cas.ecart);
            verifierFinApresTouche(session, cas.suivante);
            EXPECT_EQ(visible(session.ecran()), "") << "the key was echoed";
        }
    }
}

// During the wait the terminal holds exactly the one-key mode made from the
// user's settings: no line editing (ICANON), no echo (ECHO), Ctrl-C, Ctrl-Z
// and Ctrl-\ as keys (ISIG), Ctrl-V and Ctrl-O as keys (IEXTEN), Ctrl-S and
// Ctrl-Q as keys (IXON), every byte as typed (ISTRIP, IGNCR, PARMRK), and a
// read that returns at
// the first byte without a timer (VMIN 1, VTIME 0); everything else as the
// user had it. A key ends the wait whatever these are, hence this check.
TEST(AttenteTouche, ReglagesPendantLAttente) {
    struct Depart {
        const char *nom;
        void (*ajustement)(termios &);
    };
    const Depart departs[] = {
        {"default settings", nullptr},
        {"ISTRIP and IXOFF set, no IEXTEN",
         [](termios &t) {
             t.c_iflag |= ISTRIP | IXOFF;
             t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
         }},
        {"IGNCR and PARMRK set", [](termios &t) { t.c_iflag |= IGNCR | PARMRK; }},
        {"a read timer (VMIN 0, VTIME 5)",
         [](termios &t) {
             t.c_cc[VMIN] = 0;
             t.c_cc[VTIME] = 5;
         }},
    };
    for (const auto &depart : departs) {
        SCOPED_TRACE(depart.nom);
        Session session(depart.ajustement);
        if (!attendUneTouche(session)) {
            continue;
        }
        termios attendus = session.reglagesAvant();
        attendus.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        attendus.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP | IGNCR | PARMRK);
        attendus.c_cc[VMIN] = 1;
        attendus.c_cc[VTIME] = 0;
        const termios vus = session.reglagesActuels();
        EXPECT_EQ(vus.c_lflag, attendus.c_lflag) << "local modes";
        EXPECT_EQ(vus.c_iflag, attendus.c_iflag) << "input modes";
        EXPECT_EQ(vus.c_oflag, attendus.c_oflag) << "output modes";
        EXPECT_EQ(vus.c_cflag, attendus.c_cflag) << "control modes";
        for (std::size_t i = 0; i < NCCS; ++i) {
            EXPECT_EQ(static_cast<int>(vus.c_cc[i]), static_cast<int>(attendus.c_cc[i]))
                << "control character " << i;
        }
        session.taper("a");
        const auto statut = session.fin(5s);
        EXPECT_TRUE(statut.has_value()) << "the key did not end the wait";
        EXPECT_TRUE(session.reglagesRestaures());
    }
}

// A signal from outside ends the wait as that signal would end any program,
// and the terminal gets its settings back first: every signal whose default
// action ends the process. SIGPIPE, which the demo ignores for its output,
// stays ignored, and a key then ends the wait.
TEST(AttenteTouche, SignauxRestaurentLeTerminal) {
    std::vector<int> signaux = {
        SIGTERM,
        SIGHUP,
        SIGINT,
        SIGQUIT,
        SIGALRM,
        SIGUSR1,
        SIGUSR2,
        SIGPROF,
        SIGXCPU,
        SIGVTALRM,
        SIGXFSZ,
        SIGSYS,
        SIGTRAP,
        SIGABRT,
        SIGBUS,
        SIGSEGV,
        SIGFPE,
        SIGILL,
#if defined(SIGPWR)
        SIGPWR,
#endif
#if defined(SIGPOLL)
        SIGPOLL,
#endif
#if defined(SIGSTKFLT)
        SIGSTKFLT,
#endif
        SIGRTMIN,
        SIGRTMIN + 1,
        SIGRTMAX,
        SIGPIPE
    };
    for (int signal : signaux) {
        SCOPED_TRACE(strsignal(signal));
        // A build whose runtime handles faults itself (a sanitizer's SIGSEGV,
        // SIGBUS, SIGFPE) gives the demo the same handler, which the wait leaves
        // in place; this test program is built the same way, so it shows.
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 &&
            ((action.sa_flags & SA_SIGINFO) != 0 ||
             (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN))) {
            continue;
        }
        Session session;
        if (!attendUneTouche(session)) {
            continue;
        }
        if (kill(session.pid(), signal) != 0) {
            // No such signal here: an emulator (qemu-user) keeps the last
            // real-time signals for itself, and cannot send them.
            EXPECT_EQ(errno, EINVAL);
            continue;
        }
        if (signal == SIGPIPE) {
            session.taper("a");
        }
        const auto statut = session.fin(5s);
        if (!statut) {
            ADD_FAILURE() << "the signal did not end the wait";
            continue;
        }
        if (signal == SIGPIPE) {
            EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0)
                << "wait status " << *statut;
        } else {
            EXPECT_TRUE(WIFSIGNALED(*statut) && WTERMSIG(*statut) == signal)
                << "wait status " << *statut;
        }
        EXPECT_TRUE(session.reglagesRestaures());
    }
}

// The user's own settings never hide a key: Enter where the terminal drops
// carriage returns (IGNCR), byte 0xFF where it doubles it (PARMRK).
TEST(AttenteTouche, ReglagesDeLUtilisateur) {
    struct Cas {
        const char *nom;
        void (*ajustement)(termios &);
        std::string touche;
    };
    const Cas cas[] = {
        {"Enter with IGNCR set", [](termios &t) { t.c_iflag |= IGNCR; }, "\r"},
        {"byte 0xFF with PARMRK set", [](termios &t) { t.c_iflag |= PARMRK; }, "\xff"},
        {"byte 0xFF with PARMRK and INPCK set", [](termios &t) { t.c_iflag |= PARMRK | INPCK; },
         "\xff"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Session session(c.ajustement);
        if (!attendUneTouche(session)) {
            continue;
        }
        session.taper(c.touche + "z");
        verifierFinApresTouche(session, "z");
    }
}

// Descriptors 0 to 1,100 taken when the demo starts: the terminal it opens has
// a number past select(2)'s FD_SETSIZE, and the wait is the same.
TEST(AttenteTouche, TerminalAuDelaDe1024Descripteurs) {
    constexpr int kOccupes = 1100;
    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limite), 0);
    if (limite.rlim_max != RLIM_INFINITY && limite.rlim_max < kOccupes + 16) {
        GTEST_SKIP() << "the hard limit on open files is " << limite.rlim_max;
    }
    Lancement lancement;
    lancement.enfant = [] {
        rlimit plus{kOccupes + 16, kOccupes + 16};
        rlimit actuelle{};
        getrlimit(RLIMIT_NOFILE, &actuelle);
        plus.rlim_max = actuelle.rlim_max;
        setrlimit(RLIMIT_NOFILE, &plus);
        for (int fd = 3; fd <= kOccupes; ++fd) {
            dup2(0, fd);
        }
    };
    Session session(lancement);
    ASSERT_TRUE(session.enAttente()) << "output so far: " << session.texte();
    session.taper("az");
    verifierFinApresTouche(session, "z");
}

const std::string kUnshare = "/usr/bin/unshare";
const std::vector<std::string> kEspace = {kUnshare, "-U", "-r", "-p", "-f"};

// Whether this system lets an unprivileged process make a user and a PID
// namespace (some forbid it), for the tests below.
bool espacesPermis() {
    if (access(kUnshare.c_str(), X_OK) != 0) {
        return false;
    }
    const auto essai = processus::demarrer(kUnshare, {"-U", "-r", "-p", "-f", "true"}, [] {
        const int nul = open("/dev/null", O_RDWR);
        dup2(nul, 1);
        dup2(nul, 2);
    });
    const auto fin = processus::attendreFin(essai, 10s);
    if (!fin) {
        processus::tuer(essai);
    }
    return fin && WIFEXITED(*fin) && WEXITSTATUS(*fin) == 0;
}

constexpr const char *kSansEspace =
    "no unprivileged user and PID namespaces here (unshare -U -r -p -f)";

// In a PID namespace, as sandboxes run programs on the user's terminal, the
// ids of the groups and of the session outside it read 0; the wait is the
// same there: it enters its mode, takes one key and leaves the rest.
TEST(AttenteTouche, DansUnEspaceDeProcessus) {
    if (!espacesPermis()) {
        GTEST_SKIP() << kSansEspace;
    }
    struct Cas {
        const char *nom;
        std::vector<std::string> lanceur;
        std::string tapeAvant = {}; // else the key and a letter, once the wait is seen
        std::string reste = "z";
    };
    const Cas cas[] = {
        {"unshare -U -r -p -f", {}},
        {"unshare with --mount-proc", {"--mount-proc"}},
        {"through sh -c", {"/bin/sh", "-c", "\"$0\"; exit $?"}},
        // A line typed ahead, Enter turned into a line feed by the user's
        // settings: its first character is the key.
        {"e acute and Enter typed ahead", {}, "\xc3\xa9\r", "\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Lancement lancement;
        lancement.lanceur = kEspace;
        lancement.lanceur.insert(lancement.lanceur.end(), c.lanceur.begin(), c.lanceur.end());
        lancement.tapeAvant = c.tapeAvant;
        Session session(lancement);
        if (c.tapeAvant.empty()) {
            if (!attendUneTouche(session)) {
                continue;
            }
            session.taper("\xc3\xa9z");
        }
        verifierFinApresTouche(session, c.reste);
    }
}

// The first process of a PID namespace survives the default action of its
// own signals: an ending signal still ends the wait, the settings put back,
// with the status a shell reports for that signal.
TEST(AttenteTouche, SignalDansUnEspaceDeProcessus) {
#if defined(VECTEUR_SOUS_QEMU)
    GTEST_SKIP() << "qemu-user, as the first process of a PID namespace, takes the default "
                    "action of a signal by sending it to itself, and waits for it forever";
#endif
    if (!espacesPermis()) {
        GTEST_SKIP() << kSansEspace;
    }
    Lancement lancement;
    lancement.lanceur = kEspace;
    Session session(lancement);
    ASSERT_TRUE(session.enAttente()) << "output so far: " << session.texte();
    const std::string pid = std::to_string(session.pid());
    const pid_t demo = static_cast<pid_t>(std::strtol(
        processus::contenuFichier("/proc/" + pid + "/task/" + pid + "/children").c_str(), nullptr,
        10));
    ASSERT_GT(demo, 0) << "the demo, unshare's child";
    ASSERT_EQ(kill(demo, SIGTERM), 0);
    const auto statut = session.fin(5s);
    ASSERT_TRUE(statut.has_value()) << "SIGTERM did not end the wait";
    EXPECT_TRUE((WIFEXITED(*statut) && WEXITSTATUS(*statut) == 128 + SIGTERM) ||
                (WIFSIGNALED(*statut) && WTERMSIG(*statut) == SIGTERM))
        << "wait status " << *statut;
    EXPECT_TRUE(session.reglagesRestaures());
}

} // namespace
