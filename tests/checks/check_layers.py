#!/usr/bin/env python3
"""Fails on an include that goes up the layer order of the library folders, or on a cycle.

    check_layers.py SRC_ROOT FOLDER...

FOLDER... are the library folders under SRC_ROOT, lowest layer first (the build's order). A file
belongs to the deepest folder that holds it. A folder below a listed one that builds a library of
its own (its CMakeLists.txt calls kb_add_library) without being listed lies just below the folder
it sits in, as the parent links it; any other sub-folder (an executable's main) belongs to its
parent. A quoted include is resolved against SRC_ROOT, then against the including file's folder;
one in angle brackets against SRC_ROOT only (the include path the libraries give); one that names
no file of the tree (a system or generated header) is not a layer's business. An include through
a macro names its file only once the preprocessor has run, so no check could follow it: it fails
(none is needed).

A file may include its own folder and any folder below it. Every include of a folder above it
is printed with its place, and so is every cycle between folders; the exit status is then 1.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\s*(?:"([^"]+)"|<([^>]+)>)')
# Any other include: one through a macro.
ANY_INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\b')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def nested_libraries(src_root, listed):
    """The unlisted folders that build a library, each with the listed folder it lies in."""
    found = []
    for folder in listed:
        top = os.path.join(src_root, folder)
        for dirpath, dirnames, _ in os.walk(top):
            dirnames.sort()
            rel = os.path.relpath(dirpath, src_root).replace(os.sep, "/")
            if rel == folder or rel in listed:
                continue
            cmake = os.path.join(dirpath, "CMakeLists.txt")
            if os.path.isfile(cmake):
                with open(cmake, encoding="utf-8", errors="replace") as f:
                    if "kb_add_library" in f.read():
                        found.append((rel, folder))
    return found


def layer_order(src_root, listed):
    order = []
    nested = nested_libraries(src_root, listed)
    for folder in listed:
        # The deepest nested libraries first: each lies below the one that holds it.
        inner = [n for n, parent in nested if parent == folder]
        order.extend(sorted(inner, key=lambda n: -n.count("/")))
        order.append(folder)
    return order


def owner(rel_path, folders):
    best = None
    for folder in folders:
        if rel_path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def find_cycles(edges):
    """The strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return result


def check(src_root, listed):
    order = layer_order(src_root, listed)
    rank = {folder: i for i, folder in enumerate(order)}
    problems = []
    edges = {}
    for dirpath, dirnames, filenames in os.walk(src_root):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src_root).replace(os.sep, "/")
            mine = owner(rel, order)
            if mine is None:
                problems.append(f"{rel}: lies in no library folder of the order")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    if ANY_INCLUDE.match(line):
                        problems.append(f"{rel}:{number}: includes through a macro, which the "
                                        "layer order cannot follow")
                    continue
                target = None
                name = m.group(1) or m.group(2)
                bases = (src_root, dirpath) if m.group(1) else (src_root,)
                for base in bases:
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        target = os.path.relpath(candidate, src_root).replace(os.sep, "/")
                        break
                if target is None or target.startswith(".."):
                    continue
                theirs = owner(target, order)
                if theirs is None or theirs == mine:
                    continue
                edges.setdefault(mine, set()).add(theirs)
                if rank[theirs] > rank[mine]:
                    problems.append(f"{rel}:{number}: {mine} includes {target} of {theirs}, "
                                    "a folder above it")
    for cycle in find_cycles(edges):
        problems.append("cycle between folders: " + " <-> ".join(cycle))
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src_root, listed = argv[1], argv[2:]
    problems = check(src_root, listed)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("layer order kept: " + " < ".join(layer_order(src_root, listed)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
