// Bytes of a key as a test failure shows them: printable ASCII as it is,
// every other byte as \xNN, so that an escape sequence or a UTF-8 tail left
// for the shell can be read in the message.
#ifndef VECTEUR_TESTS_OCTETS_VISIBLES_H
#define VECTEUR_TESTS_OCTETS_VISIBLES_H

#include <sstream>
#include <string>

inline std::string visible(const std::string &octets) {
    std::ostringstream os;
    for (unsigned char c : octets) {
        if (c >= 0x20 && c < 0x7F) {
            os << c;
        } else {
            os << "\\x" << std::hex << static_cast<int>(c) << std::dec;
        }
    }
    return os.str();
}

#endif
