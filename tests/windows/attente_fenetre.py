"""Runs the Windows demo in a console window of its own under Wine, the way a
double-click opens one, and checks for each key of a table that the program
waits in that window until the key is typed there, then ends with status 0.

usage: xvfb-run -a attente_fenetre.py PROGRAM LANCEUR WINE [WINE ARGUMENTS...]

The display is the one xvfb-run gives; WINEPREFIX names a prefix that no
process without a display uses at the same time: a Wine server started without
a display opens no window, so the script first waits for the prefix's server
to exit. Then the launcher brings up the session's desktop alone, before any
window is asked for (a console opened while Wine is still starting the desktop
may get no window at all), and holds that session until the last case is
over. `wine start /wait /unix` opens the window and ends with the program's
exit status; xdotool finds the window (class conhost.exe, named after the
program) and types into it.
"""
import os
import shutil
import subprocess
import sys
import time

import bureau_wine

# Keys as xdotool names them. In Wine's console window each reaches the
# runtime's key read: Ctrl+C as the character 3, an arrow as two codes.
# Function keys are left out. The window does pass them to the program (F1 as
# a key press with virtual key 0x70, F5 with 0x74), but Wine's _getch drops
# them: it returns nothing for F1 or F5 and waits on, where the Windows one
# returns 0 and then the key's code.
TOUCHES = [
    ("letter", "k"),
    ("arrow", "Left"),
    ("Escape", "Escape"),
    ("Ctrl+C", "ctrl+c"),
]

# A first start in a fresh prefix creates it, which takes a while.
DELAI_FENETRE = 60
# How long the program must be seen waiting before the key.
ATTENTE_VUE = 1.0
DELAI_FIN = 20


def xdotool(*arguments):
    fini = subprocess.run(["xdotool", *arguments], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30, check=False)
    return fini.stdout.split()


def fenetres(nom):
    """The console windows named after the program (one pattern per search)."""
    consoles = set(xdotool("search", "--classname", r"^conhost\.exe$"))
    return [f for f in xdotool("search", "--name", nom) if f in consoles]


def attendre(condition, delai):
    limite = time.monotonic() + delai
    while time.monotonic() < limite:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def essayer(wine, programme, touche):
    """Returns None when the key ended the wait with status 0, else what went wrong."""
    nom = os.path.splitext(os.path.basename(programme))[0]
    if fenetres(nom):
        return "a window of the program is already open"
    lance = subprocess.Popen([*wine, "start", "/wait", "/unix", programme],
                             stdin=subprocess.DEVNULL)
    try:
        trouvees = []

        def ouverte():
            trouvees[:] = fenetres(nom)
            return bool(trouvees) or lance.poll() is not None

        if not attendre(ouverte, DELAI_FENETRE) or not trouvees:
            return "no console window opened (status %s)" % lance.poll()
        fenetre = trouvees[0]
        time.sleep(ATTENTE_VUE)
        if lance.poll() is not None:
            return "ended with status %d before any key" % lance.returncode
        if fenetre not in fenetres(nom):
            return "the window closed before any key"

        xdotool("windowfocus", "--sync", fenetre)
        xdotool("key", "--clearmodifiers", touche)
        if not attendre(lambda: lance.poll() is not None, DELAI_FIN):
            return "still running %d s after the key" % DELAI_FIN
        if lance.returncode != 0:
            return "ended with status %d, want 0" % lance.returncode
        if not attendre(lambda: fenetre not in fenetres(nom), DELAI_FIN):
            return "the window stayed open after the program ended"
        return None
    finally:
        if lance.poll() is None:
            # Close the window for the next case: any key ends the program.
            for fenetre in fenetres(nom):
                xdotool("windowfocus", "--sync", fenetre)
                xdotool("key", "space")
            try:
                lance.wait(DELAI_FIN)
            except subprocess.TimeoutExpired:
                lance.kill()
                lance.wait()


def main():
    programme, lanceur, wine = sys.argv[1], sys.argv[2], sys.argv[3:]
    if not os.environ.get("DISPLAY") or not os.environ.get("WINEPREFIX"):
        print("needs DISPLAY (run it under xvfb-run -a) and WINEPREFIX")
        return 1
    wineserver = shutil.which("wineserver") or "wineserver"
    subprocess.run([wineserver, "-w"], stdin=subprocess.DEVNULL, timeout=120, check=False)
    try:
        with bureau_wine.session_tenue(wine, lanceur, DELAI_FIN) as erreur:
            if erreur:
                print(erreur)
                return 1
            return essayer_tout(wine, programme)
    finally:
        subprocess.run([wineserver, "-w"], stdin=subprocess.DEVNULL, timeout=120, check=False)


def essayer_tout(wine, programme):
    echecs = 0
    for nom, touche in TOUCHES:
        debut = time.monotonic()
        erreur = essayer(wine, programme, touche)
        duree = time.monotonic() - debut
        if erreur is None:
            print("%-8s waited in its window, then exit status 0 (%.1f s)" % (nom, duree))
        else:
            print("%-8s FAILED: %s" % (nom, erreur))
            echecs += 1
            if erreur.startswith("no console window"):
                # Nor will it for the other keys.
                break
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
