// The reorganisation of a table: live records into a fresh file, the fresh file swapped into
// place, every tag of the dictionary built anew; and what stays on disk when a step fails.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestDictionary.h"
#include "data/DictDbServer.h"
#include "data/ServerInfo.h"
#include "data/TableCheck.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/Runtime.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::data {

// Stands for a window that owns the boxes of a copy.
class BoxHolder : public core::Object {
    KB_OBJECT(BoxHolder)
  public:
    // Answers the window that a message box should belong to; copyDb gets only the holder and has
    // to ask it for the window.
    core::Value owner() { return core::Value(window); }
    // Kept as a member so that a test can compare the owner of a recorded box with this very
    // object.
    core::ObjectPtr window = std::make_shared<core::Object>();
};
// Registers the method under the name OWNER, through which code that does not know this C++ type
// can call it.
KB_DEFINE_CLASS(BoxHolder, core::Object, KB_METHOD_AS(BoxHolder, "OWNER", owner))

namespace {

using core::Value;
namespace fs = std::filesystem;

// The three tags cover a plain key, a descending one and one with a condition. For the live
// records A1, A3 and A5, NUM gives A5, A3, A1, and BIG drops A1 because its NUM is not above 2.
const char* kItems =
    "table ITEMS\ncaption 1 Artikel\n"
    "field NAME C 10\nfield NUM N 4 0\nfield NOTE M 10\n"
    "tag NAME\n key NAME\n"
    "tag NUM\n key STR(NUM,4)\n descending yes\n"
    "tag BIG\n key NAME\n for NUM > 2\n";
// Has neither a memo field nor a tag, so its reorganisation must leave no memo file and no index
// file.
const char* kPlain = "table PLAIN\ncaption 2 Einfach\nfield NAME C 10\n";

// Runs ServerInfo on real files in one temporary folder, with the dictionary in a second one.
// Tests prepare a table, call reorg and then judge the files by opening them again, the messages
// by the boxes in rec.
class Reorg : public ::testing::Test {
  protected:
    void SetUp() override {
        // The switch belongs to the whole process, so its old value is kept for TearDown. It is on
        // during the tests because a copy takes only the visible records.
        hidden_ = core::runtime().deletedHidden;
        core::runtime().deletedHidden = true;
        test::useDictionary({kItems, kPlain}, dict.path().string());
    }
    void TearDown() override {
        // Work areas that a test left open are closed while the folders still exist; the members
        // holding the folders are destroyed only after TearDown.
        dbserver::DbServer::workAreas().closeAll();
        dictForget();
        core::runtime().deletedHidden = hidden_;
    }

    std::string folder() const { return data.folder(); }
    std::string file(const std::string& n) const { return data.file(n); }

    // ITEMS with A1..A5 (NUM 1..5, NOTE "note n"), records 2 and 4 deleted, and the old
    // index with one tag "STALE".
    void makeItems() {
        const std::string path = file("ITEMS.DBF");
        Value s = Value::array({Value::array({Value("NAME"), Value("C"), Value(10), Value(0)}),
                                Value::array({Value("NUM"), Value("N"), Value(4), Value(0)}),
                                Value::array({Value("NOTE"), Value("M"), Value(10), Value(0)})});
        ASSERT_TRUE(rdd::DbfTable::create(path, s));
        auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NAME", Value("A" + std::to_string(i))));
            EXPECT_TRUE(t->fieldPut("NUM", Value(i)));
            EXPECT_TRUE(t->fieldPut("NOTE", Value("note " + std::to_string(i))));
            // The mark is set after the fields are filled, so A2 and A4 still carry their names
            // and show up in names() until a reorganisation really removes them.
            if (i % 2 == 0) {
                EXPECT_TRUE(t->deleteRecord());
            }
        }
        EXPECT_TRUE(t->commit());
        ASSERT_TRUE(t->createOrder(rdd::OrderSpec{"STALE", "NAME", "", false, false, {}, 500}));
        EXPECT_TRUE(t->close());
    }

    std::unique_ptr<rdd::DbfTable> openItems() {
        return rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{true, true});
    }

    // NAME in the order given (0: natural order), deleted records included.
    static std::vector<std::string> names(rdd::DbfTable& t, int order = 0) {
        // Hiding is switched off for the walk, so a deleted record that was merely carried along
        // would appear in the list. The old setting is put back before returning.
        bool hidden = core::runtime().deletedHidden;
        core::runtime().deletedHidden = false;
        t.setOrder(order);
        std::vector<std::string> out;
        // NAME is a field of 10 characters, so the padding is cut off before the comparison.
        for (t.goTop(); !t.eof(); t.skip(1)) out.push_back(rTrim(t.fieldGet("NAME").asString()));
        core::runtime().deletedHidden = hidden;
        return out;
    }

    // Lists what an unfinished swap would leave: the ZZPACZZ_ files are the fresh copy, DBP and
    // FPP the old table and memo renamed aside. An empty result means that the swap was completed
    // or fully undone.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const char* n : {"ZZPACZZ_ITEMS.DBF", "ZZPACZZ_ITEMS.FPT", "ITEMS.DBP", "ITEMS.FPP"})
            if (fs::exists(file(n))) out.push_back(n);
        return out;
    }

    test::ScopedRecordingServices rec;
    test::TempDir data;
    test::TempDir dict;
    bool hidden_ = true;
};

TEST_F(Reorg, RemovesDeletedRecordsAndBuildsEveryTagOfTheDictionary) {
    makeItems();
    ServerInfo info("Items", "Artikel", {}, Value(folder()));
    auto wait = rec->openWaitBox(nullptr, "", "");
    // Drops whatever opening the box recorded, so that only the texts of the reorganisation are
    // compared.
    rec->waitTexts.clear();
    EXPECT_TRUE(info.reorg(Value(), wait.get()));
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_EQ(rec->waitTexts,
              (std::vector<std::string>{
                  "Optimiere Artikel...", "Erstelle Index NAME für Artikel...",
                  "Erstelle Index NUM für Artikel...", "Erstelle Index BIG für Artikel..."}));
    EXPECT_GE(rec->processEventsCalls, 3) << "after the copy, while building, at the end";
    EXPECT_TRUE(leftovers().empty());

    auto t = openItems();
    ASSERT_TRUE(t);
    // Five records less the deleted 2 and 4.
    EXPECT_EQ(t->recCount(), 3u);
    EXPECT_EQ(names(*t), (std::vector<std::string>{"A1", "A3", "A5"}));
    // Record 2 is now the former record 3, so its memo must have moved along with it.
    t->goTo(2);
    EXPECT_EQ(t->fieldGet("NOTE").asString(), "note 3");
    ASSERT_EQ(t->orderCount(), 3);
    // An unknown tag has the number 0. Since names() takes 0 as the natural order, the count of
    // tags is asserted before the orders are read.
    EXPECT_EQ(t->orderNumber("STALE"), 0) << "the old index is gone";
    EXPECT_EQ(names(*t, t->orderNumber("NUM")), (std::vector<std::string>{"A5", "A3", "A1"}));
    EXPECT_EQ(names(*t, t->orderNumber("BIG")), (std::vector<std::string>{"A3", "A5"}));
    EXPECT_TRUE(t->close());

    EXPECT_TRUE(info.check(Value())) << "equal to the dictionary with every tag";
}

TEST_F(Reorg, AnAdaptedTableIsWholeAgainAfterItsReorganisation) {
    // The dictionary has NOTE and the tags; the old table lacks NOTE.
    {
        // The table handle ends with this block; a reorganisation needs the table exclusively and
        // would fail on one still open.
        Value s = Value::array({Value::array({Value("NAME"), Value("C"), Value(10), Value(0)}),
                                Value::array({Value("NUM"), Value("N"), Value(4), Value(0)})});
        ASSERT_TRUE(rdd::DbfTable::create(file("ITEMS.DBF"), s));
        auto t = rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{false, false});
        ASSERT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut("NAME", Value("ZED")));
        EXPECT_TRUE(t->commit());
    }
    ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
    EXPECT_FALSE(info.check(Value()));
    EXPECT_TRUE(info.reorg(Value()));
    EXPECT_TRUE(info.check(Value()));
    auto t = openItems();
    EXPECT_EQ(names(*t), std::vector<std::string>{"ZED"});
}

TEST_F(Reorg, ALeftoverCopyIsErasedFirst) {
    makeItems();
    // The contents are no valid table or memo, so the run can succeed only by replacing both
    // files.
    data.put("ZZPACZZ_ITEMS.DBF", "half a copy");
    data.put("ZZPACZZ_ITEMS.FPT", "half a memo");
    ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
    EXPECT_TRUE(info.reorg(Value()));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(names(*openItems()), (std::vector<std::string>{"A1", "A3", "A5"}));
}

TEST_F(Reorg, ALeftoverCopyThatCannotBeErasedStopsTheRun) {
    makeItems();
    const std::string stale = data.put("ZZPACZZ_ITEMS.DBF", "half a copy");
    FileOperations ops;
    ops.erase = [](const std::string&) { return false; };
    // Retries wait between attempts; an empty pause lets the test run through them at once.
    ops.pause = [](std::chrono::milliseconds) {};
    ScopedFileOperations scoped(ops);
    ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
    EXPECT_FALSE(info.reorg(Value()));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Fehler beim Löschen der Datei " + stale + "!");
    // All five records, the deleted ones included: the run stopped before touching the table.
    EXPECT_EQ(openItems()->recCount(), 5u);
}

TEST_F(Reorg, ATableWithoutTagsOrMemoEndsWithoutAnIndex) {
    {
        Value s = Value::array({Value::array({Value("NAME"), Value("C"), Value(10), Value(0)})});
        ASSERT_TRUE(rdd::DbfTable::create(file("PLAIN.DBF"), s));
        auto t = rdd::DbfTable::open(file("PLAIN.DBF"), rdd::OpenMode{false, false});
        ASSERT_TRUE(t->append() && t->append());
        // Deletes the record appended last, so one of the two remains.
        EXPECT_TRUE(t->deleteRecord());
        EXPECT_TRUE(t->commit());
    }
    ServerInfo info("PLAIN", "Einfach", {}, Value(folder()));
    EXPECT_TRUE(info.orders.empty());
    EXPECT_TRUE(info.reorg(Value()));
    EXPECT_FALSE(fs::exists(file("PLAIN.CDX")));
    EXPECT_FALSE(fs::exists(file("PLAIN.FPT")));
    EXPECT_EQ(rdd::DbfTable::open(file("PLAIN.DBF"), rdd::OpenMode{true, true})->recCount(), 1u);
}

TEST_F(Reorg, AFailingTagIsReportedAndTheOthersAreStillBuilt) {
    makeItems();
    ServerInfo info("Items", "Artikel", {}, Value(folder()));
    // Places BAD second, between NAME and NUM. NUM and BIG come after it, so their presence below
    // shows that the run went on past the failure.
    info.orders.insert(info.orders.begin() + 1,
                       std::make_shared<OrderInfo>(Value("BAD"), Value("NOSUCH +")));
    // Answers false to the error raised by the unusable key, so the failure reaches the user only
    // through the reorganisation's own box.
    core::ErrorHandlerScope quiet([](core::Error&) { return Value(false); });
    EXPECT_FALSE(info.reorg(Value()));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Fehler beim Erstellen des Orders BAD/Items");
    auto t = openItems();
    EXPECT_EQ(t->orderCount(), 3);
    EXPECT_EQ(t->orderNumber("BAD"), 0);
    EXPECT_GT(t->orderNumber("BIG"), 0);
}

TEST_F(Reorg, ATableHeldByAnotherWorkstationStaysUntouched) {
    makeItems();
    // This handle stays open during the call and so prevents the exclusive opening.
    auto other = rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{true, true});
    ASSERT_TRUE(other);
    ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
    EXPECT_FALSE(info.reorg(Value()));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Fehler beim exklusiven Öffnen von " + folder() + "ITEMS.DBF");
    EXPECT_TRUE(leftovers().empty());
    // The old index is still there, so nothing was rebuilt.
    EXPECT_EQ(other->orderNumber("STALE"), 1);
}

// Lets one step of the swap fail per case: setting the old files aside, moving the fresh ones in,
// erasing the old index. In the last case the return of ITEMS.DBP fails as well.
TEST_F(Reorg, AFailingSwapPutsTheOldFilesBack) {
    struct Case {
        const char* from;
        const char* to;      // "" : the erase of `from` fails
        bool rollbackFails;  // the way back fails too
    } cases[] = {
        {"ITEMS.DBF", "ITEMS.DBP", false},
        {"ITEMS.FPT", "ITEMS.FPP", false},
        {"ZZPACZZ_ITEMS.DBF", "ITEMS.DBF", false},
        {"ZZPACZZ_ITEMS.FPT", "ITEMS.FPT", false},
        {"ITEMS.CDX", "", false},
        {"ZZPACZZ_ITEMS.DBF", "ITEMS.DBF", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + (c.rollbackFails ? " no way back" : ""));
        // Each case starts from an empty folder, as the files of the one before would otherwise
        // count as its own.
        for (const auto& e : fs::directory_iterator(data.path())) fs::remove(e.path());
        rec->boxes.clear();
        makeItems();
        const std::string from = file(c.from);
        const std::string to = *c.to ? file(c.to) : std::string();
        // Fetched before the replacements are installed, so that the hooks can pass on the calls
        // which are meant to succeed.
        auto real = systemFileOperations();
        int pauses = 0;
        FileOperations ops;
        ops.rename = [&](const std::string& a, const std::string& b) -> bool {
            // Only this exact pair fails. The way back uses the opposite direction and goes
            // through.
            if (a == from && b == to) return false;
            // Blocks the return of the table alone; the memo file can still be renamed back.
            if (c.rollbackFails && a == file("ITEMS.DBP")) return false;
            return real.rename(a, b);
        };
        ops.erase = [&](const std::string& a) {
            // Refuses only the file of a case with an empty target, here ITEMS.CDX; other files
            // are really erased.
            return !(to.empty() && a == from) && real.erase(a);
        };
        ops.pause = [&](std::chrono::milliseconds) { ++pauses; };
        ScopedFileOperations scoped(ops);

        ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
        EXPECT_FALSE(info.reorg(Value()));
        // A step that keeps failing pauses after each of its 200 attempts and 9 times between
        // passes, 209 in all. With the way back failing too it is 418.
        EXPECT_EQ(pauses, (c.rollbackFails ? 2 : 1) * (10 * 20 + 9)) << "10 passes of 20 attempts";
        ASSERT_FALSE(rec->boxes.empty());
        EXPECT_EQ(rec->boxes[0].text,
                  to.empty() ? "Fehler beim Löschen der Datei " + from + "!"
                             : "Fehler beim Umbenennen der Datei " + from + " nach " + to + "!");

        // When the way back fails, the old records remain under the name they were set aside with.
        const std::string table = c.rollbackFails ? "ITEMS.DBP" : "ITEMS.DBF";
        auto t = rdd::DbfTable::open(file(table), rdd::OpenMode{true, true});
        ASSERT_TRUE(t) << "the old records are on disk";
        EXPECT_EQ(names(*t), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
        if (!c.rollbackFails) {
            t->goTo(5);
            EXPECT_EQ(t->fieldGet("NOTE").asString(), "note 5");
            // A rebuilt index would not know STALE. The old one must therefore survive until the
            // renames have succeeded, or a rename failing earlier could not be undone completely.
            EXPECT_EQ(t->orderNumber("STALE"), 1) << "with its index";
            EXPECT_FALSE(fs::exists(file("ITEMS.DBP")));
        } else {
            EXPECT_EQ(rec->boxes.size(), 2u) << "the failed way back is reported as well";
            EXPECT_TRUE(fs::exists(file("ITEMS.FPT"))) << "the old memo file is back";
        }
        // Closed before the next case empties the folder.
        EXPECT_TRUE(t->close());
    }
}

TEST_F(Reorg, FileMethodsRetryInPassesAndLeaveMissingFilesAlone) {
    ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
    int calls = 0, pauses = 0;
    FileOperations ops;
    ops.erase = [&](const std::string&) {
        ++calls;
        return false;
    };
    ops.rename = [&](const std::string&, const std::string&) {
        ++calls;
        return false;
    };
    ops.pause = [&](std::chrono::milliseconds ms) {
        ++pauses;
        EXPECT_EQ(ms.count(), 100);
    };
    ScopedFileOperations scoped(ops);
    // For a missing file both methods report success without calling a file operation or pausing,
    // as the counters show.
    EXPECT_TRUE(info.fileErase(file("NONE.DBF")));
    EXPECT_TRUE(info.fileRename(file("NONE.DBF"), file("OTHER.DBF")));
    EXPECT_FALSE(info.fileExist(file("NONE.DBF")));
    EXPECT_EQ(calls + pauses, 0);

    const std::string f = data.put("X.DBF", "x");
    EXPECT_FALSE(info.fileErase(f));
    EXPECT_EQ(calls, 200);
    // 10 passes of 20 attempts give 200 calls, and the 9 gaps between passes add to the 200
    // pauses. At 100 ms each, a file that stays blocked holds the caller for about 21 seconds.
    EXPECT_EQ(pauses, 209);
    calls = pauses = 0;
    EXPECT_FALSE(info.fileRename(f, file("Y.DBF")));
    EXPECT_EQ(calls, 200);
    EXPECT_TRUE(info.fileExist(f));
}

TEST_F(Reorg, DescriptorPathsAndDefaults) {
    // DBFPATH is global, so its value is saved and put back once the defaults have been checked.
    const Value oldPath = core::getGlobal("DBFPATH");
    core::setGlobal("DBFPATH", Value(folder()));
    // Without a path the descriptor takes DBFPATH, without a description the caption, without a
    // driver DBFCDX.
    ServerInfo byDefault("ITEMS", "Artikel");
    EXPECT_EQ(byDefault.pathName, folder());
    EXPECT_EQ(byDefault.description, "Artikel");
    EXPECT_EQ(byDefault.cDriver, "DBFCDX");
    EXPECT_EQ(byDefault.fullPath(), folder() + "ITEMS.DBF");
    core::setGlobal("DBFPATH", oldPath);

    const struct {
        const char* driver;
        const char* memo;
    } drivers[] = {
        {"DBFCDX", "/d/ITEMS.FPT"}, {"AXDBFCDX", "/d/ITEMS.FPT"}, {"DBFNTX", "/d/ITEMS.DBT"}};
    for (const auto& d : drivers) {
        // Blanks around the name are cut, "/d" gets its separator, and a given description wins
        // over the caption. The driver decides the extension of the memo file.
        ServerInfo info(" ITEMS ", "Artikel", Value("Lager"), Value("/d"), Value(d.driver));
        EXPECT_EQ(info.fullPathMemo(), d.memo) << d.driver;
        EXPECT_EQ(info.name, "ITEMS");
        EXPECT_EQ(info.description, "Lager");
    }
}

TEST_F(Reorg, CopyDbCopiesTheVisibleRecordsAndReportsToTheOwnersWindow) {
    makeItems();
    ServerInfo info("ITEMS", "Artikel", {}, Value(folder()));
    dbserver::DbServer source(file("ITEMS.DBF"), true, true);
    ASSERT_TRUE(source.used());
    EXPECT_TRUE(info.copyDb(source, file("COPY.DBF"), "DBFCDX"));
    auto copy = rdd::DbfTable::open(file("COPY.DBF"), rdd::OpenMode{true, true});
    ASSERT_TRUE(copy);
    EXPECT_EQ(names(*copy), (std::vector<std::string>{"A1", "A3", "A5"}));
    // Record 3 of the copy is the former record 5, so memo and record still belong together.
    copy->goTo(3);
    EXPECT_EQ(copy->fieldGet("NOTE").asString(), "note 5");
    // The work area used for creating the copy must not stay open.
    EXPECT_EQ(dbserver::DbServer::workAreas().areaOf("DBCRE0"), 0);

    core::ErrorHandlerScope quiet([](core::Error&) { return Value(false); });
    EXPECT_FALSE(info.copyDb(source, file("no/such/folder/COPY.DBF"), "DBFCDX"))
        << "silent without a holder";
    EXPECT_TRUE(rec->boxes.empty());
    auto holder = std::make_shared<BoxHolder>();
    // The same failure with a holder now gives a box, owned by the window that OWNER answers.
    EXPECT_FALSE(info.copyDb(source, file("no/such/folder/COPY.DBF"), "DBFCDX", Value(holder)));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text,
              "Fehler beim Erstellen der Datei " + file("no/such/folder/COPY.DBF") + "!");
    EXPECT_EQ(rec->boxes[0].owner, holder->window);
}

}  // namespace
}  // namespace kb::data
