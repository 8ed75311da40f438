// The key decoder fed in-process: each key form, given as bytes and the gaps
// between them, must be taken whole, and what follows it must stay for the
// shell, in order. The pseudo-terminal tests (test_touche.cpp) prove the same
// through the whole wait; these show each form and each gap alone.
#include "decodeur_touche.h"
#include "nom_de_cas.h"
#include "octets_visibles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Bytes that arrive one after the other, each some time after the previous
// one, in a queue read from its front as a terminal's input queue is: asked
// for the next byte within a delay, it gives it if it arrives by then;
// otherwise that byte and those behind it stay, in order, for the shell.
class Frappe {
public:
    // The pieces of a key, `ecartMs` apart, the bytes of each piece together.
    Frappe(const std::vector<std::string> &morceaux, int ecartMs) {
        for (std::size_t i = 0; i < morceaux.size(); ++i) {
            for (std::size_t j = 0; j < morceaux[i].size(); ++j) {
                const int ecart = (i > 0 && j == 0) ? ecartMs : 0;
                arrivees_.push_back({ecart, static_cast<unsigned char>(morceaux[i][j])});
            }
        }
    }

    std::optional<unsigned char> operator()(int delaiMs) {
        delais_.push_back(delaiMs);
        if (lus_ == arrivees_.size() || (delaiMs >= 0 && arrivees_[lus_].ecartMs > delaiMs)) {
            return std::nullopt;
        }
        return arrivees_[lus_++].octet;
    }

    // What the decoder did not take.
    std::string reste() const {
        std::string texte;
        for (std::size_t i = lus_; i < arrivees_.size(); ++i) {
            texte += static_cast<char>(arrivees_[i].octet);
        }
        return texte;
    }
    // The delays asked for, in order.
    const std::vector<int> &delais() const {
        return delais_;
    }

private:
    struct Arrivee {
        int ecartMs; // after the previous byte
        unsigned char octet;
    };
    std::vector<Arrivee> arrivees_;
    std::size_t lus_ = 0;
    std::vector<int> delais_;
};

// Reads one key from `frappe`, which stays the caller's to inspect.
void lire(Frappe &frappe) {
    touche::lireTouche([&](int delaiMs) { return frappe(delaiMs); });
}

struct Cas {
    const char *nom;
    std::vector<std::string> morceaux;
    int ecartMs;       // between two pieces
    std::string reste; // what the decoder must leave: the next key, or a late piece
};

// Every key form of the pseudo-terminal table, and the forms at the edges of
// the decoder's rules. "z" stands for the next key, typed with the last piece.
const std::vector<Cas> kCas = {
    {"letter", {"qz"}, 0, "z"},
    {"Enter", {"\rz"}, 0, "z"},
    {"Ctrl-C", {"\x03z"}, 0, "z"},
    {"Escape alone", {"\x1b"}, 0, ""},
    {"Escape, then a letter more than half a second later", {"\x1b", "z"}, 600, "z"},
    {"arrow up", {"\x1b[Az"}, 0, "z"},
    {"arrow up, application mode", {"\x1bOAz"}, 0, "z"},
    {"F1 as SS3", {"\x1bOPz"}, 0, "z"},
    {"Shift-F1 as SS3 with a modifier", {"\x1bO2Pz"}, 0, "z"},
    {"F5", {"\x1b[15~z"}, 0, "z"},
    {"Shift-F6", {"\x1b[17;2~z"}, 0, "z"},
    {"Ctrl-arrow right", {"\x1b[1;5Cz"}, 0, "z"},
    {"F1 on the Linux console", {"\x1b[[Az"}, 0, "z"},
    {"rxvt Shift-Insert", {"\x1b[2$z"}, 0, "z"},
    {"rxvt Ctrl-F1", {"\x1b[11^z"}, 0, "z"},
    {"rxvt Ctrl-Shift-F1, ending with an at sign", {"\x1b[11@z"}, 0, "z"},
    {"rxvt Shift-arrow up", {"\x1b[az"}, 0, "z"},
    {"CSI with an intermediate byte", {"\x1b[1 qz"}, 0, "z"},
    {"Escape and [ then a final byte at once", {"\x1b[$z"}, 0, "z"},
    {"Escape and [ then an at sign at once", {"\x1b[@z"}, 0, "z"},
    {"Escape and [ then a control byte", {"\x1b[\x03z"}, 0, "z"},
    {"Alt-x", {"\x1bxz"}, 0, "z"},
    {"Alt-arrow up as Escape and the arrow", {"\x1b\x1b[Az"}, 0, "z"},
    {"Alt-SS3 F1", {"\x1b\x1bOPz"}, 0, "z"},
    {"Escape three times, taken as one key", {"\x1b\x1b\x1bz"}, 0, "z"},
    {"Alt-e acute as Escape and the letter", {"\x1b\xc3\xa9z"}, 0, "z"},
    {"e acute in UTF-8", {"\xc3\xa9z"}, 0, "z"},
    {"Cyrillic letter, lead byte D0", {"\xd0\xb6z"}, 0, "z"},
    {"Hebrew letter, lead byte D7", {"\xd7\x90z"}, 0, "z"},
    {"euro sign in UTF-8", {"\xe2\x82\xacz"}, 0, "z"},
    {"emoji in UTF-8", {"\xf0\x9f\x98\x80z"}, 0, "z"},
    {"Latin-1 copyright sign", {"\xa9z"}, 0, "z"},
    {"Latin-1 e acute, read as a UTF-8 start: takes the next byte", {"\xe9z"}, 0, ""},
    {"byte 0xC0, which only starts overlong forms", {"\xc0z"}, 0, "z"},
    {"byte 0xF5, beyond U+10FFFF", {"\xf5z"}, 0, "z"},
    {"byte 0xFF", {"\xffz"}, 0, "z"},
    {"a broken UTF-8 character ends at the byte that breaks it", {"\xe2zz"}, 0, "z"},
    {"a lead byte breaks the character before it, and ends the key", {"\xe2\xc3\xa9z"}, 0, "\xa9z"},
    {"Escape twice, then a letter in the same write: read with them", {"\x1b\x1bz"}, 0, ""},
    {"arrow up, byte by byte 30 ms apart", {"\x1b", "[", "A"}, 30, ""},
    {"arrow up, byte by byte 400 ms apart, then a letter", {"\x1b", "[", "A", "z"}, 400, "z"},
    {"arrow up, its end 600 ms late: left for the shell", {"\x1b[", "A"}, 600, "A"},
    {"F5 in two pieces", {"\x1b[1", "5~z"}, 30, "z"},
    {"SS3 F1, byte by byte", {"\x1b", "O", "P"}, 30, ""},
    {"Alt-arrow up, Escape first", {"\x1b", "\x1b[A"}, 30, ""},
    {"Alt-e acute, byte by byte", {"\x1b", "\xc3", "\xa9"}, 30, ""},
    {"emoji, byte by byte 400 ms apart", {"\xf0", "\x9f", "\x98", "\x80z"}, 400, "z"},
    {"emoji, its last byte 600 ms late", {"\xf0\x9f\x98", "\x80"}, 600, "\x80"},
    // One key press that sends several code points: the first is the key, the
    // others stay for the shell, in order.
    {"heart and variation selector", {"\xe2\x9d\xa4\xef\xb8\x8fz"}, 0, "\xef\xb8\x8fz"},
    {"flag: two regional indicators",
     {"\xf0\x9f\x87\xab\xf0\x9f\x87\xb7z"},
     0,
     "\xf0\x9f\x87\xb7z"},
    {"e and a combining acute", {"e\xcc\x81z"}, 0, "\xcc\x81z"},
    {"a paste: the first character only", {"abc"}, 0, "bc"},
    {"a paste of multibyte characters",
     {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"},
     0,
     "\xe2\x82\xac\xf0\x9f\x98\x80z"},
    {"a letter and an arrow typed together", {"a\x1b[A"}, 0, "\x1b[A"},
    {"a control sequence longer than any key's is cut",
     {"\x1b[" + std::string(33, '1') + "~"},
     0,
     "~"},
};

// How a failure and the test list show a row: by its name.
void PrintTo(const Cas &cas, std::ostream *flux) {
    *flux << cas.nom;
}

// Each row reported on its own, with its name.
class DecodeurTouche : public testing::TestWithParam<Cas> {};

TEST_P(DecodeurTouche, PrendUneToucheEntiere) {
    const Cas &cas = GetParam();
    Frappe frappe(cas.morceaux, cas.ecartMs);
    lire(frappe);
    EXPECT_EQ(visible(frappe.reste()), visible(cas.reste)) << "bytes left for the shell";
    // The first byte however long it takes, each further one within the half
    // second.
    ASSERT_FALSE(frappe.delais().empty());
    EXPECT_EQ(frappe.delais().front(), -1);
    for (std::size_t i = 1; i < frappe.delais().size(); ++i) {
        EXPECT_EQ(frappe.delais()[i], touche::kSuiteMs) << "delay asked for byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formes, DecodeurTouche, testing::ValuesIn(kCas),
                         [](const auto &info) { return nomDeCas(info.param.nom); });

// The half second is the whole allowance for each further byte: a byte that
// comes within it belongs to the key, one that comes later does not.
TEST(DecodeurToucheDelai, UneDemiSecondeParOctet) {
    for (const int ecart : {touche::kSuiteMs, touche::kSuiteMs + 1}) {
        SCOPED_TRACE(ecart);
        Frappe frappe({"\x1b", "[", "Az"}, ecart);
        lire(frappe);
        EXPECT_EQ(frappe.reste(), ecart <= touche::kSuiteMs ? "z" : "[Az");
    }
}

TEST(DecodeurToucheDelai, RienALire) {
    Frappe frappe({}, 0);
    lire(frappe);
    EXPECT_EQ(frappe.delais(), std::vector<int>{-1}) << "only the first byte is asked for";
}

} // namespace
