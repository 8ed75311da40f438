// Which bytes make one key press: the key wait reads a whole key, so that
// nothing of it is left for the shell. The bytes come from a source that the
// program fills from the terminal and a test fills from a list of bytes and
// the gaps between them.
#ifndef VECTEUR_DEMO_DECODEUR_TOUCHE_H
#define VECTEUR_DEMO_DECODEUR_TOUCHE_H

#include <optional>
#include <string>

namespace touche {

// After the first byte of a key, the rest of it (an escape sequence, a UTF-8
// character) follows at once from a local terminal, but a remote session can
// split it. This is how long to wait for each further byte: the half second
// that line editors and terminal multiplexers allow to tell a lone Escape from
// the start of a sequence.
constexpr int kSuiteMs = 500;

// Where a key's bytes come from.
class SourceOctets {
public:
    // The first byte of a key, however long it takes; nothing at the end of
    // input or when the wait has to give up.
    virtual std::optional<unsigned char> premier() = 0;
    // The next byte if it comes within `delaiMs`; nothing otherwise. With 0,
    // only a byte that is already there.
    virtual std::optional<unsigned char> suivant(int delaiMs) = 0;
    // Whether bytes read can be given back (rendre).
    virtual bool peutRendre() const = 0;
    // Gives back the last bytes read, in the order they came, for the shell.
    virtual void rendre(const std::string &octets) = 0;

protected:
    SourceOctets() = default;
    SourceOctets(const SourceOctets &) = default;
    SourceOctets &operator=(const SourceOctets &) = default;
    ~SourceOctets() = default;
};

// The decoder's state between two bytes of one key.
class Decodeur {
public:
    // Takes the key's next byte; true while the key needs more bytes.
    bool ajouter(unsigned char octet);
    // The code point, once the bytes taken are exactly one whole character
    // (a plain byte or a UTF-8 character; not an escape sequence).
    std::optional<char32_t> caractere() const;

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
    bool commencerCaractere(unsigned char octet);

    Etat etat_ = Etat::Debut;
    char32_t pointDeCode_ = 0;
    bool caractereComplet_ = false;
    bool alt_ = false; // Escape came first: the key is not a character alone
    int octetsUtf8Restants_ = 0;
    int octetsSequence_ = 0;
};

// Reads one whole key from `source`: a plain byte, a UTF-8 character, or an
// escape sequence (arrows, function keys). A character is followed by the
// code points that arrived with it and join it in one grapheme cluster, where
// the source can give back the code point that shows the cluster has ended.
// False if not even the key's first byte came.
bool lireTouche(SourceOctets &source);

} // namespace touche

#endif
