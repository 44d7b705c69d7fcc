#!/usr/bin/env python3
"""The program target's check on planted command lists: the full list passes; one that leaves
out a file of the program folder, or compiles a test or a benchmark, fails and says what.

    test_program_target.py
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import check_program_target  # noqa: E402

TEMPLATES = sorted(n for n in os.listdir(os.path.join(ROOT, "resources", "print"))
                   if n.lower().endswith(".vor"))
FULL = [
    "/usr/bin/c++ -I/r/src -O2 -o src/app/CMakeFiles/kb_app.dir/Start.cpp.o -c /r/src/app/Start.cpp",
    "cd /r/build/src/tools/mkdict && build/tools/mkdict /r/resources/dictionary /r/build/bin",
    "cmake -E copy_if_different /r/resources/strings/Italian.txt /r/build/bin/KerbatoI.txt",
    *[f"cmake -E copy_if_different /r/resources/print/{n} /r/build/bin/{n}" for n in TEMPLATES],
    "/usr/bin/c++ -O2 main.cpp.o -o bin/Kerbato2 src/app/libkb_app.a",
]


class ProgramTarget(unittest.TestCase):
    def test_the_whole_folder_passes(self):
        self.assertEqual(check_program_target.check(ROOT, FULL), [])
        self.assertEqual(check_program_target.run_target(ROOT), "Kerbato2")

    def test_each_missing_part_and_each_test_compiled_fails(self):
        cases = [
            # (the commands, the words the report must hold)
            ([c for c in FULL if "mkdict" not in c], "does not write the dictionary tables"),
            ([c for c in FULL if "KerbatoI" not in c], "does not make bin/KerbatoI.txt"),
            ([c for c in FULL if TEMPLATES[0] not in c], f"does not make bin/{TEMPLATES[0]}"),
            (FULL + ["/usr/bin/c++ -o t.o -c /r/tests/app/top/StartTest.cpp"],
             "compiles /r/tests/app/top/StartTest.cpp"),
            (FULL + ["/usr/bin/c++ -o b.o -c /r/bench/data/TableBench.cpp"],
             "compiles /r/bench/data/TableBench.cpp"),
        ]
        for commands, expected in cases:
            with self.subTest(expected):
                problems = check_program_target.check(ROOT, commands)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])


if __name__ == "__main__":
    unittest.main()
