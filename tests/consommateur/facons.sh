#!/usr/bin/env bash
# The ways a project can take Vecteur, each tried alone as a new user would: the
# installed package (find_package), the whole source tree (add_subdirectory),
# a copy of the vecteur/ folder alone (add_subdirectory(vecteur)), FetchContent
# from a git repository (the whole tree, and its vecteur/ folder alone), a copy
# of vecteur/ built by a plain command, and the two files copied flat beside
# the program. Each way is a function facon_<way> below, and a CTest test
# consommateurs.<way> (their table is tests/consommateur/facons.cmake).
# Each consumer is built with g++ and with clang++, with flags under which the
# header alone must keep the results exact (-march=native -ffp-contract=fast
# -fno-trapping-math; a plain command line, -O2 -march=native -ffp-contract=fast),
# and must print "exact". Each CMake consumer's source gets Vecteur's public
# include folder on its include path and no other folder: not the parent of
# vecteur/, which is the consumer's own project or the whole fetched tree. Then
# what `cmake --install` of a project that adds Vecteur installs: the project's
# own files, Vecteur's only when VECTEUR_INSTALL is set.
# Each way builds everything it needs in its own work folder, emptied first,
# so that ways run side by side and in any order.
# usage: bash tests/consommateur/facons.sh WAY [work folder]   (default: build/consommateurs/WAY)
set -uo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 WAY [work folder]" >&2
    exit 2
fi
facon=$1
travail=${2:-$racine/build/consommateurs/$facon}
projet=$racine/tests/consommateur/projet
compilateurs=(g++ clang++)
majeure=$(sed -n 's/^#define VECTEUR_VERSION_MAJOR \([0-9]*\)$/\1/p' "$racine/vecteur/include/vecteur/vecteur.h")

lancer() { # program: runs it, shows what it prints, fails unless it says "exact"
    local sortie
    sortie=$("$1") || { echo "$sortie"; return 1; }
    echo "    $sortie"
    [ "$sortie" = exact ]
}

configurer() { # build folder, compiler, cmake arguments...: configures and builds the project
    local b=$1 cxx=$2
    shift 2
    if ! CXX=$cxx cmake -S "$projet" -B "$b" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-march=native -ffp-contract=fast -fno-trapping-math" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$b.log" 2>&1 ||
        ! cmake --build "$b" >>"$b.log" 2>&1; then
        tail -30 "$b.log"
        return 1
    fi
}

# The folders on the include path of the consumer's main.cpp (-I, -isystem,
# -iquote), one a line, from the build's compile_commands.json.
inclusions() { # build folder
    python3 - "$1/compile_commands.json" <<'EOF'
import json, shlex, sys
for entree in json.load(open(sys.argv[1])):
    if not entree["file"].endswith("main.cpp"):
        continue
    mots = shlex.split(entree["command"])
    for i, mot in enumerate(mots):
        for option in ("-I", "-isystem", "-iquote"):
            if mot == option:
                print(mots[i + 1])
            elif mot.startswith(option) and len(mot) > len(option):
                print(mot[len(option):])
EOF
}

# consommer NAME INCLUDE cmake arguments...: the consumer with each compiler;
# INCLUDE is the one folder its source may get on its include path (<build>
# stands for the consumer's build folder).
consommer() {
    local nom=$1 inclusion=$2 cxx b obtenu
    shift 2
    for cxx in "${compilateurs[@]}"; do
        echo "    $cxx:"
        b=$travail/$nom-$cxx
        configurer "$b" "$cxx" "$@" && lancer "$b/consommateur" || return 1
        obtenu=$(inclusions "$b") || return 1
        echo "    include path: $obtenu"
        [ "$obtenu" = "${inclusion//<build>/$b}" ] ||
            { echo "want only ${inclusion//<build>/$b}"; return 1; }
    done
}

# The source tree built and installed into $travail/installe, as a user
# installs it; its build is $travail/source.
installer_source() {
    local b=$travail/source
    if ! CXX=g++ cmake -S "$racine" -B "$b" -DCMAKE_BUILD_TYPE=Release -DVECTEUR_BUILD_TESTS=OFF \
        -DVECTEUR_BUILD_DEMO=OFF >"$b.log" 2>&1 || ! cmake --build "$b" >>"$b.log" 2>&1 ||
        ! cmake --install "$b" --prefix "$travail/installe" >>"$b.log" 2>&1; then
        tail -30 "$b.log"
        return 1
    fi
}

facon_paquet() {
    installer_source || return 1
    consommer paquet "$travail/installe/include" -DCMAKE_PREFIX_PATH="$travail/installe" &&
        echo "  find_package(Vecteur), the name as the project writes it:" &&
        consommer paquet-Vecteur "$travail/installe/include" -DCMAKE_PREFIX_PATH="$travail/installe" \
            -DVECTEUR_NOM_PAQUET=Vecteur
}

# Built with BUILD_SHARED_LIBS=ON, installed: a shared library named by its
# major version, exporting the display and the header's two constants, which
# consumers found with find_package and with pkg-config read from it at run
# time; the installed program finds it from its own folder.
facon_partagee() {
    local b=$travail/partagee prefixe=$travail/partagee-installee
    if ! CXX=g++ cmake -S "$racine" -B "$b" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
        -DVECTEUR_BUILD_TESTS=OFF >"$b.log" 2>&1 || ! cmake --build "$b" >>"$b.log" 2>&1 ||
        ! cmake --install "$b" --prefix "$prefixe" >>"$b.log" 2>&1; then
        tail -30 "$b.log"
        return 1
    fi
    local so=$prefixe/lib/libvecteur.so soname symboles symbole
    soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    echo "    $(cd "$prefixe/lib" && printf '%s ' libvecteur*)SONAME $soname"
    [ "$soname" = "libvecteur.so.$majeure" ] || { echo "want SONAME libvecteur.so.$majeure"; return 1; }
    # Defined there, as data (B, D, R) or code (T).
    symboles=$(nm -D --defined-only "$so" | c++filt | sed -n -E 's/^[0-9a-f]+ [BDRT] //p')
    for symbole in 'Vecteur::zero' 'Vecteur::afficher() const' \
        'Vecteur::afficher(std::basic_ostream<char, std::char_traits<char> >&) const'; do
        grep -q -F -x -e "$symbole" <<<"$symboles" ||
            { echo "$so does not export $symbole:"; echo "$symboles"; return 1; }
    done
    echo "    exported: Vecteur::zero, both Vecteur::afficher"
    local sortie
    sortie=$(setsid --wait timeout 60 "$prefixe/bin/vecteur-demo" </dev/null | head -1)
    echo "    installed vecteur-demo: $sortie"
    [ "$sortie" = "$(head -1 "$racine/tests/fixtures/demo.txt")" ] || return 1
    consommer partagee-paquet "$prefixe/include" -DCMAKE_PREFIX_PATH="$prefixe" || return 1
    # The installed program calls the display, which only the library holds
    # (the consumer above may need nothing of it: g++ folds its constant
    # operations, barriers and all).
    local besoin
    besoin=$(readelf -d "$prefixe/bin/vecteur-demo" | grep -o "libvecteur\.so[.0-9]*")
    echo "    the installed vecteur-demo needs $besoin"
    [ "$besoin" = "$soname" ] || { echo "want it to need $soname"; return 1; }
    # pkg-config: the same -lvecteur, which takes the shared library.
    local cxx drapeaux
    drapeaux=$(PKG_CONFIG_LIBDIR="$prefixe/lib/pkgconfig" pkg-config --cflags --libs vecteur) || return 1
    for cxx in "${compilateurs[@]}"; do
        echo "    $cxx -O2 -march=native -ffp-contract=fast main.cpp $drapeaux:"
        # shellcheck disable=SC2086
        $cxx -O2 -march=native -ffp-contract=fast "$racine/tests/consommateur/main.cpp" $drapeaux \
            -o "$b-pkgconfig-$cxx" || return 1
        LD_LIBRARY_PATH=$prefixe/lib lancer "$b-pkgconfig-$cxx" || return 1
    done
}

facon_arbre() {
    consommer arbre "$racine/vecteur/include" -DVECTEUR_SOURCE_DIR="$racine"
}

copier_vecteur() { # folder: a copy of vecteur/ alone in it
    mkdir -p "$1" && cp -R "$racine/vecteur" "$1/"
}

facon_copie() {
    copier_vecteur "$travail/copie" &&
        consommer copie "$travail/copie/vecteur/include" -DVECTEUR_SOURCE_DIR="$travail/copie/vecteur"
}

facon_fetchcontent() { # from a git repository of the tree as it is, found on disk
    local depot=$travail/depot chemin
    mkdir -p "$depot"
    (cd "$racine" && git ls-files -co --exclude-standard) | while read -r chemin; do
        [ -f "$racine/$chemin" ] || continue
        mkdir -p "$depot/$(dirname "$chemin")" && cp -p "$racine/$chemin" "$depot/$chemin"
    done
    git -C "$depot" init -q && git -C "$depot" add -A &&
        git -C "$depot" -c user.name=ci -c user.email=ci@localhost commit -q -m depot || return 1
    consommer fetchcontent "<build>/_deps/vecteur-src/vecteur/include" -DVECTEUR_DEPOT="$depot" \
        -DVECTEUR_DEPOT_REVISION="$(git -C "$depot" rev-parse HEAD)" &&
        echo "  its vecteur/ folder alone (SOURCE_SUBDIR vecteur), as the README shows:" &&
        consommer fetchcontent-vecteur "<build>/_deps/vecteur-src/vecteur/include" \
            -DVECTEUR_DEPOT="$depot" -DVECTEUR_DEPOT_REVISION="$(git -C "$depot" rev-parse HEAD)" \
            -DVECTEUR_DEPOT_SOUS_DOSSIER=vecteur
}

# The public include folder holds the header alone: nothing else of Vecteur's
# can be included by a consumer.
facon_publique() {
    local obtenu
    obtenu=$(cd "$racine/vecteur/include" && find . -mindepth 1 | sort)
    echo "    $obtenu"
    [ "$obtenu" = $'./vecteur\n./vecteur/vecteur.h' ]
}

# readme_commande SOURCE CXX: README.md's plain command that compiles SOURCE
# (vecteur/vecteur.cpp for the kept folder, vecteur.cpp for the flat copy),
# with CXX for c++ and main.cpp for the user's program.
readme_commande() {
    local ligne
    ligne=$(grep -E "^c\+\+ -std=c\+\+17 .* $1 my_program\.cpp\$" "$racine/README.md")
    [ "$(wc -l <<<"$ligne")" -eq 1 ] && [ -n "$ligne" ] || { echo "README.md: no one command for $1" >&2; return 1; }
    ligne=${ligne#c++ }
    echo "$2 ${ligne% my_program.cpp} main.cpp"
}
# lancer_readme FOLDER SOURCE: README's command, run in FOLDER with each compiler.
lancer_readme() {
    local cxx commande
    for cxx in "${compilateurs[@]}"; do
        commande=$(readme_commande "$2" "$cxx") || return 1
        echo "    README.md: $commande:"
        # shellcheck disable=SC2086
        (cd "$1" && $commande -o "readme-$cxx") && lancer "$1/readme-$cxx" || return 1
    done
}

facon_dossier() { # a copy of vecteur/ kept whole, one plain command with its include folder
    local dossier=$travail/dossier cxx
    copier_vecteur "$dossier" && cp "$racine/tests/consommateur/main.cpp" "$dossier/" || return 1
    lancer_readme "$dossier" vecteur/vecteur.cpp || return 1
    for cxx in "${compilateurs[@]}"; do
        echo "    $cxx -std=c++17 -O2 -march=native -ffp-contract=fast -Ivecteur/include vecteur/vecteur.cpp main.cpp:"
        (cd "$dossier" && $cxx -std=c++17 -O2 -march=native -ffp-contract=fast -Ivecteur/include \
            vecteur/vecteur.cpp main.cpp -o "consommateur-$cxx") && lancer "$dossier/consommateur-$cxx" ||
            return 1
    done
}

facon_plat() { # vecteur.h and vecteur.cpp beside the program, one plain command
    local dossier=$travail/plat cxx
    mkdir -p "$dossier"
    cp "$racine/vecteur/include/vecteur/vecteur.h" "$racine/vecteur/vecteur.cpp" "$dossier/" || return 1
    # The program includes the header as its own folder holds it.
    sed 's|"vecteur/vecteur.h"|"vecteur.h"|' "$racine/tests/consommateur/main.cpp" >"$dossier/main.cpp"
    lancer_readme "$dossier" vecteur.cpp || return 1
    for cxx in "${compilateurs[@]}"; do
        echo "    $cxx -std=c++17 -O2 -march=native -ffp-contract=fast vecteur.cpp main.cpp:"
        (cd "$dossier" && $cxx -std=c++17 -O2 -march=native -ffp-contract=fast vecteur.cpp main.cpp \
            -o "consommateur-$cxx") && lancer "$dossier/consommateur-$cxx" || return 1
    done
}

# installe NAME EXPECTED SOURCE [cmake arguments...]: configures and installs
# the consumer adding SOURCE; the installed files, sorted, must be EXPECTED.
installe() {
    local nom=$1 attendu=$2 source=$3
    shift 3
    local b=$travail/installation-$nom
    configurer "$b" g++ -DVECTEUR_SOURCE_DIR="$source" "$@" || return 1
    cmake --install "$b" --prefix "$b-prefixe" >>"$b.log" 2>&1 || { tail -20 "$b.log"; return 1; }
    local obtenu
    obtenu=$(cd "$b-prefixe" && find . -type f | sed 's|^\./||; s|^lib[^/]*/|lib/|' | sort)
    sed 's/^/    /' <<<"$obtenu"
    [ "$obtenu" = "$attendu" ] || { echo "want:"; sed 's/^/    /' <<<"$attendu"; return 1; }
}
facon_installation() {
    local seul=bin/consommateur
    local tout
    tout=$(printf '%s\n' bin/consommateur include/vecteur/vecteur.h lib/cmake/vecteur/VecteurRefuseOfast.cmake \
        lib/cmake/vecteur/vecteur-config.cmake lib/cmake/vecteur/vecteur-config-version.cmake \
        lib/cmake/vecteur/vecteurTargets-release.cmake lib/cmake/vecteur/vecteurTargets.cmake \
        lib/libvecteur.a lib/pkgconfig/vecteur.pc | sort)
    copier_vecteur "$travail/copie-installee" || return 1
    echo "  the whole tree added:" && installe arbre "$seul" "$racine" &&
        echo "  the whole tree added, VECTEUR_INSTALL=ON:" &&
        installe arbre-force "$tout" "$racine" -DVECTEUR_INSTALL=ON &&
        echo "  a copy of vecteur/ added:" &&
        installe copie "$seul" "$travail/copie-installee/vecteur"
}

# README.md's install and uninstall commands, run on a build of the source
# tree installed once already, as the paquet way installs it, with a cpack run
# and an install elsewhere between them, each of which rewrites the build's
# list of installed files: the uninstall must leave no file in the prefix, and
# the other install whole.
facon_desinstallation() {
    local b=$travail/source prefixe=$travail/desinstalle ailleurs=$travail/installe-ailleurs
    local dossier=$travail/desinstallation installer desinstaller
    installer_source || return 1
    installer=$(grep -E '^cmake --install build/default --prefix <dir>' "$racine/README.md")
    desinstaller=$(grep -E '^xargs ' "$racine/README.md")
    [ "$(wc -l <<<"$installer")" -eq 1 ] && [ -n "$installer" ] && [ "$(wc -l <<<"$desinstaller")" -eq 1 ] &&
        [ -n "$desinstaller" ] || { echo "README.md gives no one install and one uninstall command"; return 1; }
    installer=${installer//build\/default/$b}
    installer=${installer//<dir>/$prefixe}
    mkdir -p "$dossier" || return 1
    echo "    $installer"
    (cd "$dossier" && eval "$installer") >"$dossier.log" 2>&1 || { tail -20 "$dossier.log"; return 1; }
    echo "    installed: $(find "$prefixe" -type f | wc -l) files"
    (cd "$b" && cpack -G TGZ -B "$dossier/cpack") >>"$dossier.log" 2>&1 &&
        cmake --install "$b" --prefix "$ailleurs" >>"$dossier.log" 2>&1 || { tail -20 "$dossier.log"; return 1; }
    echo "    then cpack, and cmake --install to another prefix: the build's list now starts"
    echo "    $(head -1 "$b/install_manifest.txt")"
    desinstaller=${desinstaller//build\/default/$b}
    echo "    $desinstaller"
    (cd "$dossier" && eval "$desinstaller") || return 1
    local reste
    reste=$(find "$prefixe" -type f)
    [ -z "$reste" ] || { echo "left after the README's uninstall command:"; echo "$reste"; return 1; }
    [ "$(find "$ailleurs" -type f | wc -l)" -eq "$(find "$b/../installe" -type f | wc -l)" ] ||
        { echo "the uninstall removed files of the other install"; return 1; }
    echo "    the prefix holds no file; the other install is whole"
}

declare -F "facon_$facon" >/dev/null || { echo "no such way: $facon" >&2; exit 2; }
rm -rf "$travail"
mkdir -p "$travail"
"facon_$facon"
