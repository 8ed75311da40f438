#include "grappe.h"

#include <algorithm>
#include <iterator>

namespace touche {

namespace {

using Classe = Grappe::Classe;

struct Plage {
    char32_t premier;
    char32_t dernier;
    Classe classe;
};

// Sorted, without overlaps; a code point in none is of class Other.
constexpr Plage kPlages[] = {
#include "classes_grappe.inc"
};

// Hangul syllables, U+AC00 to U+D7A3, are each a leading consonant, a vowel,
// and one of 27 final consonants or none: a syllable without a final (LV)
// every 28 code points, with one (LVT) in between.
constexpr char32_t kPremiereSyllabe = 0xAC00;
constexpr char32_t kDerniereSyllabe = 0xD7A3;
constexpr char32_t kSyllabesParVoyelle = 28;

} // namespace

Classe Grappe::classe(char32_t point) {
    if (point >= kPremiereSyllabe && point <= kDerniereSyllabe) {
        return (point - kPremiereSyllabe) % kSyllabesParVoyelle == 0 ? Classe::Lv : Classe::Lvt;
    }
    const auto plage = std::upper_bound(std::begin(kPlages), std::end(kPlages), point,
                                        [](char32_t p, const Plage &e) { return p < e.premier; });
    if (plage == std::begin(kPlages) || point > std::prev(plage)->dernier) {
        return Classe::Autre;
    }
    return std::prev(plage)->classe;
}

Grappe::Grappe(char32_t premier)
    : precedente_(classe(premier)),
      indicateursRegionaux_(precedente_ == Classe::IndicateurRegional ? 1 : 0),
      pictographique_(precedente_ == Classe::Pictographique), zwjApresPictographique_(false) {}

bool Grappe::peutContinuer() const {
    return precedente_ != Classe::Lf && precedente_ != Classe::Controle;
}

namespace {

// Whether a code point of class `b` joins the cluster that ends with one of
// class `a`, by the rules in their order (GB3 to GB999). GB11 and GB12 look
// further back: whether `a` is a ZWJ after a pictograph and its extensions,
// and how many regional indicators end the cluster.
bool seJoint(Classe a, Classe b, bool zwjApresPictographique, int indicateursRegionaux) {
    if (a == Classe::Cr) {
        return b == Classe::Lf; // GB3, GB4
    }
    if (a == Classe::Lf || a == Classe::Controle || b == Classe::Cr || b == Classe::Lf ||
        b == Classe::Controle) {
        return false; // GB4, GB5
    }
    if (a == Classe::L &&
        (b == Classe::L || b == Classe::V || b == Classe::Lv || b == Classe::Lvt)) {
        return true; // GB6
    }
    if ((a == Classe::Lv || a == Classe::V) && (b == Classe::V || b == Classe::T)) {
        return true; // GB7
    }
    if ((a == Classe::Lvt || a == Classe::T) && b == Classe::T) {
        return true; // GB8
    }
    if (b == Classe::Extension || b == Classe::Zwj || b == Classe::MarqueEspacante ||
        a == Classe::Prefixe) {
        return true; // GB9, GB9a, GB9b
    }
    if (a == Classe::Zwj && b == Classe::Pictographique) {
        return zwjApresPictographique; // GB11
    }
    if (a == Classe::IndicateurRegional && b == Classe::IndicateurRegional) {
        return indicateursRegionaux % 2 == 1; // flags are pairs (GB12, GB13)
    }
    return false; // GB999
}

} // namespace

bool Grappe::prolonger(char32_t suivant) {
    const Classe b = classe(suivant);
    if (!seJoint(precedente_, b, zwjApresPictographique_, indicateursRegionaux_)) {
        return false;
    }
    zwjApresPictographique_ = b == Classe::Zwj && pictographique_;
    pictographique_ = b == Classe::Pictographique || (b == Classe::Extension && pictographique_);
    indicateursRegionaux_ = b == Classe::IndicateurRegional ? indicateursRegionaux_ + 1 : 0;
    precedente_ = b;
    return true;
}

} // namespace touche
