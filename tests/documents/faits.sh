#!/usr/bin/env bash
# Statements of the documents that the project's own files make true or
# false, checked against those files, so that a change to one shows the other
# as stale: the CMake versions README.md says the project and vecteur/ need,
# the oldest CMake vecteur/ works with, and no template token left in a page
# a person reads.
# usage: bash tests/documents/faits.sh recents_vecteur|versions_cmake|jetons
#        (each a test of its own: documents.<name>)
set -uo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)

# One line for a document: its text with line ends and runs of blanks as one blank.
texte() { tr '\n' ' ' <"$racine/$1" | tr -s ' '; }

minimum() { # CMakeLists.txt: the (lowest) version its cmake_minimum_required asks for
    sed -n 's/^cmake_minimum_required(VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$racine/$1"
}

versions_cmake() {
    local projet vecteur preset dit_projet dit_vecteur
    projet=$(minimum CMakeLists.txt)
    vecteur=$(minimum vecteur/CMakeLists.txt)
    preset=$(python3 -c 'import json, sys; v = json.load(open(sys.argv[1]))["cmakeMinimumRequired"]
print("%d.%d" % (v["major"], v["minor"]))' "$racine/CMakePresets.json") || return 1
    dit_projet=$(texte README.md | grep -o 'The whole project needs CMake [0-9.]*[0-9]' | grep -o '[0-9.]*$')
    dit_vecteur=$(texte README.md | grep -o 'the type.s folder `vecteur/` alone, [^.]* needs CMake [0-9.]*[0-9]' |
        grep -o '[0-9.]*$')
    echo "    CMakeLists.txt: $projet, presets: $preset, README: $dit_projet"
    echo "    vecteur/CMakeLists.txt: $vecteur, README: $dit_vecteur"
    [ -n "$projet" ] && [ "$dit_projet" = "$projet" ] && [ "$preset" = "$projet" ] &&
        [ -n "$vecteur" ] && [ "$dit_vecteur" = "$vecteur" ]
}

jetons() { # no @NAME@ of a template in the pages people read as they are
    local document echec=0
    for document in README.md BUILDING.md HACKING.md CHANGELOG.md paquets/vecteur-demo.1; do
        if grep -n -E '@[A-Za-z_]+@' "$racine/$document"; then
            echo "a template token in $document"
            echec=1
        fi
    done
    return $echec
}

# vecteur/ asks for the oldest CMake it works with: none of the commands,
# variables and modules its CMake files use came in a newer version, as
# CMake's own help (the "versionadded" at the top of each page) says. Not
# seen: a keyword added later to an older command.
recents_vecteur() {
    local aide
    aide=$(cmake --system-information | sed -n 's/^CMAKE_ROOT "\(.*\)"$/\1/p')/Help
    [ -d "$aide/command" ] || { echo "no CMake help in $aide"; return 1; }
    python3 - "$racine/vecteur" "$aide" "$(minimum vecteur/CMakeLists.txt)" <<'PY'
import os, re, sys
dossier, aide, minimum = sys.argv[1:]
minimum = tuple(int(n) for n in minimum.split("."))
def ajout(page):
    """The version a help page says its subject came in, or None."""
    if not os.path.exists(page):
        return None
    for ligne in open(page).read().splitlines()[:8]:
        m = re.match(r"\.\. versionadded:: (\d+)\.(\d+)", ligne)
        if m:
            return (int(m.group(1)), int(m.group(2)))
    return None
fichiers = [os.path.join(r, f) for r, _, fs in os.walk(dossier) for f in fs
            if f == "CMakeLists.txt" or f.endswith(".cmake") or f.endswith(".cmake.in")]
vus, trop = 0, []
for fichier in sorted(fichiers):
    texte = re.sub(r"#[^\n]*", "", open(fichier).read())
    noms = {("command", c.lower()) for c in re.findall(r"^\s*([A-Za-z_]\w*)\s*\(", texte, re.M)}
    noms |= {("variable", v) for v in re.findall(r"\$\{([A-Z][A-Z0-9_]*)\}", texte)}
    noms |= {("variable", v) for v in re.findall(r"\bif\(\s*(?:NOT\s+)?([A-Z][A-Z0-9_]+)\b", texte)}
    noms |= {("module", m) for m in re.findall(r"\binclude\(\s*([A-Za-z]\w*)\s*\)", texte)}
    for genre, nom in sorted(noms):
        version = ajout(os.path.join(aide, genre, nom + ".rst"))
        vus += 1
        if version and version > minimum:
            trop.append("%s: %s %s is new in CMake %d.%d" % (os.path.relpath(fichier, dossier), genre,
                                                              nom, *version))
print("    %d names looked up, vecteur/ asks for CMake %d.%d" % (vus, *minimum))
for ligne in trop:
    print(ligne)
sys.exit(1 if trop else 0)
PY
}

case ${1:-} in
recents_vecteur | versions_cmake | jetons) "$1" ;;
*) echo "usage: $0 recents_vecteur|versions_cmake|jetons" >&2 && exit 2 ;;
esac
