// The cells of a small workbook written by xlwt: numbers, texts, dates as text, empty cells and
// addresses outside the sheet as NIL, the first worksheet only, CLOSE; a missing and a damaged
// file; creation by name.

#include "platform/xls/MsExcelTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "support/XlsFixture.h"

namespace kb::xls {
namespace {

using core::Value;
using test::num;
using test::txt;

// A cell as "N:number", "C:text" or "NIL", so that a comparison shows the type as well.
std::string shown(const Value& v) {
    if (v.isNil()) return "NIL";
    if (v.isNumber()) {
        std::ostringstream out;
        out << v.asNumber();
        return "N:" + out.str();
    }
    if (v.isString()) return "C:" + v.asString();
    if (v.isLogical()) return v.asLogical() ? "L:T" : "L:F";
    return "?";
}

TEST(MsExcelTable, CellsByRowAndColumnLetter) {
    KB_REQUIRE_XLWT();
    test::TempDir dir;
    const std::string file = dir / "sheet.xls";
    std::vector<test::XlsCell> cells = {
        num(1, 'A', "4711"),
        num(1, 'B', "-2.5"),
        txt(1, 'C', "Gerüst"),
        txt(2, 'A', "  blanks kept "),
        txt(2, 'X', "last"),
        txt(3, 'B', "two\nlines"),
        {4, 'A', test::XlsCell::Date, "2026-12-27"},
        txt(2, 'B', ""),
        {1, 'A', test::XlsCell::Text, "other sheet", 1},
    };
    ASSERT_EQ(test::writeXls(file, cells), std::nullopt);

    MsExcelTable t(file);
    ASSERT_TRUE(t.used()) << t.errorText();
    EXPECT_EQ(shown(t.getValue(1, "A")), shown(Value(4711)));
    EXPECT_EQ(t.getValue(1, "B").asNumber(), -2.5);
    EXPECT_EQ(shown(t.getValue(1, "c")), shown(Value("Gerüst")))
        << "a lower-case letter names the column too";
    EXPECT_EQ(shown(t.getValue(2, "A")), shown(Value("  blanks kept ")));
    EXPECT_EQ(shown(t.getValue(2, "X")), shown(Value("last")));
    EXPECT_EQ(shown(t.getValue(3, "B")), shown(Value("two\nlines")));
    EXPECT_EQ(shown(t.getValue(4, "A")), shown(Value("2026-12-27"))) << "a date comes as its text";
    for (const auto& [row, column] : std::vector<std::pair<int, std::string>>{
             {1, "D"}, {3, "A"}, {9999, "A"}, {0, "A"}, {-1, "A"}, {1, ""}, {1, "AB"}, {1, "1"}})
        EXPECT_TRUE(t.getValue(row, column).isNil()) << row << column;
    const Value emptyText = t.getValue(2, "B");
    EXPECT_TRUE(emptyText.isNil() || (emptyText.isString() && emptyText.asString().empty()))
        << "an empty text stays empty";

    t.close();
    EXPECT_FALSE(t.used());
    EXPECT_TRUE(t.getValue(1, "A").isNil());
    t.close();
}

TEST(MsExcelTable, MissingAndDamagedFilesOpenNothing) {
    test::TempDir dir;
    MsExcelTable missing(dir / "none.xls");
    EXPECT_FALSE(missing.used());
    EXPECT_EQ(missing.errorText(), "file not found");
    EXPECT_TRUE(missing.getValue(1, "A").isNil());

    const std::string damaged = dir.put("damaged.xls", std::string(4096, 'x'));
    MsExcelTable bad(damaged);
    EXPECT_FALSE(bad.used());
    EXPECT_FALSE(bad.errorText().empty());

    MsExcelTable none(std::string{});
    EXPECT_FALSE(none.used());
}

// A folder of documents is shared: a link at the name (to a workbook elsewhere) is not followed,
// and a FIFO there is refused at once instead of holding the reader.
TEST(MsExcelTable, ALinkOrAFifoAtTheNameIsNoWorkbook) {
    KB_REQUIRE_XLWT();
    test::TempDir dir, elsewhere;
    const std::string secret = elsewhere / "Privat.xls";
    ASSERT_EQ(test::writeXls(secret, {txt(1, 'A', "Geheim")}), std::nullopt);
    const std::string link = dir / "Liste.xls", fifo = dir / "Rohr.xls";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    xlsReaderLimits().seconds = 5;  // a reader held by the FIFO gives up soon
    for (const std::string& bad : {link, fifo}) {
        SCOPED_TRACE(bad);
        MsExcelTable t(bad);
        EXPECT_FALSE(t.used());
        EXPECT_NE(t.errorText().find(bad), std::string::npos) << t.errorText();
        EXPECT_TRUE(t.getValue(1, "A").isNil());
    }
    xlsReaderLimits().seconds = XlsReaderLimits{}.seconds;
    MsExcelTable direct(secret);
    EXPECT_EQ(shown(direct.getValue(1, "A")), shown(Value("Geheim"))) << direct.errorText();
}

// The library is trusted with nothing of the program: a file on which it crashes (as this one
// makes libfreexl end with a segmentation fault) is a damaged file, and the program goes on.
TEST(MsExcelTable, ACrashOfTheReaderIsADamagedFile) {
    static const char kCrashes[] =
        "\x09\x00\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0A\x00\x00\x00"
        "\x00\x0A\x00\x09\x0A\x00\x05\x00\x00\x00\x0A\x00\x09\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00"
        "\x00\x09\x00\x00\x10\x00\x00\x00\x00\x00\x00\x09\x00\x00\x10\x08\x00\x00\x00\x00\x00\x0A"
        "\x00\x00\x00\x00\x0A\x00\x09\x0A\x00\x05\x00\x00\x00\x20\x00\x00\x00\x00\x00\x0A\x00\x00"
        "\x00\x00\x0A\x00\x00\x00\x0A";
    test::TempDir dir;
    const std::string file = dir.put("crashes.xls", std::string(kCrashes, sizeof kCrashes - 1));
    MsExcelTable t(file);
    EXPECT_FALSE(t.used());
    EXPECT_EQ(t.errorText().rfind("a damaged .xls file", 0), 0u) << t.errorText();
    EXPECT_TRUE(t.getValue(1, "A").isNil());
    // A reader that does not finish in time is ended and counts as damaged too.
    xlsReaderLimits().seconds = 0;
    MsExcelTable slow(file);
    xlsReaderLimits().seconds = XlsReaderLimits{}.seconds;
    EXPECT_FALSE(slow.used());
    EXPECT_EQ(slow.errorText().rfind("a damaged .xls file", 0), 0u) << slow.errorText();
}

TEST(MsExcelTable, MadeAndReadByName) {
    KB_REQUIRE_XLWT();
    registerXlsClasses();
    test::TempDir dir;
    const std::string file = dir / "named.xls";
    ASSERT_EQ(test::writeXls(file, {txt(3, 'B', "x")}), std::nullopt);
    const Value args[] = {Value(file)};
    core::ObjectPtr t = core::ClassRegistry::instance().create(core::Symbol("MSEXCELTABLE"), args);
    ASSERT_TRUE(t);
    EXPECT_EQ(shown(t->send(core::Symbol("USED"))), "L:T");
    EXPECT_EQ(shown(t->send(core::Symbol("GETVALUE"), {Value(3), Value("B")})), shown(Value("x")));
    EXPECT_TRUE(t->send(core::Symbol("GETVALUE"), {Value(4), Value("B")}).isNil());
    t->send(core::Symbol("CLOSE"));
    EXPECT_EQ(shown(t->send(core::Symbol("USED"))), shown(Value(false)));
}

}  // namespace
}  // namespace kb::xls
