// The one-line display: "\n x= X y=Y z= Z" and an end of line, each component
// through the stream's float inserter in its default state.
#include "vecteur/vecteur.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Sends std::cout to a string for the lifetime of the object. Like a file or
// a pipe, the string only gets the text when the stream is flushed: what is
// still in the buffer when the display returns would be lost if the program
// ended there, or come out after text written by other means.
class CaptureSortie {
public:
    CaptureSortie() : ancien_(std::cout.rdbuf(&tampon_)) {}
    ~CaptureSortie() {
        std::cout.rdbuf(ancien_);
    }
    CaptureSortie(const CaptureSortie &) = delete;
    CaptureSortie &operator=(const CaptureSortie &) = delete;
    // The text flushed so far.
    std::string texte() const {
        return tampon_.livre;
    }

private:
    class Tampon : public std::streambuf {
    public:
        std::string livre;

    protected:
        int_type overflow(int_type c) override {
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                enAttente_.push_back(traits_type::to_char_type(c));
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char *s, std::streamsize n) override {
            enAttente_.append(s, static_cast<std::size_t>(n));
            return n;
        }
        int sync() override {
            livre += enAttente_;
            enAttente_.clear();
            return 0;
        }

    private:
        std::string enAttente_;
    };

    Tampon tampon_;
    std::streambuf *ancien_;
};

std::string affichage(const Vecteur &v) {
    CaptureSortie capture;
    v.afficher();
    return capture.texte();
}

TEST(Affichage, FormatDesComposantes) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Cas {
        float x, y, z;
        const char *attendu;
    };
    const std::vector<Cas> cas = {
        {0, 0, 0, "\n x= 0 y=0 z= 0\n"},
        {1, 2, 3, "\n x= 1 y=2 z= 3\n"},
        {0, -6, 4, "\n x= 0 y=-6 z= 4\n"},
        {0.1f, 1e7f, -0.0f, "\n x= 0.1 y=1e+07 z= -0\n"},
        {123456.0f, 1234567.0f, 0.000123f, "\n x= 123456 y=1.23457e+06 z= 0.000123\n"},
        {1e-5f, -2.5f, 3.0e38f, "\n x= 1e-05 y=-2.5 z= 3e+38\n"},
        {std::numeric_limits<float>::denorm_min(), 16777217.0f, 0.3f,
         "\n x= 1.4013e-45 y=1.67772e+07 z= 0.3\n"},
        {kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), "\n x= inf y=-inf z= nan\n"},
    };
    for (const auto &c : cas) {
        const Vecteur v(c.x, c.y, c.z);
        EXPECT_EQ(affichage(v), c.attendu);
        // The same text on any stream, and nothing on std::cout then.
        CaptureSortie capture;
        std::ostringstream flux;
        v.afficher(flux);
        EXPECT_EQ(flux.str(), c.attendu);
        EXPECT_EQ(capture.texte(), "") << "afficher(flux) wrote to std::cout";
    }
}

// afficher(flux) ends the line with std::endl: the text reaches what the
// stream writes to (a file, a pipe) when the display returns.
TEST(Affichage, VideLeFluxDonne) {
    CaptureSortie capture;
    std::ostream flux(std::cout.rdbuf());
    flux << "journal ";
    Vecteur(0, -6, 4).afficher(flux);
    EXPECT_EQ(capture.texte(), "journal \n x= 0 y=-6 z= 4\n");
}

TEST(Affichage, TermineUneLigneOuverte) {
    CaptureSortie capture;
    std::cout << "texte ";
    Vecteur(3, 2, 3).afficher();
    Vecteur(1, 2, 3).afficher();
    EXPECT_EQ(capture.texte(), "texte \n x= 3 y=2 z= 3\n\n x= 1 y=2 z= 3\n");
}

} // namespace
