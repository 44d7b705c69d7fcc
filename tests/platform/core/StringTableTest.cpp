#include "platform/core/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Globals.h"
#include "platform/core/Runtime.h"
#include "support/TempDir.h"

namespace kb::core {
namespace {

namespace fs = std::filesystem;

// Every test leaves the table as the program starts with it.
class StringTableTest : public ::testing::Test {
  protected:
    void TearDown() override {
        stringTable().setLibraryModule(germanModule());
        stringTable().setProgramModule(germanModule());
    }
    test::TempDir tmp;
};

TEST_F(StringTableTest, GermanTableIsCompiledIn) {
    EXPECT_EQ(resString(5455, "x"), "Fehler");
    EXPECT_EQ(resString(5050, "x"), "Aufruf-Reihenfolge");
    EXPECT_EQ(resString(5080, "x"), "Der folgende Fehler ist aufgetreten:");
    EXPECT_EQ(resString(5232, "x"), "Programm abbrechen");
    EXPECT_EQ(resString(5465, "x"), "Abbrechen");
    EXPECT_EQ(resString(5455 + 0x10000, "x"), "Fehler");  // only the low 16 bits count
    EXPECT_EQ(resString(5999, "Vorgabe"), "Vorgabe");
    // Every id the error texts use is in the table.
    for (int id : {5293, 5120, 5136, 5266, 5140, 5288, 5161, 5077, 5049, 5273,
                   5219, 5105, 5058, 5050, 5303, 5029, 5232, 5139, 5080, 5465})
        EXPECT_NE(germanModule()->find(id), nullptr) << id;
}

TEST_F(StringTableTest, ParsesTheLineFormat) {
    std::vector<std::string> problems;
    auto m = StringModule::parse(
        "\xEF\xBB\xBF; comment\r\n"
        "\r\n"
        "1001=Zeile 1\\r\\nZeile 2\\tTab \\\\ Ende \\x\r\n"
        "1002= mit Blanks = und Gleich \n"
        "1003=\n"
        "abc=kein Id\n"
        "70000=zu gross\n"
        "ohne Gleich\n"
        "1001=spaeter gewinnt\n"
        "1004=Stra\xDF"
        "e\n",  // CP1252, not UTF-8
        &problems);
    EXPECT_EQ(*m->find(1001), "spaeter gewinnt");
    EXPECT_EQ(*m->find(1002), " mit Blanks = und Gleich ");
    EXPECT_EQ(*m->find(1003), "");
    EXPECT_EQ(*m->find(1004), "Straße");
    EXPECT_EQ(m->size(), 4u);
    EXPECT_EQ(problems.size(), 3u);
    auto e = StringModule::parse("5=a\\r\\nb\\tc\\\\d\\q");
    EXPECT_EQ(*e->find(5), "a\r\nb\tc\\d\\q");
}

TEST(ParmSubst, Rules) {
    struct Case {
        std::string expected;
        std::string got;
    };
    const std::vector<Case> cases = {
        {"", parmSubst()},
        {"a %1 b %2", parmSubst("a %1 b %2")},
        {"Datei X fehlt", parmSubst("Datei %1 fehlt", "X")},
        {"X und X", parmSubst("%1 und %1", "X")},
        // The value for %2 contains %1 and is filled again by the later step.
        {"A-A", parmSubst("%2-%1", "A", "%1")},
        // A placeholder without a value stays; a value without a placeholder is dropped.
        {"x %2", parmSubst("%1 %2", "x")},
        {"nur", parmSubst("nur", "x", "y")},
        // Highest first: %12 is filled before %1 could match its first two characters.
        {"a l", parmSubst("%1 %12", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l")},
        // Numbers as bF gives them, trimmed; logicals .t./.f.; others their text form.
        {"1.234 / 1.234,50 / .t. / .f. / NIL",
         parmSubst("%1 / %2 / %3 / %4 / %5", 1234, Value::number(1234.5, -1, 2), true, false,
                   Value())},
        {"-5", parmSubst("%1", -5)},
        {"3 / 4.000.000.000", parmSubst("%1 / %2", size_t{3}, 4000000000u)},
        {"ABC", parmSubst("%1", Symbol("abc"))},
        {"21/12/2026", parmSubst("%1", Date::fromYmd(2026, 12, 21))},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    const Value args[] = {Value("eins"), Value(2)};
    EXPECT_EQ(parmSubst("%1 %2", Args(args)), "eins 2");
}

}  // namespace
}  // namespace kb::core
