#!/usr/bin/env python3
"""Fails when code outside src/platform/os reaches files in a way the guarded file layer does
not watch over: removing or copying through std::filesystem, ::open, fopen, the file streams,
Qt's file classes or picture readers given a name, posix_spawnp, and the libraries that open a
file by its name (qpdf's processFile, freexl_open, libzip's zip_open): those are handed the
bytes or a descriptor the layer opened (processMemoryFile, zip_fdopen).

Every file in the program, data, document and settings folders goes through src/platform/os
(FileOps.h, Process.h, gui::readPicture). The few other places are listed in ALLOWED with the
reason they may stay.

    file_access_check.py [--root SOURCE_FOLDER]   check the tree (exit 1 on a finding)
    file_access_check.py --self-test [--work DIR]  show that each rule finds its example
"""

import argparse
import os
import re
import sys
import tempfile

RULES = {
    "remove_all": r"\bremove_all\s*\(",
    "filesystem remove": r"\b(?:fs|filesystem)::remove\s*\(",
    "copy_file": r"\bcopy_file\s*\(",
    "::open": r"(?<![\w.>])::open\s*\(",
    "fopen": r"\bfopen(?:64)?\s*\(",
    "file stream": r"\b(?:std::)?[io]?fstream\b",
    "QFile by name": r"\bQ(?:Save)?File\s+\w+\s*\(\s*(?!\))|\bQ(?:Save)?File\s*\(\s*(?:QString|\w+\s*\))",
    "QImageReader by name": r"\bQImageReader\s+\w+\s*\(\s*(?!&)|\bQImageReader\s*\(\s*QString",
    "picture by name": r"\bQ(?:Image|Pixmap)\s+\w+\s*\(\s*QString|\bQ(?:Image|Pixmap)\s*\(\s*QString"
                       r"|\.load\s*\(\s*(?:QString|q\()",
    "posix_spawnp": r"\bposix_spawnp\s*\(",
    "qpdf processFile": r"(?:\.|->)\s*processFile\s*\(",
    "freexl_open": r"\bfreexl_open(?:_info)?\s*\(",
    "zip_open": r"\bzip_open\s*\(",
}

# (file below src/, rule): why it may stay.
ALLOWED = {
    ("tools/mkdict/DictWriter.cpp", "filesystem remove"):
        "the dictionary tool of the build, run on the source tree, never on a user's folder",
    ("platform/xls/MsExcelTable.cpp", "freexl_open"):
        "the library opens by name only: it is given /proc/self/fd/N of the descriptor that"
        " openForReading opened (no link followed, regular files only) before the reader's fork",
    ("platform/zip/ZipClass.cpp", "zip_open"):
        "ZIP writes a new archive only (ZIP_TRUNCATE): libzip makes it beside the name (O_EXCL)"
        " and renames it over what stands there, reading and following nothing at the name;"
        " UNZIP reads through zip_fdopen",
}

SOURCE_EXTENSIONS = (".cpp", ".h")


def strip_comments_and_strings(text):
    """The code with comments and string literals blanked out (line numbers kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(root):
    src = os.path.join(root, "src")
    found = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            if rel.startswith("platform/os/"):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                code = strip_comments_and_strings(f.read())
            for rule, pattern in RULES.items():
                if (rel, rule) in ALLOWED:
                    continue
                for m in re.finditer(pattern, code):
                    line = code.count("\n", 0, m.start()) + 1
                    found.append(f"src/{rel}:{line}: {rule}")
    return found


def check(root):
    found = findings(root)
    for f in found:
        print(f)
    if found:
        print(f"{len(found)} way(s) of reaching files outside the guarded layer in src/platform/os;"
              " use it (FileOps.h, Process.h, gui::readPicture) or add an entry with its reason"
              " to ALLOWED in tests/checks/file_access_check.py")
        return 1
    print("every file is reached through src/platform/os")
    return 0


PLANTED = {
    "remove_all": "std::filesystem::remove_all(folder, ec);",
    "filesystem remove": "fs::remove(file, ec);",
    "copy_file": "fs::copy_file(a, b, ec);",
    "::open": "int fd = ::open(path.c_str(), O_RDONLY);",
    "fopen": "std::FILE* f = std::fopen(path.c_str(), \"wb\");",
    "file stream": "std::ifstream in(path);",
    "QFile by name": "QFile file(QString::fromStdString(path));",
    "QImageReader by name": "QImageReader reader(QString::fromStdString(file));",
    "picture by name": "picture.load(QString::fromStdString(file));",
    "posix_spawnp": "posix_spawnp(&pid, \"lp\", nullptr, nullptr, argv, environ);",
    "qpdf processFile": "pdf->processFile(path.c_str());",
    "freexl_open": "int rc = freexl_open(path.c_str(), &handle);",
    "zip_open": "zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);",
}

CLEAN = """// std::ifstream in(path); fopen( in a comment
const char* text = "fs::remove_all(x) ::open( posix_spawnp(";
QImageReader reader(&buffer);
QFile file;
file.open(fd, QIODevice::ReadOnly);
int fd = os::openForReading(path);
zip_t* za = zip_fdopen(fd, ZIP_RDONLY, &code);
zip_t* other = zip_open_from_source(source, 0, &error);
pdf->processMemoryFile(name.c_str(), bytes.data(), bytes.size());
"""


def self_test(work):
    failures = []
    with tempfile.TemporaryDirectory(dir=work) as root:
        def plant(rel, text):
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

        plant("clean/Clean.cpp", CLEAN)
        plant("platform/os/Inside.cpp", "\n".join(PLANTED.values()))
        if findings(root):
            failures.append(f"clean code or the os layer was found: {findings(root)}")
        for i, (rule, line) in enumerate(PLANTED.items()):
            plant(f"planted/P{i}.cpp", "void f() {\n    " + line + "\n}\n")
            got = [f for f in findings(root) if f.startswith(f"src/planted/P{i}.cpp:2: ")]
            if got != [f"src/planted/P{i}.cpp:2: {rule}"]:
                failures.append(f"{rule}: {line!r} gave {got}")
            if check(root) == 0:
                failures.append(f"{rule}: the check passed a tree with {line!r}")
            os.remove(os.path.join(root, "src", "planted", f"P{i}.cpp"))
        # An allowed entry passes in its own file only.
        (rel, rule), _ = next(iter(ALLOWED.items()))
        plant(rel, "void f() {\n    " + PLANTED[rule] + "\n}\n")
        if findings(root):
            failures.append(f"the allowed {rel} ({rule}) was found")
    for f in failures:
        print("FAIL:", f)
    print("self-test", "failed" if failures else "passed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--work", help="the folder the self-test plants its tree in")
    args = parser.parse_args()
    return self_test(args.work) if args.self_test else check(args.root)


if __name__ == "__main__":
    sys.exit(main())
