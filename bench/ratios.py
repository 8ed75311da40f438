"""Prints, for each kernel, the time of Vecteur over the time of the same
arithmetic written by hand, from a Google Benchmark JSON report of
vecteur_bench (benchmarks "Vecteur/<kernel>" and "Main/<kernel>").

usage: vecteur_bench --benchmark_format=json > run.json; python3 ratios.py run.json
"""
import json
import sys

# The kernels of bench/noyaux.h in the table's order: the name of the
# benchmark, the English name printed, and the function callgrind counts.
NOYAUX = [
    ("loop_sum", "loop: o[i] = a[i] + b[i]", "somme"),
    ("loop_sum3", "loop: o[i] = a[i] + b[i] + c[i]", "sommeDeTrois"),
    ("loop_cross", "loop: o[i] = a[i] x b[i]", "produitVectoriel"),
    ("loop_dot", "loop: d[i] = a[i] . b[i]", "produitScalaire"),
    ("sum", "one at a time: sum", "sommeUneAUne"),
    ("cross", "one at a time: vector product", "produitVectorielUnAUn"),
    ("dot", "one at a time: scalar product", "produitScalaireUnAUn"),
    ("equal", "one at a time: ==", "egaliteUneAUne"),
    ("not_equal", "one at a time: !=", "inegaliteUneAUne"),
]


def temps_minimaux(rapport):
    """Fastest cpu time of each benchmark over its repetitions, in ns."""
    temps = {}
    for b in rapport["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            nom = b.get("run_name", b["name"])
            temps[nom] = min(temps.get(nom, float("inf")), b["cpu_time"])
    return temps


def main():
    with open(sys.argv[1]) as f:
        temps = temps_minimaux(json.load(f))
    pire = 0.0
    print("%-34s %12s %12s %7s" % ("kernel", "Vecteur ns", "by hand ns", "ratio"))
    for cle, nom, _ in NOYAUX:
        v, m = temps.get("Vecteur/" + cle), temps.get("Main/" + cle)
        if v is None or m is None:
            continue
        pire = max(pire, v / m)
        print("%-34s %12.1f %12.1f %7.3f" % (nom, v, m, v / m))
    print("worst ratio %.3f" % pire)


if __name__ == "__main__":
    main()
