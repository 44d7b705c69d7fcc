#!/usr/bin/env python3
"""Fails when the target that scripts/run builds does not give a program folder that starts, or
builds more than the program.

    check_program_target.py SOURCE_ROOT BUILD_DIR NINJA

The target is the one scripts/run names to scripts/build. Asked of the build's Ninja files
(nothing is built), its commands must write the dictionary tables, copy the Italian string
table and every report template of resources/print into the program folder and link the
executable; none may compile a source of the tests or the benchmarks.
"""

import os
import re
import subprocess
import sys


def run_target(source_root):
    with open(os.path.join(source_root, "scripts", "run"), encoding="utf-8") as f:
        m = re.search(r"^\s*scripts/build\s+(\S+)", f.read(), re.MULTILINE)
    return m.group(1) if m else None


def check(source_root, commands):
    """The faults of one target's commands (the lines `ninja -t commands` prints)."""
    problems = []
    wanted = ["bin/KerbatoI.txt", "-o bin/Kerbato2"]
    wanted += ["bin/" + name for name in sorted(os.listdir(os.path.join(source_root,
                                                                        "resources", "print")))
               if name.lower().endswith(".vor")]
    for w in wanted:
        if not any(w in line for line in commands):
            problems.append(f"the program's target does not make {w}")
    if not any(re.search(r"\bmkdict\b \S*resources/dictionary \S*/bin\b", line)
               for line in commands):
        problems.append("the program's target does not write the dictionary tables (mkdict)")
    for line in commands:
        m = re.search(r" -c (\S*/(?:tests|bench)/\S+)", line)
        if m:
            problems.append(f"the program's target compiles {m.group(1)}")
    return problems


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source_root, build_dir, ninja = argv[1:]
    target = run_target(source_root)
    if target is None:
        print("scripts/run builds no target of its own (scripts/build TARGET)")
        return 1
    r = subprocess.run([ninja, "-C", build_dir, "-t", "commands", target], capture_output=True,
                       text=True)
    if r.returncode != 0:
        print(f"ninja knows no target {target}: {r.stderr.strip()}")
        return 1
    commands = r.stdout.splitlines()
    problems = check(source_root, commands)
    for p in problems:
        print(p)
    if problems:
        return 1
    compiled = sum(1 for line in commands if " -c " in line)
    print(f"scripts/run builds {target}: {compiled} compilations, the program folder complete")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
