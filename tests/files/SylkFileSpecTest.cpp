/*
 * Checks the spreadsheet writer and reader for SYLK, a text format with one record per line. Cells
 * are gathered by addCellValue() and addCellFormula(), and create() writes them together with the
 * pictures, fonts, extent and column widths. Most tests compare the file's bytes or search for
 * single records, one hands the sheet to LibreOffice, and the last reads files back through
 * read(). The character set is chosen per object and applies when the file is written.
 */
#include "files/IniFileSpec.h"
#include "files/SylkFileSpec.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kb::files {
namespace {

namespace fs = std::filesystem;
using core::Value;
using test::slurp;
using test::spit;

class SylkTest : public ::testing::Test {
  protected:
    std::string path(const char* name) { return (dir_ / name).string(); }
    // Adds CR LF to each record, so expected files can be listed without line ends.
    static std::string lines(std::initializer_list<const char*> ls) {
        std::string out;
        for (const char* l : ls) out += std::string(l) + "\r\n";
        return out;
    }
    SylkFileSpec sheet() {
        SylkFileSpec s;
        // Sets the wait after writing to zero so that the tests do not spend time on it.
        s.pauseAfterCreate = std::chrono::milliseconds(0);
        return s;
    }
    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

TEST_F(SylkTest, WorkedExampleByteForByte) {
    SylkFileSpec s = sheet();
    s.addCellValue(1, 1, Value("Name"));
    s.addCellValue(1, 2, Value("Betrag"));
    // A semicolon separates fields in a record and a quote ends a text, so they are written as a
    // comma and an apostrophe.
    s.addCellValue(2, 1, Value("Kran; \"Alt\""));
    s.addCellValue(2, 2, Value(1500));
    s.addCellValue(3, 1, Value(core::Date::fromYmd(2012, 3, 15)));
    s.addCellValue(3, 2, Value(true));
    ASSERT_TRUE(s.create(path("a.slk")));
    // The cells were added row by row but come out column by column. Pictures count from 0, so "P
    // 1" on the date cell selects dd/mm/yyyy, the second in the list. The date is written as a day
    // number and true as 1.
    EXPECT_EQ(slurp(path("a.slk")),
              lines({"ID;PKerbato2", "P;PGeneral", "P;Pdd/mm/yyyy", "P;EArial;M200", "B;Y3;X2",
                     "F;W1 1 12", "F;W2 2 6", "C;Y1;X1;K\"Name\"", "C;Y2;X1;K\"Kran, 'Alt'\"",
                     "F;Y3;X1;P 1", "C;Y3;X1;K40983", "C;Y1;X2;K\"Betrag\"", "C;Y2;X2;K1500",
                     "C;Y3;X2;K1", "E"}));
}

TEST_F(SylkTest, PicturesFontsAndFormulas) {
    SylkFileSpec s = sheet();
    EXPECT_EQ(s.addCellFormat("dd/mm/yyyy"), 1u);
    EXPECT_EQ(s.addCellFormat("#,##0.00"), 2u);
    // A picture given twice in a row keeps its number and adds no second record.
    EXPECT_EQ(s.addCellFormat("#,##0.00"), 2u);
    EXPECT_EQ(s.addCellFont("Arial", 10, false, false, false), 1u);
    EXPECT_EQ(s.addCellFont("Arial", 10, true, false, false), 2u);
    EXPECT_EQ(s.addCellFont("Arial", 10, false, true, false), 3u);
    // Apart from the underline this is the font above, so it gets the same number 3.
    EXPECT_EQ(s.addCellFont("Arial", 10, false, true, true), 3u);  // underline has no effect
    s.addCellValue(4, 2, Value(core::Date::fromYmd(2012, 3, 15)));
    s.addCellFormula(5, 2, Value("SUM(R[-3]C:R[-1]C)"), Value(123456), Value(2), Value(2));
    ASSERT_TRUE(s.create(path("b.slk")));
    // The date cell refers to picture 3, the second dd/mm/yyyy record when counted from 0. The
    // formula's record carries both its given result, 123456 after K, and the formula after E.
    EXPECT_EQ(slurp(path("b.slk")),
              lines({"ID;PKerbato2", "P;PGeneral", "P;Pdd/mm/yyyy", "P;P#,##0.00", "P;Pdd/mm/yyyy",
                     "P;EArial;M200", "P;F;N Arial 10;S", "P;F;N Arial 10;SD", "P;F;N Arial 10;SI",
                     "B;Y5;X2", "F;W1 1 12", "F;Y4;X2;P 3", "C;Y4;X2;K40983",
                     "C;Y5;X2;K123456;ESUM(R[-3]C:R[-1]C)", "E"}));
}

TEST_F(SylkTest, EdgeCases) {
    SylkFileSpec empty = sheet();
    ASSERT_TRUE(empty.create(path("e.slk")));
    EXPECT_EQ(slurp(path("e.slk")), lines({"ID;PKerbato2", "P;PGeneral", "P;Pdd/mm/yyyy",
                                           "P;EArial;M200", "B;Y0;X0", "E"}));

    SylkFileSpec s = sheet();
    // The return value 0 tells the caller that no cell was added; an empty date is treated the
    // same way.
    EXPECT_EQ(s.addCellValue(1, 1, Value("   ")), 0u);  // empty text adds nothing
    EXPECT_EQ(s.addCellValue(1, 1, Value(core::Date{})), 0u);
    // The small remainder is rounded away when the file is written: the cell reads K2 below.
    s.addCellValue(1, 1, Value(2.00004));
    s.addCellValue(1, 1, Value("doppelt"));  // same position: one record
    s.addCellValue(2, 1, Value(1234.5));
    s.addCellValue(3, 1, Value("a\r\nb\rc\nd"));
    s.addCellValue(5, 1, Value("esc\x1B[2Jbel\x07tab\tdel\x7F."));
    // Texts are cut to 255 characters, and the column width found below is 255 as well.
    s.addCellValue(4, 1, Value(std::string(300, 'x')));
    // Row 0 means the current row. After setCurrentRow(7) and skipLine(3) that is row 10, where
    // the next such cell lands.
    s.addCellValue(0, 2, Value("Zeile 0"));  // CURRENTROW is 0
    s.setCurrentRow(7);
    s.skipLine(3);
    s.addCellValue(0, 3, Value("Ümlaut"));
    // Set after the cells were added, which is early enough because the conversion happens in
    // create().
    s.charset = SylkCharset::Cp1252;
    ASSERT_TRUE(s.create(path("c.slk")));
    std::string out = slurp(path("c.slk"));
    EXPECT_NE(out.find("C;Y2;X1;K1234.5\r\n"), std::string::npos);
    // A lone CR or LF would end the cell's record: it becomes a blank like CR LF.
    EXPECT_NE(out.find("C;Y3;X1;K\"a b c d\"\r\n"), std::string::npos);
    EXPECT_NE(out.find("C;Y4;X1;K\"" + std::string(255, 'x') + "\"\r\n"), std::string::npos);
    // No other control byte reaches a cell either.
    EXPECT_NE(out.find("C;Y5;X1;K\"esc [2Jbel tab del .\"\r\n"), std::string::npos);
    EXPECT_NE(out.find("C;Y0;X2;K\"Zeile 0\"\r\n"), std::string::npos);
    EXPECT_NE(out.find("C;Y10;X3;K\"\xDCmlaut\"\r\n"), std::string::npos);  // CP1252 on disk
    // Exactly one of the two cells given for one position is written.
    EXPECT_NE(out.find("C;Y1;X1;K2\r\n") == std::string::npos,
              out.find("C;Y1;X1;K\"doppelt\"") == std::string::npos);
    EXPECT_NE(out.find("F;W1 1 255\r\n"), std::string::npos);
    EXPECT_FALSE(s.create((dir_ / "missing" / "x.slk").string()));
}

TEST_F(SylkTest, CharsetIsUtf8HereUnlessTheSettingAsksForWindowsBytes) {
    IniFileSpec ini(path("user.ini"));
    // Without a settings object, and with one that lacks the entry, the answer is UTF-8.
    EXPECT_EQ(sylkCharset(nullptr), SylkCharset::Utf8);
    EXPECT_EQ(sylkCharset(&ini), SylkCharset::Utf8);
    for (const char* set : {"CP1252", "ansi"}) {
        ini.writeString("Export", "SYLK-Zeichensatz", set);
        EXPECT_EQ(sylkCharset(&ini), SylkCharset::Cp1252) << set;
    }
    ini.writeString("Export", "SYLK-Zeichensatz", "UTF-8");
    EXPECT_EQ(sylkCharset(&ini), SylkCharset::Utf8);

    SylkFileSpec s = sheet();
    s.addCellValue(1, 1, Value("Müller € ß"));
    ASSERT_TRUE(s.create(path("u.slk")));
    EXPECT_NE(slurp(path("u.slk")).find("C;Y1;X1;K\"Müller € ß\"\r\n"), std::string::npos);
    // The same cells are written a second time, so the two files differ in their encoding alone.
    s.charset = SylkCharset::Cp1252;
    ASSERT_TRUE(s.create(path("w.slk")));
    EXPECT_NE(slurp(path("w.slk")).find("K\"M\xFCller \x80 \xDF\""), std::string::npos);
    // The reader takes both.
    for (const char* file : {"u.slk", "w.slk"}) {
        auto rows = sheet().read(path(file));
        // Checked in this order before the cell is used: a missing result, no rows or an empty
        // first row would make the access below invalid.
        ASSERT_TRUE(rows && !rows->empty() && !(*rows)[0].empty()) << file;
        EXPECT_EQ((*rows)[0][0].asString(), "Müller € ß") << file;
    }
}

// The spreadsheet of the Linux desktop reads the sheet: its cells, converted to CSV, are the
// ones written, umlauts, the euro sign and the sharp s included.
TEST_F(SylkTest, LibreOfficeReadsTheCellsOfAWrittenSheet) {
    SylkFileSpec s = sheet();
    const char* texts[] = {"Müller", "Straße 5", "Preis in €", "ÄÖÜ äöü"};
    for (uint32_t r = 0; r < 4; ++r) s.addCellValue(Value(r + 1.0), 1, Value(texts[r]));
    s.addCellValue(1, 2, Value(1500));
    s.addCellValue(2, 2, Value(12.5));
    ASSERT_TRUE(s.create(path("sheet.slk")));

    const std::string out = path("csv");
    // HOME and the profile lie in the temporary folder, so the user's own LibreOffice settings are
    // not touched. The timeout turns a hanging program into a failed command. The filter numbers
    // 44 and 34 are the character codes of the comma and the double quote, and 76 selects UTF-8.
    const std::string command = "cd '" + dir_.string() + "' && HOME='" + dir_.string() +
                                "' timeout 180 soffice -env:UserInstallation=file://" +
                                dir_.string() +
                                "/profile --headless --convert-to "
                                "'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                                out + "' sheet.slk >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "soffice (scripts/setup installs it)";
    std::string csv = slurp(out + "/sheet.csv");
    std::vector<std::string> rows;
    std::istringstream in(csv);
    for (std::string l; std::getline(in, l);) {
        // Drops a CR so that the rows compare equal with either kind of line end.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        rows.push_back(l);
    }
    // Rows 3 and 4 have no second cell, hence the trailing comma.
    EXPECT_EQ(rows, (std::vector<std::string>{"Müller,1500", "Straße 5,12.5", "Preis in €,",
                                              "ÄÖÜ äöü,"}));
}

TEST_F(SylkTest, ReadsWhatItWrote) {
    SylkFileSpec s = sheet();
    s.addCellValue(1, 1, Value("Name"));
    s.addCellValue(1, 2, Value(2.5));
    s.addCellValue(2, 2, Value("Größe"));
    ASSERT_TRUE(s.create(path("r.slk")));
    SylkFileSpec reader = sheet();
    auto rows = reader.read(path("r.slk"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    ASSERT_EQ((*rows)[0].size(), 2u);
    EXPECT_EQ((*rows)[0][0].asString(), "Name");
    EXPECT_DOUBLE_EQ((*rows)[0][1].asNumber(), 2.5);
    // Row 2 was given a cell in column 2 alone; the gap before it is nil and not an empty text.
    EXPECT_TRUE((*rows)[1][0].isNil());
    EXPECT_EQ((*rows)[1][1].asString(), "Größe");

    // A file of a few bytes can claim any extent: a sheet beyond the bound is refused, one
    // within it is as large as its cells make it.
    for (const char* claim : {"B;Y81111142;", "B;Y81111142;X3", "B;Y3;X2000000000",
                              "C;Y228;X7777771;K1", "C;Y99999999999999999999;X1;K1"}) {
        spit(path("claim.slk"), lines({"ID;P", claim, "E"}));
        EXPECT_FALSE(reader.read(path("claim.slk")).has_value()) << claim;
    }
    // There is no extent record, so the size follows from the cells: the highest row is 3 and the
    // highest column 4. The rows are filled up to that common width.
    spit(path("wide.slk"), lines({"ID;P", "C;Y3;X2;K1", "C;Y1;X4;K\"d\"", "E"}));
    rows = reader.read(path("wide.slk"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3u);
    for (const auto& row : *rows) EXPECT_EQ(row.size(), 4u);
    EXPECT_EQ((*rows)[0][3].asString(), "d");

    // Text that is not SYLK and a file that does not exist give the same empty result.
    spit(path("bad.slk"), "no sylk\r\n");
    EXPECT_FALSE(reader.read(path("bad.slk")).has_value());
    EXPECT_FALSE(reader.read(path("none.slk")).has_value());
}

}  // namespace
}  // namespace kb::files
