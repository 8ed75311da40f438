// Where a key that sends several code points ends: an emoji with its variation
// selector, a flag (two regional indicators), a letter with a combining accent,
// which an emoji picker or an input method sends as one key. The Unicode rules
// for extended grapheme clusters (UAX #29), over the break classes of
// classes_grappe.inc.
#ifndef VECTEUR_DEMO_GRAPPE_H
#define VECTEUR_DEMO_GRAPPE_H

namespace touche {

// A grapheme cluster being read, one code point after the other.
class Grappe {
public:
    explicit Grappe(char32_t premier);

    // Whether a code point may still join the cluster: not after a control
    // character or a line feed.
    bool peutContinuer() const;

    // Adds `suivant` if it belongs to the cluster; false, and nothing added,
    // if it starts another one.
    bool prolonger(char32_t suivant);

    // The break class of a code point.
    enum class Classe {
        Autre,
        Cr,
        Lf,
        Controle,
        Extension,
        Zwj,
        IndicateurRegional,
        Prefixe,
        MarqueEspacante,
        L,
        V,
        T,
        Lv,
        Lvt,
        Pictographique, // Extended_Pictographic, of class Other otherwise
    };
    static Classe classe(char32_t point);

private:
    Classe precedente_;
    int indicateursRegionaux_; // at the end of the cluster, in a row
    bool pictographique_;      // the cluster ends with a pictograph and its extensions
    bool zwjApresPictographique_;
};

} // namespace touche

#endif
