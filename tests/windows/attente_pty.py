"""Runs the Windows demo under Wine on a pseudo-terminal and checks that it
shows its text, then blocks until a key arrives, and ends with status 0.

usage: attente_pty.py FIXTURE COMMAND...

Wine draws its console with escape sequences, blanks included (as cursor
moves), so the screen is compared as text without escapes and without blanks:
every non-empty line of FIXTURE must appear, in order.
"""
import os
import pty
import re
import select
import sys
import time

ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-B]|\x1b[=>78]")


def lire(fd, delai, jusqua=None):
    """Reads what the terminal shows for up to `delai` seconds."""
    lu = b""
    limite = time.monotonic() + delai
    while time.monotonic() < limite:
        if jusqua is not None and jusqua(lu):
            break
        prets, _, _ = select.select([fd], [], [], max(0.0, limite - time.monotonic()))
        if not prets:
            break
        try:
            bloc = os.read(fd, 4096)
        except OSError:
            break
        if not bloc:
            break
        lu += bloc
    return lu


def texte(ecran):
    """The characters shown, without escape sequences and blanks."""
    return re.sub(r"\s+", "", ESCAPES.sub(b"", ecran).decode("latin-1"))


def lignes_dans_l_ordre(attendues, ecran):
    pos = 0
    for ligne in attendues:
        sans_blancs = re.sub(r"\s+", "", ligne)
        trouve = ecran.find(sans_blancs, pos)
        if trouve < 0:
            return ligne
        pos = trouve + len(sans_blancs)
    return None


def main():
    fixture, commande = sys.argv[1], sys.argv[2:]
    with open(fixture, encoding="ascii") as f:
        attendues = [l for l in f.read().split("\n") if l.strip()]

    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(commande[0], commande)

    derniere = re.sub(r"\s+", "", attendues[-1])
    ecran = lire(fd, 60, lambda lu: derniere in texte(lu))
    manque = lignes_dans_l_ordre(attendues, texte(ecran))
    if manque is not None:
        print("missing on the screen: %r\nscreen: %r" % (manque, texte(ecran)))
        os.kill(pid, 9)
        return 1

    # It must still be waiting a good while after its output.
    lire(fd, 2.0)
    fini, statut = os.waitpid(pid, os.WNOHANG)
    if fini:
        print("the program ended without a key, wait status %d" % statut)
        return 1

    os.write(fd, b"k")
    limite = time.monotonic() + 30
    while time.monotonic() < limite:
        lire(fd, 0.2)
        fini, statut = os.waitpid(pid, os.WNOHANG)
        if fini:
            break
    else:
        print("the key did not end the program")
        os.kill(pid, 9)
        return 1
    if not os.WIFEXITED(statut) or os.WEXITSTATUS(statut) != 0:
        print("wait status %d, want exit status 0" % statut)
        return 1
    print("blocked until the key, then exit status 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
