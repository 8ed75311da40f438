"""Builds the benchmark in every configuration below, runs each build and
prints one table: for each kernel of bench/noyaux.h, what Vecteur costs over
the same arithmetic written by hand on a plain struct of three floats.

Each cell is "instructions / time": the ratio of the instructions callgrind
counts in the kernel alone (one pass over 4,096 elements), and the ratio of
the fastest of several interleaved runs on one processor core (taskset).
Through the target, both sides are compiled with the target's options; by
hand, Vecteur with the flags alone and the plain struct with the flags and
-ffp-contract=off, which is what the same arithmetic costs when it is exact.

This file is where the benchmark's configurations are spelled.

usage: python3 bench/comparer.py [--court] [--coeur 2] [--repetitions 5]
           [--dossier build/bench]
  --court: g++ at -O2 only, a few short runs (a quick check that it works)
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

from ratios import NOYAUX, temps_minimaux

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPILATEURS = ["g++", "clang++"]
OPTIONS = ["-O2", "-O3", "-O3 -march=native"]
FACONS = [("cible", "through the target"), ("main", "by hand")]


def sans_sortie(commande, **kw):
    resultat = subprocess.run(commande, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, **kw)
    if resultat.returncode != 0:
        sys.stderr.write(resultat.stdout)
        raise SystemExit("failed: " + " ".join(commande))


def par_la_cible(cxx, options, dossier):
    """Through CMake and the vecteur::vecteur target: the flags are the build
    type's, the target adds its options after them."""
    env = dict(os.environ, CXX=cxx)
    sans_sortie(["cmake", "-S", RACINE, "-B", dossier, "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_CXX_FLAGS_RELEASE=" + options, "-DVECTEUR_BUILD_BENCHMARKS=ON",
                 "-DVECTEUR_BUILD_TESTS=OFF", "-DVECTEUR_BUILD_DEMO=OFF",
                 "-DVECTEUR_TEST_WINDOWS=OFF"], env=env)
    sans_sortie(["cmake", "--build", dossier, "--target", "vecteur_bench", "-j", "4"])
    return os.path.join(dossier, "bench", "vecteur_bench")


def a_la_main(cxx, options, dossier):
    """As someone who copies the two files of the type would: one plain
    compiler command per source, none of the target's options."""
    os.makedirs(dossier, exist_ok=True)
    sources = [("vecteur/vecteur.cpp", []), ("bench/bench_vecteur.cpp", []),
               ("bench/noyaux_vecteur.cpp", []), ("bench/noyaux_main.cpp", ["-ffp-contract=off"])]
    objets = []
    for source, en_plus in sources:
        objet = os.path.join(dossier, os.path.basename(source) + ".o")
        sans_sortie([cxx, "-std=c++17"] + options.split() + en_plus +
                    ["-I" + os.path.join(RACINE, "vecteur", "include"), "-c", os.path.join(RACINE, source), "-o", objet])
        objets.append(objet)
    exe = os.path.join(dossier, "vecteur_bench")
    sans_sortie([cxx] + objets + ["-lbenchmark", "-lpthread", "-o", exe])
    return exe


def temps(exe, coeur, repetitions, duree):
    sortie = subprocess.run(["taskset", "-c", str(coeur), exe,
                             "--benchmark_repetitions=%d" % repetitions,
                             "--benchmark_enable_random_interleaving=true",
                             "--benchmark_min_time=%g" % duree, "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    return temps_minimaux(json.loads(sortie))


def instructions(exe):
    """Instructions of each kernel function, one pass each, under callgrind."""
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + trace, exe,
                        "--une-passe"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        texte = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100",
                                trace], check=True, capture_output=True, text=True).stdout
    resultat = {}
    for ligne in texte.splitlines():
        m = re.match(r"\s*([\d,]+)\s.*\b(avec_vecteur|a_la_main)::(\w+)\(", ligne)
        if m:
            resultat[m.group(2), m.group(3)] = int(m.group(1).replace(",", ""))
    return resultat


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--court", action="store_true")
    p.add_argument("--coeur", type=int, default=2)
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--dossier", default=os.path.join(RACINE, "build", "bench"))
    args = p.parse_args()
    compilateurs, options_, repetitions, duree = COMPILATEURS, OPTIONS, args.repetitions, 0.05
    if args.court:
        compilateurs, options_, repetitions, duree = COMPILATEURS[:1], OPTIONS[:1], 2, 0.01

    colonnes = [(cxx, o) for cxx in compilateurs for o in options_]
    mesures = {}
    total = len(colonnes) * len(FACONS)
    debut = time.time()
    for cxx, options in colonnes:
        for facon, nom_facon in FACONS:
            k = len(mesures) + 1
            sys.stderr.write("[%d/%d] %s %s, %s: building" % (k, total, cxx, options, nom_facon))
            sys.stderr.flush()
            dossier = os.path.join(args.dossier, "%s%s-%s" % (
                cxx, options.replace(" ", "").replace("-march=", "-"), facon))
            construire = par_la_cible if facon == "cible" else a_la_main
            exe = construire(cxx, options, dossier)
            sys.stderr.write(", timing")
            sys.stderr.flush()
            t = temps(exe, args.coeur, repetitions, duree)
            sys.stderr.write(", counting instructions")
            sys.stderr.flush()
            i = instructions(exe)
            mesures[cxx, options, facon] = (t, i)
            sys.stderr.write(" (%.0f s so far)\n" % (time.time() - debut))

    sys.stdout.flush()
    print("Vecteur / plain struct: instructions / time (fastest of %d runs), 4,096 elements"
          % repetitions)
    largeur = 38
    compilateur = "".join(" %10s" % cxx for cxx, _ in colonnes)
    drapeaux = "".join(" %10s" % o.replace("-march=", "") for _, o in colonnes)
    for facon, nom_facon in FACONS:
        print()
        print("%-*s%s" % (largeur, nom_facon, compilateur))
        print("%-*s%s" % (largeur, "", drapeaux))
        for cle, nom, fonction in NOYAUX:
            ligne = "%-*s" % (largeur, nom)
            for cxx, options in colonnes:
                t, i = mesures[cxx, options, facon]
                ri = i["avec_vecteur", fonction] / i["a_la_main", fonction]
                rt = t["Vecteur/" + cle] / t["Main/" + cle]
                ligne += " %4.2f/%4.2f" % (ri, rt)
            print(ligne)


if __name__ == "__main__":
    sys.exit(main())
