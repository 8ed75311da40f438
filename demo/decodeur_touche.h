// Which bytes make one key press. The key wait reads exactly one key, the
// bytes of one escape sequence or of one UTF-8 character: nothing of it is left
// for the shell, and nothing typed behind it is taken. This unit only decides
// where a key ends; its bytes come from a function the caller gives, the
// terminal in the program, a list of bytes and the gaps between them in a test.
#ifndef VECTEUR_DEMO_DECODEUR_TOUCHE_H
#define VECTEUR_DEMO_DECODEUR_TOUCHE_H

#include <functional>
#include <optional>

namespace touche {

// After the first byte of a key, the rest of it follows at once from a local
// terminal, but a remote session can split it. This is how long to wait for
// each further byte: the half second that line editors and terminal
// multiplexers allow to tell a lone Escape from the start of a sequence.
constexpr int kSuiteMs = 500;

// The next byte if it comes within `delaiMs` (-1: however long it takes);
// nothing otherwise, or when the wait has to give up.
using Source = std::function<std::optional<unsigned char>(int delaiMs)>;

// Reads one key from `source`: its first byte, however long it takes, then each
// further byte the key needs, if it comes within kSuiteMs.
void lireTouche(const Source &source);

} // namespace touche

#endif
