// The key decoder fed in-process: each key form, given as bytes and the gaps
// between them, must be taken whole, and what follows it must stay for the
// shell, in order. The pseudo-terminal tests (test_touche.cpp) type the same
// forms (touches.h) through the whole wait; these show each form and each gap
// alone.
#include "decodeur_touche.h"
#include "nom_de_cas.h"
#include "octets_visibles.h"
#include "touches.h"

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

// Every key form of the shared table, the pieces kEcartMs apart and the bytes
// behind the key typed with the last one; then the gaps at the edge of the
// half second, which only simulated time can give exactly.
std::vector<Cas> lesCas() {
    std::vector<Cas> cas;
    for (const auto &forme : formesDeTouche()) {
        auto morceaux = forme.morceaux;
        morceaux.back() += forme.suivante;
        cas.push_back({forme.nom, morceaux, kEcartMs, forme.suivante});
    }
    const std::vector<Cas> delais = {
        {"Escape, then a letter more than half a second later", {"\x1b", "z"}, 600, "z"},
        {"arrow up, byte by byte 400 ms apart, then a letter", {"\x1b", "[", "A", "z"}, 400, "z"},
        {"arrow up, its end 600 ms late: left for the shell", {"\x1b[", "A"}, 600, "A"},
        {"emoji, byte by byte 400 ms apart", {"\xf0", "\x9f", "\x98", "\x80z"}, 400, "z"},
        {"emoji, its last byte 600 ms late", {"\xf0\x9f\x98", "\x80"}, 600, "\x80"},
    };
    cas.insert(cas.end(), delais.begin(), delais.end());
    return cas;
}

// How a failure and the test list show a row: by its name.
void PrintTo(const Cas &cas, std::ostream *flux) {
    *flux << cas.nom;
}

// Each row reported on its own, with its name.
class Decodeur : public testing::TestWithParam<Cas> {};

TEST_P(Decodeur, UneTouche) {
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

INSTANTIATE_TEST_SUITE_P(Formes, Decodeur, testing::ValuesIn(lesCas()),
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
