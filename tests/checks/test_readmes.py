#!/usr/bin/env python3
"""The README check on a small planted tree: headers named by file name, by a word of a table
row or of a line pass; one left out and a folder without a README fail with their names.

    test_readmes.py WORK_DIR   (the planted tree goes into a fresh folder below WORK_DIR)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

WORK_DIR = None


class ReadmeCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="readmes-", dir=WORK_DIR)
        self.addCleanup(shutil.rmtree, self.root)
        for rel in ("core/Value.h", "core/Symbol.h", "core/DbServerOrders.h", "core/Date.h",
                    "core/Date.cpp", "empty/main.cpp"):
            self.write(rel, "#pragma once\n")
        self.write("core/README.md", "| Value | values |\n| Date, DbServerOrders | ... |\n"
                                     "- Symbol.h: names\n")

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def run_script(self):
        return subprocess.run([sys.executable, os.path.join(HERE, "check_readmes.py"), self.root],
                              capture_output=True, text=True)

    def test_clean_tree_passes(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_unnamed_header_fails_with_its_name(self):
        cases = [
            # (a file planted, the words the report must hold)
            ("core/Events.h", "core/Events.h: not named in core/README.md"),
            # A longer name that holds the header's is not its name.
            ("core/Val.h", "core/Val.h: not named"),
            ("core/Orders.h", "core/Orders.h: not named"),
            ("gui/Window.h", "gui: no README.md names its 1 header(s)"),
        ]
        for rel, expected in cases:
            with self.subTest(rel=rel):
                self.write(rel, "#pragma once\n")
                result = self.run_script()
                os.remove(os.path.join(self.root, rel))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    WORK_DIR = sys.argv.pop(1)
    os.makedirs(WORK_DIR, exist_ok=True)
    unittest.main()
