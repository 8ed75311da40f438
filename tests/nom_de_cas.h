// The name GoogleTest shows for a row of a table of cases, made from the row's
// own description: its letters and digits, each word capitalised
// ("Ctrl-Z, then fg" gives CtrlZThenFg).
#ifndef VECTEUR_TESTS_NOM_DE_CAS_H
#define VECTEUR_TESTS_NOM_DE_CAS_H

#include <cctype>
#include <string>

inline std::string nomDeCas(const char *description) {
    std::string nom;
    bool majuscule = true;
    for (const char *c = description; *c != '\0'; ++c) {
        const auto octet = static_cast<unsigned char>(*c);
        if (std::isalnum(octet) == 0) {
            majuscule = true;
        } else {
            nom += majuscule ? static_cast<char>(std::toupper(octet)) : *c;
            majuscule = false;
        }
    }
    return nom;
}

#endif
