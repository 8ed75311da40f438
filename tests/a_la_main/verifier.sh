#!/usr/bin/env bash
# Builds Vecteur the way someone who copies vecteur/include/vecteur/vecteur.h and
# vecteur/vecteur.cpp into a project of their own would: one plain command
# line, none of this project's options,
#
#     CXX -std=c++17 FLAGS -I<source folder>/vecteur/include vecteur/vecteur.cpp sonde.cpp
#
# (with -I<source folder> too, for the probe's own helper tests/noyaux_options.h)
#
# with g++ and clang++, for 64-bit x86 (the host) and every target of the
# table of cmake/VecteurLanceur.cmake, and runs the probe (sonde.cpp), which checks
# results that a fused multiply-add or a skipped rounding step would change.
# Cross-built probes run under qemu-user (32-bit x86 natively through the cross
# package's loader when the kernel can). 32-bit x86 without -msse2
# -mfpmath=sse computes with x87 excess precision: there the header must
# refuse to compile, with its message.
#
# Flags the header refuses, each refusal must name its own flag: -ffast-math,
# -ffinite-math-only, and with g++ -funsafe-math-optimizations (which links
# flush-to-zero start-up code; clang shows no sign of it to the source),
# -fassociative-math and -fno-signed-zeros.
#
# usage: tests/a_la_main/verifier.sh [work folder]   (default: build/a-la-main)
# VECTEUR_JOBS sets how many builds run at once (default: all cores).
# Prints one line per build, keeps each build's log in the work folder, and
# fails if any build is not exact or not refused as it should be.
set -uo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
dossier=${1:-$racine/build/a-la-main}
rm -rf "$dossier"
mkdir -p "$dossier"
jobs=${VECTEUR_JOBS:-$(nproc)}
hote=$(g++ -dumpmachine)

# Option sets, each a whole command line's worth; -march=native only where
# the probe runs on the build machine.
options_communes=("-std=c++17 -O2" "-std=c++17 -O3 -ffp-contract=fast" "-std=gnu++17 -O2"
    "-std=c++17 -O3 -ffp-contract=fast -fno-trapping-math -freciprocal-math")
options_hote=("${options_communes[@]}" "-std=c++17 -O2 -march=native"
    "-std=c++17 -O3 -march=native -ffp-contract=fast")
# Reordering and unsigned zeros, which g++ shows and the header refuses.
options_clang=("-std=c++17 -O2 -fno-signed-zeros"
    "-std=c++17 -O3 -fassociative-math -fno-signed-zeros -fno-trapping-math -ffp-contract=fast")

# compilateur KIND TRIPLET: the compiler command for that target.
compilateur() {
    case $1:$2 in
    g++:"$hote") echo g++ ;;
    clang++:"$hote") echo clang++ ;;
    g++:*) echo "$2-g++" ;;
    clang++:*) echo "clang++ --target=$2" ;;
    esac
}

# lanceur TRIPLET: the command that runs a program built for that target,
# from the table that the cross toolchain files use too.
lanceur() {
    [ "$1" = "$hote" ] || cmake -DTRIPLET="$1" -P "$racine/cmake/VecteurLanceur.cmake"
}

# essai N EXPECTATION KIND TRIPLET FLAGS: one build, its result in N.resultat.
# EXPECTATION is "exact" (builds, probe passes) or "refused:FLAG" (the header
# stops the build with its message, which names FLAG).
essai() {
    local n=$1 attente=$2 genre=$3 triplet=$4 options=$5
    local cxx journal=$dossier/$n.log programme=$dossier/$n.sonde
    cxx=$(compilateur "$genre" "$triplet")
    local titre="$genre ${triplet%%-*} $options"
    local commande="$cxx $options -I$racine/vecteur/include -I$racine vecteur/vecteur.cpp tests/a_la_main/sonde.cpp"
    {
        echo "$commande -o $programme"
        (cd "$racine" && $commande -o "$programme")
    } >"$journal" 2>&1
    local construit=$?
    local resultat
    if [[ $attente == refused:* ]]; then
        local message
        message=$(grep -o 'Vecteur needs[^"]*' "$journal" | head -1)
        if [ $construit -ne 0 ] && [[ $message == *"${attente#refused:}"* ]]; then
            resultat="refused  $titre: $message"
        elif [ $construit -ne 0 ] && [ -n "$message" ]; then
            resultat="WRONG    $titre: refused, but not for ${attente#refused:}: $message"
        elif [ $construit -eq 0 ]; then
            resultat="WRONG    $titre: built, but the header must refuse it"
        else
            resultat="WRONG    $titre: build failed without the header's message (see $journal)"
        fi
    elif [ $construit -ne 0 ]; then
        resultat="WRONG    $titre: build failed: $(grep -m1 -i -e error -e 'not found' "$journal")"
    else
        # shellcheck disable=SC2046 # the launcher is a command and its arguments
        $(lanceur "$triplet") "$programme" >>"$journal" 2>&1
        local statut=$?
        if [ $statut -eq 0 ] && grep -qx exact "$journal"; then
            resultat="exact    $titre"
        else
            local genres
            genres=$(sed -n 's/^wrong: \([^:]*\):.*/\1/p' "$journal" | sort | uniq -c |
                awk '{n = $1; $1 = ""; printf "%s%s x%d", s, $0, n; s = ","}')
            resultat="WRONG    $titre: status $statut,${genres:- no probe output}"
        fi
    fi
    echo "$resultat" >"$dossier/$n.resultat"
}

# The targets of the table (cmake/VecteurLanceur.cmake); 32-bit x86, whose
# exactness needs SSE arithmetic, has cases of its own.
triplets=$(cmake -DLISTE=1 -P "$racine/cmake/VecteurLanceur.cmake") || exit 1
x86_32=$(cmake -DX86_32=1 -P "$racine/cmake/VecteurLanceur.cmake") || exit 1
cas=()
for genre in g++ clang++; do
    communes=("${options_communes[@]}")
    hote_seul=("${options_hote[@]}")
    if [ $genre = clang++ ]; then
        communes+=("${options_clang[@]}")
        hote_seul+=("${options_clang[@]}")
    fi
    for options in "${hote_seul[@]}"; do
        cas+=("exact|$genre|$hote|$options")
    done
    for triplet in $triplets; do
        [ "$triplet" != "$x86_32" ] || continue
        for options in "${communes[@]}"; do
            cas+=("exact|$genre|$triplet|$options")
        done
    done
    for options in "${communes[@]}"; do
        cas+=("exact|$genre|$x86_32|$options -msse2 -mfpmath=sse")
    done
    cas+=("refused:-mfpmath=sse|$genre|$x86_32|-std=c++17 -O2")
    cas+=("refused:-ffast-math|$genre|$hote|-std=c++17 -O2 -ffast-math")
    cas+=("refused:-ffinite-math-only|$genre|$hote|-std=c++17 -O2 -ffinite-math-only")
done
cas+=("refused:-funsafe-math-optimizations|g++|$hote|-std=c++17 -O2 -funsafe-math-optimizations")
cas+=("refused:-fassociative-math|g++|$hote|-std=c++17 -O2 -fassociative-math -fno-signed-zeros -fno-trapping-math")
cas+=("refused:-fno-signed-zeros|g++|$hote|-std=c++17 -O2 -fno-signed-zeros")
# clang's -fno-honor-nans, which no macro shows: on x86-64 the header's
# precise mode keeps NaN comparisons (not on aarch64, whose back end then
# takes a value compared with itself as equal).
cas+=("exact|clang++|$hote|-std=c++17 -O2 -fno-honor-nans")

n=0
for c in "${cas[@]}"; do
    IFS='|' read -r attente genre triplet options <<<"$c"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n
    done
    essai "$n" "$attente" "$genre" "$triplet" "$options" &
    n=$((n + 1))
done
wait

faux=0
for ((i = 0; i < n; i++)); do
    ligne=$(cat "$dossier/$i.resultat" 2>/dev/null || echo "WRONG    build $i gave no result")
    echo "$ligne"
    case $ligne in WRONG*) faux=$((faux + 1)) ;; esac
done
echo "$((n - faux)) of $n builds by hand as expected, $faux wrong (logs in $dossier)"
[ "$faux" -eq 0 ]
