"""Sends the Windows demo console control events under Wine, through the
launcher's "evenements" mode, and checks for each case of a table how the
program ends, what it wrote and the console input mode it leaves behind.

usage: evenements_console.py FIXTURE LANCEUR PROGRAM WINE [WINE ARGUMENTS...]

The launcher and the program share one console, which Wine makes when the
launcher's standard input is a terminal: a pseudo-terminal here. The program's
output goes through the launcher to a file, the launcher's report to another.
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

CTRL_C, CTRL_BREAK, CLOSE, LOGOFF, SHUTDOWN = 0, 1, 2, 5, 6

# What the report must say after each event or key. Ctrl+C and Ctrl+Break end
# the program with status 0, at once during the wait, and after all its lines
# while it is writing them. Closing the console, logging off and shutting down
# are left to the default action, which ends the program with whatever status
# the system gives. Every case must leave the console input mode as it was.
FIN = r"exit status 0"
ARRET_SYSTEME = r"exit status \d+"
ATTEND = r"still running after \d+ ms"

# (case, events sent, when the first one comes, what each one must give)
CAS = [
    ("Ctrl+Break during the wait", [CTRL_BREAK], "attente", [FIN]),
    ("Ctrl+C during the wait", [CTRL_C], "attente", [FIN]),
    ("Ctrl+C while writing", [CTRL_C], "ecriture", [FIN]),
    ("Ctrl+Break while writing", [CTRL_BREAK], "ecriture", [FIN]),
    ("Ctrl+C ignored at start", ["sans-ctrl-c", CTRL_C, "touche"], "attente", [ATTEND, FIN]),
    ("close during the wait", [CLOSE], "attente", [ARRET_SYSTEME]),
    ("logoff during the wait", [LOGOFF], "attente", [ARRET_SYSTEME]),
    ("shutdown during the wait", [SHUTDOWN], "attente", [ARRET_SYSTEME]),
]

# How long the program must go on running after an event to count as waiting,
# and the longest it may take to end after one: ample on a loaded machine.
DELAI_MS = 5000
DELAI_CAS = 120


def liste(envois):
    """The launcher's LISTE argument."""
    debut = "sans-ctrl-c:" if envois[0] == "sans-ctrl-c" else ""
    return debut + ",".join(str(e) for e in envois if e != "sans-ctrl-c")


def lancer(commande, dossier):
    """Runs the launcher with a pseudo-terminal as its input; returns its
    status, the program's output and the launcher's report."""
    maitre, esclave = pty.openpty()
    sortie = os.path.join(dossier, "sortie")
    rapport = os.path.join(dossier, "rapport")
    with open(sortie, "wb") as f_sortie, open(rapport, "wb") as f_rapport:
        lance = subprocess.Popen(commande, stdin=esclave, stdout=f_sortie, stderr=f_rapport,
                                 start_new_session=True)
    os.close(esclave)
    limite = time.monotonic() + DELAI_CAS
    try:
        # Whatever Wine's console draws on the terminal is read and dropped.
        while lance.poll() is None and time.monotonic() < limite:
            prets, _, _ = select.select([maitre], [], [], 0.1)
            if prets:
                try:
                    os.read(maitre, 4096)
                except OSError:
                    time.sleep(0.1)
        if lance.poll() is None:
            lance.kill()
            lance.wait()
            return None, b"", "the launcher was still running after %d s" % DELAI_CAS
    finally:
        os.close(maitre)
    with open(sortie, "rb") as f_sortie, open(rapport, encoding="utf-8",
                                              errors="replace") as f_rapport:
        return lance.returncode, f_sortie.read(), f_rapport.read()


def verifier(envois, quand, attendus, statut, sortie, rapport, texte):
    """What is wrong with one case's run, or None."""
    if statut != 0:
        return "the launcher failed with %s: %s" % (statut, rapport.strip())
    # Wine says on the same stream when it has just made the prefix.
    lignes = [l for l in rapport.splitlines() if not l.startswith("wine: ")]
    debut = r"first event with (\d+) bytes unread" if quand == "ecriture" else \
        r"first event once the output stopped"
    if not lignes or not re.fullmatch(debut, lignes[0]):
        return "report does not start with %r" % debut
    if quand == "ecriture":
        # The program must really be blocked in the middle of its lines.
        non_lus = int(re.fullmatch(debut, lignes[0]).group(1))
        if not 0 < non_lus < len(texte):
            return "%d of %d bytes unread: not blocked writing" % (non_lus, len(texte))
    noms = ["key" if e == "touche" else "event %d" % e for e in envois if e != "sans-ctrl-c"]
    for i, (nom, attendu) in enumerate(zip(noms, attendus)):
        if i + 1 >= len(lignes) or not re.fullmatch(nom + ": " + attendu, lignes[i + 1]):
            obtenu = lignes[i + 1] if i + 1 < len(lignes) else "nothing"
            return "%s: %r, want %r" % (nom, obtenu, attendu)
    modes = re.search(r"input mode before (0x[0-9a-f]+), after (0x[0-9a-f]+)", rapport)
    if not modes:
        return "no input mode in the report"
    if int(modes.group(1), 16) == 0 or modes.group(1) != modes.group(2):
        return "input mode %s before, %s after" % (modes.group(1), modes.group(2))
    if sortie != texte:
        return "output differs from the expected text:\n%r" % sortie
    return None


def main():
    fixture, lanceur, programme, wine = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(fixture, "rb") as f:
        texte = f.read().replace(b"\n", b"\r\n")
    echecs = 0
    with tempfile.TemporaryDirectory() as dossier:
        for nom, envois, quand, attendus in CAS:
            commande = [*wine, lanceur, "evenements", liste(envois), quand, str(DELAI_MS),
                        programme]
            debut = time.monotonic()
            statut, sortie, rapport = lancer(commande, dossier)
            erreur = verifier(envois, quand, attendus, statut, sortie, rapport, texte)
            if erreur is None:
                print("%-26s %s (%.1f s)" % (nom, " / ".join(rapport.splitlines()[1:]),
                                            time.monotonic() - debut))
            else:
                print("%-26s FAILED: %s\n%s" % (nom, erreur, rapport))
                echecs += 1
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
