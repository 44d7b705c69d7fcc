// String module files are read through the guarded layer into the string table's slots: ids go
// to their slot, an unreadable file leaves the slot empty, and a link, a FIFO or a sparse giant
// at the module's name is never taken.
#include "platform/os/StringModules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Globals.h"
#include "support/TempDir.h"

namespace kb {
namespace {

using namespace core;
namespace fs = std::filesystem;

// Every test leaves the table as the program starts with it.
class StringModules : public ::testing::Test {
  protected:
    void TearDown() override {
        stringTable().setLibraryModule(germanModule());
        stringTable().setProgramModule(germanModule());
    }
    test::TempDir tmp;
};

TEST_F(StringModules, LibraryModuleRoutesLibraryIdsOnly) {
    fs::path it = tmp.put("QLibI.txt", "5455=Errore\n1001=non usato\n");
    ASSERT_TRUE(os::loadLibraryModule(it));
    EXPECT_EQ(resString(5455, "Fehler"), "Errore");
    // An id the loaded module lacks gives the default, not the German table's text.
    EXPECT_EQ(resString(5050, "Aufruf"), "Aufruf");
    // Program ids still come from the program slot (the German table has no 1001).
    EXPECT_EQ(resString(1001, "Programm"), "Programm");
    unloadLibraryModule();
    EXPECT_EQ(resString(5455, "Vorgabe"), "Vorgabe");  // unloaded: defaults
    startQLib();
    EXPECT_EQ(resString(5455, "Vorgabe"), "Fehler");
    EXPECT_TRUE(getGlobal("BALLOONS").asLogical());
    unloadLibraryModule();  // the German table itself is not unloaded
    EXPECT_EQ(resString(5455, "Vorgabe"), "Fehler");
}

TEST_F(StringModules, UnreadableModuleLeavesTheSlotEmpty) {
    EXPECT_FALSE(os::loadLibraryModule(tmp.path() / "missing.txt"));
    EXPECT_EQ(stringTable().libraryModule(), nullptr);
    EXPECT_EQ(resString(5455, "Vorgabe"), "Vorgabe");
    EXPECT_FALSE(os::loadProgramModule(tmp.path()));  // a folder is no module
    EXPECT_EQ(resString(1001, "Vorgabe"), "Vorgabe");
    // An empty file is a module without texts.
    EXPECT_TRUE(os::loadLibraryModule(tmp.put("empty.txt", "")));
    ASSERT_NE(stringTable().libraryModule(), nullptr);
    EXPECT_EQ(resString(5455, "Vorgabe"), "Vorgabe");
}

TEST_F(StringModules, ProgramModuleAndItsUnload) {
    ASSERT_TRUE(os::loadProgramModule(tmp.put("KerbatoI.txt", "1001=Cantiere\n5455=ignorato\n")));
    EXPECT_EQ(resString(1001, "Baustelle"), "Cantiere");
    EXPECT_EQ(resString(5455, "x"), "Fehler");  // library ids stay with the library slot
    unloadProgramModule();
    EXPECT_EQ(resString(1001, "Baustelle"), "Baustelle");
    EXPECT_EQ(stringTable().programModule(), germanModule());
}

TEST_F(StringModules, ALinkAFifoOrAGiantAtTheNameIsNoModule) {
    const std::string victim = tmp.put("victim.txt", "1001=Cantiere\n");
    const std::string link = tmp.file("link.txt");
    fs::create_symlink(victim, link);
    const std::string fifo = tmp.file("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string giant = tmp.put("giant.txt", "1001=Cantiere\n");
    ASSERT_EQ(::truncate(giant.c_str(), off_t(6) << 30), 0);
    for (const std::string& path : {link, fifo, giant}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(os::loadStringModule(path), nullptr);
        EXPECT_FALSE(os::loadProgramModule(path));
        EXPECT_EQ(resString(1001, "Baustelle"), "Baustelle");
        unloadProgramModule();
    }
    // The file itself is a module.
    ASSERT_TRUE(os::loadProgramModule(victim));
    EXPECT_EQ(resString(1001, "Baustelle"), "Cantiere");
}

}  // namespace
}  // namespace kb
