// Filters, orders, scopes and seeks, relations that follow their parent, and appending the
// records of another table by field name.

#include <gtest/gtest.h>

#include <set>

#include "ServerTestSupport.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::dbserver::test {
namespace {

using core::Value;

// A filter object as the record filter hands one over: it passes the records of its set.
class RecordSet : public core::Object {
    KB_OBJECT(RecordSet)
  public:
    // The set is moved in, but the server is held by plain reference. The filter therefore does
    // not keep the server alive and must not be evaluated after the server is gone.
    RecordSet(DbServer& s, std::set<uint32_t> r) : server(s), records(std::move(r)) {}
    // Takes no argument and reads the server's current record number. The server must already
    // stand on the record in question when it asks.
    Value eval() { return Value(records.count(server.recNo()) > 0); }
    DbServer& server;
    std::set<uint32_t> records;
};

}  // namespace

// Lists eval as a method that can be called by name, which matters because setFilter receives the
// set as a general object value.
KB_DEFINE_CLASS(RecordSet, core::Object, KB_METHOD(RecordSet, eval))

namespace {

// Walks what the server shows from the top to EOF, so filter, order, scope and relation all shape
// the result. It leaves the server at EOF, and a test that needs a position must move again
// afterwards. Numbers come as display text with the runtime's separator, such as "1,00", and
// trailing blanks are cut.
std::vector<std::string> shown(DbServer& s, const char* field = "NAME") {
    std::vector<std::string> names;
    s.suspendNotification();
    for (s.goTop(); !s.eof(); s.skip()) {
        Value v = s.fieldGet(Value(field));
        std::string t = v.isString() ? v.asString() : v.toText();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        names.push_back(t);
    }
    s.resetNotification();
    return names;
}

using Names = std::vector<std::string>;

// Fills in just the tag and its key expression and leaves the rest of the specification at its
// defaults.
rdd::OrderSpec tag(const char* name, const char* key) {
    rdd::OrderSpec spec;
    spec.tag = name;
    spec.keyExpr = key;
    return spec;
}

class Ordered : public ::testing::Test {
  protected:
    // The names are deliberately unsorted, and NUM equals the record number: EMIL is 1 and BEATE
    // is 6. Record order, NAME order and NUM values can thus be told apart in the expectations.
    void SetUp() override {
        path = dir.file("PEOPLE.DBF");
        makeTable(path, {"EMIL", "BERT", "ANNA", "BRUNO", "CARL", "BEATE"});
        {
            // Tags are added to the production index in exclusive use.
            DbServer builder(path, false);
            ASSERT_TRUE(builder.used());
            // The creation sequence counts: NAME becomes order 1 and NUM order 2, and the tests
            // select and query them by these positions. STR gives NUM keys of fixed width, so that
            // they sort as numbers do.
            ASSERT_TRUE(builder.table()->createOrder(tag("NAME", "NAME")));
            ASSERT_TRUE(builder.table()->createOrder(tag("NUM", "STR(NUM,6,2)")));
        }
        // The exclusive builder has left its scope by now and released the table. Opening it for
        // shared use before that would collide with it.
        server = std::make_shared<DbServer>(path);
        ASSERT_TRUE(server->used());
        client = std::make_shared<RecordingClient>();
        // Registered last, so the client's list holds nothing from the setup.
        server->registerClient(client);
    }
    TempDir dir;
    std::string path;
    std::shared_ptr<DbServer> server;
    std::shared_ptr<RecordingClient> client;
};

TEST_F(Ordered, FiltersOfEveryFormHideRecordsInEveryDirection) {
    EXPECT_TRUE(server->setFilter(Value("NUM > 2 .AND. NUM < 6")));
    EXPECT_EQ(server->filterText(), "NUM > 2 .AND. NUM < 6");
    // Records 3, 4 and 5 pass. Their names run in the same sequence by record and by NAME, so the
    // expectation does not hang on the controlling order.
    EXPECT_EQ(shown(*server), (Names{"ANNA", "BRUNO", "CARL"}));
    server->goBottom();
    EXPECT_EQ(server->recNo(), 5u);
    // Going back five from record 5 finds just two visible records before it. The server stops on
    // the first visible one, record 3, and reports BOF there.
    server->skip(-5);
    EXPECT_TRUE(server->bof());
    EXPECT_EQ(server->recNo(), 3u);
    server->goTo(1);  // a goto reaches a hidden record, as in xBase
    EXPECT_EQ(server->recNo(), 1u);

    // OK was never written and is false in all records, which leaves NUM = 6 to let BEATE through.
    // A block has no source text to show, so filterText() answers the text given with it.
    EXPECT_TRUE(server->setFilter(Value(macro::compile("{|| OK .OR. NUM = 6}")), "six"));
    EXPECT_EQ(shown(*server), (Names{"BEATE"}));
    EXPECT_EQ(server->filterText(), "six");

    auto set = std::make_shared<RecordSet>(*server, std::set<uint32_t>{2, 4});
    EXPECT_TRUE(server->setFilter(Value(set)));
    EXPECT_EQ(shown(*server), (Names{"BERT", "BRUNO"}));

    // With no visible record, going to the top sets EOF and BOF together.
    EXPECT_TRUE(server->setFilter(Value("NUM > 99")));
    server->goTop();
    EXPECT_TRUE(server->eof());
    EXPECT_TRUE(server->bof());
    server->goBottom();
    EXPECT_TRUE(server->eof());

    EXPECT_TRUE(server->clearFilter());
    EXPECT_EQ(shown(*server).size(), 6u);
    // A plain object that cannot evaluate anything is refused as a filter.
    EXPECT_FALSE(server->setFilter(Value(core::ObjectPtr(std::make_shared<core::Object>()))));
}

TEST_F(Ordered, OrdersNavigateInKeyOrderAndAnswerTheirInfo) {
    EXPECT_EQ(server->orderInfo(5).asString(), "NAME");  // a table opens on its first tag
    // Order 0 means record order, and then no order name is answered.
    EXPECT_TRUE(server->setOrder(Value(0)));
    EXPECT_TRUE(server->orderInfo(5).isNil() || server->orderInfo(5).asString().empty());
    // Discards the notices of the change to order 0, so that the next line sees just those of the
    // change to NAME.
    client->take();
    EXPECT_TRUE(server->setOrder(Value("name")));
    EXPECT_EQ(client->take(), (std::vector<int>{10}));
    EXPECT_EQ(shown(*server), (Names{"ANNA", "BEATE", "BERT", "BRUNO", "CARL", "EMIL"}));
    EXPECT_EQ(server->orderInfo(5).asString(), "NAME");
    EXPECT_EQ(server->orderInfo(6).asNumber(), 1);
    // The third argument asks about another order without making it the controlling one. An
    // unknown name answers NIL.
    EXPECT_EQ(server->orderInfo(2, {}, Value("NUM")).asString(), "STR(NUM,6,2)");
    EXPECT_EQ(server->orderInfo(6, {}, Value("num")).asNumber(), 2);
    EXPECT_TRUE(server->orderInfo(6, {}, Value("NOSUCH")).isNil());
    server->goTop();
    // Two steps from the first key lead to the third, BERT. Key positions count from 1, and the
    // key value comes back padded to the field width.
    server->skip(2);
    EXPECT_EQ(server->orderInfo(3).asNumber(), 3);
    EXPECT_EQ(server->orderInfo(38).asString(), "BERT      ");
    EXPECT_EQ(server->orderInfo(26).asNumber(), 6);
    EXPECT_EQ(server->send("ORDERINFO", {Value(5)}).asString(), "NAME");
    EXPECT_TRUE(server->setOrder(Value(2)));
    EXPECT_EQ(shown(*server, "NUM").front(), "1,00");
    // NIL returns to record order as well, so EMIL, record 1, comes first again.
    EXPECT_TRUE(server->setOrder(Value()));
    EXPECT_EQ(shown(*server).front(), "EMIL");
    // Collects the error that the unknown order raises, so the test can see that the failure is
    // both answered and reported.
    ErrorRecorder errors;
    EXPECT_FALSE(server->setOrder(Value("NOSUCH")));
    EXPECT_FALSE(errors.errors.empty());
}

TEST_F(Ordered, ScopesAndFiltersTogether) {
    server->setOrder(Value("NAME"));
    client->take();
    EXPECT_TRUE(server->orderInfo(39, {}, {}, Value("B")).isNil());
    EXPECT_TRUE(server->orderInfo(40, {}, {}, Value("B")).isNil());
    // Setting one bound tells the clients once, hence two notices for the two bounds.
    EXPECT_EQ(client->take(), (std::vector<int>{10, 10}));
    EXPECT_EQ(server->orderInfo(39).asString(), "B");
    // A bound is compared over its own length. "B" at both ends therefore selects all keys that
    // begin with B, and the key count shrinks to 3 with it.
    EXPECT_EQ(shown(*server), (Names{"BEATE", "BERT", "BRUNO"}));
    EXPECT_EQ(server->orderInfo(26).asNumber(), 3);
    // NUM 2 is BERT, in the middle of the scope. The steps back from BRUNO must jump over him to
    // BEATE, and the next step must stop at the scope's edge instead of reaching ANNA.
    server->setFilter(Value("NUM <> 2"));
    EXPECT_EQ(shown(*server), (Names{"BEATE", "BRUNO"}));
    server->goBottom();
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "BRUNO     ");
    server->skip(-1);
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "BEATE     ");
    server->skip(-1);
    EXPECT_TRUE(server->bof());
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "BEATE     ");
    // The scope of another order is set and read without changing the controlling one.
    server->orderInfo(39, {}, Value("NUM"), Value("  4.00"));
    EXPECT_EQ(server->orderInfo(39, {}, Value("NUM")).asString(), "  4.00");
    EXPECT_EQ(server->orderInfo(5).asString(), "NAME");
    // Asking with 41 and 42 answers the old bounds and also removes them. The walk after it shows
    // ANNA and CARL again, and just BERT stays hidden by the filter.
    EXPECT_EQ(server->orderInfo(41).asString(), "B");
    EXPECT_EQ(server->send("ORDERINFO", {Value(42)}).asString(), "B");
    EXPECT_EQ(shown(*server), (Names{"ANNA", "BEATE", "BRUNO", "CARL", "EMIL"}));
    server->clearFilter();
    // The bound put on NUM earlier was kept with that order and acts once it takes control. It is
    // written "  4.00", with the width and the point of the STR key, while the shown values carry
    // a comma.
    server->setOrder(Value("NUM"));
    EXPECT_EQ(shown(*server, "NUM"), (Names{"4,00", "5,00", "6,00"}));
}

TEST_F(Ordered, SeekExactSoftAndLastPastTheFilter) {
    server->setOrder(Value("NAME"));
    struct Case {
        const char* key;
        bool soft, last;
        bool found;
        const char* name;  // "" at EOF
    };
    // A part of a key is enough for a hit: "B" finds BEATE first and, with last, BRUNO. "BX"
    // matches nothing. A plain seek then ends at EOF, a soft one on the next higher key, CARL,
    // though found() stays false. Beyond the last key even a soft seek ends at EOF.
    const std::vector<Case> cases = {
        {"BERT", false, false, true, "BERT"}, {"B", false, false, true, "BEATE"},
        {"B", false, true, true, "BRUNO"},    {"BX", false, false, false, ""},
        {"BX", true, false, false, "CARL"},   {"ZZ", true, false, false, ""},
    };
    for (const auto& c : cases) {
        client->take();
        EXPECT_EQ(server->seek(Value(c.key), c.soft, c.last), c.found) << c.key;
        EXPECT_EQ(server->found(), c.found) << c.key;
        std::string n = server->eof() ? "" : server->fieldGet(Value("NAME")).asString();
        while (!n.empty() && n.back() == ' ') n.pop_back();
        EXPECT_EQ(n, c.name) << c.key;
        // The clients are asked before the move and told after it, in this sequence, even when the
        // seek finds nothing.
        EXPECT_EQ(client->take(), (std::vector<int>{2, 3})) << c.key;
    }
    server->setFilter(Value("NUM <> 6"));  // hides BEATE
    EXPECT_TRUE(server->seek(Value("B")));
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "BERT      ");
    // BEA matches just the hidden BEATE, so the seek counts as failed. The soft form goes on to
    // the next visible key, BERT, without calling it found.
    EXPECT_FALSE(server->seek(Value("BEA")));
    EXPECT_TRUE(server->eof());
    EXPECT_FALSE(server->seek(Value("BEA"), true));
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "BERT      ");
    server->skip();
    EXPECT_FALSE(server->found());
}

// Plans and their rows: the rows server follows the plan server.
class Related : public ::testing::Test {
  protected:
    // Fills both tables before any relation exists. The records are committed before their locks
    // are given up, and the parent ends on its first plan, where the tests start.
    void SetUp() override {
        ASSERT_TRUE(DbServer::create(dir.file("PLAN.DBF"),
                                     structureOf({row("BAUSTNR", "N", 10), row("NAME", "C", 10)})));
        ASSERT_TRUE(DbServer::create(dir.file("ROWS.DBF"),
                                     structureOf({row("BAUSTNR", "N", 10), row("TXT", "C", 10)})));
        parent = std::make_shared<DbServer>(dir.file("PLAN.DBF"));
        child =
            std::make_shared<DbServer>(dir.file("ROWS.DBF"), false);  // exclusive: it gets a tag
        ASSERT_TRUE(parent->used() && child->used());
        for (int n : {1, 2, 3}) {
            EXPECT_TRUE(parent->append());
            parent->fieldPut(Value("BAUSTNR"), Value(n));
        }
        // The rows are mixed so that record order does not group them. Number 12 would show a
        // comparison that mistakes it for 2, and number 0 would show up if a parent at EOF, whose
        // number reads as zero, were taken for a real key.
        const std::vector<std::pair<int, const char*>> rows = {
            {2, "b1"}, {1, "a1"}, {2, "b2"}, {12, "l1"}, {0, "z0"}, {2, "b3"}, {1, "a2"}};
        for (auto [n, t] : rows) {
            EXPECT_TRUE(child->append());
            child->fieldPut(Value("BAUSTNR"), Value(n));
            child->fieldPut(Value("TXT"), Value(t));
        }
        EXPECT_TRUE(parent->commit());
        EXPECT_TRUE(child->commit());
        parent->unlock();
        child->unlock();
        parent->goTop();
    }
    TempDir dir;
    std::shared_ptr<DbServer> parent, child;
};

// Runs the same moves twice. In the first pass the child has no order and rows are picked by
// comparing the key text; in the second its order is limited by scopes. The visible rows must be
// the same both times.
TEST_F(Related, TheChildFollowsItsParentWithAndWithoutAnOrder) {
    for (bool withOrder : {false, true}) {
        if (withOrder) {
            // The key has TXT behind the number, so the relation's key is just its leading ten
            // characters. Within one plan the rows then come sorted by TXT.
            ASSERT_TRUE(child->table()->createOrder(tag("BAUSTNR", "STR(BAUSTNR,10)+TXT")));
            child->setOrder(Value("BAUSTNR"));
        }
        auto client = std::make_shared<RecordingClient>();
        child->registerClient(client);
        parent->goTop();
        // Without a key block the text serves both sides: it is evaluated on the parent and
        // compared in the child.
        ASSERT_TRUE(parent->setSelectiveRelation(child, nullptr, "Str(BaustNr,10)"));
        EXPECT_EQ(shown(*child, "TXT"), (Names{"a1", "a2"})) << withOrder;
        client->take();
        parent->skip();
        // A move of the parent reaches the child's clients as a question about the move and then
        // as a change of the whole set of rows.
        EXPECT_EQ(client->take(), (std::vector<int>{2, 10}));
        EXPECT_EQ(shown(*child, "TXT"), (Names{"b1", "b2", "b3"})) << withOrder;
        // With an order the rows are limited by its scopes, without one by the key text.
        EXPECT_EQ(child->orderInfo(39).isNil(), !withOrder);
        if (withOrder) {
            // The scope is the parent's key as Str(…,10) writes it: nine blanks and the digit.
            EXPECT_EQ(child->orderInfo(39).asString(), "         2");
        }
        parent->goTo(3);
        EXPECT_TRUE(child->eof());
        parent->goTop();
        child->goTop();
        EXPECT_EQ(child->fieldGet(Value("TXT")).asString(), "a1        ");
        parent->skip(5);  // the parent at EOF: no row, not even those of an empty key
        EXPECT_TRUE(child->eof());
        // Back from EOF the parent stands on its last record, plan 3.
        parent->skip(-1);
        EXPECT_EQ(shown(*child, "TXT"), (Names{}));  // plan 3 has no rows
        parent->clearRelation();
        EXPECT_EQ(shown(*child, "TXT").size(), 7u);
        // The client belongs to this pass; the next one registers its own.
        child->unregisterClient(client, false);
    }
}

TEST_F(Related, AKeyBlockOnTheParentAndSendByName) {
    // The block is compiled in the parent's context, so BAUSTNR in it reads the parent's current
    // record. The text passed beside it describes the key on the child's side.
    auto key = macro::compile("Str(BAUSTNR,10)", &parent->context());
    parent->goTo(2);
    Value ok = parent->send("SETSELECTIVERELATION",
                            {Value(child), Value(core::BlockPtr(key)), Value("Str(BaustNr,10)")});
    EXPECT_TRUE(ok.asLogical());
    EXPECT_EQ(shown(*child, "TXT"), (Names{"b1", "b2", "b3"}));
    // A server cannot be its own child.
    EXPECT_FALSE(parent->setSelectiveRelation(parent, nullptr, "BAUSTNR"));
}

TEST_F(Related, FiltersReadOtherWorkAreasThroughTheirAliases) {
    parent->goTo(2);
    ASSERT_TRUE(child->setFilter(Value("ROWS->BAUSTNR = PLAN->BAUSTNR .AND. TXT <> 'b2'")));
    EXPECT_EQ(shown(*child, "TXT"), (Names{"b1", "b3"}));
    // No relation is set here. The filter is evaluated against the parent's position at the time
    // of the walk, so moving the parent alone changes the rows shown.
    parent->goTo(1);
    EXPECT_EQ(shown(*child, "TXT"), (Names{"a1", "a2"}));
    ErrorRecorder errors;
    // The incomplete expression fails to compile, and the new filter is dropped before it replaces
    // the working one.
    EXPECT_FALSE(child->setFilter(Value("BAUSTNR = ")));
    EXPECT_FALSE(errors.errors.empty());
    EXPECT_EQ(child->filterText(),
              "ROWS->BAUSTNR = PLAN->BAUSTNR .AND. TXT <> 'b2'");  // the old filter stays
}

TEST(AppendFrom, CopiesAnyTableByFieldName) {
    TempDir dir;
    std::string source = dir.file("SOURCE.DBF");
    // The structure differs from the target on purpose: an extra field, another sequence, a longer
    // NAME and a NUM that is text. Copying by position would put values into the wrong fields.
    ASSERT_TRUE(DbServer::create(
        source, structureOf({row("EXTRA", "C", 5), row("NAME", "C", 20), row("NUM", "C", 6),
                             row("OK", "L", 1), row("DAT", "D", 8)})));
    {
        DbServer s(source, false);
        for (const char* n : {"A LONG NAME THAT IS", "SECOND", "GONE"}) {
            EXPECT_TRUE(s.append());
            s.fieldPut(Value("NAME"), Value(n));
            s.fieldPut(Value("NUM"), Value("12"));
            s.fieldPut(Value("OK"), Value(true));
            s.fieldPut(Value("DAT"), Value(core::Date::fromYmd(2026, 12, 21)));
        }
        // The server still stands on the record appended last, GONE. Being deleted, it is left out
        // of the copy, which makes the count 2 instead of 3.
        EXPECT_TRUE(s.deleteRecord());
        EXPECT_TRUE(s.commit());
    }
    std::string target = dir.file("TARGET.DBF");
    makeTable(target, {"OLD"});
    auto server = std::make_shared<DbServer>(target);
    auto client = std::make_shared<RecordingClient>();
    server->registerClient(client);
    EXPECT_EQ(server->appendFrom(source), 2);
    // One notice covers the whole run, not one per copied record.
    EXPECT_EQ(client->take(), (std::vector<int>{10}));
    EXPECT_EQ(server->recCount(), 3u);
    server->goTo(2);
    // The 20-character source text is cut to the target's ten.
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "A LONG NAM");
    EXPECT_EQ(server->fieldGet(Value("NUM")).asNumber(), 0);  // a text field does not fill a number
    EXPECT_TRUE(server->fieldGet(Value("OK")).asLogical());
    EXPECT_EQ(server->fieldGet(Value("DAT")).asDate(), core::Date::fromYmd(2026, 12, 21));
    server->goTo(3);
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "SECOND    ");
    EXPECT_TRUE(server->rLockList().asArray()->empty() || server->unlock());

    auto from = std::make_shared<DbServer>(source, true, true);
    // The comparison ends with the shorter text, so 'SEC' matches SECOND. An open server as the
    // source gives just the records its filter lets through.
    from->setFilter(Value("NAME = 'SEC'"));
    EXPECT_EQ(server->send("APPENDFROM", {Value(from)}).asNumber(), 1);
    EXPECT_EQ(server->recCount(), 4u);
    ErrorRecorder errors;
    // A source that cannot be opened answers -1, which keeps it apart from a run that copied 0
    // records.
    EXPECT_EQ(server->appendFrom(dir.file("MISSING.DBF")), -1);
}

}  // namespace
}  // namespace kb::dbserver::test
