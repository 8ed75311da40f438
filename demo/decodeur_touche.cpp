#include "decodeur_touche.h"

namespace touche {

namespace {

constexpr unsigned char kEchappement = 0x1B;

// A control sequence is Escape, `[` (CSI) or `O` (SS3), parameter bytes (0x30
// to 0x3F) and intermediate bytes (0x20 to 0x2F), then one final byte (0x40 to
// 0x7E, `@` included: rxvt ends its Ctrl-Shift keys with it, ESC [ 11 @). rxvt
// ends its shifted keys with `$` (ESC [ 2 $), which counts as a final here. A
// control byte ends a sequence too.
bool finDeSequence(unsigned char octet) {
    return octet < 0x20 || octet >= 0x40 || octet == '$';
}

// No key sends a sequence this long; past it the wait stops reading, so that a
// stream of parameter bytes cannot hold it.
constexpr int kOctetsSequenceMax = 32;

// The number of bytes that follow a UTF-8 character's first byte: 110xxxxx
// starts two bytes, 1110xxxx three, 11110xxx four. 0 for a byte that cannot
// start a longer one (ASCII, a continuation byte, 0xC0 and 0xC1 which only
// start overlong forms, 0xF5 to 0xFF beyond U+10FFFF), which is then a key by
// itself, as is a Latin-1 byte of that range.
int longueurSuiteUtf8(unsigned char premier) {
    if (premier >= 0xC2 && premier < 0xE0) {
        return 1;
    }
    if (premier >= 0xE0 && premier < 0xF0) {
        return 2;
    }
    if (premier >= 0xF0 && premier < 0xF5) {
        return 3;
    }
    return 0;
}

// The state between two bytes of one key.
class Decodeur {
public:
    // Takes the key's next byte; true while the key needs more bytes.
    bool ajouter(unsigned char octet) {
        switch (etat_) {
        case Etat::Debut:
            if (octet == kEchappement) {
                etat_ = Etat::ApresEchappement;
                return true;
            }
            return commencerCaractere(octet);
        case Etat::ApresEchappement:
        case Etat::ApresAlt:
            // What follows an Escape: a CSI or SS3 sequence, or a key typed
            // with Alt, which terminals send as Escape then that key's own
            // bytes, an escape sequence included (ESC ESC [ A).
            if (octet == '[') {
                etat_ = Etat::ApresCsi;
                return true;
            }
            if (octet == 'O') {
                // SS3: F1 to F4 and keypad keys, with modifier digits in some
                // terminals (ESC O 2 P).
                return commencerSequence();
            }
            if (octet == kEchappement && etat_ == Etat::ApresEchappement) {
                etat_ = Etat::ApresAlt;
                return true;
            }
            return commencerCaractere(octet);
        case Etat::ApresCsi:
            if (octet == '[') {
                // The Linux console writes F1 to F5 as ESC [ [ and a letter.
                etat_ = Etat::ConsoleLinux;
                return true;
            }
            return !finDeSequence(octet) && commencerSequence();
        case Etat::Parametres:
            return !finDeSequence(octet) && --restants_ > 0;
        case Etat::ConsoleLinux:
            return false;
        case Etat::Utf8:
            // A byte that does not continue the character (a Latin-1 letter
            // from a terminal that is not UTF-8, typed together with the next
            // key) ends it: that byte is taken, but not the keys behind it.
            // Continuation bytes are 10xxxxxx.
            return (octet & 0xC0) == 0x80 && --restants_ > 0;
        }
        return false;
    }

private:
    enum class Etat {
        Debut,            // nothing read yet
        ApresEchappement, // Escape: a sequence, a key typed with Alt, or nothing
        ApresAlt,         // Escape, Escape: the second one starts the key itself
        ApresCsi,         // ESC [
        Parametres,       // inside a control sequence, before its final byte
        ConsoleLinux,     // ESC [ [ on the Linux console: one letter follows
        Utf8,             // inside a UTF-8 character
    };

    bool commencerSequence() {
        etat_ = Etat::Parametres;
        restants_ = kOctetsSequenceMax;
        return true;
    }

    bool commencerCaractere(unsigned char octet) {
        etat_ = Etat::Utf8;
        restants_ = longueurSuiteUtf8(octet);
        return restants_ > 0;
    }

    Etat etat_ = Etat::Debut;
    // In a UTF-8 character, the continuation bytes still to come; in a control
    // sequence, how many more bytes it may have.
    int restants_ = 0;
};

} // namespace

void lireTouche(const Source &source) {
    Decodeur decodeur;
    for (auto octet = source(-1); octet && decodeur.ajouter(*octet); octet = source(kSuiteMs)) {
    }
}

} // namespace touche
