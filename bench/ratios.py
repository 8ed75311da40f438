"""Prints, for each kernel, the time of Vecteur over the time of each
reference, from a Google Benchmark JSON report of vecteur_bench (benchmarks
"Vecteur/<kernel>/<shift>", "Composantes/..." and "ParValeur/...").

usage: vecteur_bench --benchmark_format=json > run.json; python3 ratios.py run.json
"""
import json
import sys

# The kernels of bench/noyaux.h in the table's order: the name of the
# benchmark and the English name printed.
NOYAUX = [
    ("loop_sum", "loop: o[i] = a[i] + b[i]"),
    ("loop_sum3", "loop: o[i] = a[i] + b[i] + c[i]"),
    ("loop_cross", "loop: o[i] = a[i] x b[i]"),
    ("loop_dot", "loop: d[i] = a[i] . b[i]"),
    ("sum", "one at a time: sum"),
    ("cross", "one at a time: vector product"),
    ("dot", "one at a time: scalar product"),
    ("equal", "one at a time: =="),
    ("not_equal", "one at a time: !="),
]

# The references: the benchmarks' prefix and what the tables call them.
REFERENCES = [
    ("Composantes", "the plain struct, by component"),
    ("ParValeur", "the struct by value"),
]


def temps_minimaux(rapport):
    """Fastest cpu time of each "<side>/<kernel>" over its repetitions and
    placements (benchmarks "<side>/<kernel>/<shift>"), in ns."""
    temps = {}
    for b in rapport["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            nom = b.get("run_name", b["name"]).rsplit("/", 1)[0]
            temps[nom] = min(temps.get(nom, float("inf")), b["cpu_time"])
    return temps


def main():
    with open(sys.argv[1]) as f:
        temps = temps_minimaux(json.load(f))
    print("%-34s %11s %11s %11s %7s %7s" % ("kernel", "Vecteur ns", "plain ns", "by value ns",
                                            "/plain", "/value"))
    for cle, nom in NOYAUX:
        v = temps.get("Vecteur/" + cle)
        c = temps.get("Composantes/" + cle)
        p = temps.get("ParValeur/" + cle)
        if v is None or c is None or p is None:
            continue
        print("%-34s %11.1f %11.1f %11.1f %7.3f %7.3f" % (nom, v, c, p, v / c, v / p))


if __name__ == "__main__":
    main()
