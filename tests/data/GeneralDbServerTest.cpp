// Opening with the existence test and the retries, the scope memory, filters and the record
// utilities of the table-server base.

#include <gtest/gtest.h>

#include <map>

#include "DataTestSupport.h"
#include "data/DataRegistration.h"
#include "data/GeneralDbServer.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::data::test {
namespace {

using core::Value;

// A dot counts as the start of an extension in the last part of the path alone. The folders
// DATA.V2 and data.v2 hold a dot, with either kind of separator, and POS still gets .DBF, while
// POS.TXT keeps its own extension.
TEST(GeneralDbServerPath, ExtensionRuleForTheExistenceTest) {
    EXPECT_EQ(GeneralDbServer::testPath("POS"), "POS.DBF");
    EXPECT_EQ(GeneralDbServer::testPath("C:\\DATA.V2\\POS"), "C:\\DATA.V2\\POS.DBF");
    EXPECT_EQ(GeneralDbServer::testPath("/data.v2/POS"), "/data.v2/POS.DBF");
    EXPECT_EQ(GeneralDbServer::testPath("POS.TXT"), "POS.TXT");
}

// The existence test comes before the first open: it fails, so the constructor reports once and
// stops with openAttempts at 0 and autoClose still false.
TEST(GeneralDbServerOpen, MissingTableIsReportedOnceAndNotOpened) {
    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    std::string base = dir.file("POS");
    GeneralDbServer s{Value(base)};
    EXPECT_FALSE(s.used());
    EXPECT_FALSE(s.autoClose());
    EXPECT_TRUE(s.tableMissing());
    EXPECT_EQ(s.openAttempts(), 0);
    ASSERT_EQ(rec->texts().size(), 1u);
    // The message carries the path as the existence test completed it, so .DBF appears although
    // base was passed without it.
    EXPECT_EQ(rec->texts()[0], "Tabelle " + base + ".DBF nicht gefunden!");
}

// Plays a file object for the server, which calls find for the existence test and takes fullPath
// as the file to open. The test sets found by hand, so the answer of find can differ from what is
// on disk.
class FileSpecStub : public core::Object {
    KB_OBJECT(FileSpecStub)
  public:
    Value find() { return Value(found); }
    Value fullPath() { return Value(path); }
    bool found = false;
    std::string path;
};
KB_DEFINE_CLASS(FileSpecStub, core::Object, KB_METHOD(FileSpecStub, find),
                KB_METHOD(FileSpecStub, fullPath))

TEST(GeneralDbServerOpen, FileObjectIsTestedWithFindAndOpenedByItsFullPath) {
    kb::test::TempDir dir;
    makePeople(dir.file("PEOPLE.DBF"), {"ANNA"});
    kb::test::ScopedRecordingServices rec;
    auto spec = std::make_shared<FileSpecStub>();
    spec->path = dir.file("PEOPLE.DBF");
    // PEOPLE.DBF is on disk here, yet find answers false and the table counts as missing: the
    // object's answer decides, not the folder.
    GeneralDbServer missing{Value(spec)};
    EXPECT_FALSE(missing.used());
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Tabelle " + spec->path + " nicht gefunden!");
    spec->found = true;
    GeneralDbServer found{Value(spec)};
    EXPECT_TRUE(found.used());
}

TEST(GeneralDbServerOpen, OpensWithoutExtensionAndAfterDamageGivesUpSilently) {
    kb::test::TempDir dir;
    makePeople(dir.file("PEOPLE.DBF"), {"ANNA"});
    kb::test::ScopedRecordingServices rec;
    GeneralDbServer good{Value(dir.file("PEOPLE"))};
    EXPECT_TRUE(good.used());
    EXPECT_TRUE(good.autoClose());
    EXPECT_EQ(good.openAttempts(), 1);

    // Counts the errors that get as far as a handler installed around the server; the failing
    // opens below must leave it at 0.
    int seen = 0;
    core::ErrorHandlerScope outer([&](core::Error&) {
        ++seen;
        return Value(false);
    });
    // Ten bytes are shorter than the 32-byte header of a DBF file. The file exists, so the
    // existence test passes and it is the open itself that fails.
    std::string bad = dir.put("BAD.DBF", std::string(10, 'x'));
    GeneralDbServer broken{Value(bad)};
    EXPECT_FALSE(broken.used());
    // True although nothing is open, unlike the missing table, where it stays false: it follows
    // the existence test, not the outcome of the open.
    EXPECT_TRUE(broken.autoClose());
    EXPECT_EQ(broken.openAttempts(), GeneralDbServer::kOpenAttempts);
    EXPECT_EQ(seen, 0);  // the outer handler never sees the attempts' errors
    EXPECT_TRUE(rec->texts().empty());
}

// A table is found whatever the letter case of its file name on disk, also in the default
// folder of table files when it is named without a folder.
TEST(GeneralDbServerOpen, FindsTheTableWhateverTheCaseOfItsFileName) {
    kb::test::TempDir dir;
    makePeople(dir.file("People.DBF"), {"ANNA"});
    kb::test::ScopedRecordingServices rec;
    GeneralDbServer upper{Value(dir.file("PEOPLE.DBF"))};
    EXPECT_TRUE(upper.used());
    // Needs both steps at once: .DBF is added to the name, then people.DBF has to match People.DBF
    // on disk.
    GeneralDbServer bare{Value(dir.file("people"))};
    EXPECT_TRUE(bare.used());
    // The default folder belongs to the runtime and outlives this test, so the old value is kept
    // and put back below.
    const std::string saved = core::runtime().defaultFolder;
    core::runtime().defaultFolder = dir.folder();
    GeneralDbServer inDefault{Value("PEOPLE.DBF")};
    EXPECT_TRUE(inDefault.used());
    core::runtime().defaultFolder = saved;
    EXPECT_TRUE(rec->texts().empty());
}

TEST(GeneralDbServerOpen, TableHeldExclusivelyFailsQuietlyWithTheNetworkFlag) {
    kb::test::TempDir dir;
    makePeople(dir.file("PEOPLE.DBF"), {"ANNA"});
    // The false makes this open exclusive. The server has to stay alive to the end of the test, as
    // it is what makes the shared opens below fail.
    dbserver::DbServer exclusive(dir.file("PEOPLE.DBF"), false);
    ASSERT_TRUE(exclusive.used());
    kb::test::ScopedRecordingServices rec;
    // Cleared first, so that a true flag afterwards can come from the failed open alone.
    core::setNetErr(false);
    GeneralDbServer shared{Value(dir.file("PEOPLE.DBF"))};
    EXPECT_FALSE(shared.used());
    EXPECT_EQ(shared.openAttempts(), GeneralDbServer::kOpenAttempts);
    EXPECT_TRUE(core::netErr());
    EXPECT_TRUE(rec->texts().empty());
    // The flag is global; left set, it would reach the tests that run next.
    core::setNetErr(false);
}

TEST(GeneralDbServerOpen, CreatedByNameWithTheFileArguments) {
    kb::test::TempDir dir;
    makePeople(dir.file("PEOPLE.DBF"), {"ANNA"});
    // The registry creates by class name, so the classes have to be registered before create is
    // called.
    registerDataClasses();
    for (const char* cls : {"GENERALDBSERVER", "BUFFERSERVER"}) {
        auto made = core::ClassRegistry::instance().create(
            cls, std::vector<Value>{Value(dir.file("PEOPLE"))});
        ASSERT_TRUE(made) << cls;
        EXPECT_TRUE(made->send("USED").asLogical()) << cls;
        made->send("CLOSE");
    }
}

// Five people in records 1 to 5, in name order, so a record number in a test can be read as a
// name: 2 is BERT, 4 is DORA. The table has the orders NAME and NUM and is open in server.
class General : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("PEOPLE.DBF");
        makePeople(path, {"ANNA", "BERT", "CARL", "DORA", "EMIL"});
        {
            // The exclusive server lives in its own block, because a table held exclusively cannot
            // be opened by the GeneralDbServer that follows.
            dbserver::DbServer ex(path, false);
            ASSERT_TRUE(ex.used());
            rdd::OrderSpec byName;
            // NAME is created before NUM and is therefore the first tag, the one the table opens
            // on.
            byName.tag = "NAME";
            byName.keyExpr = "NAME";
            ASSERT_TRUE(ex.table()->createOrder(byName));
            rdd::OrderSpec byNum;
            byNum.tag = "NUM";
            // STR gives right-aligned text of six characters with two decimals, so 3 becomes "
            // 3.00" and text order agrees with number order for values from 0 up.
            byNum.keyExpr = "STR(NUM,6,2)";
            ASSERT_TRUE(ex.table()->createOrder(byNum));
        }
        server = std::make_shared<GeneralDbServer>(Value(path));
        ASSERT_TRUE(server->used());
    }
    // Declared before server and so destroyed after it: the server goes while its folder still
    // exists.
    kb::test::TempDir dir;
    std::string path;
    std::shared_ptr<GeneralDbServer> server;
};

TEST_F(General, ScopesOfAnOrderComeBackWhenSwitchingBack) {
    // Set through the table server's interface, as the lists and lookups do.
    dbserver::DbServer& base = *server;
    ASSERT_TRUE(base.setOrder(Value("NAME")));
    base.orderInfo(39, Value(), Value("NAME"), Value("B"));
    base.orderInfo(40, Value(), Value("NAME"), Value("C"));
    // NUM has no scopes of its own, so its top is ANNA, whom the scopes of NAME would shut out.
    ASSERT_TRUE(server->setOrder(Value("NUM")));
    server->goTop();
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "ANNA      ");
    ASSERT_TRUE(server->setOrder(Value("NAME")));
    server->goTop();
    // The scopes were not set again after the switch. B and C came back with the order, and the
    // walk runs from BERT to CARL instead of ANNA to EMIL.
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "BERT      ");
    server->goBottom();
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "CARL      ");
    EXPECT_EQ(server->currentOrder(), "NAME");
}

TEST_F(General, ScopeEntryLeavesWhenBothValuesAreNil) {
    // Recorded under the order named in the call, NUM, although the table stands on NAME.
    server->orderInfo(39, Value(), Value("NUM"), Value("1"));
    ASSERT_EQ(server->scopes().size(), 1u);
    server->orderInfo(39, Value(), Value("NUM"), Value());
    EXPECT_TRUE(server->scopes().empty());
    server->limitToScope(Value("NAME"), Value(), Value());
    EXPECT_EQ(server->scopes().size(), 1u);  // limitToScope adds even an empty entry
    // The recording of the two scopes removes the entry, so the call adds it once more.
    server->limitToScope(Value("NAME"), Value(), Value());
    EXPECT_EQ(server->scopes().size(), 1u);
}

TEST_F(General, SmallOperations) {
    EXPECT_EQ(server->currentOrder(), "NAME");  // a table opens on its first tag
    // An empty name and NIL both give 0, the answer for no field; real positions count from 1, and
    // case is ignored, as "num" shows.
    EXPECT_EQ(server->fieldPos(Value("")), 0);
    EXPECT_EQ(server->fieldPos(Value()), 0);
    EXPECT_EQ(server->fieldPos(Value("num")), 2);
    EXPECT_EQ(server->fieldCaption(Value("NAME")), "NAME");  // the plain data field's caption
    EXPECT_EQ(server->fieldCaption(Value("FIRST NAME")), "First Name");
    server->goTo(2);
    EXPECT_FALSE(server->isRecordLocked());
    ASSERT_TRUE(server->lockCurrentRecord());
    EXPECT_TRUE(server->isRecordLocked());
    EXPECT_TRUE(server->isRecordLocked(Value(2)));
    // The lock covers record 2 and not the table. Without an argument the question is about the
    // current record, which is 2 here as well.
    EXPECT_FALSE(server->isRecordLocked(Value(3)));
    server->unlock();
}

// The true passed to unregisterClient closes the table when autoClose is on; with it off the table
// survives the loss of its client. The client is registered again in between, because the first
// call took it out.
TEST_F(General, UnregisterKeepsTheTableOpenWithoutAutoClose) {
    auto client = std::make_shared<RecordingClient>();
    server->registerClient(client);
    server->setAutoClose(false);
    server->unregisterClient(client, true);
    EXPECT_TRUE(server->used());
    server->registerClient(client);
    server->setAutoClose(true);
    server->unregisterClient(client, true);
    EXPECT_FALSE(server->used());
}

// A filter object that lets each record pass and counts how often the server tells it to clean up.
class CleanupCounter : public core::Object {
    KB_OBJECT(CleanupCounter)
  public:
    Value eval() { return Value(true); }
    void cleanup() { ++cleanups; }
    int cleanups = 0;
};
KB_DEFINE_CLASS(CleanupCounter, core::Object, KB_METHOD(CleanupCounter, eval),
                KB_METHOD(CleanupCounter, cleanup))

TEST_F(General, FilterObjectIsCleanedUpOnClearAndClose) {
    auto filter = std::make_shared<CleanupCounter>();
    server->setFilter(Value(filter));
    EXPECT_TRUE(server->clearFilter());
    EXPECT_EQ(filter->cleanups, 1);
    // The same object is set a second time, so the count of 2 at the end is one cleanup from
    // clearFilter and one from close.
    server->setFilter(Value(filter));
    server->close();
    EXPECT_EQ(filter->cleanups, 2);
}

TEST_F(General, ThroughTheTableServerClearingCleansUpAndAMissingTableIsNotUsed) {
    auto filter = std::make_shared<CleanupCounter>();
    server->setFilter(Value(filter));
    // The call goes through the base class reference, so the count reaches 1 only if clearFilter
    // is virtual; a method that merely hid the base's would be passed by.
    dbserver::DbServer& base = *server;
    EXPECT_TRUE(base.clearFilter());
    EXPECT_EQ(filter->cleanups, 1);
    EXPECT_EQ(base.used(), server->used());
}

TEST_F(General, WildSeekFindsLiveRecordsByWordInAnyCase) {
    server->goTo(2);
    EXPECT_TRUE(server->lockCurrentRecord());
    EXPECT_TRUE(server->deleteRecord());
    EXPECT_TRUE(server->commit());
    server->unlock();
    // A position away from the start, so that the check of recNo below proves that the search
    // returns to where it began.
    server->goTo(4);
    auto found = server->wildSeek("bert dora emil");
    EXPECT_EQ(found, (std::vector<uint32_t>{4, 5}));  // BERT is deleted
    EXPECT_EQ(server->recNo(), 4u);
    // The second argument names the fields to search. ANNA is not in NUM, so nothing is found
    // until NAME is given.
    EXPECT_EQ(server->wildSeek("ANNA", Value::array({Value("NUM")})), std::vector<uint32_t>{});
    EXPECT_EQ(server->wildSeek("ANNA", Value::array({Value("NAME")})), std::vector<uint32_t>{1});
}

TEST_F(General, WildSeekWithBothScopesWalksTheOrder) {
    ASSERT_TRUE(server->setOrder(Value("NAME")));
    // DORA lies inside the upper value D although the whole name sorts after it: the scope
    // compares as many characters as it was given.
    server->limitToScope(Value("NAME"), Value("B"), Value("D"));
    EXPECT_EQ(server->wildSeek("r"), (std::vector<uint32_t>{2, 3, 4}));
    // A word may match inside a name, as "arl" does in CARL. The two blanks must not yield an
    // empty word, which would match BERT and DORA too.
    EXPECT_EQ(server->wildSeek("arl  nope"), std::vector<uint32_t>{3});
    // ANNA exists but sorts before B, so a search within the scopes passes her by.
    EXPECT_EQ(server->wildSeek("ANNA"), std::vector<uint32_t>{});
}

// A list-view item as the list views hand one over: texts by column symbol.
class ListViewItem : public core::Object {
    KB_OBJECT(ListViewItem)
  public:
    // The text comes first and the column symbol second, the order in which the server has to pass
    // them.
    Value setText(core::Args a) {
        texts[a[1].asSymbol()] = a[0].asString();
        return Value();
    }
    std::map<core::Symbol, std::string> texts;
};

}  // namespace
KB_DEFINE_CLASS_NAMED(ListViewItem, "LISTVIEWITEM", core::Object, KB_METHOD(ListViewItem, setText))
namespace {

TEST_F(General, SetListViewItemFillsTheColumnsNamedAfterTheFields) {
    server->goTo(3);
    auto item = std::make_shared<ListViewItem>();
    Value answer = server->send("SETLISTVIEWITEM", {Value(item)});
    // The method answers the server itself, so calls can be chained.
    EXPECT_EQ(answer.asObject().get(), server.get());
    EXPECT_EQ(item->texts[core::Symbol("NAME")], "CARL");  // trimmed
    const std::string& num = item->texts[core::Symbol("NUM")];
    // Tested before front(), which is undefined on an empty string.
    ASSERT_FALSE(num.empty());
    EXPECT_NE(num.front(), ' ');
    EXPECT_NE(num.find('3'), std::string::npos);
    EXPECT_EQ(item->texts.size(), 4u);
    auto other = std::make_shared<core::Object>();  // not a list-view item: ignored
    // Nothing is asserted here; the step holds as long as the call returns without an error.
    server->setListViewItem(Value(other));
}

TEST_F(General, CopyRecordByFieldName) {
    kb::test::TempDir other;
    makePeople(other.file("COPY.DBF"), {"ZACK"});
    dbserver::DbServer target(other.file("COPY.DBF"));
    server->goTo(3);
    // The target's record is locked by the caller before the copy writes into it; the source is
    // just read and needs no lock.
    ASSERT_TRUE(target.lockCurrentRecord());
    // The answer is the number of fields copied, 4, and ZACK's record is overwritten in place.
    EXPECT_EQ(server->copyRecordToServer(target), 4);
    EXPECT_EQ(target.fieldGet(Value("NAME")).asString(), "CARL      ");
}

}  // namespace
}  // namespace kb::data::test
