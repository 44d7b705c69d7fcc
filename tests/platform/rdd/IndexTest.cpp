// The production index through the table: tags built from the records, kept in step with every
// write, navigation, seek and scopes in the controlling order, and the order information.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "IndexSupport.h"
#include "RddTestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/os/FaultInjection.h"
#include "platform/rdd/cdx/CdxFile.h"
#include "platform/rdd/cdx/CdxKey.h"

namespace kb::rdd::test {
namespace {

using core::Value;

// Adapts a plain callable to the CodeBlock interface, so that a test can hand a lambda to
// setFilter(). eval() passes the arguments on untouched, and whatever the callable captures must
// stay alive as long as the table may still evaluate the block.
class FunctionBlock : public core::CodeBlock {
  public:
    explicit FunctionBlock(std::function<Value(core::Args)> f) : f_(std::move(f)) {}
    Value eval(core::Args args) const override { return f_(args); }

  private:
    std::function<Value(core::Args)> f_;
};

// One record of the test table. A year of 0 stands for an empty date: append() then stores a
// default Date and ignores month and day.
struct Person {
    int nr;
    const char* name;
    const char* ort;
    int year, month, day;
    bool flag;
};

// Duplicates in every key, an umlaut (CP1252 0xC4), names longer than a 4-byte tag.
const std::vector<Person> kPeople = {
    {30, "Huber", "Bozen", 2020, 5, 1, true},       {10, "Ämmer", "Meran", 2019, 1, 2, false},
    {20, "huber", "Bozen", 2021, 3, 3, true},       {10, "Zeller", "Brixen", 2019, 1, 2, true},
    {-5, "Abendstern", "Meran", 2018, 7, 4, false}, {40, "Mair", "Bozen", 0, 0, 0, false},
    {20, "Abendrot", "Brixen", 2022, 9, 9, true},   {0, "Mair", "Meran", 2020, 5, 1, true},
};

// Gives each test its own directory with a table PERS.DBF that holds the records of kPeople and no
// index. Every tag is created by the test itself.
class IndexTest : public ::testing::Test {
  protected:
    // The records go in by the order of kPeople, so record number = array position + 1. All
    // expected lists in the tests are such record numbers; inserting or moving a person changes
    // nearly all of them. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        path = dir.file("PERS.DBF");
        ASSERT_TRUE(DbfTable::create(
            path, structureOf({row("NR", "N", 6), row("NAME", "C", 12), row("ORT", "C", 8),
                               row("DATUM", "D", 8), row("FLAG", "L", 1), row("NOTIZ", "M", 10)})));
        // This handle ends with SetUp, so that the test can open the table in the mode it needs.
        auto t = openExclusive(path);
        for (const auto& p : kPeople) append(*t, p);
        ASSERT_TRUE(t->commit());
    }
    // The switch is state of the whole runtime, not of one table. It is set back here because
    // TearDown also runs when a failed ASSERT has left a test early, and the next test counts on
    // deleted records being hidden.
    void TearDown() override { core::runtime().deletedHidden = true; }

    // Fills a new record but does not commit it; the caller does that. The new record stays the
    // current one, which lets a caller add further fields to it. A failed ASSERT leaves only this
    // helper, not the test that called it.
    static void append(DbfTable& t, const Person& p) {
        ASSERT_TRUE(t.append());
        EXPECT_TRUE(t.fieldPut("NR", Value(p.nr)));
        EXPECT_TRUE(t.fieldPut("NAME", Value(p.name)));
        EXPECT_TRUE(t.fieldPut("ORT", Value(p.ort)));
        EXPECT_TRUE(t.fieldPut(
            "DATUM", Value(p.year ? core::Date::fromYmd(p.year, p.month, p.day) : core::Date())));
        EXPECT_TRUE(t.fieldPut("FLAG", Value(p.flag)));
    }

    // Record numbers from top to bottom in the controlling order, and back.
    static std::vector<uint32_t> walk(DbfTable& t) {
        std::vector<uint32_t> out;
        // Goes through the same skip() as any caller, so the controlling order, the scopes, the
        // filter and the deleted switch all shape the result.
        for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recNo());
        return out;
    }
    static std::vector<uint32_t> walkBack(DbfTable& t) {
        std::vector<uint32_t> out;
        // Both ends are tested: an empty order leaves the table at EOF after goBottom(), while a
        // skip back past the first entry sets BOF and stays on that first record, which would
        // otherwise be listed twice.
        for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.recNo());
        // Turned round so that a test can compare both directions with the same expected list.
        std::reverse(out.begin(), out.end());
        return out;
    }

    TempDir dir;
    std::string path;
};

// The tags are made through an exclusive handle that closes at the end of the block. The shared
// open that follows has to find them by itself, so every answer after it comes from the index file
// and not from state left by createOrder().
TEST_F(IndexTest, TagsBuiltWithProgressOpenWithTheTableAndAnswerOrderInformation) {
    {
        auto t = openExclusive(path);
        EXPECT_EQ(t->indexFileName(), "");
        std::vector<uint32_t> progress;
        OrderSpec s = spec("NrStr", "STR(NR,10)");
        s.progress = [&](uint32_t n) { progress.push_back(n); };
        // With 8 records and a step of 3 the callback gets 3 and 6, and then the total of 8
        // although that is no multiple of the step.
        s.progressStep = 3;
        ASSERT_TRUE(t->createOrder(s));
        EXPECT_EQ(progress, (std::vector<uint32_t>{3, 6, 8}));
        EXPECT_EQ(t->indexFileName(), DbfTable::indexPathFor(path));
        ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)", "FLAG", true)));
        ASSERT_TRUE(t->createOrder(spec("Datum", "DATUM")));
    }
    auto t = openShared(path);
    ASSERT_EQ(t->orderCount(), 3);
    {
        ErrorRecorder rec;  // other workstations would not keep a tag added under them
        EXPECT_FALSE(t->createOrder(spec("MORE", "NAME")));
        EXPECT_FALSE(t->deleteOrder("NAME"));
        EXPECT_FALSE(t->reindex());
        EXPECT_TRUE(rec.has(core::kGenShared));
    }
    // Opening the table loads the tags but selects none of them: order 0 with an empty name means
    // record order.
    EXPECT_EQ(t->order(), 0);
    EXPECT_EQ(t->orderName(), "");
    // Tag names are matched without regard to case, and an unknown name gives 0, the number that
    // also stands for record order.
    EXPECT_EQ(t->orderNumber("name"), 2);
    EXPECT_EQ(t->orderNumber("NONE"), 0);
    EXPECT_EQ(t->orderKey(1), "STR(NR,10)");
    // The length is that of the key expression, 10 from STR(NR,10), and not the 6 of the field.
    EXPECT_EQ(t->orderKeyLength(1), 10);
    EXPECT_EQ(t->orderKeyType(3), 'D');
    EXPECT_EQ(t->orderFor(2), "FLAG");
    EXPECT_TRUE(t->orderHasFor(2));
    EXPECT_FALSE(t->orderHasFor(1));
    EXPECT_TRUE(t->orderDescending(2));
    EXPECT_FALSE(t->orderDescending(1));
    ASSERT_TRUE(t->setOrder("nrstr"));
    EXPECT_EQ(t->orderName(), "NRSTR");
    EXPECT_EQ(t->order(), 1);
    {
        ErrorRecorder rec;
        EXPECT_FALSE(t->setOrder("MISSING"));
        // One more than the three tags. A refused setOrder(), by name or by number, must leave the
        // order chosen before in force, which the check of order() after this block confirms.
        EXPECT_FALSE(t->setOrder(4));
        EXPECT_TRUE(rec.has(core::kGenNoOrder));
    }
    EXPECT_EQ(t->order(), 1);
    ASSERT_TRUE(t->setOrder(0));
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Each key type in ascending order with duplicates (equal keys by record number), both ways.
TEST_F(IndexTest, NavigationFollowsEveryKeyType) {
    // Each tag is added to the same index while the earlier ones stay, so the later tags are also
    // built beside existing ones. T1 is needed again after the loop.
    auto t = openExclusive(path);
    struct Case {
        const char* expr;
        std::vector<uint32_t> order;
    };
    // Ties show the rule for equal keys: NR 10 is in records 2 and 4 and NR 20 in 3 and 7, and
    // they stand in just that sequence. In the text key the blank before the "0" sorts before the
    // minus sign of "-5", while the numeric key puts -5 first.
    std::vector<Case> cases{
        {"STR(NR,10)", {8, 5, 2, 4, 3, 7, 1, 6}},  // right-aligned text: "0" before "-5"
        {"NR", {5, 8, 2, 4, 3, 7, 1, 6}},
        {"UPPER(NAME)", {7, 5, 2, 1, 3, 6, 8, 4}},  // the collation puts Ä directly after A
        {"DATUM", {6, 5, 2, 4, 1, 8, 3, 7}},        // the empty date first
        {"FLAG", {2, 5, 6, 1, 3, 4, 7, 8}},
        {"ORT+DTOS(DATUM)", {6, 1, 3, 4, 7, 5, 2, 8}},  // the empty date's blanks first
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string tag = "T" + std::to_string(++n);
        ASSERT_TRUE(t->createOrder(spec(tag.c_str(), c.expr))) << c.expr;
        ASSERT_TRUE(t->setOrder(tag));
        EXPECT_EQ(walk(*t), c.order) << c.expr;
        EXPECT_EQ(walkBack(*t), c.order) << c.expr;
        EXPECT_EQ(t->orderKeyCount(), 8);
        for (size_t i = 0; i < c.order.size(); ++i) {
            // The position is asked for after a move by record number, so it has to be found from
            // the record's key and cannot be counted along during a walk. It starts at 1.
            t->goTo(c.order[i]);
            EXPECT_EQ(t->orderKeyPosition(), static_cast<int64_t>(i + 1)) << c.expr;
        }
    }
    // skip(n) and skip(-n) in order, BOF and EOF at the ends.
    ASSERT_TRUE(t->setOrder("T1"));
    // T1 runs 8, 5, 2, 4, 3, 7, 1, 6. Three steps from 8 lead to 4 and two back to 5. Five back
    // from there overrun the start, which sets BOF and leaves the table on 8. One step back from
    // EOF gives the last entry, 6.
    t->goTop();
    t->skip(3);
    EXPECT_EQ(t->recNo(), 4u);
    t->skip(-2);
    EXPECT_EQ(t->recNo(), 5u);
    t->skip(-5);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 8u);
    t->skip(100);
    EXPECT_TRUE(t->eof());
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 6u);
}

// The second argument of seek() asks for a soft seek, the third for the last match instead of the
// first. A soft seek that only finds a neighbour still returns false, so the tests check the
// result and the position separately.
TEST_F(IndexTest, SeekExactByPrefixSoftAndLast) {
    auto t = openExclusive(path);
    ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)")));    // 12 bytes
    ASSERT_TRUE(t->createOrder(spec("SHORT", "LEFT(NAME,4)")));  // shorter than the names
    ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    ASSERT_TRUE(t->createOrder(spec("NUM", "NR")));
    ASSERT_TRUE(t->createOrder(spec("DATUM", "DATUM")));
    ASSERT_TRUE(t->createOrder(spec("ORTDAT", "ORT+DTOS(DATUM)")));

    ASSERT_TRUE(t->setOrder("NAME"));
    EXPECT_TRUE(t->seek(Value("HUBER")));
    EXPECT_EQ(t->recNo(), 1u);
    // The key value comes back at the full key length, padded with blanks to 12 bytes.
    EXPECT_EQ(t->orderKeyValue().asString(), "HUBER       ");
    t->skip();
    EXPECT_EQ(t->recNo(), 3u);             // the duplicate follows
    EXPECT_TRUE(t->seek(Value("ABEND")));  // a prefix finds the first key that begins with it
    EXPECT_EQ(t->recNo(), 7u);
    EXPECT_TRUE(t->seek(Value("ABEND"), false, true));  // ... and the last
    EXPECT_EQ(t->recNo(), 5u);
    EXPECT_TRUE(t->seek(Value("ÄMMER")));
    EXPECT_EQ(t->recNo(), 2u);
    // No key begins with HUBERT, since a blank follows HUBER in the stored keys. Without the soft
    // flag a miss ends at EOF.
    EXPECT_FALSE(t->seek(Value("HUBERT")));
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->found());
    EXPECT_FALSE(t->seek(Value("HUBERT"), true));  // soft: the first key not smaller
    EXPECT_EQ(t->recNo(), 6u);
    EXPECT_FALSE(t->eof());
    EXPECT_FALSE(t->seek(Value("AZ"), true));
    EXPECT_EQ(t->recNo(), 2u);  // "Ä" sorts directly after "A", before "B"
    // Soft or not, a value behind the last key, here ZELLER, has no entry to land on and ends at
    // EOF.
    EXPECT_FALSE(t->seek(Value("ZZ"), true));
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->seek(Value("\u00FF"), true));
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->seek(Value("ABENDSTERN  AND MORE")));  // cut to the key length
    EXPECT_EQ(t->recNo(), 5u);
    // Cut to 12 bytes this is "ABENDSTERN A", which differs from the stored key in its last byte.
    // With two blanks, as in the seek before it, the cut falls before the A and the key matches.
    EXPECT_FALSE(t->seek(Value("ABENDSTERN AND MORE")));

    ASSERT_TRUE(t->setOrder("SHORT"));
    // Both "Abendstern" (record 5) and "Abendrot" (record 7) have the key "Aben". The seek
    // therefore lands on the lower record number, although the full name searched for is in record
    // 7.
    EXPECT_TRUE(t->seek(Value("Abendrot")));  // longer than the tag: cut to 4 bytes
    EXPECT_EQ(t->recNo(), 5u);
    EXPECT_TRUE(t->seek(Value("Ma")));
    EXPECT_EQ(t->recNo(), 6u);

    ASSERT_TRUE(t->setOrder("NR"));
    EXPECT_TRUE(t->seek(Value("        20")));
    EXPECT_EQ(t->recNo(), 3u);
    // There is no 25 in the table; the next larger key is 30 in record 1.
    EXPECT_FALSE(t->seek(Value("        25"), true));
    EXPECT_EQ(t->recNo(), 1u);

    ASSERT_TRUE(t->setOrder("NUM"));
    EXPECT_TRUE(t->seek(Value(10)));
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_TRUE(t->seek(Value(10), false, true));
    EXPECT_EQ(t->recNo(), 4u);
    // The keys around -1 are -5 and 0, so the soft seek goes to 0 in record 8. Numeric keys
    // compare by value here, unlike the text of STR().
    EXPECT_FALSE(t->seek(Value(-1), true));
    EXPECT_EQ(t->recNo(), 8u);
    EXPECT_EQ(t->orderKeyValue().asNumber(), 0.0);
    {
        ErrorRecorder rec;
        // Text is not converted for a numeric tag: the seek fails and raises a data type error.
        EXPECT_FALSE(t->seek(Value("10")));
        EXPECT_TRUE(rec.has(core::kGenDataType));
    }

    ASSERT_TRUE(t->setOrder("DATUM"));
    EXPECT_TRUE(t->seek(Value(core::Date::fromYmd(2019, 1, 2))));
    EXPECT_EQ(t->recNo(), 2u);
    // An empty date is an ordinary key that can be found, not a missing value.
    EXPECT_TRUE(t->seek(Value(core::Date())));
    EXPECT_EQ(t->recNo(), 6u);

    ASSERT_TRUE(t->setOrder("ORTDAT"));
    // A part of a compound key works as a prefix too. Both Brixen records match, and the earlier
    // date, in record 4, comes first. A search that goes on into the date has to fill the town up
    // to its 8 characters, as the next seeks do.
    EXPECT_TRUE(t->seek(Value("Brixen")));
    EXPECT_EQ(t->recNo(), 4u);
    EXPECT_TRUE(t->seek(Value("Meran   20200501")));
    EXPECT_EQ(t->recNo(), 8u);
    // The Brixen keys hold 2019 and 2022. The first one not smaller than 2020 is that of record 7.
    EXPECT_FALSE(t->seek(Value("Brixen  2020"), true));
    EXPECT_EQ(t->recNo(), 7u);

    {
        ErrorRecorder rec;
        ASSERT_TRUE(t->setOrder(0));
        EXPECT_FALSE(t->seek(Value("x")));
        EXPECT_TRUE(rec.has(core::kGenNoOrder));
    }
}

// Covers the three options of a tag: FOR condition, descending order and unique keys. The steps
// build on each other, because each list is expected after the field changes made before it.
TEST_F(IndexTest, ForConditionDescendingAndUnique) {
    auto t = openExclusive(path);
    ASSERT_TRUE(t->createOrder(spec("FLAGGED", "UPPER(NAME)", "FLAG .AND. NR > 0")));
    ASSERT_TRUE(t->createOrder(spec("DESC", "STR(NR,10)", "", true)));
    ASSERT_TRUE(t->createOrder(spec("ORTU", "ORT", "", false, true)));
    ASSERT_TRUE(t->createOrder(spec("ORTUD", "ORT", "", true, true)));

    ASSERT_TRUE(t->setOrder("FLAGGED"));
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{7, 1, 3, 4}));
    EXPECT_EQ(t->orderKeyCount(), 4);
    EXPECT_FALSE(t->seek(Value("MAIR")));  // record 8 is outside the condition
    // A record entering and leaving the condition.
    t->goTo(8);
    // Record 8 had the flag but NR 0, so the 1 brings it into the condition. Record 1 leaves it by
    // losing its flag. The keys of both stay the same; only the result of the FOR expression
    // changes.
    EXPECT_TRUE(t->fieldPut("NR", Value(1)));
    t->goTo(1);
    EXPECT_TRUE(t->fieldPut("FLAG", Value(false)));
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{7, 3, 8, 4}));
    // Record 6 has the key MAIR like record 8 but the lower number, so its place would be directly
    // before 8: one step on gives 8, one step back gives 3.
    t->goTo(6);  // not in the order: the walk goes on from where its key would stand
    EXPECT_EQ(t->orderKeyPosition(), 0);
    t->skip();
    EXPECT_EQ(t->recNo(), 8u);
    EXPECT_EQ(t->orderKeyPosition(), 3);
    t->goTo(6);
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 3u);
    t->goTo(2);  // "ÄMMER" would stand after "ABENDROT"
    t->skip();
    EXPECT_EQ(t->recNo(), 3u);
    t->goTo(2);
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 7u);
    t->goTo(4);
    t->skip();
    EXPECT_TRUE(t->eof());

    ASSERT_TRUE(t->setOrder("DESC"));
    EXPECT_EQ(walk(*t),
              (std::vector<uint32_t>{6, 1, 7, 3, 4, 2, 5, 8}));  // equal keys backwards too
    // Records 2 and 4 both have 10. In a descending tag the higher record number comes first, so
    // the first match is 4.
    EXPECT_TRUE(t->seek(Value("        10")));
    EXPECT_EQ(t->recNo(), 4u);
    // In descending order the soft seek takes the first key not greater than the value: after 20
    // comes 10, again at record 4.
    EXPECT_FALSE(t->seek(Value("        15"), true));  // soft goes on in descending order
    EXPECT_EQ(t->recNo(), 4u);

    ASSERT_TRUE(t->setOrder("ORTU"));
    // A unique tag keeps one entry for each key, that of the lowest record number: 1 for Bozen, 4
    // for Brixen and 2 for Meran.
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 4, 2}));
    // The record that holds a unique key changes: the next record of that key takes its place.
    t->goTo(1);
    // Bozen loses record 1 and passes to record 3, the next lowest that has it. Record 1 comes
    // back under its new key Algund, which sorts first.
    EXPECT_TRUE(t->fieldPut("ORT", Value("Algund")));
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 3, 4, 2}));
    // A lower record gets the key: it takes the key over.
    t->goTo(2);
    // Record 2 takes Brixen from record 4, which drops out of the tag, and gives up Meran, which
    // passes to record 5. One write thus changes the entries of three records.
    EXPECT_TRUE(t->fieldPut("ORT", Value("Brixen")));
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 3, 2, 5}));
    ASSERT_TRUE(t->setOrder("ORTUD"));
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 2, 3, 1}));
    // All four tags have been kept up through the same changes, so this also checks the ones whose
    // order was not selected at the time.
    expectTagsEqualFreshBuild(*t, dir.path().string());
}

// A scope limits the order to the keys from its top to its bottom value. Walks, seeks, the key
// count and the key position all have to respect it.
TEST_F(IndexTest, ScopesRestrictNavigationCountAndPosition) {
    auto t = openExclusive(path);
    ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)")));
    ASSERT_TRUE(t->createOrder(spec("DESC", "UPPER(NAME)", "", true)));
    ASSERT_TRUE(t->setOrder("NAME"));
    ASSERT_TRUE(t->setScopeTop(Value("H")));
    // The bottom value is included, and so are all keys that begin with it: both MAIR records, 6
    // and 8, are in the scope.
    ASSERT_TRUE(t->setScopeBottom(Value("MAIR")));
    EXPECT_EQ(t->scopeTop().asString(), "H");
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 3, 6, 8}));
    EXPECT_EQ(walkBack(*t), (std::vector<uint32_t>{1, 3, 6, 8}));
    EXPECT_EQ(t->orderKeyCount(), 4);
    // The position counts from the top of the scope: record 6 is third after 1 and 3, while in the
    // whole order it is sixth.
    t->goTo(6);
    EXPECT_EQ(t->orderKeyPosition(), 3);
    t->goTo(2);
    EXPECT_EQ(t->orderKeyPosition(), 0);  // outside the scope
    EXPECT_TRUE(t->seek(Value("MAIR")));
    EXPECT_FALSE(t->seek(Value("ABEND")));  // below the top scope
    EXPECT_FALSE(t->seek(Value("ZELLER")));
    EXPECT_FALSE(t->seek(Value("A"), true));  // soft from below the scope lands on its first key
    EXPECT_EQ(t->recNo(), 1u);
    // A Nil value removes this one bound. The bottom stays in force and still shuts out ZELLER,
    // record 4.
    ASSERT_TRUE(t->setScopeTop(Value()));
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{7, 5, 2, 1, 3, 6, 8}));
    t->clearScope();
    EXPECT_TRUE(t->scopeBottom().isNil());
    EXPECT_EQ(t->orderKeyCount(), 8);

    ASSERT_TRUE(t->setOrder("DESC"));
    // On a descending tag the top is still the smaller key value and not the end where the walk
    // starts. The walk begins at HUBER, the bottom, and ends at ABENDSTERN; ABENDROT is smaller
    // than ABENDS and stays out.
    t->setScopeTop(Value("ABENDS"));
    t->setScopeBottom(Value("HUBER"));
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 1, 2, 5}));  // ÄMMER between HUBER and ABEND
    EXPECT_EQ(walkBack(*t), (std::vector<uint32_t>{3, 1, 2, 5}));
    EXPECT_EQ(t->orderKeyCount(), 4);
    t->goTo(5);
    EXPECT_EQ(t->orderKeyPosition(), 4);
    // A scope where nothing lies.
    t->setScopeTop(Value("X"));
    t->setScopeBottom(Value("Y"));
    t->goTop();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->orderKeyCount(), 0);
}

// Deleted records and records refused by the filter keep their entries in the tag. Navigation and
// seek have to pass over them while they follow the order.
TEST_F(IndexTest, DeletedSwitchAndFilterHideRecordsInOrder) {
    auto t = openExclusive(path);
    ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    ASSERT_TRUE(t->setOrder("NR"));
    t->goTo(8);
    EXPECT_TRUE(t->deleteRecord());
    t->goTo(3);
    EXPECT_TRUE(t->deleteRecord());
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 2, 4, 7, 1, 6}));
    EXPECT_EQ(walkBack(*t), (std::vector<uint32_t>{5, 2, 4, 7, 1, 6}));
    EXPECT_TRUE(t->seek(Value("        20")));  // the deleted 3 is passed over
    EXPECT_EQ(t->recNo(), 7u);
    // The switch is read while moving, not when the table is opened: the table already open shows
    // all 8 records at once.
    core::runtime().deletedHidden = false;
    EXPECT_EQ(walk(*t).size(), 8u);
    core::runtime().deletedHidden = true;

    // The filter reads the table it is set on, so it holds a plain pointer to it. That is valid
    // here because the filter is cleared while the table is still open.
    DbfTable* raw = t.get();
    t->setFilter(std::make_shared<FunctionBlock>([raw](core::Args) {
        // Compares only the beginning, since the field value is padded with blanks to 8
        // characters. The filter keeps the records that do not begin with Bozen, which hides 1 and
        // 6; record 3 is hidden already as deleted.
        return Value(raw->fieldGet("ORT").asString().rfind("Bozen", 0) != 0);
    }));
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 2, 4, 7}));
    EXPECT_FALSE(t->seek(Value("        30")));
    t->clearFilter();
    EXPECT_TRUE(t->seek(Value("        30")));
    t->goTo(3);
    // Only record 3 is recalled. It returns to its place before 7, the other record with 20, while
    // record 8 stays hidden.
    EXPECT_TRUE(t->recall());
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 2, 4, 3, 7, 1, 6}));
}

// Runs one index through every operation that changes it and compares it with a fresh build after
// each stage, so an error shows near the step that caused it. The tags cover a plain key, a
// condition on the deleted state and a key from a memo field.
TEST_F(IndexTest, WritesPackZapDeleteTagAndReindexKeepTheIndexRight) {
    auto t = openExclusive(path);
    ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)+ORT", "!DELETED()")));
    ASSERT_TRUE(t->createOrder(spec("NOTE", "PADR(NOTIZ,6)")));
    ASSERT_TRUE(t->setOrder("NAME"));
    append(*t, {25, "Kofler", "Lana", 2023, 1, 1, true});
    // The record just appended is still the current one, so the memo goes into record 9. Its first
    // 6 characters become the key of the NOTE tag.
    EXPECT_TRUE(t->fieldPut("NOTIZ", Value("memo text")));
    t->goTo(1);
    EXPECT_TRUE(t->fieldPut("NAME", Value("Aaron")));
    t->goTo(4);
    // The deletion changes no field, yet it takes the record out of the NAME tag by way of the
    // !DELETED() condition.
    EXPECT_TRUE(t->deleteRecord());
    EXPECT_TRUE(t->commit());
    expectTagsEqualFreshBuild(*t, dir.path().string());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 7, 5, 2, 3, 9, 6, 8}));
    ASSERT_TRUE(t->setOrder("NOTE"));
    EXPECT_TRUE(t->seek(Value("memo")));
    EXPECT_EQ(t->recNo(), 9u);

    ASSERT_TRUE(t->setOrder("NAME"));
    // Packing drops record 4 and moves the later ones down by one, so 9 becomes 8 and 7 becomes 6.
    // The names keep their order, but all entries after the gap need new record numbers.
    ASSERT_TRUE(t->pack());
    EXPECT_EQ(t->recCount(), 8u);
    expectTagsEqualFreshBuild(*t, dir.path().string());
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 6, 4, 2, 3, 8, 5, 7}));

    // NR was the first tag, so NAME moves from number 2 to number 1. The selection has to follow
    // the tag and not the number.
    ASSERT_TRUE(t->deleteOrder("nr"));
    EXPECT_EQ(t->orderCount(), 2);
    EXPECT_EQ(t->orderName(), "NAME");  // the controlling order stays
    EXPECT_EQ(t->order(), 1);
    ASSERT_TRUE(t->reindex());
    expectTagsEqualFreshBuild(*t, dir.path().string());

    ASSERT_TRUE(t->zap());
    // Emptying the table keeps the tags with no entries in them, and the next append must fill
    // them again.
    EXPECT_EQ(t->orderKeyCount(), 0);
    append(*t, kPeople[0]);
    EXPECT_TRUE(t->commit());
    EXPECT_EQ(t->orderKeyCount(), 1);
    expectTagsEqualFreshBuild(*t, dir.path().string());
    // The handle is still in scope, so it is closed by hand before the second exclusive open. The
    // tag count then comes from the file.
    EXPECT_TRUE(t->close());
    auto again = openExclusive(path);
    EXPECT_EQ(again->orderCount(), 2);
}

// Creating a table over an existing one has to remove the old index file. Its keys and record
// numbers belong to records that no longer exist, and an open would otherwise load its tags with
// the new table.
TEST_F(IndexTest, ANewTableDoesNotTakeOverTheIndexOfTheTableItReplaces) {
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    }
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 6)})));
    EXPECT_FALSE(std::filesystem::exists(DbfTable::indexPathFor(path)));
    auto t = openExclusive(path);
    EXPECT_EQ(t->orderCount(), 0);
}

// Each definition fails for its own reason, and after all of them the table must have no tag at
// all.
TEST_F(IndexTest, BadTagDefinitionsAreRefused) {
    auto t = openExclusive(path);
    ErrorRecorder rec;
    EXPECT_FALSE(t->createOrder(spec("BAD", "NAME +")));
    EXPECT_FALSE(t->createOrder(spec("NOFIELD", "NOSUCHFIELD")));
    EXPECT_FALSE(t->createOrder(spec("EMPTY", "TRIM(NAME)")));  // blank record gives no key
    // The name has 11 characters, one more than a CDX tag name can hold.
    EXPECT_FALSE(t->createOrder(spec("TOOLONGNAME", "NAME")));
    // NAME is 12 characters wide, so the key would be 360 bytes, above the 240 bytes that a CDX
    // key may have.
    EXPECT_FALSE(t->createOrder(spec("LONGKEY", "REPLICATE(NAME, 30)")));
    EXPECT_EQ(t->orderCount(), 0);
    EXPECT_FALSE(rec.errors.empty());
}

// Byte 28 of the table header: bit 0x01 says that a production index goes with the table.
unsigned char tableFlags(const std::string& path) {
    return static_cast<unsigned char>(slurp(path).at(28));
}
// Rewrites the whole file, so it is used only while no handle has the table open.
void putTableFlags(const std::string& path, unsigned char flags) {
    std::string bytes = slurp(path);
    bytes.at(28) = static_cast<char>(flags);
    spit(path, bytes);
}

// The flag has to follow the index in two ways: at once when the first tag comes or the last one
// goes, and at the next open for writing when the index file has appeared or vanished in the
// meantime.
TEST_F(IndexTest, ProductionIndexFlagFollowsTheIndex) {
    EXPECT_EQ(tableFlags(path), 0);  // as created, and opened read-write without an index
    putTableFlags(path, 0x04);       // the other bits stay as they are
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(spec("NAME", "NAME")));
        // 0x04 was there before and 0x01 is added, which gives 0x05. The file is read while the
        // table is still open, so the flag must be written by createOrder() itself and not at the
        // close.
        EXPECT_EQ(tableFlags(path), 0x05);
        ASSERT_TRUE(t->createOrder(spec("NR", "NR")));
        ASSERT_TRUE(t->deleteOrder("NAME"));
        // One tag is left, so the index still exists and the flag stays.
        EXPECT_EQ(tableFlags(path), 0x05);
        ASSERT_TRUE(t->reindex());
        EXPECT_EQ(tableFlags(path), 0x05);
        ASSERT_TRUE(t->deleteOrder("NR"));  // the last tag
        EXPECT_EQ(tableFlags(path), 0x04);
        ASSERT_TRUE(t->createOrder(spec("NR", "NR")));
        EXPECT_EQ(tableFlags(path), 0x05);
    }
    const std::string index = DbfTable::indexPathFor(path);
    const std::string kept = slurp(index);
    std::filesystem::remove(index);  // behind the table's back
    {
        // Read-only opens never write.
        EXPECT_TRUE(DbfTable::open(path, {true, true}));
        EXPECT_TRUE(DbfTable::open(path, {false, true}));
        EXPECT_EQ(tableFlags(path), 0x05);
        // Without the index opened nothing is known of it.
        OpenMode noIndex;
        noIndex.shared = false;
        noIndex.withIndex = false;
        EXPECT_TRUE(DbfTable::open(path, noIndex));
        EXPECT_EQ(tableFlags(path), 0x05);
    }
    // Both directions in both modes: an index with the flag clear sets it, a flag without an index
    // clears it. Each open is a temporary that ends with its statement, so the file can be changed
    // in between.
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        spit(index, kept);
        putTableFlags(path, 0x00);
        EXPECT_TRUE(DbfTable::open(path, {shared, false}));
        EXPECT_EQ(tableFlags(path), 0x01);
        std::filesystem::remove(index);
        EXPECT_TRUE(DbfTable::open(path, {shared, false}));
        EXPECT_EQ(tableFlags(path), 0x00);
    }
    // A damaged index leaves the flag as it is.
    spit(index, std::string(1024, '\xff'));
    putTableFlags(path, 0x01);
    {
        ErrorRecorder rec;
        // The table itself opens and the fault in the index is only reported. The file is there
        // but cannot be read, so the flag is neither set nor cleared.
        EXPECT_TRUE(openExclusive(path));
        EXPECT_FALSE(rec.errors.empty());
    }
    EXPECT_EQ(tableFlags(path), 0x01);
    // A new table has no index: the flag is clear again.
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 6)})));
    EXPECT_EQ(tableFlags(path), 0x00);
}

// Runs the same deletion twice. The first run counts its writes, the second lets the last of them
// fail. Then the table has a flag for an index that is gone, and the next opens have to deal with
// it.
TEST_F(IndexTest, AFailedWriteOfTheProductionIndexFlagReachesTheCaller) {
    using namespace os::fault;
    ASSERT_TRUE(openExclusive(path)->createOrder(spec("NR", "NR")));
    const std::string index = DbfTable::indexPathFor(path);
    // Both files are kept because the second run must start from the same bytes; otherwise the
    // number of writes counted in the first run would not point to the flag's write.
    const std::string table = slurp(path), tags = slurp(index);
    long writes = 0;
    {
        auto t = openExclusive(path);
        // Starts after the open, so that only the writes of deleteOrder() are counted.
        CallCounter counter;
        ASSERT_TRUE(t->deleteOrder("NR"));
        writes = counter.count(Call::Write);
    }
    spit(path, table);
    spit(index, tags);
    {
        auto t = openExclusive(path);
        ErrorRecorder rec;
        FailNth fail(Call::Write, writes, ENOSPC);  // the last write: the flag's
        EXPECT_FALSE(t->deleteOrder("NR"));         // the tag went, the flag could not follow
        EXPECT_TRUE(fail.fired());
        EXPECT_TRUE(rec.has(core::kGenWrite));
    }
    EXPECT_EQ(tableFlags(path), 0x01);
    ErrorRecorder rec;
    {
        // The first write of this open is the one that corrects the flag. When it fails, the open
        // as a whole fails and the flag stays 0x01; without the fault, the open after it brings
        // the flag to 0x00.
        FailNth fail(Call::Write, 1, ENOSPC);
        EXPECT_FALSE(openShared(path));  // the open puts it right, or fails
        EXPECT_TRUE(fail.fired());
    }
    EXPECT_TRUE(rec.has(core::kGenWrite));
    EXPECT_EQ(tableFlags(path), 0x01);
    EXPECT_TRUE(openShared(path));
    EXPECT_EQ(tableFlags(path), 0x00);
}

// A German name list as a reader expects it: the umlauts and ß beside their base letters, upper
// case before lower case, other accented letters after z; over seeks, scopes, a descending tag
// and an index left in the old byte order.
TEST_F(IndexTest, GermanNamesSortInTheCollation) {
    // The sequence of this list is the expected collation, and every walk is compared with it. A
    // new name has to be put at its sorted place.
    const std::vector<std::string> names{
        "Abel",   "Azur",  "Äußerer", "Bauer",  "Mueller", "Muster", "Müller", "Oberer",
        "Ortner", "Öller", "Strasse", "Straße", "Strauß",  "Stube",  "Ulrich", "Übel",
        "Vogt",   "Zwick", "abel",    "ärger",  "urban",   "über",   "Élan"};
    std::string gpath = dir.file("GER.DBF");
    ASSERT_TRUE(DbfTable::create(gpath, structureOf({row("NAME", "C", 12)})));
    // Moves the table to each record in turn and leaves it on the last one, so a caller loses its
    // position. Trailing blanks are cut off; for a blank field npos + 1 wraps to 0 and the result
    // is empty.
    auto namesOf = [](DbfTable& t, const std::vector<uint32_t>& recs) {
        std::vector<std::string> out;
        for (uint32_t r : recs) {
            t.goTo(r);
            std::string n = t.fieldGet("NAME").asString();
            out.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
        }
        return out;
    };
    // Gives the name the seek lands on, or a marker at EOF. Reading the name moves to the same
    // record again, and found() has to keep its value through that, since the loop over the seeks
    // checks it afterwards.
    auto seekName = [&](DbfTable& t, const char* key, bool soft) {
        t.seek(Value(key), soft);
        return t.eof() ? std::string("<eof>") : namesOf(t, {t.recNo()}).front();
    };
    {
        auto t = openExclusive(gpath);
        // Record 1 becomes "Élan" and the last record "Abel", which is why names.size() is used
        // below as the record number of "Abel".
        for (size_t i = names.size(); i-- > 0;) {  // backwards: the build must reorder them all
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NAME", Value(names[i])));
        }
        ASSERT_TRUE(t->commit());
        ASSERT_TRUE(t->createOrder(spec("NAME", "NAME")));
        ASSERT_TRUE(t->createOrder(spec("DESC", "NAME", "", true)));
        std::vector<std::string> reversed(names.rbegin(), names.rend());
        ASSERT_TRUE(t->setOrder("NAME"));
        EXPECT_EQ(namesOf(*t, walk(*t)), names);
        EXPECT_EQ(namesOf(*t, walkBack(*t)), names);
        // The misses show where the umlauts stand: "Mv" passes "Müller", because ü comes between u
        // and v, and lands on "Oberer"; "Ox" still comes before "Öller". "v" is behind all the
        // lower case names and reaches "Élan".
        struct Seek {
            const char* key;
            bool soft, found;
            const char* lands;
        } seeks[] = {
            {"Ä", false, true, "Äußerer"},    {"Straß", false, true, "Straße"},
            {"Ö", false, true, "Öller"},      {"Ox", true, false, "Öller"},
            {"Mv", true, false, "Oberer"},    {"Az", false, true, "Azur"},
            {"Strat", true, false, "Strauß"}, {"ü", false, true, "über"},
            {"v", true, false, "Élan"},       {"\u00FF", true, false, "<eof>"},
        };
        for (const Seek& c : seeks) {
            EXPECT_EQ(seekName(*t, c.key, c.soft), c.lands) << c.key;
            EXPECT_EQ(t->found(), c.found) << c.key;
        }
        // A record changed to an umlaut moves to its place.
        t->goTo(static_cast<uint32_t>(names.size()));  // "Abel"
        EXPECT_TRUE(t->fieldPut("NAME", Value("Ärmel")));
        ASSERT_TRUE(t->commit());
        EXPECT_EQ(seekName(*t, "Ärm", false), "Ärmel");
        t->skip(-1);
        EXPECT_EQ(namesOf(*t, {t->recNo()}).front(), "Azur");
        // The name is put back, since the lists below expect the original names again.
        t->goTo(static_cast<uint32_t>(names.size()));
        EXPECT_TRUE(t->fieldPut("NAME", Value("Abel")));
        ASSERT_TRUE(t->commit());
        expectTagsEqualFreshBuild(*t, dir.path().string());

        ASSERT_TRUE(t->setScopeTop(Value("Ä")));
        // The bottom "M" takes in every key that begins with M, "Müller" included, and ends before
        // "Oberer".
        ASSERT_TRUE(t->setScopeBottom(Value("M")));
        EXPECT_EQ(namesOf(*t, walk(*t)),
                  (std::vector<std::string>{"Äußerer", "Bauer", "Mueller", "Muster", "Müller"}));
        EXPECT_EQ(t->orderKeyCount(), 5);
        t->clearScope();
        ASSERT_TRUE(t->setOrder("DESC"));
        EXPECT_EQ(namesOf(*t, walk(*t)), reversed);
        // As with any descending tag the top is the smaller value. O and Ö are separate
        // neighbours, so the scope holds both initials and nothing else.
        ASSERT_TRUE(t->setScopeTop(Value("O")));
        ASSERT_TRUE(t->setScopeBottom(Value("Ö")));
        EXPECT_EQ(namesOf(*t, walk(*t)), (std::vector<std::string>{"Öller", "Ortner", "Oberer"}));
        EXPECT_EQ(namesOf(*t, walkBack(*t)),
                  (std::vector<std::string>{"Öller", "Ortner", "Oberer"}));
        t->clearScope();
        EXPECT_EQ(seekName(*t, "Ü", false), "Übel");
        EXPECT_EQ(seekName(*t, "Ux", true), "Ulrich");  // soft goes on in descending order
    }

    // An index without the order mark (built in byte order) is not used until rebuilt.
    std::string cdxPath = dir.file("GER.CDX");
    {
        // Opened for reading and writing together, so that the file is patched in place and not
        // cut to nothing. The table handle was closed with the block above.
        std::fstream f(cdxPath, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(20);
        f.write("\0\0\0\0", 4);
    }
    {
        ErrorRecorder rec;
        auto t = openShared(gpath);
        // Only the index is refused: the table opens without tags, and the reason is raised as an
        // error.
        ASSERT_TRUE(t);
        EXPECT_TRUE(rec.has(core::kGenCorruption));
        ASSERT_FALSE(rec.errors.empty());
        EXPECT_NE(rec.errors.front().detail.find("earlier text order"), std::string::npos);
        EXPECT_EQ(t->orderCount(), 0);
    }
    {
        ErrorRecorder rec;
        auto t = openExclusive(gpath);
        // Rebuilding works although the tags could not be used before. The next open reports no
        // error and finds both tags in the right order.
        ASSERT_TRUE(t->reindex());
    }
    {
        ErrorRecorder rec;
        auto t = openShared(gpath);
        EXPECT_TRUE(rec.errors.empty());
        ASSERT_EQ(t->orderCount(), 2);
        ASSERT_TRUE(t->setOrder("NAME"));
        EXPECT_EQ(namesOf(*t, walk(*t)), names);
    }
}

// Inside a sync batch the commits write through at once but flush to the disk only at the end
// of the outermost batch, or at a close inside it; a flush that fails there is raised.
TEST_F(IndexTest, ASyncBatchFlushesEachFileOnceAtItsEnd) {
    using namespace os::fault;
    ASSERT_TRUE(openExclusive(path)->createOrder(spec("NR", "NR")));
    auto t = openShared(path);
    ASSERT_TRUE(t);
    // Changes every record with a commit of its own, so each call gives at least as many commits
    // as there are records. It uses t by reference and so works on the reopened table later on.
    // Shared mode needs the record lock, which is held until the commit is done.
    auto renumber = [&](int base) {
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            ASSERT_TRUE(t->goTo(r));
            ASSERT_TRUE(t->rLock(r));
            EXPECT_TRUE(t->fieldPut("NR", Value(base + static_cast<int>(r))));
            ASSERT_TRUE(t->commit());
            t->unlock(r);
        }
    };
    long unbatched = 0;
    {
        CallCounter counter;
        renumber(100);
        unbatched = counter.count(Call::Sync);
    }
    // Outside a batch each commit flushes, so the count is at least one for each record. This is
    // the measure that shows the batch has an effect.
    ASSERT_GE(unbatched, static_cast<long>(t->recCount()));
    {
        CallCounter counter;
        {
            // Batches nest, and the end of the inner one must not flush while the outer one is
            // still open.
            SyncBatch outer;
            {
                SyncBatch inner;
                renumber(200);
            }
            EXPECT_EQ(counter.count(Call::Sync), 0) << "an inner batch leaves the flush";
            // Written through: another open of the file sees the new numbers at once.
            auto other = openShared(path);
            ASSERT_TRUE(other);
            ASSERT_TRUE(other->goTo(1));
            EXPECT_EQ(other->fieldGet("NR").asNumber(), 201);
        }
        EXPECT_GT(counter.count(Call::Sync), 0);
        EXPECT_LE(counter.count(Call::Sync), 3) << "one flush of table, memo and index";
    }
    {
        CallCounter counter;
        SyncBatch batch;
        renumber(300);
        // The handle cannot wait for the end of the batch, so its close has to do the flush. The
        // count is read before the batch ends, which proves where the flush came from.
        ASSERT_TRUE(t->close()) << "a close inside the batch flushes what waits";
        EXPECT_GT(counter.count(Call::Sync), 0);
    }
    t = openShared(path);
    ASSERT_TRUE(t);
    {
        ErrorRecorder rec;
        {
            SyncBatch batch;
            renumber(400);
            // Set up only after the writes, so that the first flush to fail is the one
            // syncDeferred() makes. The failure is returned and also raised as a write error.
            FailNth fail(Call::Sync, 1, EIO);
            EXPECT_FALSE(t->syncDeferred());
            EXPECT_TRUE(fail.fired());
        }
        EXPECT_TRUE(rec.has(core::kGenWrite));
    }
    EXPECT_TRUE(t->syncDeferred()) << "nothing waits after a failed flush was reported";
    auto fresh = openShared(path);
    ASSERT_TRUE(fresh);
    fresh->setOrder(1);
    // 401 is the new number of record 1. It is found through the index by a separate open, so the
    // failed flush did not undo what had been written through.
    EXPECT_TRUE(fresh->seek(Value(401.0)));
}

}  // namespace
}  // namespace kb::rdd::test
