#!/usr/bin/env bash
# Every way a project can take Vecteur, tried as a new user would: the
# installed package (find_package), the whole source tree (add_subdirectory),
# a copy of the vecteur/ folder alone (add_subdirectory(vecteur)), FetchContent
# from a git repository, and the two files copied flat beside the program.
# Each consumer is built with g++ and with clang++, with flags under which the
# header alone must keep the results exact (-march=native -ffp-contract=fast
# -fno-signed-zeros; a plain command line, -O2 -march=native -ffp-contract=fast), and must print
# "exact". Then what `cmake --install` of a project that adds Vecteur installs:
# the project's own files, Vecteur's only when VECTEUR_INSTALL is set.
# usage: bash tests/consommateur/facons.sh [work folder]   (default: build/consommateurs)
set -uo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
travail=${1:-$racine/build/consommateurs}
rm -rf "$travail"
mkdir -p "$travail"
# shellcheck source=tests/etapes.sh
source "$racine/tests/etapes.sh"
projet=$racine/tests/consommateur/projet
compilateurs=(g++ clang++)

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
        -DCMAKE_CXX_FLAGS="-march=native -ffp-contract=fast -fno-signed-zeros" "$@" >"$b.log" 2>&1 ||
        ! cmake --build "$b" >>"$b.log" 2>&1; then
        tail -30 "$b.log"
        return 1
    fi
}

consommer() { # name, cmake arguments...: the consumer with each compiler
    local nom=$1 cxx
    shift
    for cxx in "${compilateurs[@]}"; do
        echo "    $cxx:"
        configurer "$travail/$nom-$cxx" "$cxx" "$@" && lancer "$travail/$nom-$cxx/consommateur" ||
            return 1
    done
}

paquet() {
    local b=$travail/source
    if ! CXX=g++ cmake -S "$racine" -B "$b" -DCMAKE_BUILD_TYPE=Release -DVECTEUR_BUILD_TESTS=OFF \
        -DVECTEUR_BUILD_DEMO=OFF >"$b.log" 2>&1 || ! cmake --build "$b" >>"$b.log" 2>&1 ||
        ! cmake --install "$b" --prefix "$travail/installe" >>"$b.log" 2>&1; then
        tail -30 "$b.log"
        return 1
    fi
    consommer paquet -DCMAKE_PREFIX_PATH="$travail/installe"
}

arbre() {
    consommer arbre -DVECTEUR_SOURCE_DIR="$racine"
}

copier_vecteur() { # folder: a copy of vecteur/ alone in it
    mkdir -p "$1" && cp -R "$racine/vecteur" "$1/"
}

copie() {
    copier_vecteur "$travail/copie" && consommer copie -DVECTEUR_SOURCE_DIR="$travail/copie/vecteur"
}

fetchcontent() { # from a git repository of the tree as it is, found on disk
    local depot=$travail/depot chemin
    mkdir -p "$depot"
    (cd "$racine" && git ls-files -co --exclude-standard) | while read -r chemin; do
        [ -f "$racine/$chemin" ] || continue
        mkdir -p "$depot/$(dirname "$chemin")" && cp -p "$racine/$chemin" "$depot/$chemin"
    done
    git -C "$depot" init -q && git -C "$depot" add -A &&
        git -C "$depot" -c user.name=ci -c user.email=ci@localhost commit -q -m depot || return 1
    consommer fetchcontent -DVECTEUR_DEPOT="$depot" \
        -DVECTEUR_DEPOT_REVISION="$(git -C "$depot" rev-parse HEAD)"
}

plat() { # vecteur.h and vecteur.cpp beside the program, one plain command
    local dossier=$travail/plat cxx
    mkdir -p "$dossier"
    cp "$racine/vecteur/vecteur.h" "$racine/vecteur/vecteur.cpp" "$dossier/" || return 1
    # The program includes the header as its own folder holds it.
    sed 's|"vecteur/vecteur.h"|"vecteur.h"|' "$racine/tests/consommateur/main.cpp" >"$dossier/main.cpp"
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
installation() {
    local seul=bin/consommateur
    local tout
    tout=$(printf '%s\n' bin/consommateur include/vecteur/vecteur.h lib/cmake/vecteur/VecteurRefuseOfast.cmake \
        lib/cmake/vecteur/vecteurConfig.cmake lib/cmake/vecteur/vecteurConfigVersion.cmake \
        lib/cmake/vecteur/vecteurTargets-release.cmake lib/cmake/vecteur/vecteurTargets.cmake \
        lib/libvecteur.a lib/pkgconfig/vecteur.pc | sort)
    copier_vecteur "$travail/copie-installee" || return 1
    echo "  the whole tree added:" && installe arbre "$seul" "$racine" &&
        echo "  the whole tree added, VECTEUR_INSTALL=ON:" &&
        installe arbre-force "$tout" "$racine" -DVECTEUR_INSTALL=ON &&
        echo "  a copy of vecteur/ added:" &&
        installe copie "$seul" "$travail/copie-installee/vecteur"
}

etape "paquet: find_package(vecteur) on the installed package" paquet
etape "arbre: add_subdirectory of the whole source tree" arbre
etape "copie: add_subdirectory(vecteur) from a copy of vecteur/ alone" copie
etape "fetchcontent: FetchContent from a git repository" fetchcontent
etape "plat: the two files copied flat beside the program, a plain command" plat
etape "installation: a project that adds Vecteur installs its files only when asked" installation
etapes_resume consumers
