// Running the demonstration program from a test (POSIX): spawned in a new
// session of its own, so that it never reaches the terminal the tests were
// started from, with its standard streams set as each test needs.
#ifndef VECTEUR_TESTS_PROCESSUS_H
#define VECTEUR_TESTS_PROCESSUS_H

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace processus {

// Starts `programme` with `arguments`. In the child, after setsid() and before
// exec, `preparer` sets up its descriptors; SIGPIPE is back to its default
// action whatever the test process does with it.
pid_t demarrer(const std::string &programme, const std::vector<std::string> &arguments,
               const std::function<void()> &preparer);

// The wait status once the process has ended; nothing if it is still running
// after `delai` (it is left running).
std::optional<int> attendreFin(pid_t pid, std::chrono::milliseconds delai);

// Ends a process that a failed test left running and reaps it.
void tuer(pid_t pid);

// Reads from `fd` until the text read so far ends with `fin`, the descriptor
// reaches end of file, or `delai` runs out; returns what was read.
std::string lire(int fd, const std::string &fin, std::chrono::milliseconds delai);

// Everything the descriptor offers within `delai`, until end of file.
std::string lireTout(int fd, std::chrono::milliseconds delai);

// What is still queued on the terminal `terminal`, that a shell would read
// next: read without waiting, whatever the line discipline holds, then the
// terminal is left with `reglages`.
std::string entreeEnAttente(int terminal, const termios &reglages);

// The bytes of a file, empty if it cannot be read.
std::string contenuFichier(const std::string &chemin);

// In a child process about to run the demo: every signal at its default
// action and none blocked, as an interactive shell starts a job, and no core
// file from the signals that dump one.
void commeUnJob();

// The fields of /proc/<pid>/status by name ("State", "SigPnd",
// "voluntary_ctxt_switches"), empty where the system has none.
std::map<std::string, std::string> statut(pid_t pid);

// Polls `condition` every millisecond until it holds, for at most `delai`;
// whether it held.
template <typename Condition> bool sousDelai(Condition condition, std::chrono::milliseconds delai) {
    const auto limite = std::chrono::steady_clock::now() + delai;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= limite) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace processus

#endif
