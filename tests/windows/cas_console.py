"""Runs under Wine the rows of the launcher's table of console events and keys
sent to the demo ("lanceur cas"), side by side, and prints the verdict the
launcher gives for each; fails if any row did not pass.

usage: cas_console.py FIXTURE LANCEUR PROGRAM SLOW_PROGRAM WINE [WINE ARGUMENTS...]

The launcher and the program share one console, which Wine makes when the
launcher's standard input is a terminal: a pseudo-terminal of its own for each
row, whose drawing is read and dropped. The launcher judges the row itself.
"""
import concurrent.futures
import os
import pty
import select
import subprocess
import sys
import tempfile
import time

import bureau_wine

# The longest a row may take, on a loaded machine.
DELAI_CAS = 120


def lancer(commande):
    """Runs the launcher with a pseudo-terminal as its input; returns its
    status (None if it was still running after DELAI_CAS), its standard output
    and its standard error."""
    maitre, esclave = pty.openpty()
    with tempfile.TemporaryFile() as sortie, tempfile.TemporaryFile() as erreurs:
        lance = subprocess.Popen(commande, stdin=esclave, stdout=sortie, stderr=erreurs,
                                 start_new_session=True)
        os.close(esclave)
        limite = time.monotonic() + DELAI_CAS
        try:
            while lance.poll() is None and time.monotonic() < limite:
                prets, _, _ = select.select([maitre], [], [], 0.1)
                if prets:
                    try:
                        os.read(maitre, 4096)
                    except OSError:
                        time.sleep(0.1)
            statut = lance.poll()
            if statut is None:
                lance.kill()
                lance.wait()
        finally:
            os.close(maitre)
        sortie.seek(0)
        erreurs.seek(0)
        return statut, sortie.read().decode(errors="replace"), erreurs.read().decode(
            errors="replace")


def essayer(numero, nom, lanceur, arguments):
    """Runs one row, the launcher's command and the arguments after the row's
    number given; returns whether it passed and its lines."""
    debut = time.monotonic()
    statut, verdict, erreurs = lancer([*lanceur, "cas", str(numero), *arguments])
    duree = " (%.1f s)" % (time.monotonic() - debut)
    if statut == 0:
        return True, verdict.strip() + duree
    if statut is None:
        return False, "%-32s FAILED: the launcher was still running after %d s" % (nom, DELAI_CAS)
    if statut != 1:
        verdict = "%-32s could not run: status %d" % (nom, statut)
    return False, "\n".join(filter(None, [verdict.strip() + duree, erreurs.rstrip()]))


def noms_des_cas(wine, lanceur):
    """The rows' names, in order, as the launcher gives them."""
    liste = subprocess.run([*wine, lanceur, "cas"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, check=True, timeout=DELAI_CAS)
    return liste.stdout.decode().splitlines()


def essayer_tout(noms, lanceur, arguments):
    """Runs every row; returns (passed, lines) for each."""
    # The rows run side by side, twice as many as the cores this process may
    # use, since they mostly wait: each has a console, a program and a
    # pseudo-terminal of its own, and each event goes to its own program alone.
    paralleles = min(len(noms), 2 * len(os.sched_getaffinity(0)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=paralleles) as pool:
        return list(pool.map(lambda numero, nom: essayer(numero, nom, lanceur, arguments),
                             range(len(noms)), noms))


def main():
    fixture, lanceur, programme, lent, wine = *sys.argv[1:5], sys.argv[5:]
    with bureau_wine.session_tenue(wine, lanceur, DELAI_CAS) as erreur:
        if erreur:
            print(erreur)
            return 1
        noms = noms_des_cas(wine, lanceur)
        resultats = essayer_tout(noms, [*wine, lanceur], [fixture, programme, lent])
    for _, lignes in resultats:
        print(lignes)
    return 0 if noms and all(reussi for reussi, _ in resultats) else 1


if __name__ == "__main__":
    sys.exit(main())
