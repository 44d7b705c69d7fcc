// The record filter: parsing of the filter text, the texts a record gives, matching, the
// bitmap, the scans and the filter's life on a table server.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/FilterBlock.h"
#include "data/GeneralDbServer.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/rdd/DbfTable.h"
#include "support/ErrorRecorder.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::data::test {
namespace {

using core::Date;
using core::Value;
using Records = std::vector<uint32_t>;

using kb::test::row;

struct Person {
    const char* name;
    const char* ort;
    Date datum;
};

// Record n has NR = n. Record 9 carries its change stamp; no other record has one.
const Person kPeople[] = {
    {"abc", "Bozen", Date::fromYmd(2020, 1, 15)},  // 1
    {"def", "Meran", {}},                          // 2
    {"abc def", "Bozen", {}},                      // 3
    {"xyz", "Brixen", {}},                         // 4
    {"+abc", "", {}},                              // 5
    {"GHI Bau", "Meran", {}},                      // 6
    {"abc-def", "", {}},                           // 7
    {"ghi bozen", "Brixen", {}},                   // 8
    {"zzz", "Meran", {}},                          // 9
};

// FILT: NAME C20, ORT C20, NR N4, DATUM D, AENDDATUM D, AENDZEIT C8, with a tag NAME.
void makeTable(const std::string& path, size_t count = std::size(kPeople)) {
    ASSERT_TRUE(dbserver::DbServer::create(
        path,
        Value::array({row("NAME", "C", 20), row("ORT", "C", 20), row("NR", "N", 4),
                      row("DATUM", "D", 8), row("AENDDATUM", "D", 8), row("AENDZEIT", "C", 8)})));
    {
        dbserver::DbServer s(path, false);
        ASSERT_TRUE(s.used());
        for (size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(s.append());
            s.fieldPut(Value("NAME"), Value(kPeople[i].name));
            s.fieldPut(Value("ORT"), Value(kPeople[i].ort));
            s.fieldPut(Value("NR"), Value(static_cast<int>(i + 1)));
            s.fieldPut(Value("DATUM"), Value(kPeople[i].datum));
            if (i == 8) {
                s.fieldPut(Value("AENDDATUM"), Value(Date::fromYmd(2021, 3, 4)));
                s.fieldPut(Value("AENDZEIT"), Value("12:34:56"));
            }
        }
        EXPECT_TRUE(s.commit());
        s.close();
    }
    auto t = rdd::DbfTable::open(path, {false, false});
    ASSERT_TRUE(t);
    rdd::OrderSpec tag;
    tag.tag = "NAME";
    tag.keyExpr = "NAME";
    ASSERT_TRUE(t->createOrder(tag));
}

Records setBits(const FilterBlock& f, uint32_t upTo) {
    Records out;
    for (uint32_t r = 1; r <= upTo; ++r)
        if (f.isBit(r)) out.push_back(r);
    return out;
}

// The records the server shows, in natural order.
Records visible(dbserver::DbServer& s) {
    Records out;
    for (s.goTop(); !s.eof(); s.skip()) out.push_back(s.recNo());
    return out;
}

class FilterBlockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = core::runtime();
        core::runtime().deletedHidden = true;
        core::runtime().dateFormat = "DD/MM/YYYY";
        path = dir.file("FILT.DBF");
        makeTable(path);
        server = std::make_shared<GeneralDbServer>(Value(path));
        ASSERT_TRUE(server->used());
        server->setOrder(Value(0));  // the cases count in record numbers
    }
    void TearDown() override {
        if (server) server->close();
        core::runtime() = saved_;
    }

    // Builds a filter over all fields and answers the records found, checking RECCOUNT.
    Records find(const std::string& text) {
        FilterBlock f(*server, Value(text));
        Records found = setBits(f, server->recCount());
        EXPECT_EQ(f.recCount(), static_cast<int>(found.size())) << text;
        return found;
    }

    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    std::string path;
    std::shared_ptr<GeneralDbServer> server;

  private:
    core::RuntimeSettings saved_;
};

TEST_F(FilterBlockTest, TextForms) {
    const struct {
        const char* text;
        Records expected;
    } cases[] = {
        {"abc", {1, 3, 5, 7}},
        {"abc def", {1, 2, 3, 5, 7}},
        {"abc  def", {1, 2, 3, 5, 7}},  // the empty word between finds nothing
        {"+abc", {5}},                  // one word: the sign is part of it
        {"+abc def", {1, 3, 5, 7}},
        {"+abc +def", {3, 7}},
        {"-abc -def", {}},
        {"-abc def", {2}},
        {"def -abc", {2}},
        {"\"abc def\"", {3}},
        {"'abc def'", {3}},
        {"\"abc\" \"def\"", {1, 2, 3, 5, 7}},  // a quote inside: words that lose their quotes
        {"\"xyz\" qqq", {4}},
        {"\"ghi bau\"", {6}},       // record texts are searched in lower case
        {"Abc", {}},                // a single word is compared as given
        {"Abc QQQ", {1, 3, 5, 7}},  // words of a list are put in lower case
        {"-", {7}},
        {"bozen", {1, 3, 8}},
        {"12:34", {}},  // AENDZEIT is not searched
        {"/", {1}},     // empty dates give no text; AENDDATUM is not searched
        {"15/01/2020", {1}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.text), c.expected) << "text: " << c.text;
}

TEST_F(FilterBlockTest, BracedExpressions) {
    kb::test::ErrorRecorder errors;
    EXPECT_EQ(find("{NR > 7}"), (Records{8, 9}));
    EXPECT_EQ(find("{ 'abc' $ NAME }"), (Records{1, 3, 5, 7}));
    EXPECT_EQ(find("{NAME}"), Records{});  // not a logical
    // Record 2 fails at run time: it does not match, the scan goes on, and the handler that
    // was installed before hears nothing of it.
    EXPECT_EQ(find("{IIF(NR == 2, NAME + 1 > 0, NR <= 3)}"), (Records{1, 3}));
    EXPECT_TRUE(errors.errors.empty());

    // A compile error goes to the installed handler; no record passes.
    EXPECT_EQ(find("{NAME +}"), Records{});
    EXPECT_FALSE(errors.errors.empty());

    // The handler of the evaluation is gone after the scan.
    size_t before = errors.errors.size();
    core::Error e;
    e.genCode = core::kGenArg;
    core::raiseError(e);
    EXPECT_EQ(errors.errors.size(), before + 1);
}

TEST_F(FilterBlockTest, AnotherFormReplacesAnExpression) {
    FilterBlock f(*server, Value("{NR > 7}"));
    EXPECT_TRUE(f.isExpression());
    f.andFilter("zzz");
    EXPECT_FALSE(f.isExpression());
    EXPECT_EQ(setBits(f, 9), Records{9});
}

TEST(FilterBlockParse, Forms) {
    dbserver::DbServer none;
    FilterBlock f(none);
    f.setExpression("  abc  ");
    EXPECT_FALSE(f.isWordList());
    EXPECT_EQ(f.searchText(), "abc");
    f.setExpression("\" a b \"");
    EXPECT_EQ(f.searchText(), " a b ");
    f.setExpression("\"a\"b\"");
    EXPECT_FALSE(f.isWordList());
    EXPECT_EQ(f.searchText(), "\"a\"b\"");
    f.setExpression("\"");
    EXPECT_EQ(f.searchText(), "\"");
    f.setExpression("+Abc -\"X\" y");
    ASSERT_TRUE(f.isWordList());
    ASSERT_EQ(f.wordCount(), 3);
    EXPECT_EQ(f.words()[0].cWord, "abc");
    EXPECT_TRUE(f.words()[0].lRequired);
    EXPECT_EQ(f.words()[1].cWord, "x");
    EXPECT_TRUE(f.words()[1].lMissing);
    EXPECT_FALSE(f.words()[2].lRequired || f.words()[2].lMissing);
    f.setExpression("a  b");
    ASSERT_EQ(f.wordCount(), 3);
    EXPECT_EQ(f.words()[1].cWord, "");
    f.setExpression("{x}");
    EXPECT_TRUE(f.isExpression());
    EXPECT_FALSE(f.isWordList());
    EXPECT_EQ(f.wordCount(), 0);
}

TEST(FilterBlockWord, SignAndQuotes) {
    const struct {
        const char* piece;
        const char* word;
        bool required;
        bool missing;
    } cases[] = {
        {"Abc", "abc", false, false}, {"+Abc", "abc", true, false}, {"-abc", "abc", false, true},
        {"\"Q\"", "q", false, false}, {"+\"q\"", "q", true, false}, {"\"", "\"", false, false},
        {"'q'", "'q'", false, false}, {"+", "", true, false},
    };
    for (const auto& c : cases) {
        SearchFilterWord w(c.piece);
        EXPECT_EQ(w.cWord, c.word) << c.piece;
        EXPECT_EQ(w.lRequired, c.required) << c.piece;
        EXPECT_EQ(w.lMissing, c.missing) << c.piece;
    }
}

TEST(FilterBlockText, AsString) {
    core::RuntimeSettings saved = core::runtime();
    core::runtime().dateFormat = "DD/MM/YYYY";
    EXPECT_EQ(asString(Value("Ab C ")), "Ab C ");
    EXPECT_EQ(asString(Value(Date())), "");
    EXPECT_EQ(asString(Value(Date::fromYmd(2020, 1, 15))), "15/01/2020");
    EXPECT_EQ(asString(Value(true)), Value(true).toText());
    EXPECT_EQ(asString(Value::number(1.5, 6, 2)), Value::number(1.5, 6, 2).toText());
    core::runtime() = saved;
}

// Every field of a record is searched in the text its value gives, whichever way the
// filter names the field: full-width texts with umlauts, whole numbers in every form another
// program may have written them, decimals, logicals and dates.
TEST(FilterBlockTexts, EachFieldAsItsValueWritesIt) {
    core::RuntimeSettings saved = core::runtime();
    core::runtime().dateFormat = "DD/MM/YYYY";
    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    const std::string path = dir.file("TEXTE.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(
        path, Value::array({row("FIRMA", "C", 40), row("NR", "N", 10), row("BETRAG", "N", 12, 2),
                            row("AKTIV", "L", 1), row("DATUM", "D", 8)})));
    // NR as it stands in the file; the rest through the table.
    const char* numbers[] = {"9999999999", "0000012345", "       -17", "        -0", "          ",
                             "   +42    ", "      12,5", "-999999999", "         0", "  1234567 "};
    {
        dbserver::DbServer s(path, false);
        for (size_t i = 0; i < std::size(numbers); ++i) {
            EXPECT_TRUE(s.append());
            s.fieldPut(Value("FIRMA"), Value(i % 2 ? "Zimmerei Müller & Söhne Bau-GmbH Brixen"
                                                   : "ZIMMEREI PICHLER KG, SANKT ULRICH GRÖDEN"));
            s.fieldPut(Value("BETRAG"), Value::number(i * 1234.5, 12, 2));
            s.fieldPut(Value("AKTIV"), Value(i % 3 == 0));
            if (i % 2) s.fieldPut(Value("DATUM"), Value(Date::fromYmd(2024, 3, 5 + i)));
        }
        EXPECT_TRUE(s.commit());
        s.close();
    }
    {
        auto t = rdd::DbfTable::open(path, {false, false});
        ASSERT_TRUE(t);
        const size_t header = static_cast<size_t>(t->header());
        const size_t length = static_cast<size_t>(t->structure().recordLength());
        const size_t offset = static_cast<size_t>(t->fieldInfo(2)->offset);
        EXPECT_TRUE(t->close());
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        for (size_t i = 0; i < std::size(numbers); ++i) {
            file.seekp(static_cast<std::streamoff>(header + i * length + offset));
            file.write(numbers[i], 10);
        }
    }
    auto server = std::make_shared<GeneralDbServer>(Value(path));
    ASSERT_TRUE(server->used());
    const uint32_t n = server->recCount();
    const char* names[] = {"FIRMA", "NR", "BETRAG", "AKTIV", "DATUM"};
    for (uint32_t r = 1; r <= n; ++r) {
        for (int pos = 1; pos <= 5; ++pos) {
            ASSERT_TRUE(server->goTo(r));
            const std::string text = core::lowerAnsi(rTrim(asString(server->fieldGet(Value(pos)))));
            if (text.empty()) continue;
            const std::string phrase = "'" + text + "'";
            const Value byWay[] = {Value::array({Value(pos)}),
                                   Value::array({Value(core::Symbol(names[pos - 1]))}), Value()};
            for (const Value& fields : byWay) {
                FilterBlock f(*server, Value(phrase), Value(), fields);
                EXPECT_TRUE(f.isBit(r)) << r << " " << names[pos - 1] << " " << phrase;
                for (uint32_t other = 1; other <= n; ++other) {
                    ASSERT_TRUE(server->goTo(other));
                    if (f.isBit(other) && fields.isArray()) {
                        const std::string shown = asString(server->fieldGet(Value(pos)));
                        EXPECT_NE(core::lowerAnsi(shown).find(text), std::string::npos)
                            << other << " " << phrase;
                    }
                }
            }
        }
    }
    // The digits as the number writes them, not as the file holds them.
    FilterBlock zeros(*server, Value("00001"), Value(), Value::array({Value(2)}));
    EXPECT_EQ(zeros.recCount(), 0);
    FilterBlock plus(*server, Value("+42"), Value(), Value::array({Value(2)}));
    EXPECT_EQ(plus.recCount(), 0);
    server->close();
    core::runtime() = saved;
}

TEST_F(FilterBlockTest, FieldList) {
    const struct {
        const char* what;
        Value fields;
        const char* text;
        Records expected;
    } cases[] = {
        {"position", Value::array({Value(2)}), "bozen", {1, 3}},
        {"name", Value::array({Value("ORT")}), "bozen", {1, 3}},
        {"symbol", Value::array({Value(core::Symbol("ORT"))}), "bozen", {1, 3}},
        {"other element", Value::array({Value(true)}), ".t.", {}},
        {"change stamp named", Value::array({Value("AENDZEIT")}), "12:34", {9}},
    };
    for (const auto& c : cases) {
        FilterBlock f(*server, Value(c.text), Value(), c.fields);
        EXPECT_TRUE(f.hasFieldList());
        EXPECT_EQ(setBits(f, 9), c.expected) << c.what;
    }
}

TEST_F(FilterBlockTest, KeyOnly) {
    ASSERT_TRUE(server->setOrder(Value("NAME")));
    FilterBlock byKey(*server, Value("bozen"), Value(false));
    EXPECT_EQ(setBits(byKey, 9), Records{8});  // ORT is not searched
    byKey.cleanup();
    ASSERT_TRUE(server->setOrder(Value(0)));
    FilterBlock noOrder(*server, Value("abc"), Value(false));
    EXPECT_EQ(noOrder.recCount(), 0);
}

class AccessServer : public GeneralDbServer {
    KB_OBJECT(AccessServer)
  public:
    using GeneralDbServer::GeneralDbServer;
    Value kurz() { return Value("K-" + rTrim(fieldGet(Value("NAME")).asString())); }
};
KB_DEFINE_CLASS(AccessServer, GeneralDbServer, KB_METHOD(AccessServer, kurz))

TEST_F(FilterBlockTest, ServerFieldsAndAccesses) {
    server->close();
    auto s = std::make_shared<AccessServer>(Value(path));
    ASSERT_TRUE(s->used());
    // By name, as the browsers create it.
    const Value args[] = {Value(s), Value("k-xyz"), Value(false),
                          Value(),  Value(),        Value::array({Value(core::Symbol("KURZ"))})};
    FilterBlock f{core::Args(args)};
    EXPECT_TRUE(f.useDbServer());
    EXPECT_EQ(setBits(f, 9), Records{4});

    FilterBlock fields(*s, Value(), Value(false), Value(), Value(true));
    EXPECT_EQ(fields.send("USEDBSERVER").asLogical(), true);
    fields.orFilter("12:34");
    EXPECT_EQ(setBits(fields, 9), Records{});  // AENDZEIT is left out here too
    fields.orFilter("bozen");
    EXPECT_EQ(setBits(fields, 9), (Records{1, 3, 8}));
    fields.orFilter("k-abc");
    EXPECT_EQ(fields.recCount(), 0);  // no accesses asked for

    FilterBlock later(*s, Value(), Value(false));
    EXPECT_FALSE(later.useDbServer());
    later.send("ACCESSLIST", {Value::array({Value("KURZ")})});
    EXPECT_TRUE(later.useDbServer());
    EXPECT_TRUE(later.hasAccessList());
    later.orFilter("k-abc");
    EXPECT_EQ(setBits(later, 9), (Records{1, 3, 7}));
    later.send("ACCESSLIST", {Value::array()});
    EXPECT_FALSE(later.hasAccessList());
    s->close();
}

TEST_F(FilterBlockTest, DeletedRecordsAreSkippedWhileHidden) {
    ASSERT_TRUE(server->goTo(4));
    ASSERT_TRUE(server->lockCurrentRecord());
    ASSERT_TRUE(server->deleteRecord());
    EXPECT_TRUE(server->commit());
    server->unlock();
    EXPECT_EQ(find("xyz"), Records{});
    core::runtime().deletedHidden = false;
    EXPECT_EQ(find("xyz"), Records{4});
    // Narrowing does not test deletion again.
    FilterBlock f(*server, Value("xyz zzz"));
    core::runtime().deletedHidden = true;
    f.andFilter("xyz zzz");
    EXPECT_EQ(setBits(f, 9), (Records{4, 9}));
}

TEST_F(FilterBlockTest, AndFilterNarrows) {
    FilterBlock f(*server, Value("abc"));
    ASSERT_EQ(f.recCount(), 4);
    f.send("ANDFILTER", {Value("def")});
    EXPECT_EQ(setBits(f, 9), (Records{3, 7}));
    EXPECT_EQ(f.recCount(), 2);
    EXPECT_TRUE(rec->waitTexts.empty());
}

TEST_F(FilterBlockTest, AndFilterTestsEveryFoundRecordAndTellsTheClientsOnce) {
    core::runtime().deletedHidden = false;
    FilterBlock f(*server, Value("abc"));
    ASSERT_EQ(setBits(f, 9), (Records{1, 3, 5, 7}));
    // Deleted after it was found: hidden from the walk, tested all the same.
    core::runtime().deletedHidden = true;
    ASSERT_TRUE(server->goTo(1));
    ASSERT_TRUE(server->lockCurrentRecord());
    ASSERT_TRUE(server->deleteRecord());
    EXPECT_TRUE(server->commit());
    server->unlock();
    auto client = std::make_shared<RecordingClient>();
    server->registerClient(client);
    f.andFilter("def");
    EXPECT_EQ(setBits(f, 9), (Records{3, 7}));
    EXPECT_EQ(f.recCount(), 2);
    // The clients hear of the end, on the first record, and of no record on the way.
    EXPECT_LE(client->take().size(), 2u);
    EXPECT_EQ(server->recNo(), 2u);
    server->unregisterClient(client, false);
}

// A server that answers a field otherwise than the table holds it.
class PlaceServer : public GeneralDbServer {
    KB_OBJECT(PlaceServer)
  public:
    using GeneralDbServer::GeneralDbServer;
    Value fieldGet(const Value& field) override {
        Value v = GeneralDbServer::fieldGet(field);
        if (fieldPos(field) != 2 || !v.isString()) return v;
        return Value("Ortsteil " + rTrim(v.asString()) + " Süd");
    }
};
KB_DEFINE_CLASS(PlaceServer, GeneralDbServer)

TEST_F(FilterBlockTest, AServerThatAnswersItsFieldsItselfIsAskedForEachOfThem) {
    EXPECT_TRUE(server->fieldsReadAsStored());
    server->close();
    auto s = std::make_shared<PlaceServer>(Value(path));
    ASSERT_TRUE(s->used());
    EXPECT_FALSE(s->fieldsReadAsStored());
    // By name and as the server's fields (a position in the list names the area's field).
    FilterBlock name(*s, Value("\"ortsteil bozen süd\""), Value(), Value::array({Value("ORT")}));
    EXPECT_EQ(setBits(name, 9), (Records{1, 3}));
    FilterBlock meran(*s, Value("\"meran süd\""), Value(), Value::array({Value("ORT")}));
    EXPECT_EQ(setBits(meran, 9), (Records{2, 6, 9}));
    FilterBlock fields(*s, Value("süd"), Value(false), Value(), Value(true));
    EXPECT_EQ(fields.recCount(), 9);
    s->close();
}

TEST_F(FilterBlockTest, Bitmap) {
    FilterBlock f(*server);
    EXPECT_EQ(f.bitmapSize(), 2);  // 9 records: 9 / 8 + 1 bytes
    EXPECT_EQ(f.recCount(), 0);
    f.send("SETBIT", {Value(8)});
    EXPECT_EQ(f.bitmap()[0], 0x01);
    f.send("SETBIT", {Value(9)});
    EXPECT_EQ(f.bitmap()[1], 0x80);
    f.setBit(1);
    EXPECT_EQ(f.bitmap()[0], 0x81);
    uint8_t mask = 0;
    EXPECT_EQ(f.getBit(7, mask), &f.bitmap()[0]);
    EXPECT_EQ(mask, 0x02);
    EXPECT_TRUE(f.send("ISBIT", {Value(8)}).asLogical());
    f.send("DELBIT", {Value(8)});
    f.send("DELBIT", {Value(8)});  // a clear bit stays clear
    EXPECT_EQ(f.bitmap()[0], 0x80);
    EXPECT_FALSE(f.isBit(0));
    EXPECT_FALSE(f.isBit(17));
    f.setBit(100);  // outside: nothing happens
    EXPECT_EQ(f.bitmapSize(), 2);
}

TEST(FilterBlockEmpty, NoRecordsGiveOneByte) {
    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    std::string path = dir.file("EMPTY.DBF");
    makeTable(path, 0);
    dbserver::DbServer s(path);
    ASSERT_TRUE(s.used());
    FilterBlock f(s, Value("abc"));
    EXPECT_EQ(f.bitmapSize(), 1);
    EXPECT_EQ(f.bitmap()[0], 0);
    EXPECT_EQ(f.recCount(), 0);
}

TEST_F(FilterBlockTest, OnTheServer) {
    auto none = std::make_shared<FilterBlock>(*server);
    ASSERT_TRUE(server->setFilter(Value(none)));
    EXPECT_EQ(visible(*server), Records{});  // no text: nothing passes
    server->clearFilter();

    auto f = std::make_shared<FilterBlock>(*server, Value("abc"));
    ASSERT_TRUE(server->setFilter(Value(f)));
    EXPECT_EQ(visible(*server), (Records{1, 3, 5, 7}));

    // A record appended later never passes, not even after another scan.
    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("abc new"));
    EXPECT_TRUE(server->commit());
    server->unlock();
    ASSERT_TRUE(server->goTo(10));
    EXPECT_FALSE(f->eval());
    f->orFilter("abc");
    EXPECT_FALSE(f->isBit(10));
    EXPECT_EQ(visible(*server), (Records{1, 3, 5, 7}));

    // Clearing the server's filter cleans the object up; then everything passes.
    ASSERT_TRUE(server->clearFilter());
    EXPECT_EQ(f->server(), nullptr);
    EXPECT_EQ(f->bitmapSize(), 0);
    EXPECT_EQ(f->recordCount(), 0);
    EXPECT_TRUE(f->send("EVAL").asLogical());
    f->orFilter("abc");  // nothing to scan any more
    EXPECT_EQ(f->bitmapSize(), 0);
}

TEST_F(FilterBlockTest, FilterOfAServerThatIsGonePassesAll) {
    auto f = std::make_shared<FilterBlock>(*server, Value("abc"));
    server->close();
    server.reset();
    EXPECT_EQ(f->server(), nullptr);
    EXPECT_TRUE(f->eval());
}

TEST_F(FilterBlockTest, ScanRestoresTheAreaAndEndsOnTheFirstRecord) {
    server->goBottom();
    dbserver::DbServer::workAreas().select(77);
    FilterBlock f(*server, Value("zzz"));
    EXPECT_EQ(dbserver::DbServer::workAreas().selected(), 77);
    EXPECT_EQ(server->recNo(), 1u);
}

TEST_F(FilterBlockTest, WaitBoxOnlyWithAnActiveWindow) {
    find("abc");
    EXPECT_TRUE(rec->waitTexts.empty());
    rec->active = std::make_shared<core::Object>();
    find("abc");
    EXPECT_EQ(rec->waitTexts, (std::vector<std::string>{
                                  "Filter-Aufbau", "1 Sätze gefunden...", "2 Sätze gefunden...",
                                  "3 Sätze gefunden...", "4 Sätze gefunden..."}));
}

}  // namespace
}  // namespace kb::data::test
