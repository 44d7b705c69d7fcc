#!/usr/bin/env python3
"""No result marked [[nodiscard]] is dropped: a write, lock, append, delete or commit whose
failure the caller never looks at. GCC says so only for calls of non-virtual functions (the
normal build makes that an error); the servers' commit, append and delete are virtual, so every
source of the compile database is compiled once more here by clang, syntax only, with that
warning turned on as an error. A result stored in a variable that is never read is as lost as a
dropped one: an unused variable, or one only set, is an error here too (as in the normal build).

    check_results.py ROOT COMPILE_COMMANDS [SOURCE_FILTER]

ROOT is the source tree; only its sources are checked, not the build's generated ones. A
SOURCE_FILTER (a regular expression) checks only the sources whose path below ROOT matches it.

A source is compiled only when its preprocessed text changed since it last passed: the cache
(check-results-cache.json beside COMPILE_COMMANDS) keeps, for each source and command,
the hash of its preprocessed text and the size and time of every file that text came from.
While those files stand as they were, nothing is run; else the source is preprocessed and
compiled only if its text's hash is another. A source that fails is never kept, so it is
compiled again each time; a build folder without a cache checks everything.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import threading

# Only the include paths, definitions and the language level of each command are kept: the
# other options are the normal compiler's.
KEPT = re.compile(r"^-[IDU]|^-std=")
CLANG = ["clang++", "-fsyntax-only", "-ferror-limit=0", "-Wno-everything", "-Wunused-result",
         "-Werror=unused-result", "-Werror=unused-variable", "-Werror=unused-but-set-variable"]
CACHE_NAME = "check-results-cache.json"
# The files that a preprocessed text came from: its line markers.
LINE_MARKER = re.compile(rb'^# \d+ "([^"<][^"]*)"', re.MULTILINE)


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


def stamp(path):
    try:
        st = os.stat(path)
    except OSError:
        return None
    return [st.st_size, st.st_mtime_ns]


class Cache:
    """What passed before, per source: its command, its text's hash and the stamps of its files."""

    def __init__(self, path=None):
        self.path = path
        self.entries = {}
        self.compiled = 0  # the sources compiled in this run
        self.lock = threading.Lock()
        if path and os.path.isfile(path):
            try:
                with open(path, encoding="utf-8") as f:
                    self.entries = json.load(f)
            except (OSError, ValueError):
                self.entries = {}  # a damaged cache checks everything again

    def save(self):
        if not self.path:
            return
        temp = self.path + ".tmp"
        with open(temp, "w", encoding="utf-8") as f:
            json.dump(self.entries, f)
        os.replace(temp, self.path)


def check(entries, jobs=None, cache=None):
    """The clang diagnostics of every source that drops a result, one text per source."""
    cache = cache if cache is not None else Cache()
    stamps = {}

    def unchanged(files):
        for path, was in files.items():
            if path not in stamps:
                stamps[path] = stamp(path)
            if stamps[path] != was:
                return False
        return True

    def run(entry):
        cmd = command(entry)
        # One source may be compiled by several targets, each with its own command.
        key = os.path.abspath(os.path.join(entry["directory"], entry["file"])) + " " + \
            hashlib.sha256("\0".join(cmd).encode()).hexdigest()[:16]
        known = cache.entries.get(key)
        if known and known["command"] == cmd and unchanged(known["files"]):
            return None
        text = subprocess.run(["-E" if a == "-fsyntax-only" else a for a in cmd],
                              cwd=entry["directory"], capture_output=True)
        digest = hashlib.sha256(text.stdout).hexdigest() if text.returncode == 0 else None
        files = {}
        for name in dict.fromkeys(LINE_MARKER.findall(text.stdout)):
            path = os.path.normpath(os.path.join(entry["directory"], name.decode(errors="replace")))
            files[path] = stamp(path)
        if not (known and digest and known["command"] == cmd and known["hash"] == digest):
            cache.entries.pop(key, None)
            with cache.lock:
                cache.compiled += 1
            r = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
            if r.returncode != 0:
                return r.stderr
        if digest:
            cache.entries[key] = {"command": cmd, "hash": digest, "files": files}
        return None

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 4) as pool:
        failed = [t for t in pool.map(run, entries) if t is not None]
    cache.save()
    return failed


def main(argv):
    root, database = argv[1], argv[2]
    only = re.compile(argv[3]) if len(argv) > 3 else None
    with open(database) as f:
        chosen, skipped = sources(root, json.load(f), only)
    for e in skipped:
        print("left to GCC (includes qpdf): " + e["file"])
    cache = Cache(os.path.join(os.path.dirname(os.path.abspath(database)), CACHE_NAME))
    failed = check(chosen, cache=cache)
    for text in failed:
        sys.stderr.write(text)
    if failed:
        sys.stderr.write(f"{len(failed)} of {len(chosen)} sources drop a result that says it "
                         "must be used\n")
        return 1
    print(f"{len(chosen)} sources use every result that must be used ({cache.compiled} compiled, "
          "the others unchanged since they passed)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
