// The demonstration program as a user runs it: the exact text on standard
// output, and exit status 0 whatever the arguments and whatever becomes of
// standard output. Each run is in a session without a terminal, where the
// final key wait has no console and returns at once.
#include "processus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The expected text is read from the fixture on the first call and kept in a static, so later
// comparisons share one copy.
const std::string &sortieAttendue() {
    static const std::string texte = processus::contenuFichier(VECTEUR_FIXTURES "/demo.txt");
    return texte;
}

// Redirects `fd` to /dev/null. `fd` must already be open: open() returns the lowest free number,
// so with `fd` closed, `nul` could be `fd` itself and the close would undo the redirection.
void versDevNull(int fd) {
    const int nul = open("/dev/null", O_RDWR);
    dup2(nul, fd);
    close(nul);
}

// Turns a raw wait status into words for failure messages. On Linux 256 gives "exit status 1" and
// 9 gives "killed by signal 9".
std::string decrire(int statut) {
    if (WIFEXITED(statut)) {
        return "exit status " + std::to_string(WEXITSTATUS(statut));
    }
    if (WIFSIGNALED(statut)) {
        return "killed by signal " + std::to_string(WTERMSIG(statut));
    }
    return "wait status " + std::to_string(statut);
}

// Runs the demo with its output in a pipe; returns the output and wait status.
std::pair<std::string, int> executer(const std::vector<std::string> &arguments) {
    int tube[2];
    EXPECT_EQ(pipe(tube), 0);
    const pid_t pid = processus::demarrer(VECTEUR_DEMO, arguments, [&] {
        versDevNull(0);
        dup2(tube[1], 1);
        close(tube[0]);
        close(tube[1]);
    });
    // The parent drops its write end before reading: while any copy of it is open, the pipe never
    // reaches end of file.
    close(tube[1]);
    // Reading comes before waiting, since a child that fills the pipe blocks in write and could
    // not exit until someone drains it.
    const std::string sortie = processus::lireTout(tube[0], 10s);
    close(tube[0]);
    const auto statut = processus::attendreFin(pid, 10s);
    if (!statut) {
        processus::tuer(pid);
        ADD_FAILURE() << "the demo did not end without a terminal";
        // On Linux -1 satisfies neither WIFEXITED nor WIFSIGNALED, so the caller's check fails too
        // and decrire prints "wait status -1".
        return {sortie, -1};
    }
    return {sortie, *statut};
}

TEST(Demonstration, EcritLeTexteExactEtSortAvecZero) {
    // An empty expected text would match a demo that prints nothing, so it stops the test here.
    ASSERT_FALSE(sortieAttendue().empty());
    const std::vector<std::vector<std::string>> listes = {
        {}, {"x"}, {"--help", "-v", "--version"}, {"", "deux mots", "v1=v2+v3"}};
    for (const auto &arguments : listes) {
        const auto [sortie, statut] = executer(arguments);
        EXPECT_EQ(sortie, sortieAttendue()) << arguments.size() << " argument(s)";
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << decrire(statut);
    }
}

TEST(Demonstration, SortieVersUnFichier) {
    std::string modele = (std::filesystem::temp_directory_path() / "vecteur-demo-XXXXXX").string();
    // mkstemp replaces the XXXXXX in place, so it needs the string's own writable buffer; `chemin`
    // stays valid as long as `modele` is left alone.
    char *chemin = modele.data();
    const int fd = mkstemp(chemin);
    ASSERT_GE(fd, 0);
    const pid_t pid = processus::demarrer(VECTEUR_DEMO, {}, [&] {
        versDevNull(0);
        dup2(fd, 1);
        close(fd);
    });
    close(fd);
    const auto statut = processus::attendreFin(pid, 10s);
    const std::string contenu = processus::contenuFichier(chemin);
    // Removed before the assertions, because a failing ASSERT returns at once and would leave the
    // file behind.
    static_cast<void>(std::remove(chemin));
    ASSERT_TRUE(statut.has_value()) << "the demo did not end";
    EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0) << decrire(*statut);
    EXPECT_EQ(contenu, sortieAttendue());
}

// Output errors are ignored: the status stays 0 and no signal ends the run.
TEST(Demonstration, SortAvecZeroQuandLaSortieEchoue) {
    struct Cas {
        const char *nom;
        std::function<void()> preparer;
    };
    int sansLecteur[2];
    ASSERT_EQ(pipe(sansLecteur), 0);
    // With the read end closed before any child starts, no process holds a reader, and a write
    // raises SIGPIPE or fails with EPIPE.
    close(sansLecteur[0]);
    const std::vector<Cas> cas = {
        {"device full",
         [] {
             versDevNull(0);
             // Opening /dev/full succeeds, but each write to it fails with ENOSPC.
             const int plein = open("/dev/full", O_WRONLY);
             dup2(plein, 1);
             close(plein);
         }},
        {"closed descriptor",
         [] {
             versDevNull(0);
             close(1);
         }},
        {"pipe without reader",
         [&] {
             versDevNull(0);
             dup2(sansLecteur[1], 1);
             close(sansLecteur[1]);
         }},
    };
    for (const auto &c : cas) {
        const pid_t pid = processus::demarrer(VECTEUR_DEMO, {}, c.preparer);
        const auto statut = processus::attendreFin(pid, 10s);
        if (!statut) {
            processus::tuer(pid);
            ADD_FAILURE() << c.nom << ": the demo did not end";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0)
            << c.nom << ": " << decrire(*statut);
    }
    // Kept open until the loop ends, because the last case duplicates this descriptor in its
    // child.
    close(sansLecteur[1]);
}

} // namespace
