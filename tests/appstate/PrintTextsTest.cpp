/*
 * Checks the built-in print texts and how loadDruckTexte brings them into the POSt section of an
 * INI file. Keys are built from a number and a language letter, such as T15D. The first load
 * writes the whole table, later loads fill in only what is missing or blank, and printText then
 * reads from the file. Each test works in its own temporary folder.
 */
#include "appstate/PrintTexts.h"

#include <gtest/gtest.h>

#include <set>

#include "support/TempDir.h"

namespace kb::appstate {
namespace {

class PrintTextsTest : public ::testing::Test {
  protected:
    std::string path() const { return printTextIniPath(tmp_.path().string()); }
    test::TempDir tmp_;
};

// Lists the German keys first, then the Italian ones, each in rising order. Per language that is 8
// + 104 + 7 = 119 keys, so 238 in all.
std::vector<std::string> expectedKeys() {
    std::vector<std::string> keys;
    for (char lang : {'D', 'I'}) {
        for (int n = 1; n <= 8; ++n) keys.push_back(printTextKey(n, lang));
        for (int n = 15; n <= 118; ++n) keys.push_back(printTextKey(n, lang));
        for (int n = 1001; n <= 1007; ++n) keys.push_back(printTextKey(n, lang));
    }
    return keys;
}

TEST_F(PrintTextsTest, TheTableHoldsEveryNumberOnceInBothLanguages) {
    auto defaults = printTextDefaults();
    ASSERT_EQ(defaults.size(), 119u);
    std::set<int> seen;
    int previous = 0;
    for (const auto& d : defaults) {
        // Strictly rising numbers starting above 0 also rule out duplicates.
        EXPECT_GT(d.number, previous);
        previous = d.number;
        EXPECT_TRUE(d.number < 9 || d.number > 14) << d.number;
        EXPECT_FALSE(std::string(d.german).empty()) << d.number;
        EXPECT_FALSE(std::string(d.italian).empty()) << d.number;
        // One line of text, no trailing blanks (they would not read back).
        for (const char* t : {d.german, d.italian}) {
            std::string s(t);
            EXPECT_EQ(s.find_first_of("\r\n"), std::string::npos) << d.number;
            EXPECT_NE(s.back(), ' ') << d.number;
            EXPECT_LE(s.size(), 240u) << d.number;
        }
    }
    EXPECT_EQ(printTextDefault(15, 'D'), "Seite");
    EXPECT_EQ(printTextDefault(15, 'I'), "Pagina");
    EXPECT_EQ(printTextDefault(1007, 'I'), "Dispositivi di protezione individuale DPI, Note");
    // A number in the gap from 9 to 14 has no entry and yields an empty text.
    EXPECT_EQ(printTextDefault(9, 'D'), "");
}

TEST_F(PrintTextsTest, FirstStartWritesAll238KeysInOrder) {
    files::IniFileSpec ini(path());
    loadDruckTexte(ini);
    EXPECT_EQ(ini.getSectionNames(), std::vector<std::string>{"POSt"});
    auto section = ini.getSection("POSt");
    std::vector<std::string> keys;
    for (const auto& [k, v] : section) keys.push_back(k);
    EXPECT_EQ(keys, expectedKeys());
    ASSERT_EQ(section.size(), 238u);
    EXPECT_EQ(section.front().first, "T1D");
    for (const auto& [k, v] : section) {
        // For "T1007I" the substring is "1007I"; stoi stops at the letter and gives 1007, while
        // the last character gives the language.
        int n = std::stoi(k.substr(1));
        EXPECT_EQ(v, printTextDefault(n, k.back())) << k;
    }
    for (int n = 9; n <= 14; ++n) {
        EXPECT_EQ(printText(ini, n, 'D'), "");
        EXPECT_EQ(printText(ini, n, 'I'), "");
    }
    EXPECT_EQ(printText(ini, 1, 'D'),
              "Einsatz-Sicherheitsplan für die jeweilige Baustelle 'Piano operativo di sicurezza'");
    EXPECT_EQ(printText(ini, 2, 'I'), "ai sensi del D.Lgs 81/2008 Titolo IV Capo I e Allegato XV");
    // The file holds Windows ANSI text.
    EXPECT_NE(test::slurp(path()).find("T1D=Einsatz-Sicherheitsplan f\xFCr"), std::string::npos);
}

TEST_F(PrintTextsTest, SecondStartKeepsEditsAndRestoresEmptiedKeys) {
    files::IniFileSpec ini(path());
    loadDruckTexte(ini);
    const std::string untouched = test::slurp(path());
    loadDruckTexte(ini);
    EXPECT_EQ(test::slurp(path()), untouched);  // nothing written when nothing is missing

    ini.writeString("POSt", "T15D", "Blatt");
    // An empty value and one of blanks only both count as missing and get their default back,
    // whereas the edited T15D stays. T200D has no entry in the table and must survive untouched.
    ini.writeString("POSt", "T15I", "");
    ini.writeString("POSt", "T16D", "   ");
    ini.writeString("POSt", "T21I", "Cognome e nome  ");
    ini.writeString("POSt", "T200D", "fremd");
    ini.deleteEntry("POSt", "T1007I");
    loadDruckTexte(ini);
    EXPECT_EQ(printText(ini, 15, 'D'), "Blatt");
    EXPECT_EQ(printText(ini, 15, 'I'), "Pagina");
    EXPECT_EQ(printText(ini, 16, 'D'), "Teil 1 - Allgemeine Informationen");
    EXPECT_EQ(printText(ini, 21, 'I'), "Cognome e nome");
    EXPECT_EQ(ini.getString("POSt", "T200D"), "fremd");
    EXPECT_EQ(printText(ini, 1007, 'I'), "Dispositivi di protezione individuale DPI, Note");
    // The 238 table keys, with the deleted T1007I restored, plus the foreign T200D.
    EXPECT_EQ(ini.getSection("POSt").size(), 239u);
}

TEST_F(PrintTextsTest, AnUnwritableFolderLeavesTheTextsEmpty) {
    // The parent folder does not exist, so the file cannot be created. Loading must neither throw
    // nor create the folder, and printText gives an empty text instead of falling back to the
    // built-in "Seite".
    files::IniFileSpec ini(tmp_.file("missing/KerbatoT.ini"));
    loadDruckTexte(ini);
    EXPECT_EQ(printText(ini, 15, 'D'), "");
    EXPECT_FALSE(std::filesystem::exists(tmp_.file("missing")));
}

}  // namespace
}  // namespace kb::appstate
