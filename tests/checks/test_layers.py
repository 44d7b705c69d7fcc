#!/usr/bin/env python3
"""The layer check on small planted trees: a clean one passes, each way up the order fails.

    test_layers.py WORK_DIR   (the planted trees go into a fresh folder below WORK_DIR)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layers  # noqa: E402

WORK_DIR = None
ORDER = ["low", "mid", "top"]


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layers-", dir=WORK_DIR)
        self.addCleanup(shutil.rmtree, self.root)
        # A clean tree: each folder includes only its own and the ones below it; a system and a
        # generated header name no file of the tree.
        self.write("low/Base.h", "#pragma once\n#include <string>\n")
        self.write("mid/Server.h", '#include "low/Base.h"\n#include "Generated.h"\n')
        self.write("mid/Server.cpp", '#include "mid/Server.h"\n')
        self.write("top/Window.cpp", '#include "mid/Server.h"\n#include "low/Base.h"\n')
        self.write("top/exe/main.cpp", '#include "top/Window.h"\n')

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def run_script(self, order=ORDER):
        return subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), self.root,
                               *order], capture_output=True, text=True)

    def test_clean_tree_passes(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("low < mid < top", result.stdout)

    def test_each_upward_include_fails_with_its_place(self):
        cases = [
            # (file, text, the words the report must hold)
            ("low/Value.h", '#pragma once\n\n#include "mid/Server.h"\n',
             "low/Value.h:3: low includes mid/Server.h of mid"),
            ("mid/Server.cpp", '#include "top/Window.cpp"\n',
             "mid/Server.cpp:1: mid includes top/Window.cpp of top"),
            # Resolved against the including file's folder.
            ("low/Path.cpp", '#include "../top/Window.cpp"\n',
             "low/Path.cpp:1: low includes top/Window.cpp of top"),
            # In angle brackets, resolved against the root as the include path does.
            ("low/Angle.h", '#pragma once\n#include <mid/Server.h>\n',
             "low/Angle.h:2: low includes mid/Server.h of mid"),
            ("mid/Next.cpp", '#  include_next <top/Window.cpp>\n',
             "mid/Next.cpp:1: mid includes top/Window.cpp of top"),
            # Through a macro: no check can see what it names.
            ("top/Macro.cpp", '#define KB_HEADER "low/Base.h"\n#include KB_HEADER\n',
             "top/Macro.cpp:2: includes through a macro"),
            ("top/Spelled.cpp", '#define KB_PATH(x) #x\n# include KB_PATH(low/Base.h)\n',
             "top/Spelled.cpp:2: includes through a macro"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel):
                backup = None
                path = os.path.join(self.root, rel)
                if os.path.exists(path):
                    with open(path, encoding="utf-8") as f:
                        backup = f.read()
                self.write(rel, text)
                result = self.run_script()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)
                if backup is None:
                    os.remove(path)
                else:
                    self.write(rel, backup)

    def test_cycle_is_named(self):
        self.write("low/Back.h", '#include "top/Window.cpp"\n')
        problems = check_layers.check(self.root, ORDER)
        self.assertIn("cycle between folders: low <-> mid <-> top", problems)

    def test_nested_library_lies_below_its_parent(self):
        self.write("mid/index/CMakeLists.txt", "kb_add_library(kb_mid_index)\n")
        self.write("mid/index/Index.h", '#include "low/Base.h"\n')
        self.write("mid/Table.cpp", '#include "mid/index/Index.h"\n')
        self.assertEqual(check_layers.layer_order(self.root, ORDER),
                         ["low", "mid/index", "mid", "top"])
        self.assertEqual(self.run_script().returncode, 0)
        self.write("mid/index/Up.cpp", '#include "mid/Server.h"\n')
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertIn("mid/index/Up.cpp:1: mid/index includes mid/Server.h of mid", result.stdout)

    def test_file_outside_every_folder_fails(self):
        self.write("stray/Loose.h", "#pragma once\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertIn("stray/Loose.h: lies in no library folder", result.stdout)


if __name__ == "__main__":
    WORK_DIR = sys.argv.pop(1)
    os.makedirs(WORK_DIR, exist_ok=True)
    unittest.main()
