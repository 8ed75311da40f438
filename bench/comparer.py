"""Builds the benchmark with each compiler and flags below, runs each build
pinned to one processor core and prints, for each kernel of bench/noyaux.h,
the time of Vecteur over the time of each reference: the plain struct written
component by component, and the struct passed by value to helper functions.
Every time is the fastest of several runs, the three sides interleaved in one
run, over several passes over the builds and over the placements of each
kernel's code (bench/noyaux.h); all three are built with the same flags, the
references in targets that do not link Vecteur.

This file is where the benchmark's configurations are spelled.

usage: python3 bench/comparer.py [--court] [--coeur 2] [--repetitions 10]
           [--passes 3] [--dossier build/bench]
  --court: g++ at -O2 only, a few short runs (a quick check that it works)
"""
import argparse
import json
import os
import subprocess
import sys
import time

from ratios import NOYAUX, REFERENCES, temps_minimaux

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPILATEURS = ["g++", "clang++"]
OPTIONS = ["-O2", "-O3", "-O3 -march=x86-64-v3"]


def sans_sortie(commande, **kw):
    resultat = subprocess.run(commande, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, **kw)
    if resultat.returncode != 0:
        sys.stderr.write(resultat.stdout)
        raise SystemExit("failed: " + " ".join(commande))


def construire(cxx, options, dossier):
    """Through CMake: the build type's flags are OPTIONS, nothing else."""
    env = dict(os.environ, CXX=cxx)
    sans_sortie(["cmake", "-S", RACINE, "-B", dossier, "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_CXX_FLAGS_RELEASE=" + options, "-DVECTEUR_BUILD_BENCHMARKS=ON",
                 "-DVECTEUR_BUILD_TESTS=OFF", "-DVECTEUR_BUILD_DEMO=OFF",
                 "-DVECTEUR_TEST_WINDOWS=OFF"], env=env)
    sans_sortie(["cmake", "--build", dossier, "--target", "vecteur_bench", "-j", "4"])
    return os.path.join(dossier, "bench", "vecteur_bench")


def temps(exe, coeur, repetitions, duree):
    sortie = subprocess.run(["taskset", "-c", str(coeur), exe,
                             "--benchmark_repetitions=%d" % repetitions,
                             "--benchmark_enable_random_interleaving=true",
                             "--benchmark_min_time=%g" % duree, "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    return temps_minimaux(json.loads(sortie))


def main():
    p = argparse.ArgumentParser(
        description="Build the benchmark with g++ and clang++ at " + ", ".join(OPTIONS) +
        ", time each build pinned to one core, and print Vecteur's time over each"
        " reference's, kernel by kernel (about ten minutes; needs libbenchmark-dev and"
        " taskset).")
    p.add_argument("--court", action="store_true",
                   help="a quick check that it works: g++ at -O2 only, a few short runs")
    p.add_argument("--coeur", type=int, default=2, metavar="N",
                   help="the processor core every run is pinned to (default: %(default)s)")
    p.add_argument("--repetitions", type=int, default=10, metavar="N",
                   help="runs of each benchmark in one pass, the fastest kept"
                   " (default: %(default)s)")
    p.add_argument("--passes", type=int, default=3, metavar="N",
                   help="passes over the builds, so that a slow spell of the machine hits"
                   " one pass, not all (default: %(default)s)")
    p.add_argument("--dossier", default=os.path.join(RACINE, "build", "bench"),
                   metavar="FOLDER",
                   help="where the builds are made (default: build/bench in the source"
                   " folder)")
    args = p.parse_args()
    compilateurs, options_ = COMPILATEURS, OPTIONS
    repetitions, passes, duree = args.repetitions, args.passes, 0.02
    if args.court:
        compilateurs, options_ = COMPILATEURS[:1], OPTIONS[:1]
        repetitions, passes, duree = 2, 1, 0.01

    colonnes = [(cxx, o) for cxx in compilateurs for o in options_]
    debut = time.time()
    programmes = {}
    for k, (cxx, options) in enumerate(colonnes, 1):
        sys.stderr.write("[%d/%d] building %s %s\n" % (k, len(colonnes), cxx, options))
        dossier = os.path.join(args.dossier, "%s%s" % (
            cxx, options.replace(" ", "").replace("-march=", "-")))
        programmes[cxx, options] = construire(cxx, options, dossier)
    # The builds timed in turn, several passes: on a machine shared with
    # other work, a slow spell then hits one pass of a build, not all.
    mesures = {colonne: {} for colonne in colonnes}
    for passe in range(1, passes + 1):
        for k, colonne in enumerate(colonnes, 1):
            sys.stderr.write("pass %d/%d, [%d/%d] timing %s %s" % (passe, passes, k,
                                                                   len(colonnes), *colonne))
            sys.stderr.flush()
            for nom, t in temps(programmes[colonne], args.coeur, repetitions, duree).items():
                mesures[colonne][nom] = min(mesures[colonne].get(nom, float("inf")), t)
            sys.stderr.write(" (%.0f s so far)\n" % (time.time() - debut))

    print("Vecteur's time over each reference's, fastest of %d passes of %d runs on core %d,"
          " 4,096 elements" % (passes, repetitions, args.coeur))
    largeur = 32
    compilateur = "".join(" %9s" % cxx for cxx, _ in colonnes)
    drapeaux = "".join(" %9s" % o.replace("-march=", "") for _, o in colonnes)
    for reference, nom_reference in REFERENCES:
        print()
        print("%-*s%s" % (largeur, "over " + nom_reference, compilateur))
        print("%-*s%s" % (largeur, "", drapeaux))
        for cle, nom in NOYAUX:
            ligne = "%-*s" % (largeur, nom)
            for colonne in colonnes:
                t = mesures[colonne]
                ligne += " %9.2f" % (t["Vecteur/" + cle] / t[reference + "/" + cle])
            print(ligne)


if __name__ == "__main__":
    sys.exit(main())
