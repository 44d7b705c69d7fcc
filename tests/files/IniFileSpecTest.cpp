/*
 * Exercises the INI classes against real files in a temporary folder. Tests seed the file with
 * put() or through the write methods, read it back through the typed getters, and use content()
 * where the bytes on disk matter. Values are stored as text, so logics and dates travel as
 * numbers: 0 or 1 for a logic, a day count for a date. The check getters differ from the plain
 * ones in that they write a usable default back.
 */
#include "files/IniFileSpec.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include "platform/os/Profile.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kb::files {
namespace {

namespace fs = std::filesystem;
using core::Date;
using core::Value;

// The members depend on their order: dir_ and path_ are both taken from tmp_, which must be built
// first and go last.
class IniTest : public ::testing::Test {
  protected:
    void put(const std::string& content) { test::spit(path_, content); }
    std::string content() { return test::slurp(path_); }
    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    std::string path_ = tmp_.file("Test.INI");
};

TEST_F(IniTest, ReadsWithTheEncodings) {
    put("[S]\r\nText=abc   \r\nEmpty=\r\nNum=12abc\r\nWord=abc\r\nTwo=2\r\nYes=yes\r\n"
        "D1=1\r\nD2=36525\r\nZero=0\r\nBlank=   \r\n");
    IniFileSpec ini(path_);
    // The three trailing blanks in the file are trimmed on reading.
    EXPECT_EQ(ini.getString("S", "Text"), "abc");
    EXPECT_EQ(ini.getString("s", "text"), "abc");  // names are case-insensitive
    EXPECT_EQ(ini.getString("S", "Missing"), "");
    EXPECT_EQ(ini.getString("S", "Missing", Value("dflt")), "dflt");
    EXPECT_EQ(ini.getStringUpper("S", "Text"), "ABC");
    EXPECT_EQ(ini.getInt("S", "Empty", Value(7)), 0);  // present but empty: 0, not the default
    // Leading digits count and the rest is ignored, so "12abc" gives 12 and "abc" gives 0.
    EXPECT_EQ(ini.getInt("S", "Num"), 12);
    EXPECT_EQ(ini.getInt("S", "Word"), 0);
    EXPECT_EQ(ini.getInt("S", "Missing", Value(7)), 7);
    // A logic is read as a number and is true when that is not 0. "yes" has no digits and
    // therefore reads as false.
    EXPECT_TRUE(ini.getLogic("S", "Two"));
    EXPECT_FALSE(ini.getLogic("S", "Yes"));
    EXPECT_TRUE(ini.getLogic("S", "Missing", Value(true)));
    // Dates are day counts in which 1 is 1 January 1900. The hundred years up to 2000 hold 36524
    // days, so 1 January 2000 is 36525; 0 stands for the empty date.
    EXPECT_EQ(ini.getDate("S", "D1"), Date::fromYmd(1900, 1, 1));
    EXPECT_EQ(ini.getDate("S", "D2"), Date::fromYmd(2000, 1, 1));
    EXPECT_TRUE(ini.getDate("S", "Zero").empty());
    EXPECT_EQ(ini.getDate("S", "Missing", Value(Date::fromYmd(2026, 1, 2))),
              Date::fromYmd(2026, 1, 2));
    // A default of the wrong type gives the empty date, not a converted number.
    EXPECT_TRUE(ini.getDate("S", "Missing", Value(5)).empty());
}

TEST_F(IniTest, CheckGettersStoreTheirDefault) {
    put("[S]\r\nZero=0\r\nBlank=   \r\nStoredEmptyDate=0\r\n");
    IniFileSpec ini(path_);
    // The entry is missing, so the default is returned and also stored, as "1".
    EXPECT_TRUE(ini.getLogicCheck("S", "NewLogic", true));
    EXPECT_EQ(ini.getString("S", "NewLogic"), "1");
    // A stored 0 is a value, so the default true is neither returned nor written.
    EXPECT_FALSE(ini.getLogicCheck("S", "Zero", true));
    // For this getter an entry of blanks counts as missing, and 42 replaces it in the file.
    EXPECT_EQ(ini.getIntCheck("S", "Blank", 42), 42);
    EXPECT_EQ(ini.getString("S", "Blank"), "42");
    EXPECT_EQ(ini.getStringCheck("S", "NewText", "x y"), "x y");
    EXPECT_EQ(ini.getString("S", "NewText"), "x y");
    // Kept to prove that a default which is no date leaves the file untouched byte for byte.
    std::string before = content();
    EXPECT_TRUE(ini.getDateCheck("S", "NoDate", Value(3)).empty());  // default not a date
    EXPECT_EQ(content(), before);                                    // nothing written
    EXPECT_EQ(ini.getDateCheck("S", "NewDate", Value(Date::fromYmd(2012, 5, 31))),
              Date::fromYmd(2012, 5, 31));
    EXPECT_EQ(ini.getString("S", "NewDate"), "41059");
    // A stored empty date reads back as the empty date.
    EXPECT_TRUE(
        ini.getDateCheck("S", "StoredEmptyDate", Value(Date::fromYmd(2012, 5, 31))).empty());
}

TEST_F(IniTest, WritesSectionsAndDeletes) {
    IniFileSpec ini(path_);
    // The write methods return the object, which allows the chaining. An empty date is stored as
    // "0", not as an empty text.
    ini.writeDate("General", "Leer", Date{})
        .writeDate("General", "Tag", Date::fromYmd(2012, 5, 31));
    ini.writeInt("General", "Neg", -5)
        .writeLogic("General", "On", true)
        .writeString("General", "Umlaut", "Größe");
    // An entry with an empty value still exists and has to show up in getSection() below.
    ini.writeString("B", "A", "1").writeString("B", "B", "");
    EXPECT_EQ(ini.getString("General", "Leer"), "0");
    EXPECT_EQ(ini.getString("General", "Tag"), "41059");
    EXPECT_EQ(ini.getInt("General", "Neg"), -5);
    EXPECT_EQ(ini.getString("General", "Umlaut"), "Größe");
    // The literal is split before the e, which would otherwise be read as a further hex digit of
    // \xDF.
    EXPECT_NE(content().find("Gr\xF6\xDF"
                             "e\r\n"),
              std::string::npos);  // CP1252 with CR LF on disk
    auto section = ini.getSection("B");
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0], (std::pair<std::string, std::string>{"A", "1"}));
    EXPECT_EQ(section[1], (std::pair<std::string, std::string>{"B", ""}));
    EXPECT_TRUE(ini.getSection("Nothing").empty());
    EXPECT_EQ(ini.getSectionNames(), (std::vector<std::string>{"General", "B"}));
    ini.deleteEntry("General", "Neg").deleteSection("B");
    EXPECT_EQ(ini.getInt("General", "Neg", Value(9)), 9);
    EXPECT_EQ(ini.getSectionNames(), (std::vector<std::string>{"General"}));
    // On this class create() starts the file afresh and the remaining section is lost.
    ini.create();
    EXPECT_EQ(content(), "");
}

TEST_F(IniTest, ASectionIsReadInOneParse) {
    // A file written a moment ago is read anew at every lookup, so each parse shows.
    IniFileSpec ini(path_);
    std::vector<std::pair<std::string, std::string>> entries;
    // The trailing blanks let the comparison below show that getSection() trims just as
    // getString() does.
    for (int i = 0; i < 200; ++i)
        entries.emplace_back("K" + std::to_string(i), "Wert " + std::to_string(i) + "  ");
    ini.writeStrings("POSt", entries);
    // The parse counter runs on across calls, so the difference is what counts. It has to be
    // checked before the loop below, whose getString() calls add parses of their own.
    const auto before = os::profileParseCount();
    const auto section = ini.getSection("POSt");
    EXPECT_EQ(os::profileParseCount() - before, 1u);
    ASSERT_EQ(section.size(), entries.size());
    for (size_t i = 0; i < section.size(); ++i) {
        EXPECT_EQ(section[i].first, entries[i].first);
        EXPECT_EQ(section[i].second, ini.getString("POSt", entries[i].first));
    }
}

TEST_F(IniTest, BindsBareNamesToTheCurrentFolder) {
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    // The name is bound during construction: the folder is changed back before fullPath() is
    // asked, and the answer still lies in dir_. The expected side uses canonical() because
    // getcwd() returns a path with links resolved.
    IniFileSpec bare("X.INI");
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(bare.fullPath(), (fs::canonical(dir_) / "X.INI").string());
    EXPECT_EQ(IniFileSpec("/a/b/X.INI").fullPath(), "/a/b/X.INI");
}

TEST_F(IniTest, WinIniKeepsTrailingBlanks) {
    // Has to be set before the object is built, so that win.ini is placed in the temporary folder
    // and not in the user's configuration.
    test::ScopedEnv config("XDG_CONFIG_HOME", dir_.string());
    {
        WinIniFileSpec win;
        EXPECT_EQ(win.fullPath(), (dir_ / "Kerbato2" / "win.ini").string());
        win.writeString("HP LaserJet", "Schacht", "2  ");
        // IniFileSpec would return "2" here; this class keeps the blanks.
        EXPECT_EQ(win.getString("HP LaserJet", "Schacht"), "2  ");
        win.writeInt("HP LaserJet", "Kopien", 3);
        EXPECT_EQ(win.getInt("HP LaserJet", "Kopien"), 3);
        EXPECT_EQ(win.getSection("HP LaserJet").size(), 2u);
        win.create();  // never empties WIN.INI
        EXPECT_EQ(win.getInt("HP LaserJet", "Kopien"), 3);
    }
}

}  // namespace
}  // namespace kb::files
