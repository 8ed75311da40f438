// The key wait under a shell's job control. A child process plays the shell:
// the leader of a session on a fresh pseudo-terminal, it starts the demo as a
// job in its own process group, in the foreground or in the background, moves
// it with tcsetpgrp and signals, and follows it with waitpid. Like a shell with
// a line editor, it has its own settings on the terminal while it holds it (no
// ICANON, no ECHO, no ICRNL) and puts the normal ones back before it runs a
// command or gives the terminal to the job, so that a program that saves or
// writes back the wrong settings shows.
#include "nom_de_cas.h"
#include "octets_visibles.h"
#include "processus.h"
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

// How long the shell waits for what must happen; a scenario that fails stops
// at its first unexpected observation, so it costs at most one of these.
constexpr auto kDelai = 10s;

// Sends a small message through a pipe from one of the scenario's own
// processes, where no test assertion can run. A message that does not go
// through whole ends that process at once with a status of its own, so that
// the scenario fails on what went wrong rather than on what follows from it.
void envoyer(int fd, const void *octets, std::size_t taille) {
    if (write(fd, octets, taille) != static_cast<ssize_t>(taille)) {
        _exit(126);
    }
}

enum class Action {
    Lancer,            // start in the foreground, wait for the one-key mode
    LancerSeulement,   // start in the foreground, wait for nothing
    LancerArrierePlan, // start in the background (`&`)
    Envoyer,           // send a signal to the job's process group
    PremierPlan,       // `fg`, then wait for the one-key mode
    Reprendre,         // `fg` with the settings as they are, and wait for nothing
    ArrierePlan,       // `bg`
    Taper,             // type on the terminal (a key, a paste)
    Stty,              // the user changes the normal settings (stty erase)
    Attendre,          // wait for the job to stop or end
    // The job is a script that starts the demo in its own background and
    // then waits (`sh -c 'vecteur-demo & wait-for-something'`):
    LancerScript,          // in the foreground, then wait for the one-key mode
    LancerScriptSeulement, // in the foreground, and wait for nothing
    LancerScriptBref,      // in the foreground; the script ends at once (`(vecteur-demo &)`)
    LancerScriptOrphelin,  // its parent gone from the start: an orphaned group
    LancerScriptOrphelinArrierePlan, // the same, in the background
    FinScript,                       // the script ends (signal 0) or is killed by `signal`
    Invite,                          // the shell takes the terminal back and sets its own mode
    // The same with a line editor that sets what the one-key mode sets, but
    // keeps ISIG and IEXTEN: the two differ in their local modes alone.
    InviteAvecIsig,
    PrendreTerminal, // the shell takes the terminal back, nothing more yet
    AttendreDemo,    // wait for the demo to end, wherever it is
    ArretDemo,       // wait for the demo to be stopped, wherever it is
    // The same, when the demo and the shell may both be writing the settings
    // at that moment: only whether the demo ended.
    FinDemo,
    Reste, // what the terminal holds for the shell to read
    // Wait until the demo has taken its signals, and any byte typed since the
    // last Taper has been read, and sleeps again.
    AttendreRepos,
};

// One step of a scenario: what the shell does, and what it then observes, if
// anything (the step is then reported).
struct Etape {
    Action action;
    std::string attendu;
    int signal = 0;          // Envoyer, FinScript
    std::string texte = "a"; // Taper
};

Etape faire(Action action) {
    return {action, ""};
}
Etape voir(Action action, const char *attendu) {
    return {action, attendu};
}
Etape envoyer(int signal) {
    return {Action::Envoyer, "", signal};
}
Etape taper(const char *texte) {
    return {Action::Taper, "", 0, texte};
}
Etape finScript(int signal) {
    return {Action::FinScript, "", signal};
}

// The kernel lets a background group write the settings when it blocks
// SIGTTOU; qemu-user emulates the mask and leaves the host's SIGTTOU
// unblocked, so the kernel refuses the write (EIO).
constexpr const char *kQemuSansMasque = "qemu-user does not block signals in the kernel";
// qemu-user does not pass PR_SET_CHILD_SUBREAPER on to the host kernel.
constexpr const char *kQemuSansSousReaper = "qemu-user makes no subreaper";

enum class Script {
    Attend,        // until the shell ends it
    FinitAussitot, // right after starting the demo
    Orphelin,      // waits, its own parent gone: the group has no link to the shell
};

struct Scenario {
    const char *nom;
    std::vector<Etape> etapes;
    std::vector<int> ignores = {}; // signals ignored when the job starts (nohup)
    std::vector<int> bloques = {}; // signals blocked when the job starts
    // The program the job runs, if not the demo itself.
    const char *programme = nullptr;
    // Why the scenario cannot run under qemu-user, if it cannot.
    const char *pasSousQemu = nullptr;
    // Orphans are adopted by a subreaper outside the session (systemd --user,
    // tini) rather than by init; the shell then learns how the demo ended.
    bool recueilli = false;

    Scenario ignorant(std::vector<int> signaux) const {
        Scenario s = *this;
        s.ignores = std::move(signaux);
        return s;
    }
    Scenario bloquant(std::vector<int> signaux) const {
        Scenario s = *this;
        s.bloques = std::move(signaux);
        return s;
    }
    Scenario avec(const char *autre) const {
        Scenario s = *this;
        s.programme = autre;
        return s;
    }
    Scenario sauf(const char *raison) const {
        Scenario s = *this;
        s.pasSousQemu = raison;
        return s;
    }
    Scenario recueilliParUnSousReaper() const {
        Scenario s = *this;
        s.recueilli = true;
        s.pasSousQemu = kQemuSansSousReaper;
        return s;
    }
};

std::string nomSignal(int signal) {
    const std::pair<int, const char *> noms[] = {
        {SIGTSTP, "SIGTSTP"}, {SIGSTOP, "SIGSTOP"}, {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},
        {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGKILL, "SIGKILL"}, {SIGINT, "SIGINT"},
    };
    for (const auto &[numero, nom] : noms) {
        if (numero == signal) {
            return nom;
        }
    }
    return "signal " + std::to_string(signal);
}

// The shell, run in a child process. It reports what it observes, one line
// per observing step, on `rapport`, and stops at the first line that differs
// from the scenario's.
class Shell {
public:
    // `recueil` gives the wait statuses of the orphans the subreaper reaps, if
    // the scenario has one.
    Shell(const Scenario &scenario, int maitre, const std::string &esclave, int rapport,
          int recueil)
        : scenario_(scenario), maitre_(maitre), rapport_(rapport), recueil_(recueil) {
        setsid();
        terminal_ = open(esclave.c_str(), O_RDWR);
        ioctl(terminal_, TIOCSCTTY, 0);
        // A shell with job control ignores these, so that it can take the
        // terminal back from the background.
        for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) {
            static_cast<void>(std::signal(s, SIG_IGN));
        }
        tcgetattr(terminal_, &normaux_);
        editeur_ = normaux_;
        editeur_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        editeur_.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        editeur_.c_cc[VMIN] = 1;
        editeur_.c_cc[VTIME] = 0;
        editeurAvecIsig_ = normaux_;
        editeurAvecIsig_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        editeurAvecIsig_.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP | IGNCR | PARMRK);
        editeurAvecIsig_.c_cc[VMIN] = 1;
        editeurAvecIsig_.c_cc[VTIME] = 0;
    }

    void executer() {
        for (const auto &etape : scenario_.etapes) {
            const std::string vu = faire(etape);
            if (etape.attendu.empty() && vu.empty()) {
                continue;
            }
            ecrireLigne(vu);
            if (vu != etape.attendu) {
                break;
            }
        }
        if (job_ > 0) {
            kill(-job_, SIGKILL);
            int statut = 0;
            waitpid(job_, &statut, 0);
        }
        if (demo_ > 0) {
            kill(demo_, SIGKILL);
        }
    }

private:
    void ecrireLigne(const std::string &ligne) const {
        const std::string texte = ligne + "\n";
        envoyer(rapport_, texte.data(), texte.size());
    }

    std::string reglages() const {
        termios r{};
        if (tcgetattr(terminal_, &r) != 0) {
            return "unreadable";
        }
        if (memesReglages(r, normaux_)) {
            return "normal";
        }
        if (memesReglages(r, editeur_)) {
            return "line editor";
        }
        if (memesReglages(r, editeurAvecIsig_)) {
            return "line editor with ISIG";
        }
        // One-key mode made from the normal settings: no line editing, no
        // echo, everything else as in the normal settings but the bits a
        // one-key mode may clear.
        constexpr tcflag_t kLocaux = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
        constexpr tcflag_t kEntree = IXON | IXOFF | ISTRIP;
        termios compare = r;
        compare.c_lflag = (r.c_lflag & ~kLocaux) | (normaux_.c_lflag & kLocaux);
        compare.c_iflag = (r.c_iflag & ~kEntree) | (normaux_.c_iflag & kEntree);
        compare.c_cc[VMIN] = normaux_.c_cc[VMIN];
        compare.c_cc[VTIME] = normaux_.c_cc[VTIME];
        if ((r.c_lflag & (ICANON | ECHO)) == 0 && memesReglages(compare, normaux_)) {
            return "one-key";
        }
        char texte[96];
        static_cast<void>(std::snprintf(
            texte, sizeof texte, "other (iflag %#lx, lflag %#lx, erase %#x)",
            static_cast<unsigned long>(r.c_iflag), static_cast<unsigned long>(r.c_lflag),
            static_cast<unsigned>(r.c_cc[VERASE])));
        return texte;
    }

    bool tientLeTerminal() const {
        return tcgetpgrp(terminal_) == getpgrp();
    }

    // As a shell does when it runs a command line: the line editor gives the
    // normal settings back first.
    void commande() const {
        if (tientLeTerminal()) {
            tcsetattr(terminal_, TCSANOW, &normaux_);
        }
    }

    // Back at the prompt: the shell takes the terminal and its line editor
    // sets its own mode.
    void invite() const {
        tcsetpgrp(terminal_, getpgrp());
        tcsetattr(terminal_, TCSANOW, &editeur_);
    }

    // In a child process: becomes the demo, with the signals and descriptors
    // an interactive shell gives a job, every descriptor but 0 to 2 closed.
    [[noreturn]] void executerDemo() const {
        processus::commeUnJob();
        for (int s : scenario_.ignores) {
            static_cast<void>(std::signal(s, SIG_IGN));
        }
        sigset_t masque;
        sigemptyset(&masque);
        for (int s : scenario_.bloques) {
            sigaddset(&masque, s);
        }
        sigprocmask(SIG_SETMASK, &masque, nullptr);
        const int nul = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) {
            dup2(nul, fd);
        }
        for (int fd = 3; fd < 256; ++fd) {
            close(fd);
        }
        const char *programme = scenario_.programme != nullptr ? scenario_.programme : VECTEUR_DEMO;
        execl(programme, programme, static_cast<char *>(nullptr));
        _exit(127);
    }

    void lancer(bool premierPlan) {
        if (!premierPlan) {
            invite();
        }
        job_ = fork();
        if (job_ == 0) {
            setpgid(0, 0);
            if (premierPlan) {
                tcsetpgrp(terminal_, getpid());
            }
            executerDemo();
        }
        setpgid(job_, job_);
        if (premierPlan) {
            tcsetpgrp(terminal_, job_);
        }
        demo_ = job_;
    }

    // The job is a script, the leader of its process group, that starts the
    // demo in that group and waits until the shell closes its end of a pipe.
    // Orphaned: the script is the grandchild of the shell, its parent gone
    // before it starts the demo, so that nothing in the session is the parent
    // of a process of the group.
    void lancerScript(bool premierPlan, Script genre) {
        if (!premierPlan) {
            invite();
        }
        int versShell[2];
        int ordre[2];
        if (pipe(versShell) != 0 || pipe(ordre) != 0) {
            return;
        }
        job_ = fork();
        if (job_ == 0) {
            setpgid(0, 0);
            if (premierPlan) {
                tcsetpgrp(terminal_, getpid());
            }
            if (genre == Script::Orphelin && fork() != 0) {
                _exit(0);
            }
            demo_ = fork();
            if (demo_ == 0) {
                executerDemo();
            }
            envoyer(versShell[1], &demo_, sizeof demo_);
            if (genre == Script::FinitAussitot) {
                _exit(0);
            }
            close(ordre[1]);
            // A byte or the end of the pipe, either is the order to end.
            char octet = 0;
            while (read(ordre[0], &octet, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        setpgid(job_, job_);
        if (premierPlan) {
            tcsetpgrp(terminal_, job_);
        }
        close(versShell[1]);
        close(ordre[0]);
        ordreScript_ = ordre[1];
        if (read(versShell[0], &demo_, sizeof demo_) != sizeof demo_) {
            demo_ = -1;
        }
        close(versShell[0]);
        if (genre != Script::Attend) {
            // Gone at once: the script itself, or the intermediate that
            // orphaned it.
            int statut = 0;
            waitpid(job_, &statut, 0);
        }
    }

    std::map<std::string, std::string> statutDemo() const {
        return processus::statut(demo_);
    }

    // The demo sleeps in the kernel with no signal waiting for it: it has
    // taken the signals sent so far, and then whatever its handlers do.
    bool demoAuRepos() const {
        auto champs = statutDemo();
        const auto vide = [](const std::string &masque) {
            return masque.find_first_not_of('0') == std::string::npos;
        };
        return champs["State"].find("(sleeping)") != std::string::npos && vide(champs["SigPnd"]) &&
               vide(champs["ShdPnd"]);
    }

    bool demoFinie() const {
        // Adopted by a process that does not reap it: a zombie has ended too.
        return kill(demo_, 0) != 0 || statutDemo()["State"].find("(zombie)") != std::string::npos;
    }

    bool demoArretee() const {
        return statutDemo()["State"].find("(stopped)") != std::string::npos;
    }

    template <typename Etat> static bool sousDelai(Etat etat) {
        return processus::sousDelai(etat, kDelai);
    }

    // The bytes the demo has read so far (rchar: from any file, the terminal
    // alone once the program has started), -1 if unknown.
    long octetsLusParDemo() const {
        const std::string io = processus::contenuFichier("/proc/" + std::to_string(demo_) + "/io");
        const auto pos = io.find("rchar:");
        return pos == std::string::npos ? -1 : std::strtol(io.c_str() + pos + 6, nullptr, 10);
    }

    std::string attendreRepos() {
        const bool auRepos = sousDelai([this] {
            return demoAuRepos() &&
                   (octetsLusAvantFrappe_ < 0 || octetsLusParDemo() > octetsLusAvantFrappe_);
        });
        octetsLusAvantFrappe_ = -1;
        return (auRepos ? "" : "demo never at rest, ") + reglages();
    }

    std::string arretDemo() const {
        const bool arretee = sousDelai([this] { return demoArretee(); });
        return (arretee ? "demo stopped, " : "demo not stopped, ") + reglages();
    }

    std::string attendreDemo() const {
        if (recueil_ >= 0) {
            const std::string fin = recueillir();
            return fin + ", " + reglages();
        }
        const bool finie = sousDelai([this] { return demoFinie(); });
        return (finie ? "demo ended, " : "demo still running, ") + reglages();
    }

    // How the demo ended, as the subreaper that adopted it reports.
    std::string recueillir() const {
        const auto limite = Horloge::now() + kDelai;
        for (;;) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
            pollfd attente{recueil_, POLLIN, 0};
            std::pair<pid_t, int> fin{};
            if (reste.count() <= 0 || poll(&attente, 1, static_cast<int>(reste.count())) <= 0 ||
                read(recueil_, &fin, sizeof fin) != sizeof fin) {
                return "demo still running";
            }
            if (fin.first == demo_) {
                return WIFEXITED(fin.second)
                           ? "demo exit " + std::to_string(WEXITSTATUS(fin.second))
                           : "demo killed by " + nomSignal(WTERMSIG(fin.second));
            }
        }
    }

    void finirScript(int signal) {
        if (signal != 0) {
            kill(job_, signal);
        }
        close(ordreScript_);
        ordreScript_ = -1;
        int statut = 0;
        waitpid(job_, &statut, 0);
    }

    // What a shell would read next from the terminal, whatever the settings
    // are at that moment (the demo may have written its own).
    std::string reste() const {
        termios avant{};
        tcgetattr(terminal_, &avant);
        return "left for the shell: '" + visible(processus::entreeEnAttente(terminal_, avant)) +
               "'";
    }

    // Polls the settings until the job has put the terminal in its one-key mode.
    std::string attendreModeTouche() const {
        std::string vu;
        sousDelai([&] { return (vu = reglages()) == "one-key"; });
        return vu;
    }

    // Waits for the job to stop or end and reports how, with the settings it
    // left; the shell then takes the terminal back, for its prompt.
    std::string attendre() {
        const auto limite = Horloge::now() + kDelai;
        for (;;) {
            int statut = 0;
            const pid_t vu = waitpid(job_, &statut, WNOHANG | WUNTRACED | WCONTINUED);
            std::string texte;
            if (vu == job_ && WIFSTOPPED(statut)) {
                texte = "stopped by " + nomSignal(WSTOPSIG(statut));
            } else if (vu == job_ && WIFEXITED(statut)) {
                texte = "exit " + std::to_string(WEXITSTATUS(statut));
            } else if (vu == job_ && WIFSIGNALED(statut)) {
                texte = "killed by " + nomSignal(WTERMSIG(statut));
            }
            if (!texte.empty()) {
                if (!WIFSTOPPED(statut)) {
                    job_ = -1;
                }
                texte += ", " + reglages();
                invite();
                return texte;
            }
            if (vu < 0 || Horloge::now() >= limite) {
                return "still running, " + reglages();
            }
            if (vu == 0) {
                std::this_thread::sleep_for(2ms);
            }
        }
    }

    std::string faire(const Etape &etape) {
        switch (etape.action) {
        case Action::Lancer:
            commande();
            lancer(true);
            return attendreModeTouche();
        case Action::LancerSeulement:
            commande();
            lancer(true);
            return {};
        case Action::LancerArrierePlan:
            commande();
            lancer(false);
            return {};
        case Action::Envoyer:
            commande();
            kill(-job_, etape.signal);
            return {};
        case Action::PremierPlan:
            commande();
            tcsetpgrp(terminal_, job_);
            kill(-job_, SIGCONT);
            return attendreModeTouche();
        case Action::Reprendre:
            tcsetpgrp(terminal_, job_);
            kill(-job_, SIGCONT);
            return {};
        case Action::ArrierePlan:
            commande();
            kill(-job_, SIGCONT);
            return {};
        case Action::Taper:
            octetsLusAvantFrappe_ = octetsLusParDemo();
            if (write(maitre_, etape.texte.data(), etape.texte.size()) !=
                static_cast<ssize_t>(etape.texte.size())) {
                return "the terminal took not all that was typed";
            }
            return {};
        case Action::Attendre:
            return attendre();
        case Action::LancerScript:
            commande();
            lancerScript(true, Script::Attend);
            return attendreModeTouche();
        case Action::LancerScriptSeulement:
            commande();
            lancerScript(true, Script::Attend);
            return {};
        case Action::LancerScriptBref:
            commande();
            lancerScript(true, Script::FinitAussitot);
            return {};
        case Action::LancerScriptOrphelin:
            commande();
            lancerScript(true, Script::Orphelin);
            return attendreModeTouche();
        case Action::LancerScriptOrphelinArrierePlan:
            commande();
            lancerScript(false, Script::Orphelin);
            return {};
        case Action::FinScript:
            finirScript(etape.signal);
            return {};
        case Action::Invite:
            invite();
            return {};
        case Action::InviteAvecIsig:
            tcsetpgrp(terminal_, getpgrp());
            tcsetattr(terminal_, TCSANOW, &editeurAvecIsig_);
            return {};
        case Action::PrendreTerminal:
            tcsetpgrp(terminal_, getpgrp());
            return {};
        case Action::AttendreDemo:
            return attendreDemo();
        case Action::ArretDemo:
            return arretDemo();
        case Action::FinDemo: {
            const std::string vu = attendreDemo();
            return vu.substr(0, vu.find(','));
        }
        case Action::Reste:
            return reste();
        case Action::AttendreRepos:
            return attendreRepos();
        case Action::Stty:
            normaux_.c_cc[VERASE] = normaux_.c_cc[VERASE] == 0x08 ? 0x7F : 0x08;
            editeur_.c_cc[VERASE] = normaux_.c_cc[VERASE];
            tcsetattr(terminal_, TCSANOW, &editeur_);
            return {};
        }
        return {};
    }

    const Scenario &scenario_;
    int maitre_;
    int rapport_;
    int recueil_;
    int terminal_ = -1;
    pid_t job_ = -1;
    pid_t demo_ = -1;
    int ordreScript_ = -1;
    long octetsLusAvantFrappe_ = -1;
    termios normaux_{};
    termios editeur_{};
    termios editeurAvecIsig_{};
};

// Runs the scenario's shell in a child process; returns its report lines. With
// a subreaper, the shell runs under a process that adopts the orphans and
// tells the shell how each one ended.
std::vector<std::string> jouer(const Scenario &scenario) {
    const auto terminal = ouvrirPseudoTerminal();
    if (!terminal) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const int maitre = terminal->maitre;
    const std::string esclave = terminal->esclave;
    int tube[2];
    int recueil[2] = {-1, -1};
    if (pipe(tube) != 0 || (scenario.recueilli && pipe(recueil) != 0)) {
        close(maitre);
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t lance = fork();
    if (lance == 0) {
        close(tube[0]);
        if (!scenario.recueilli) {
            Shell(scenario, maitre, esclave, tube[1], -1).executer();
            _exit(0);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t shell = fork();
        if (shell == 0) {
            close(recueil[1]);
            Shell(scenario, maitre, esclave, tube[1], recueil[0]).executer();
            _exit(0);
        }
        close(tube[1]);
        close(recueil[0]);
        std::pair<pid_t, int> fin{};
        while ((fin.first = waitpid(-1, &fin.second, 0)) > 0) {
            if (fin.first != shell) {
                envoyer(recueil[1], &fin, sizeof fin);
            }
        }
        _exit(0);
    }
    close(tube[1]);
    if (scenario.recueilli) {
        close(recueil[0]);
        close(recueil[1]);
    }
    // The whole scenario is bounded: one wait at most per step.
    const auto limite = Horloge::now() + kDelai * (scenario.etapes.size() + 1);
    std::string texte;
    for (;;) {
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
        pollfd attente{tube[0], POLLIN, 0};
        if (reste.count() <= 0 || poll(&attente, 1, static_cast<int>(reste.count())) <= 0) {
            ADD_FAILURE() << "the shell did not finish in time";
            kill(lance, SIGKILL);
            break;
        }
        char bloc[512];
        const ssize_t n = read(tube[0], bloc, sizeof bloc);
        if (n <= 0) {
            break;
        }
        texte.append(bloc, static_cast<std::size_t>(n));
    }
    int statut = 0;
    waitpid(lance, &statut, 0);
    close(tube[0]);
    close(maitre);
    std::vector<std::string> lignes;
    for (std::size_t debut = 0, fin = 0; (fin = texte.find('\n', debut)) != std::string::npos;
         debut = fin + 1) {
        lignes.push_back(texte.substr(debut, fin - debut));
    }
    return lignes;
}

using A = Action;

// The shell's settings are called "normal" while a command runs and "line
// editor" at its prompt; "one-key" is the wait's mode made from the normal ones.
const std::vector<Scenario> kScenarios = {
    {"Ctrl-Z (SIGTSTP), then fg and a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGTSTP), voir(A::Attendre, "stopped by SIGTSTP, normal"),
      voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}},
    {"Ctrl-Z twice, fg after each, then a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGTSTP), voir(A::Attendre, "stopped by SIGTSTP, normal"),
      voir(A::PremierPlan, "one-key"), envoyer(SIGTSTP),
      voir(A::Attendre, "stopped by SIGTSTP, normal"), voir(A::PremierPlan, "one-key"), taper("a"),
      voir(A::Attendre, "exit 0, normal")}},
    {"kill -TTIN, then fg and a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGTTIN), voir(A::Attendre, "stopped by SIGTTIN, normal"),
      voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}},
    {"kill -TTOU, then fg and a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGTTOU), voir(A::Attendre, "stopped by SIGTTOU, normal"),
      voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}},
    {"SIGSTOP, then fg and a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGSTOP),
      voir(A::Attendre, "stopped by SIGSTOP, one-key"), voir(A::PremierPlan, "one-key"), taper("a"),
      voir(A::Attendre, "exit 0, normal")}},
    {"Ctrl-Z, bg, then kill (SIGTERM and SIGCONT)",
     {voir(A::Lancer, "one-key"), envoyer(SIGTSTP), voir(A::Attendre, "stopped by SIGTSTP, normal"),
      faire(A::ArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, normal"), envoyer(SIGTERM),
      envoyer(SIGCONT), voir(A::Attendre, "killed by SIGTERM, normal")}},
    {"Ctrl-Z, bg, fg and a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGTSTP), voir(A::Attendre, "stopped by SIGTSTP, normal"),
      faire(A::ArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, normal"),
      voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}},
    {"SIGSTOP, stty, bg, then kill",
     {voir(A::Lancer, "one-key"), envoyer(SIGSTOP),
      voir(A::Attendre, "stopped by SIGSTOP, one-key"), faire(A::Stty), faire(A::ArrierePlan),
      voir(A::Attendre, "stopped by SIGTTIN, normal"), envoyer(SIGTERM), envoyer(SIGCONT),
      voir(A::Attendre, "killed by SIGTERM, normal")}},
    {"Ctrl-Z, stty, fg and a key",
     {voir(A::Lancer, "one-key"), envoyer(SIGTSTP), voir(A::Attendre, "stopped by SIGTSTP, normal"),
      faire(A::Stty), voir(A::PremierPlan, "one-key"), taper("a"),
      voir(A::Attendre, "exit 0, normal")}},
    // Started in the background, the wait stops on its first read, before it
    // has touched the settings.
    {"started with &, then kill",
     {faire(A::LancerArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, line editor"),
      envoyer(SIGTERM), envoyer(SIGCONT), voir(A::Attendre, "killed by SIGTERM, normal")}},
    {"started with &, then kill -HUP",
     {faire(A::LancerArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, line editor"),
      envoyer(SIGHUP), envoyer(SIGCONT), voir(A::Attendre, "killed by SIGHUP, normal")}},
    {"started with &, then fg and a key",
     {faire(A::LancerArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, line editor"),
      voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}},
    // The kernel's guard against a background job must stop the wait whatever
    // the job was started with.
    Scenario{"started with & and SIGTTIN and SIGTTOU ignored, then fg and a key",
             {faire(A::LancerArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, line editor"),
              voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .ignorant({SIGTTIN, SIGTTOU}),
    Scenario{"started with & and SIGTTIN and SIGTTOU blocked, then fg and a key",
             {faire(A::LancerArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, line editor"),
              voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .bloquant({SIGTTIN, SIGTTOU}),
    // Only SIGCONT tells the wait it was continued after a stop it could
    // not catch; ignoring SIGCONT does not change that it continues.
    Scenario{"started with SIGCONT ignored: SIGSTOP, fg and a key",
             {voir(A::Lancer, "one-key"), envoyer(SIGSTOP),
              voir(A::Attendre, "stopped by SIGSTOP, one-key"), voir(A::PremierPlan, "one-key"),
              taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .ignorant({SIGCONT}),
    Scenario{"SIGHUP under nohup, then a key",
             {voir(A::Lancer, "one-key"), envoyer(SIGHUP), taper("a"),
              voir(A::Attendre, "exit 0, normal")}}
        .ignorant({SIGHUP}),
    // What is typed behind the key reaches the shell whole and in order: the
    // rest of a paste, and a command line typed ahead while the shell ran
    // `sleep` before the demo (with the shell's normal settings, which turn
    // its Enter into a line feed).
    {"a paste of abc during the wait",
     {voir(A::Lancer, "one-key"), taper("abc"), voir(A::Attendre, "exit 0, normal"),
      voir(A::Reste, "left for the shell: 'bc'")}},
    {"a paste of a command line during the wait",
     {voir(A::Lancer, "one-key"), taper("xecho pasted\r"), voir(A::Attendre, "exit 0, normal"),
      voir(A::Reste, "left for the shell: 'echo pasted\\xa'")}},
    {"a paste of accented letters and an emoji during the wait",
     {voir(A::Lancer, "one-key"), taper("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"),
      voir(A::Attendre, "exit 0, normal"),
      voir(A::Reste, "left for the shell: '\\xe2\\x82\\xac\\xf0\\x9f\\x98\\x80z'")}},
    {"a command line typed ahead during a sleep before the start",
     {taper("echo typed\r"), faire(A::LancerSeulement), voir(A::Attendre, "exit 0, normal"),
      voir(A::Reste, "left for the shell: 'cho typed\\xa'")}},
    // The job that started the wait ends first: the demo, blocked in its
    // read, must let the shell have the next key and the user's settings.
    {"the script that started it ends, then a key",
     {voir(A::LancerScript, "one-key"), finScript(0), voir(A::AttendreDemo, "demo ended, normal"),
      faire(A::Invite), taper("a"), voir(A::Reste, "left for the shell: 'a'")}},
    Scenario{"the script ends, a subreaper adopts the demo, then a key",
             {voir(A::LancerScript, "one-key"), finScript(0),
              voir(A::AttendreDemo, "demo exit 0, normal"), faire(A::Invite), taper("a"),
              voir(A::Reste, "left for the shell: 'a'")}}
        .recueilliParUnSousReaper(),
    {"the script that started it is killed, the shell takes the terminal, a key",
     {voir(A::LancerScript, "one-key"), finScript(SIGKILL), faire(A::Invite), taper("a"),
      voir(A::FinDemo, "demo ended"), voir(A::Reste, "left for the shell: 'a'")}},
    Scenario{"the script ends, the shell has the terminal but no mode of its own",
             {voir(A::LancerScript, "one-key"), faire(A::PrendreTerminal), finScript(0),
              voir(A::AttendreDemo, "demo ended, normal")}}
        .sauf(kQemuSansMasque),
    // The shell takes the terminal back and a key comes: the demo, which
    // was already waiting for a key, stops on its read (the script, forked
    // by the shell, ignores the stop signals as the shell does). The script
    // ends: its group, left without a shell, is told to end (SIGHUP) while
    // the shell holds the terminal, which must get the user's settings back,
    // unless the shell has set its own meanwhile.
    Scenario{"stopped in the background when the script that started it ends",
             {voir(A::LancerScript, "one-key"), faire(A::PrendreTerminal), taper("a"),
              voir(A::ArretDemo, "demo stopped, one-key"), finScript(0),
              voir(A::AttendreDemo, "demo ended, normal"),
              voir(A::Reste, "left for the shell: 'a'")}}
        .sauf(kQemuSansMasque),
    {"stopped in the background, the shell at its prompt when the script ends",
     {voir(A::LancerScript, "one-key"), faire(A::PrendreTerminal), taper("a"),
      voir(A::ArretDemo, "demo stopped, one-key"), faire(A::Invite), finScript(0),
      voir(A::AttendreDemo, "demo ended, line editor"), voir(A::Reste, "left for the shell: 'a'")}},
    // The same with a line editor whose mode differs from the one-key mode
    // in its local modes alone: the shell's mode stays.
    {"stopped, the script ends, the shell's mode near the one-key mode",
     {voir(A::LancerScript, "one-key"), faire(A::PrendreTerminal), taper("a"),
      voir(A::ArretDemo, "demo stopped, one-key"), faire(A::InviteAvecIsig), finScript(0),
      voir(A::AttendreDemo, "demo ended, line editor with ISIG"),
      voir(A::Reste, "left for the shell: 'a'")}},
    // A command that a script starts in its background (`sh -c 'vecteur-demo
    // & sleep 1'`, no job control) starts with SIGINT and SIGQUIT ignored.
    // The script may end at any moment, and a shell records the settings a
    // job leaves as its own: the demo returns at once and touches nothing.
    Scenario{"started in the background of a script, SIGINT and SIGQUIT ignored",
             {faire(A::LancerScriptSeulement), voir(A::AttendreDemo, "demo ended, normal"),
              taper("a"), finScript(0), faire(A::Invite),
              voir(A::Reste, "left for the shell: 'a'")}}
        .ignorant({SIGINT, SIGQUIT}),
    // Ignoring one of them is something else (a trap), and the demo waits.
    Scenario{"started with SIGINT ignored, then a key",
             {voir(A::Lancer, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .ignorant({SIGINT}),
    {"the script that started it ends at once, (vecteur-demo &)",
     {faire(A::LancerScriptBref), voir(A::AttendreDemo, "demo ended, normal"), faire(A::Invite),
      taper("a"), voir(A::Reste, "left for the shell: 'a'")}},
    Scenario{"the script that started it ends at once, the demo adopted by a subreaper",
             {faire(A::LancerScriptBref), voir(A::AttendreDemo, "demo exit 0, normal"),
              faire(A::Invite), taper("a"), voir(A::Reste, "left for the shell: 'a'")}}
        .recueilliParUnSousReaper(),
    // An orphaned group: the kernel neither stops it nor lets it read from
    // the background (EIO).
    {"orphaned, in the background: ends at once",
     {faire(A::LancerScriptOrphelinArrierePlan), voir(A::AttendreDemo, "demo ended, line editor")}},
    {"orphaned, in the foreground: kill -TSTP is discarded, the wait goes on",
     {voir(A::LancerScriptOrphelin, "one-key"), envoyer(SIGTSTP), voir(A::AttendreRepos, "one-key"),
      taper("a"), voir(A::AttendreDemo, "demo ended, normal")}},
#if defined(VECTEUR_DEMO_INJECTION_ECRITURE)
    // The shell takes the terminal back just as the stop's handler puts the
    // settings back: the kernel must stop the write (SIGTTOU), which it
    // does only if the handler unblocked SIGTTOU for it.
    Scenario{"Ctrl-Z while the shell takes the terminal back (injected)",
             {voir(A::Lancer, "one-key"), envoyer(SIGTSTP),
              voir(A::Attendre, "stopped by SIGTTOU, one-key")}}
        .avec(VECTEUR_DEMO_INJECTION_ECRITURE),
    // The same as the script that started the wait ends: the write from the
    // background fails (EIO, the group has no shell), and the settings are
    // then put back with SIGTTOU held, since they are still the wait's.
    // The same as the settings are put back after the key; continued in the
    // foreground with the terminal as the shell left it, the wait writes them
    // again.
    Scenario{"shell takes the terminal as the key's settings go back, fg (injected)",
             {voir(A::Lancer, "one-key"), taper("a"),
              voir(A::Attendre, "stopped by SIGTTOU, one-key"), faire(A::Reprendre),
              voir(A::Attendre, "exit 0, normal")}}
        .avec(VECTEUR_DEMO_INJECTION_ECRITURE),
    Scenario{"the script ends while the shell takes the terminal back (injected)",
             {voir(A::LancerScript, "one-key"), finScript(0),
              voir(A::AttendreDemo, "demo ended, normal")}}
        .avec(VECTEUR_DEMO_INJECTION_ECRITURE),
#endif
#if defined(VECTEUR_DEMO_INJECTION_SIGNAL)
    // kill -TTOU while the wait writes its one-key mode, when SIGTTOU is
    // let through for the kernel: the same stop as any other kill -TTOU.
    Scenario{"kill -TTOU during the write of the one-key mode, fg and a key (injected)",
             {faire(A::LancerSeulement), voir(A::Attendre, "stopped by SIGTTOU, normal"),
              voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .avec(VECTEUR_DEMO_INJECTION_SIGNAL),
#endif
#if defined(VECTEUR_DEMO_INJECTION_ATTENTE)
    // Ctrl-Z after the wait has seen it is in the foreground, before it
    // sleeps until a key: continued in the background, it must stop on
    // its read, not sleep there.
    Scenario{"Ctrl-Z just before the wait sleeps, bg, fg and a key (injected)",
             {faire(A::LancerSeulement), voir(A::Attendre, "stopped by SIGTSTP, normal"),
              faire(A::ArrierePlan), voir(A::Attendre, "stopped by SIGTTIN, normal"),
              voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .avec(VECTEUR_DEMO_INJECTION_ATTENTE),
#endif
#if defined(VECTEUR_DEMO_INJECTION_LECTURE)
    // The shell takes the terminal back and sets its own mode as the wait
    // reads the user's settings: the wait must stop on its read, and save the
    // user's settings once it is given the terminal.
    Scenario{"shell takes the terminal as the wait reads the settings (injected)",
             {faire(A::LancerSeulement), voir(A::Attendre, "stopped by SIGTTIN, line editor"),
              voir(A::PremierPlan, "one-key"), taper("a"), voir(A::Attendre, "exit 0, normal")}}
        .avec(VECTEUR_DEMO_INJECTION_LECTURE),
#endif
#if defined(VECTEUR_DEMO_INJECTION_LECTEUR)
    // Another reader of the terminal takes the key between the wait's sleep
    // and its read: the wait must neither end nor sleep in its read, where it
    // would take a key typed once the shell has the terminal back.
    Scenario{"another reader takes the key, then the shell the terminal (injected)",
             {voir(A::Lancer, "one-key"), taper("a"), voir(A::AttendreRepos, "one-key"),
              faire(A::Invite), taper("b"), voir(A::ArretDemo, "demo stopped, line editor"),
              voir(A::Reste, "left for the shell: 'b'")}}
        .avec(VECTEUR_DEMO_INJECTION_LECTEUR),
#endif
};

// How a failure and the test list show a scenario: by its name.
void PrintTo(const Scenario &scenario, std::ostream *flux) {
    *flux << scenario.nom;
}

// Each scenario is a test of its own, so that one failure hides no other.
class Travaux : public testing::TestWithParam<Scenario> {};

TEST_P(Travaux, Shell) {
    const Scenario &scenario = GetParam();
#if defined(VECTEUR_SOUS_QEMU)
    if (scenario.pasSousQemu != nullptr) {
        GTEST_SKIP() << scenario.pasSousQemu;
    }
#endif
    std::vector<std::string> attendu;
    for (const auto &etape : scenario.etapes) {
        if (!etape.attendu.empty()) {
            attendu.push_back(etape.attendu);
        }
    }
    EXPECT_EQ(jouer(scenario), attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, Travaux, testing::ValuesIn(kScenarios),
                         [](const auto &info) { return nomDeCas(info.param.nom); });

} // namespace
