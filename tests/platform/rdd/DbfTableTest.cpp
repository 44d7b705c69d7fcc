// Table file layer: values of every type through the file, xBase number formatting, the
// phantom record, natural-order navigation with hidden deleted records, writes and info items.

#include <gtest/gtest.h>

#include <cmath>

#include "RddTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/Runtime.h"
#include "platform/rdd/DbfStructure.h"
#include "platform/rdd/cdx/RddMessage.h"

namespace kb::rdd::test {
namespace {

using core::Date;
using core::Value;

// Sets the process-wide switch that decides whether navigation steps over deleted records, and
// puts the former value back at scope end. A failed ASSERT returns early from a test, and the
// destructor still runs then, so later tests in the same process don't inherit the setting.
class DeletedHidden {
  public:
    // The old value is read in the initializer list, before the body overwrites it; setting the
    // switch first would save the new value and restore nothing.
    explicit DeletedHidden(bool hidden) : saved_(core::runtime().deletedHidden) {
        core::runtime().deletedHidden = hidden;
    }
    ~DeletedHidden() { core::runtime().deletedHidden = saved_; }

  private:
    bool saved_;
};

// One field of each type used here. With the deletion flag in front the record takes
// 1+20+10+5+8+1+10 = 55 bytes. The tests address fields by position too (2 is AMT, 4 is DAY, 6 is
// NOTE), so a change of the order here breaks them.
Value standardStructure() {
    return structureOf({row("NAME", "C", 20), row("AMT", "N", 10, 2), row("CNT", "N", 5),
                        row("DAY", "D", 8), row("OK", "L", 1), row("NOTE", "M", 10)});
}

// Byte values 0 to 255 in order, twice over, 512 bytes in all. NUL and 0x1A stand in the middle of
// the text, so a memo that ended at a terminator instead of at its stored length would come back
// short.
std::string allBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<char>(i));
    return b + b;
}

// The expected values of one record of standardStructure(), texts in UTF-8. A default Date stands
// for an empty date field.
struct RowValues {
    std::string name;
    double amt;
    double cnt;
    Date day;
    bool ok;
    std::string note;
};

// Rows at the edges of the fields: a leap day, an empty date, a day before 1900, and numbers that
// fill their width (-9999 and 99999 both take the 5 places of CNT). The memos run from empty to
// 5000 lines with line ends and umlauts. The binary row must stay the fourth and the empty one the
// second, because the round-trip test goes to them by number.
std::vector<RowValues> sampleRows() {
    std::string longMemo;
    for (int i = 0; i < 5000; ++i)
        longMemo += "Zeile " + std::to_string(i) + " mit Ümlaut äöüß\r\n";
    return {
        {"Müller & Söhne", -1234.56, 42, Date::fromYmd(2024, 2, 29), true, longMemo},
        {"", 0, 0, Date(), false, ""},
        {"Größe €", 0.01, -9999, Date::fromYmd(1899, 12, 31), false, "kurz"},
        {"binary", 99999.99, 99999, Date::fromYmd(2099, 12, 31), true,
         core::cp1252ToUtf8(allBytes())},
    };
}

// Writes the sample rows through an exclusive table, lets that one close at the end of its block,
// then reads them back through a second, shared open. The values compared therefore come from the
// file and not from the buffers of the table that wrote them.
TEST(DbfTable, EveryTypeRoundTripsThroughTheFile) {
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("ROUND.DBF");
    ASSERT_TRUE(DbfTable::create(path, standardStructure()));
    auto rows = sampleRows();
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t);
        for (const auto& r : rows) {
            ASSERT_TRUE(t->append());
            // Field names are found in any case: "name" and "Day" reach NAME and DAY.
            EXPECT_TRUE(t->fieldPut("name", Value(r.name)));
            EXPECT_TRUE(t->fieldPut(2, Value(r.amt)));
            EXPECT_TRUE(t->fieldPut("CNT", Value(r.cnt)));
            EXPECT_TRUE(t->fieldPut("Day", Value(r.day)));
            EXPECT_TRUE(t->fieldPut("OK", Value(r.ok)));
            EXPECT_TRUE(t->fieldPut("NOTE", Value(r.note)));
        }
        ASSERT_TRUE(t->commit());
    }
    auto t = openShared(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recCount(), rows.size());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(t->eof());
        // A character field comes back padded with blanks to its width, so only the part that was
        // put in is compared.
        EXPECT_EQ(t->fieldGet("NAME").asString().substr(0, r.name.size()), r.name);
        // The width counts characters, not UTF-8 bytes: "Größe €" takes 7 places in the file but
        // 11 bytes in UTF-8, and 13 blanks fill it up to 20 characters.
        EXPECT_EQ(core::utf8Length(t->fieldGet("NAME").asString()), 20u);
        Value amt = t->fieldGet("AMT");
        EXPECT_DOUBLE_EQ(amt.asNumber(), r.amt);
        // The value carries the width and decimals of its field along, so a number can be shown as
        // the structure declares it.
        EXPECT_EQ(amt.asNumberWithHints().width, 10);
        EXPECT_EQ(amt.asNumberWithHints().decimals, 2);
        EXPECT_DOUBLE_EQ(t->fieldGet("CNT").asNumber(), r.cnt);
        EXPECT_TRUE(t->fieldGet("DAY").isDate());
        EXPECT_EQ(t->fieldGet("DAY").asDate(), r.day);
        EXPECT_EQ(t->fieldGet("OK").asLogical(), r.ok);
        EXPECT_EQ(t->fieldGet("NOTE").asString(), r.note);
        t->skip(1);
    }
    EXPECT_TRUE(t->eof());
    // The loop ended at end of file, so the binary row is addressed again by its number.
    t->goTo(4);
    std::string raw;
    ASSERT_TRUE(t->fieldGetRaw(6, raw));
    // The note was put as UTF-8 converted from code page 1252. Getting the same 512 bytes back
    // shows that the conversion loses no byte value, not even those the code page leaves
    // undefined.
    EXPECT_EQ(raw, allBytes());  // memo bytes exactly as stored
    ASSERT_TRUE(t->fieldGetRaw(2, raw));
    EXPECT_EQ(raw, "  99999.99");
    ASSERT_TRUE(t->fieldGetRaw(4, raw));
    EXPECT_EQ(raw, "20991231");
    t->goTo(2);
    ASSERT_TRUE(t->fieldGetRaw(4, raw));
    EXPECT_EQ(raw, "        ");  // the empty date is blank, not a day
    EXPECT_TRUE(errors.errors.empty());
}

// Checks the text of a number field without a table: right-aligned in its width, rounded half away
// from zero (2.5 gives 3, -2.5 gives -3), and stars across the whole field when the text is too
// long. 1.005 must give 1.01 although the nearest double lies just below it, so rounding the
// binary value exactly would print 1.00. -0.001 rounds to zero and loses its sign, and 1e20 needs
// 21 digits where 1e19 fills the 20.
TEST(DbfTable, NumberFieldsAreFormattedAsXbaseDoes) {
    struct Case {
        double value;
        int len, dec;
        const char* text;
    } cases[] = {
        {12.5, 8, 2, "   12.50"},
        {-12.5, 8, 2, "  -12.50"},
        {123456.789, 8, 2, "********"},
        {1.005, 6, 2, "  1.01"},
        {-0.001, 6, 2, "  0.00"},
        {99999, 5, 0, "99999"},
        {100000, 5, 0, "*****"},
        {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},
        {0, 4, 1, " 0.0"},
        {-99.9, 5, 1, "-99.9"},
        {-100, 3, 0, "***"},
        {0.05, 4, 2, "0.05"},
        {-0.5, 5, 2, "-0.50"},
        {1e20, 20, 0, "********************"},
        {1e19, 20, 0, "10000000000000000000"},
        {123.456, 7, 3, "123.456"},
        {7, 6, 3, " 7.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumberField(c.value, c.len, c.dec), c.text) << c.value;
    // The way back skips the leading blanks; a blank field and a field of stars both read as 0.
    EXPECT_DOUBLE_EQ(parseNumberField("  -12.50"), -12.5);
    EXPECT_DOUBLE_EQ(parseNumberField("        "), 0);
    EXPECT_DOUBLE_EQ(parseNumberField("*****"), 0);
}

// A number whose whole part its field cannot hold is refused with its message and the record
// keeps the value it held (a number that fits once rounded to the field's decimals is taken);
// a text is cut to its field, never widening it; stars already in a file read as 0.
TEST(DbfTable, ANumberThatDoesNotFitIsRefusedAndTheRecordKeepsItsValue) {
    TempDir dir;
    std::string path = dir.file("n.dbf");
    ASSERT_TRUE(DbfTable::create(
        path, structureOf({row("A", "N", 4, 1), row("B", "C", 3), row("N", "N", 4)})));
    auto t = openExclusive(path);
    ASSERT_TRUE(t->append());
    ASSERT_TRUE(t->fieldPut(1, Value(5.5)));
    ASSERT_TRUE(t->fieldPut(3, Value(5)));
    EXPECT_TRUE(t->fieldPut(2, Value("abcdef")));
    ASSERT_TRUE(t->commit());
    // The limit is the length of the rounded text, sign and point included. In four places with
    // one decimal 99.94 becomes 99.9 and fits, while 99.96 becomes 100.0 and needs five. -9.96
    // becomes -10.0 and is refused likewise. In the field without decimals 9999.4 is taken and
    // 9999.5 is not. Infinity and NaN have no digits to store and are refused too.
    struct Case {
        int pos;
        double value;
        const char* stored;  // null: refused
    } cases[] = {
        {1, 123.4, nullptr},        {1, 99.94, "99.9"},   {1, 99.96, nullptr},
        {1, -9.94, "-9.9"},         {1, -9.96, nullptr},  {1, -10, nullptr},
        {1, 0.04, " 0.0"},          {3, 9999, "9999"},    {3, 10000, nullptr},
        {3, -999, "-999"},          {3, -1000, nullptr},  {3, 12345, nullptr},
        {3, 9999.4, "9999"},        {3, 9999.5, nullptr}, {3, HUGE_VAL, nullptr},
        {3, std::nan(""), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << " " << c.value);
        ASSERT_TRUE(t->goTo(1));
        // A new recorder for each case, so the count of one error below belongs to this put alone.
        ErrorRecorder errors;
        const bool put = t->fieldPut(c.pos, Value(c.value));
        // The commit also follows a refused put, to show that nothing of the refused value is left
        // waiting to be written.
        ASSERT_TRUE(t->commit());
        // The record is one flag byte, A in bytes 1 to 4, B in 5 to 7 and N in 8 to 11; hence the
        // offsets 1 and 8.
        const std::string field = t->record().substr(c.pos == 1 ? 1 : 8, 4);
        if (c.stored) {
            EXPECT_TRUE(put);
            EXPECT_TRUE(errors.errors.empty());
            EXPECT_EQ(field, c.stored);
        } else {
            EXPECT_FALSE(put);
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(errors.errors[0].genCode, core::kGenDataWidth);
            EXPECT_EQ(errors.errors[0].description,
                      rddMessageText(RddMessage::kNumberTooLarge, core::kGenDataWidth));
            EXPECT_NE(errors.errors[0].detail.find(c.pos == 1 ? "field A" : "field N"),
                      std::string::npos)
                << errors.errors[0].detail;
            // These are the values set before the loop and again at the end of each pass, in the
            // form the file holds them.
            EXPECT_EQ(field, c.pos == 1 ? " 5.5" : "   5");
        }
        // Back to the values the refusals must keep.
        ASSERT_TRUE(t->fieldPut(1, Value(5.5)));
        ASSERT_TRUE(t->fieldPut(3, Value(5)));
        ASSERT_TRUE(t->commit());
    }
    // Flag blank, " 5.5", "abc" cut from "abcdef", "   5": 12 bytes. The long text has not moved N
    // or changed the record length.
    EXPECT_EQ(t->record(), "  5.5abc   5");
    EXPECT_EQ(t->recordLength(), 12);
    // The table must be closed before its bytes are changed behind its back, and before the second
    // exclusive open.
    ASSERT_TRUE(t->close());

    // Stars that another program wrote read as 0.
    std::string bytes = slurp(path);
    // The record is found by its content, so the test need not know the length of the header. The
    // replacement has the same 12 bytes, which leaves the file size and the record count valid.
    const size_t at = bytes.find("  5.5abc   5");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 12, " ****abc****");
    spit(path, bytes);
    auto again = openExclusive(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->fieldGet(1).asNumber(), 0);
    EXPECT_EQ(again->fieldGet(3).asNumber(), 0);
}

// Record 1 is given a value in every field first, so a phantom that kept the buffer of the last
// record would show up at once.
TEST(DbfTable, ThePhantomRecordHoldsTheEmptyValueOfEveryType) {
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("p.dbf");
    ASSERT_TRUE(DbfTable::create(path, standardStructure()));
    auto t = openExclusive(path);
    ASSERT_TRUE(t->append());
    EXPECT_TRUE(t->fieldPut("NAME", Value("x")));
    EXPECT_TRUE(t->fieldPut("AMT", Value(5.0)));
    EXPECT_TRUE(t->fieldPut("OK", Value(true)));
    EXPECT_TRUE(t->fieldPut("NOTE", Value("memo")));
    EXPECT_TRUE(t->fieldPut("DAY", Value(Date::fromYmd(2020, 1, 1))));
    t->goBottom();
    t->skip(1);
    EXPECT_TRUE(t->eof());
    // The phantom's number is the record count plus one, here 1 + 1.
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_EQ(t->fieldGet("NAME").asString(), std::string(20, ' '));
    EXPECT_TRUE(t->fieldGet("AMT").isNumber());
    EXPECT_EQ(t->fieldGet("AMT").asNumber(), 0);
    // An empty number still has the decimals of its field.
    EXPECT_EQ(t->fieldGet("AMT").asNumberWithHints().decimals, 2);
    EXPECT_TRUE(t->fieldGet("DAY").isDate());
    EXPECT_TRUE(t->fieldGet("DAY").asDate().empty());
    EXPECT_TRUE(t->fieldGet("OK").isLogical());
    EXPECT_FALSE(t->fieldGet("OK").asLogical());
    EXPECT_EQ(t->fieldGet("NOTE").asString(), "");
    EXPECT_FALSE(t->deleted());
    // The put returns false but raises no error, as the empty recorder on the next line shows.
    EXPECT_FALSE(t->fieldPut("NAME", Value("y")));  // the phantom takes no values
    EXPECT_TRUE(errors.errors.empty());
}

// Five records; 2 and 4 deleted.
class Navigation : public ::testing::Test {
  protected:
    // The field N holds the record's own number, so after a pack the values still tell which
    // records were kept. The open is exclusive because zap and pack are called on it.
    void SetUp() override {
        path = dir.file("NAV.DBF");
        ASSERT_TRUE(DbfTable::create(path, structureOf({row("N", "N", 3)})));
        t = openExclusive(path);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut(1, Value(i)));
            if (i == 2 || i == 4) {
                EXPECT_TRUE(t->deleteRecord());
            }
        }
        EXPECT_TRUE(t->commit());
    }
    TempDir dir;
    ErrorRecorder errors;
    std::string path;
    // Declared last and so destroyed first: the table closes while the error recorder and the
    // directory still exist.
    std::unique_ptr<DbfTable> t;
};

// One walk with state carried from step to step; an inserted move changes what the later lines
// expect. It covers the visible records 1, 3 and 5, the phantom at 6 and both ends.
TEST_F(Navigation, SkipsDeletedRecordsWhileTheyAreHidden) {
    DeletedHidden hidden(true);
    ASSERT_TRUE(t->goTop());
    std::vector<uint32_t> seen;
    while (!t->eof()) {
        seen.push_back(t->recNo());
        t->skip(1);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(t->recNo(), 6u);
    EXPECT_FALSE(t->bof());
    // Back from the phantom leads to the last visible record, not to a fixed number.
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 5u);
    EXPECT_FALSE(t->eof());
    t->goTop();
    // Skip counts visible records: two steps from 1 are 3 and 5, with 2 and 4 not counted.
    t->skip(2);
    EXPECT_EQ(t->recNo(), 5u);
    // Too large a step back stops on the first visible record and sets BOF; the table stays on a
    // real record.
    t->skip(-10);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 1u);
    t->goBottom();
    EXPECT_EQ(t->recNo(), 5u);
    t->skip(0);
    EXPECT_EQ(t->recNo(), 5u);
    EXPECT_FALSE(t->eof());
    // GOTO still reaches a deleted record, and DELETED() says so.
    t->goTo(4);
    EXPECT_EQ(t->recNo(), 4u);
    EXPECT_TRUE(t->deleted());
    EXPECT_DOUBLE_EQ(t->fieldGet(1).asNumber(), 4);
    // A step back from the hidden record 4 goes to the nearest visible one before it.
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 3u);
    // A number beyond the last record lands on the phantom at 6, not at 99, and 0 leads there as
    // well.
    t->goTo(99);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 6u);
    t->goTo(0);
    EXPECT_TRUE(t->eof());
}

TEST_F(Navigation, ShowsDeletedRecordsWhenTheSwitchIsOff) {
    DeletedHidden hidden(false);
    t->goTop();
    int n = 0;
    while (!t->eof()) {
        ++n;
        t->skip(1);
    }
    EXPECT_EQ(n, 5);
    t->goBottom();
    EXPECT_EQ(t->recNo(), 5u);
}

// With no visible record both ends hold at once. The phantom's number still follows the physical
// count: 6 while the five deleted records are in the file, 1 after zap has removed them.
TEST_F(Navigation, AllDeletedOrEmptyTablesAreAtEofAndBof) {
    DeletedHidden hidden(true);
    for (uint32_t r : {1u, 3u, 5u}) {
        t->goTo(r);
        EXPECT_TRUE(t->deleteRecord());
    }
    t->goTop();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 6u);
    t->goBottom();
    EXPECT_TRUE(t->eof() && t->bof());
    ASSERT_TRUE(t->zap());
    EXPECT_EQ(t->recCount(), 0u);
    EXPECT_TRUE(t->eof() && t->bof());
    EXPECT_EQ(t->recNo(), 1u);
    t->skip(-1);
    EXPECT_TRUE(t->eof() && t->bof());
}

// Recalls 2 and leaves 4 deleted, so pack drops exactly one record and 5 moves up to number 4. The
// values 1, 2, 3, 5 prove that the contents moved with it.
TEST_F(Navigation, RecallUndeletesAndPackRemovesDeletedRecords) {
    DeletedHidden hidden(true);
    // Record 2 is hidden, so it has to be reached by number before it can be recalled.
    t->goTo(2);
    EXPECT_TRUE(t->recall());
    t->goTop();
    t->skip(1);
    EXPECT_EQ(t->recNo(), 2u);
    ASSERT_TRUE(t->pack());
    EXPECT_EQ(t->recCount(), 4u);
    std::vector<double> values;
    for (t->goTop(); !t->eof(); t->skip(1)) values.push_back(t->fieldGet(1).asNumber());
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 5}));
    EXPECT_TRUE(t->close());
    auto again = openShared(path);
    EXPECT_EQ(again->recCount(), 4u);
    std::string bytes = slurp(path);
    // The file must really have shrunk: the header, four records of 4 bytes (flag and three
    // digits) and the closing 0x1A. A mere change of the count would leave the old tail behind.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(again->header()) + 4 * 4 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
}

// The memo length depends on CNT (record 2 has 5 + 200 characters), so a memo attached to the
// wrong record would be noticed. Record 3 is deleted and hidden, and the copy holds 1, 2 and 4 as
// its three records.
TEST(DbfTable, CopyToWritesTheVisibleRecordsWithTheirMemos) {
    DeletedHidden hidden(true);
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("SRC.DBF");
    ASSERT_TRUE(DbfTable::create(path, standardStructure()));
    auto t = openShared(path);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut("CNT", Value(i)));
        EXPECT_TRUE(
            t->fieldPut("NOTE", Value("memo " + std::string(static_cast<size_t>(i) * 100, 'x'))));
        if (i == 3) {
            EXPECT_TRUE(t->deleteRecord());
        }
        EXPECT_TRUE(t->commit());
        // In a shared table each record is committed and its lock given up before the next append.
        t->unlock();
    }
    // Away from both ends, so that a copy which left the table where its walk stopped would fail
    // the position check.
    t->goTo(2);
    ASSERT_TRUE(t->copyTo(dir.file("DST.DBF")));
    EXPECT_EQ(t->recNo(), 2u);  // position restored
    auto c = openShared(dir.file("DST.DBF"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->recCount(), 3u);
    EXPECT_TRUE(c->structure().sameAs(t->structure()));
    std::vector<double> cnt;
    // The walk starts without goTop because a freshly opened table already stands on its first
    // record.
    for (; !c->eof(); c->skip(1)) {
        cnt.push_back(c->fieldGet("CNT").asNumber());
        EXPECT_EQ(c->fieldGet("NOTE").asString(),
                  "memo " + std::string(static_cast<size_t>(cnt.back()) * 100, 'x'));
    }
    EXPECT_EQ(cnt, (std::vector<double>{1, 2, 4}));
    EXPECT_FALSE(t->copyTo(path));  // never onto itself
    EXPECT_TRUE(errors.has(core::kGenCreate));
}

TEST(DbfTable, InfoItemsDescribeTheFile) {
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("info.dbf");
    ASSERT_TRUE(DbfTable::create(path, standardStructure()));
    auto t = openShared(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fCount(), 6);
    // 32 bytes of file head, 32 for each of the six field descriptors and one byte that ends them:
    // 225.
    EXPECT_EQ(t->header(), 32 + 6 * 32 + 1);
    EXPECT_EQ(t->recordLength(), 1 + 20 + 10 + 5 + 8 + 1 + 10);
    EXPECT_EQ(t->fieldName(4), "DAY");
    // A position past the last field gives an empty name, and a missing name gives position 0
    // because positions count from 1.
    EXPECT_EQ(t->fieldName(7), "");
    EXPECT_EQ(t->fieldPos("note"), 6);
    // Trailing blanks in a name are ignored, as is its case.
    EXPECT_EQ(t->fieldPos("Note "), 6);
    EXPECT_EQ(t->fieldPos("MISSING"), 0);
    EXPECT_EQ(t->recCount(), 0u);
    // The memo file's extension follows the case of the table's: .dbf leads to .fpt, and .DBF to
    // .FPT further down.
    EXPECT_EQ(t->memoFileName(), dir.file("info.fpt"));
    Value s = t->dbStruct();
    ASSERT_EQ(s.asArray()->size(), 6u);
    // Each row holds name, type, length and decimals; index 1 is the second field, since the C++
    // array counts from 0.
    const auto& amt = *(*s.asArray())[1].asArray();
    EXPECT_EQ(amt[0].asString(), "AMT");
    EXPECT_EQ(amt[1].asString(), "N");
    EXPECT_EQ(amt[2].asNumber(), 10);
    EXPECT_EQ(amt[3].asNumber(), 2);
    EXPECT_EQ(DbfTable::memoPathFor("/x/POS.DBF"), "/x/POS.FPT");
    EXPECT_TRUE(errors.errors.empty());
}

// Each case breaks one rule: names are compared without regard to case, so "A" and "a" clash, and
// 11 characters are too many for a name. N 3,2 has no room for a digit before the point, since
// even 0.00 takes four places. A refusal returns false and raises a create error.
TEST(DbfTable, CreateRefusesInvalidStructures) {
    TempDir dir;
    struct Case {
        const char* what;
        Value structure;
    } cases[] = {
        {"duplicate", structureOf({row("A", "C", 1), row("a", "C", 2)})},
        {"bad type", structureOf({row("A", "X", 1)})},
        {"too long C", structureOf({row("A", "C", 300)})},
        {"decimals", structureOf({row("A", "N", 3, 2)})},
        {"long name", structureOf({row("ABCDEFGHIJK", "C", 1)})},
        {"empty", structureOf({})},
        {"not rows", Value("A")},
    };
    for (const auto& c : cases) {
        ErrorRecorder errors;
        EXPECT_FALSE(DbfTable::create(dir.file("bad.dbf"), c.structure)) << c.what;
        EXPECT_TRUE(errors.has(core::kGenCreate)) << c.what;
    }
}

TEST(DbfTable, WritesNeedALockWhenSharedAndAWritableOpen) {
    TempDir dir;
    std::string path = dir.file("w.dbf");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("A", "C", 5)})));
    {
        auto t = openShared(path);
        // The append leaves the new record locked for this table, so the put works without an
        // rLock until unlock gives the lock up.
        EXPECT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut(1, Value("one")));
        EXPECT_TRUE(t->commit());
        t->unlock();
        ErrorRecorder errors;
        t->goTop();
        EXPECT_FALSE(t->fieldPut(1, Value("two")));
        EXPECT_TRUE(errors.has(core::kGenUnlocked));
        EXPECT_FALSE(t->deleteRecord());
        // The same put that was just refused succeeds once the record is locked. The wrong type is
        // refused even with the lock, and zap fails because a record lock is no substitute for an
        // exclusive open.
        ASSERT_TRUE(t->rLock());
        EXPECT_TRUE(t->fieldPut(1, Value("two")));
        EXPECT_FALSE(t->fieldPut(1, Value(3)));
        EXPECT_TRUE(errors.has(core::kGenDataType));
        EXPECT_FALSE(t->zap());
        EXPECT_TRUE(errors.has(core::kGenShared));
        t->unlock();
    }
    // Opened read-only. The put of "two" had no commit after it, yet its value is read here: it
    // was written when the lock was given up and the table closed.
    auto r = DbfTable::open(path, {true, true});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fieldGet(1).asString(), "two  ");
    ErrorRecorder errors;
    EXPECT_FALSE(r->append());
    EXPECT_TRUE(errors.has(core::kGenReadOnly));
}

TEST(DbfTable, CommitWritesRecordsThenTheHeaderCount) {
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("c.dbf");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("A", "C", 3)})));
    auto t = openExclusive(path);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut(1, Value("r" + std::to_string(i))));
    }
    ASSERT_TRUE(t->commit());
    std::string bytes = slurp(path);
    // The record count starts at byte 4 with its low byte first, so a count of 3 is visible in
    // this byte alone.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 3);
    // Each record is the flag and three characters, " r0 " and so on, with the 0x1A directly
    // behind the last one.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(t->header())), " r0  r1  r2 \x1A");
    core::Date today = core::Date::today();
    // Bytes 1 to 3 hold the date of the last update, the year counted from 1900.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), today.year() - 1900);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), today.month());
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), today.day());
}

// The append itself has already put a blank record into the file. Refresh drops the value put
// afterwards but doesn't take the record back, so every pass adds one: the walk counts 1, then 2.
TEST(DbfTable, AnAppendedRecordWhoseChangesAreDroppedStaysBlank) {
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("drop.dbf");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("A", "C", 2)})));
    for (bool shared : {false, true}) {
        auto t = DbfTable::open(path, {shared, false});
        ASSERT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut(1, Value("zz")));
        ASSERT_TRUE(t->refresh());
        EXPECT_EQ(t->record(), "   ");
        t->goTop();
        int n = 0;
        for (; !t->eof(); t->skip(1)) ++n;
        EXPECT_EQ(n, static_cast<int>(t->recCount()));
        EXPECT_TRUE(t->close());
    }
    // 32 + 32 + 1 bytes of header, two blank records of 3 bytes and the end mark make 72.
    EXPECT_EQ(slurp(path).size(), 32u + 32 + 1 + 2 * 3 + 1);
    EXPECT_TRUE(errors.errors.empty());
}

// What a later index maintenance sees: every record write with the image it replaces.
class WriteLog : public TableHooks {
  public:
    // Notes a write as number, colon, old image, ">" and new image. An append has no old image and
    // so leaves nothing between colon and ">". The images are copied into the string, so the log
    // doesn't depend on the table's buffers.
    void recordWriting(DbfTable&, uint32_t recNo, std::string_view oldImage,
                       std::string_view newImage) override {
        writes.push_back(std::to_string(recNo) + ":" + std::string(oldImage) + ">" +
                         std::string(newImage));
    }
    std::vector<std::string> writes;
};

TEST(DbfTable, HooksHearOfEveryRecordWriteWithTheOldImage) {
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("hooks.dbf");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("A", "C", 2)})));
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        // Created anew for each pass, so that the append makes record 1 again and both modes must
        // give the same log.
        ASSERT_TRUE(DbfTable::create(path, structureOf({row("A", "C", 2)})));
        // Declared before the table: the table holds a pointer to the log and is destroyed first,
        // so a write on closing would still find it.
        WriteLog log;
        auto t = DbfTable::open(path, {shared, false});
        t->setHooks(&log);
        EXPECT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut(1, Value("ab")));
        // After the put the old image is already three blanks, not empty, because the append wrote
        // the blank record.
        EXPECT_EQ(t->oldRecord(), "   ");
        EXPECT_TRUE(t->commit());
        EXPECT_TRUE(t->deleteRecord());
        t->goTo(1);  // the move writes the deletion
        EXPECT_TRUE(t->fieldPut(1, Value("x")));
        // No commit follows the last put; giving up the lock writes it and makes the fourth entry,
        // in the exclusive pass too.
        t->unlock();
        // The append, the put written by commit, the deletion written by the move, then the put
        // written by unlock. Each old image equals the new image before it; the "*" in front is
        // the deletion flag.
        EXPECT_EQ(log.writes,
                  (std::vector<std::string>{"1:>   ", "1:   > ab", "1: ab>*ab", "1:*ab>*x "}));
    }
}

// The image a record had in the file is what the index, the hooks and oldRecord() see for the
// whole of an unwritten change, however the change went: several puts, a refused put between
// them, a drop by refresh, a walk in order that read the record only when it was changed.
TEST(DbfTable, TheOldImageIsTheFilesRecordUntilTheChangeIsWritten) {
    // Each pass builds three records and an order on NAME, then changes record 2 and drops the
    // change, and changes record 3 and has it written. Both modes must agree, except that the
    // shared one needs a lock before it can put.
    TempDir dir;
    ErrorRecorder errors;
    std::string path = dir.file("images.dbf");
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        ASSERT_TRUE(DbfTable::create(path, structureOf({row("NAME", "C", 12), row("NR", "N", 4)})));
        {
            auto t = DbfTable::open(path, {false, false});
            for (const char* name : {"Überetsch", "Grödner Hof", "Abtei Säben"}) {
                ASSERT_TRUE(t->append());
                EXPECT_TRUE(t->fieldPut(1, Value(name)));
                EXPECT_TRUE(t->fieldPut(2, Value(1000 + static_cast<int>(t->recNo()))));
            }
            ASSERT_TRUE(t->createOrder(spec("NAME", "NAME")));
            ASSERT_TRUE(t->commit());
        }
        WriteLog log;
        auto t = DbfTable::open(path, {shared, false});
        t->setHooks(&log);
        // Natural order for the first part, so that record 2 is reached without the index.
        ASSERT_TRUE(t->setOrder(0));
        ASSERT_TRUE(t->goTo(2));
        const std::string second = t->record();
        EXPECT_EQ(t->oldRecord(), second);
        if (shared) {
            // A put without the lock is refused and changes neither image.
            EXPECT_FALSE(t->fieldPut(1, Value("Ohne Sperre")));
            EXPECT_EQ(t->record(), second);
            EXPECT_EQ(t->oldRecord(), second);
            ASSERT_TRUE(t->rLock());
        }
        ASSERT_TRUE(t->fieldPut(1, Value("Zwischenwert")));
        // A refused put between two good ones must neither replace the old image with the
        // intermediate value nor discard the pending change.
        EXPECT_FALSE(t->fieldPut(2, Value("kein Wert")));  // a wrong type is refused
        ASSERT_TRUE(t->fieldPut(1, Value("Sarntal")));
        EXPECT_EQ(t->oldRecord(), second);
        // The old image can be read field by field while the record itself already shows the new
        // value.
        EXPECT_EQ(t->fieldFromImage(t->oldRecord(), 1).asString(), "Grödner Hof ");
        EXPECT_EQ(t->fieldGet(1).asString(), "Sarntal     ");

        // Dropped by refresh: both images are the file's record again, and nothing is written.
        ASSERT_TRUE(t->refresh());
        EXPECT_EQ(t->record(), second);
        EXPECT_EQ(t->oldRecord(), second);
        // A move writes whatever is pending, so the empty log after it proves that refresh left
        // nothing to write.
        ASSERT_TRUE(t->goTo(3));
        EXPECT_TRUE(log.writes.empty());

        // Walked to in order (read only when needed), changed and written by the move: the
        // index drops the key of the image in the file.
        ASSERT_TRUE(t->setOrder("NAME"));
        ASSERT_TRUE(t->goTop());  // Abtei Säben
        if (shared) {
            ASSERT_TRUE(t->rLock());
        }
        const std::string first = t->oldRecord();
        ASSERT_TRUE(t->fieldPut(1, Value("Zwischenwert")));
        ASSERT_TRUE(t->fieldPut(1, Value("Zoll Brück")));
        EXPECT_EQ(t->oldRecord(), first);
        const std::string changed = t->record();
        // The move writes the record first and looks for the last key afterwards. "Zoll Brück" is
        // by then the last name, so the table ends on the same record 3. "Überetsch" sorts before
        // it, although by plain byte value Ü would come after Z.
        ASSERT_TRUE(t->goBottom());
        ASSERT_EQ(log.writes.size(), 1u);
        // One write for two puts, with the file's image as the old one; "Zwischenwert" was never
        // in the file and must not appear.
        EXPECT_EQ(log.writes[0], "3:" + first + ">" + changed);
        EXPECT_EQ(t->recNo(), 3u);
        EXPECT_EQ(t->oldRecord(), changed);  // written: the new image is the file's
        // The old key is gone from the index. Had the index been told to drop the key of the
        // intermediate value, "Abtei" would still be found here.
        EXPECT_FALSE(t->seek(Value("Abtei")));
        EXPECT_TRUE(t->seek(Value("Zoll Brück")));
        // The start of a name is enough to find it: the key is "Grödner Hof".
        EXPECT_TRUE(t->seek(Value("Grödner")));
        t->unlock();

        // The phantom record has no image in the file.
        ASSERT_TRUE(t->goTo(99));
        EXPECT_TRUE(t->eof());
        EXPECT_EQ(t->oldRecord(), "");
        EXPECT_TRUE(t->close());
    }
    EXPECT_EQ(errors.errors.size(), 3u);  // the refused lock-less put and the two wrong types
}

// A missing file won't appear by trying again, so the error offers no retry and is raised once,
// even with the recorder's retries set to 5. Code 2 is the system's ENOENT, and the error names
// the full path asked for.
TEST(DbfTable, OpeningAMissingTableIsAnOpenErrorThatCannotBeRetried) {
    TempDir dir;
    ErrorRecorder errors;
    errors.retries = 5;
    EXPECT_FALSE(openShared(dir.file("NONE.DBF")));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].genCode, core::kGenOpen);
    EXPECT_EQ(errors.errors[0].osCode, 2);
    EXPECT_FALSE(errors.errors[0].canRetry);
    EXPECT_EQ(errors.errors[0].fileName, dir.file("NONE.DBF"));
}

}  // namespace
}  // namespace kb::rdd::test
