"""Prints, for each operation, the time of Vecteur over the time of the same
arithmetic written by hand, from a Google Benchmark JSON report.

usage: vecteur_bench --benchmark_format=json > run.json; python3 ratios.py run.json
"""
import json
import sys


def main():
    with open(sys.argv[1]) as f:
        rapport = json.load(f)
    temps = {}
    for b in rapport["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration" or b.get("aggregate_name") == "median":
            nom = b["run_name"] if "run_name" in b else b["name"]
            temps[nom] = b["cpu_time"]
    pire = 0.0
    print("%-18s %12s %12s %7s" % ("operation", "Vecteur ns", "by hand ns", "ratio"))
    for nom in sorted(temps):
        if not nom.startswith("Vecteur_"):
            continue
        operation = nom[len("Vecteur_"):]
        main_ = temps.get("Main_" + operation)
        if main_ is None:
            continue
        ratio = temps[nom] / main_
        pire = max(pire, ratio)
        print("%-18s %12.1f %12.1f %7.3f" % (operation, temps[nom], main_, ratio))
    print("worst ratio %.3f" % pire)


if __name__ == "__main__":
    main()
