// Fault injection for the Windows key wait's ending (linked with
// -Wl,--wrap=__imp_TerminateProcess): the program is slow to end at its two
// moments. The console control handler's TerminateProcess comes two seconds
// late, as if its thread lost the processor just before, which leaves the
// main thread that long to reach the wait if it still can. And once the key
// is read, the program is held on its way out (a function of atexit that
// never returns), where a late console event finds it.
#include <windows.h>

#include <cstdlib>

namespace {

// The two names are the ones GNU ld's --wrap links to, for the import's
// pointer through which the program calls TerminateProcess.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" decltype(&TerminateProcess) __real___imp_TerminateProcess;

BOOL WINAPI terminerTard(HANDLE processus, UINT statut) {
    Sleep(2000);
    return __real___imp_TerminateProcess(processus, statut);
}

void tenir() {
    Sleep(INFINITE);
}

const int enregistre = std::atexit(tenir);

} // namespace

extern "C" {
// NOLINTNEXTLINE(bugprone-reserved-identifier)
decltype(&TerminateProcess) __wrap___imp_TerminateProcess = terminerTard;
}
