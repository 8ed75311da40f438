"""Sends the Windows demo console control events and keys under Wine, through
the launcher's "evenements" mode, and checks for each case of a table how the
program ends, what it wrote, the console input mode it leaves behind and what
it leaves in the console's input for the next program.

usage: evenements_console.py FIXTURE LANCEUR PROGRAM SLOW_PROGRAM WINE [WINE ARGUMENTS...]

The launcher and the program share one console, which Wine makes when the
launcher's standard input is a terminal: a pseudo-terminal here. The program's
output goes through the launcher to a file, the launcher's report to another.
"""
import concurrent.futures
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

import bureau_wine

CTRL_C, CTRL_BREAK, CLOSE, LOGOFF, SHUTDOWN = 0, 1, 2, 5, 6

# What the report must say after each step. Ctrl+C and Ctrl+Break end the
# program with status 0, at once during the wait, and after all its lines
# before it (at the start too, in a process started suspended). Closing the
# console, logging off and shutting down end it with the status Windows gives
# then, STATUS_CONTROL_C_EXIT. TerminateProcess gives the status taskkill /F
# gives.
FIN = r"exit status 0"
ARRET_SYSTEME = r"exit status %d" % 0xC000013A
TUE = r"exit status 1"
ATTEND = r"still running after \d+ ms"

# The console input mode while the program waits: _getch reads with every
# flag off (no line input, no echo, no Ctrl+C as an event).
MODE_ATTENTE = 0

# What the program may have written: the whole text, or, when it is ended
# while blocked on the pipe, the text up to where the reader stopped, each
# byte once (the line it was blocked on may be cut, never written twice).
TOUT, DEBUT = "the whole text", "a part of the text"

# The launcher's steps besides events: keys (UTF-16 units in hexadecimal,
# typed in one write as a paste brings them), Ctrl+C typed as a key, Shift,
# Ctrl and Alt each pressed alone, TerminateProcess.
K = "touches=6b"

# (case, steps, when the first one comes, what each one must give, output,
#  what stays in the console input, the input mode after: None for the one
#  from before)
CAS = [
    ("Ctrl+Break during the wait", [CTRL_BREAK], "attente", [FIN], TOUT, "nothing", None),
    ("Ctrl+C during the wait", [CTRL_C], "attente", [FIN], TOUT, "nothing", None),
    ("Ctrl+C while writing", [CTRL_C], "ecriture", [FIN], TOUT, "nothing", None),
    ("Ctrl+Break while writing", [CTRL_BREAK], "ecriture", [FIN], TOUT, "nothing", None),
    # Before the program's first line: the handler is there from the load.
    ("Ctrl+C to a suspended start", [CTRL_C], "suspendu", [FIN], TOUT, "nothing", None),
    ("Ctrl+Break to a suspended start", [CTRL_BREAK], "suspendu", [FIN], TOUT, "nothing", None),
    ("Ctrl+C right after the start", [CTRL_C], "demarrage", [FIN], TOUT, "nothing", None),
    ("Ctrl+Break right after the start", [CTRL_BREAK], "demarrage", [FIN], TOUT, "nothing",
     None),
    ("Ctrl+C ignored at start", ["sans-ctrl-c", CTRL_C, K], "attente", [ATTEND, FIN], TOUT,
     "nothing", None),
    ("close during the wait", [CLOSE], "attente", [ARRET_SYSTEME], TOUT, "nothing", None),
    ("logoff during the wait", [LOGOFF], "attente", [ARRET_SYSTEME], TOUT, "nothing", None),
    ("shutdown during the wait", [SHUTDOWN], "attente", [ARRET_SYSTEME], TOUT, "nothing", None),
    # The pipe read from the moment the event is sent, and never read while
    # the program runs.
    ("close while writing", [CLOSE], "ecriture", [ARRET_SYSTEME], DEBUT, "nothing", None),
    ("logoff while writing", [LOGOFF], "ecriture", [ARRET_SYSTEME], DEBUT, "nothing", None),
    ("shutdown while writing", [SHUTDOWN], "ecriture", [ARRET_SYSTEME], DEBUT, "nothing", None),
    ("close, pipe not read", [CLOSE], "ecriture-non-lue", [ARRET_SYSTEME], DEBUT, "nothing",
     None),
    ("logoff, pipe not read", [LOGOFF], "ecriture-non-lue", [ARRET_SYSTEME], DEBUT, "nothing",
     None),
    ("shutdown, pipe not read", [SHUTDOWN], "ecriture-non-lue", [ARRET_SYSTEME], DEBUT,
     "nothing", None),
    # Keys: the wait takes one key press; what comes behind it stays in the
    # console's input, a character beyond 16 bits its second UTF-16 unit.
    ("paste of abc", ["touches=61+62+63"], "attente", [FIN], TOUT, "0062 0063", None),
    ("paste of an emoji", ["touches=d83d+de00"], "attente", [FIN], TOUT, "de00", None),
    ("a key while writing", [K], "ecriture", [FIN], TOUT, "nothing", None),
    ("Shift, Ctrl, Alt alone", ["modificateurs", K], "attente", [ATTEND, FIN], TOUT, "nothing",
     None),
    ("Ctrl+C key, Ctrl+C ignored", ["sans-ctrl-c", "ctrl+c"], "attente", [FIN], TOUT, "nothing",
     None),
    # No handler runs: the console keeps the mode of the wait.
    ("TerminateProcess in the wait", ["terminer"], "attente", [TUE], TOUT, "nothing",
     MODE_ATTENTE),
    # Ctrl+C lets the lines be written: blocked on a pipe that no one reads,
    # the program waits for a reader.
    ("Ctrl+C, pipe not read", [CTRL_C], "ecriture-non-lue", [ATTEND], DEBUT, "nothing", None),
    # The program slow to end (injection_fin.cpp). Closed while writing, its
    # end two seconds late: the main thread, free to write its last lines
    # meanwhile, must not reach the wait and leave its mode behind. Ctrl+C
    # once the key is read, the program held on its way out: the ending is
    # the main thread's, as after a key.
    ("close while writing, end late", [CLOSE], "ecriture", [ARRET_SYSTEME], DEBUT, "nothing",
     None),
    ("Ctrl+C once the key is read", [K, CTRL_C], "attente", [ATTEND, ATTEND], TOUT, "nothing",
     None),
]
# The cases run with the program slow to end.
LENTS = {"close while writing, end late", "Ctrl+C once the key is read"}

# How long the program must go on running after an event to count as waiting,
# and the longest it may take to end after one: ample on a loaded machine.
DELAI_MS = 5000
DELAI_CAS = 120
# How many cases run at once: twice the cores this process may use, as the
# cases mostly wait.
PARALLELES = min(len(CAS), 2 * len(os.sched_getaffinity(0)))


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


def nom_etape(etape):
    """How the launcher's report names a step."""
    return "event %d" % etape if isinstance(etape, int) else etape


def debut_attendu(quand):
    """The report's first line: when the first step came."""
    return {
        "ecriture": r"first event with (\d+) bytes unread",
        "ecriture-non-lue": r"first event with (\d+) bytes unread",
        "attente": r"first event once the input mode changed to 0x%x" % MODE_ATTENTE,
        "suspendu": r"first event to the suspended start",
        "demarrage": r"first event right after the start",
    }[quand]


def verifier(cas, statut, sortie, rapport, texte):
    """What is wrong with one case's run, or None."""
    _, envois, quand, attendus, ecrit, reste, mode_apres = cas
    if statut != 0:
        return "the launcher failed with %s: %s" % (statut, rapport.strip())
    # Wine says on the same stream when it has just made the prefix.
    lignes = [l for l in rapport.splitlines() if not l.startswith("wine: ")]
    debut = debut_attendu(quand)
    if not lignes or not re.fullmatch(debut, lignes[0]):
        return "report does not start with %r" % debut
    if quand.startswith("ecriture"):
        # The program must really be blocked in the middle of its lines.
        non_lus = int(re.fullmatch(debut, lignes[0]).group(1))
        if not 0 < non_lus < len(texte):
            return "%d of %d bytes unread: not blocked writing" % (non_lus, len(texte))
    noms = [nom_etape(e) for e in envois if e != "sans-ctrl-c"]
    for i, (nom, attendu) in enumerate(zip(noms, attendus)):
        if i + 1 >= len(lignes) or not re.fullmatch(re.escape(nom) + ": " + attendu,
                                                    lignes[i + 1]):
            obtenu = lignes[i + 1] if i + 1 < len(lignes) else "nothing"
            return "%s: %r, want %r" % (nom, obtenu, attendu)
    modes = re.search(r"input mode before (0x[0-9a-f]+), after (0x[0-9a-f]+)", rapport)
    if not modes:
        return "no input mode in the report"
    avant, apres = int(modes.group(1), 16), int(modes.group(2), 16)
    voulu = avant if mode_apres is None else mode_apres
    if avant == MODE_ATTENTE or apres != voulu:
        return "input mode 0x%x before, 0x%x after, want 0x%x" % (avant, apres, voulu)
    restes = re.search(r"left in the console input: (.*)", rapport)
    if not restes or restes.group(1) != reste:
        return "left in the console input: %r, want %r" % (restes and restes.group(1), reste)
    if ecrit == TOUT and sortie != texte:
        return "output differs from the expected text:\n%r" % sortie
    if ecrit == DEBUT and not texte.startswith(sortie):
        return "output is not the start of the text:\n%r" % sortie
    return None


def essayer(cas, lanceur, programmes, wine, texte, dossier):
    """Runs one case of the table in a folder of its own; returns its line."""
    nom, envois, quand = cas[:3]
    programme = programmes[nom in LENTS]
    commande = [*wine, lanceur, "evenements", liste(envois), quand, str(DELAI_MS), programme]
    debut = time.monotonic()
    statut, sortie, rapport = lancer(commande, dossier)
    erreur = verifier(cas, statut, sortie, rapport, texte)
    if erreur is None:
        return None, "%-32s %s / %d bytes written (%.1f s)" % (
            nom, " / ".join(rapport.splitlines()[1:]), len(sortie), time.monotonic() - debut)
    return erreur, "%-32s FAILED: %s\n%s" % (nom, erreur, rapport)


def main():
    fixture, lanceur, wine = sys.argv[1], sys.argv[2], sys.argv[5:]
    programmes = sys.argv[3], sys.argv[4]
    with open(fixture, "rb") as f:
        texte = f.read().replace(b"\n", b"\r\n")
    with bureau_wine.session_tenue(wine, lanceur, DELAI_CAS) as erreur:
        if erreur:
            print(erreur)
            return 1
        resultats = essayer_tout(lanceur, programmes, wine, texte)
    for _, ligne in resultats:
        print(ligne)
    return 1 if any(erreur is not None for erreur, _ in resultats) else 0


def essayer_tout(lanceur, programmes, wine, texte):
    """Runs every case; returns (error or None, line) for each."""
    # The cases run side by side: each has a console, a program and a folder
    # of its own, and each event goes to its own program alone, so one case
    # cannot see another's. Most of the time is spent waiting (the program must
    # still run DELAI_MS after some steps), not computing.
    with tempfile.TemporaryDirectory() as racine, \
            concurrent.futures.ThreadPoolExecutor(max_workers=PARALLELES) as pool:
        dossiers = [os.path.join(racine, str(i)) for i in range(len(CAS))]
        for dossier in dossiers:
            os.mkdir(dossier)
        return list(pool.map(
            lambda cas, dossier: essayer(cas, lanceur, programmes, wine, texte, dossier),
            CAS, dossiers))


if __name__ == "__main__":
    sys.exit(main())
