"""Counts the instructions that the dependent loop of every operation
(bench/chaine.cpp) executes with Vecteur and by hand on plain floats, with
valgrind's callgrind, for g++ and clang++ at each level of bench/comparer.py,
with and without link-time optimisation, and prints Vecteur's count over the
count by hand. The program is built as a user who copies the type's two
files builds it: one command line, the flags below and nothing else.

usage: python3 bench/instructions.py [--nombres] [--dossier build/instructions]
"""
import argparse
import os
import re
import subprocess
import sys

from comparer import COMPILATEURS, OPTIONS, RACINE

LIENS = [("", "no LTO"), ("-flto", "LTO")]
FONCTIONS = ["chaineVecteur", "chaineALaMain"]
PAS = 99999  # steps of bench/chaine.cpp's loops


def instructions(programme, fonction, dossier):
    """Instructions executed in FONCTION (callgrind's Ir), in one run."""
    sortie = os.path.join(dossier, "callgrind." + fonction)
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + sortie,
                    "--collect-atstart=no", "--toggle-collect=*" + fonction + "*", programme],
                   check=True, capture_output=True)
    with open(sortie) as f:
        return int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " "))
    p.add_argument("--dossier", default=os.path.join(RACINE, "build", "instructions"),
                   metavar="FOLDER", help="where the programs are built (default:"
                   " build/instructions in the source folder)")
    p.add_argument("--nombres", action="store_true",
                   help="print the instructions of one step, Vecteur/by hand, not their ratio")
    args = p.parse_args()
    os.makedirs(args.dossier, exist_ok=True)
    colonnes = [(cxx, o) for cxx in COMPILATEURS for o in OPTIONS]
    print("instructions of one step of the dependent loop, Vecteur/by hand" if args.nombres else
          "instructions of Vecteur's dependent loop over the same arithmetic by hand")
    print("%-8s%s" % ("", "".join(" %9s" % cxx for cxx, _ in colonnes)))
    print("%-8s%s" % ("", "".join(" %9s" % o.replace("-march=", "") for _, o in colonnes)))
    for lien, nom in LIENS:
        ligne = "%-8s" % nom
        for cxx, options in colonnes:
            programme = os.path.join(args.dossier, "chaine-%s%s%s" % (
                cxx, options.replace(" ", "").replace("-march=", "-"), lien))
            subprocess.run([cxx, "-std=c++17"] + options.split() + lien.split() +
                           ["-I" + os.path.join(RACINE, "vecteur", "include"),
                            os.path.join(RACINE, "vecteur", "vecteur.cpp"),
                            os.path.join(RACINE, "bench", "chaine.cpp"), "-o", programme],
                           check=True)
            v, m = (instructions(programme, f, args.dossier) / PAS for f in FONCTIONS)
            ligne += " %4.0f/%-4.0f" % (v, m) if args.nombres else " %9.2f" % (v / m)
        print(ligne)
    return 0


if __name__ == "__main__":
    sys.exit(main())
