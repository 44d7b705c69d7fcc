#!/usr/bin/env python3
"""Fails on a method that hides a non-virtual method of the same name in one of its bases.

    check_hiding.py SRC_ROOT COMPILE_COMMANDS_JSON
    check_hiding.py SRC_ROOT -- COMPILER_ARGS...

A call through the base then runs other code than the same call on the concrete class, and no
compiler flag says so (-Woverloaded-virtual only looks at virtual ones). Every header under
SRC_ROOT is parsed once, as one translation unit (function bodies skipped), with the include
paths and definitions that the compile database gives the files under SRC_ROOT; then every
source that defines a class with a base is parsed on its own (bodies skipped too: a class that
lives inside a function body is not seen), for the classes it defines itself. Only classes and
bases declared under SRC_ROOT count: the bases of libraries are theirs to design.

A method of the same signature (the name, the parameter types and the const of the method) is
the worse case: the same call compiles on the base and on the class and runs other code. A
method of the same name with only other signatures puts the base's out of reach by its name on
the class, or, where the arguments convert, quietly calls the class's instead (a text handed to
a method that takes a Value). Where the class declares one of the base's signatures again, its
other overloads of the name are its own choice and are left alone; make the base's virtual,
take it over with a using-declaration, or give the class's method another name.
The nearest base that declares the name is the one compared; when its method is virtual, the
question is that base's own.

Static methods count as any other: a call through the class or an object of it reaches the
class's one, a call through the base the base's. Not counted: constructors, destructors,
operators and conversions (they hide by design), the members that the object macros declare in
each class that names them (the tree's KB_OBJECT, the toolkit's Q_OBJECT: each class's own class
information by design), private methods of the base
(nothing outside the base reaches them by that name), and a name the class takes over from the
base with a using-declaration. Where a base is a class template, its members
come from the template and its bases from the template arguments (a base that is a template
parameter) or from the template's own bases.

Every hiding is printed with its place; the exit status is then 1.
"""

import concurrent.futures
import json
import os
import re
import shlex
import sys
import time

try:
    import clang.cindex as ci
except ImportError:
    sys.exit("check_hiding.py needs Debian's python3-clang (scripts/setup installs it)")

K = ci.CursorKind
CLASS_KINDS = (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE)


def compiler_args(src_root, database):
    """The include paths and definitions of the files under src_root, each once."""
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    args, seen = [], set()
    src = os.path.realpath(src_root) + os.sep
    for entry in entries:
        if not os.path.realpath(entry["file"]).startswith(src):
            continue
        words = entry.get("arguments") or shlex.split(entry["command"])
        i = 0
        while i < len(words):
            w = words[i]
            pair = None
            if w in ("-I", "-isystem", "-D", "-include") and i + 1 < len(words):
                pair = (w, words[i + 1])
                i += 1
            elif w.startswith(("-I", "-D")) and len(w) > 2:
                pair = (w[:2], w[2:])
            elif w.startswith("-std="):
                pair = (w, None)
            i += 1
            if pair and pair not in seen:
                seen.add(pair)
                args.extend(p for p in pair if p is not None)
    return args


def in_tree(cursor, src):
    loc = cursor.location
    return loc.file is not None and os.path.realpath(loc.file.name).startswith(src)


def template_of(decl):
    t = ci.conf.lib.clang_getSpecializedCursorTemplate(decl)
    return t if t is not None and not t.kind.is_invalid() else None


def qualified(cursor):
    parts = []
    c = cursor
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.spelling:
            parts.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(parts))


class Class:
    """A class with its own methods, the names it takes over by using, and its direct bases."""

    def __init__(self, cursor, name):
        self.cursor = cursor
        self.name = name
        self.methods = []  # (name, cursor)
        self.using = set()
        self.bases = []  # Class


class Hierarchy:
    def __init__(self, src):
        self.src = src
        self.classes = {}

    def of(self, decl):
        """The class that a base specifier's declaration names, or None outside the tree."""
        if decl is None or decl.kind.is_invalid():
            return None
        args = {}
        tmpl = template_of(decl)
        body = decl
        if tmpl is not None:
            # An instantiation shows no members: read the template, its parameters bound to the
            # instantiation's arguments.
            params = [c.spelling for c in tmpl.get_children() if c.kind == K.TEMPLATE_TYPE_PARAMETER]
            for i, p in enumerate(params):
                t = decl.type.get_template_argument_type(i)
                if t.kind != ci.TypeKind.INVALID:
                    args[p] = t.get_canonical().get_declaration()
            body = tmpl
        definition = body.get_definition() or body
        if not in_tree(definition, self.src):
            return None
        key = decl.type.get_canonical().spelling if tmpl is not None else definition.get_usr()
        if key in self.classes:
            return self.classes[key]
        cls = Class(definition, decl.type.get_canonical().spelling if tmpl is not None
                    else qualified(definition))
        self.classes[key] = cls
        for child in definition.get_children():
            if child.kind in (K.CXX_METHOD, K.FUNCTION_TEMPLATE):
                cls.methods.append((child.spelling, child))
            elif child.kind == K.USING_DECLARATION:
                cls.using.add(child.spelling)
            elif child.kind == K.CXX_BASE_SPECIFIER:
                base_decl = child.type.get_canonical().get_declaration()
                if base_decl.kind.is_invalid() and tmpl is not None:
                    base_decl = args.get(child.type.spelling)
                base = self.of(base_decl)
                if base is not None:
                    cls.bases.append(base)
        return cls


# What KB_OBJECT and Q_OBJECT declare in every class that names them.
META_OBJECT = {"staticClassInfo", "metaObject", "qt_metacast", "qt_metacall", "qt_static_metacall",
               "tr", "trUtf8"}


def counted(name, cursor):
    return not (name.startswith("operator") or name.startswith("~") or name in META_OBJECT)


def non_virtual(cursor):
    if cursor.kind == K.FUNCTION_TEMPLATE:
        return True
    # In a class template whose base is a parameter, clang cannot tell yet that an override is
    # virtual; the override says so.
    overrides = any(c.kind in (K.CXX_OVERRIDE_ATTR, K.CXX_FINAL_ATTR) for c in cursor.get_children())
    return not (cursor.is_virtual_method() or overrides)


def signature(cursor):
    """The parameter types and the const of a method: what a call of it must match."""
    params = tuple(a.type.get_canonical().spelling for a in cursor.get_arguments())
    return params, cursor.is_const_method()


def hidings(cls):
    """(derived method, base class, base method) for each hiding by cls of one of its bases."""
    found = []
    own = {}
    for name, cursor in cls.methods:
        if counted(name, cursor):
            own.setdefault(name, []).append(cursor)

    def visit(base, names, seen):
        if base.name in seen:
            return
        seen.add(base.name)
        nearest = {}
        for name, cursor in base.methods:
            if name in names and cursor.access_specifier != ci.AccessSpecifier.PRIVATE:
                nearest.setdefault(name, []).append(cursor)
        # The nearest base that declares the name is the one hidden; a virtual one there
        # hands the question on to that base's own check.
        for name, theirs in nearest.items():
            mine_signatures = {signature(m) for m in own[name]}
            for cursor in theirs:
                if not non_virtual(cursor):
                    continue
                if signature(cursor) in mine_signatures:
                    found.extend((m, base, cursor) for m in own[name]
                                 if signature(m) == signature(cursor))
                elif not mine_signatures & {signature(c) for c in theirs}:
                    # Only other signatures: the base's method is out of reach by its name.
                    found.append((own[name][0], base, cursor))
        names = names - set(nearest)
        for b in base.bases:
            # A name the base takes over by using is its own from there on up.
            visit(b, names - base.using, seen)

    names = set(own) - cls.using
    for base in cls.bases:
        visit(base, names, set())
    return found


def place(cursor):
    loc = cursor.location
    return f"{loc.file.name}:{loc.line}"


CLASS_WITH_BASE = re.compile(r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?\w+(?:\s+final)?\s*:(?!:)")
OPTIONS = ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES | ci.TranslationUnit.PARSE_INCOMPLETE


def tree_files(src_root):
    """The headers under src_root, and the sources that define a class with a base."""
    headers, sources = [], []
    for dirpath, dirnames, filenames in os.walk(src_root):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.realpath(os.path.join(dirpath, name))
            if name.endswith((".h", ".hpp")):
                headers.append(path)
            elif name.endswith((".cpp", ".cc")):
                with open(path, encoding="utf-8", errors="replace") as f:
                    if CLASS_WITH_BASE.search(f.read()):
                        sources.append(path)
    return headers, sources


def report(tu, src, only=None):
    """The parse errors and hidings of one translation unit, of classes in `only` if given."""
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    problems = [f"cannot parse: {d}" for d in errors[:20]]
    hierarchy = Hierarchy(src)

    def walk(cursor):
        for child in cursor.get_children():
            if child.kind in (K.NAMESPACE, K.LINKAGE_SPEC):
                walk(child)
            elif child.kind in CLASS_KINDS and child.is_definition() and in_tree(child, src):
                cls = hierarchy.of(child)
                mine = only is None or os.path.realpath(child.location.file.name) == only
                if cls is not None and mine:
                    for derived, base, hidden in hidings(cls):
                        other = "" if signature(derived) == signature(hidden) else \
                            ", which has another signature,"
                        problems.append(f"{place(derived)}: {cls.name}::{derived.spelling} hides "
                                        f"the non-virtual {base.name}::{hidden.spelling}{other} "
                                        f"({place(hidden)})")
                walk(child)

    walk(tu.cursor)
    return problems


def parse_source(job):
    """The problems of the classes that one source defines (in a worker process)."""
    path, src, args = job
    tu = ci.Index.create().parse(path, args=["-x", "c++", "-std=c++20", *args], options=OPTIONS)
    return report(tu, src, only=path)


def check(src_root, args, jobs=None):
    src = os.path.realpath(src_root) + os.sep
    headers, sources = tree_files(src_root)
    unity = "".join(f'#include "{h}"\n' for h in headers)
    unity_name = os.path.join(os.path.realpath(src_root), "__hiding_check__.cpp")
    tu = ci.Index.create().parse(unity_name, args=["-x", "c++", "-std=c++20", *args],
                                 unsaved_files=[(unity_name, unity)], options=OPTIONS)
    problems = report(tu, src)
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs or min(os.cpu_count() or 4, 4)) as pool:
        for found in pool.map(parse_source, [(path, src, args) for path in sources]):
            problems.extend(found)
    # A class of a header is seen again by each source that includes it: once is enough.
    return list(dict.fromkeys(problems)), len(headers) + len(sources)


def main(argv):
    if len(argv) >= 3 and argv[2] == "--":
        src_root, args = argv[1], argv[3:]
    elif len(argv) == 3:
        src_root, args = argv[1], compiler_args(argv[1], argv[2])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    start = time.monotonic()
    problems, count = check(src_root, args)
    for p in problems:
        print(p)
    seconds = time.monotonic() - start
    if problems:
        print(f"{len(problems)} hiding(s) or parse errors in {count} headers and sources", file=sys.stderr)
        return 1
    print(f"no method hides a non-virtual base method: {count} headers and sources in {seconds:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
