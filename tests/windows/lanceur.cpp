// Starts a console program the way services, scheduled tasks and GUI tools do,
// with a console of its own that has no window (or with no console at all),
// and reports how it ended. Its standard handles are this launcher's own, so
// its output can be redirected and compared.
//
// usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]
// Prints "exit status N" and ends with N, or, when the program is still running
// after DELAI_MS, ends it and prints "still running" with status 124.
//
// usage: lanceur bureau
// Prints "desktop ready" once Wine's session has its desktop, then holds the
// session until its standard input ends.
//
// usage: lanceur evenements LISTE QUAND DELAI_MS PROGRAMME [ARGUMENTS...]
// Starts the program in this launcher's own console, its output on a pipe, and
// takes the steps of LISTE, joined by commas, one after the other: a console
// control event by its number (0 Ctrl+C, 1 Ctrl+Break, 2 close, 5 logoff,
// 6 shutdown); "touches=" and UTF-16 units in hexadecimal joined by "+", each
// typed as a key press and release, all in one write as a paste brings them;
// "ctrl+c", Ctrl+C typed as a key; "modificateurs", Shift, Ctrl and Alt each
// pressed and released alone; "terminer", TerminateProcess as taskkill /F
// does. Prefixing LISTE with "sans-ctrl-c:" starts the program with Ctrl+C
// ignored, as CREATE_NEW_PROCESS_GROUP does.
// QUAND says when the first step comes: "suspendu", to the program started
// suspended, which runs once that step's event has been handled; "demarrage",
// as soon as it is started; "ecriture", while it is blocked writing its lines
// to the pipe, which is read from that step on; "ecriture-non-lue" likewise,
// the pipe read only once the program has ended; "attente", once the console
// input mode has changed, that is, while the program waits for a key.
// The program's output goes to this launcher's standard output; a report goes
// to standard error: when the first step came, after each step whether the
// program still runs DELAI_MS later or how it ended, the console input mode
// before and after, and the key presses left in the console's input. Ends
// with 0 once the report is complete.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <utility>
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
    return true;
}

int sansConsoleVisible(DWORD options, DWORD delai, const std::wstring &ligne) {
    PROCESS_INFORMATION processus{};
    if (!demarrer(ligne, options, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                  GetStdHandle(STD_ERROR_HANDLE), processus)) {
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

// Sends a console control event the way Windows delivers one: a new thread of
// the program starts at kernelbase's CtrlRoutine with the event's number, and
// runs the program's handlers, then the default action. (Wine 8's
// GenerateConsoleCtrlEvent sends Ctrl+C but fails Ctrl+Break with error 6,
// and sends to every process of the console, so the launcher starts that
// thread itself, for every event.) kernelbase sits at the same address in every process, for the
// whole boot on Windows and always under Wine, so the launcher's own address
// of the routine is the program's too. Returns the thread, which ends once
// the handlers have returned, or with the program when the event ends it.
HANDLE envoyer(HANDLE processus, DWORD evenement) {
    const HMODULE kernelbase = GetModuleHandleW(L"kernelbase.dll");
    const FARPROC routine =
        kernelbase == nullptr ? nullptr : GetProcAddress(kernelbase, "CtrlRoutine");
    if (routine == nullptr) {
        static_cast<void>(std::fputs("kernelbase has no CtrlRoutine\n", stderr));
        return nullptr;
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
    }
    return fil;
}

// Whether the event's thread ended within DELAI ms.
bool traite(HANDLE fil, DWORD evenement, DWORD delai) {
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
        if (fil_.joinable()) {
            return;
        }
        fil_ = std::thread([this] {
            char bloc[512];
            DWORD lus = 0;
            while (ReadFile(tuyau_, bloc, sizeof bloc, &lus, nullptr) != 0 && lus > 0) {
                texte_.append(bloc, lus);
            }
        });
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
    std::string texte_;
};

// One step of a list: a console control event, keys typed into the console,
// or the program ended from outside.
struct Envoi {
    enum Sorte { kEvenement, kTouches, kTerminer } sorte;
    DWORD evenement;
    std::vector<INPUT_RECORD> touches;
    std::string nom;
};

// A key pressed and released, with the character it types (0 for none).
void appuyer(std::vector<INPUT_RECORD> &touches, WORD virtuelle, WORD balayage, wchar_t caractere,
             DWORD etat) {
    for (const BOOL enfoncee : {TRUE, FALSE}) {
        INPUT_RECORD touche{};
        touche.EventType = KEY_EVENT;
        touche.Event.KeyEvent.bKeyDown = enfoncee;
        touche.Event.KeyEvent.wRepeatCount = 1;
        touche.Event.KeyEvent.wVirtualKeyCode = virtuelle;
        touche.Event.KeyEvent.wVirtualScanCode = balayage;
        touche.Event.KeyEvent.uChar.UnicodeChar = caractere;
        touche.Event.KeyEvent.dwControlKeyState = etat;
        touches.push_back(touche);
    }
}

// One step of LISTE, or false when it is none.
bool lireEnvoi(const std::wstring &mot, Envoi &envoi) {
    envoi = Envoi{Envoi::kTouches, 0, {}, std::string(mot.begin(), mot.end())};
    const std::wstring touches = L"touches=";
    if (mot == L"terminer") {
        envoi.sorte = Envoi::kTerminer;
    } else if (mot == L"ctrl+c") {
        appuyer(envoi.touches, 'C', 0x2E, L'\x03', LEFT_CTRL_PRESSED);
    } else if (mot == L"modificateurs") {
        appuyer(envoi.touches, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED);
        appuyer(envoi.touches, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED);
        appuyer(envoi.touches, VK_MENU, 0x38, 0, LEFT_ALT_PRESSED);
    } else if (mot.compare(0, touches.size(), touches) == 0) {
        // UTF-16 code units in hexadecimal, joined by '+', each a key press
        // and release, all in one write as a paste brings them.
        for (std::size_t debut = touches.size(); debut <= mot.size();) {
            std::size_t fin = mot.find(L'+', debut);
            fin = fin == std::wstring::npos ? mot.size() : fin;
            wchar_t *reste = nullptr;
            const std::wstring unite = mot.substr(debut, fin - debut);
            const auto c = static_cast<wchar_t>(std::wcstoul(unite.c_str(), &reste, 16));
            if (unite.empty() || *reste != L'\0') {
                return false;
            }
            // Letters on their own key, anything else as Windows sends a
            // character that no key of the layout has.
            const bool lettre = c >= L'a' && c <= L'z';
            appuyer(envoi.touches, lettre ? static_cast<WORD>(c - L'a' + 'A') : VK_PACKET, 0, c, 0);
            debut = fin + 1;
        }
    } else {
        wchar_t *reste = nullptr;
        envoi.sorte = Envoi::kEvenement;
        envoi.evenement = static_cast<DWORD>(std::wcstoul(mot.c_str(), &reste, 10));
        envoi.nom = "event " + envoi.nom;
        return !mot.empty() && *reste == L'\0';
    }
    return true;
}

bool taper(HANDLE console, const std::vector<INPUT_RECORD> &touches) {
    DWORD ecrits = 0;
    const auto nombre = static_cast<DWORD>(touches.size());
    if (WriteConsoleInputW(console, touches.data(), nombre, &ecrits) == 0 || ecrits != nombre) {
        static_cast<void>(std::fprintf(stderr, "cannot type keys: error %lu\n", GetLastError()));
        return false;
    }
    return true;
}

// The key presses left in the console's input, which the next program to
// read it gets: each character as its UTF-16 unit in hexadecimal, a key
// without one as its virtual key code. Reading them empties the input.
std::string restes(HANDLE console) {
    std::string texte;
    DWORD nombre = 0;
    INPUT_RECORD lu{};
    DWORD lus = 0;
    while (GetNumberOfConsoleInputEvents(console, &nombre) != 0 && nombre > 0 &&
           ReadConsoleInputW(console, &lu, 1, &lus) != 0 && lus == 1) {
        if (lu.EventType != KEY_EVENT || lu.Event.KeyEvent.bKeyDown == 0) {
            continue;
        }
        char mot[16];
        const KEY_EVENT_RECORD &touche = lu.Event.KeyEvent;
        if (touche.uChar.UnicodeChar != 0) {
            static_cast<void>(std::snprintf(mot, sizeof mot, " %04x",
                                            static_cast<unsigned>(touche.uChar.UnicodeChar)));
        } else {
            static_cast<void>(std::snprintf(mot, sizeof mot, " vk%02x",
                                            static_cast<unsigned>(touche.wVirtualKeyCode)));
        }
        texte += mot;
    }
    return texte.empty() ? " nothing" : texte;
}

DWORD modeEntree(HANDLE console) {
    DWORD mode = 0;
    return GetConsoleMode(console, &mode) != 0 ? mode : ~DWORD{0};
}

bool enCours(HANDLE processus, DWORD delai) {
    return WaitForSingleObject(processus, delai) == WAIT_TIMEOUT;
}

// When the first step of the list comes.
enum class Quand { kSuspendu, kDemarrage, kEcriture, kEcritureNonLue, kAttente };

bool lireQuand(const std::wstring &mot, Quand &quand) {
    const std::pair<const wchar_t *, Quand> noms[] = {
        {L"suspendu", Quand::kSuspendu}, {L"demarrage", Quand::kDemarrage},
        {L"ecriture", Quand::kEcriture}, {L"ecriture-non-lue", Quand::kEcritureNonLue},
        {L"attente", Quand::kAttente},
    };
    for (const auto &[nom, valeur] : noms) {
        if (mot == nom) {
            quand = valeur;
            return true;
        }
    }
    return false;
}

int evenements(const wchar_t *liste, const wchar_t *motQuand, DWORD delai,
               const std::wstring &ligne) {
    const wchar_t *const ignorer = L"sans-ctrl-c:";
    const bool sansCtrlC = std::wcsncmp(liste, ignorer, std::wcslen(ignorer)) == 0;
    if (sansCtrlC) {
        liste += std::wcslen(ignorer);
    }
    std::vector<Envoi> envois;
    for (std::wstring reste = liste; !reste.empty();) {
        const std::size_t virgule = reste.find(L',');
        Envoi envoi;
        if (!lireEnvoi(reste.substr(0, virgule), envoi)) {
            static_cast<void>(std::fputs("events: numbers, touches=HEX+HEX..., ctrl+c, "
                                         "modificateurs or terminer, joined by commas\n",
                                         stderr));
            return kEchec;
        }
        envois.push_back(envoi);
        reste = virgule == std::wstring::npos ? L"" : reste.substr(virgule + 1);
    }
    Quand quand = Quand::kAttente;
    if (envois.empty() || !lireQuand(motQuand, quand)) {
        static_cast<void>(std::fputs("want a list and suspendu, demarrage, ecriture, "
                                     "ecriture-non-lue or attente\n",
                                     stderr));
        return kEchec;
    }
    const bool pendantEcriture = quand == Quand::kEcriture || quand == Quand::kEcritureNonLue;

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
    const bool demarre = demarrer(ligne, quand == Quand::kSuspendu ? CREATE_SUSPENDED : 0,
                                  GetStdHandle(STD_INPUT_HANDLE), ecriture,
                                  GetStdHandle(STD_ERROR_HANDLE), processus);
    CloseHandle(ecriture);
    if (!demarre) {
        CloseHandle(lecture);
        return kEchec;
    }

    Lecteur lecteur(lecture);
    // The longest wait for the moment of the first step, as a slow machine may
    // take a while to start the program under Wine.
    const ULONGLONG limite = GetTickCount64() + 60000;
    if (pendantEcriture) {
        DWORD enAttente = 0;
        while (enAttente == 0 && GetTickCount64() < limite && enCours(processus.hProcess, 50)) {
            PeekNamedPipe(lecture, nullptr, 0, nullptr, &enAttente, nullptr);
        }
        // Once it has begun: time enough to write everything, were the pipe
        // not full.
        Sleep(1000);
        PeekNamedPipe(lecture, nullptr, 0, nullptr, &enAttente, nullptr);
        static_cast<void>(std::fprintf(stderr, "first event with %lu bytes unread\n", enAttente));
    } else {
        lecteur.commencer();
    }
    if (quand == Quand::kAttente) {
        // Only the wait changes the console's input mode: the key read sets
        // its own for as long as it reads.
        DWORD mode = modeAvant;
        while (mode == modeAvant && GetTickCount64() < limite && enCours(processus.hProcess, 10)) {
            mode = modeEntree(console);
        }
        static_cast<void>(
            std::fprintf(stderr, "first event once the input mode changed to 0x%lx\n", mode));
    } else if (quand == Quand::kSuspendu) {
        static_cast<void>(std::fputs("first event to the suspended start\n", stderr));
    } else if (quand == Quand::kDemarrage) {
        static_cast<void>(std::fputs("first event right after the start\n", stderr));
    }

    bool fini = !enCours(processus.hProcess, 0);
    for (std::size_t i = 0; i < envois.size() && !fini; ++i) {
        const Envoi &envoi = envois[i];
        HANDLE fil = nullptr;
        if (envoi.sorte == Envoi::kTerminer) {
            // As taskkill /F does.
            TerminateProcess(processus.hProcess, 1);
        } else if (envoi.sorte == Envoi::kTouches) {
            if (!taper(console, envoi.touches)) {
                break;
            }
        } else if ((fil = envoyer(processus.hProcess, envoi.evenement)) == nullptr) {
            break;
        }
        if (i == 0 && quand == Quand::kEcriture) {
            // Read from the moment the event is sent, whatever its handling.
            lecteur.commencer();
        }
        if (fil != nullptr && !traite(fil, envoi.evenement, delai)) {
            break;
        }
        if (i == 0 && quand == Quand::kSuspendu) {
            ResumeThread(processus.hThread);
        }
        fini = !enCours(processus.hProcess, delai);
        if (fini) {
            DWORD statut = 0;
            GetExitCodeProcess(processus.hProcess, &statut);
            static_cast<void>(
                std::fprintf(stderr, "%s: exit status %lu\n", envoi.nom.c_str(), statut));
        } else {
            static_cast<void>(
                std::fprintf(stderr, "%s: still running after %lu ms\n", envoi.nom.c_str(), delai));
        }
    }
    if (!fini) {
        static_cast<void>(std::fputs("ended by the launcher\n", stderr));
        TerminateProcess(processus.hProcess, kToujoursEnCours);
        WaitForSingleObject(processus.hProcess, INFINITE);
    }
    lecteur.commencer();
    const std::string &texte = lecteur.finir();
    DWORD ecrits = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), texte.data(), static_cast<DWORD>(texte.size()),
              &ecrits, nullptr);
    static_cast<void>(std::fprintf(stderr, "input mode before 0x%lx, after 0x%lx\n", modeAvant,
                                   modeEntree(console)));
    static_cast<void>(
        std::fprintf(stderr, "left in the console input:%s\n", restes(console).c_str()));
    CloseHandle(lecture);
    CloseHandle(processus.hThread);
    CloseHandle(processus.hProcess);
    CloseHandle(console);
    return 0;
}

// Brings up the desktop of Wine's session, then holds the session until this
// launcher's standard input ends. Wine starts the desktop (explorer.exe) for
// the first window a session asks for, and a program that asks while it is
// still starting may be given none: its console then has no window. Asked by
// this launcher alone, before the programs of a test start, the desktop is
// ready for them, and stays so while the session lasts.
int bureau() {
    if (GetDesktopWindow() == nullptr) {
        static_cast<void>(std::fputs("Wine's session has no desktop\n", stderr));
        return kEchec;
    }
    static_cast<void>(std::puts("desktop ready"));
    static_cast<void>(std::fflush(stdout));
    char octet = 0;
    DWORD lus = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &octet, 1, &lus, nullptr) != 0 && lus > 0) {
    }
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
    if (mode == L"bureau" && argc == 2) {
        return bureau();
    }
    if (mode == L"evenements" && argc >= 6) {
        const DWORD delai = static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10));
        return evenements(argv[2], argv[3], delai, ligneDeCommande(5, argc, argv));
    }
    static_cast<void>(
        std::fputs("usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]\n"
                   "       lanceur evenements LISTE ecriture|attente DELAI_MS PROGRAMME "
                   "[ARGUMENTS...]\n"
                   "       lanceur bureau\n",
                   stderr));
    return kEchec;
}
