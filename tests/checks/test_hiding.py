#!/usr/bin/env python3
"""The hiding check on small planted headers: each way of hiding a base method is found (the same
signature, or only other signatures of the name, a static method, a class that a source defines),
and what hides nothing callable (an override, an overload beside an override, a private method,
what the object macros declare in each class, a using-declaration, a base from outside the tree)
passes.

    test_hiding.py WORK_DIR   (the planted headers go into a fresh folder below WORK_DIR)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_hiding  # noqa: E402

WORK_DIR = None

CLEAN = {
    "outside/Lib.h": "#pragma once\nstruct Lib { void run(); };\n",
    "tree/Base.h": """#pragma once
namespace kb {
class Base {
  public:
    virtual ~Base();
    void plain(int n);
    virtual bool open(const char* name);
    bool open(int fd);
    static int info();
    static const int& staticClassInfo();
    void shown() const;
    void taken(int);
    int kept() const;
  private:
    void secret();
};
}  // namespace kb
""",
    "tree/Derived.h": """#pragma once
#include "tree/Base.h"
#include "outside/Lib.h"
namespace kb {
class Derived : public Base, public Lib {
  public:
    bool open(const char* name) override;
    bool open(double when);                  // beside the override: the class's own overloads
    static const int& staticClassInfo();     // as KB_OBJECT declares it in each class
    using Base::taken;
    void taken(long);
    void secret();
    void run();                              // the base is not the tree's
};
}  // namespace kb
""",
}


class HidingCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="hiding-", dir=WORK_DIR)
        self.addCleanup(shutil.rmtree, self.root)
        self.src = os.path.join(self.root, "src")
        for rel, text in CLEAN.items():
            self.write(rel, text)
        os.makedirs(os.path.join(self.src, "outside"), exist_ok=True)
        self.outside = os.path.join(self.root, "outside")
        shutil.move(os.path.join(self.src, "outside"), self.outside)
        self.args = ["-I", self.src, "-I", self.root]

    def write(self, rel, text):
        path = os.path.join(self.src, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def problems(self):
        problems, _ = check_hiding.check(self.src, self.args)
        return problems

    def test_clean_tree_passes(self):
        result = subprocess.run([sys.executable, os.path.join(HERE, "check_hiding.py"), self.src,
                                 "--", *self.args], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("no method hides", result.stdout)

    def test_each_hiding_is_found_with_its_place(self):
        cases = [
            # (header, text, the words the report must hold)
            ("tree/Plain.h", """#pragma once
#include "tree/Base.h"
namespace kb { struct Plain : Base { void plain(int n); }; }
""", "Plain.h:3: kb::Plain::plain hides the non-virtual kb::Base::plain"),
            # Only another signature: the base's is out of reach by its name.
            ("tree/Other.h", """#pragma once
#include "tree/Base.h"
namespace kb { struct Other : Base { void plain(double n); }; }
""", "Other.h:3: kb::Other::plain hides the non-virtual kb::Base::plain, which has another "
                 "signature,"),
            # Not const where the base's is: another signature too.
            ("tree/NotConst.h", """#pragma once
#include "tree/Base.h"
namespace kb { struct NotConst : Base { void shown(); }; }
""", "kb::NotConst::shown hides the non-virtual kb::Base::shown, which has another signature,"),
            # Through a class in between that does not declare the name.
            ("tree/Deep.h", """#pragma once
#include "tree/Derived.h"
namespace kb { struct Deep : Derived { int kept() const; }; }
""", "kb::Deep::kept hides the non-virtual kb::Base::kept"),
            # A virtual method over a non-virtual one: the class that makes it virtual hides.
            ("tree/Late.h", """#pragma once
#include "tree/Base.h"
namespace kb {
struct Late : Base { virtual void plain(int n); };
struct Later : Late { void plain(int n) override; };
}
""", "Late.h:4: kb::Late::plain hides the non-virtual kb::Base::plain"),
            # A class template whose base is its parameter, as the control mixins are.
            ("tree/Mixin.h", """#pragma once
#include "tree/Base.h"
namespace kb {
template <class D, class B> struct Mixin : B { void extra(); bool open(const char* n) override; };
struct Mixed : Mixin<Mixed, Base> { void plain(int n); void extra(); bool open(const char*) override; };
}
""", "kb::Mixed::plain hides the non-virtual kb::Base::plain"),
            # A static method hides the base's as any other does, and is hidden as any other.
            ("tree/Static.h", """#pragma once
#include "tree/Base.h"
namespace kb { struct Static : Base { static int info(); }; }
""", "Static.h:3: kb::Static::info hides the non-virtual kb::Base::info"),
            ("tree/ByStatic.h", """#pragma once
#include "tree/Base.h"
namespace kb { struct ByStatic : Base { static void plain(int n); }; }
""", "ByStatic.h:3: kb::ByStatic::plain hides the non-virtual kb::Base::plain"),
            # A class that a source defines, in its unnamed namespace, behind a function body.
            ("tree/Local.cpp", """#include "tree/Derived.h"
namespace kb {
namespace {
int helper() { struct Inner { int n; }; return Inner{1}.n; }
class Local final : public Derived {
  public:
    int kept() const;
};
}  // namespace
}  // namespace kb
""", "Local.cpp:7: kb::Local::kept hides the non-virtual kb::Base::kept"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel):
                self.write(rel, text)
                problems = self.problems()
                os.remove(os.path.join(self.src, rel))
                self.assertTrue(any(expected in p for p in problems), problems)
                self.assertEqual(len(problems), 2 if rel == "tree/Mixin.h" else 1, problems)

    def test_script_fails_on_a_planted_hiding(self):
        self.write("tree/Plain.h", '#include "tree/Base.h"\nstruct Plain : kb::Base { void plain(int); };\n')
        result = subprocess.run([sys.executable, os.path.join(HERE, "check_hiding.py"), self.src,
                                 "--", *self.args], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("Plain::plain hides the non-virtual kb::Base::plain", result.stdout)

    def test_a_header_that_does_not_parse_fails(self):
        self.write("tree/Broken.h", "struct Broken : Missing {};\n")
        self.assertTrue(any(p.startswith("cannot parse") for p in self.problems()))


if __name__ == "__main__":
    WORK_DIR = sys.argv.pop(1)
    os.makedirs(WORK_DIR, exist_ok=True)
    unittest.main()
