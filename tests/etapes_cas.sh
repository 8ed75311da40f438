#!/usr/bin/env bash
# The step runner of the check scripts (tests/etapes.sh), tested: one step
# after another and side by side, every step passing, one failing, the last
# failing, and a step named that does not exist; the run must fail exactly
# when a step fails.
# usage: bash tests/etapes_cas.sh <work folder>
set -uo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
travail=$1
rm -rf "$travail"
mkdir -p "$travail"
echecs=0
numero=0
attendu() { # echoue|passe, case name, command...: the command must fail or pass
    local voulu=$1 cas=$2 obtenu=passe journal
    shift 2
    numero=$((numero + 1))
    journal=$travail/cas-$numero.log
    "$@" >"$journal" 2>&1 </dev/null || obtenu=echoue
    if [ "$obtenu" = "$voulu" ]; then
        echo "ok    $cas: $([ "$voulu" = echoue ] && echo fails || echo passes)"
    else
        echo "FAULT $cas: $([ "$obtenu" = echoue ] && echo fails || echo passes), as it must not:"
        tail -20 "$journal" | sed 's/^/      /'
        echecs=$((echecs + 1))
    fi
}
executeur() { # jobs, then the commands of the steps, one word each
    local jobs=$1
    shift
    bash -c '
        etapes_jobs=$1 etapes_journaux=$2
        shift 2
        source "'"$racine"'/tests/etapes.sh"
        for commande in "$@"; do etape "$commande: a step" $commande; done
        etapes_resume cas' bash "$jobs" "$travail/etapes-$jobs" "$@"
}
for jobs in 1 3; do
    attendu passe "step runner ($jobs at once): every step passes" executeur "$jobs" true true
    attendu echoue "step runner ($jobs at once): one step fails" executeur "$jobs" true false true
    attendu echoue "step runner ($jobs at once): the last step fails" executeur "$jobs" true false
done
attendu echoue "step runner: a step named that does not exist" \
    bash -c 'etapes_choisies=(absente); source "'"$racine"'/tests/etapes.sh"; etape "la: x" true; etapes_resume cas'
echo "$echecs fault(s) the step runner let through"
[ "$echecs" -eq 0 ]
