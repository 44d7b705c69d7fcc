// The dictionary source: the shipped files parse cleanly, and every kind of fault is reported
// with its file and line while the faulty table stays out of the dictionary.

#include <gtest/gtest.h>

#include "MkdictTestSupport.h"

namespace kb::tools::mkdict::test {
namespace {

// Joins the text of each diagnostic, one per line, so that a failed assertion shows the whole list
// of faults and not only the first. An empty list gives an empty string.
std::string allDiagnostics(const std::vector<Diagnostic>& diags) {
    std::string s;
    for (const auto& d : diags) s += d.text() + "\n";
    return s;
}

// ok() is asserted before any lookup, because table() and field() return pointers that are null
// when the name is unknown.
TEST(DictSource, ShippedSourceParsesWithoutFaults) {
    const ParseResult& parsed = shippedSource();
    ASSERT_TRUE(parsed.ok()) << allDiagnostics(parsed.diagnostics);
    // Counts the whole shipped source, so adding or removing a table there means changing this
    // number.
    EXPECT_EQ(parsed.dictionary.tables.size(), 27u);
    const TableDef* pos = parsed.dictionary.table("POS");
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->captionId, 1188);
    EXPECT_EQ(pos->caption, "Pos");
    EXPECT_EQ(pos->file, "POS.txt");
    const FieldDef* beschr = parsed.dictionary.table("ALLGEF")->field("BESCHRD");
    ASSERT_NE(beschr, nullptr);
    // The umlaut shows that a caption outside plain ASCII comes through the parser unchanged.
    EXPECT_EQ(beschr->caption, "Gefährdung (deutsch)");
    EXPECT_EQ(beschr->type, 'M');
    const TagDef* tag = parsed.dictionary.table("POSARB")->tag("BaustNr");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->descript, "Plan und Position");
}

// One faulty source text with the place and wording of the first diagnostic it must bring.
struct BadCase {
    // Used only as the trace label that tells which row failed.
    const char* what;
    const char* file;
    // Null stands for a text too long to write out, which sourceOf() then builds.
    const char* text;
    int line;
    const char* message;  // a part of the expected message
};

const BadCase kBadCases[] = {
    {"unknown type", "T.txt", "table T\nfield A X 5\n", 2, "unknown field type 'X' of field A"},
    {"C of length 0", "T.txt", "table T\nfield A C 0\n", 2, "a C field has length 1 to 254"},
    {"C of length 255", "T.txt", "table T\nfield A C 255\n", 2, "a C field has length 1 to 254"},
    {"N of length 21", "T.txt", "table T\nfield A N 21\n", 2, "an N field has length 1 to 20"},
    {"N with too many decimals", "T.txt", "table T\nfield A N 5 4\n", 2,
     "fewer decimals than its length minus 1"},
    {"D of length 10", "T.txt", "table T\nfield A D 10\n", 2, "a D field has length 8"},
    {"L of length 2", "T.txt", "table T\nfield A L 2\n", 2, "an L field has length 1"},
    {"M of length 4", "T.txt", "table T\nfield A M 4\n", 2, "an M field has length 10"},
    {"decimals on C", "T.txt", "table T\nfield A C 5 2\n", 2, "only an N field has decimals"},
    {"length not a number", "T.txt", "table T\nfield A C x\n", 2, "whole numbers"},
    {"field name of 11", "T.txt", "table T\nfield ABCDEFGHIJK C 5\n", 2,
     "field name ABCDEFGHIJK is longer than 10"},
    {"field name with digit first", "T.txt", "table T\nfield 1A C 5\n", 2, "field name 1A is not"},
    {"lower-case field name", "T.txt", "table T\nfield Abc C 5\n", 2, "field name Abc is not"},
    {"duplicate field", "T.txt", "table T\nfield A C 5\n\nfield A N 3\n", 4,
     "duplicate field A (first at line 2)"},
    {"duplicate tag", "T.txt", "table T\nfield A C 5\ntag A\n key A\ntag A\n key A\n", 5,
     "duplicate tag A (first at line 3)"},
    {"tag name of 11", "T.txt", "table T\nfield A C 5\ntag ABCDEFGHIJK\n key A\n", 3,
     "tag name ABCDEFGHIJK is longer than 10"},
    {"key does not compile", "T.txt", "table T\nfield A N 5\ntag A\n key STR(A,\n", 4,
     "key expression of tag A does not compile"},
    {"key calls an unknown function", "T.txt", "table T\nfield A N 5\ntag A\n key NOSUCHFUNC(A)\n",
     4, "key expression of tag A does not compile"},
    {"key names a missing field", "T.txt", "table T\nfield A N 5\ntag A\n key STR(B,10)\n", 4,
     "key expression of tag A names a field the table lacks: B"},
    {"key names another table", "T.txt", "table T\nfield A N 5\ntag A\n key STR(X->A,10)\n", 4,
     "key expression of tag A names another table"},
    {"key longer than 240 bytes", "T.txt",
     "table T\nfield A C 200\nfield B C 41\ntag AB\n key A+B\n", 5,
     "key of tag AB is 241 bytes long, more than the 240"},
    {"key in lower case", "T.txt", "table T\nfield A N 5\ntag A\n key str(A,10)\n", 4,
     "not written in upper case"},
    {"key yields no key value", "T.txt", "table T\nfield A N 5\ntag A\n key {A}\n", 4,
     "yields no text, number"},
    {"tag without key", "T.txt", "table T\nfield A N 5\ntag A\n descript x\n", 3,
     "tag A has no key expression"},
    {"FOR does not compile", "T.txt", "table T\nfield A N 5\ntag A\n key STR(A,5)\n for A >\n", 5,
     "FOR condition of tag A does not compile"},
    {"FOR names a missing field", "T.txt",
     "table T\nfield A N 5\ntag A\n key STR(A,5)\n for B > 0\n", 5,
     "FOR condition of tag A names a field the table lacks: B"},
    {"FOR yields no logical", "T.txt", "table T\nfield A N 5\ntag A\n key STR(A,5)\n for A + 1\n",
     5, "FOR condition of tag A yields no logical"},
    {"descending not yes or no", "T.txt",
     "table T\nfield A N 5\ntag A\n key STR(A,5)\n descending maybe\n", 5,
     "'maybe' is not yes or no"},
    {"unknown field attribute", "T.txt", "table T\nfield A C 5\n colour red\n", 3,
     "unknown field attribute 'colour'"},
    {"unknown tag attribute", "T.txt", "table T\nfield A C 5\ntag A\n key A\n unique yes\n", 5,
     "unknown tag attribute 'unique'"},
    {"field attribute before any field", "T.txt", "table T\npicture @!\nfield A C 5\n", 2,
     "'picture' before the first field"},
    {"caption too long", "T.txt",
     "table T\nfield A C 5\n caption "
     "1234567890123456789012345678901234567890123456789012345678901\n",
     3, "XCAPTION is longer than 60 characters"},
    {"caption outside code page 1252", "T.txt",
     "table T\nfield A C 5\n caption Pfeil \xE2\x86\x92\n", 3,
     "XCAPTION has characters outside code page 1252"},
    {"table caption without id", "T.txt", "table T\ncaption Pos\nfield A C 5\n", 2,
     "caption STRING-ID TEXT"},
    {"table name differs from file", "U.txt", "table T\nfield A C 5\n", 1,
     "table T does not match the file name U.txt"},
    {"no table line first", "T.txt", "# comment\nfield A C 5\n", 2,
     "the file must begin with: table NAME"},
    {"second table line", "T.txt", "table T\nfield A C 5\ntable T\n", 3, "a second table line"},
    {"table without fields", "T.txt", "table T\ncaption 1 T\n", 1, "table T has no fields"},
    {"too many fields", "T.txt", nullptr, 1, "table T: "},
};

// Returns the text of the row, or a table of 300 generated fields for the row whose text is null.
std::string sourceOf(const BadCase& c) {
    if (c.text) return c.text;
    std::string s = "table T\n";  // more fields than a DBF header holds
    for (int i = 0; i < 300; ++i) s += "field F" + std::to_string(i) + " C 1\n";
    return s;
}

TEST(DictSource, EveryFaultIsReportedWithFileAndLine) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        // Dictionary and list are new for each row, because parseSourceText() adds to what they
        // already hold.
        Dictionary dict;
        std::vector<Diagnostic> diags;
        parseSourceText(sourceOf(c), c.file, dict, diags);
        // Guards the front() calls below. An ASSERT leaves the whole test, so the rows after a
        // failing one are not run, while the EXPECT lines let the loop go on.
        ASSERT_FALSE(diags.empty());
        // Only the first diagnostic is compared, so a row may bring further ones as a consequence
        // of the same fault.
        EXPECT_EQ(diags.front().file, c.file) << allDiagnostics(diags);
        EXPECT_EQ(diags.front().line, c.line) << allDiagnostics(diags);
        // A substring is enough here. The complete form of a diagnostic is pinned in
        // DiagnosticTextNamesFileAndLine.
        EXPECT_NE(diags.front().message.find(c.message), std::string::npos)
            << allDiagnostics(diags);
        EXPECT_TRUE(dict.tables.empty()) << "a faulty table must stay out of the dictionary";
    }
}

TEST(DictSource, DiagnosticTextNamesFileAndLine) {
    Dictionary dict;
    std::vector<Diagnostic> diags;
    parseSourceText("table T\nfield A X 5\n", "T.txt", dict, diags);
    // Exactly one message: the refused field must not also lead to a complaint that the table has
    // no fields.
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags[0].text(), "T.txt:2: unknown field type 'X' of field A (C, N, D, L or M)");
}

// Puts values right at their limits into one table, so a check that is one too strict shows up as
// a diagnostic.
TEST(DictSource, ValidEdgesAreAccepted) {
    Dictionary dict;
    std::vector<Diagnostic> diags;
    // The first two lines end in CR LF and the others in LF, so both line ends must be accepted. N
    // 20 18 passes because 18 is less than 20 minus 1, while N 5 4 in the bad cases fails because
    // 4 is not less than 4. N 1 has no decimals and must pass although 0 is not less than 0. The
    // longest key is 4 bytes from STR plus 236 from H. CAPTION and YES show that attribute names
    // and yes or no may be in upper case.
    std::string text =
        "table T\r\ncaption 12 Test table\r\n"
        "field _A2345678 N 20 18\n"  // 10 characters, decimals = length - 2
        "field B C 254\nfield C C 1\nfield D D 8\nfield E L 1\nfield F M 10\nfield G N 1\n"
        "field H C 236\nfield I N 4\n"
        "  CAPTION Größe\n"
        "tag LONGEST\n key STR(I,4)+UPPER(H)\n"  // exactly 240 bytes
        "tag COND\n key DTOS(D)\n for !E .AND. \"x\" $ B\n descending yes\n hidden YES\n"
        "tag NUM\n key G\n";
    parseSourceText(text, "T.txt", dict, diags);
    ASSERT_TRUE(diags.empty()) << allDiagnostics(diags);
    ASSERT_EQ(dict.tables.size(), 1u);
    const TableDef& t = dict.tables[0];
    EXPECT_EQ(t.captionId, 12);
    EXPECT_EQ(t.caption, "Test table");
    ASSERT_EQ(t.fields.size(), 9u);
    EXPECT_EQ(t.fields[0].decimals, 18);
    // An attribute belongs to the field line before it, here I, the last field of the table.
    EXPECT_EQ(t.field("I")->caption, "Größe");
    ASSERT_EQ(t.tags.size(), 3u);
    // The condition is kept as written, with its quotes and blanks.
    EXPECT_EQ(t.tags[1].condition, "!E .AND. \"x\" $ B");
    EXPECT_TRUE(t.tags[1].descending);
    EXPECT_TRUE(t.tags[1].hidden);
    // A tag that has no descending line is ascending.
    EXPECT_FALSE(t.tags[0].descending);
}

// One faulty file costs only its own table, and a folder that cannot be read is reported as a
// diagnostic like any other fault.
TEST(DictSource, AFaultyFileLeavesTheOthersAndAMissingFolderIsOneMessage) {
    TempDir dir;
    dir.put("GOOD.txt", "table GOOD\nfield A C 5\n");
    dir.put("BAD.txt", "table BAD\nfield A Q 5\n");
    dir.put("README.md", "not a source file\n");
    ParseResult r = parseSourceFolder(dir.path().string());
    // README.md has no table line, so reading it as a source would bring a second diagnostic.
    ASSERT_EQ(r.diagnostics.size(), 1u);
    // rfind with start 0 can match only at position 0, so this tests for a prefix. The file is
    // named without its folder.
    EXPECT_EQ(r.diagnostics[0].text().rfind("BAD.txt:2: ", 0), 0u) << r.diagnostics[0].text();
    ASSERT_EQ(r.dictionary.tables.size(), 1u);
    EXPECT_EQ(r.dictionary.tables[0].name, "GOOD");

    // The folder was never created, and the call has to return a result all the same.
    ParseResult missing = parseSourceFolder(dir.file("nowhere"));
    ASSERT_EQ(missing.diagnostics.size(), 1u);
    EXPECT_NE(missing.diagnostics[0].message.find("cannot read the source folder"),
              std::string::npos);
}

// The names T.txt and t.txt both match table T, so the second text passes the file name check and
// fails only because T is already in the dictionary.
TEST(DictSource, TheSameTableTwiceIsAFault) {
    Dictionary dict;
    std::vector<Diagnostic> diags;
    // Both calls share the dictionary and the list, which is how the second one can see the table
    // of the first.
    parseSourceText("table T\nfield A C 5\n", "T.txt", dict, diags);
    parseSourceText("table T\nfield A C 5\n", "t.txt", dict, diags);
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags[0].text(), "t.txt:1: table T is defined twice");
    // The first definition stays when the second is refused.
    EXPECT_EQ(dict.tables.size(), 1u);
}

}  // namespace
}  // namespace kb::tools::mkdict::test
