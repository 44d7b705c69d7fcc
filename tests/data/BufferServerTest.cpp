// The record edit buffer: buffered reads and writes, the deferred append, commit with its
// failure, dropping edits on a move, and the notifications.

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/BufferServer.h"
#include "platform/core/Error.h"
#include "platform/os/FaultInjection.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::data::test {
namespace {

using core::Symbol;
using core::Value;

class Buffer : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("PEOPLE.DBF");
        makePeople(path, {"ANNA", "BERT", "CARL"});
        server = std::make_shared<BufferServer>(Value(path));
        ASSERT_TRUE(server->used());
        client = std::make_shared<RecordingClient>();
        server->registerClient(client);
    }
    std::string name() { return server->fgTrim(Value("NAME")).asString(); }
    // Writes under the record lock, as the callers do (a new record is locked by its commit).
    bool lockedCommit() {
        if (!server->appendPending()) {
            EXPECT_TRUE(server->lockCurrentRecord());
        }
        bool ok = server->commit();
        server->unlock();
        return ok;
    }
    static std::string rtrimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static uint32_t recordCount(const std::string& file) {
        dbserver::DbServer other(file, true, true);
        const uint32_t n = other.recCount();
        other.close();
        return n;
    }
    std::string stored(uint32_t rec) {
        dbserver::DbServer other(path, true, true);
        other.goTo(rec);
        return other.fieldGet(Value("NAME")).asString();
    }

    kb::test::TempDir dir;
    std::string path;
    std::shared_ptr<BufferServer> server;
    std::shared_ptr<RecordingClient> client;
};

TEST_F(Buffer, PutGoesToTheBufferUntilCommit) {
    EXPECT_EQ(server->recNo(), 1u);
    server->fieldPut(Value("NAME"), Value("ANNE"));
    EXPECT_EQ(name(), "ANNE");
    EXPECT_EQ(server->fieldGetOriginal(Value("NAME")).asString(), "ANNA      ");
    EXPECT_TRUE(server->changed());
    EXPECT_TRUE(server->isFieldChanged(Value("NAME")));
    EXPECT_FALSE(server->isFieldChanged(Value("NUM")));
    client->take();
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(client->take(), std::vector<int>{1});
    EXPECT_FALSE(server->changed());
    EXPECT_EQ(stored(1), "ANNE      ");
}

TEST_F(Buffer, TrailingBlanksAreNoChangeALeadingBlankIs) {
    client->take();
    server->fieldPut(Value("NAME"), Value("ANNA"));
    EXPECT_FALSE(server->changed());
    EXPECT_TRUE(client->take().empty());
    server->fieldPut(Value("NAME"), Value(" ANNA"));
    EXPECT_TRUE(server->isFieldChanged(Value("NAME")));
    EXPECT_EQ(client->take(), std::vector<int>{-1});
    EXPECT_EQ(client->descriptions.back().asSymbol(), Symbol("NAME"));
    server->fieldPut(Value("NUM"), Value(1));  // the same number: no change
    EXPECT_FALSE(server->isFieldChanged(Value("NUM")));
}

TEST_F(Buffer, AMoveDropsEditsTheClientDidNotCommit) {
    server->fieldPut(Value("NAME"), Value("XAVER"));
    server->skip(1);
    EXPECT_FALSE(server->changed());
    server->goTo(1);
    EXPECT_EQ(name(), "ANNA");
    EXPECT_EQ(stored(1), "ANNA      ");
}

TEST_F(Buffer, AClientCommittingOnKindTwoKeepsItsEdit) {
    server->fieldPut(Value("NAME"), Value("XAVER"));
    client->onNotify = [&](int kind) {
        if (kind == 2 && server->changed()) lockedCommit();
    };
    server->skip(1);
    client->onNotify = nullptr;
    EXPECT_EQ(stored(1), "XAVER     ");
}

TEST_F(Buffer, DeferredAppendCreatesTheRecordAtCommit) {
    auto grid = std::make_shared<DataBrowser>();
    server->registerClient(grid);
    client->take();
    ASSERT_TRUE(server->append());
    EXPECT_EQ(client->take(), (std::vector<int>{2, 7}));
    EXPECT_TRUE(server->appendPending());
    EXPECT_FALSE(server->eof());
    EXPECT_FALSE(static_cast<dbserver::DbServer&>(*server).eof());  // the same through the base
    EXPECT_EQ(server->recCount(), 3u);                              // nothing written yet
    EXPECT_EQ(name(), "");
    server->fieldPut(Value("NAME"), Value("DORA"));
    grid->take();
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(server->recCount(), 4u);
    EXPECT_EQ(server->recNo(), 4u);
    EXPECT_FALSE(server->appendPending());
    EXPECT_FALSE(server->changed());
    EXPECT_EQ(name(), "DORA");
    EXPECT_EQ(stored(4), "DORA      ");
    auto gridKinds = grid->take();
    EXPECT_NE(std::find(gridKinds.begin(), gridKinds.end(), 10), gridKinds.end());
}

// A grid reads its rows by walking the server with notifications suspended; the edits of
// the current record (or of a pending append) must be there again when it comes back.
TEST_F(Buffer, AQuietWalkOverOtherRecordsKeepsTheEdits) {
    auto walk = [&](uint32_t back) {
        server->suspendNotification();
        std::vector<std::string> seen;
        for (uint32_t r = 1; r <= 3; ++r) {
            server->goTo(r);
            seen.push_back(name());
        }
        if (back == 0) {
            server->goBottom();
            server->skip(1);
        } else {
            server->goTo(back);
        }
        server->resetNotification();
        return seen;
    };
    server->goTo(2);
    server->fieldPut(Value("NAME"), Value("BERTA"));
    EXPECT_EQ(walk(2), (std::vector<std::string>{"ANNA", "BERTA", "CARL"}));
    EXPECT_TRUE(server->changed());
    EXPECT_EQ(name(), "BERTA");
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(stored(2), "BERTA     ");

    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("DORA"));
    EXPECT_EQ(walk(0), (std::vector<std::string>{"ANNA", "BERTA", "CARL"}));
    EXPECT_TRUE(server->appendPending());
    EXPECT_TRUE(server->changed());
    EXPECT_EQ(name(), "DORA");
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(stored(4), "DORA      ");
    EXPECT_EQ(stored(3), "CARL      ");

    // A write on another record reached without telling the clients drops the edits of the
    // first one instead of carrying them over.
    server->goTo(1);
    server->fieldPut(Value("NAME"), Value("ANNE"));
    server->suspendNotification();
    server->goTo(3);
    server->fieldPut(Value("NUM"), Value(33));
    server->resetNotification();
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(stored(3), "CARL      ");
    EXPECT_EQ(stored(1), "ANNA      ");
}

TEST_F(Buffer, AppendThenRefreshOrDeleteWritesNothing) {
    server->goTo(2);
    EXPECT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("DORA"));
    client->take();
    EXPECT_TRUE(server->refresh());
    EXPECT_EQ(server->recNo(), 2u);
    EXPECT_FALSE(server->appendPending());
    EXPECT_EQ(client->take(), std::vector<int>{10});
    EXPECT_EQ(name(), "BERT");

    EXPECT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("DORA"));
    EXPECT_TRUE(server->deleteRecord());
    EXPECT_EQ(server->recNo(), 3u);  // the last record
    EXPECT_FALSE(server->deleted());
    EXPECT_EQ(server->recCount(), 3u);
}

TEST_F(Buffer, CommitFalseSkipsTheTableCommit) {
    server->fieldPut(Value("NAME"), Value("ANKE"));
    EXPECT_TRUE(server->lockCurrentRecord());
    EXPECT_TRUE(server->commit(Value(false)));
    EXPECT_EQ(server->fieldGetOriginal(Value("NAME")).asString(), "ANKE      ");
    server->unlock();
}

TEST_F(Buffer, AFieldThatCannotBeWrittenFailsTheCommitAndStaysBuffered) {
    kb::test::ScopedRecordingServices rec;
    // The default handler's abandon answer: leave the failing write.
    core::ErrorHandlerScope abandon([](core::Error&) -> Value {
        core::breakTo(Value());
        return Value(false);
    });
    EXPECT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("EMIL"));
    server->fieldPut(Value("NUM"), Value("abc"));
    EXPECT_FALSE(lockedCommit());
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "error at FieldPut for field NUM - ValType is C, Value is abc!");
    EXPECT_EQ(server->recNo(), 4u);
    EXPECT_TRUE(server->changed());
    EXPECT_TRUE(server->isFieldChanged(Value("NUM")));
    EXPECT_FALSE(server->isFieldChanged(Value("NAME")));
    EXPECT_EQ(server->fieldGet(Value("NUM")).asString(), "abc");
    EXPECT_EQ(name(), "EMIL");
    // Put right, the retry writes the rest into the same new record.
    server->fieldPut(Value("NUM"), Value(7));
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(server->recCount(), 4u);
    dbserver::DbServer other(path, true, true);
    other.goTo(4);
    EXPECT_EQ(other.fieldGet(Value("NUM")).asNumber(), 7);
    EXPECT_EQ(other.fieldGet(Value("NAME")).asString(), "EMIL      ");
}

// A new record that the table refuses (a full disk) is not lost: the entry stays buffered as
// the pending new record, and the retry after the failure stores it once.
TEST_F(Buffer, ANewRecordTheTableRefusesStaysBufferedForTheRetry) {
    kb::test::ScopedRecordingServices rec;
    core::ErrorHandlerScope abandon([](core::Error&) -> Value {
        core::breakTo(Value());
        return Value(false);
    });
    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("EMIL"));
    server->fieldPut(Value("NUM"), Value(7));
    {
        os::fault::FailNth full(os::fault::Call::Write, 1, ENOSPC, os::fault::Mode::FromThenOn);
        EXPECT_FALSE(lockedCommit());
    }
    EXPECT_EQ(server->recCount(), 3u);
    EXPECT_TRUE(server->appendPending());
    EXPECT_TRUE(server->changed());
    EXPECT_EQ(name(), "EMIL");
    EXPECT_TRUE(lockedCommit());
    EXPECT_FALSE(server->appendPending());
    EXPECT_EQ(server->recCount(), 4u);
    EXPECT_EQ(stored(4), "EMIL      ");
    dbserver::DbServer other(path, true, true);
    other.goTo(4);
    EXPECT_EQ(other.fieldGet(Value("NUM")).asNumber(), 7);
}

TEST_F(Buffer, MissingFieldAsksAndCancelBreaksOff) {
    kb::test::ScopedRecordingServices rec;
    rec->answer(4);  // Retry: go on with NIL
    EXPECT_TRUE(server->fieldGet(Value(Symbol("NOPE"))).isNil());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->texts()[0].rfind("Nicht existierendes Feld:#NOPE", 0), 0u);
    rec->answer(4);
    EXPECT_EQ(server->noIvarGet(Symbol("NOPE")).asString(), "");
    EXPECT_EQ(rec->texts()[1].rfind("Nicht existierendes Feld:NOPE", 0), 0u);
    rec->answer(2);  // Cancel
    bool ranToEnd = core::protect([&] {
        server->fieldPut(Value(9), Value(1));
        ADD_FAILURE() << "not broken off";
    });
    EXPECT_FALSE(ranToEnd);
    EXPECT_EQ(rec->texts()[2].rfind("Nicht existierendes Feld:9", 0), 0u);
}

TEST_F(Buffer, FieldValuesAndTheirAssignments) {
    Value all = server->fieldValues();
    ASSERT_EQ(all.asArray()->size(), 4u);
    core::Array shorter = {Value("X"), Value(5), Value()};
    server->setFieldValues(Value::array(shorter));
    EXPECT_FALSE(server->changed());
    server->fieldValuesSet(Value::array({Value("OTTO"), Value(9)}), Value::array());
    EXPECT_EQ(name(), "OTTO");
    EXPECT_EQ(server->fieldGet(Value("NUM")).asNumber(), 9);
    server->fieldValuesSet(Value::array({Value("PAUL"), Value(10)}), Value::array({Value("NAME")}));
    EXPECT_EQ(name(), "OTTO");
    EXPECT_EQ(server->fieldGet(Value("NUM")).asNumber(), 10);
    server->goBottom();
    server->skip(1);
    EXPECT_TRUE(server->eof());
    EXPECT_TRUE(server->fieldValues().asArray()->empty());
}

TEST_F(Buffer, SuspendNestsAndUndoPutsTheStoredValueBack) {
    server->suspendNotification();
    server->suspendNotification();
    client->take();
    server->fieldPut(Value("NAME"), Value("A1"));
    server->resetNotification();
    server->fieldPut(Value("NAME"), Value("A2"));
    EXPECT_TRUE(client->take().empty());
    server->resetNotification();
    server->fieldPut(Value("NAME"), Value("A3"));
    EXPECT_EQ(client->take(), std::vector<int>{-1});
    server->undoFieldChanges(Value("NAME"));
    EXPECT_EQ(name(), "ANNA");
    EXPECT_FALSE(server->isFieldChanged(Value("NAME")));
    EXPECT_TRUE(server->changed());
}

// Two workstations on one record: the second one's save meets what the first wrote since the
// second read the record. A field only one of them changed keeps its value either way; a field
// both changed is asked about, and "No" reloads the record instead of writing.
TEST_F(Buffer, ASaveDoesNotOverwriteAnotherWorkstationsChangeUnasked) {
    BufferServer other{Value(path)};
    ASSERT_TRUE(other.used());
    EXPECT_EQ(name(), "ANNA");  // this workstation reads the record
    other.fieldPut(Value("NAME"), Value("OTTO"));
    EXPECT_TRUE(other.lockCurrentRecord());
    ASSERT_TRUE(other.commit());
    other.unlock();

    struct Case {
        const char* theirs;  // what the other workstation writes meanwhile
        int reply;
        bool written;
    };
    // Its own field (NUM) never conflicts; NAME does.
    kb::test::ScopedRecordingServices rec;
    server->fieldPut(Value("NUM"), Value(7));
    EXPECT_TRUE(lockedCommit());
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_EQ(stored(1), "OTTO      ");

    for (const Case& c :
         {Case{"ROSA", core::kReplyNo, false}, Case{"RITA", core::kReplyYes, true}}) {
        SCOPED_TRACE(c.reply);
        // Each round starts from a record the other workstation changed after this one read it.
        other.goTo(1);
        other.fieldPut(Value("NAME"), Value(c.theirs));
        EXPECT_TRUE(other.lockCurrentRecord());
        ASSERT_TRUE(other.commit());
        other.unlock();
        server->fieldPut(Value("NAME"), Value("ANNE"));
        const size_t asked = rec->boxes.size();
        rec->answer(c.reply);
        EXPECT_EQ(lockedCommit(), c.written);
        EXPECT_EQ(declinedByUser(server.get()), !c.written);
        ASSERT_EQ(rec->boxes.size(), asked + 1);
        EXPECT_NE(rec->texts().back().find("(NAME)"), std::string::npos) << rec->texts().back();
        EXPECT_EQ(rtrimmed(stored(1)), c.written ? "ANNE" : c.theirs);
        if (!c.written) {
            EXPECT_FALSE(server->changed());
            EXPECT_EQ(name(), c.theirs);  // the window shows the record as it is now
        }
    }
    // What this workstation wrote last is what it read: saving again asks nothing.
    server->fieldPut(Value("NAME"), Value("ANNE2"));
    size_t before = rec->boxes.size();
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(rec->boxes.size(), before);
}

// Another workstation deletes the record this one is editing: the save asks, "No" drops the
// edits, "Yes" appends the whole entry as a new record with the key the drawer gives; the
// deleted record is never written into. A record deleted here, or already deleted when it was
// read, is not asked about.
TEST_F(Buffer, ARecordDeletedMeanwhileIsNeverWrittenInto) {
    BufferServer other{Value(path)};
    ASSERT_TRUE(other.used());
    EXPECT_EQ(name(), "ANNA");
    EXPECT_TRUE(other.lockCurrentRecord());
    ASSERT_TRUE(other.deleteRecord());
    other.unlock();
    int draws = 0;
    server->setKeyDrawer([&](BufferServer& s) {
        s.fieldPut(Value("NUM"), Value(++draws == 1 ? 0 : 99));
        return draws > 1;
    });
    kb::test::ScopedRecordingServices rec;
    struct Case {
        int reply;
        bool written;
        uint32_t records;
    };
    // No; Yes with a drawer that fails (the edits stay, unwritten); Yes.
    for (const Case& c : {Case{core::kReplyNo, false, 3}, Case{core::kReplyYes, false, 3},
                          Case{core::kReplyYes, true, 4}}) {
        SCOPED_TRACE(c.reply);
        server->fieldPut(Value("NAME"), Value("ANNE"));
        const size_t asked = rec->boxes.size();
        rec->answer(c.reply);
        EXPECT_EQ(lockedCommit(), c.written);
        ASSERT_EQ(rec->boxes.size(), asked + 1);
        EXPECT_EQ(rec->boxes.back().caption, "Datensatz gelöscht");
        EXPECT_EQ(droppedAfterDeletion(server.get()), c.reply == core::kReplyNo);
        EXPECT_EQ(declinedByUser(server.get()), c.reply == core::kReplyNo);
        EXPECT_EQ(server->recCount(), c.records);
        EXPECT_EQ(stored(1), "ANNA      ");
    }
    EXPECT_EQ(server->recNo(), 4u);
    EXPECT_EQ(stored(4), "ANNE      ");
    EXPECT_EQ(server->fieldGet(Value("NUM")).asNumber(), 99);
    EXPECT_FALSE(server->changed());

    // Deleted here, or deleted when read: written as before, without a question.
    const size_t asked = rec->boxes.size();
    server->goTo(2);
    server->fieldPut(Value("NAME"), Value("BERTA"));
    EXPECT_TRUE(server->lockCurrentRecord());
    ASSERT_TRUE(server->deleteRecord());
    EXPECT_TRUE(server->commit());
    server->unlock();
    server->goTo(1);
    server->fieldPut(Value("NAME"), Value("ANNA2"));
    EXPECT_TRUE(lockedCommit());
    EXPECT_EQ(rec->boxes.size(), asked);
}

class FunctionBlock : public core::CodeBlock {
  public:
    explicit FunctionBlock(std::function<Value()> f) : f_(std::move(f)) {}
    Value eval(core::Args) const override { return f_(); }

  private:
    std::function<Value()> f_;
};

// Another workstation appends a record while this one begins a new record, as soon as this one
// has found its last record (a related table follows it there) or just after. The new entry
// stands after the last record and reads empty, not as the other's record: a value typed that
// equals the other's is still a value of the new record, and it is stored in a record of its
// own, while the other's record keeps its values.
TEST_F(Buffer, ARecordAppendedElsewhereWhileANewOneIsBegunIsLeftAsItIs) {
    ASSERT_TRUE(server->close());
    {
        auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->createOrder(rdd::OrderSpec{"NAME", "NAME", "", false, false, {}, 500}));
        ASSERT_TRUE(t->close());
    }
    const std::string childPath = dir.file("CHILD.DBF");
    makePeople(childPath, {"ANNA"});
    bool armed = false;
    const auto appendElsewhere = [&] {
        armed = false;
        dbserver::DbServer other(path, true, false);
        EXPECT_TRUE(other.append());
        other.fieldPut(Value("NAME"), Value("ZORA"));
        other.fieldPut(Value("NUM"), Value(50));
        EXPECT_TRUE(other.commit());
        other.unlock();
        other.close();
    };
    for (const bool whileFindingTheEnd : {true, false}) {
        SCOPED_TRACE(whileFindingTheEnd);
        BufferServer mine{Value(path)};
        ASSERT_TRUE(mine.setOrder(Value("NAME")));
        auto child = std::make_shared<dbserver::DbServer>(childPath, true, true);
        ASSERT_TRUE(mine.setSelectiveRelation(child, std::make_shared<FunctionBlock>([&] {
                                                  if (armed) appendElsewhere();
                                                  return Value("");
                                              }),
                                              "NAME"));
        armed = whileFindingTheEnd;
        ASSERT_TRUE(mine.append());
        ASSERT_FALSE(armed) << "the other workstation never appended";
        if (!whileFindingTheEnd) appendElsewhere();
        EXPECT_EQ(rtrimmed(mine.fieldGet(Value("NAME")).asString()), "");
        EXPECT_EQ(mine.fieldGet(Value("NUM")).asNumber(), 0);
        mine.fieldPut(Value("NAME"), Value("ZORA"));
        EXPECT_TRUE(mine.commit());
        const uint32_t record = mine.recNo();
        mine.unlock();
        mine.clearRelation();
        mine.close();
        child->close();
        EXPECT_EQ(record, recordCount(path));
        EXPECT_EQ(stored(record - 1), "ZORA      ");
        EXPECT_EQ(stored(record), "ZORA      ");
        dbserver::DbServer reader(path, true, true);
        ASSERT_TRUE(reader.goTo(record - 1));
        EXPECT_EQ(reader.fieldGet(Value("NUM")).asNumber(), 50);
        ASSERT_TRUE(reader.goTo(record));
        EXPECT_EQ(reader.fieldGet(Value("NUM")).asNumber(), 0);
        reader.close();
    }
}

// A new record reaches the file with its values: another workstation that reads it as soon as it
// exists (here when a related table follows it onto the new record) never sees it blank.
TEST_F(Buffer, ANewRecordIsNeverReadBlankByAnotherWorkstation) {
    const std::string childPath = dir.file("CHILD.DBF");
    makePeople(childPath, {"ANNA"});
    std::vector<std::string> seen;
    auto child = std::make_shared<dbserver::DbServer>(childPath, true, true);
    ASSERT_TRUE(server->setSelectiveRelation(child, std::make_shared<FunctionBlock>([&] {
                                                 if (server->recCount() > 3) {
                                                     dbserver::DbServer other(path, true, true);
                                                     other.goTo(4);
                                                     seen.push_back(
                                                         other.fieldGet(Value("NAME")).asString());
                                                     other.close();
                                                 }
                                                 return Value("");
                                             }),
                                             "NAME"));
    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("DORA"));
    server->fieldPut(Value("NUM"), Value(4));
    EXPECT_TRUE(lockedCommit());
    server->clearRelation();
    child->close();
    ASSERT_FALSE(seen.empty());
    for (const std::string& name : seen) EXPECT_EQ(name, "DORA      ");
    EXPECT_EQ(stored(4), "DORA      ");
}

TEST_F(Buffer, CommitAfterCloseFails) {
    EXPECT_TRUE(server->close());
    EXPECT_FALSE(server->commit());
}

TEST_F(Buffer, ExcludeBufferingPassesThrough) {
    server->setExcludeBuffering(true);
    EXPECT_TRUE(server->lockCurrentRecord());
    server->fieldPut(Value("NAME"), Value("DIRECT"));
    EXPECT_EQ(server->fieldGetOriginal(Value("NAME")).asString(), "DIRECT    ");
    EXPECT_FALSE(server->changed());
    EXPECT_TRUE(server->commit());
    server->unlock();
}

}  // namespace
}  // namespace kb::data::test
