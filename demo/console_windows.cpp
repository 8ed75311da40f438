// Console access for the demonstration on Windows.
#include "console.h"

#include <conio.h>
#include <windows.h>

namespace {

// Where the run is, as seen by the console control handler, which Windows
// calls on a thread of its own. Ctrl+C or Ctrl+Break while the lines are being
// written lets them all be written, then skips the wait; during the wait it
// ends the program at once. Either way the exit status is 0, as after a key.
enum Etape : LONG { kEcriture, kFinDemandee, kAttente };
volatile LONG etape = kEcriture;

// The console's input mode from before the wait, which _getch changes while it
// reads and puts back only when it returns. The main thread, opened as the
// program loads: the handler stops it before it decides anything. Both
// handles stay open to the end: the handler may still use them after the wait.
HANDLE entreeConsole = INVALID_HANDLE_VALUE;
DWORD modeUtilisateur = 0;
HANDLE filPrincipal = nullptr;

// Ends the program from the handler's thread. The main thread is stopped
// first, and waited for (GetThreadContext returns once it has stopped): from
// then on the stage cannot change, so what it says holds until the end. In
// the wait, _getch may have set its own mode (or be about to): the user's is
// put back. Before the wait, the main thread will never reach it.
// Not through ExitProcess, which stops the main thread wherever it is and then
// has the C runtime flush standard output: a line the main thread was writing
// at that moment (blocked on a full pipe, say) is still in the buffer and
// would come out a second time, or block that flush for good on a pipe that no
// one reads. TerminateProcess runs nothing more in the process; what the main
// thread had not finished writing is not written.
void finir(UINT statut) {
    SuspendThread(filPrincipal);
    CONTEXT contexte{};
    contexte.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(filPrincipal, &contexte);
    if (etape == kAttente) {
        SetConsoleMode(entreeConsole, modeUtilisateur);
    }
    TerminateProcess(GetCurrentProcess(), statut);
}

BOOL WINAPI surControle(DWORD evenement) {
    if (evenement != CTRL_C_EVENT && evenement != CTRL_BREAK_EVENT) {
        // Closing the window, logging off, shutting down: the program ends
        // with the status Windows gives any console program then.
        finir(STATUS_CONTROL_C_EXIT);
    }
    if (InterlockedCompareExchange(&etape, kFinDemandee, kEcriture) == kAttente) {
        // The main thread is inside _getch and writes nothing any more.
        finir(0);
    }
    return TRUE;
}

// Installs the handler as the system loads the program, before its entry
// point and before any thread of it runs code of its own: the thread Windows
// starts for a console control event too, even in a process started
// suspended, waits for the loader, which calls the executable's TLS callbacks
// first. A process started with Ctrl+C ignored (CREATE_NEW_PROCESS_GROUP, for
// one) keeps ignoring it: Windows then gives Ctrl+C to no handler.
void NTAPI auChargement(PVOID, DWORD raison, PVOID) {
    if (raison == DLL_PROCESS_ATTACH) {
        // The loader runs this on the main thread.
        filPrincipal =
            OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, GetCurrentThreadId());
        SetConsoleCtrlHandler(surControle, TRUE);
    }
}

} // namespace

// The loader calls the pointers between the C runtime's .CRT$XLA and .CRT$XLZ;
// the linker keeps them through the TLS directory the runtime brings.
#ifdef _MSC_VER
#ifdef _M_IX86
#pragma comment(linker, "/INCLUDE:__tls_used")
#pragma comment(linker, "/INCLUDE:_vecteurAuChargement")
#else
#pragma comment(linker, "/INCLUDE:_tls_used")
#pragma comment(linker, "/INCLUDE:vecteurAuChargement")
#endif
#pragma section(".CRT$XLB", read)
extern "C" __declspec(allocate(".CRT$XLB")) const PIMAGE_TLS_CALLBACK vecteurAuChargement =
    auChargement;
#else
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK vecteurAuChargement = auChargement;
#endif

// On Windows a write to a pipe whose reader has gone already fails with an
// error, and the control handler is in place from the start: nothing to do.
void preparerSortie() {}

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
    // The mode must be known before the handler may use it.
    if (GetConsoleMode(entreeConsole, &modeUtilisateur) != 0 &&
        InterlockedCompareExchange(&etape, kAttente, kEcriture) == kEcriture) {
        static_cast<void>(_getch());
        // From here a control event leaves the ending to main, as a key did.
        InterlockedExchange(&etape, kFinDemandee);
    }
}
