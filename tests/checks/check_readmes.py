#!/usr/bin/env python3
"""Fails on a header that the README.md of its folder does not name.

    check_readmes.py SRC_ROOT

Each folder under SRC_ROOT that holds headers has a README.md, and it names each header there:
its file name, or its name without the suffix as a word (a row "| DbServer, DbServerOrders |"
names both). Every header left unnamed, and every folder without a README, is printed; the exit
status is then 1.
"""

import os
import re
import sys


def check(src_root):
    problems = []
    for dirpath, dirnames, filenames in os.walk(src_root):
        dirnames.sort()
        headers = sorted(n for n in filenames if n.endswith((".h", ".hpp")))
        if not headers:
            continue
        rel = os.path.relpath(dirpath, src_root).replace(os.sep, "/")
        readme = os.path.join(dirpath, "README.md")
        if not os.path.isfile(readme):
            problems.append(f"{rel}: no README.md names its {len(headers)} header(s)")
            continue
        with open(readme, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in headers:
            stem = os.path.splitext(name)[0]
            if name not in text and not re.search(rf"(?<![\w.]){re.escape(stem)}(?!\w)", text):
                problems.append(f"{rel}/{name}: not named in {rel}/README.md")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} header(s) that no README names", file=sys.stderr)
        return 1
    print("every header is named in its folder's README")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
