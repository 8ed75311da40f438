"""clang-tidy on every source of this project that a build compiles, read from
its compile_commands.json (sources for Windows alone are left to the mingw
build), one process per source, side by side; then on the probe built by hand
(tests/a_la_main/sonde.cpp), which no build tree holds, with its plain command
line. Headers are checked through the sources that include them (.clang-tidy).

usage: python3 clang_tidy.py <clang-tidy> <build folder> <source folder>"""
import concurrent.futures
import json
import os
import subprocess
import sys

tidy, construction, racine = sys.argv[1:]
racine = os.path.realpath(racine)
sources = sorted({os.path.realpath(os.path.join(c["directory"], c["file"]))
                  for c in json.load(open(os.path.join(construction, "compile_commands.json")))})
sources = [s for s in sources if s.startswith(racine + os.sep) and s.endswith(".cpp")
           and not s.endswith("_windows.cpp")]
commandes = [[tidy, "--quiet", "-p", construction, s] for s in sources]
commandes.append([tidy, "--quiet", os.path.join(racine, "tests/a_la_main/sonde.cpp"), "--",
                  "-std=c++17", "-I" + os.path.join(racine, "vecteur/include"), "-I" + racine])


def lancer(commande):
    """Its status and output; every finding is an error (WarningsAsErrors)."""
    r = subprocess.run(commande, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode, r.stdout


echecs = 0
with concurrent.futures.ThreadPoolExecutor(4) as groupe:
    for code, sortie in groupe.map(lancer, commandes):
        if code != 0:
            echecs += 1
            print(sortie, end="")
print("%d sources, %d with findings" % (len(commandes), echecs))
sys.exit(1 if echecs else 0)
