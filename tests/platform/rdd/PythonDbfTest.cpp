// Exchange with an independent xBase implementation: Debian's python3-dbf reads the tables
// and memos written here, and the tables it writes are read here.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "RddTestSupport.h"
#include "platform/core/CodePage.h"
#include "support/Python.h"

namespace kb::rdd::test {
namespace {

using core::Date;
using core::Value;

using kb::test::pythonDbfAvailable;

// Runs a script; its output, with the exit status in `status`.
std::string runPython(const TempDir&, const std::string& script, int& status) {
    kb::test::PythonRun run = kb::test::runPythonScript(script);
    status = run.status;
    return run.output;
}

// Writes two lowercase digits for each byte, high half first, so "ü" in UTF-8 (C3 BC) becomes
// "c3bc". Names and memos thus keep their line breaks and bars out of the dump, which has one line
// for each record and "|" between fields. The loop variable is unsigned because a negative char
// would index before the digits.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

struct Row {
    std::string name;
    double amt;
    int cnt;
    Date day;
    bool ok;
    std::string note;
};

std::vector<Row> rows() {
    // The lines add up to 121890 bytes in UTF-8, or 112890 once the three umlauts of each line
    // take one byte each in cp1252, so this memo runs well past 64 KB.
    std::string longMemo;
    for (int i = 0; i < 3000; ++i)
        longMemo += "Absatz " + std::to_string(i) + ": Überprüfung der Gerüste\r\n";
    // The 250 byte values that cp1252 assigns, without NUL: 1 to 255 less the five gaps excluded
    // below. Control bytes such as 0x1A are among them, so a memo cut short at one of these shows
    // up as a difference.
    std::string bytes;
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            bytes.push_back(static_cast<char>(c));
    // The middle row holds the empty cases: zero, blank date, false and an empty memo. The texts
    // are UTF-8 here, hence the conversion of the raw cp1252 bytes in the last row.
    return {
        {"Müller", -1234.56, 42, Date::fromYmd(2024, 2, 29), true, longMemo},
        {"Jürgen Groß", 0, -7, Date(), false, ""},
        {"€ Büro", 0.5, 0, Date::fromYmd(1999, 12, 31), true, core::cp1252ToUtf8(bytes)},
    };
}

// One line per record as the Python side prints it.
std::string expectedLine(const Row& r) {
    // Two decimals like the script's %.2f, so that 0.5 reads "0.50" on both sides.
    char amt[64];
    std::snprintf(amt, sizeof amt, "%.2f", r.amt);
    std::string day = r.day.empty() ? "None" : r.day.dtos();
    // The second row gives "4ac3bc7267656e2047726fc39f|0.00|-7|None|False|", with nothing after
    // the last bar for its empty memo.
    return hex(r.name) + "|" + amt + "|" + std::to_string(r.cnt) + "|" + day + "|" +
           (r.ok ? "True" : "False") + "|" + hex(r.note);
}

// The tests put a PATH line in front of this text. Blank fields may arrive as None, which the "or"
// parts turn into 0 or an empty string; the name loses its padding before it is turned into hex.
const char* kDumpScript = R"(
import dbf, sys
t = dbf.Table(sys.argv[1] if len(sys.argv) > 1 else PATH)
t.open(dbf.READ_ONLY)
for r in t:
    day = 'None' if r.day is None else r.day.strftime('%Y%m%d')
    print('%s|%.2f|%d|%s|%s|%s' % (r.name.rstrip().encode('utf-8').hex(), float(r.amt or 0), int(r.cnt or 0), day,
          r.ok, (r.note or '').encode('utf-8').hex()))
t.close()
)";

// Creates the table of rows() at path.
void writeOurTable(const std::string& path) {
    // A failed ASSERT leaves just this function, not the test that called it; the callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(DbfTable::create(
        path, structureOf({row("NAME", "C", 20), row("AMT", "N", 10, 2), row("CNT", "N", 5),
                           row("DAY", "D", 8), row("OK", "L", 1), row("NOTE", "M", 10)})));
    auto t = openShared(path);
    for (const auto& r : rows()) {
        ASSERT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut("NAME", Value(r.name)));
        EXPECT_TRUE(t->fieldPut("AMT", Value(r.amt)));
        EXPECT_TRUE(t->fieldPut("CNT", Value(r.cnt)));
        EXPECT_TRUE(t->fieldPut("DAY", Value(r.day)));
        EXPECT_TRUE(t->fieldPut("OK", Value(r.ok)));
        EXPECT_TRUE(t->fieldPut("NOTE", Value(r.note)));
        EXPECT_TRUE(t->commit());
        // In a shared table append() leaves the new record locked, so the lock is given back after
        // each commit.
        t->unlock();
    }
}

// What the dump script prints for rows().
std::string expectedDump() {
    std::string expected;
    for (const auto& r : rows()) expected += expectedLine(r) + "\n";
    return expected;
}

// Goes both ways on one file: the Python side must print exactly what was stored, then it appends
// a record and rewrites a memo, and both changes must be readable here.
TEST(PythonDbf, ReadsOurTablesAndMemosAndAppendsToThem) {
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("OURS.DBF");
    ASSERT_NO_FATAL_FAILURE(writeOurTable(path));
    int status = 0;
    std::string out = runPython(dir, "PATH = '" + path + "'\n" + kDumpScript, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, expectedDump());

    // The other side appends and changes a memo; we read its work.
    std::string script = "import dbf, datetime\nt = dbf.Table('" + path + R"(')
t.open(dbf.READ_WRITE)
t.append(('Neu', -0.25, 12345, datetime.date(2031, 5, 6), False, 'von Python\r\nzweite Zeile'))
with t[0] as r:
    r.note = 'geändert'
t.close()
print('done')
)";
    out = runPython(dir, script, status);
    ASSERT_EQ(status, 0) << out;
    auto t = openShared(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recCount(), 4u);
    // There is no goTop() before this: a table just opened stands on record 1, which the script
    // changed as t[0].
    EXPECT_EQ(t->fieldGet("NOTE").asString(), "geändert");
    t->goBottom();
    // Character fields come back at their full width: 3 letters and 17 blanks make the 20 of NAME.
    EXPECT_EQ(t->fieldGet("NAME").asString(), "Neu" + std::string(17, ' '));
    EXPECT_DOUBLE_EQ(t->fieldGet("AMT").asNumber(), -0.25);
    EXPECT_EQ(t->fieldGet("CNT").asNumber(), 12345);
    EXPECT_EQ(t->fieldGet("DAY").asDate(), Date::fromYmd(2031, 5, 6));
    EXPECT_FALSE(t->fieldGet("OK").asLogical());
    EXPECT_EQ(t->fieldGet("NOTE").asString(), "von Python\r\nzweite Zeile");
    EXPECT_TRUE(errors.errors.empty());
}

TEST(PythonDbf, ReadsATableWhoseHeaderAnnouncesItsProductionIndex) {
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("INDEXED.DBF");
    ASSERT_NO_FATAL_FAILURE(writeOurTable(path));
    // The table is a temporary, closed again at the end of this statement, so the index is
    // complete before Python opens the file.
    ASSERT_TRUE(DbfTable::open(path, {false, false})->createOrder(spec("NAME", "NAME")));
    // Byte 28 of the header holds the table flags; 0x01 announces the index. Without this check
    // the test could pass on a table that announces nothing.
    ASSERT_EQ(slurp(path).at(28), 0x01);
    int status = 0;
    std::string out = runPython(dir, "PATH = '" + path + "'\n" + kDumpScript, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, expectedDump());
    EXPECT_TRUE(errors.errors.empty());
}

// The opposite direction: the script writes the same rows in FoxPro format, with one extra record
// that it marks deleted.
TEST(PythonDbf, WeReadTablesItWrites) {
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("theirs.dbf");
    std::string script =
        "import dbf, datetime\nt = dbf.Table('" + path +
        R"(', 'NAME C(20); AMT N(10,2); CNT N(5,0); DAY D; OK L; NOTE M', dbf_type='fp', codepage='cp1252')
t.open(dbf.READ_WRITE)
long = ''.join('Absatz %d: Überprüfung der Gerüste\r\n' % i for i in range(3000))
t.append(('Müller', -1234.56, 42, datetime.date(2024, 2, 29), True, long))
t.append(('Jürgen Groß', 0, -7, None, False, ''))
t.append(('gelöscht', 1, 1, datetime.date(2000, 1, 1), True, 'weg'))
t.append(('€ Büro', 0.5, 0, datetime.date(1999, 12, 31), True, 'ende'))
dbf.delete(t[2])
t.close()
print('done')
)";
    int status = 0;
    std::string out = runPython(dir, script, status);
    ASSERT_EQ(status, 0) << out;
    auto t = openShared(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recCount(), 4u);
    auto expected = rows();
    // The script stores the short text "ende" in the "€ Büro" row, not the memo with all the byte
    // values that rows() supplies.
    expected[2].note = "ende";
    // r counts the records in the file and i the expected rows. i stays put at the deleted record
    // 3, so record 4 is compared with expected[2].
    for (uint32_t r = 1, i = 0; r <= 4; ++r) {
        t->goTo(r);
        if (r == 3) {
            EXPECT_TRUE(t->deleted());
            continue;
        }
        const Row& e = expected[i++];
        SCOPED_TRACE(e.name);
        EXPECT_FALSE(t->deleted());
        std::string name = t->fieldGet("NAME").asString();
        // Cuts the padding. For a name of blanks alone find_last_not_of() gives npos, and npos + 1
        // wraps to 0, which leaves an empty string.
        EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), e.name);
        EXPECT_DOUBLE_EQ(t->fieldGet("AMT").asNumber(), e.amt);
        EXPECT_EQ(t->fieldGet("CNT").asNumber(), e.cnt);
        EXPECT_EQ(t->fieldGet("DAY").asDate(), e.day);
        EXPECT_EQ(t->fieldGet("OK").asLogical(), e.ok);
        EXPECT_EQ(t->fieldGet("NOTE").asString(), e.note);
    }
    // goTo() above reached the deleted record by its number; a walk with skip() must pass it over,
    // which leaves 3 of the 4.
    t->goTop();
    int visible = 0;
    for (; !t->eof(); t->skip(1)) ++visible;
    EXPECT_EQ(visible, 3);
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kb::rdd::test
