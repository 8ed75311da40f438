/*
 * Runs a program in a child process and observes it from outside: its end through waitpid, its
 * output through a descriptor, its state through /proc. The pid that demarrer returns goes to
 * attendreFin, then to tuer if the process is still running. Both reap the child, so once
 * attendreFin has given a status the pid must not go to tuer: the system may have reused it.
 */
#include "processus.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace processus {

using Horloge = std::chrono::steady_clock;

pid_t demarrer(const std::string &programme, const std::vector<std::string> &arguments,
               const std::function<void()> &preparer) {
    std::vector<std::string> tous{programme};
    tous.insert(tous.end(), arguments.begin(), arguments.end());
    // These pointers refer to the strings in tous, which must stay unchanged until exec.
    std::vector<char *> argv;
    argv.reserve(tous.size() + 1);
    for (auto &a : tous) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
        preparer();
        execv(programme.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    return pid;
}

std::optional<int> attendreFin(pid_t pid, std::chrono::milliseconds delai) {
    int statut = 0;
    pid_t fini = 0;
    // With WNOHANG, waitpid gives 0 while the child runs; an error (-1) also ends the polling, and
    // yields nothing.
    sousDelai([&] { return (fini = waitpid(pid, &statut, WNOHANG)) != 0; }, delai);
    return fini == pid ? std::optional<int>(statut) : std::nullopt;
}

void tuer(pid_t pid) {
    kill(pid, SIGKILL);
    int statut = 0;
    waitpid(pid, &statut, 0);
}

namespace {

std::string lireJusqua(int fd, const std::string *fin, std::chrono::milliseconds delai) {
    const auto limite = Horloge::now() + delai;
    std::string lu;
    for (;;) {
        // Only the end of the text is compared: if one read brings more bytes after fin, the loop
        // goes on until another ending matches or time runs out.
        if (fin != nullptr && lu.size() >= fin->size() &&
            lu.compare(lu.size() - fin->size(), fin->size(), *fin) == 0) {
            return lu;
        }
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
        if (reste.count() <= 0) {
            return lu;
        }
        pollfd attente{fd, POLLIN, 0};
        if (poll(&attente, 1, static_cast<int>(reste.count())) <= 0) {
            // A timeout or an interrupted poll goes back to the deadline check, which recomputes
            // the time left.
            continue;
        }
        char bloc[4096];
        const ssize_t n = read(fd, bloc, sizeof bloc);
        if (n <= 0) {
            return lu;
        }
        lu.append(bloc, static_cast<std::size_t>(n));
    }
}

} // namespace

std::string lire(int fd, const std::string &fin, std::chrono::milliseconds delai) {
    return lireJusqua(fd, &fin, delai);
}

std::string lireTout(int fd, std::chrono::milliseconds delai) {
    return lireJusqua(fd, nullptr, delai);
}

std::string entreeEnAttente(int terminal, const termios &reglages) {
    termios brut = reglages;
    // Leaving canonical mode makes an unfinished line readable; VMIN and VTIME at 0 make read
    // return 0 on an empty queue, which ends the loop.
    brut.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    brut.c_cc[VMIN] = 0;
    brut.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &brut);
    std::string reste;
    char bloc[256];
    ssize_t n = 0;
    while ((n = read(terminal, bloc, sizeof bloc)) > 0) {
        reste.append(bloc, static_cast<std::size_t>(n));
    }
    tcsetattr(terminal, TCSANOW, &reglages);
    return reste;
}

std::string contenuFichier(const std::string &chemin) {
    std::ifstream entree(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << entree.rdbuf();
    return texte.str();
}

void commeUnJob() {
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    // Ignored signals and the mask survive exec, hence both resets; the calls for SIGKILL and
    // SIGSTOP fail harmlessly.
    for (int s = 1; s < NSIG; ++s) {
        sigaction(s, &parDefaut, nullptr);
    }
    sigset_t aucun;
    sigemptyset(&aucun);
    sigprocmask(SIG_SETMASK, &aucun, nullptr);
    const rlimit sansCore{0, 0};
    setrlimit(RLIMIT_CORE, &sansCore);
}

std::map<std::string, std::string> statut(pid_t pid) {
    std::istringstream etat(contenuFichier("/proc/" + std::to_string(pid) + "/status"));
    std::map<std::string, std::string> champs;
    std::string ligne;
    while (std::getline(etat, ligne)) {
        const auto deuxPoints = ligne.find(':');
        if (deuxPoints != std::string::npos) {
            const auto valeur = ligne.find_first_not_of(" \t", deuxPoints + 1);
            champs[ligne.substr(0, deuxPoints)] =
                valeur == std::string::npos ? std::string() : ligne.substr(valeur);
        }
    }
    return champs;
}

} // namespace processus
