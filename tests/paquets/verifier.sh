#!/usr/bin/env bash
# What each package must hold and do, checked on the packages themselves: the
# Windows ZIP, the Linux .tar.gz and the .deb. Makes them first through their
# workflow presets (quick when the builds are up to date), then runs every check
# of the table at the end, one line each, and fails if any check fails.
# Needs dpkg-dev, lintian, unzip, mingw-w64 and Wine.
# usage: bash tests/paquets/verifier.sh
set -uo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
travail=$racine/build/paquets-verification
rm -rf "$travail"
mkdir -p "$travail"
fixture=$racine/tests/fixtures/demo.txt
# shellcheck source=tests/etapes.sh
source "$racine/tests/etapes.sh"

construire() { # workflow preset
    echo "== cmake --workflow --preset $1"
    cmake --workflow --preset "$1" >"$travail/$1.log" 2>&1 || {
        tail -40 "$travail/$1.log"
        exit 1
    }
}
cd "$racine" || exit 1
construire package
construire package-windows-x64

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$racine/build/package/CMakeCache.txt")
IFS=. read -r majeure mineure correctif <<<"$version"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg --print-architecture)
zip=$racine/build/windows-x64/vecteur-$version-win64.zip
tgz=$racine/build/package/vecteur-$version-Linux.tar.gz
deb=$racine/build/package/vecteur_${version}_$arch.deb
wine=$(command -v wine || command -v wine64)
echo "== version $version, $multiarch; packages:"
ls -l "$zip" "$tgz" "$deb" || exit 1

# The files each package must hold, relative to its installation prefix (the
# ZIP's and the .tar.gz's top folder, /usr for the .deb).
fichiers_attendus() { # zip | deb | tgz
    local paquets chemin
    while read -r paquets chemin; do
        [[ ",$paquets," == *",$1,"* ]] && echo "$chemin"
    done <<EOF
zip     README.txt
zip     LICENSE.txt
zip     bin/vecteur-demo.exe
zip     include/vecteur/vecteur.h
zip     lib/libvecteur.a
zip     lib/cmake/vecteur/vecteurConfig.cmake
zip     lib/cmake/vecteur/vecteurConfigVersion.cmake
zip     lib/cmake/vecteur/vecteurTargets.cmake
zip     lib/pkgconfig/vecteur.pc
deb,tgz bin/vecteur-demo
deb,tgz include/vecteur/vecteur.h
deb,tgz lib/$multiarch/libvecteur.a
deb,tgz lib/$multiarch/cmake/vecteur/vecteurConfig.cmake
deb,tgz lib/$multiarch/cmake/vecteur/vecteurConfigVersion.cmake
deb,tgz lib/$multiarch/cmake/vecteur/vecteurTargets.cmake
deb,tgz lib/$multiarch/pkgconfig/vecteur.pc
deb,tgz share/doc/vecteur/copyright
deb,tgz share/doc/vecteur/changelog.gz
deb,tgz share/man/man1/vecteur-demo.1.gz
deb,tgz share/lintian/overrides/vecteur
EOF
}

# Files of a package, relative to its prefix; fails on a path outside it.
lister() { # zip | deb | tgz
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
    deb)
        haut=./usr/
        dpkg-deb --contents "$deb" | awk '{print $6}'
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

fichiers() { # zip | deb | tgz: holds every file of its table
    local liste manque
    liste=$(lister "$1") || { echo "$liste"; return 1; }
    manque=$(comm -23 <(fichiers_attendus "$1" | sort) <(echo "$liste"))
    local noms
    mapfile -t noms <<<"$liste"
    printf '    %s\n' "${noms[@]}"
    if [ -n "$manque" ]; then
        echo "missing from the $1 package:"
        echo "$manque"
        return 1
    fi
}

readme_zip() { # README.txt: CR LF line ends, and says how to start the program
    unzip -p "$zip" "vecteur-$version-win64/README.txt" >"$travail/README.txt" || return 1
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
# CR LF line ends; the .deb and the .tar.gz as Debian's machine-readable
# copyright file, whose License: MIT paragraph holds LICENSE's text after its
# copyright line, and whose Copyright field holds that line's holders.
licence() { # zip | deb | tgz
    local texte=$travail/licence-$1.txt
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
    if [ "$1" = deb ]; then
        deballer_deb && cp "$travail/racine-deb/usr/share/doc/vecteur/copyright" "$copyright"
    else
        tar -xzOf "$tgz" "vecteur-$version-Linux/share/doc/vecteur/copyright" >"$copyright"
    fi || return 1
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

exe_seul() { # the .exe unpacked alone, under Wine, no console, no stdin
    local dossier=$travail/exe-seul
    mkdir -p "$dossier"
    unzip -q -j "$zip" "vecteur-$version-win64/bin/vecteur-demo.exe" -d "$dossier" || return 1
    [ "$(ls "$dossier")" = vecteur-demo.exe ] || { ls "$dossier"; return 1; }
    local code=0
    (cd "$dossier" && setsid --wait env WINEPREFIX="$racine/build/windows-x64/wineprefix" \
        WINEDEBUG=-all timeout 120 "$wine" vecteur-demo.exe </dev/null >"$travail/exe-seul.txt") ||
        code=$?
    [ "$code" -eq 0 ] || { echo "exit status $code, want 0"; return 1; }
    comparer "$travail/exe-seul.txt" crlf
}

sdk_zip() { # a Windows program built against the unzipped SDK runs under Wine, exact
    local sdk=$travail/sdk
    mkdir -p "$sdk" && unzip -q "$zip" -d "$sdk" || return 1
    # The toolchain file confines find_package to the MinGW-w64 root, so the
    # package folder is named directly; the version request still applies.
    if ! cmake -S "$racine/tests/paquets/consommateur" -B "$travail/consommateur-zip" \
        -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/mingw-w64-x86_64.cmake" \
        -Dvecteur_DIR="$sdk/vecteur-$version-win64/lib/cmake/vecteur" \
        -DVERSION_DEMANDEE="$majeure.0" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-march=native -ffp-contract=fast -fno-signed-zeros" >"$travail/consommateur-zip.log" 2>&1 ||
        ! cmake --build "$travail/consommateur-zip" >>"$travail/consommateur-zip.log" 2>&1; then
        tail -20 "$travail/consommateur-zip.log"
        return 1
    fi
    grep -o "vecteur $version found in .*" "$travail/consommateur-zip.log" | sed 's/^/    /'
    setsid --wait env WINEPREFIX="$racine/build/windows-x64/wineprefix" WINEDEBUG=-all \
        timeout 120 "$wine" "$travail/consommateur-zip/consommateur.exe" </dev/null
}

champs_deb() { # the control fields
    local champ motif valeur echec=0
    while read -r champ motif; do
        valeur=$(dpkg-deb --field "$deb" "$champ")
        echo "    $champ: $valeur"
        if ! grep -q -x -E -- "$motif" <<<"$valeur"; then
            echo "$champ does not match $motif"
            echec=1
        fi
    done <<EOF
Package vecteur
Version ${version//./\\.}
Architecture $arch
Maintainer [^<>]+ <[^<>@ ]+@[^<> ]+>
Depends (.*, )?libc6 \(>= [0-9.]+\)(, .*)?
Depends (.*, )?libstdc\+\+6 \(>= [0-9.]+\)(, .*)?
Section devel
EOF
    # A synopsis line, then one paragraph of several lines, all in 80 columns.
    dpkg-deb --field "$deb" Description >"$travail/description.txt"
    sed 's/^/    | /' "$travail/description.txt"
    local largeur
    largeur=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$travail/description.txt")
    if [ "$(wc -l <"$travail/description.txt")" -lt 3 ] || [ "$largeur" -gt 80 ] ||
        tail -n +2 "$travail/description.txt" | grep -q -v '^ [^ .]'; then
        echo "Description is not a synopsis and one paragraph in 80 columns"
        echec=1
    fi
    return $echec
}

deballer_deb() {
    [ -d "$travail/racine-deb" ] || dpkg -x "$deb" "$travail/racine-deb"
}

programme() { # deb | tgz: unpacked, its program writes the twenty lines and exits 0
    local bin
    if [ "$1" = deb ]; then
        deballer_deb || return 1
        bin=$travail/racine-deb/usr/bin/vecteur-demo
    else
        mkdir -p "$travail/tgz" && tar -xzf "$tgz" -C "$travail/tgz" || return 1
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
configurer_consommateur() { # name, prefix, request
    cmake -S "$racine/tests/paquets/consommateur" -B "$travail/$1" -DCMAKE_PREFIX_PATH="$2" \
        -DVERSION_DEMANDEE="$3" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-march=native -ffp-contract=fast -fno-signed-zeros" >"$travail/$1.log" 2>&1
}

versions() { # find_package(vecteur <request>) against the unpacked .deb
    deballer_deb || return 1
    local demande resultat n=0 echec=0 dossier
    local attendu=$travail/racine-deb/usr/lib/$multiarch/cmake/vecteur
    while IFS='|' read -r demande resultat; do
        n=$((n + 1))
        if configurer_consommateur "version-$n" "$travail/racine-deb/usr" "$demande"; then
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
            ! grep -q "vecteurConfig.cmake, version: $version" "$travail/version-$n.log"; then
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

consommateur() { # deb | tgz: a consumer built against it runs and is exact
    local prefixe
    if [ "$1" = deb ]; then
        deballer_deb || return 1
        prefixe=$travail/racine-deb/usr
    else
        prefixe=$travail/tgz/vecteur-$version-Linux
        [ -d "$prefixe" ] || { tar -xzf "$tgz" -C "$travail/tgz" || return 1; }
    fi
    if ! configurer_consommateur "consommateur-$1" "$prefixe" "$majeure.0" ||
        ! cmake --build "$travail/consommateur-$1" >>"$travail/consommateur-$1.log" 2>&1; then
        tail -20 "$travail/consommateur-$1.log"
        return 1
    fi
    grep -o "vecteur $version found in .*" "$travail/consommateur-$1.log" | sed 's/^/    /'
    "$travail/consommateur-$1/consommateur"
}

pkgconfig_deb() { # vecteur.pc where pkg-config looks; a build with its flags is exact
    local dossier=/usr/lib/$multiarch/pkgconfig
    pkg-config --variable pc_path pkg-config | tr ':' '\n' | grep -q -x "$dossier" ||
        { echo "pkg-config does not look in $dossier"; return 1; }
    deballer_deb || return 1
    local pc=(env PKG_CONFIG_LIBDIR="$travail/racine-deb$dossier" pkg-config)
    local trouvee
    trouvee=$("${pc[@]}" --modversion vecteur) || return 1
    [ "$trouvee" = "$version" ] || { echo "pkg-config gives version $trouvee, want $version"; return 1; }
    local drapeaux
    drapeaux=$("${pc[@]}" --cflags --libs vecteur) || return 1
    echo "    $drapeaux"
    # Installed to /usr, its paths are the system's, which pkg-config leaves out.
    case " $drapeaux " in *" -I"* | *" -L"*) echo "want no -I or -L under /usr"; return 1 ;; esac
    # Unpacked elsewhere, the same file is read as installed under that root.
    drapeaux=$(PKG_CONFIG_SYSROOT_DIR="$travail/racine-deb" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
        PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 "${pc[@]}" --cflags --libs vecteur) || return 1
    # The package's flags come last, as a consumer's build would put them.
    # shellcheck disable=SC2086
    g++ -O2 -march=native -ffp-contract=fast -fno-signed-zeros -o "$travail/consommateur-pkgconfig" \
        "$racine/tests/consommateur/main.cpp" $drapeaux && "$travail/consommateur-pkgconfig"
}

deb_hors_usr() { # cpack refuses a .deb from a build configured for another prefix
    local b=$travail/prefixe-opt
    cmake -S "$racine" -B "$b" -DCMAKE_INSTALL_PREFIX=/opt/vecteur -DVECTEUR_BUILD_TESTS=OFF \
        -DVECTEUR_TEST_WINDOWS=OFF >"$b.log" 2>&1 || { tail -20 "$b.log"; return 1; }
    if (cd "$b" && cpack -G DEB -B "$b/paquets") >>"$b.log" 2>&1; then
        echo "cpack made a .deb from a build for /opt/vecteur:"
        find "$b/paquets" -maxdepth 1 -name '*.deb'
        return 1
    fi
    grep -q "The .deb needs a build configured with CMAKE_INSTALL_PREFIX=/usr" "$b.log" ||
        { tail -20 "$b.log"; return 1; }
    grep -A1 "The .deb needs" "$b.log" | sed 's/^ */    /'
}

lintian_deb() { # no error and no warning; notes are shown, and the overrides
    local code=0
    lintian --fail-on error,warning --info --display-info "$deb" >"$travail/lintian.txt" 2>&1 ||
        code=$?
    grep -v '^running with root privileges' "$travail/lintian.txt" | grep -v '^N:' | sed 's/^/    /'
    deballer_deb && grep -h -v '^#' "$travail"/racine-deb/usr/share/lintian/overrides/* |
        sed 's/^/    overridden: /'
    [ "$code" -eq 0 ]
}

# Reproducible packages: two clean builds of the same sources, in two clones
# at two different paths, give the same bytes, and the same as this tree's
# packages. Each clone is made from this repository and given this tree's
# tracked files as they are now, so that uncommitted changes are checked too;
# SOURCE_DATE_EPOCH is left unset, so the project's own default is what is
# checked. The clones' Windows builds leave the tests out: they change nothing
# in the ZIP, and the comparison with this tree's ZIP shows it.
reproductible_construire() { # once, for the three rows
    [ -f "$travail/reproductible/fait" ] && return 0
    local clone
    for clone in "${clones[@]}"; do
        git clone -q "$racine" "$clone" || return 1
        git -C "$racine" ls-files -z | tar -C "$racine" --null -T - --ignore-failed-read -cf - |
            tar -C "$clone" -xf - || return 1
        (
            cd "$clone" || exit 1
            unset SOURCE_DATE_EPOCH
            cmake --workflow --preset package &&
                cmake --preset windows-x64 -DVECTEUR_BUILD_TESTS=OFF &&
                cmake --build --preset windows-x64 && cpack --preset windows-x64
        ) >"$clone.log" 2>&1 || { tail -30 "$clone.log"; return 1; }
    done
    touch "$travail/reproductible/fait"
}
reproductible() { # zip | deb | tgz: the same bytes from both clones and this tree
    reproductible_construire || return 1
    local chemin
    case $1 in
    zip) chemin=build/windows-x64/vecteur-$version-win64.zip ;;
    deb) chemin=build/package/vecteur_${version}_$arch.deb ;;
    tgz) chemin=build/package/vecteur-$version-Linux.tar.gz ;;
    esac
    local paquet echec=0
    for paquet in "$racine/$chemin" "${clones[@]/%//$chemin}"; do
        echo "    $(sha256sum "$paquet" | cut -c1-16)  ${paquet#"$racine"/}"
        cmp -s "$paquet" "${clones[0]}/$chemin" || echec=1
    done
    [ "$echec" -eq 0 ] || echo "the $1 packages differ"
    return $echec
}
clones=("$travail/reproductible/a/vecteur" "$travail/reproductible/deuxieme-clone/b/vecteur")

verifications=(
    "zip: holds the program, README.txt, the header and the library|fichiers zip"
    "zip: README.txt, CR LF, says how to start it, names the oldest Windows|readme_zip"
    "zip: LICENSE.txt, the MIT licence of LICENSE with CR LF line ends|licence zip"
    "zip: its exe alone runs under Wine without a console, CR LF lines, status 0|exe_seul"
    "zip: a Windows program built against it with fast-math flags is exact|sdk_zip"
    "deb: control fields (dpkg-deb --field)|champs_deb"
    "deb: its files (dpkg-deb --contents), nothing outside /usr|fichiers deb"
    "deb: dpkg -x, its program writes the twenty lines, status 0|programme deb"
    "deb: find_package(vecteur <version>) accepts and refuses|versions"
    "deb: a consumer built against it with fast-math flags is exact|consommateur deb"
    "deb: pkg-config finds vecteur.pc, a build with its flags is exact|pkgconfig_deb"
    "deb: its copyright file, machine-readable, holds the MIT licence|licence deb"
    "deb: lintian reports no error and no warning|lintian_deb"
    "deb: cpack refuses one from a build configured for another prefix|deb_hors_usr"
    "tgz: its files, nothing outside its top folder|fichiers tgz"
    "tgz: unpacked, its program writes the twenty lines, status 0|programme tgz"
    "tgz: its copyright file holds the MIT licence|licence tgz"
    "tgz: a consumer built against the unpacked folder is exact|consommateur tgz"
    "zip: reproducible, the same bytes from two clean builds at two paths|reproductible zip"
    "deb: reproducible, the same bytes from two clean builds at two paths|reproductible deb"
    "tgz: reproducible, the same bytes from two clean builds at two paths|reproductible tgz"
)
for ligne in "${verifications[@]}"; do
    read -r -a commande <<<"${ligne#*|}"
    etape "${ligne%%|*}" "${commande[@]}"
done
etapes_resume packages
