// Starts a console program the way services, scheduled tasks and GUI tools do,
// with a console of its own that has no window (or with no console at all),
// and reports how it ended. Its standard handles are this launcher's own, so
// its output can be redirected and compared.
//
// usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]
// Prints "exit status N" and ends with N, or, when the program is still running
// after DELAI_MS, ends it and prints "still running" with status 124.
//
// usage: lanceur evenements LISTE QUAND DELAI_MS PROGRAMME [ARGUMENTS...]
// Starts the program in this launcher's own console, its output on a pipe, and
// sends it the console control events of LISTE (numbers joined by commas: 0
// Ctrl+C, 1 Ctrl+Break, 2 close, 5 logoff, 6 shutdown; "touche" types a key
// into the console instead), one after the other.
// QUAND says when the first one comes: "ecriture", while the program is still
// blocked writing its lines to the pipe, which is not read until then; or
// "attente", once its output has stopped and it still runs, that is, while it
// waits for a key. Prefixing LISTE with "sans-ctrl-c:" starts the program with
// Ctrl+C ignored, as CREATE_NEW_PROCESS_GROUP does. The program's output goes
// to this launcher's standard output; a report goes to standard error: the
// unread output when the first event came, after each event whether the
// program still runs DELAI_MS later or how it ended, and the console input
// mode before and after. Ends with 0 once the report is complete.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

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

std::wstring ligneDeCommande(int premier, int argc, wchar_t **argv) {
    std::wstring ligne;
    for (int i = premier; i < argc; ++i) {
        ligne += (i > premier ? L" " : L"") + entreGuillemets(argv[i]);
    }
    return ligne;
}

void rendreHeritable(HANDLE h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

bool demarrer(std::wstring ligne, DWORD options, HANDLE entree, HANDLE sortie, HANDLE erreur,
              PROCESS_INFORMATION &processus) {
    rendreHeritable(entree);
    rendreHeritable(sortie);
    rendreHeritable(erreur);
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = entree;
    demarrage.hStdOutput = sortie;
    demarrage.hStdError = erreur;
    if (CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, options, nullptr, nullptr,
                       &demarrage, &processus) == 0) {
        static_cast<void>(
            std::fprintf(stderr, "cannot start %ls: error %lu\n", ligne.c_str(), GetLastError()));
        return false;
    }
    CloseHandle(processus.hThread);
    return true;
}

int sansConsoleVisible(DWORD options, DWORD delai, const std::wstring &ligne) {
    PROCESS_INFORMATION processus{};
    if (!demarrer(ligne, options, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                  GetStdHandle(STD_ERROR_HANDLE), processus)) {
        return kEchec;
    }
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

// Sends a console control event the way Windows delivers one: a new thread of
// the program starts at kernelbase's CtrlRoutine with the event's number, and
// runs the program's handlers, then the default action. (Wine 8 fails
// GenerateConsoleCtrlEvent with error 6, so the launcher starts that thread
// itself.) kernelbase sits at the same address in every process, for the
// whole boot on Windows and always under Wine, so the launcher's own address
// of the routine is the program's too. Returns whether the thread ended (as
// it does with the program, when the event ends it) within DELAI ms.
bool envoyer(HANDLE processus, DWORD evenement, DWORD delai) {
    const HMODULE kernelbase = GetModuleHandleW(L"kernelbase.dll");
    const FARPROC routine =
        kernelbase == nullptr ? nullptr : GetProcAddress(kernelbase, "CtrlRoutine");
    if (routine == nullptr) {
        static_cast<void>(std::fputs("kernelbase has no CtrlRoutine\n", stderr));
        return false;
    }
    // Through a function type without parameters, the conversion that GCC
    // accepts as deliberate between unrelated function types.
    const auto debut =
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(routine));
    // The routine takes the event's number as its thread parameter.
    void *const numero = reinterpret_cast<void *>( // NOLINT(performance-no-int-to-ptr)
        static_cast<DWORD_PTR>(evenement));
    const HANDLE fil = CreateRemoteThread(processus, nullptr, 0, debut, numero, 0, nullptr);
    if (fil == nullptr) {
        static_cast<void>(
            std::fprintf(stderr, "cannot send event %lu: error %lu\n", evenement, GetLastError()));
        return false;
    }
    const bool rendu = WaitForSingleObject(fil, delai) == WAIT_OBJECT_0;
    CloseHandle(fil);
    if (!rendu) {
        static_cast<void>(
            std::fprintf(stderr, "event %lu: not handled after %lu ms\n", evenement, delai));
    }
    return rendu;
}

// Reads the program's output until its end, on a thread of its own, so that
// the launcher can watch the program meanwhile.
class Lecteur {
public:
    explicit Lecteur(HANDLE tuyau) : tuyau_(tuyau) {}
    Lecteur(const Lecteur &) = delete;
    Lecteur &operator=(const Lecteur &) = delete;
    ~Lecteur() {
        finir();
    }

    void commencer() {
        dernier_ = GetTickCount64();
        fil_ = std::thread([this] {
            char bloc[512];
            DWORD lus = 0;
            while (ReadFile(tuyau_, bloc, sizeof bloc, &lus, nullptr) != 0 && lus > 0) {
                texte_.append(bloc, lus);
                dernier_ = GetTickCount64();
            }
        });
    }

    bool commencee() const {
        return fil_.joinable();
    }

    // How long ago the last bytes came, in milliseconds.
    ULONGLONG silence() const {
        return GetTickCount64() - dernier_;
    }

    // Once the program has ended and its end of the pipe is closed.
    const std::string &finir() {
        if (fil_.joinable()) {
            fil_.join();
        }
        return texte_;
    }

private:
    HANDLE tuyau_;
    std::thread fil_;
    std::atomic<ULONGLONG> dernier_{0};
    std::string texte_;
};

// In a list of events, a key typed into the console instead.
constexpr DWORD kTouche = ~DWORD{0};

std::string nom(DWORD envoi) {
    return envoi == kTouche ? "key" : "event " + std::to_string(envoi);
}

// Types the letter k into the console, as a key press and its release.
bool taper(HANDLE console) {
    INPUT_RECORD touche[2]{};
    for (int i = 0; i < 2; ++i) {
        touche[i].EventType = KEY_EVENT;
        touche[i].Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
        touche[i].Event.KeyEvent.wRepeatCount = 1;
        touche[i].Event.KeyEvent.wVirtualKeyCode = 'K';
        touche[i].Event.KeyEvent.uChar.UnicodeChar = L'k';
    }
    DWORD ecrits = 0;
    if (WriteConsoleInputW(console, touche, 2, &ecrits) == 0 || ecrits != 2) {
        static_cast<void>(std::fprintf(stderr, "cannot type a key: error %lu\n", GetLastError()));
        return false;
    }
    return true;
}

DWORD modeEntree(HANDLE console) {
    DWORD mode = 0;
    return GetConsoleMode(console, &mode) != 0 ? mode : ~DWORD{0};
}

bool enCours(HANDLE processus, DWORD delai) {
    return WaitForSingleObject(processus, delai) == WAIT_TIMEOUT;
}

int evenements(const wchar_t *liste, const wchar_t *quand, DWORD delai, const std::wstring &ligne) {
    const wchar_t *const ignorer = L"sans-ctrl-c:";
    const bool sansCtrlC = std::wcsncmp(liste, ignorer, std::wcslen(ignorer)) == 0;
    if (sansCtrlC) {
        liste += std::wcslen(ignorer);
    }
    std::vector<DWORD> envois;
    for (const wchar_t *fin = liste; *liste != L'\0'; liste = fin + (*fin == L',' ? 1 : 0)) {
        const wchar_t *const touche = L"touche";
        if (std::wcsncmp(liste, touche, std::wcslen(touche)) == 0) {
            envois.push_back(kTouche);
            fin = liste + std::wcslen(touche);
        } else {
            wchar_t *nombre = nullptr;
            envois.push_back(static_cast<DWORD>(std::wcstoul(liste, &nombre, 10)));
            fin = nombre;
        }
        if (fin == liste || (*fin != L',' && *fin != L'\0')) {
            static_cast<void>(std::fputs("events: numbers or touche, joined by commas\n", stderr));
            return kEchec;
        }
    }
    const bool pendantEcriture = std::wcscmp(quand, L"ecriture") == 0;
    if (envois.empty() || (!pendantEcriture && std::wcscmp(quand, L"attente") != 0)) {
        static_cast<void>(std::fputs("want events and ecriture or attente\n", stderr));
        return kEchec;
    }

    // The console this launcher and the program share: it must be a console
    // one types into, or the program would not wait at all.
    const HANDLE console =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (GetConsoleWindow() == nullptr || console == INVALID_HANDLE_VALUE) {
        static_cast<void>(std::fputs("no console with a window to share\n", stderr));
        return kEchec;
    }
    const DWORD modeAvant = modeEntree(console);

    // A pipe that holds almost nothing: the program blocks on its first
    // lines until the launcher reads them.
    SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
    HANDLE lecture = nullptr;
    HANDLE ecriture = nullptr;
    if (CreatePipe(&lecture, &ecriture, &heritable, 1) == 0) {
        static_cast<void>(std::fprintf(stderr, "no pipe: error %lu\n", GetLastError()));
        return kEchec;
    }
    SetHandleInformation(lecture, HANDLE_FLAG_INHERIT, 0);
    if (sansCtrlC) {
        // Inherited by the program, as Windows does for a new process group.
        SetConsoleCtrlHandler(nullptr, TRUE);
    }
    PROCESS_INFORMATION processus{};
    const bool demarre = demarrer(ligne, 0, GetStdHandle(STD_INPUT_HANDLE), ecriture,
                                  GetStdHandle(STD_ERROR_HANDLE), processus);
    CloseHandle(ecriture);
    if (!demarre) {
        CloseHandle(lecture);
        return kEchec;
    }

    Lecteur lecteur(lecture);
    // How long the output must have stopped, and the longest wait for that, as
    // a slow machine may take a while to start the program under Wine.
    constexpr DWORD kCalme = 1000;
    const ULONGLONG limite = GetTickCount64() + 60000;
    if (pendantEcriture) {
        DWORD enAttente = 0;
        while (enAttente == 0 && GetTickCount64() < limite && enCours(processus.hProcess, 50)) {
            PeekNamedPipe(lecture, nullptr, 0, nullptr, &enAttente, nullptr);
        }
        // Once it has begun: time enough to write everything, were the pipe
        // not full.
        Sleep(kCalme);
        PeekNamedPipe(lecture, nullptr, 0, nullptr, &enAttente, nullptr);
        static_cast<void>(std::fprintf(stderr, "first event with %lu bytes unread\n", enAttente));
    } else {
        lecteur.commencer();
        while (lecteur.silence() < kCalme && GetTickCount64() < limite &&
               enCours(processus.hProcess, 100)) {
        }
        static_cast<void>(std::fputs("first event once the output stopped\n", stderr));
    }

    bool fini = !enCours(processus.hProcess, 0);
    for (std::size_t i = 0; i < envois.size() && !fini; ++i) {
        if (envois[i] == kTouche ? !taper(console)
                                 : !envoyer(processus.hProcess, envois[i], delai)) {
            break;
        }
        if (pendantEcriture && i == 0) {
            lecteur.commencer();
        }
        fini = !enCours(processus.hProcess, delai);
        if (fini) {
            DWORD statut = 0;
            GetExitCodeProcess(processus.hProcess, &statut);
            static_cast<void>(
                std::fprintf(stderr, "%s: exit status %lu\n", nom(envois[i]).c_str(), statut));
        } else {
            static_cast<void>(std::fprintf(stderr, "%s: still running after %lu ms\n",
                                           nom(envois[i]).c_str(), delai));
        }
    }
    if (!fini) {
        static_cast<void>(std::fputs("ended by the launcher\n", stderr));
        TerminateProcess(processus.hProcess, kToujoursEnCours);
        WaitForSingleObject(processus.hProcess, INFINITE);
    }
    if (pendantEcriture && !lecteur.commencee()) {
        lecteur.commencer();
    }
    const std::string &texte = lecteur.finir();
    DWORD ecrits = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), texte.data(), static_cast<DWORD>(texte.size()),
              &ecrits, nullptr);
    static_cast<void>(std::fprintf(stderr, "input mode before 0x%lx, after 0x%lx\n", modeAvant,
                                   modeEntree(console)));
    CloseHandle(lecture);
    CloseHandle(processus.hProcess);
    CloseHandle(console);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if ((mode == L"sans-fenetre" || mode == L"sans-console") && argc >= 4) {
        const DWORD delai = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
        return sansConsoleVisible(mode == L"sans-fenetre" ? CREATE_NO_WINDOW : DETACHED_PROCESS,
                                  delai, ligneDeCommande(3, argc, argv));
    }
    if (mode == L"evenements" && argc >= 6) {
        const DWORD delai = static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10));
        return evenements(argv[2], argv[3], delai, ligneDeCommande(5, argc, argv));
    }
    static_cast<void>(
        std::fputs("usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]\n"
                   "       lanceur evenements LISTE ecriture|attente DELAI_MS PROGRAMME "
                   "[ARGUMENTS...]\n",
                   stderr));
    return kEchec;
}
