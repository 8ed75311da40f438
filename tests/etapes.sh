# shellcheck shell=bash
# Step runner for the check scripts (.ci/matrix, tests/paquets/verifier.sh):
# runs each step whatever the others gave, keeps one line per step, then
# prints the summary and fails if any step failed. Sourced, not run.
#
#   etape "NAME: what it checks" command args...
#   etapes_resume TITLE            # last command of the script: its status
#
# When the script is given step names (etapes_choisies, set from its
# arguments), only the steps whose NAME, the part before the first ":", is
# among them run; a name that matches no step is an error.
etapes_resume_lignes=()
etapes_echecs=0
declare -p etapes_choisies >/dev/null 2>&1 || etapes_choisies=()
etapes_vues=()

etape() { # "NAME: description", command...
    local titre=$1 nom=${1%%:*}
    shift
    if [ ${#etapes_choisies[@]} -gt 0 ]; then
        [[ " ${etapes_choisies[*]} " == *" $nom "* ]] || return 0
        etapes_vues+=("$nom")
    fi
    local debut=$SECONDS
    echo
    echo "==== $titre"
    if "$@"; then
        etapes_resume_lignes+=("PASS  $titre ($((SECONDS - debut)) s)")
    else
        etapes_resume_lignes+=("FAIL  $titre ($((SECONDS - debut)) s)")
        etapes_echecs=$((etapes_echecs + 1))
    fi
}

etapes_resume() { # title of the summary
    local nom
    for nom in "${etapes_choisies[@]}"; do
        if [[ " ${etapes_vues[*]} " != *" $nom "* ]]; then
            etapes_resume_lignes+=("FAIL  $nom: no such step")
            etapes_echecs=$((etapes_echecs + 1))
        fi
    done
    echo
    echo "==== $1: summary"
    printf '%s\n' "${etapes_resume_lignes[@]}"
    echo "$((${#etapes_resume_lignes[@]} - etapes_echecs)) passed, $etapes_echecs failed"
    [ "$etapes_echecs" -eq 0 ]
}
