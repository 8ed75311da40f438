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
#
# With etapes_jobs above 1, up to that many steps run at once, each in the
# background with its output in etapes_journaux/NAME.txt, printed whole when it
# ends; the summary keeps the order of the steps.
etapes_resume_lignes=()
etapes_echecs=0
declare -p etapes_choisies >/dev/null 2>&1 || etapes_choisies=()
etapes_vues=()
etapes_jobs=${etapes_jobs:-1}
etapes_journaux=${etapes_journaux:-}
etapes_titres=()
etapes_debuts=()
declare -A etapes_en_cours=() # pid -> index of the step

etapes_noter() { # index, status of the step's command
    local titre=${etapes_titres[$1]} duree=$((SECONDS - etapes_debuts[$1]))
    if [ "$2" -eq 0 ]; then
        etapes_resume_lignes[$1]="PASS  $titre ($duree s)"
    else
        etapes_resume_lignes[$1]="FAIL  $titre ($duree s)"
        etapes_echecs=$((etapes_echecs + 1))
    fi
}

etapes_attendre_une() { # waits for a step in the background, prints its output
    local pid="" code=0 i
    # bash keeps the status of an ended child for `wait PID`, but `wait -n`
    # does not see children that ended before it was called.
    while [ -z "$pid" ]; do
        for i in "${!etapes_en_cours[@]}"; do
            kill -0 "$i" 2>/dev/null || { pid=$i && break; }
        done
        [ -n "$pid" ] || sleep 0.2
    done
    wait "$pid" || code=$?
    i=${etapes_en_cours[$pid]}
    unset "etapes_en_cours[$pid]"
    echo
    echo "==== ${etapes_titres[$i]}"
    cat "$etapes_journaux/${etapes_titres[$i]%%:*}.txt"
    etapes_noter "$i" "$code"
}

etape() { # "NAME: description", command...
    local titre=$1 nom=${1%%:*}
    shift
    if [ ${#etapes_choisies[@]} -gt 0 ]; then
        [[ " ${etapes_choisies[*]} " == *" $nom "* ]] || return 0
        etapes_vues+=("$nom")
    fi
    local i=${#etapes_titres[@]}
    etapes_titres+=("$titre")
    etapes_debuts+=("$SECONDS")
    if [ "$etapes_jobs" -le 1 ]; then
        echo
        echo "==== $titre"
        local code=0
        "$@" || code=$?
        etapes_noter "$i" "$code"
        return 0
    fi
    while [ ${#etapes_en_cours[@]} -ge "$etapes_jobs" ]; do
        etapes_attendre_une
    done
    mkdir -p "$etapes_journaux"
    "$@" </dev/null >"$etapes_journaux/$nom.txt" 2>&1 &
    etapes_en_cours[$!]=$i
    etapes_debuts[i]=$SECONDS
}

etapes_resume() { # title of the summary
    local nom
    while [ ${#etapes_en_cours[@]} -gt 0 ]; do
        etapes_attendre_une
    done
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
