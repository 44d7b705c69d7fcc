// The lookup cache: one seek per key, rows of empty values for keys not found, string keys with
// trailing blanks, fields that were not cached.

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "TableTestSupport.h"
#include "data/BufferServer.h"
#include "data/CacheServer.h"
#include "platform/core/Error.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Symbol;
using core::Value;

// Each test starts from two KUNDEN rows, 7/MEIER/Bozen and 8/HUBER/Meran. Most tests then read
// them through a cache keyed by KNAME and judge it by the values answered, the rows kept and the
// moves its server announces.
class Cache : public ::testing::Test {
  protected:
    void SetUp() override {
        addRow(folder, "KUNDEN",
               {{"KUNDENNR", Value(7)}, {"KNAME", Value("MEIER")}, {"ORT", Value("Bozen")}});
        addRow(folder, "KUNDEN",
               {{"KUNDENNR", Value(8)}, {"KNAME", Value("HUBER")}, {"ORT", Value("Meran")}});
        openByName("NUMMERN")->close();  // registers the table classes
    }
    std::unique_ptr<ClsCacheServer> byName(std::vector<Symbol> fields) {
        auto cache = std::make_unique<ClsCacheServer>(Symbol("KUNDEN"), Symbol("KNAME"),
                                                      std::move(fields), Value("KNAME"));
        EXPECT_TRUE(cache->server() && cache->server()->used());
        return cache;
    }
    // Every move of the server is announced with kind 2 first.
    static size_t moves(const RecordingClient& client) {
        // Counts since the client was registered, so a test compares running totals: 1 after the
        // first key, 2 after the second.
        return static_cast<size_t>(std::count(client.kinds.begin(), client.kinds.end(), 2));
    }

    // Declared first and so destroyed last: the folder outlives the state guard and the recording
    // services.
    DataFolder folder{{"KUNDEN", "FIRMA", "NUMMERN"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(Cache, OneSeekPerKeyAndNoRefresh) {
    auto cache = byName({Symbol("ORT"), Symbol("KUNDENNR")});
    EXPECT_TRUE(cache->server()->table()->readOnly());
    auto client = std::make_shared<RecordingClient>();
    // Registered before the first lookup, so that lookup's move is counted too.
    cache->server()->registerClient(client);

    EXPECT_EQ(allTrim(cache->getValue(Value("MEIER"), Symbol("ORT")).asString()), "Bozen");
    EXPECT_EQ(moves(*client), 1u);
    // Another field of a key already looked up comes from the kept row; the total below stays at
    // 1.
    EXPECT_EQ(cache->getValue(Value("MEIER"), Symbol("KUNDENNR")).asNumber(), 7);
    EXPECT_EQ(allTrim(cache->getValue(Value("MEIER"), Symbol("ORT")).asString()), "Bozen");
    EXPECT_EQ(moves(*client), 1u);
    EXPECT_EQ(cache->getValue(Value("HUBER"), Symbol("KUNDENNR")).asNumber(), 8);
    EXPECT_EQ(moves(*client), 2u);
    EXPECT_EQ(cache->rowCount(), 2u);
}

TEST_F(Cache, AKeyNotFoundIsARowOfEmptyValues) {
    auto cache = byName({Symbol("ORT"), Symbol("KUNDENNR")});
    const Value ort = cache->getValue(Value("NIEMAND"), Symbol("ORT"));
    // The empty value keeps the type of its field: an empty string for ORT, 0 for KUNDENNR.
    EXPECT_TRUE(ort.isString());
    EXPECT_TRUE(ort.empty());
    EXPECT_EQ(cache->getValue(Value("NIEMAND"), Symbol("KUNDENNR")).asNumber(), 0);
    EXPECT_TRUE(cache->server()->eof());
    // A prefix of a stored name is no match.
    EXPECT_TRUE(cache->getValue(Value("MEI"), Symbol("ORT")).empty());

    // The row now exists in the table, but the miss was kept as a row of its own, so the lookup
    // goes on answering empty. The two rows counted below are the misses NIEMAND and MEI.
    addRow(folder, "KUNDEN",
           {{"KUNDENNR", Value(9)}, {"KNAME", Value("NIEMAND")}, {"ORT", Value("Brixen")}});
    EXPECT_TRUE(cache->getValue(Value("NIEMAND"), Symbol("ORT")).empty());
    EXPECT_EQ(cache->rowCount(), 2u);
}

TEST_F(Cache, StringKeysWithTrailingBlanks) {
    auto cache = byName({Symbol("ORT")});
    EXPECT_EQ(allTrim(cache->getValue(Value("MEIER   "), Symbol("ORT")).asString()), "Bozen");
    EXPECT_EQ(cache->rowCount(), 1u);
    // Kept under the key as given: the key without the blanks is another row.
    EXPECT_EQ(allTrim(cache->getValue(Value("MEIER"), Symbol("ORT")).asString()), "Bozen");
    EXPECT_EQ(cache->rowCount(), 2u);
    EXPECT_EQ(allTrim(cache->getValue(Value("MEIER   "), Symbol("ORT")).asString()), "Bozen");
    // The third lookup repeats the first key exactly and finds its row, so no third row appears.
    EXPECT_EQ(cache->rowCount(), 2u);
}

TEST_F(Cache, AFieldThatWasNotCachedAbandonsTheOperation) {
    auto cache = byName({Symbol("ORT")});
    bool after = false;
    bool recovered = false;
    core::protect(
        [&] {
            // KNAME is the field the cache is keyed by, yet it can't be read because it wasn't in
            // the field list.
            cache->getValue(Value("MEIER"), Symbol("KNAME"));
            after = true;
        },
        [&](const Value&) { recovered = true; });
    EXPECT_FALSE(after);
    EXPECT_TRUE(recovered);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->texts().front(), "Field KNAME was not cached!");
    // The refused call leaves no row behind, although MEIER exists in the table.
    EXPECT_EQ(cache->rowCount(), 0u);
}

TEST_F(Cache, KeyBlockAndServerMembers) {
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(7)}, {"FNAME", Value(" Muster ")}});
    ClsCacheServer cache(Symbol("FIRMA"), Symbol("FIRMENNR"),
                         {Symbol("SATZBESCHR"), Symbol("RECNO")}, Value("FirmenNr"));
    // Callers pass the plain number; the block turns it into the text to seek.
    cache.setEvalBlock([](const Value& key) { return Value(keyText(key.asNumber(), 4)); });
    // Neither field asked for is among those written above: SATZBESCHR answers the FNAME " Muster
    // " without its blanks, RECNO the record number.
    EXPECT_EQ(cache.getValue(Value(7), Symbol("SATZBESCHR")).asString(), "Muster");
    EXPECT_EQ(cache.getValue(Value(7), Symbol("RECNO")).asNumber(), 1);
    EXPECT_EQ(cache.getValue(Value(3), Symbol("SATZBESCHR")).asString(), "");
    EXPECT_EQ(cache.getValue(Value(3), Symbol("RECNO")).asNumber(), 2);  // the end-of-file position

    // Taken while the cache still holds its table open, so cleanup must give back exactly one work
    // area.
    const int before = dbserver::DbServer::workAreas().count();
    cache.cleanup();
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), before - 1);
    EXPECT_FALSE(cache.server());
    EXPECT_EQ(cache.rowCount(), 0u);
}

}  // namespace
}  // namespace kb::data::test
