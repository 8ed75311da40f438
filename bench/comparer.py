"""Builds the benchmark with each compiler, without and with link-time
optimisation, runs each build and prints, side by side, what each operation
of Vecteur costs against the same arithmetic written by hand.

Two measures: the fastest of several repetitions on one processor core
(taskset), and, with --instructions, the instructions executed per pair of
vectors under callgrind, which do not depend on the machine's load.

usage: python3 bench/comparer.py [--compilateurs g++ clang++] [--coeur 2]
           [--repetitions 10] [--instructions] [--dossier build/bench-comparaison]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAIRES = 4095  # pairs of neighbours per pass, as in bench_vecteur.cpp
VARIANTES = [("OFF", "without LTO"), ("ON", "with LTO")]


def construire(cxx, lto, dossier):
    build = os.path.join(dossier, "%s-lto-%s" % (os.path.basename(cxx), lto.lower()))
    env = dict(os.environ, CXX=cxx)
    subprocess.run(["cmake", "-S", RACINE, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=" + lto,
                    "-DVECTEUR_BUILD_BENCHMARKS=ON", "-DVECTEUR_BUILD_TESTS=OFF",
                    "-DVECTEUR_BUILD_DEMO=OFF", "-DVECTEUR_TEST_WINDOWS=OFF"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", "4"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "bench", "vecteur_bench")


def temps(exe, coeur, repetitions):
    """Fastest cpu time of one pass, in ns, over the repetitions of each
    benchmark, run interleaved in random order: on a loaded machine the
    fastest run is the one least disturbed."""
    sortie = subprocess.run(["taskset", "-c", str(coeur), exe,
                             "--benchmark_repetitions=%d" % repetitions,
                             "--benchmark_enable_random_interleaving=true",
                             "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    resultat = {}
    for b in json.loads(sortie)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            nom = b.get("run_name", b["name"])
            resultat[nom] = min(resultat.get(nom, float("inf")), b["cpu_time"])
    return resultat


def instructions(exe):
    """Instructions per pair of vectors for each benchmark, under callgrind:
    one pass each (a minimal time makes Google Benchmark stop after one)."""
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + trace, exe,
                        "--benchmark_min_time=0.000001"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        texte = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100",
                                trace], check=True, capture_output=True, text=True).stdout
    resultat = {}
    for ligne in texte.splitlines():
        m = re.match(r"\s*([\d,]+)\s.*::((?:Vecteur|Main)_\w+)\(benchmark::State&\)", ligne)
        if m:
            resultat[m.group(2)] = int(m.group(1).replace(",", "")) / PAIRES
    return resultat


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--compilateurs", nargs="+", default=["g++", "clang++"])
    p.add_argument("--coeur", type=int, default=2)
    p.add_argument("--repetitions", type=int, default=10)
    p.add_argument("--instructions", action="store_true")
    p.add_argument("--dossier", default=os.path.join(RACINE, "build", "bench-comparaison"))
    args = p.parse_args()

    mesures = {}  # (compiler, lto) -> (times, instructions)
    for cxx in args.compilateurs:
        for lto, _ in VARIANTES:
            exe = construire(cxx, lto, args.dossier)
            mesures[cxx, lto] = (temps(exe, args.coeur, args.repetitions),
                                 instructions(exe) if args.instructions else None)

    operations = sorted(n[len("Vecteur_"):] for n in mesures[args.compilateurs[0], "OFF"][0]
                        if n.startswith("Vecteur_"))
    entete = "%-10s %-17s" % ("compiler", "operation")
    for _, nom in VARIANTES:
        entete += " | %-34s" % (nom + ": Vecteur/by hand ns, ratio")
        if args.instructions:
            entete += " %-12s" % "instr ratio"
    print(entete)
    pire = {}
    for cxx in args.compilateurs:
        for op in operations:
            ligne = "%-10s %-17s" % (cxx, op)
            for lto, nom in VARIANTES:
                t, i = mesures[cxx, lto]
                v, h = t["Vecteur_" + op], t["Main_" + op]
                ligne += " | %8.0f %8.0f %7.3f          " % (v, h, v / h)
                pire[cxx, nom, "time"] = max(pire.get((cxx, nom, "time"), 0), v / h)
                if i is not None:
                    vi, hi = i["Vecteur_" + op], i["Main_" + op]
                    ligne += " %5.1f/%5.1f %5.3f" % (vi, hi, vi / hi)
                    pire[cxx, nom, "instructions"] = max(
                        pire.get((cxx, nom, "instructions"), 0), vi / hi)
            print(ligne)
    for (cxx, nom, mesure), valeur in sorted(pire.items()):
        print("worst %s ratio, %s, %s: %.3f" % (mesure, cxx, nom, valeur))


if __name__ == "__main__":
    sys.exit(main())
