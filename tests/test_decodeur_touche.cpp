// The key decoder fed in-process: each key form, given as bytes and the gaps
// between them, must be taken whole, and what follows it must stay for the
// shell. The pseudo-terminal tests (test_touche.cpp) prove the same through
// the whole wait; these show each form and each gap alone.
#include "decodeur_touche.h"
#include "octets_visibles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

// Bytes that arrive one after the other, each some time after the previous
// one. Asked for the next byte within a delay, it gives it if it arrives by
// then; otherwise that byte and those behind it stay for the shell.
class OctetsDonnes final : public touche::SourceOctets {
public:
    struct Arrivee {
        int ecartMs; // after the previous byte
        unsigned char octet;
    };

    explicit OctetsDonnes(std::vector<Arrivee> arrivees) : arrivees_(std::move(arrivees)) {}

    std::optional<unsigned char> premier() override {
        ++premiersDemandes_;
        return prendre();
    }

    bool peutRendre() const override {
        return true;
    }

    void rendre(const std::string &octets) override {
        for (auto o = octets.rbegin(); o != octets.rend(); ++o) {
            ASSERT_GT(lus_, 0U);
            --lus_;
            ASSERT_EQ(arrivees_[lus_].octet, static_cast<unsigned char>(*o));
        }
        rendus_ += octets;
    }

    std::optional<unsigned char> suivant(int delaiMs) override {
        delais_.push_back(delaiMs);
        if (lus_ < arrivees_.size() && arrivees_[lus_].ecartMs > delaiMs) {
            return std::nullopt;
        }
        return prendre();
    }

    // What the decoder did not take.
    std::string reste() const {
        std::string texte;
        for (std::size_t i = lus_; i < arrivees_.size(); ++i) {
            texte += static_cast<char>(arrivees_[i].octet);
        }
        return texte;
    }
    const std::vector<int> &delais() const {
        return delais_;
    }
    int premiersDemandes() const {
        return premiersDemandes_;
    }

private:
    std::optional<unsigned char> prendre() {
        if (lus_ == arrivees_.size()) {
            return std::nullopt;
        }
        return arrivees_[lus_++].octet;
    }

    std::vector<Arrivee> arrivees_;
    std::size_t lus_ = 0;
    std::vector<int> delais_;
    int premiersDemandes_ = 0;
    std::string rendus_;
};

// The pieces of a key, `ecartMs` apart, the bytes of each piece together, and
// the next key typed with the last piece.
OctetsDonnes frappe(const std::vector<std::string> &morceaux, int ecartMs,
                    const std::string &suivante) {
    std::vector<OctetsDonnes::Arrivee> arrivees;
    for (std::size_t i = 0; i < morceaux.size(); ++i) {
        for (std::size_t j = 0; j < morceaux[i].size(); ++j) {
            const int ecart = (i > 0 && j == 0) ? ecartMs : 0;
            arrivees.push_back({ecart, static_cast<unsigned char>(morceaux[i][j])});
        }
    }
    for (char c : suivante) {
        arrivees.push_back({0, static_cast<unsigned char>(c)});
    }
    return OctetsDonnes(arrivees);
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
    {"Escape, then a letter half a second later", {"\x1b", "z"}, 600, "z"},
    {"arrow up", {"\x1b[Az"}, 0, "z"},
    {"arrow up, application mode", {"\x1bOAz"}, 0, "z"},
    {"F1 as SS3", {"\x1bOPz"}, 0, "z"},
    {"Shift-F1 as SS3 with a modifier", {"\x1bO2Pz"}, 0, "z"},
    {"F5", {"\x1b[15~z"}, 0, "z"},
    {"Shift-F6", {"\x1b[17;2~z"}, 0, "z"},
    {"Ctrl-arrow right", {"\x1b[1;5Cz"}, 0, "z"},
    {"F1 on the Linux console", {"\x1b[[Az"}, 0, "z"},
    {"rxvt Shift-Insert", {"\x1b[2$z"}, 0, "z"},
    {"CSI with an intermediate byte", {"\x1b[1 qz"}, 0, "z"},
    {"Escape and [ then a final byte at once", {"\x1b[$z"}, 0, "z"},
    {"Escape and [ then a control byte", {"\x1b[\x03z"}, 0, "z"},
    {"Alt-x", {"\x1bxz"}, 0, "z"},
    {"Alt-arrow up as Escape and the arrow", {"\x1b\x1b[Az"}, 0, "z"},
    {"Alt-SS3 F1", {"\x1b\x1bOPz"}, 0, "z"},
    {"Escape three times, taken as one key", {"\x1b\x1b\x1bz"}, 0, "z"},
    {"Alt-e acute as Escape and the letter", {"\x1b\xc3\xa9z"}, 0, "z"},
    {"e acute in UTF-8", {"\xc3\xa9z"}, 0, "z"},
    {"euro sign in UTF-8", {"\xe2\x82\xacz"}, 0, "z"},
    {"emoji in UTF-8", {"\xf0\x9f\x98\x80z"}, 0, "z"},
    {"Latin-1 copyright sign", {"\xa9z"}, 0, "z"},
    {"Latin-1 e acute, read as a UTF-8 start: takes the next byte", {"\xe9z"}, 0, ""},
    {"byte 0xC0, which only starts overlong forms", {"\xc0z"}, 0, "z"},
    {"byte 0xF5, beyond U+10FFFF", {"\xf5z"}, 0, "z"},
    {"byte 0xFF", {"\xffz"}, 0, "z"},
    {"a broken UTF-8 character ends at the byte that breaks it", {"\xe2zz"}, 0, "z"},
    {"arrow up, byte by byte 30 ms apart", {"\x1b", "[", "A"}, 30, ""},
    {"arrow up, byte by byte 400 ms apart, then a letter", {"\x1b", "[", "A", "z"}, 400, "z"},
    {"arrow up, its end 600 ms late: left for the shell", {"\x1b[", "A"}, 600, "A"},
    {"F5 in two pieces", {"\x1b[1", "5~z"}, 30, "z"},
    {"SS3 F1, byte by byte", {"\x1b", "O", "P"}, 30, ""},
    {"Alt-arrow up, Escape first", {"\x1b", "\x1b[A"}, 30, ""},
    {"Alt-e acute, byte by byte", {"\x1b", "\xc3", "\xa9"}, 30, ""},
    {"emoji, byte by byte 400 ms apart", {"\xf0", "\x9f", "\x98", "\x80z"}, 400, "z"},
    {"emoji, its last byte 600 ms late", {"\xf0\x9f\x98", "\x80"}, 600, "\x80"},
    // One key press that sends several code points: the whole grapheme
    // cluster, when its bytes arrive together.
    {"heart and variation selector", {"\xe2\x9d\xa4\xef\xb8\x8fz"}, 0, "z"},
    {"flag: two regional indicators", {"\xf0\x9f\x87\xab\xf0\x9f\x87\xb7z"}, 0, "z"},
    {"three regional indicators: the third starts the next key",
     {"\xf0\x9f\x87\xab\xf0\x9f\x87\xb7\xf0\x9f\x87\xabz"},
     0,
     "\xf0\x9f\x87\xabz"},
    {"e and a combining acute", {"e\xcc\x81z"}, 0, "z"},
    {"family: emoji joined by ZWJ",
     {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7z"},
     0,
     "z"},
    {"ZWJ after a letter does not join the next emoji",
     {"a\xe2\x80\x8d\xf0\x9f\x98\x80"},
     0,
     "\xf0\x9f\x98\x80"},
    {"Hangul syllable from its jamo", {"\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8z"}, 0, "z"},
    {"precomposed Hangul syllable and a final jamo", {"\xea\xb0\x80\xe1\x86\xa8z"}, 0, "z"},
    {"CR LF", {"\r\nz"}, 0, "z"},
    {"a control character takes no accent", {"\x03\xcc\x81"}, 0, "\xcc\x81"},
    {"an accent that comes later is a key of its own", {"e", "\xcc\x81"}, 30, "\xcc\x81"},
    {"a letter and an arrow typed together", {"a\x1b[A"}, 0, "\x1b[A"},
    {"Alt-e takes no accent",
     {"\x1b"
      "e\xcc\x81"},
     0,
     "\xcc\x81"},
    {"a control sequence longer than any key's is cut",
     {"\x1b[" + std::string(33, '1') + "~"},
     0,
     "~"},
};

TEST(DecodeurTouche, ToutesLesFormes) {
    for (const auto &cas : kCas) {
        SCOPED_TRACE(cas.nom);
        auto source = frappe(cas.morceaux, cas.ecartMs, "");
        EXPECT_TRUE(touche::lireTouche(source));
        EXPECT_EQ(visible(source.reste()), visible(cas.reste)) << "bytes left for the shell";
        EXPECT_EQ(source.premiersDemandes(), 1);
        for (int delai : source.delais()) {
            // The rest of a key; or, after a character, only what is there.
            EXPECT_TRUE(delai == touche::kSuiteMs || delai == 0) << delai;
        }
    }
}

// The half second is the whole allowance for each further byte: a byte that
// comes within it belongs to the key, one that comes later does not.
TEST(DecodeurTouche, UneDemiSecondeParOctet) {
    EXPECT_EQ(touche::kSuiteMs, 500);
    for (const int ecart : {touche::kSuiteMs, touche::kSuiteMs + 1}) {
        SCOPED_TRACE(ecart);
        auto source = frappe({"\x1b", "[", "A"}, ecart, "z");
        ASSERT_TRUE(touche::lireTouche(source));
        EXPECT_EQ(source.reste(), ecart <= touche::kSuiteMs ? "z" : "[Az");
    }
}

TEST(DecodeurTouche, RienALire) {
    OctetsDonnes source({});
    EXPECT_FALSE(touche::lireTouche(source));
}

} // namespace
