#!/usr/bin/env python3
"""The dropped-result check on a small planted tree: a dropped result of a virtual function, of
its override, of a plain function and of a callable wrapper of a [[nodiscard]] kind, and a result
stored in a variable never read, are each reported at its line; a result that is tested or cast
to void passes; a source of the build folder is not looked at; only a source whose preprocessed
text changed since it passed is compiled again.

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
#include <functional>
struct [[nodiscard]] Written {
    Written(bool done) : ok(done) {}
    operator bool() const { return ok; }
    bool ok;
};
struct Table {
    virtual ~Table();
    [[nodiscard]] bool commit();
    [[nodiscard]] virtual bool append();
    std::function<Written(int)> flush;
};
struct Rows : Table {
    [[nodiscard]] bool append() override;
};
""",
    "src/Dropped.cpp": """#include "Table.h"
void viaBase(Table& t) { t.append(); }
void viaOverride(Rows& r) { r.append(); }
void plain(Table& t) { t.commit(); }
void viaWrapper(Table& t) { t.flush(1); }
void stored(Table& t) { bool done = t.commit(); }
void onlySet(Table& t) {
    bool done;
    done = t.append();
}
""",
    "src/Used.cpp": """#include "Table.h"
bool used(Table& t) {
    if (!t.append()) return false;
    (void)t.commit();  // the reason stands here
    t.flush = [](int n) { return n > 0; };
    const bool flushed = t.flush(2);
    return flushed;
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
        self.assertEqual(lines, [2, 3, 4, 5, 6, 8])
        self.assertIn("unused variable 'done'", failed[0])
        self.assertIn("variable 'done' set but not used", failed[0])

    def test_only_a_source_whose_text_changed_is_compiled_again(self):
        chosen, _ = check_results.sources(self.root, self.entries)
        used = [e for e in chosen if e["file"].endswith("Used.cpp")]
        # The same source in a second target, with a command of its own: kept apart.
        chosen.append(dict(used[0], command=used[0]["command"] + " -DTWICE"))
        cache_file = os.path.join(self.root, "build", check_results.CACHE_NAME)

        def compiled():
            cache = check_results.Cache(cache_file)
            failed = check_results.check(chosen, jobs=2, cache=cache)
            return cache.compiled, len(failed)

        # (what changes before the run, the sources compiled, the sources that fail)
        header = os.path.join(self.root, "src/Table.h")
        source = used[0]["file"]
        cases = [
            ("nothing yet: a clean build folder checks every source", None, (3, 1)),
            ("nothing: only the failing source again", None, (1, 1)),
            ("a header touched, its text the same", lambda: os.utime(header), (1, 1)),
            ("a comment in a header", lambda: self.append(header, "// a note\n"), (1, 1)),
            ("a declaration in a header", lambda: self.append(header, "int more();\n"), (3, 1)),
            ("a result dropped where all passed", lambda: self.append(
                source, "void late(Table& t) { t.commit(); }\n"), (3, 3)),
            ("the same again: the failing sources", None, (3, 3)),
        ]
        for what, change, expected in cases:
            with self.subTest(what):
                if change:
                    change()
                self.assertEqual(compiled(), expected)
        # A damaged cache checks everything again.
        with open(cache_file, "w") as f:
            f.write("{not json")
        self.assertEqual(compiled(), (3, 3))

    def append(self, path, text):
        with open(path, "a") as f:
            f.write(text)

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
