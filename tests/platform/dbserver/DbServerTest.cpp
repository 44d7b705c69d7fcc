// Open, fields, navigation, writes, locks and the notification protocol of the table server.

#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "support/ChildProcesses.h"

namespace kb::dbserver::test {

KB_DEFINE_CLASS(RecordingClient, core::Object, KB_METHOD(RecordingClient, notify))

namespace {

using core::Args;
using core::Symbol;
using core::Value;

// Gives each test its own five-record table, opened by a server that stands on record 1 with one
// recording client registered. Moves, writes and closes in one test therefore cannot reach
// another.
class Server : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("PEOPLE.DBF");
        makeTable(path, {"ANNA", "BERT", "CARL", "DORA", "EMIL"});
        server = std::make_shared<DbServer>(path);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // server without checking it again.
        ASSERT_TRUE(server->used());
        client = std::make_shared<RecordingClient>();
        server->registerClient(client);
    }
    // Reads the current record at the full field width, so the name comes back padded to ten
    // characters, as in "ANNA      ".
    std::string name() { return server->fieldGet(Value("NAME")).asString(); }

    // Declared first and therefore destroyed last, after the server whose table lies in this
    // folder.
    TempDir dir;
    std::string path;
    std::shared_ptr<DbServer> server;
    std::shared_ptr<RecordingClient> client;
};

TEST_F(Server, IsADataServerFoundByName) {
    EXPECT_TRUE(server->isInstanceOf("DATASERVER"));
    EXPECT_EQ(server->className().name(), "DBSERVER");
    for (const char* m : {"FIELDPOS", "FIELDGET", "FIELDGETFORMATTED", "USED", "CLOSE", "NOTIFY",
                          "ORDERINFO", "SEEK"})
        EXPECT_TRUE(server->respondsTo(m)) << m;
    // Field names are found whatever their case; a blank name gives position 0, not an error.
    EXPECT_EQ(server->send("FIELDPOS", {Value("num")}).asNumber(), 2);
    EXPECT_EQ(server->send("FIELDPOS", {Value("  ")}).asNumber(), 0);
    EXPECT_TRUE(server->send("USED").asLogical());
    registerDbServerClasses();
    // Opens the same file a second time by class name while the fixture's server still holds it,
    // which is why the two aliases must differ.
    auto made = core::ClassRegistry::instance().create("DBSERVER", std::vector<Value>{Value(path)});
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->send("USED").asLogical());
    EXPECT_NE(std::static_pointer_cast<DbServer>(made)->alias(),
              server->alias());  // alias made unique
}

TEST_F(Server, CalledByNameWithConvertedArguments) {
    // No argument, NIL, 0, false and an empty text all lead to position 0, the answer for no such
    // field.
    for (const auto& empty :
         {std::vector<Value>{}, {Value()}, {Value(0)}, {Value(false)}, {Value("")}})
        EXPECT_EQ(server->send("FIELDPOS", Args(empty)).asNumber(), 0);
    server->send("GOTOP");
    EXPECT_TRUE(server->send("SKIP").asLogical());  // one by default
    EXPECT_EQ(server->send("RECNO").asNumber(), 2);
    // Starts from record 2, so the truncated 2.7 leads to record 4; rounding to 3 would end on
    // record 5.
    server->send("SKIP", {Value(2.7)});  // truncated as before: 2
    EXPECT_EQ(server->send("RECNO").asNumber(), 4);
    EXPECT_TRUE(server->send("GOTO", {Value(1)}).asLogical());
    EXPECT_EQ(name(), "ANNA      ");
    {
        ErrorRecorder errors;
        EXPECT_TRUE(server->send("GOTO", {Value(-1)}).isNil());  // no record number
        EXPECT_TRUE(server->send("SKIP", {Value("2")}).isNil());
        // One error for each refused call, in call order: the negative record number first, then
        // the text given to SKIP, which is not converted to a number.
        ASSERT_EQ(errors.errors.size(), 2u);
        EXPECT_EQ(errors.errors[0].genCode, core::kGenArg);
        EXPECT_EQ(errors.errors[1].argTypeReq, core::kTypeLong);
        // Neither refused call moved the pointer away from record 1.
        EXPECT_EQ(server->recNo(), 1u);
    }
    EXPECT_TRUE(server->send("SETFILTER", {Value("NUM > 3"), Value(5)})
                    .asLogical());  // a text that is none is left out
    EXPECT_EQ(server->filterText(), "NUM > 3");
    server->send("CLEARFILTER");
    EXPECT_TRUE(server->send("FIELDSPEC", {Value("NOFIELD")}).isNil());

    std::string more = dir.file("MORE.DBF");
    makeTable(more, {"FRED"});
    EXPECT_EQ(server->send("APPENDFROM", {Value(more)}).asNumber(), 1);  // a path, or a server
    EXPECT_EQ(server->send("APPENDFROM", {Value(42)}).asNumber(), -1);
    // Five records plus the one copied from MORE.DBF; the call that answered -1 added none.
    EXPECT_EQ(server->recCount(), 6u);
}

TEST_F(Server, OpenWithoutExtensionAndFailedOpen) {
    DbServer plain(dir.file("PEOPLE"), true, true);
    EXPECT_TRUE(plain.used());
    EXPECT_EQ(plain.recCount(), 5u);
    // Set up before the failing open, so the error raised by the constructor is recorded here.
    ErrorRecorder errors;
    DbServer missing(dir.file("NOPE"));
    EXPECT_FALSE(missing.used());
    EXPECT_FALSE(errors.errors.empty());
    // A server whose open failed can still be called: it refuses to move and reports end of file.
    EXPECT_FALSE(missing.goTop());
    EXPECT_TRUE(missing.eof());
}

TEST_F(Server, AServerWhoseAreaWasClosedLeavesTheTableOpenedThereAlone) {
    // Closes the area behind the server's back, so the server has to notice by itself that its
    // table is gone.
    DbServer::workAreas().closeAll();
    EXPECT_FALSE(server->used());
    EXPECT_EQ(server->workArea(), 0);
    // The next table takes the freed area number; the old server neither reads nor moves it.
    auto next = std::make_shared<DbServer>(path);
    ASSERT_TRUE(next->used());
    EXPECT_EQ(next->recNo(), 1u);
    // On the new table this move would end on record 5; the check of record 1 below shows that the
    // call did not reach it.
    EXPECT_FALSE(server->goBottom());
    EXPECT_FALSE(server->seek(Value("EMIL")));
    EXPECT_EQ(next->recNo(), 1u);
    EXPECT_FALSE(next->eof());
    EXPECT_FALSE(server->close());
    // Destroying the old server must not close the area either, since the new table now owns that
    // number.
    server.reset();
    EXPECT_TRUE(next->used());
    EXPECT_EQ(next->fieldGet(Value("NAME")).asString().substr(0, 4), "ANNA");
}

TEST_F(Server, FieldsByNameSymbolAndPosition) {
    EXPECT_EQ(server->fCount(), 4);
    EXPECT_EQ(server->fieldName(3), "DAT");
    EXPECT_EQ(server->fieldPos(Value(Symbol("ok"))), 4);
    EXPECT_EQ(server->fieldPos(Value(" name ")), 1);
    // A position beyond the four fields gives 0, like an unknown name.
    EXPECT_EQ(server->fieldPos(Value(9)), 0);
    EXPECT_EQ(server->fieldGet(Value(1)).asString(), "ANNA      ");
    EXPECT_EQ(server->fieldGet(Value(Symbol("NUM"))).asNumber(), 1);
    auto st = server->dbStruct();
    ASSERT_EQ(st.asArray()->size(), 4u);
    // The structure is an array with one row per field; row index 1 is the second field, and its
    // element 0 is the name.
    EXPECT_EQ((*(*st.asArray())[1].asArray())[0].asString(), "NUM");
    ErrorRecorder errors;
    EXPECT_TRUE(server->fieldGet(Value("NOSUCH")).isNil());
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].genCode, core::kGenNoVar);
    EXPECT_EQ(errors.errors[0].arg, "NOSUCH");
}

TEST_F(Server, NavigationInNaturalOrder) {
    EXPECT_EQ(name(), "ANNA      ");
    EXPECT_TRUE(server->skip(2));
    EXPECT_EQ(server->recNo(), 3u);
    // Five back from record 3 would lie before the table, so the pointer stops on record 1 with
    // the beginning-of-file flag set.
    server->skip(-5);
    EXPECT_TRUE(server->bof());
    EXPECT_EQ(server->recNo(), 1u);
    server->goBottom();
    EXPECT_EQ(server->recNo(), 5u);
    server->skip();
    EXPECT_TRUE(server->eof());
    // Past the end the pointer stands one beyond the last record, 5 + 1 = 6, where the fields read
    // as blank.
    EXPECT_EQ(server->recNo(), 6u);
    EXPECT_TRUE(server->fieldGet(Value("NAME")).asString().find_first_not_of(' ') ==
                std::string::npos);
    EXPECT_TRUE(server->goTo(4));
    EXPECT_EQ(name(), "DORA      ");
    EXPECT_FALSE(server->goTo(99));
    EXPECT_TRUE(server->eof());
}

// Operation -> the kinds its clients hear.
TEST_F(Server, NotificationSequenceOfEachOperation) {
    struct Case {
        const char* operation;
        std::function<void(DbServer&)> run;
        std::vector<int> kinds;
    };
    // The cases run in this order on one server and build on each other: the lock comes before the
    // write, delete and recall, and the close has to be last. Kind 2 asks for leave to move and so
    // comes before the kind that reports the move. Even a skip of 0 asks and reports.
    const std::vector<Case> cases = {
        {"goTop", [](DbServer& s) { s.goTop(); }, {2, 5}},
        {"goBottom", [](DbServer& s) { s.goBottom(); }, {2, 4}},
        {"skip", [](DbServer& s) { s.skip(1); }, {2, 3}},
        {"skip 0", [](DbServer& s) { s.skip(0); }, {2, 3}},
        {"goTo", [](DbServer& s) { s.goTo(2); }, {2, 3}},
        {"lock", [](DbServer& s) { EXPECT_TRUE(s.lockCurrentRecord()); }, {}},
        {"fieldPut", [](DbServer& s) { s.fieldPut(Value("NAME"), Value("X")); }, {-1}},
        {"commit", [](DbServer& s) { EXPECT_TRUE(s.commit()); }, {1}},
        {"refresh", [](DbServer& s) { s.refresh(); }, {3}},
        {"delete", [](DbServer& s) { EXPECT_TRUE(s.deleteRecord()); }, {6}},
        {"recall", [](DbServer& s) { EXPECT_TRUE(s.recall()); }, {1}},
        {"unlock", [](DbServer& s) { s.unlock(); }, {}},
        {"append", [](DbServer& s) { EXPECT_TRUE(s.append()); }, {2, 7}},
        {"setFilter", [](DbServer& s) { s.setFilter(Value("NUM > 1")); }, {10}},
        {"clearFilter", [](DbServer& s) { s.clearFilter(); }, {10}},
        {"fieldGet", [](DbServer& s) { s.fieldGet(Value(1)); }, {}},
        {"close", [](DbServer& s) { s.close(); }, {0}},
    };
    for (const auto& c : cases) {
        // Empties the record first, so the kinds compared below come from this operation alone.
        client->take();
        c.run(*server);
        EXPECT_EQ(client->take(), c.kinds) << c.operation;
    }
}

TEST_F(Server, FieldChangeNamesTheFieldAndCommitWrites) {
    ASSERT_TRUE(server->lockCurrentRecord());
    client->take();
    // Returns the value as it was given; the blanks up to the field width show only when the
    // record is read back, as at the end of this test.
    EXPECT_EQ(server->fieldPut(Value(Symbol("NAME")), Value("ZOE")).asString(), "ZOE");
    // Besides its kind, the notification carries the changed field as a symbol, so a client can
    // tell which field to update.
    ASSERT_EQ(client->descriptions.size(), 1u);
    EXPECT_EQ(client->descriptions[0].asSymbol().name(), "NAME");
    EXPECT_TRUE(server->commit());
    server->unlock();
    // A second server on the same file sees the name only because the commit has passed it on.
    DbServer other(path, true, true);
    EXPECT_EQ(other.fieldGet(Value("NAME")).asString(), "ZOE       ");
}

TEST_F(Server, AClientCanRefuseTheMove) {
    server->skip(2);
    client->moveAllowed = false;
    client->take();
    EXPECT_FALSE(server->skip(1));
    EXPECT_FALSE(server->goTop());
    EXPECT_EQ(server->recNo(), 3u);
    // Two questions and nothing after them: a refused move sends no report, and the pointer stays
    // on record 3.
    EXPECT_EQ(client->take(), (std::vector<int>{2, 2}));
}

// A derived server hears kind 2 before the pointer moves, on itself.
class EditBuffer : public DbServer {
  public:
    using DbServer::DbServer;
    // Notes the record number first and then passes the call on, so registered clients still hear
    // the notification and their answer still decides about the move.
    bool notify(int kind, const Value& description) override {
        if (kind == 2) recordsAtIntent.push_back(recNo());
        return DbServer::notify(kind, description);
    }
    std::vector<uint32_t> recordsAtIntent;
};

TEST_F(Server, EveryMovementAsksTheServerItselfFirst) {
    auto buffer = std::make_shared<EditBuffer>(path);
    buffer->registerClient(client);
    buffer->goTo(3);
    buffer->skip(1);
    buffer->goBottom();
    buffer->goTop();
    ErrorRecorder errors;  // a seek without a controlling order is an error, after the question
    buffer->seek(Value("X"));
    EXPECT_EQ(errors.errors.size(), 1u);
    // Each entry is the record the pointer was leaving: 1 before goTo(3), 3 before the skip, 4
    // before goBottom, 5 before goTop, and 1 again before the seek that fails.
    EXPECT_EQ(buffer->recordsAtIntent, (std::vector<uint32_t>{1, 3, 4, 5, 1}));
}

TEST_F(Server, SuspendedNotificationsNest) {
    server->suspendNotification();
    server->suspendNotification();
    server->skip();
    // Takes back only one of the two suspensions, so the skip that follows is still silent.
    server->resetNotification();
    server->skip();
    EXPECT_TRUE(client->take().empty());
    server->resetNotification();
    server->resetNotification();  // one too many does no harm
    server->skip();
    // Three skips have run, but only the last is heard. The surplus reset must not leave a balance
    // that shifts later suspend and reset pairs.
    EXPECT_EQ(client->take(), (std::vector<int>{2, 3}));
}

TEST_F(Server, ClientsRegisterOnceAndTheLastOneMayClose) {
    auto second = std::make_shared<RecordingClient>();
    server->registerClient(client);
    server->registerClient(second);
    // Registering the same client again, here the one from SetUp, does not add it twice; the
    // single pair of kinds below confirms it.
    EXPECT_EQ(server->clientCount(), 2u);
    server->skip();
    EXPECT_EQ(client->take(), (std::vector<int>{2, 3}));
    // Permission to close takes effect only when no client remains; the second one is still
    // registered, so the table stays open.
    EXPECT_TRUE(server->unregisterClient(client, true));
    EXPECT_TRUE(server->used());
    // The last client leaves here, but without permission to close, so the server stays open with
    // no clients.
    EXPECT_TRUE(server->unregisterClient(second, false));
    EXPECT_TRUE(server->used());
    server->registerClient(client);
    EXPECT_TRUE(server->send("UNREGISTERCLIENT", {Value(client), Value(true)}).asLogical());
    EXPECT_FALSE(server->used());
    EXPECT_TRUE(client->take().empty());  // it had left before the close
}

// The server through the contract windows and grids bind to: fields, checks, and a
// ServerClient relay that answers for its target until the target detaches it.
TEST_F(Server, BoundThroughTheBindableServerContract) {
    BindableServer& bound = *server;
    EXPECT_EQ(bound.fCount(), 4);
    EXPECT_EQ(bound.fieldSym(2), Symbol("NUM"));
    EXPECT_TRUE(bound.fieldSym(9).empty());
    EXPECT_EQ(bound.fieldPos(Value(Symbol("DAT"))), 3);
    FieldInfo num = bound.fieldInfo(Value("NUM"));
    EXPECT_EQ(num.type, 'N');
    EXPECT_EQ(num.length, 6);
    EXPECT_EQ(num.decimals, 2);
    // The field specification belongs to the server itself, so a rule set through it also applies
    // to checks made through the contract.
    server->fieldSpec(Value("NAME"))->setRequired(true);
    // The check answers with a text: an empty one means the value is accepted, any other means it
    // is refused.
    EXPECT_FALSE(bound.fieldValidate(Value("NAME"), Value("")).empty());
    EXPECT_TRUE(bound.fieldValidate(Value("NAME"), Value("X")).empty());

    std::vector<int> kinds;
    bool refuse = false;
    // Captures both variables by reference, so setting refuse later changes the answer of the
    // relay already registered. Other kinds are answered with true even then.
    auto relay = std::make_shared<ServerClient>([&](int kind, const Value&) {
        kinds.push_back(kind);
        return !(refuse && kind == BindableServer::kIntentToMove);
    });
    ASSERT_TRUE(bound.registerClient(relay));
    server->skip();
    EXPECT_EQ(kinds,
              (std::vector<int>{BindableServer::kIntentToMove, BindableServer::kRecordChange}));
    refuse = true;
    EXPECT_FALSE(server->skip());
    EXPECT_EQ(server->recNo(), 2u);
    relay->detach();  // its target went: it no longer answers for it
    // The relay is still registered and refuse is still true, yet the move succeeds, because a
    // detached relay no longer asks its function.
    EXPECT_TRUE(server->skip());
    EXPECT_EQ(server->recNo(), 3u);
    EXPECT_TRUE(bound.unregisterClient(relay, false));
    EXPECT_TRUE(server->used());
}

TEST_F(Server, AppendDeleteRecallAndLockList) {
    ASSERT_TRUE(server->append());
    EXPECT_EQ(server->recNo(), 6u);
    EXPECT_EQ(server->recCount(), 6u);
    server->fieldPut(Value("NAME"), Value("FRED"));
    EXPECT_TRUE(server->commit());
    // The appended record is locked without a lock call of its own, so it is the one entry in the
    // list and could be written at once.
    auto locks = server->rLockList().asArray();
    ASSERT_EQ(locks->size(), 1u);
    EXPECT_EQ((*locks)[0].asNumber(), 6);
    EXPECT_TRUE(server->deleteRecord());
    // Deleting only marks the record, which stays current, so recall can take the mark away again.
    EXPECT_TRUE(server->deleted());
    EXPECT_TRUE(server->recall());
    EXPECT_FALSE(server->deleted());
    EXPECT_TRUE(server->unlock());
    EXPECT_TRUE(server->rLockList().asArray()->empty());
    EXPECT_TRUE(server->fLock());
    // Adds up to 26: one byte for the deletion mark, then NAME 10, NUM 6, DAT 8 and OK 1.
    EXPECT_EQ(server->info(7).asNumber(), 1 + 10 + 6 + 8 + 1);
    EXPECT_TRUE(server->info(25).asLogical());
    EXPECT_TRUE(server->info(23).isNumber());
}

TEST_F(Server, ARecordHeldElsewhereIsNotLockedAndNoMessageShows) {
    DbServer other(path);
    // Both servers stand on record 1 of the same file, so they compete for the same lock although
    // they run in one process.
    ASSERT_TRUE(other.lockCurrentRecord());
    ErrorRecorder errors;
    EXPECT_FALSE(server->lockCurrentRecord());
    // A lock held elsewhere is an ordinary outcome, told by the return value alone; no error is
    // raised for it.
    EXPECT_TRUE(errors.errors.empty());
    other.unlock();
    EXPECT_TRUE(server->lockCurrentRecord());
}

TEST(ServerSharing, AnExclusiveHolderInAnotherProcessFailsTheOpenWithTheSharingError) {
    TempDir dir;
    std::string path = dir.file("HELD.DBF");
    makeTable(path, {"A"});
    // One pipe for each direction, so each process can wait for the other instead of relying on
    // timing.
    kb::test::Pipe toChild, toParent;
    kb::test::Child child([&] {
        DbServer held(path, false);
        // Reports whether the exclusive open worked, then waits for the parent's word; until it
        // comes, the table stays open. The exit code is 0 only if both steps succeed.
        return toParent.send(held.used() ? 'y' : 'n') && toChild.receive() ? 0 : 1;
    });
    // Without this wait the parent could open the table before the child holds it, and the open
    // would not fail.
    ASSERT_EQ(toParent.receive(), 'y');
    {
        ErrorRecorder errors;
        DbServer shared(path);
        EXPECT_FALSE(shared.used());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0].genCode, core::kGenOpen);
        EXPECT_EQ(errors.errors[0].osCode, core::kOsSharingViolation);
        // The error is marked as one that can be retried, since the holder may let go, as the open
        // at the end of this test shows.
        EXPECT_TRUE(errors.errors[0].canRetry);
    }
    ASSERT_TRUE(toChild.send('x'));
    // Waits for the child to end, so its exclusive hold is gone before the table is opened again.
    EXPECT_EQ(child.wait(), 0);
    DbServer again(path);
    EXPECT_TRUE(again.used());
}

}  // namespace
}  // namespace kb::dbserver::test
