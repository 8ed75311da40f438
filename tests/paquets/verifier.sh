#!/usr/bin/env bash
# What each package must hold and do, checked on the packages themselves: the
# Windows ZIP, the generic Linux .tar.gz and the two Debian packages,
# vecteur-demo and libvecteur-dev. Each check is a function verifier_<check>
# below, run alone as `verifier.sh CHECK ARGS`, and a CTest test paquets.<name>
# (their table is tests/paquets/verifications.cmake). `verifier.sh construire`
# makes the packages through their workflow presets (quick when the builds are
# up to date), which every other check reads; `verifier.sh construire_copies`
# builds them again from copies of the tree, which the checks of reproducible
# packages compare. Each check works in a folder of its own, emptied first, so
# that checks run side by side.
# Needs dpkg-dev, file, lintian, unzip, pkg-config, man, mingw-w64 and Wine.
# usage: bash tests/paquets/verifier.sh CHECK [ARGS...]
set -uo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
# Where the packages are made: VECTEUR_PAQUETS_SORTIE (from CTest, the test's
# own folder), or else the source tree's build/, as the README's commands make
# them. VECTEUR_ARBRE_WINDOWS: a Windows tree of the windows-x64 preset that a
# build has already made (the native suite's), whose ZIP is made there rather
# than by building that tree again.
sortie=${VECTEUR_PAQUETS_SORTIE:-$racine/build}
arbre_windows=${VECTEUR_ARBRE_WINDOWS:-$sortie/windows-x64}
# The checks' folders: construire's logs, the copies construire_copies builds,
# and one folder for each other check and its arguments.
verifications=$sortie/paquets-verification
construction=$verifications/construire
copies=$verifications/construire_copies
fixture=$racine/tests/fixtures/demo.txt

# construire_paquet PACKAGE-PRESET CONFIGURE-PRESET FOLDER [built]: the steps
# of the package's workflow preset, in FOLDER; only the last, with "built".
construire_paquet() {
    echo "== $1, in $3"
    { { [ "${4:-}" = built ] || { cmake --preset "$2" -B "$3" && cmake --build "$3"; }; } &&
        cpack --preset "$1" --config "$3/CPackConfig.cmake" -B "$3"; } >"$travail/$1.log" 2>&1 || {
        tail -40 "$travail/$1.log"
        return 1
    }
}
verifier_construire() { # the packages, which the other checks read
    construire_paquet package-deb package-deb "$sortie/package-deb" &&
        construire_paquet package-tgz package-tgz "$sortie/package-tgz" &&
        construire_paquet package-zip windows-x64 "$arbre_windows" ${VECTEUR_ARBRE_WINDOWS:+built} || return 1
    paquets_faits || return 1
    echo "== version $version, $multiarch; packages:"
    ls -l "$zip" "$tgz" "${deb[@]}"
}

# What the other checks know of the packages construire made: their version,
# the machine's architecture, and their files.
paquets_faits() {
    [ -f "$sortie/package-deb/CMakeCache.txt" ] ||
        { echo "no packages in $sortie: run verifier.sh construire first"; return 1; }
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$sortie/package-deb/CMakeCache.txt")
    IFS=. read -r majeure mineure correctif <<<"$version"
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    arch=$(dpkg --print-architecture)
    zip=$arbre_windows/vecteur-$version-win64.zip
    tgz=$sortie/package-tgz/vecteur-$version-Linux.tar.gz
    # The Debian packages: demo, vecteur-demo (the program and its manual
    # page); dev, libvecteur-dev (what a C++ user installs).
    declare -g -A nom_deb=([demo]=vecteur-demo [dev]=libvecteur-dev)
    declare -g -A deb=([demo]=$sortie/package-deb/vecteur-demo_${version}_$arch.deb
        [dev]=$sortie/package-deb/libvecteur-dev_${version}_$arch.deb)
    local paquet
    for paquet in "$zip" "$tgz" "${deb[@]}"; do
        [ -f "$paquet" ] || { echo "no package $paquet: run verifier.sh construire first"; return 1; }
    done
}
# Wine as the Windows tree's tests start it, without address randomisation
# where setarch is found (cmake/mingw-w64-x86_64.cmake says why).
wine=("$(command -v wine || command -v wine64)")
if command -v setarch >/dev/null; then wine=(setarch -R "${wine[@]}"); fi

# The files each package must hold, and no other, relative to its
# installation prefix (the ZIP's and the .tar.gz's top folder, /usr for a
# .deb): zip, demo and dev (the .deb files), tgz. <lib> is the library
# folder: Debian's lib/<multiarch> in the -dev package, lib/ elsewhere.
fichiers_attendus() { # zip | demo | dev | tgz
    local paquets chemin lib=lib
    [ "$1" = dev ] && lib=lib/$multiarch
    while read -r paquets chemin; do
        [[ ",$paquets," == *",$1,"* ]] && echo "${chemin//<lib>/$lib}"
    done <<EOF
zip         README.txt
zip         LICENSE.txt
zip         bin/vecteur-demo.exe
demo,tgz    bin/vecteur-demo
demo,tgz    share/man/man1/vecteur-demo.1.gz
demo        share/doc/vecteur-demo/copyright
demo        share/doc/vecteur-demo/changelog.gz
zip,dev,tgz include/vecteur/vecteur.h
zip,dev,tgz <lib>/libvecteur.a
zip,dev,tgz <lib>/cmake/vecteur/VecteurRefuseOfast.cmake
zip,dev,tgz <lib>/cmake/vecteur/vecteur-config.cmake
zip,dev,tgz <lib>/cmake/vecteur/vecteur-config-version.cmake
zip,dev,tgz <lib>/cmake/vecteur/vecteurTargets.cmake
zip,dev,tgz <lib>/cmake/vecteur/vecteurTargets-release.cmake
zip,dev,tgz <lib>/pkgconfig/vecteur.pc
dev         share/doc/libvecteur-dev/copyright
dev         share/doc/libvecteur-dev/changelog.gz
tgz         share/doc/vecteur/LICENSE
tgz         share/doc/vecteur/CHANGELOG.md
EOF
}

# Files of a package, relative to its prefix; fails on a path outside it.
lister() { # zip | demo | dev | tgz
    local haut
    case $1 in
    zip)
        haut=vecteur-$version-win64/
        unzip -Z1 "$zip"
        ;;
    tgz)
        haut=vecteur-$version-Linux/
        tar -tzf "$tgz"
        ;;
    demo | dev)
        haut=./usr/
        dpkg-deb --contents "${deb[$1]}" | awk '{print $6}'
        ;;
    esac >"$travail/$1.liste" || return 1
    # Outside: not under the top folder, or going up with "..".
    local dehors
    dehors=$({
        grep -v -x -e "${haut%/}" -e "${haut%/}/" -e "./" "$travail/$1.liste" |
            grep -v "^${haut//./\\.}"
        grep -E '(^|/)\.\.(/|$)' "$travail/$1.liste"
    })
    if [ -n "$dehors" ]; then
        echo "paths outside ${haut}:"
        echo "$dehors"
        return 1
    fi
    sed "s|^${haut//./\\.}||" "$travail/$1.liste" | grep -v '/$' | grep -v '^$' | sort
}

verifier_fichiers() { # zip | demo | dev | tgz: holds the files of its table, and no other
    local liste manque de_trop
    liste=$(lister "$1") || { echo "$liste"; return 1; }
    manque=$(comm -23 <(fichiers_attendus "$1" | sort) <(echo "$liste"))
    de_trop=$(comm -13 <(fichiers_attendus "$1" | sort) <(echo "$liste"))
    local noms
    mapfile -t noms <<<"$liste"
    printf '    %s\n' "${noms[@]}"
    if [ -n "$manque" ]; then
        echo "missing from the $1 package:"
        echo "$manque"
    fi
    if [ -n "$de_trop" ]; then
        echo "in the $1 package, not in its table:"
        echo "$de_trop"
    fi
    [ -z "$manque$de_trop" ]
}

readme_txt() { # the ZIP's README.txt, into $travail/README.txt
    unzip -p "$zip" "vecteur-$version-win64/README.txt" >"$travail/README.txt"
}

verifier_readme_zip() { # README.txt: CR LF line ends, and says how to start the program
    readme_txt || return 1
    local lignes crlf
    lignes=$(tr -cd '\n' <"$travail/README.txt" | wc -c)
    crlf=$(grep -c $'\r$' "$travail/README.txt")
    if [ "$lignes" -lt 3 ] || [ "$crlf" -ne "$lignes" ] || [ "$(tail -c 1 "$travail/README.txt")" != "" ]; then
        echo "README.txt: $lignes lines, $crlf of them end with CR LF"
        return 1
    fi
    local mot
    for mot in vecteur-demo.exe double-click console '.\vecteur-demo' 'lib\pkgconfig\vecteur.pc'; do
        grep -q -i -F -- "$mot" "$travail/README.txt" || { echo "README.txt does not mention $mot"; return 1; }
    done
    # The oldest Windows it names is the one the .exe's header states.
    local phrase entete
    phrase=$(tr -d '\r' <"$travail/README.txt" | tr '\n' ' ' | tr -s ' ' |
        grep -o -E 'states Windows [A-Za-z0-9 ]+ \(version [0-9]+\.[0-9]+\)')
    unzip -p "$zip" "vecteur-$version-win64/bin/vecteur-demo.exe" >"$travail/readme.exe" || return 1
    entete=$(x86_64-w64-mingw32-objdump -p "$travail/readme.exe" |
        awk '$1 == "MajorOSystemVersion" { ma = $2 } $1 == "MinorOSystemVersion" { mi = $2 }
             END { print ma "." mi }')
    echo "    README.txt: $phrase; the header states $entete"
    [ -n "$phrase" ] && [ "${phrase##*version }" = "$entete)" ] ||
        { echo "README.txt does not name the Windows the header states ($entete)"; return 1; }
}

# The licence in each package: LICENSE word for word. The ZIP holds it with
# CR LF line ends, the .tar.gz as it is; each .deb as Debian's machine-readable
# copyright file, whose License: MIT paragraph holds LICENSE's text after its
# copyright line, and whose Copyright field holds that line's holders.
verifier_licence() { # zip | demo | dev | tgz
    local texte=$travail/licence-$1.txt
    if [ "$1" = tgz ]; then
        tar -xzOf "$tgz" "vecteur-$version-Linux/share/doc/vecteur/LICENSE" >"$texte" || return 1
        diff "$racine/LICENSE" "$texte" || { echo "share/doc/vecteur/LICENSE is not LICENSE"; return 1; }
        echo "    share/doc/vecteur/LICENSE: $(grep -c . "$texte") lines, LICENSE's"
        return 0
    fi
    if [ "$1" = zip ]; then
        unzip -p "$zip" "vecteur-$version-win64/LICENSE.txt" >"$texte.crlf" || return 1
        [ -s "$texte.crlf" ] || { echo "LICENSE.txt is empty"; return 1; }
        if grep -q -v $'\r$' "$texte.crlf"; then
            echo "LICENSE.txt: a line does not end with CR LF"
            return 1
        fi
        tr -d '\r' <"$texte.crlf" >"$texte"
        diff "$racine/LICENSE" "$texte" || { echo "LICENSE.txt is not LICENSE"; return 1; }
        return 0
    fi
    local copyright=$travail/copyright-$1
    deballer_deb "$1" && cp "$travail/racine-$1/usr/share/doc/${nom_deb[$1]}/copyright" "$copyright" ||
        return 1
    local format=https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
    [ "$(head -1 "$copyright")" = "Format: $format" ] ||
        { echo "the copyright file does not start with Format: $format"; return 1; }
    local titulaires
    titulaires=$(sed -n 's/^Copyright (c) //p' "$racine/LICENSE")
    # The Files: * paragraph names the holders and the licence.
    awk -v RS= -v t="$titulaires" '$0 ~ /^Files: \*\n/ && index($0, "\nCopyright: " t "\n") &&
        $0 ~ /\nLicense: MIT(\n|$)/ { trouve = 1 } END { exit !trouve }' "$copyright" ||
        { echo "no paragraph Files: *, Copyright: $titulaires, License: MIT"; return 1; }
    # The stand-alone License: MIT paragraph, unfolded, is LICENSE's text. Its
    # lines are continuation lines: a blank, then text or, for an empty line,
    # a lone dot (a line of blanks would end the paragraph for Debian's tools).
    awk 'paragraphe && /^$/ { exit } paragraphe { print } /^License: MIT$/ && debut { paragraphe = 1 }
         { debut = /^$/ }' "$copyright" >"$texte.brut"
    if grep -n -v -E '^ ([^ ].*|\.)$' "$texte.brut"; then
        echo "lines of the License: MIT paragraph that are not continuation lines"
        return 1
    fi
    sed -e 's/^ //' -e 's/^\.$//' "$texte.brut" >"$texte"
    sed -e '1,/^Copyright (c) /d' "$racine/LICENSE" | sed '/./,$!d' >"$texte.attendu"
    [ -s "$texte" ] && diff "$texte.attendu" "$texte" ||
        { echo "the License: MIT paragraph is not LICENSE's text"; return 1; }
    echo "    $(grep -c . "$texte") lines of the MIT licence, Copyright: $titulaires"
}

# The demo's twenty lines, with LF or CR LF line ends.
sortie_attendue() { # lf | crlf
    if [ "$1" = crlf ]; then sed 's/$/\r/' "$fixture"; else cat "$fixture"; fi
}
comparer() { # file obtained, lf | crlf
    if ! cmp "$1" <(sortie_attendue "$2"); then
        echo "output, $2 expected:"
        od -c "$1" | head -20
        return 1
    fi
}

verifier_exe_seul() { # the .exe unpacked alone, under Wine, no console, no stdin
    local dossier=$travail/exe-seul
    mkdir -p "$dossier"
    unzip -q -j "$zip" "vecteur-$version-win64/bin/vecteur-demo.exe" -d "$dossier" || return 1
    [ "$(ls "$dossier")" = vecteur-demo.exe ] || { ls "$dossier"; return 1; }
    local code=0
    (cd "$dossier" && setsid --wait env WINEPREFIX="$arbre_windows/wineprefix" \
        WINEDEBUG=-all timeout 120 "${wine[@]}" vecteur-demo.exe </dev/null >"$travail/exe-seul.txt") ||
        code=$?
    [ "$code" -eq 0 ] || { echo "exit status $code, want 0"; return 1; }
    comparer "$travail/exe-seul.txt" crlf
}

verifier_sdk_zip() { # a Windows program built against the unzipped SDK runs under Wine, exact
    local sdk=$travail/sdk
    mkdir -p "$sdk" && unzip -q "$zip" -d "$sdk" || return 1
    # The toolchain file confines find_package to the MinGW-w64 root, so the
    # package folder is named directly; the version request still applies.
    if ! cmake -S "$racine/tests/paquets/consommateur" -B "$travail/consommateur-zip" \
        -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/mingw-w64-x86_64.cmake" \
        -Dvecteur_DIR="$sdk/vecteur-$version-win64/lib/cmake/vecteur" \
        -DVERSION_DEMANDEE="$majeure.0" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-march=native -ffp-contract=fast -fno-trapping-math" >"$travail/consommateur-zip.log" 2>&1 ||
        ! cmake --build "$travail/consommateur-zip" >>"$travail/consommateur-zip.log" 2>&1; then
        tail -20 "$travail/consommateur-zip.log"
        return 1
    fi
    grep -o "vecteur $version found in .*" "$travail/consommateur-zip.log" | sed 's/^/    /'
    setsid --wait env WINEPREFIX="$arbre_windows/wineprefix" WINEDEBUG=-all \
        timeout 120 "${wine[@]}" "$travail/consommateur-zip/consommateur.exe" </dev/null
}

# A program built against the ZIP's library with MinGW-w64's default options,
# one that shows a vector, imports the C++ runtime's DLLs, and README.txt
# names each of them; linked with -static, as the demo is, it imports only
# what Windows has.
verifier_dll_zip() {
    local sdk=$travail/sdk-dll cxx
    mkdir -p "$sdk" && unzip -q -o "$zip" -d "$sdk" || return 1
    local haut=$sdk/vecteur-$version-win64
    cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++) || return 1
    printf '#include "vecteur/vecteur.h"\nint main() { Vecteur(1, 2, 3).afficher(); }\n' >"$sdk/affiche.cpp"
    local facon
    for facon in defaut statique; do
        local lien=()
        [ "$facon" = statique ] && lien=(-static)
        "$cxx" -std=c++17 -O2 -I"$haut/include" "$sdk/affiche.cpp" -L"$haut/lib" -lvecteur "${lien[@]}" \
            -o "$sdk/$facon.exe" || return 1
    done
    imports() { # the DLLs a program imports that Windows does not have
        x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' |
            grep -v -i -x -e KERNEL32.dll -e msvcrt.dll -e 'api-ms-win-.*'
    }
    local defaut statique dll echec=0
    defaut=$(imports "$sdk/defaut.exe")
    statique=$(imports "$sdk/statique.exe")
    echo "    default options: $(tr '\n' ' ' <<<"$defaut"); -static: ${statique:-none}"
    [ -n "$defaut" ] || { echo "with the default options the program needs no DLL: README.txt is wrong"; echec=1; }
    [ -z "$statique" ] || { echo "linked with -static, it still needs $statique"; echec=1; }
    readme_txt || return 1
    tr -d '\r' <"$travail/README.txt" | tr '\n' ' ' >"$travail/README.ligne"
    for dll in $defaut; do
        grep -q -i -F "$dll" "$travail/README.ligne" || { echo "README.txt does not name $dll"; echec=1; }
    done
    grep -q -F -e '-static' "$travail/README.ligne" || { echo "README.txt does not name -static"; echec=1; }
    return $echec
}

verifier_champs_deb() { # demo | dev: the control fields
    local paquets champ motif valeur echec=0 paquet=${deb[$1]}
    while read -r paquets champ motif; do
        [[ ",$paquets," == *",$1,"* ]] || continue
        valeur=$(dpkg-deb --field "$paquet" "$champ")
        echo "    $champ: $valeur"
        if ! grep -q -x -E -- "$motif" <<<"$valeur"; then
            echo "$champ does not match $motif"
            echec=1
        fi
    done <<EOF
demo,dev Package ${nom_deb[$1]}
demo,dev Version ${version//./\\.}
demo,dev Architecture $arch
demo,dev Maintainer [^<>]+ <[^<>@ ]+@[^<> ]+>
demo     Depends (.*, )?libc6 \(>= [0-9.]+\)(, .*)?
demo     Depends (.*, )?libstdc\+\+6 \(>= [0-9.]+\)(, .*)?
dev      Depends
demo     Section misc
dev      Section libdevel
EOF
    # A synopsis line, then one paragraph of several lines, all in 80 columns.
    dpkg-deb --field "$paquet" Description >"$travail/description-$1.txt"
    sed 's/^/    | /' "$travail/description-$1.txt"
    local largeur
    largeur=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$travail/description-$1.txt")
    if [ "$(wc -l <"$travail/description-$1.txt")" -lt 3 ] || [ "$largeur" -gt 80 ] ||
        tail -n +2 "$travail/description-$1.txt" | grep -q -v '^ [^ .]'; then
        echo "Description is not a synopsis and one paragraph in 80 columns"
        echec=1
    fi
    return $echec
}

# The installed manual page names the version in its footer; the page in the
# source folder, which the README shows with man ./paquets/vecteur-demo.1, is
# no template: no @NAME@ token shows in it.
verifier_pages_man() {
    deballer_deb demo || return 1
    local entete
    entete=$(zcat "$travail/racine-demo/usr/share/man/man1/vecteur-demo.1.gz" | head -1) || return 1
    echo "    installed: $entete"
    [[ "$entete" == *" \"vecteur $version\" "* ]] || { echo "its footer does not say vecteur $version"; return 1; }
    local page texte
    for page in "$racine/paquets/vecteur-demo.1" "$travail/racine-demo/usr/share/man/man1/vecteur-demo.1.gz"; do
        texte=$(MANWIDTH=80 man -l -P cat "$page" 2>&1 | sed 's/.\x08//g') || { echo "$texte"; return 1; }
        echo "    man -l ${page#"$travail"/}: $(tail -1 <<<"$texte" | tr -s ' ')"
        if grep -E '@[A-Za-z_]+@' <<<"$texte"; then
            echo "a template token in man -l ${page#"$travail"/}"
            return 1
        fi
    done
}

# The packages README.md and BUILDING.md name (build/..., <version> and <arch>
# standing for the release's and the machine's) are the ones the workflows
# make, and the ZIP's program is where they say it is in the ZIP.
verifier_chemins_documents() {
    local chemin dossier reel echec=0 n=0
    while read -r chemin; do
        chemin=${chemin//<version>/$version}
        chemin=${chemin//<arch>/$arch}
        n=$((n + 1))
        # build/<tree>/<file>: the tree as this run made it.
        dossier=${chemin#build/}
        dossier=${dossier%%/*}
        case $dossier in
        windows-x64) reel=$arbre_windows/${chemin#build/"$dossier"/} ;;
        *) reel=$sortie/$dossier/${chemin#build/"$dossier"/} ;;
        esac
        if [ -f "$reel" ]; then echo "    $chemin"; else echo "no such package: $chemin"; echec=1; fi
    done < <(grep -h -o -E 'build/[A-Za-z0-9_./<>-]+\.(deb|tar\.gz|zip)' "$racine/README.md" "$racine/BUILDING.md" |
        sort -u)
    unzip -Z1 "$zip" >"$travail/zip.noms" || return 1
    while read -r chemin; do
        n=$((n + 1))
        chemin=${chemin//<version>/$version}
        if grep -q -x -F "${chemin//\\//}" "$travail/zip.noms"; then
            echo "    in the ZIP: $chemin"
        else
            echo "not in the ZIP: $chemin"
            echec=1
        fi
    done < <(grep -h -o -E '[A-Za-z0-9_.<>\\-]*bin\\vecteur-demo\.exe' "$racine/README.md" "$racine/BUILDING.md" |
        sort -u)
    [ "$n" -gt 0 ] || { echo "no package path found in the documents"; return 1; }
    return $echec
}

deballer_deb() { # demo | dev
    [ -d "$travail/racine-$1" ] || dpkg -x "${deb[$1]}" "$travail/racine-$1"
}
deballer_tgz() { # the .tar.gz, into $travail/tgz
    [ -d "$travail/tgz" ] || { mkdir -p "$travail/tgz" && tar -xzf "$tgz" -C "$travail/tgz"; }
}

verifier_programme() { # deb | tgz: unpacked, its program writes the twenty lines and exits 0
    local bin
    if [ "$1" = deb ]; then
        deballer_deb demo || return 1
        bin=$travail/racine-demo/usr/bin/vecteur-demo
    else
        deballer_tgz || return 1
        bin=$travail/tgz/vecteur-$version-Linux/bin/vecteur-demo
    fi
    local code=0
    setsid --wait timeout 60 "$bin" </dev/null >"$travail/programme-$1.txt" || code=$?
    [ "$code" -eq 0 ] || { echo "exit status $code, want 0"; return 1; }
    comparer "$travail/programme-$1.txt" lf
}

# Configures the consumer against PREFIX with a version request; prints where
# it found vecteur. Built with flags that would break exactness without the
# package's usage requirements.
configurer_consommateur() { # name, prefix, request[, package name: vecteur or Vecteur]
    cmake -S "$racine/tests/paquets/consommateur" -B "$travail/$1" -DCMAKE_PREFIX_PATH="$2" \
        -DVERSION_DEMANDEE="$3" -DNOM="${4:-vecteur}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-march=native -ffp-contract=fast -fno-trapping-math" >"$travail/$1.log" 2>&1
}

verifier_versions() { # find_package(vecteur <request>) against the unpacked -dev package
    deballer_deb dev || return 1
    local demande resultat n=0 echec=0 dossier
    local attendu=$travail/racine-dev/usr/lib/$multiarch/cmake/vecteur
    while IFS='|' read -r demande resultat; do
        n=$((n + 1))
        if configurer_consommateur "version-$n" "$travail/racine-dev/usr" "$demande"; then
            dossier=$(sed -n 's/^vecteur_DIR:PATH=//p' "$travail/version-$n/CMakeCache.txt")
            if [ "$resultat" != accepted ]; then
                echo "$demande: accepted ($dossier), want refused"
                echec=1
            elif [ "$dossier" != "$attendu" ]; then
                echo "$demande: found in $dossier, want $attendu"
                echec=1
            else
                echo "    $demande: accepted"
            fi
        elif [ "$resultat" = accepted ]; then
            echo "$demande: refused, want accepted"
            tail -20 "$travail/version-$n.log"
            echec=1
        elif ! grep -q "requested version \"${demande%% *}\"" "$travail/version-$n.log" ||
            ! grep -q "vecteur-config.cmake, version: $version" "$travail/version-$n.log"; then
            echo "$demande: refused, but CMake does not say it is for the version:"
            cat "$travail/version-$n.log"
            echec=1
        else
            echo "    $demande: refused ($(grep -o "version: $version.*" "$travail/version-$n.log"))"
        fi
    done <<EOF
$majeure.0|accepted
$majeure|accepted
$version EXACT|accepted
$majeure.$mineure.$((correctif + 1)) EXACT|refused
$majeure.$((mineure + 1))|refused
$((majeure + 1)).0|refused
$((majeure - 1)).9|refused
EOF
    return $echec
}

verifier_consommateur() { # deb | tgz: consumers built against it, by either name, run and are exact
    local prefixe nom b
    if [ "$1" = deb ]; then
        deballer_deb dev || return 1
        prefixe=$travail/racine-dev/usr
    else
        deballer_tgz || return 1
        prefixe=$travail/tgz/vecteur-$version-Linux
    fi
    for nom in vecteur Vecteur; do
        b=consommateur-$1-$nom
        if ! configurer_consommateur "$b" "$prefixe" "$majeure.0" "$nom" ||
            ! cmake --build "$travail/$b" >>"$travail/$b.log" 2>&1; then
            tail -20 "$travail/$b.log"
            return 1
        fi
        echo "    find_package($nom): $(grep -o "vecteur $version found in .*" "$travail/$b.log")"
        "$travail/$b/consommateur" || return 1
    done
}

verifier_pkgconfig_deb() { # vecteur.pc where pkg-config looks; a build with its flags is exact
    local dossier=/usr/lib/$multiarch/pkgconfig
    pkg-config --variable pc_path pkg-config | tr ':' '\n' | grep -q -x "$dossier" ||
        { echo "pkg-config does not look in $dossier"; return 1; }
    deballer_deb dev || return 1
    local pc=(env PKG_CONFIG_LIBDIR="$travail/racine-dev$dossier" pkg-config)
    local trouvee
    trouvee=$("${pc[@]}" --modversion vecteur) || return 1
    [ "$trouvee" = "$version" ] || { echo "pkg-config gives version $trouvee, want $version"; return 1; }
    local drapeaux
    drapeaux=$("${pc[@]}" --cflags --libs vecteur) || return 1
    echo "    $drapeaux"
    # Installed to /usr, its paths are the system's, which pkg-config leaves out.
    case " $drapeaux " in *" -I"* | *" -L"*) echo "want no -I or -L under /usr"; return 1 ;; esac
    # Unpacked elsewhere, the same file is read as installed under that root.
    drapeaux=$(PKG_CONFIG_SYSROOT_DIR="$travail/racine-dev" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
        PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 "${pc[@]}" --cflags --libs vecteur) || return 1
    # The package's flags come last, as a consumer's build would put them.
    # shellcheck disable=SC2086
    g++ -O2 -march=native -ffp-contract=fast -fno-trapping-math -o "$travail/consommateur-pkgconfig" \
        "$racine/tests/consommateur/main.cpp" $drapeaux && "$travail/consommateur-pkgconfig"
}

# refus_cpack GENERATOR BUILD FOLDER MESSAGE: cpack, run in BUILD, must make no
# package into FOLDER, and say MESSAGE.
refus_cpack() {
    local journal=$3.log
    if (cd "$2" && cpack -G "$1" -B "$3") >"$journal" 2>&1; then
        echo "cpack made a package ($1) from the build $2:"
        find "$3" -maxdepth 1 -type f
        return 1
    fi
    grep -qF "$4" "$journal" || { tail -20 "$journal"; return 1; }
    grep -F -A1 "$4" "$journal" | sed 's/^ */    /'
}

verifier_deb_hors_usr() { # cpack refuses a .deb from a build configured for another prefix
    local b=$travail/prefixe-opt
    cmake -S "$racine" -B "$b" -DCMAKE_INSTALL_PREFIX=/opt/vecteur -DVECTEUR_BUILD_TESTS=OFF \
        -DVECTEUR_TEST_WINDOWS=OFF >"$b.log" 2>&1 || { tail -20 "$b.log"; return 1; }
    refus_cpack DEB "$b" "$b/paquets" "The .deb needs a build configured with CMAKE_INSTALL_PREFIX=/usr"
}

# cpack refuses to make the .deb packages when a tool that writes their control
# fields is not on the PATH, naming the Debian package to install, and makes
# none: dpkg (the architecture), file and dpkg-shlibdeps (the Depends field).
verifier_outils_deb() {
    local outil paquet echec=0
    while read -r outil paquet; do
        local chemin=$travail/sans-$outil dossier
        rm -rf "$chemin" && mkdir -p "$chemin" || return 1
        # Every program of the PATH but that one, each through a link.
        local IFS=:
        for dossier in $PATH; do
            [ -d "$dossier" ] || continue
            find "$dossier" -maxdepth 1 ! -type d ! -name "$outil" -exec ln -s -t "$chemin" {} + 2>/dev/null
        done
        unset IFS
        [ ! -e "$chemin/$outil" ] && [ -e "$chemin/cpack" ] || { echo "no PATH without $outil"; return 1; }
        local dossier_paquets=$travail/sans-$outil-paquets message
        if (cd "$sortie/package-deb" && PATH=$chemin cpack -G DEB -B "$dossier_paquets") \
            >"$dossier_paquets.log" 2>&1 || [ -n "$(find "$dossier_paquets" -name '*.deb' 2>/dev/null)" ]; then
            echo "without $outil on the PATH, cpack made packages or did not fail:"
            tail -20 "$dossier_paquets.log"
            echec=1
            continue
        fi
        message=$(tr -s ' \n' ' ' <"$dossier_paquets.log" | grep -o 'The \.deb packages need .*apt-get install [a-z -]*[a-z]')
        echo "    without $outil: $message"
        [[ "$message" == *"need $outil on the PATH"*"apt-get install $paquet" ]] || {
            echo "the message does not name $outil and the package $paquet"
            tail -20 "$dossier_paquets.log"
            echec=1
        }
    done <<EOF
dpkg dpkg
file file
dpkg-shlibdeps dpkg-dev
EOF
    return $echec
}

# The package workflow, which construire ran to make the .deb packages, prints no line
# that reads like a fault: no warning, no field "not set". A word that is part
# of an option (-Werror=format-security in the preset's flags) is no fault.
verifier_sortie_deb() {
    local lignes journal=$construction/package-deb.log
    lignes=$(grep -i -E '(^|[^-=[:alnum:]])(warning|error)|not set|not found|no dependencies' "$journal")
    [ -z "$lignes" ] || { echo "the package-deb steps printed:"; echo "$lignes"; return 1; }
    echo "    $(wc -l <"$journal") lines, none a warning"
}

verifier_dll_refusee() { # BUILD_SHARED_LIBS=ON for Windows is refused at configure, saying what to change
    local b=$travail/dll
    if cmake -S "$racine" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/mingw-w64-x86_64.cmake" \
        -DBUILD_SHARED_LIBS=ON -DVECTEUR_BUILD_TESTS=OFF >"$b.log" 2>&1; then
        echo "configured a DLL build:"
        tail -5 "$b.log"
        return 1
    fi
    local message
    message=$(tr -s ' \n' ' ' <"$b.log" | grep -o 'vecteur: BUILD_SHARED_LIBS=ON asks for a DLL.*BUILD_SHARED_LIBS=OFF')
    echo "    $message"
    [ -n "$message" ] || { tail -20 "$b.log"; return 1; }
}

verifier_deb_partagee() { # cpack refuses the .deb from a build of the shared library
    local b=$travail/partagee-usr
    cmake -S "$racine" -B "$b" -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=ON -DVECTEUR_BUILD_TESTS=OFF \
        -DVECTEUR_TEST_WINDOWS=OFF >"$b.log" 2>&1 && cmake --build "$b" >>"$b.log" 2>&1 ||
        { tail -20 "$b.log"; return 1; }
    refus_cpack DEB "$b" "$b/paquets" "The .deb packages hold the static library"
}

verifier_tgz_usr() { # cpack refuses a .tar.gz from the Debian build, whose folders are Debian's
    refus_cpack TGZ "$sortie/package-deb" "$travail/tgz-usr" \
        "The .tar.gz needs a build configured with CMAKE_INSTALL_LIBDIR=lib"
}

# demo | dev: no error and no warning; notes are shown, and the overrides,
# none of which may be unused: an override that silences nothing is stale.
verifier_lintian_deb() {
    local code=0 journal=$travail/lintian-$1.txt
    lintian --fail-on error,warning --info --display-info "${deb[$1]}" >"$journal" 2>&1 || code=$?
    grep -v '^running with root privileges' "$journal" | grep -v '^N:' | sed 's/^/    /'
    deballer_deb "$1" || return 1
    if [ -d "$travail/racine-$1/usr/share/lintian/overrides" ]; then
        grep -h -v '^#' "$travail/racine-$1"/usr/share/lintian/overrides/* | sed 's/^/    overridden: /'
    fi
    if grep -q ' unused-override ' "$journal"; then
        echo "an override silences nothing: remove it"
        code=1
    fi
    [ "$code" -eq 0 ]
}

# Each .deb installs and removes on its own, and beside the other: dpkg in a
# folder of its own (--root), whose database knows the installed packages the
# program depends on, so that dpkg checks the Depends field against them; the
# machine's own system is left untouched.
bac_dpkg() { # folder: an empty root whose dpkg database has the program's dependencies
    local admin=$1/var/lib/dpkg
    rm -rf "$1" && mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" || return 1
    touch "$admin/available"
    local dependances
    dependances=$(dpkg-deb --field "${deb[demo]}" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g')
    # The machine's entries of those packages and of what they depend on, each
    # with an empty list of files.
    # shellcheck disable=SC2086
    python3 - /var/lib/dpkg/status "$admin" $dependances <<'EOF'
import os, sys
source, admin, *voulus = sys.argv[1:]
installes = {}
for strophe in open(source).read().split("\n\n"):
    champs = {}
    for ligne in strophe.splitlines():
        if ligne and not ligne.startswith(" ") and ":" in ligne:
            nom, valeur = ligne.split(":", 1)
            champs[nom] = valeur.strip()
    if champs.get("Status", "").endswith(" installed"):
        installes[champs["Package"]] = (strophe.strip("\n"), champs)
gardes, a_voir = set(), list(voulus)
while a_voir:
    nom = a_voir.pop()
    if nom in gardes:
        continue
    if nom not in installes:
        sys.exit("not installed here: " + nom)
    gardes.add(nom)
    champs = installes[nom][1]
    for champ in ("Depends", "Pre-Depends"):
        for choix in filter(None, champs.get(champ, "").split(",")):
            a_voir.append(choix.split("|")[0].split("(")[0].split(":")[0].strip())
with open(os.path.join(admin, "status"), "w") as status:
    status.write("\n\n".join(installes[nom][0] for nom in sorted(gardes)) + "\n")
for nom in gardes:
    champs = installes[nom][1]
    liste = nom + (":" + champs["Architecture"] if champs.get("Multi-Arch") == "same" else "")
    open(os.path.join(admin, "info", liste + ".list"), "w").close()
print("    dependencies known to the sandbox: " + " ".join(sorted(gardes)))
EOF
}
etat_dpkg() { # root, package: its status in that root's database (un: unknown to it)
    dpkg-query --admindir="$1/var/lib/dpkg" -W -f='${db:Status-Abbrev}' "$2" 2>/dev/null | tr -d ' ' ||
        echo un
}
fichiers_dpkg() { # root, demo | dev: fails unless each file of the package is there
    local chemin
    while read -r chemin; do
        [ -f "$1/usr/$chemin" ] || { echo "missing after dpkg -i: /usr/$chemin"; return 1; }
    done < <(fichiers_attendus "$2")
}
verifier_installation_dpkg() {
    local bac=$travail/dpkg cas paquet autre
    for cas in demo dev "demo dev" "dev demo"; do
        echo "  $cas:"
        bac_dpkg "$bac" || return 1
        local debs=()
        for paquet in $cas; do debs+=("${deb[$paquet]}"); done
        dpkg --root="$bac" -i "${debs[@]}" >"$bac.log" 2>&1 || { cat "$bac.log"; return 1; }
        for paquet in $cas; do
            [ "$(etat_dpkg "$bac" "${nom_deb[$paquet]}")" = ii ] ||
                { echo "${nom_deb[$paquet]} is not installed"; cat "$bac.log"; return 1; }
            fichiers_dpkg "$bac" "$paquet" || return 1
            echo "    dpkg -i: ${nom_deb[$paquet]} installed, its files in place"
        done
        if [[ " $cas " == *" demo "* ]]; then
            setsid --wait timeout 60 "$bac/usr/bin/vecteur-demo" </dev/null >"$bac.txt" &&
                comparer "$bac.txt" lf || return 1
            echo "    vecteur-demo, installed, writes the twenty lines"
        fi
        # Removed one at a time: the files of the one still installed stay.
        local restants
        read -r -a restants <<<"$cas"
        for paquet in $cas; do
            dpkg --root="$bac" -r "${nom_deb[$paquet]}" >"$bac.log" 2>&1 || { cat "$bac.log"; return 1; }
            [ "$(etat_dpkg "$bac" "${nom_deb[$paquet]}")" = un ] ||
                { echo "${nom_deb[$paquet]} is still there after dpkg -r"; return 1; }
            restants=("${restants[@]:1}")
            echo "    dpkg -r ${nom_deb[$paquet]}: removed"
            for autre in "${restants[@]}"; do
                fichiers_dpkg "$bac" "$autre" || return 1
                echo "    ${nom_deb[$autre]}'s files still in place"
            done
        done
        local reste
        reste=$(cd "$bac" && find . -path ./var -prune -o ! -name . -print)
        [ -z "$reste" ] || { echo "left after dpkg -r:"; echo "$reste"; return 1; }
    done
}

# Reproducible packages: clean builds of the same sources give the same bytes,
# and the same as this tree's packages, from two clones at two different paths
# and from a source tarball (git archive, no .git) unpacked at two paths. Each
# clone is made from this repository and given this tree's tracked files as
# they are now, so that uncommitted changes are checked too; the tarball is
# made from a commit of those files with the time of this tree's last commit,
# which git archive writes into paquets/date-source. SOURCE_DATE_EPOCH is left
# unset, so the project's own default is what is checked. The Windows builds
# leave the tests out: they change nothing in the ZIP, and the comparison with
# this tree's ZIP shows it.
reproductible_arbre() { # folder: a copy of this repository with this tree's tracked files
    git clone -q "$racine" "$1" || return 1
    git -C "$racine" ls-files -z | tar -C "$racine" --null -T - --ignore-failed-read -cf - |
        tar -C "$1" -xf -
}
reproductible_archive() { # the source tarball, unpacked into each of the export folders
    local source=$copies/source temps
    reproductible_arbre "$source" || return 1
    temps=$(git -C "$racine" log -1 --format=%ct) || return 1
    git -C "$source" add -A &&
        GIT_COMMITTER_DATE="@$temps +0000" git -C "$source" -c user.name=verifier \
            -c user.email=verifier@localhost commit -q --allow-empty -m "the tree as it is" &&
        git -C "$source" archive --format=tar.gz --prefix=vecteur/ HEAD >"$copies/vecteur.tar.gz" ||
        return 1
    local arbre
    for arbre in "${exports[@]}"; do
        mkdir -p "${arbre%/vecteur}" && tar -xzf "$copies/vecteur.tar.gz" -C "${arbre%/vecteur}" ||
            return 1
        [ ! -e "$arbre/.git" ] || { echo "$arbre has a .git"; return 1; }
    done
}
verifier_construire_copies() { # every copy built at once, for the checks below
    local arbre pids=() echec=0
    for arbre in "${clones[@]}"; do reproductible_arbre "$arbre" || return 1; done
    reproductible_archive || return 1
    for arbre in "${clones[@]}" "${exports[@]}"; do
        (
            cd "$arbre" || exit 1
            unset SOURCE_DATE_EPOCH
            export CMAKE_BUILD_PARALLEL_LEVEL=4
            cmake --workflow --preset package-deb && cmake --workflow --preset package-tgz &&
                cmake --preset windows-x64 -DVECTEUR_BUILD_TESTS=OFF &&
                cmake --build --preset windows-x64 && cpack --preset package-zip
        ) >"$arbre.log" 2>&1 &
        pids+=($!)
    done
    local i
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" && continue
        echec=1
        arbre=("${clones[@]}" "${exports[@]}")
        echo "${arbre[$i]}:"
        tail -30 "${arbre[$i]}.log"
    done
    [ "$echec" -eq 0 ] && touch "$copies/fait"
}
copies_faites() {
    [ -f "$copies/fait" ] || { echo "no copies built in $copies: run verifier.sh construire_copies first"; return 1; }
}
verifier_date_archive() { # the tarball's paquets/date-source holds the commit time
    copies_faites || return 1
    local attendu obtenu
    attendu=$(git -C "$racine" log -1 --format=%ct)
    obtenu=$(head -1 "${exports[0]}/paquets/date-source")
    echo "    paquets/date-source: $obtenu; the last commit: $attendu"
    [ "$obtenu" = "$attendu" ]
}
verifier_reproductible() { # zip | demo | dev | tgz: the same bytes from every build and this tree
    copies_faites || return 1
    local chemin propre
    case $1 in
    zip) chemin=build/windows-x64/vecteur-$version-win64.zip propre=$zip ;;
    demo | dev) chemin=build/package-deb/${deb[$1]##*/} propre=${deb[$1]} ;;
    tgz) chemin=build/package-tgz/vecteur-$version-Linux.tar.gz propre=$tgz ;;
    esac
    local paquet echec=0
    for paquet in "$propre" "${clones[@]/%//$chemin}" "${exports[@]/%//$chemin}"; do
        echo "    $(sha256sum "$paquet" | cut -c1-16)  ${paquet#"$racine"/}"
        cmp -s "$paquet" "${clones[0]}/$chemin" || echec=1
    done
    [ "$echec" -eq 0 ] || echo "the $1 packages differ"
    return $echec
}
clones=("$copies/a/vecteur" "$copies/deuxieme-clone/b/vecteur")
exports=("$copies/c/vecteur" "$copies/archive-deux/d/vecteur")

[ $# -ge 1 ] || { echo "usage: $0 CHECK [ARGS...]" >&2; exit 2; }
verification=$1
shift
declare -F "verifier_$verification" >/dev/null || { echo "no such check: $verification" >&2; exit 2; }
travail=$verifications/$verification
[ $# -eq 0 ] || travail+=$(printf -- '-%s' "$@")
rm -rf "$travail"
mkdir -p "$travail"
cd "$racine" || exit 1
case $verification in
construire | construire_copies) ;;
*) paquets_faits || exit 1 ;;
esac
"verifier_$verification" "$@"
