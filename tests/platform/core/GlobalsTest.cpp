/*
 * Checks a process-wide registry of named values and which stored objects it destroys. Values go
 * in under symbol keys, and one function adds, reads or removes them depending on its mode.
 * Removing a key or clearing the registry calls destroy only on objects whose own class is in a
 * fixed set; others are just released. Clearing also runs at process exit, which a child process
 * has to prove.
 */
#include "platform/core/Globals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Object.h"

namespace kb::core {
namespace {

class Brush : public Object {
    KB_OBJECT(Brush)
};
class HatchBrush : public Brush {
    KB_OBJECT(HatchBrush)
};
class DrawObject : public Object {
    KB_OBJECT(DrawObject)
};
class HelpDisplay : public Object {
    KB_OBJECT(HelpDisplay)
};
class IniFile : public Object {
    KB_OBJECT(IniFile)
};
KB_DEFINE_CLASS(Brush, Object)
KB_DEFINE_CLASS(HatchBrush, Brush)
KB_DEFINE_CLASS(DrawObject, Object)
KB_DEFINE_CLASS(HelpDisplay, Object)
KB_DEFINE_CLASS(IniFile, Object)

class Globals : public ::testing::Test {
  protected:
    // The registry outlives a single test, so it is emptied before and after each one; leftover
    // keys would change what the next store returns.
    void SetUp() override { axitGlobal(); }
    void TearDown() override { axitGlobal(); }
};

TEST_F(Globals, SetAnswersStoredValueThenPreviousValue) {
    // The same text is expected twice for different reasons: the first store has no previous value
    // and answers the new one, the second answers the value it replaced.
    EXPECT_EQ(setGlobal("DBFPATH", "/data/").asString(), "/data/");
    EXPECT_EQ(setGlobal("dbfpath", "/other/").asString(), "/data/");  // keys are symbols
    EXPECT_EQ(getGlobal("DBFPATH").asString(), "/other/");
    EXPECT_TRUE(getGlobal("BROWSERFONT").isNil());
}

TEST_F(Globals, ModesAddKillAndRead) {
    EXPECT_EQ(funGlobal("K", 1, GlobalMode::Add).asNumber(), 1);
    EXPECT_EQ(funGlobal("K", 2, GlobalMode::Add).asNumber(), 1);  // add keeps a present key
    EXPECT_EQ(getGlobal("K").asNumber(), 1);
    EXPECT_TRUE(funGlobal("MISSING", 5, GlobalMode::Get).isNil());  // reading stores nothing
    EXPECT_TRUE(getGlobal("MISSING").isNil());
    // Removal hands back the value that was stored, and NIL once the key is gone.
    EXPECT_EQ(funGlobal("K", Value(), GlobalMode::Kill).asNumber(), 1);
    EXPECT_TRUE(getGlobal("K").isNil());
    EXPECT_TRUE(funGlobal("K", Value(), GlobalMode::Kill).isNil());
    // A removed key is appended again as a new entry.
    EXPECT_EQ(setGlobal("K", 3).asNumber(), 3);
}

TEST_F(Globals, OnlyExactOwnedClassesAreDestroyed) {
    // The local pointers keep the objects alive after the registry lets go, so that their
    // destroyed state can still be read.
    auto brush = std::make_shared<Brush>();
    auto hatch = std::make_shared<HatchBrush>();
    auto draw = std::make_shared<DrawObject>();
    auto help = std::make_shared<HelpDisplay>();
    auto ini = std::make_shared<IniFile>();
    setGlobal("B", brush);
    setGlobal("H", hatch);
    setGlobal("D", draw);
    setGlobal("HD", help);
    setGlobal("INIFILE", ini);
    axitGlobal();
    EXPECT_TRUE(brush->destroyed());
    EXPECT_TRUE(draw->destroyed());
    EXPECT_TRUE(help->destroyed());
    EXPECT_FALSE(hatch->destroyed());  // derived from BRUSH: only referenced
    EXPECT_FALSE(ini->destroyed());
    EXPECT_TRUE(getGlobal("INIFILE").isNil());
    axitGlobal();  // clearing twice is harmless
    EXPECT_TRUE(getGlobal("B").isNil());
}

TEST_F(Globals, ReplacingKeepsTheOldBrushAliveAndKillDestroys) {
    auto first = std::make_shared<Brush>();
    auto second = std::make_shared<Brush>();
    auto third = std::make_shared<Brush>();
    setGlobal("BRUSHFOCUS", first);
    // Replacing only drops the registry's reference, since the caller gets the old object back and
    // may still be using it. From then on the registry never destroys it, not even when cleared,
    // as the end of this test shows.
    EXPECT_EQ(setGlobal("BRUSHFOCUS", second).asObject(), first);
    EXPECT_FALSE(first->destroyed());
    setGlobal("OTHER", third);
    EXPECT_EQ(funGlobal("OTHER", Value(), GlobalMode::Kill).asObject(), third);
    EXPECT_TRUE(third->destroyed());
    axitGlobal();
    EXPECT_FALSE(first->destroyed());
    EXPECT_TRUE(second->destroyed());
}

TEST_F(Globals, IsInstanceInListLooksAtTheOwnClassOnly) {
    auto hatch = std::make_shared<HatchBrush>();
    EXPECT_TRUE(isInstanceInList(hatch, {Symbol("Brush"), Symbol("HATCHBRUSH")}));
    EXPECT_FALSE(isInstanceInList(hatch, {Symbol("BRUSH")}));
    EXPECT_FALSE(isInstanceInList(nullptr, {Symbol("BRUSH")}));
}

// The first store registers the clearing with the process exit.
class LoudBrush : public Brush {
  public:
    // This class declares no class name of its own and so still counts as a Brush, which is why
    // the registry destroys it. The message goes to stderr because the exit check matches its
    // pattern there.
    void destroy() override {
        Brush::destroy();
        std::fputs("brush destroyed at exit\n", stderr);
    }
};

TEST(GlobalsDeathTest, ProcessExitClearsTheRegistry) {
    // In this style the child process starts the test program anew and runs only this test, so the
    // store and the exit do not touch the registry of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setGlobal("BRUSHFOCUS", std::make_shared<LoudBrush>());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "brush destroyed at exit");
}

}  // namespace
}  // namespace kb::core
