#!/usr/bin/env python3
"""The dropped-result check on a small planted tree: a dropped result of a virtual function, of
its override and of a plain function is each reported at its line; a result that is tested or
cast to void passes; a source of the build folder is not looked at.

    test_results.py WORK_DIR   (the planted tree goes into a fresh folder below WORK_DIR)
"""

import json
import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_results  # noqa: E402

WORK_DIR = None

FILES = {
    "src/Table.h": """#pragma once
struct Table {
    virtual ~Table();
    [[nodiscard]] bool commit();
    [[nodiscard]] virtual bool append();
};
struct Rows : Table {
    [[nodiscard]] bool append() override;
};
""",
    "src/Dropped.cpp": """#include "Table.h"
void viaBase(Table& t) { t.append(); }
void viaOverride(Rows& r) { r.append(); }
void plain(Table& t) { t.commit(); }
""",
    "src/Used.cpp": """#include "Table.h"
bool used(Table& t) {
    if (!t.append()) return false;
    (void)t.commit();  // the reason stands here
    return true;
}
""",
    "build/Generated.cpp": """#include "../src/Table.h"
void generated(Table& t) { t.commit(); }
""",
}


class DroppedResults(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(dir=WORK_DIR)
        for name, text in FILES.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        inc = os.path.join(self.root, "src")
        self.entries = [{"directory": os.path.join(self.root, "build"),
                         "command": f"/usr/bin/c++ -I{inc} -O2 -gz -std=c++20 -o x.o -c "
                                    f"{os.path.join(self.root, name)}",
                         "file": os.path.join(self.root, name)}
                        for name in FILES if name.endswith(".cpp")]

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_each_dropped_result_is_reported_at_its_line(self):
        chosen, skipped = check_results.sources(self.root, self.entries)
        self.assertEqual(sorted(os.path.basename(e["file"]) for e in chosen),
                         ["Dropped.cpp", "Used.cpp"])
        failed = check_results.check(chosen, jobs=2)
        self.assertEqual(len(failed), 1, failed)
        lines = sorted(int(m) for m in re.findall(r"Dropped\.cpp:(\d+):\d+: error", failed[0]))
        self.assertEqual(lines, [2, 3, 4])

    def test_the_command_line_exits_with_failure_and_says_so(self):
        database = os.path.join(self.root, "compile_commands.json")
        with open(database, "w") as f:
            json.dump(self.entries, f)
        self.assertEqual(check_results.main(["check_results.py", self.root, database]), 1)
        self.assertEqual(check_results.main(["check_results.py", self.root, database, "Used"]), 0)


if __name__ == "__main__":
    WORK_DIR = sys.argv.pop(1)
    os.makedirs(WORK_DIR, exist_ok=True)
    unittest.main()
