// Starts a console program the way services, scheduled tasks and GUI tools do,
// with a console of its own that has no window (or with no console at all),
// and reports how it ended. Its standard handles are this launcher's own, so
// its output can be redirected and compared. It also holds Wine's session for
// the tests that need a desktop, and runs the table of console events and keys
// sent to the demo in the console they share.
//
// usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]
// Prints "exit status N" and ends with N, or, when the program is still running
// after DELAI_MS, ends it and prints "still running" with status 124.
//
// usage: lanceur bureau
// Prints "desktop ready" once Wine's session has its desktop, then holds the
// session until its standard input ends.
//
// usage: lanceur cas
// Prints the names of the table's rows, one a line, in order.
//
// usage: lanceur cas N FIXTURE PROGRAMME PROGRAMME_LENT
// Runs row N (from 0): starts PROGRAMME (PROGRAMME_LENT for the rows of the
// program slow to end) in this launcher's own console, its output on a pipe,
// takes the row's steps at the row's moment, and compares what each step gave,
// the console input mode before and after, the keys left in the console's
// input and the output with what the row wants, FIXTURE being the text
// written, its line ends LF. Prints one line, the row's name and its verdict,
// and ends with 0 if the row passed, 1 if it failed, 125 if it could not run.
#include <windows.h>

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

// One step of a row: a console control event, keys typed into the console, or
// the program ended from outside.
struct Etape {
    enum Sorte { kEvenement, kCollage, kToucheCtrlC, kModificateurs, kTerminer } sorte;
    // The event's number (kEvenement).
    DWORD evenement;
    // UTF-16 units, each typed as a key press and release, all in one write
    // as a paste brings them (kCollage).
    const wchar_t *texte;
    // How the verdict names it.
    const char *nom;
};

constexpr Etape kCtrlC{Etape::kEvenement, CTRL_C_EVENT, nullptr, "Ctrl+C"};
constexpr Etape kCtrlBreak{Etape::kEvenement, CTRL_BREAK_EVENT, nullptr, "Ctrl+Break"};
constexpr Etape kFermer{Etape::kEvenement, CTRL_CLOSE_EVENT, nullptr, "close"};
constexpr Etape kDeconnexion{Etape::kEvenement, CTRL_LOGOFF_EVENT, nullptr, "logoff"};
constexpr Etape kArret{Etape::kEvenement, CTRL_SHUTDOWN_EVENT, nullptr, "shutdown"};
constexpr Etape kK{Etape::kCollage, 0, L"k", "key k"};
constexpr Etape kCollerAbc{Etape::kCollage, 0, L"abc", "paste of abc"};
constexpr Etape kCollerEmoji{Etape::kCollage, 0, L"\xd83d\xde00", "paste of U+1F600"};
// Ctrl+C typed as a key.
constexpr Etape kToucheCtrlC{Etape::kToucheCtrlC, 0, nullptr, "Ctrl+C key"};
// Shift, Ctrl and Alt each pressed and released alone.
constexpr Etape kModificateurs{Etape::kModificateurs, 0, nullptr, "Shift, Ctrl, Alt"};
// As taskkill /F does.
constexpr Etape kTerminer{Etape::kTerminer, 0, nullptr, "TerminateProcess"};

// How long the program must go on running after a step to count as still
// running, and the longest it may take to end after one: ample on a loaded
// machine.
constexpr DWORD kDelai = 5000;

// What a step must give: the program still running kDelai ms later, or ended
// with that status.
struct Issue {
    bool enCours;
    DWORD statut;
};

// Ctrl+C and Ctrl+Break end the program with status 0, at once during the
// wait, and after all its lines before it (at the start too, in a process
// started suspended). Closing the console, logging off and shutting down end
// it with the status Windows gives then. TerminateProcess gives the status
// taskkill /F gives.
constexpr Issue kAttend{true, 0};
constexpr Issue kFin{false, 0};
constexpr Issue kFinSysteme{false, STATUS_CONTROL_C_EXIT};
constexpr Issue kTue{false, 1};

struct Pas {
    Etape etape;
    Issue issue;
};

// How the program starts: the demo; the demo with Ctrl+C ignored, as
// CREATE_NEW_PROCESS_GROUP does; the demo slow to end (injection_fin.cpp),
// the second program of the command line.
enum Depart { kDemo, kSansCtrlC, kLent };

// When the first step comes: to the program started suspended, which runs
// once that step's event has been handled; as soon as it is started; while it
// is blocked writing its lines to the pipe, which is read from that step on;
// likewise, the pipe read only once the program has ended; once the console
// input mode has changed, that is, while the program waits for a key.
enum Quand { kSuspendu, kDemarrage, kEcriture, kNonLue, kAttente };

// What the program must have written: the whole text, or, when it is ended
// while blocked on the pipe, the text up to where the reader stopped, each
// byte once (the line it was blocked on may be cut, never written twice).
enum Ecrit { kTout, kDebut };

// The console input mode while the program waits: _getch reads with every
// flag off (no line input, no echo, no Ctrl+C as an event).
constexpr DWORD kModeAttente = 0;
// The input mode a row wants after the run: the one from before, or another.
constexpr DWORD kModeAvant = ~DWORD{0};

struct Cas {
    const char *nom;
    Depart depart;
    Quand quand;
    std::vector<Pas> pas;
    Ecrit ecrit;
    // What stays in the console input for the next program, as UTF-16 units.
    const wchar_t *reste;
    DWORD modeApres;
};

// The steps of a row, each with what it must give.
std::vector<Pas> pas(const Etape &etape, const Issue &issue) {
    return {{etape, issue}};
}

std::vector<Pas> pas(const Etape &premiere, const Issue &issue, const Etape &seconde,
                     const Issue &suite) {
    return {{premiere, issue}, {seconde, suite}};
}

// The rows: name, start, when the first step comes, the steps, the text
// written, what is left in the console input, the input mode after.
const Cas kCas[] = {
    {"Ctrl+Break during the wait", kDemo, kAttente, pas(kCtrlBreak, kFin), kTout, L"", kModeAvant},
    {"Ctrl+C during the wait", kDemo, kAttente, pas(kCtrlC, kFin), kTout, L"", kModeAvant},
    {"Ctrl+C while writing", kDemo, kEcriture, pas(kCtrlC, kFin), kTout, L"", kModeAvant},
    {"Ctrl+Break while writing", kDemo, kEcriture, pas(kCtrlBreak, kFin), kTout, L"", kModeAvant},
    // Before the program's first line: the handler is there from the load.
    {"Ctrl+C to a suspended start", kDemo, kSuspendu, pas(kCtrlC, kFin), kTout, L"", kModeAvant},
    {"Ctrl+Break to a suspended start", kDemo, kSuspendu, pas(kCtrlBreak, kFin), kTout, L"",
     kModeAvant},
    {"Ctrl+C right after the start", kDemo, kDemarrage, pas(kCtrlC, kFin), kTout, L"", kModeAvant},
    {"Ctrl+Break right after the start", kDemo, kDemarrage, pas(kCtrlBreak, kFin), kTout, L"",
     kModeAvant},
    {"Ctrl+C ignored at start", kSansCtrlC, kAttente, pas(kCtrlC, kAttend, kK, kFin), kTout, L"",
     kModeAvant},
    {"close during the wait", kDemo, kAttente, pas(kFermer, kFinSysteme), kTout, L"", kModeAvant},
    {"logoff during the wait", kDemo, kAttente, pas(kDeconnexion, kFinSysteme), kTout, L"",
     kModeAvant},
    {"shutdown during the wait", kDemo, kAttente, pas(kArret, kFinSysteme), kTout, L"", kModeAvant},
    // The pipe read from the moment the event is sent, and never read while
    // the program runs.
    {"close while writing", kDemo, kEcriture, pas(kFermer, kFinSysteme), kDebut, L"", kModeAvant},
    {"logoff while writing", kDemo, kEcriture, pas(kDeconnexion, kFinSysteme), kDebut, L"",
     kModeAvant},
    {"shutdown while writing", kDemo, kEcriture, pas(kArret, kFinSysteme), kDebut, L"", kModeAvant},
    {"close, pipe not read", kDemo, kNonLue, pas(kFermer, kFinSysteme), kDebut, L"", kModeAvant},
    {"logoff, pipe not read", kDemo, kNonLue, pas(kDeconnexion, kFinSysteme), kDebut, L"",
     kModeAvant},
    {"shutdown, pipe not read", kDemo, kNonLue, pas(kArret, kFinSysteme), kDebut, L"", kModeAvant},
    // Keys: the wait takes one key press; what comes behind it stays in the
    // console's input, a character beyond 16 bits its second UTF-16 unit.
    {"paste of abc", kDemo, kAttente, pas(kCollerAbc, kFin), kTout, L"bc", kModeAvant},
    {"paste of an emoji", kDemo, kAttente, pas(kCollerEmoji, kFin), kTout, L"\xde00", kModeAvant},
    {"a key while writing", kDemo, kEcriture, pas(kK, kFin), kTout, L"", kModeAvant},
    {"Shift, Ctrl, Alt alone", kDemo, kAttente, pas(kModificateurs, kAttend, kK, kFin), kTout, L"",
     kModeAvant},
    {"Ctrl+C key, Ctrl+C ignored", kSansCtrlC, kAttente, pas(kToucheCtrlC, kFin), kTout, L"",
     kModeAvant},
    // No handler runs: the console keeps the mode of the wait.
    {"TerminateProcess in the wait", kDemo, kAttente, pas(kTerminer, kTue), kTout, L"",
     kModeAttente},
    // Ctrl+C lets the lines be written: blocked on a pipe that no one reads,
    // the program waits for a reader.
    {"Ctrl+C, pipe not read", kDemo, kNonLue, pas(kCtrlC, kAttend), kDebut, L"", kModeAvant},
    // The program slow to end. Closed while writing, its end two seconds late:
    // the main thread, free to write its last lines meanwhile, must not reach
    // the wait and leave its mode behind. Ctrl+C once the key is read, the
    // program held on its way out: the ending is the main thread's, as after
    // a key.
    {"close while writing, end late", kLent, kEcriture, pas(kFermer, kFinSysteme), kDebut, L"",
     kModeAvant},
    {"Ctrl+C once the key is read", kLent, kAttente, pas(kK, kAttend, kCtrlC, kAttend), kTout, L"",
     kModeAvant},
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

// The key presses and releases a step types.
std::vector<INPUT_RECORD> touchesDe(const Etape &etape) {
    std::vector<INPUT_RECORD> touches;
    if (etape.sorte == Etape::kToucheCtrlC) {
        appuyer(touches, 'C', 0x2E, L'\x03', LEFT_CTRL_PRESSED);
    } else if (etape.sorte == Etape::kModificateurs) {
        appuyer(touches, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED);
        appuyer(touches, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED);
        appuyer(touches, VK_MENU, 0x38, 0, LEFT_ALT_PRESSED);
    } else if (etape.sorte == Etape::kCollage) {
        for (const wchar_t *c = etape.texte; *c != L'\0'; ++c) {
            // Letters on their own key, anything else as Windows sends a
            // character that no key of the layout has.
            const bool lettre = *c >= L'a' && *c <= L'z';
            appuyer(touches, lettre ? static_cast<WORD>(*c - L'a' + 'A') : VK_PACKET, 0, *c, 0);
        }
    }
    return touches;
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

// A key in a verdict: its character as its UTF-16 unit in hexadecimal, or,
// for a key without one, its virtual key code.
std::string nomTouche(wchar_t caractere, WORD virtuelle) {
    char mot[16];
    if (caractere != 0) {
        static_cast<void>(std::snprintf(mot, sizeof mot, "%04x", static_cast<unsigned>(caractere)));
    } else {
        static_cast<void>(
            std::snprintf(mot, sizeof mot, "vk%02x", static_cast<unsigned>(virtuelle)));
    }
    return mot;
}

// A list of keys, "nothing" while empty, with one more.
std::string ajouter(const std::string &liste, const std::string &mot) {
    return liste == "nothing" ? mot : liste + " " + mot;
}

// The keys a row wants left in the console input, named as restes() names
// those it finds.
std::string nomsTouches(const wchar_t *texte) {
    std::string noms = "nothing";
    for (const wchar_t *c = texte; *c != L'\0'; ++c) {
        noms = ajouter(noms, nomTouche(*c, 0));
    }
    return noms;
}

// The key presses left in the console's input, which the next program to
// read it gets. Reading them empties the input.
std::string restes(HANDLE console) {
    std::string noms = "nothing";
    DWORD nombre = 0;
    INPUT_RECORD lu{};
    DWORD lus = 0;
    while (GetNumberOfConsoleInputEvents(console, &nombre) != 0 && nombre > 0 &&
           ReadConsoleInputW(console, &lu, 1, &lus) != 0 && lus == 1) {
        const KEY_EVENT_RECORD &touche = lu.Event.KeyEvent;
        if (lu.EventType == KEY_EVENT && touche.bKeyDown != 0) {
            noms = ajouter(noms, nomTouche(touche.uChar.UnicodeChar, touche.wVirtualKeyCode));
        }
    }
    return noms;
}

DWORD modeEntree(HANDLE console) {
    DWORD mode = 0;
    return GetConsoleMode(console, &mode) != 0 ? mode : ~DWORD{0};
}

bool enCours(HANDLE processus, DWORD delai) {
    return WaitForSingleObject(processus, delai) == WAIT_TIMEOUT;
}

// What one row's run saw.
struct Observation {
    // At the first step: the bytes of the pipe not yet read, and the console
    // input mode.
    DWORD nonLus = 0;
    DWORD modeAuDebut = 0;
    // What each step taken gave, in order, and why the steps after those
    // were not taken.
    std::vector<Issue> issues;
    std::string arret = "not taken: the program had ended";
    DWORD modeAvant = 0;
    DWORD modeApres = 0;
    std::string restes;
    std::string texte;
};

// A program started for a row, and the end of its output's pipe that the
// launcher reads.
struct Lancement {
    PROCESS_INFORMATION processus{};
    HANDLE lecture = nullptr;
};

// Starts the row's program, its output on a pipe that holds almost nothing:
// it blocks on its first lines until the launcher reads them.
bool lancer(const Cas &cas, const std::wstring &ligne, Lancement &lancement) {
    SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
    HANDLE ecriture = nullptr;
    if (CreatePipe(&lancement.lecture, &ecriture, &heritable, 1) == 0) {
        static_cast<void>(std::fprintf(stderr, "no pipe: error %lu\n", GetLastError()));
        return false;
    }
    SetHandleInformation(lancement.lecture, HANDLE_FLAG_INHERIT, 0);
    if (cas.depart == kSansCtrlC) {
        // Inherited by the program, as Windows does for a new process group.
        SetConsoleCtrlHandler(nullptr, TRUE);
    }
    const bool demarre = demarrer(ligne, cas.quand == kSuspendu ? CREATE_SUSPENDED : 0,
                                  GetStdHandle(STD_INPUT_HANDLE), ecriture,
                                  GetStdHandle(STD_ERROR_HANDLE), lancement.processus);
    CloseHandle(ecriture);
    if (!demarre) {
        CloseHandle(lancement.lecture);
    }
    return demarre;
}

// Waits for the moment of the row's first step, and notes what it found
// then. The reader starts here unless the pipe must stay unread.
void attendreMoment(Quand quand, const Lancement &lancement, HANDLE console, Lecteur &lecteur,
                    Observation &vu) {
    // The longest wait, as a slow machine may take a while to start the
    // program under Wine.
    const ULONGLONG limite = GetTickCount64() + 60000;
    const HANDLE processus = lancement.processus.hProcess;
    if (quand == kEcriture || quand == kNonLue) {
        DWORD enAttente = 0;
        while (enAttente == 0 && GetTickCount64() < limite && enCours(processus, 50)) {
            PeekNamedPipe(lancement.lecture, nullptr, 0, nullptr, &enAttente, nullptr);
        }
        // Once it has begun: time enough to write everything, were the pipe
        // not full.
        Sleep(1000);
        PeekNamedPipe(lancement.lecture, nullptr, 0, nullptr, &vu.nonLus, nullptr);
    } else {
        lecteur.commencer();
    }
    vu.modeAuDebut = vu.modeAvant;
    if (quand == kAttente) {
        // Only the wait changes the console's input mode: the key read sets
        // its own for as long as it reads.
        while (vu.modeAuDebut == vu.modeAvant && GetTickCount64() < limite &&
               enCours(processus, 10)) {
            vu.modeAuDebut = modeEntree(console);
        }
    }
}

// Takes one step. Returns false if the launcher could not; `fil` is the
// thread of an event sent.
bool prendre(const Etape &etape, HANDLE processus, HANDLE console, HANDLE &fil) {
    fil = nullptr;
    if (etape.sorte == Etape::kTerminer) {
        return TerminateProcess(processus, 1) != 0;
    }
    if (etape.sorte == Etape::kEvenement) {
        fil = envoyer(processus, etape.evenement);
        return fil != nullptr;
    }
    return taper(console, touchesDe(etape));
}

// Takes the row's steps one after the other while the program runs, and notes
// what each gave. Returns false if the launcher could not take one.
bool derouler(const Cas &cas, const Lancement &lancement, HANDLE console, Lecteur &lecteur,
              Observation &vu) {
    const HANDLE processus = lancement.processus.hProcess;
    for (std::size_t i = 0; i < cas.pas.size() && enCours(processus, 0); ++i) {
        HANDLE fil = nullptr;
        if (!prendre(cas.pas[i].etape, processus, console, fil)) {
            return false;
        }
        if (i == 0 && cas.quand == kEcriture) {
            // Read from the moment the event is sent, whatever its handling.
            lecteur.commencer();
        }
        if (fil != nullptr && !traite(fil, cas.pas[i].etape.evenement, kDelai)) {
            vu.arret = "not handled after " + std::to_string(kDelai) + " ms";
            return true;
        }
        if (i == 0 && cas.quand == kSuspendu) {
            ResumeThread(lancement.processus.hThread);
        }
        Issue issue{enCours(processus, kDelai), 0};
        if (!issue.enCours) {
            GetExitCodeProcess(processus, &issue.statut);
        }
        vu.issues.push_back(issue);
    }
    return true;
}

// Runs one row: starts its program in the console this launcher shares with
// it, takes its steps, ends the program if it still runs, and notes what it
// saw. Returns false if the row could not run.
bool observer(const Cas &cas, const std::wstring &ligne, Observation &vu) {
    // It must be a console one types into, or the program would not wait at
    // all.
    const HANDLE console =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (GetConsoleWindow() == nullptr || console == INVALID_HANDLE_VALUE) {
        static_cast<void>(std::fputs("no console with a window to share\n", stderr));
        return false;
    }
    vu.modeAvant = modeEntree(console);
    Lancement lancement;
    if (!lancer(cas, ligne, lancement)) {
        CloseHandle(console);
        return false;
    }
    const HANDLE processus = lancement.processus.hProcess;
    bool pris = false;
    {
        Lecteur lecteur(lancement.lecture);
        attendreMoment(cas.quand, lancement, console, lecteur, vu);
        pris = derouler(cas, lancement, console, lecteur, vu);
        if (enCours(processus, 0)) {
            TerminateProcess(processus, kToujoursEnCours);
            WaitForSingleObject(processus, INFINITE);
        }
        lecteur.commencer();
        vu.texte = lecteur.finir();
    }
    vu.modeApres = modeEntree(console);
    vu.restes = restes(console);
    CloseHandle(lancement.lecture);
    CloseHandle(lancement.processus.hThread);
    CloseHandle(processus);
    CloseHandle(console);
    return pris;
}

std::string hexadecimal(DWORD valeur) {
    char mot[16];
    static_cast<void>(std::snprintf(mot, sizeof mot, "0x%lx", valeur));
    return mot;
}

std::string nomIssue(const Issue &issue) {
    if (issue.enCours) {
        return "still running after " + std::to_string(kDelai) + " ms";
    }
    // An NTSTATUS as Windows writes them.
    return "exit status " +
           (issue.statut > 0xFFFF ? hexadecimal(issue.statut) : std::to_string(issue.statut));
}

// What the program wrote against the text it must write: "" if it holds.
std::string jugerTexte(Ecrit ecrit, const std::string &texte, const std::string &attendu) {
    std::size_t commun = 0;
    while (commun < texte.size() && commun < attendu.size() && texte[commun] == attendu[commun]) {
        ++commun;
    }
    const std::string tailles = std::to_string(texte.size()) + " bytes written, the first " +
                                std::to_string(commun) + " as in the text";
    if (ecrit == kTout && texte != attendu) {
        return tailles + ", want the whole text, " + std::to_string(attendu.size()) + " bytes";
    }
    if (ecrit == kDebut && commun != texte.size()) {
        return tailles + ", want a start of the text";
    }
    return "";
}

// What differs between a row's run and what the row wants, or "" if nothing.
std::string juger(const Cas &cas, const Observation &vu, const std::string &attendu) {
    if ((cas.quand == kEcriture || cas.quand == kNonLue) &&
        (vu.nonLus == 0 || vu.nonLus >= attendu.size())) {
        // The program must really be blocked in the middle of its lines.
        return std::to_string(vu.nonLus) +
               " bytes unread at the first step, want more than 0 and fewer than " +
               std::to_string(attendu.size()) + ": not blocked writing";
    }
    if (cas.quand == kAttente && vu.modeAuDebut != kModeAttente) {
        return "input mode " + hexadecimal(vu.modeAuDebut) + " at the first step, want " +
               hexadecimal(kModeAttente) + ": not waiting for a key";
    }
    for (std::size_t i = 0; i < cas.pas.size(); ++i) {
        const Pas &pas = cas.pas[i];
        const std::string voulu = nomIssue(pas.issue);
        const std::string obtenu = i < vu.issues.size() ? nomIssue(vu.issues[i]) : vu.arret;
        if (obtenu != voulu) {
            return std::string(pas.etape.nom)
                .append(": ")
                .append(obtenu)
                .append(", want ")
                .append(voulu);
        }
    }
    if (vu.modeAvant == kModeAttente) {
        return "input mode " + hexadecimal(vu.modeAvant) +
               " before the start, the wait's own: want another one";
    }
    const DWORD mode = cas.modeApres == kModeAvant ? vu.modeAvant : cas.modeApres;
    if (vu.modeApres != mode) {
        return "input mode " + hexadecimal(vu.modeApres) + " after, want " + hexadecimal(mode) +
               " (" + hexadecimal(vu.modeAvant) + " before)";
    }
    const std::string reste = nomsTouches(cas.reste);
    if (vu.restes != reste) {
        return "left in the console input: " + vu.restes + ", want " + reste;
    }
    return jugerTexte(cas.ecrit, vu.texte, attendu);
}

// What a passing row saw, in short.
std::string resumer(const Cas &cas, const Observation &vu) {
    std::string resume;
    if (cas.quand == kEcriture || cas.quand == kNonLue) {
        resume = std::to_string(vu.nonLus) + " bytes unread; ";
    } else if (cas.quand == kAttente) {
        resume = "waiting, mode " + hexadecimal(vu.modeAuDebut) + "; ";
    }
    for (std::size_t i = 0; i < cas.pas.size(); ++i) {
        resume += std::string(cas.pas[i].etape.nom) + ": " + nomIssue(vu.issues[i]) + "; ";
    }
    return resume + "mode " + hexadecimal(vu.modeApres) + " after; left " + vu.restes + "; " +
           std::to_string(vu.texte.size()) + " bytes written";
}

// The text the program writes: the fixture's, its line ends CR LF.
bool lireTexte(const wchar_t *chemin, std::string &texte) {
    std::FILE *fichier = _wfopen(chemin, L"rb");
    if (fichier == nullptr) {
        static_cast<void>(std::fprintf(stderr, "cannot read %ls\n", chemin));
        return false;
    }
    for (int c = std::fgetc(fichier); c != EOF; c = std::fgetc(fichier)) {
        texte += c == '\n' ? "\r\n" : std::string(1, static_cast<char>(c));
    }
    static_cast<void>(std::fclose(fichier));
    return true;
}

// The row's one line: its name, then its verdict.
void direVerdict(const Cas &cas, const std::string &verdict) {
    static_cast<void>(std::printf("%-32s %s\n", cas.nom, verdict.c_str()));
    static_cast<void>(std::fflush(stdout));
}

// Runs row N of the table and prints its verdict.
int essayerCas(const wchar_t *numero, const wchar_t *fixture, const wchar_t *programme,
               const wchar_t *lent) {
    wchar_t *reste = nullptr;
    const unsigned long n = std::wcstoul(numero, &reste, 10);
    const std::size_t nombre = sizeof kCas / sizeof kCas[0];
    std::string attendu;
    if (*numero == L'\0' || *reste != L'\0' || n >= nombre || !lireTexte(fixture, attendu)) {
        static_cast<void>(
            std::fprintf(stderr, "want a row from 0 to %zu and a text\n", nombre - 1));
        return kEchec;
    }
    const Cas &cas = kCas[n];
    Observation vu;
    if (!observer(cas, entreGuillemets(cas.depart == kLent ? lent : programme), vu)) {
        direVerdict(cas, "could not run");
        return kEchec;
    }
    const std::string ecart = juger(cas, vu, attendu);
    direVerdict(cas, ecart.empty() ? "ok: " + resumer(cas, vu) : "FAILED: " + ecart);
    return ecart.empty() ? 0 : 1;
}

// The rows' names, one a line, in the table's order.
int listerCas() {
    for (const Cas &cas : kCas) {
        static_cast<void>(std::printf("%s\n", cas.nom));
    }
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
    if (mode == L"cas" && argc == 2) {
        return listerCas();
    }
    if (mode == L"cas" && argc == 6) {
        return essayerCas(argv[2], argv[3], argv[4], argv[5]);
    }
    static_cast<void>(
        std::fputs("usage: lanceur sans-fenetre|sans-console DELAI_MS PROGRAMME [ARGUMENTS...]\n"
                   "       lanceur bureau\n"
                   "       lanceur cas [N FIXTURE PROGRAMME PROGRAMME_LENT]\n",
                   stderr));
    return kEchec;
}
