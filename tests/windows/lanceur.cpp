// Starts a console program the way services, scheduled tasks and GUI tools do,
// with a console of its own that has no window (or with no console at all),
// and reports how it ended. Its standard handles are this launcher's own, so
// its output can be redirected and compared.
//
// usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]
// Prints "exit status N" and ends with N, or, when the program is still running
// after DELAI_MS, ends it and prints "still running" with status 124.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr int kEchec = 125;
constexpr int kToujoursEnCours = 124;

// One argument quoted the way CommandLineToArgvW and the C runtime split them.
std::wstring entreGuillemets(const wchar_t *argument) {
    std::wstring resultat = L"\"";
    std::size_t barres = 0;
    for (const wchar_t *c = argument; *c != L'\0'; ++c) {
        if (*c == L'\\') {
            ++barres;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        resultat.append(*c == L'"' ? 2 * barres + 1 : barres, L'\\');
        barres = 0;
        resultat += *c;
    }
    resultat.append(2 * barres, L'\\');
    resultat += L'"';
    return resultat;
}

void rendreHeritable(DWORD quel) {
    const HANDLE h = GetStdHandle(quel);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 4) {
        static_cast<void>(std::fputs(
            "usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]\n",
            stderr));
        return kEchec;
    }
    DWORD options = 0;
    if (std::wcscmp(argv[1], L"sans-fenetre") == 0) {
        options = CREATE_NO_WINDOW;
    } else if (std::wcscmp(argv[1], L"sans-console") == 0) {
        options = DETACHED_PROCESS;
    } else {
        static_cast<void>(std::fprintf(stderr, "unknown mode %ls\n", argv[1]));
        return kEchec;
    }
    const DWORD delai = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));

    std::wstring ligne;
    for (int i = 3; i < argc; ++i) {
        ligne += (i > 3 ? L" " : L"") + entreGuillemets(argv[i]);
    }

    rendreHeritable(STD_INPUT_HANDLE);
    rendreHeritable(STD_OUTPUT_HANDLE);
    rendreHeritable(STD_ERROR_HANDLE);
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    demarrage.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    demarrage.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION processus{};
    if (CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, options, nullptr, nullptr,
                       &demarrage, &processus) == 0) {
        static_cast<void>(
            std::fprintf(stderr, "cannot start %ls: error %lu\n", argv[3], GetLastError()));
        return kEchec;
    }
    CloseHandle(processus.hThread);

    int resultat = kEchec;
    const DWORD attente = WaitForSingleObject(processus.hProcess, delai);
    if (attente == WAIT_TIMEOUT) {
        static_cast<void>(
            std::fprintf(stderr, "still running after %lu ms: ended by the launcher\n", delai));
        TerminateProcess(processus.hProcess, kToujoursEnCours);
        WaitForSingleObject(processus.hProcess, INFINITE);
        resultat = kToujoursEnCours;
    } else if (attente == WAIT_OBJECT_0) {
        DWORD statut = 0;
        GetExitCodeProcess(processus.hProcess, &statut);
        static_cast<void>(std::fprintf(stderr, "exit status %lu\n", statut));
        resultat = static_cast<int>(statut);
    } else {
        static_cast<void>(std::fprintf(stderr, "wait failed: error %lu\n", GetLastError()));
    }
    CloseHandle(processus.hProcess);
    return resultat;
}
