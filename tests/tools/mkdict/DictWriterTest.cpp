// The writer: the three dictionary tables read back row for row with the table layer and with
// an independent DBF reader, and a failed run leaves the previous files in place.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "MkdictTestSupport.h"
#include "platform/core/Error.h"
#include "platform/rdd/DbfTable.h"
#include "tools/mkdict/DictSchema.h"
#include "tools/mkdict/DictWriter.h"

namespace kb::tools::mkdict::test {
namespace {

namespace fs = std::filesystem;
using core::Value;

// Character fields of a DBF are filled up with blanks to their length, so the padding must go
// before a comparison with the source. Leading blanks stay, and a field of blanks only becomes an
// empty string.
std::string trimmed(const Value& v) {
    std::string s = v.asString();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The rows the writer must produce, one text line each, in file order.
std::vector<std::string> expectedFieldRows(const Dictionary& d) {
    std::vector<std::string> rows;
    for (const auto& t : d.tables) {
        // Positions start again at 1 in each table, as the increment comes before the use. The
        // first row of table POS thus begins with POS|1|.
        int pos = 0;
        // The chain starts with a std::string, so each + appends to it and the char f.type goes in
        // as its letter, not as a number.
        for (const auto& f : t.fields)
            rows.push_back(t.name + "|" + std::to_string(++pos) + "|" + f.name + "|" + f.type +
                           "|" + std::to_string(f.length) + "|" + std::to_string(f.decimals) + "|" +
                           f.caption + "|" + f.captionI);
    }
    return rows;
}

// Builds the tag rows in the same joined form. The letters T and F must agree with flag() and with
// what the Python script prints.
std::vector<std::string> expectedTagRows(const Dictionary& d) {
    std::vector<std::string> rows;
    for (const auto& t : d.tables) {
        int nr = 0;
        for (const auto& g : t.tags)
            rows.push_back(t.name + "|" + std::to_string(++nr) + "|" + g.name + "|" + g.key + "|" +
                           (g.descending ? "T" : "F") + "|" + g.condition + "|" +
                           (g.hidden ? "T" : "F") + "|" + g.descript);
    }
    return rows;
}

// Goes through long so that the text has no decimals: 3 gives "3" and not "3.000000", as
// std::to_string of a double would.
std::string num(const Value& v) {
    return std::to_string(static_cast<long>(v.asNumber()));
}
std::string flag(const Value& v) {
    return v.asLogical() ? "T" : "F";
}

// Gives each test its own empty folder, while the parsed source is shared by all of them.
class DictWriter : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test writes a faulty
    // dictionary.
    void SetUp() override { ASSERT_TRUE(shippedSource().ok()); }
    // Refers to the one parsed result of the program. A test that needs other content has to copy
    // it first, as AFailedRunLeavesThePreviousFiles does.
    const Dictionary& dict() { return shippedSource().dictionary; }
    TempDir dir;
};

// Joins the fields of each record into one line and compares whole lists, so a missing, extra or
// misplaced row fails as well as a wrong value.
TEST_F(DictWriter, TablesReadBackRowForRow) {
    WriteResult w = writeDictionary(dict(), dir.path().string());
    ASSERT_TRUE(w.ok) << (w.errors.empty() ? "" : w.errors.front());

    auto tables = rdd::DbfTable::open(dir.file("TABLES.DBF"), rdd::OpenMode{true, true});
    ASSERT_TRUE(tables);
    EXPECT_TRUE(tables->structure().sameAs(tablesSchema().structure));
    std::vector<std::string> got;
    // Stops at the end of the table or as soon as a move fails. A loop broken off early leaves
    // fewer rows and fails the comparison below.
    for (bool ok = tables->goTop(); ok && !tables->eof(); ok = tables->skip()) {
        got.push_back(
            trimmed(tables->fieldGet("XTABLE")) + "|" + num(tables->fieldGet("XPOS")) + "|" +
            trimmed(tables->fieldGet("XFIELDNAME")) + "|" +
            trimmed(tables->fieldGet("XFIELDTYPE")) + "|" + num(tables->fieldGet("XFIELDLEN")) +
            "|" + num(tables->fieldGet("XFIELDDEC")) + "|" + trimmed(tables->fieldGet("XCAPTION")) +
            "|" + trimmed(tables->fieldGet("XCAPTIONI")));
        // Checked here because XFIELDSPEC is not part of the joined row. The writer leaves it
        // blank in every row.
        EXPECT_EQ(trimmed(tables->fieldGet("XFIELDSPEC")), "");
    }
    EXPECT_EQ(got, expectedFieldRows(dict()));

    auto tags = rdd::DbfTable::open(dir.file("INDEXT.DBF"), rdd::OpenMode{true, true});
    ASSERT_TRUE(tags);
    EXPECT_TRUE(tags->structure().sameAs(indexTagSchema().structure));
    // The list is used again for the tags, so the field rows must go first.
    got.clear();
    for (bool ok = tags->goTop(); ok && !tags->eof(); ok = tags->skip())
        got.push_back(trimmed(tags->fieldGet("XTABLE")) + "|" + num(tags->fieldGet("XNR")) + "|" +
                      trimmed(tags->fieldGet("XORDER")) + "|" + trimmed(tags->fieldGet("XEXPR")) +
                      "|" + flag(tags->fieldGet("XDESC")) + "|" + trimmed(tags->fieldGet("XCOND")) +
                      "|" + flag(tags->fieldGet("XHIDDEN")) + "|" +
                      trimmed(tags->fieldGet("XDESCRIPT")));
    EXPECT_EQ(got, expectedTagRows(dict()));

    auto specs = rdd::DbfTable::open(dir.file("FIELDSPC.DBF"), rdd::OpenMode{true, true});
    ASSERT_TRUE(specs);
    // The field specification table is written with its structure but without rows.
    EXPECT_EQ(specs->recCount(), 0u);
    // At ten characters this name is as long as a DBF field name can be, so it would show a name
    // cut short.
    EXPECT_GT(specs->fieldPos("XLENGTHHEL"), 0);
    EXPECT_TRUE(specs->structure().sameAs(fieldSpecSchema().structure));

    // After a successful run the temporary file no longer exists under its own name.
    EXPECT_FALSE(fs::exists(dir.file(temporaryNameFor("TABLES.DBF"))));
}

// Runs a Python program on the written tables with Debian's dbf module; empty when the module
// is not there.
bool pythonDbfAvailable() {
    // Both the interpreter and the import are needed. The import is tried in a process of its own,
    // whose exit status 0 means that the module loaded.
    return fs::exists("/usr/bin/python3") &&
           std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
}

// Returns the output as lines without their line ends. Error output is mixed in, so a Python
// traceback reaches the caller as ordinary lines.
std::vector<std::string> runPython(const std::string& script, const std::string& arg) {
    // Script and argument stand between single quotes for the shell, so neither may contain a
    // single quote. This is why the script uses double quotes throughout.
    std::string cmd = "/usr/bin/python3 -c '" + script + "' '" + arg + "' 2>&1";
    std::vector<std::string> lines;
    FILE* p = ::popen(cmd.c_str(), "r");
    // When the process cannot be started the list is empty, and the row comparisons of the caller
    // fail.
    if (!p) return lines;
    std::string cur;
    char buf[4096];
    // Blocks are gathered into one string before it is split, so a line that crosses a block
    // border stays whole.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) cur.append(buf, n);
    ::pclose(p);
    size_t pos = 0;
    while (pos < cur.size()) {
        size_t nl = cur.find('\n', pos);
        // A last line without a line end runs to the end of the text. For "a\nb\n" the loop stops
        // at position 4 and gives two lines, with no empty third one.
        if (nl == std::string::npos) nl = cur.size();
        lines.push_back(cur.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

// Reading with foreign code catches a mistake that writer and table layer share and that would
// cancel out in the test above.
TEST_F(DictWriter, AnIndependentReaderSeesTheSameRows) {
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    ASSERT_TRUE(writeDictionary(dict(), dir.path().string()).ok);
    // Text fields come back padded; logicals as True/False; numbers as int.
    const std::string script =
        "import sys, dbf\n"
        "d = sys.argv[1]\n"
        "t = dbf.Table(d + \"/TABLES.DBF\", codepage=\"cp1252\"); t.open()\n"
        "for r in t:\n"
        "    print(\"F\", \"|\".join([r.xtable.rstrip(), str(int(r.xpos)), r.xfieldname.rstrip(), "
        "r.xfieldtype.rstrip(),"
        " str(int(r.xfieldlen)), str(int(r.xfielddec)), r.xcaption.rstrip(), "
        "r.xcaptioni.rstrip()]))\n"
        "t.close()\n"
        "t = dbf.Table(d + \"/INDEXT.DBF\", codepage=\"cp1252\"); t.open()\n"
        "for r in t:\n"
        "    print(\"T\", \"|\".join([r.xtable.rstrip(), str(int(r.xnr)), r.xorder.rstrip(), "
        "r.xexpr.rstrip(),"
        " \"T\" if r.xdesc else \"F\", r.xcond.rstrip(), \"T\" if r.xhidden else \"F\", "
        "r.xdescript.rstrip()]))\n"
        "t.close()\n"
        "t = dbf.Table(d + \"/FIELDSPC.DBF\"); t.open()\n"
        "print(\"S\", len(t), \"xlengthhel\" in t.field_names)\n"
        "t.close()\n";
    // The script marks its lines with F, T or S. The list for the rest receives the S line and
    // also any error text.
    std::vector<std::string> fieldRows, tagRows, other;
    for (const auto& line : runPython(script, dir.path().string())) {
        if (line.rfind("F ", 0) == 0)
            fieldRows.push_back(line.substr(2));
        else if (line.rfind("T ", 0) == 0)
            tagRows.push_back(line.substr(2));
        else
            other.push_back(line);
    }
    EXPECT_EQ(fieldRows, expectedFieldRows(dict()));
    EXPECT_EQ(tagRows, expectedTagRows(dict()));
    // A single line here proves that Python reported nothing besides the summary.
    ASSERT_EQ(other.size(), 1u) << (other.empty() ? "" : other.front());
    // No rows, and the ten-character field name is found. The module lists field names in lower
    // case.
    EXPECT_EQ(other[0], "S 0 True");
}

TEST_F(DictWriter, AFailedRunLeavesThePreviousFiles) {
    ASSERT_TRUE(writeDictionary(dict(), dir.path().string()).ok);
    auto size = [this](const char* f) { return fs::file_size(dir.file(f)); };
    const auto tablesBefore = size("TABLES.DBF");
    const auto indexBefore = size("INDEXT.DBF");

    // One more field means one more record in TABLES.DBF, so a file replaced by mistake would show
    // in its size.
    Dictionary bigger = dict();
    FieldDef extra;
    extra.name = "EXTRA";
    extra.length = 5;
    bigger.tables.front().fields.push_back(extra);
    // The last table cannot be written: a folder stands where its temporary file goes.
    fs::create_directory(dir.file(temporaryNameFor("INDEXT.DBF")));
    // The subfolder keeps the obstacle from being empty, so a plain remove of the temporary name
    // cannot clear it away.
    fs::create_directory(dir.file(temporaryNameFor("INDEXT.DBF")) + "/keep");
    WriteResult w = writeDictionary(bigger, dir.path().string());
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.errors.empty());
    // TABLES.DBF itself had nothing in its way. It must stay as it was because another table of
    // the same run failed.
    EXPECT_EQ(size("TABLES.DBF"), tablesBefore);
    EXPECT_EQ(size("INDEXT.DBF"), indexBefore);
    // The temporary files of the other two tables must be gone after the failure.
    EXPECT_FALSE(fs::exists(dir.file(temporaryNameFor("TABLES.DBF"))));
    EXPECT_FALSE(fs::exists(dir.file(temporaryNameFor("FIELDSPC.DBF"))));

    // With the obstacle gone the same dictionary can be written, which shows that the obstacle
    // caused the failure. The larger size then proves that the size checks above could have
    // noticed a replaced file.
    fs::remove_all(dir.file(temporaryNameFor("INDEXT.DBF")));
    ASSERT_TRUE(writeDictionary(bigger, dir.path().string()).ok);
    EXPECT_GT(size("TABLES.DBF"), tablesBefore);
}

TEST_F(DictWriter, CreatesAMissingTargetFolderAndReplacesAStaleIndex) {
    // Two levels are missing, so the writer has to create the parent folder as well.
    std::string target = dir.file("a/b");
    ASSERT_TRUE(writeDictionary(dict(), target).ok);
    EXPECT_TRUE(fs::exists(target + "/TABLES.DBF"));
    kb::test::spit(target + "/TABLES.CDX", "old index");
    ASSERT_TRUE(writeDictionary(dict(), target).ok);
    // The index written with the table replaces the stale one, and its tags seek the rows.
    auto tables = rdd::DbfTable::open(target + "/TABLES.DBF", rdd::OpenMode{true, true});
    ASSERT_TRUE(tables);
    ASSERT_TRUE(tables->setOrder("XTABLE"));
    // STR(XPOS,3) pads the position on the left, so that 2 sorts before 10. Without the padding
    // the text "10" would come before "2".
    EXPECT_EQ(tables->orderKey(-1), "XTABLE+STR(XPOS,3)");
    // The value is only the beginning of a key. A blank sorts before a letter, so the padded POS
    // comes before POSARB, and the seek stops at the first field of POS.
    EXPECT_TRUE(tables->seek(Value("POS")));
    EXPECT_EQ(trimmed(tables->fieldGet("XTABLE")), "POS");
    EXPECT_EQ(num(tables->fieldGet("XPOS")), "1");
    auto tags = rdd::DbfTable::open(target + "/INDEXT.DBF", rdd::OpenMode{true, true});
    // The pointer is tested first, so setOrder() is not called on a table that failed to open.
    ASSERT_TRUE(tags && tags->setOrder("XINDEXT"));
    EXPECT_TRUE(tags->seek(Value("POSARB")));
    auto specs = rdd::DbfTable::open(target + "/FIELDSPC.DBF", rdd::OpenMode{true, true});
    ASSERT_TRUE(specs && specs->setOrder("XFIELDSPC"));
    EXPECT_FALSE(fs::exists(target + "/~TABLES.CDX"));

    // A plain file stands where a folder is needed, so the path below it cannot be created.
    dir.put("file", "x");
    WriteResult w = writeDictionary(dict(), dir.file("file/sub"));
    EXPECT_FALSE(w.ok);
    ASSERT_FALSE(w.errors.empty());
    EXPECT_NE(w.errors.front().find("cannot create the folder"), std::string::npos);
}

}  // namespace
}  // namespace kb::tools::mkdict::test
