// The key forms a terminal sends for one key press, as the tests type them:
// through the whole wait on a pseudo-terminal (test_touche.cpp) and into the
// decoder alone (test_decodeur_touche.cpp). Each row is the key, in the pieces
// the terminal may deliver it in, and what is typed right behind it, which must
// stay for the shell, in order. The pieces come kEcartMs apart, well within the
// half second the wait allows each further byte, so no row depends on timing.
#ifndef VECTEUR_TESTS_TOUCHES_H
#define VECTEUR_TESTS_TOUCHES_H

#include <string>
#include <vector>

struct FormeDeTouche {
    const char *nom;
    std::vector<std::string> morceaux;
    std::string suivante; // typed with the last piece
};

constexpr int kEcartMs = 30;

inline const std::vector<FormeDeTouche> &formesDeTouche() {
    static const std::vector<FormeDeTouche> formes = {
        {"letter", {"q"}, "z"},
        {"Enter", {"\r"}, "z"},
        {"Ctrl-C", {"\x03"}, "z"},
        {"Ctrl-D", {"\x04"}, "z"},
        {"Ctrl-Z", {"\x1a"}, "z"},
        {"Ctrl-S", {"\x13"}, "z"},
        {"Ctrl-V", {"\x16"}, "z"},
        {"Ctrl-backslash", {"\x1c"}, "z"},
        // Escape alone: a letter right behind it would be Alt with that letter.
        {"Escape alone", {"\x1b"}, ""},
        {"arrow up", {"\x1b[A"}, "z"},
        {"arrow up, application mode", {"\x1bOA"}, "z"},
        {"F1 as SS3", {"\x1bOP"}, "z"},
        {"Shift-F1 as SS3 with a modifier", {"\x1bO2P"}, "z"},
        {"F5", {"\x1b[15~"}, "z"},
        {"Shift-F6", {"\x1b[17;2~"}, "z"},
        {"Ctrl-arrow right", {"\x1b[1;5C"}, "z"},
        {"F1 on the Linux console", {"\x1b[[A"}, "z"},
        {"rxvt Shift-Insert", {"\x1b[2$"}, "z"},
        {"rxvt Ctrl-F1", {"\x1b[11^"}, "z"},
        {"rxvt Ctrl-Shift-F1, ending with an at sign", {"\x1b[11@"}, "z"},
        {"rxvt Shift-arrow up", {"\x1b[a"}, "z"},
        {"CSI with an intermediate byte", {"\x1b[1 q"}, "z"},
        {"Escape and [ then a final byte at once", {"\x1b[$"}, "z"},
        {"Escape and [ then an at sign at once", {"\x1b[@"}, "z"},
        {"Escape and [ then a control byte", {"\x1b[\x03"}, "z"},
        {"Alt-x", {"\x1bx"}, "z"},
        {"Alt-arrow up as Escape and the arrow", {"\x1b\x1b[A"}, "z"},
        {"Alt-SS3 F1", {"\x1b\x1bOP"}, "z"},
        {"Escape three times, taken as one key", {"\x1b\x1b\x1b"}, "z"},
        // No program can tell this from Alt with a sequence before reading
        // the letter, nor put a byte back in the terminal's queue.
        {"Escape twice, then a letter in the same write: read with them", {"\x1b\x1bz"}, ""},
        {"Alt-e acute as Escape and the letter", {"\x1b\xc3\xa9"}, "z"},
        {"e acute in UTF-8", {"\xc3\xa9"}, "z"},
        {"Cyrillic letter, lead byte D0", {"\xd0\xb6"}, "z"},
        {"Hebrew letter, lead byte D7", {"\xd7\x90"}, "z"},
        {"euro sign in UTF-8", {"\xe2\x82\xac"}, "z"},
        {"emoji in UTF-8", {"\xf0\x9f\x98\x80"}, "z"},
        {"Latin-1 copyright sign", {"\xa9"}, "z"},
        // A Latin-1 letter that is also a UTF-8 lead byte takes the byte typed
        // behind it.
        {"Latin-1 e acute, read as a UTF-8 start: takes the next byte", {"\xe9z"}, ""},
        {"byte 0xC0, which only starts overlong forms", {"\xc0"}, "z"},
        {"byte 0xF5, beyond U+10FFFF", {"\xf5"}, "z"},
        {"byte 0xFF", {"\xff"}, "z"},
        {"a broken UTF-8 character ends at the byte that breaks it", {"\xe2z"}, "z"},
        {"a lead byte breaks the character before it, and ends the key", {"\xe2\xc3"}, "\xa9z"},
        {"arrow up, byte by byte", {"\x1b", "[", "A"}, "z"},
        {"F5 in two pieces", {"\x1b[1", "5~"}, "z"},
        {"SS3 F1, byte by byte", {"\x1b", "O", "P"}, "z"},
        {"Alt-arrow up, Escape first", {"\x1b", "\x1b[A"}, "z"},
        {"Alt-e acute, byte by byte", {"\x1b", "\xc3", "\xa9"}, "z"},
        {"emoji, byte by byte", {"\xf0", "\x9f", "\x98", "\x80"}, "z"},
        // One key press that sends several code points: the first is the key.
        {"heart and variation selector", {"\xe2\x9d\xa4"}, "\xef\xb8\x8fz"},
        {"flag: two regional indicators", {"\xf0\x9f\x87\xab"}, "\xf0\x9f\x87\xb7z"},
        {"e and a combining acute", {"e"}, "\xcc\x81z"},
        // A paste, or keys typed together: the first character is the key.
        {"a paste of abc", {"a"}, "bc"},
        {"a paste of accented letters and an emoji", {"\xc3\xa9"}, "\xe2\x82\xac\xf0\x9f\x98\x80z"},
        {"a paste of a command line", {"x"}, "echo pasted\n"},
        {"a letter and an arrow typed together", {"a"}, "\x1b[A"},
        {"a control sequence longer than any key's is cut", {"\x1b[" + std::string(33, '1')}, "~"},
    };
    return formes;
}

#endif
