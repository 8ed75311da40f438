#include "decodeur_touche.h"

#include "grappe.h"

namespace touche {

namespace {

constexpr unsigned char kEchappement = 0x1B;

// A control sequence is Escape, `[` (CSI) or `O` (SS3), parameter bytes (0x30
// to 0x3F) and intermediate bytes (0x20 to 0x2F), then one final byte (0x40 to
// 0x7E). rxvt ends its shifted keys with `$` (ESC [ 2 $), which counts as a
// final here.
bool finDeSequence(unsigned char octet) {
    return octet < 0x20 || octet >= 0x40 || octet == '$';
}

// No key sends a sequence this long; past it the wait stops reading, so that a
// stream of parameter bytes cannot hold it.
constexpr int kOctetsSequenceMax = 32;

// UTF-8: continuation bytes are 10xxxxxx.
bool suiteUtf8(unsigned char octet) {
    return octet >= 0x80 && octet < 0xC0;
}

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

} // namespace

// A plain byte or the first byte of a UTF-8 character. A byte that does not
// continue the character (a Latin-1 letter from a terminal that is not UTF-8,
// typed together with the next key) ends it: that byte is taken, but not the
// keys behind it.
bool Decodeur::commencerCaractere(unsigned char octet) {
    octetsUtf8Restants_ = longueurSuiteUtf8(octet);
    etat_ = Etat::Utf8;
    // The first byte's own bits: 0xxxxxxx, 110xxxxx, 1110xxxx or 11110xxx.
    constexpr unsigned char kBitsDuPremier[] = {0x7F, 0x1F, 0x0F, 0x07};
    pointDeCode_ = octet & kBitsDuPremier[octetsUtf8Restants_];
    caractereComplet_ = octet < 0x80 && !alt_;
    return octetsUtf8Restants_ > 0;
}

std::optional<char32_t> Decodeur::caractere() const {
    if (!caractereComplet_) {
        return std::nullopt;
    }
    return pointDeCode_;
}

bool Decodeur::ajouter(unsigned char octet) {
    switch (etat_) {
    case Etat::Debut:
        if (octet == kEchappement) {
            etat_ = Etat::ApresEchappement;
            return true;
        }
        return commencerCaractere(octet);
    case Etat::ApresEchappement:
    case Etat::ApresAlt:
        // What follows an Escape: a CSI or SS3 sequence, or a key typed with
        // Alt, which some terminals send as Escape then that key's own bytes,
        // an escape sequence included (ESC ESC [ A).
        if (octet == '[') {
            etat_ = Etat::ApresCsi;
            return true;
        }
        if (octet == 'O') {
            // SS3: F1 to F4 and keypad keys, with modifier digits in some
            // terminals (ESC O 2 P).
            etat_ = Etat::Parametres;
            octetsSequence_ = 0;
            return true;
        }
        if (octet == kEchappement && etat_ == Etat::ApresEchappement) {
            etat_ = Etat::ApresAlt;
            return true;
        }
        // Escape and a character is that key with Alt, not a character.
        alt_ = true;
        return commencerCaractere(octet);
    case Etat::ApresCsi:
        if (octet == '[') {
            // The Linux console writes F1 to F5 as ESC [ [ and a letter.
            etat_ = Etat::ConsoleLinux;
            return true;
        }
        if (finDeSequence(octet)) {
            return false;
        }
        etat_ = Etat::Parametres;
        octetsSequence_ = 0;
        return true;
    case Etat::Parametres:
        if (finDeSequence(octet)) {
            return false;
        }
        ++octetsSequence_;
        return octetsSequence_ < kOctetsSequenceMax;
    case Etat::ConsoleLinux:
        return false;
    case Etat::Utf8:
        if (!suiteUtf8(octet)) {
            caractereComplet_ = false;
            return false;
        }
        // Each continuation byte brings six bits: 10xxxxxx.
        pointDeCode_ = (pointDeCode_ << 6) | (octet & 0x3F);
        --octetsUtf8Restants_;
        caractereComplet_ = octetsUtf8Restants_ == 0 && !alt_;
        return octetsUtf8Restants_ > 0;
    }
    return false;
}

namespace {

// The bytes of the next key that are already there, up to its end, and its
// code point if they make one character.
struct Arrivee {
    std::string octets;
    std::optional<char32_t> caractere;
};

Arrivee lireArrivee(SourceOctets &source) {
    Arrivee arrivee;
    Decodeur decodeur;
    for (std::optional<unsigned char> octet = source.suivant(0); octet; octet = source.suivant(0)) {
        arrivee.octets += static_cast<char>(*octet);
        if (!decodeur.ajouter(*octet)) {
            break;
        }
    }
    arrivee.caractere = decodeur.caractere();
    return arrivee;
}

// Takes the code points that arrived with the key's character and belong to
// its grapheme cluster; the first one that does not is given back.
void lireSuiteGrappe(SourceOctets &source, char32_t premier) {
    Grappe grappe(premier);
    while (grappe.peutContinuer()) {
        const Arrivee arrivee = lireArrivee(source);
        if (arrivee.octets.empty()) {
            return;
        }
        if (!arrivee.caractere || !grappe.prolonger(*arrivee.caractere)) {
            source.rendre(arrivee.octets);
            return;
        }
    }
}

} // namespace

bool lireTouche(SourceOctets &source) {
    std::optional<unsigned char> octet = source.premier();
    if (!octet) {
        return false;
    }
    Decodeur decodeur;
    while (decodeur.ajouter(*octet)) {
        octet = source.suivant(kSuiteMs);
        if (!octet) {
            break;
        }
    }
    if (const std::optional<char32_t> caractere = decodeur.caractere();
        caractere && source.peutRendre()) {
        lireSuiteGrappe(source, *caractere);
    }
    return true;
}

} // namespace touche
