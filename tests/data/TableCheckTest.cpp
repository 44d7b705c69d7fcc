// The table check against the dictionary: creating a missing table, adapting one whose
// structure differs (and putting everything back when the move fails half-way), the tag
// comparison, free aliases and the retrying erase.

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "TestDictionary.h"
#include "data/DictDbServer.h"
#include "data/ServerInfo.h"
#include "data/TableCheck.h"
#include "platform/core/Runtime.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::data {
namespace {

using core::Value;
namespace fs = std::filesystem;

using Row = std::tuple<const char*, const char*, int, int>;

// Builds the nested array that DbfTable::create takes and structCompare reads: one inner array per
// field, holding name, type, length and decimals in that order.
Value structure(std::initializer_list<Row> rows) {
    core::Array a;
    for (const auto& [n, t, l, d] : rows)
        a.push_back(Value::array({Value(n), Value(t), Value(l), Value(d)}));
    return Value::array(std::move(a));
}

// The dictionary source of PEOPLE: NAME C10, NUM N 6 2, DAT D, and what `extra` adds.
std::string peopleSource(const std::string& fields, const std::string& tags) {
    // The parts are joined without separators, so each field and tag text has to end with its own
    // line break. Passing "" for the tags gives a table without any.
    return "table PEOPLE\ncaption 1 People\n" + fields + tags;
}
// Has to describe the same fields as kPeople below. If the two drift apart, the tests that expect
// an equal table would run into an adaptation.
const std::string kFields = "field NAME C 10\nfield NUM N 6 2\nfield DAT D 8\n";
// The same two tags that makeTable builds when asked, down to the descending flag and the
// condition of NUM.
const std::string kTags =
    "tag NAME\n key NAME\ntag NUM\n key STR(NUM,6,2)\n descending yes\n for NUM > 0\n";

// Gives each test its own data folder and dictionary folder and records the message boxes, debug
// lines and wait texts in place of showing them. ServerInfo::check() answers false when the tags
// still have to be built (table created, table adapted, tags differing) and true when there is
// nothing to reorganise, which includes an adaptation that failed.
class TableCheck : public ::testing::Test {
  protected:
    // The flag belongs to the runtime of the whole process, so the former value is kept and put
    // back in TearDown.
    void SetUp() override {
        hidden_ = core::runtime().deletedHidden;
        core::runtime().deletedHidden = true;
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the tables are closed
    // while the temporary folders still exist. Work areas and dictionary live outside the fixture
    // and would otherwise reach into the next test.
    void TearDown() override {
        dbserver::DbServer::workAreas().closeAll();
        dictForget();
        core::runtime().deletedHidden = hidden_;
    }

    // May be called again within one test to replace the source. The text goes to a folder of its
    // own, so tests can empty the data folder between cases without losing the dictionary.
    void dictionary(const std::string& source) {
        test::useDictionary({source}, dict.path().string());
    }

    std::string folder() const { return data.folder(); }
    std::string file(const std::string& n) const { return data.file(n); }

    // PEOPLE.DBF with the rows; the tags of the dictionary source when asked.
    void makeTable(const Value& s, const std::vector<std::vector<Value>>& rows, bool tags = false) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an incomplete table.
        ASSERT_TRUE(rdd::DbfTable::create(file("PEOPLE.DBF"), s));
        auto t = rdd::DbfTable::open(file("PEOPLE.DBF"), rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (const auto& r : rows) {
            ASSERT_TRUE(t->append());
            // Values go in by position, and fields count from 1. A nil value leaves the field as
            // append made it and keeps the place of those after it: in {"ANNA", 1.0, {}, "memo A"}
            // DAT stays empty and the memo goes to field 4.
            for (size_t i = 0; i < r.size(); ++i)
                if (!r[i].isNil()) {
                    ASSERT_TRUE(t->fieldPut(static_cast<int>(i) + 1, r[i]));
                }
        }
        EXPECT_TRUE(t->commit());
        if (tags) {
            // Key, condition and descending flag have to agree with kTags, because the check
            // compares each of them and one difference makes it answer false.
            rdd::OrderSpec byName{"NAME", "NAME", "", false, false, {}, 500};
            rdd::OrderSpec byNum{"NUM", "STR(NUM,6,2)", "NUM > 0", false, true, {}, 500};
            ASSERT_TRUE(t->createOrder(byName));
            ASSERT_TRUE(t->createOrder(byNum));
        }
        // Closed before the check runs, since adapting a table needs exclusive access to it.
        EXPECT_TRUE(t->close());
    }

    // Opens the file directly through the table layer and not through a work area, so a test sees
    // what is on disk after the check. The caller owns the table and closes it by letting it go.
    std::unique_ptr<rdd::DbfTable> openTable(const std::string& n = "PEOPLE.DBF") {
        return rdd::DbfTable::open(file(n), rdd::OpenMode{true, true});
    }

    // Reads the field from the first record to the end and leaves the table at end of file. Tests
    // index the result directly, so they rely on the table having at least that many records.
    static std::vector<Value> column(rdd::DbfTable& t, const char* field) {
        std::vector<Value> out;
        for (t.goTop(); !t.eof(); t.skip(1)) out.push_back(t.fieldGet(field));
        return out;
    }
    // The values as text, trailing blanks removed.
    static std::vector<std::string> texts(rdd::DbfTable& t, const char* field) {
        std::vector<std::string> out;
        for (const Value& v : column(t, field)) out.push_back(rTrim(v.toText()));
        return out;
    }

    test::ScopedRecordingServices rec;
    test::TempDir data;
    test::TempDir dict;
    // The runtime's deletedHidden as it was before the test.
    bool hidden_ = true;
};

// The table form of kFields. DAT has no decimals in the dictionary source and 0 here.
const Value kPeople = structure({{"NAME", "C", 10, 0}, {"NUM", "N", 6, 2}, {"DAT", "D", 8, 0}});

// The name is registered as "People" while the dictionary says PEOPLE: the lookup ignores case,
// but the message and the new file take the spelling that was passed.
TEST_F(TableCheck, MissingTableIsCreatedUnderTheNameAsPassedAndAsksForItsTags) {
    dictionary(peopleSource(kFields, kTags));
    ServerInfo info("People", "Leute", {}, Value(folder()));
    ASSERT_EQ(info.orders.size(), 2u);
    EXPECT_EQ(info.orders[1]->forCondition, "NUM > 0");
    EXPECT_TRUE(info.orders[1]->descending);

    // False although the creation succeeded: the new table has no index yet, and the caller is
    // told to build it.
    EXPECT_FALSE(info.check(Value()));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Anpassung");
    EXPECT_EQ(rec->boxes[0].text, "Datenbank erfolgreich angelegt:People!");
    auto t = openTable("People.DBF");
    ASSERT_TRUE(t);
    EXPECT_TRUE(structCompare(t->dbStruct(), kPeople));
}

// Structure and both tags agree, so the check has no reason to touch the table or to report
// anything.
TEST_F(TableCheck, EqualTableWithEveryTagPassesSilently) {
    dictionary(peopleSource(kFields, kTags));
    makeTable(kPeople, {{Value("ANNA"), Value(1.0)}}, true);
    // Registered in mixed case, found on disk and in the dictionary in upper case.
    ServerInfo info("People", "Leute", {}, Value(folder()));
    EXPECT_TRUE(info.check(Value()));
    EXPECT_TRUE(rec->boxes.empty());
    // Each tag difference writes a debug line, so an empty list shows that the tags were compared
    // and found equal.
    EXPECT_TRUE(rec->debugLines.empty());
    EXPECT_EQ(dbserver::DbServer::workAreas().areaOf("PEOPLE"), 0)
        << "the check closes what it opened";
}

// The two calls depend on their order: the first creates the file that the second finds equal. A
// fresh table asks for reorganisation even when the dictionary names no tags.
TEST_F(TableCheck, TableWithoutTagsPassesWhenEqualAndAsksForReorganisationWhenCreated) {
    dictionary(peopleSource(kFields, ""));
    ServerInfo info("PEOPLE", "Leute", {}, Value(folder()));
    EXPECT_FALSE(info.check(Value())) << "created";
    EXPECT_TRUE(info.check(Value())) << "equal, no tags";
}

TEST_F(TableCheck, MissingOrDifferentTagsAskForReorganisation) {
    // Each case departs from the table's tags in one point: a tag that is missing, another key,
    // another direction, a condition where the table has none, and a different condition. The
    // first still names two tags, as the table has, so it is CITY that cannot be found. The others
    // list just one tag, and the line names the difference in that tag, not the one the dictionary
    // leaves out.
    struct Case {
        const char* tags;
        const char* debugLine;
    } cases[] = {
        {"tag NAME\n key NAME\ntag CITY\n key NAME\n", "1, DBOI_NUMBER check failed"},
        {"tag NAME\n key UPPER(NAME)\n", "1, DBOI_EXPRESSION check failed:NAME->UPPER(NAME)."},
        {"tag NAME\n key NAME\n descending yes\n",
         "1, DBOI_EXPRESSION check failed on descending flag"},
        {"tag NAME\n key NAME\n for NUM > 0\n", "1, DBOI_ISCOND check failed"},
        {"tag NUM\n key STR(NUM,6,2)\n descending yes\n for NUM > 1\n",
         "1, DBOI_CONDITION check failed"},
    };
    // Built once for all cases, because differing tags alone do not change the table; they only
    // make the check answer false.
    makeTable(kPeople, {{Value("ANNA")}}, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags);
        rec->debugLines.clear();
        dictionary(peopleSource(kFields, c.tags));
        ServerInfo info("PEOPLE", "Leute", {}, Value(folder()));
        EXPECT_FALSE(info.check(Value()));
        // First the reason, then the line saying that the table failed.
        ASSERT_EQ(rec->debugLines.size(), 2u);
        EXPECT_EQ(rec->debugLines[0], c.debugLine);
        EXPECT_NE(rec->debugLines[1].find("failed the Check"), std::string::npos);
        EXPECT_TRUE(rec->boxes.empty());
    }
}

// The records are copied by field name into $$TEMP$$.DBF, the old table is renamed to PEOPLE.DBA,
// and the copy takes its place. A field without a counterpart in the old table stays blank.
TEST_F(TableCheck, AddedAndRemovedFieldsAdaptTheTableAndKeepTheOldOneAsBackup) {
    // The dictionary drops DAT and adds CITY; the old records keep NAME and NUM.
    dictionary(peopleSource("field NAME C 10\nfield NUM N 6 2\nfield CITY C 20\n", kTags));
    makeTable(kPeople,
              {{Value("ANNA"), Value(1.5), Value(core::Date::fromYmd(2020, 1, 2))},
               {Value("BERT"), Value(2.0)}},
              true);
    ServerInfo info("PEOPLE", "Leute", {}, Value(folder()));
    EXPECT_FALSE(info.check(Value()));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Datenbank erfolgreich angepaßt:PEOPLE!");

    auto t = openTable();
    ASSERT_TRUE(t);
    // Positions count from 1, so 0 means that the field does not exist.
    EXPECT_EQ(t->fieldPos("DAT"), 0);
    EXPECT_EQ(texts(*t, "NAME"), (std::vector<std::string>{"ANNA", "BERT"}));
    EXPECT_EQ(column(*t, "NUM")[0].asNumber(), 1.5);
    // A character field comes back at its full length, here 20 blanks for a field the old table
    // did not have.
    EXPECT_EQ(column(*t, "CITY")[1].asString(), std::string(20, ' '));
    EXPECT_FALSE(fs::exists(file("PEOPLE.CDX"))) << "the tags come with the reorganisation";
    EXPECT_FALSE(fs::exists(file("$$TEMP$$.DBF")));

    // The dropped field's values survive only here, so the backup has to keep the old structure as
    // well as the records.
    auto backup = openTable("PEOPLE.DBA");
    ASSERT_TRUE(backup);
    EXPECT_EQ(column(*backup, "DAT")[0].asDate(), core::Date::fromYmd(2020, 1, 2));
}

// Every field changes its type, and the three records mix values that convert, values that cannot
// and empty ones. Empty values do not count as a loss: DAT is empty twice and is still not named
// in the note.
TEST_F(TableCheck, ChangedFieldTypesAreConvertedAndALossIsReportedOnce) {
    // NAME C -> N, NUM N -> C, DAT D -> C, CODE C -> D, FLAG L -> C.
    dictionary(peopleSource(
        "field NAME N 8 2\nfield NUM C 4\nfield DAT C 8\nfield CODE D 8\nfield FLAG C 3\n", ""));
    const Value old = structure({{"NAME", "C", 10, 0},
                                 {"NUM", "N", 6, 2},
                                 {"DAT", "D", 8, 0},
                                 {"CODE", "C", 8, 0},
                                 {"FLAG", "L", 1, 0}});
    // Traced by column: "12.5" becomes 12.5 but "abc" becomes 0; 3.25 fits four places but 123.5
    // is cut to "123."; "20200229" becomes a date but "x" an empty one; a logical value has no
    // text form here, so true leaves blanks.
    makeTable(old, {{Value("12.5"), Value(3.25), Value(core::Date::fromYmd(2021, 12, 31)),
                     Value("20200229"), Value(true)},
                    {Value("abc"), Value(123.5), Value(core::Date()), Value("x"), Value(true)},
                    {Value(""), Value(0.5), Value(core::Date()), Value(""), Value(false)}});
    ServerInfo info("PEOPLE", "Leute", {}, Value(folder()));
    EXPECT_FALSE(info.check(Value()));

    auto t = openTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(column(*t, "NAME")[0].asNumber(), 12.5);
    EXPECT_EQ(column(*t, "NAME")[1].asNumber(), 0) << "not a number";
    EXPECT_EQ(column(*t, "NUM")[0].asString(), "3.25");
    EXPECT_EQ(column(*t, "NUM")[1].asString(), "123.") << "cut to the new length";
    EXPECT_EQ(column(*t, "DAT")[0].asString(), "20211231");
    EXPECT_EQ(column(*t, "CODE")[0].asDate(), core::Date::fromYmd(2020, 2, 29));
    EXPECT_TRUE(column(*t, "CODE")[1].asDate().empty());
    EXPECT_EQ(column(*t, "FLAG")[0].asString(), "   ");

    // One note for all records: NAME, NUM, CODE and FLAG lost something.
    ASSERT_EQ(rec->boxes.size(), 2u);
    // Names follow the field order and appear once each. FLAG is true in two records, yet is
    // listed a single time.
    EXPECT_EQ(rec->boxes[0].text,
              "Werte mit geändertem Feldtyp nicht übernommen: NAME, NUM, CODE, FLAG!");
    EXPECT_EQ(rec->boxes[1].text, "Datenbank erfolgreich angepaßt:PEOPLE!");
}

// The old table has no memo file, so the move has to cope with a .FPT that exists only on the new
// side: there is one to put in place but none to rename to .FPA.
TEST_F(TableCheck, ATableGainingItsFirstMemoFieldGetsItsMemoFile) {
    dictionary(peopleSource(kFields + "field NOTE M 10\n", ""));
    makeTable(kPeople, {{Value("ANNA")}});
    ServerInfo info("PEOPLE", "Leute", {}, Value(folder()));
    EXPECT_FALSE(info.check(Value()));
    EXPECT_TRUE(fs::exists(file("PEOPLE.FPT")));
    EXPECT_FALSE(fs::exists(file("PEOPLE.FPA"))) << "nothing to back up";
    EXPECT_FALSE(fs::exists(file("$$TEMP$$.FPT")));
    // Opened for writing, unlike openTable(), because the text written and read back proves that
    // the memo file belongs to the table and can be used.
    auto t = rdd::DbfTable::open(file("PEOPLE.DBF"), rdd::OpenMode{false, false});
    ASSERT_TRUE(t);
    t->goTop();
    ASSERT_TRUE(t->fieldPut("NOTE", Value("line 1\r\nline 2")));
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(t->fieldGet("NOTE").asString(), "line 1\r\nline 2");
}

// Makes one step of the exchange fail per case and expects the old table, its memos and its index
// back under their own names.
TEST_F(TableCheck, AFailingMoveBringsTheOldTableBackComplete) {
    const Value old = structure(
        {{"NAME", "C", 10, 0}, {"NUM", "N", 6, 2}, {"DAT", "D", 8, 0}, {"NOTE", "M", 10, 0}});
    // Covers both files of the old table on their way to the backup names, both files of the copy
    // on their way into place, and the erasing of the old index.
    struct Case {
        const char* from;
        const char* to;  // "" : the erase of `from` fails
    } cases[] = {
        {"PEOPLE.DBF", "PEOPLE.DBA"},
        {"PEOPLE.FPT", "PEOPLE.FPA"},
        {"$$TEMP$$.DBF", "PEOPLE.DBF"},
        {"$$TEMP$$.FPT", "PEOPLE.FPT"},
        {"PEOPLE.CDX", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        // Every case starts from an empty folder, so a backup or temporary file of the case before
        // cannot influence it.
        for (const auto& e : fs::directory_iterator(data.path())) fs::remove(e.path());
        rec->boxes.clear();
        // CITY is what differs and forces the adaptation. NOTE is in both structures, so old and
        // new side each have a memo file to move.
        dictionary(peopleSource(kFields + "field NOTE M 10\nfield CITY C 5\n", kTags));
        makeTable(old,
                  {{Value("ANNA"), Value(1.0), {}, Value("memo A")},
                   {Value("BERT"), Value(2.0), {}, Value("memo B")}},
                  true);
        const std::string from = file(c.from);
        const std::string to = *c.to ? file(c.to) : std::string();
        auto real = systemFileOperations();
        int pauses = 0;
        FileOperations ops;
        // Only this exact pair of names fails. The way back, such as PEOPLE.DBA to PEOPLE.DBF, is
        // another pair and goes through to the real rename; without that the old table could not
        // be restored.
        ops.rename = [&](const std::string& a, const std::string& b) {
            return !(a == from && b == to) && real.rename(a, b);
        };
        // Refuses only in the case with an empty target; in the rename cases every erase is
        // carried out.
        ops.erase = [&](const std::string& a) {
            return !(to.empty() && a == from) && real.erase(a);
        };
        // Counts without waiting, which keeps the retries fast and makes them countable.
        ops.pause = [&](std::chrono::milliseconds) { ++pauses; };
        // Declared after everything the functions refer to, so the replacement ends first when the
        // loop body is left.
        ScopedFileOperations scoped(ops);

        ServerInfo info("PEOPLE", "Leute", {}, Value(folder()));
        EXPECT_TRUE(info.check(Value())) << "a failed adaptation is not reorganised";
        // Each failed attempt is followed by one pause, so 20 means one operation tried 20 times.
        // A higher number would show that a step of the way back had to be retried too.
        EXPECT_EQ(pauses, 20) << "one failing operation, retried";
        ASSERT_FALSE(rec->boxes.empty());
        // The last box is the one that counts, since others may have been shown before the
        // failure.
        const std::string shown = rec->boxes.back().text;
        EXPECT_EQ(shown, to.empty()
                             ? "Fehler beim Löschen der Datei " + from + "!"
                             : "Fehler beim Umbenennen der Datei " + from + " nach " + to + "!");

        auto t = rdd::DbfTable::open(file("PEOPLE.DBF"), rdd::OpenMode{true, true});
        ASSERT_TRUE(t);
        EXPECT_TRUE(structCompare(t->dbStruct(), old));
        EXPECT_EQ(texts(*t, "NOTE"), (std::vector<std::string>{"memo A", "memo B"}));
        // An erase cannot be taken back as a rename can, so the index has to survive until the
        // renames have succeeded.
        EXPECT_EQ(t->orderCount(), 2) << "the old index is still there";
        EXPECT_FALSE(fs::exists(file("PEOPLE.DBA")));
        // Handles still open could keep the next round from emptying the folder.
        EXPECT_TRUE(t->close());
        dbserver::DbServer::workAreas().closeAll();
    }
}

// A second handle on the same file holds the file lock during the check, as another workstation
// would. The check has to give up before it makes a temporary copy.
TEST_F(TableCheck, ALockHeldElsewhereLeavesTheTableUntouched) {
    dictionary(peopleSource(kFields + "field CITY C 5\n", ""));
    makeTable(kPeople, {{Value("ANNA")}});
    auto other = rdd::DbfTable::open(file("PEOPLE.DBF"), rdd::OpenMode{true, false});
    ASSERT_TRUE(other && other->fLock());
    // Called directly to see the CheckResult itself; ServerInfo::check() passes on only a bool.
    EXPECT_EQ(dbfCheck(Value(), folder(), "PEOPLE", Value::array()), CheckResult::Error);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Kann Datenbank nicht aktualisieren - kein exklusiver Zugriff!");
    EXPECT_FALSE(fs::exists(file("$$TEMP$$.DBF")));
    EXPECT_TRUE(structCompare(other->dbStruct(), kPeople));
}

// Failures before the copy is placed: each shows its message, answers Error and leaves the
// table as it was.
TEST_F(TableCheck, AFailureBeforeTheMoveLeavesTheTableAsItWas) {
    // The three cases are a table unknown to the dictionary, a leftover temporary memo file that
    // cannot be erased, and an old backup that cannot be erased. "{}" in a text stands for the
    // data folder, which is known only at run time.
    struct Case {
        const char* table;
        const char* stuck;  // a file whose erasure fails ("": none)
        std::vector<std::string> boxes;
    } cases[] = {
        {"NOBODY",
         "",
         {"Tabelle in Dictionary nicht gefunden:NOBODY!",
          "Fehler beim Erstellen der Datenbank NOBODY!"}},
        {"PEOPLE", "$$TEMP$$.FPT", {"Fehler beim Löschen der Datei {}$$TEMP$$.FPT!"}},
        {"PEOPLE", "PEOPLE.DBA", {"Fehler beim Löschen der Datei {}PEOPLE.DBA!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table + std::string(" ") + c.stuck);
        for (const auto& e : fs::directory_iterator(data.path())) fs::remove(e.path());
        rec->boxes.clear();
        dictionary(peopleSource(kFields + "field CITY C 5\n", ""));
        makeTable(kPeople, {{Value("ANNA")}});
        const std::string stuck = *c.stuck ? data.put(c.stuck, "stuck") : std::string();
        auto real = systemFileOperations();
        FileOperations ops;
        // Every erase but that of the stuck file is real, so the check can still clear away its
        // own temporary files.
        ops.erase = [&](const std::string& f) { return f != stuck && real.erase(f); };
        ops.rename = real.rename;
        ops.pause = [](std::chrono::milliseconds) {};
        ScopedFileOperations scoped(ops);

        EXPECT_EQ(dbfCheck(Value(), folder(), c.table, Value::array()), CheckResult::Error);
        // Stops the test on a different number of boxes, which keeps the index in the loop below
        // within range.
        ASSERT_EQ(rec->boxes.size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            std::string expected = c.boxes[i];
            // Folder and file name are joined without a separator, so folder() has to end with
            // one: "{}PEOPLE.DBA" becomes the full path that the message shows.
            if (const size_t at = expected.find("{}"); at != std::string::npos)
                expected.replace(at, 2, folder());
            EXPECT_EQ(rec->boxes[i].text, expected);
        }
        auto t = openTable();
        ASSERT_TRUE(t);
        // PEOPLE is examined in the NOBODY case too: a failed creation of one table must not
        // affect another.
        EXPECT_TRUE(structCompare(t->dbStruct(), kPeople));
        EXPECT_EQ(texts(*t, "NAME"), std::vector<std::string>{"ANNA"});
        EXPECT_TRUE(t->close());
        dbserver::DbServer::workAreas().closeAll();
    }
}

// A file already under the target name is moved to .BAK before the new table is created. The
// dictionary finds "people" in lower case, and the message gives an unknown name in upper case.
TEST_F(TableCheck, CreationFromTheDictionaryNeverOverwrites) {
    dictionary(peopleSource(kFields, ""));
    // Not a valid table on purpose: the old file has to be kept byte for byte whatever it
    // contains.
    data.put("PEOPLE.DBF", "old bytes");
    EXPECT_TRUE(dictDbFileCreate(nullptr, file("PEOPLE.DBF"), "people", Value::array()));
    EXPECT_EQ(test::slurp(file("PEOPLE.BAK")), "old bytes");
    EXPECT_TRUE(structCompare(openTable()->dbStruct(), kPeople));

    EXPECT_FALSE(dictDbFileCreate(nullptr, file("NOBODY.DBF"), "Nobody", Value::array()));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Tabelle in Dictionary nicht gefunden:NOBODY!");
    // The box belongs to the window passed as first argument, here none.
    EXPECT_EQ(rec->boxes[0].owner, nullptr);
    EXPECT_FALSE(fs::exists(file("NOBODY.DBF")));
}

// Text n of the progress reports n * 10 records, and text 0 announces the start. With 1500 records
// this makes 1 + 150 texts.
TEST_F(TableCheck, CopyProgressCountsRecordsAndPercent) {
    const Value s = structure({{"NAME", "C", 10, 0}});
    ASSERT_TRUE(rdd::DbfTable::create(file("SRC.DBF"), s));
    ASSERT_TRUE(rdd::DbfTable::create(file("DST.DBF"), s));
    {
        // The inner scope closes this handle before the work areas open the same file.
        auto t = rdd::DbfTable::open(file("SRC.DBF"), rdd::OpenMode{false, false});
        for (int i = 0; i < 1500; ++i) ASSERT_TRUE(t->append());
        EXPECT_TRUE(t->commit());
    }
    auto& areas = dbserver::DbServer::workAreas();
    int q = areas.open(file("SRC.DBF"), rdd::OpenMode{true, false}, "SRC");
    int z = areas.open(file("DST.DBF"), rdd::OpenMode{true, false}, "DST");
    // The copy receives both areas by number and has to leave the selection as it found it, which
    // is checked afterwards.
    areas.select(q);
    ASSERT_TRUE(dbServerCopy(Value(), q, z));
    EXPECT_EQ(areas.selected(), q);
    EXPECT_EQ(areas.table(z)->recCount(), 1500u);
    ASSERT_EQ(rec->waitTexts.size(), 151u) << "the first text, then every 10 records";
    EXPECT_EQ(rec->waitTexts[0], "Starte Kopieren...");
    // The percentage is cut, not rounded: 10 of 1500 is 0.67 and shows as 0%.
    EXPECT_EQ(rec->waitTexts[1], "10 Sätze von 1500 kopiert (0%)...");
    EXPECT_EQ(rec->waitTexts[75], "750 Sätze von 1500 kopiert (50%)...");
    EXPECT_EQ(rec->waitTexts[150], "1500 Sätze von 1500 kopiert (100%)...");
}

// A number another program wrote so that it reads larger than its field holds ("1e5" in a field
// of three places) is named as not carried over; the copy goes on with the other values.
TEST_F(TableCheck, ACopyNamesANumberItsFieldCannotHoldAndKeepsTheRest) {
    const Value s = structure({{"NAME", "C", 5, 0}, {"NUM", "N", 3, 0}});
    ASSERT_TRUE(rdd::DbfTable::create(file("SRC.DBF"), s));
    ASSERT_TRUE(rdd::DbfTable::create(file("DST.DBF"), s));
    {
        auto t = rdd::DbfTable::open(file("SRC.DBF"), rdd::OpenMode{false, false});
        for (const char* name : {"Anna", "Berta"}) {
            ASSERT_TRUE(t->append());
            ASSERT_TRUE(t->fieldPut(1, Value(name)));
            ASSERT_TRUE(t->fieldPut(2, Value(12)));
        }
        // Closed first, so that the records are on disk before the file is read as bytes.
        ASSERT_TRUE(t->close());
    }
    std::string bytes = test::slurp(file("SRC.DBF"));
    const size_t at = bytes.find("Berta 12");
    ASSERT_NE(at, std::string::npos);
    // A record holds its fields at fixed places, NAME in 5 bytes and then NUM in 3. The bytes "
    // 12" behind "Berta" are replaced by three others, so nothing else in the file shifts. Read as
    // a number, 1e5 is 100000 and needs six places.
    bytes.replace(at + 5, 3, "1e5");
    test::spit(file("SRC.DBF"), bytes);
    auto& areas = dbserver::DbServer::workAreas();
    int q = areas.open(file("SRC.DBF"), rdd::OpenMode{true, false}, "SRC");
    int z = areas.open(file("DST.DBF"), rdd::OpenMode{true, false}, "DST");
    areas.select(q);
    ASSERT_TRUE(dbServerCopy(Value(), q, z));
    rdd::DbfTable* copy = areas.table(z);
    ASSERT_EQ(copy->recCount(), 2u);
    ASSERT_TRUE(copy->goTo(1));
    // The first character is the deletion mark, blank for a live record; then come "Anna " and "
    // 12".
    EXPECT_EQ(copy->record(), " Anna  12");
    ASSERT_TRUE(copy->goTo(2));
    // The number that does not fit leaves its field blank, not 0 or a shortened number, and the
    // name beside it is still copied.
    EXPECT_EQ(copy->record(), " Berta   ");
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_NE(rec->boxes[0].text.find("NUM"), std::string::npos) << rec->boxes[0].text;
}

// A taken alias is cut to six letters before the counter is added, so "PEOPLEX" becomes
// "PEOPLE_1", eight characters long. The counter rises until an alias is free.
TEST_F(TableCheck, FreeAliasOfASevenLetterName) {
    dictionary(peopleSource(kFields, ""));
    makeTable(kPeople, {});
    auto& areas = dbserver::DbServer::workAreas();
    EXPECT_EQ(getFreeAlias("PEOPLEX"), "PEOPLEX");
    // The area stays open until TearDown, which is what keeps the alias taken for the next call.
    ASSERT_TRUE(areas.open(file("PEOPLE.DBF"), rdd::OpenMode{true, true}, "PEOPLEX"));
    EXPECT_EQ(getFreeAlias("PEOPLEX"), "PEOPLE_1");
    ASSERT_TRUE(areas.open(file("PEOPLE.DBF"), rdd::OpenMode{true, true}, "PEOPLE_1"));
    EXPECT_EQ(getFreeAlias("PEOPLEX"), "PEOPLE_2");
}

// Blanks behind a name do not count, but its case does, and so do the order and the number of
// fields.
TEST_F(TableCheck, StructuresCompareByNameTypeLengthAndDecimals) {
    const Value base = structure({{"NAME", "C", 10, 0}, {"NUM", "N", 6, 2}});
    EXPECT_TRUE(structCompare(base, structure({{"NAME      ", "C", 10, 0}, {"NUM", "N", 6, 2}})));
    EXPECT_FALSE(structCompare(base, structure({{"name", "C", 10, 0}, {"NUM", "N", 6, 2}})));
    EXPECT_FALSE(structCompare(base, structure({{"NAME", "C", 11, 0}, {"NUM", "N", 6, 2}})));
    EXPECT_FALSE(structCompare(base, structure({{"NAME", "C", 10, 0}, {"NUM", "N", 6, 1}})));
    EXPECT_FALSE(structCompare(base, structure({{"NUM", "N", 6, 2}, {"NAME", "C", 10, 0}})));
    EXPECT_FALSE(structCompare(base, structure({{"NAME", "C", 10, 0}})));
}

// The erase always refuses, so the counters show exactly how often fEraseSafe tries and waits. Its
// arguments are the file, the number of attempts and the pause in milliseconds.
TEST_F(TableCheck, EraseWithRetries) {
    int erases = 0, pauses = 0;
    FileOperations ops;
    ops.erase = [&](const std::string&) {
        ++erases;
        return false;
    };
    ops.pause = [&](std::chrono::milliseconds ms) {
        ++pauses;
        EXPECT_EQ(ms.count(), 1);
    };
    ScopedFileOperations scoped(ops);

    // True means that the file is not there afterwards, so a missing file is a success from the
    // start.
    EXPECT_TRUE(fEraseSafe(file("NONE.DBF"), 20, 1));
    EXPECT_EQ(erases + pauses, 0) << "a missing file needs no attempt";

    const std::string f = data.put("X.DBF", "x");
    EXPECT_FALSE(fEraseSafe(f, 0, 1));
    EXPECT_EQ(erases, 1) << "0 attempts count as 1";
    EXPECT_EQ(pauses, 1) << "a pause also after the last attempt";
    // Reset so that the next counts stand for the second call alone: 3 attempts give 3 erases and
    // 3 pauses.
    erases = pauses = 0;
    EXPECT_FALSE(fEraseSafe(f, 3, 1));
    EXPECT_EQ(erases, 3);
    EXPECT_EQ(pauses, 3);
    EXPECT_TRUE(fs::exists(f));
}

}  // namespace
}  // namespace kb::data
