#!/usr/bin/env python3
"""No result marked [[nodiscard]] is dropped: a write, lock, append, delete or commit whose
failure the caller never looks at. GCC says so only for calls of non-virtual functions (the
normal build makes that an error); the servers' commit, append and delete are virtual, so every
source of the compile database is compiled once more here by clang, syntax only, with that one
warning turned on as an error.

    check_results.py ROOT COMPILE_COMMANDS [SOURCE_FILTER]

ROOT is the source tree; only its sources are checked, not the build's generated ones. A
SOURCE_FILTER (a regular expression) checks only the sources whose path below ROOT matches it.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

# Only the include paths, definitions and the language level of each command are kept: the
# other options are the normal compiler's.
KEPT = re.compile(r"^-[IDU]|^-std=")
CLANG = ["clang++", "-fsyntax-only", "-ferror-limit=0", "-Wno-everything", "-Wunused-result",
         "-Werror=unused-result"]


def command(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = list(CLANG)
    i = 1
    while i < len(args):
        a = args[i]
        if a == "-isystem" and i + 1 < len(args):
            out += [a, args[i + 1]]
            i += 1
        elif KEPT.match(a):
            out.append(a)
        i += 1
    out.append(entry["file"])
    return out


def includes_qpdf(path):
    # qpdf's headers do not compile with clang and GCC's standard library in C++20 (a vector
    # of an incomplete type): a source that includes them is left to GCC.
    with open(path, encoding="utf-8", errors="replace") as f:
        return re.search(r"#include\s*<qpdf/", f.read()) is not None


def sources(root, entries, only=None):
    root = os.path.abspath(root) + os.sep
    chosen, skipped = [], []
    for e in entries:
        path = os.path.abspath(os.path.join(e["directory"], e["file"]))
        rel = path[len(root):] if path.startswith(root) else None
        if rel is None or rel.startswith("build") or (only and not only.search(rel)):
            continue
        (skipped if includes_qpdf(path) else chosen).append(e)
    return chosen, skipped


def check(entries, jobs=None):
    """The clang diagnostics of every source that drops a result, one text per source."""
    def run(entry):
        r = subprocess.run(command(entry), cwd=entry["directory"], capture_output=True,
                           text=True)
        return r.stderr if r.returncode != 0 else None
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 4) as pool:
        return [t for t in pool.map(run, entries) if t is not None]


def main(argv):
    root, database = argv[1], argv[2]
    only = re.compile(argv[3]) if len(argv) > 3 else None
    with open(database) as f:
        chosen, skipped = sources(root, json.load(f), only)
    for e in skipped:
        print("left to GCC (includes qpdf): " + e["file"])
    failed = check(chosen)
    for text in failed:
        sys.stderr.write(text)
    if failed:
        sys.stderr.write(f"{len(failed)} of {len(chosen)} sources drop a result that says it "
                         "must be used\n")
        return 1
    print(f"{len(chosen)} sources use every result that must be used")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
