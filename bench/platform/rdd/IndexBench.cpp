// Speed of the production index: building three tags over a million records, random seeks on a
// 40-byte text tag, a walk through the whole table in order, and shared appends that keep three
// tags up to date (to a new table and to the million-record one), each with lock, commit and
// unlock.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::rdd::DbfTable;
using kb::rdd::OrderSpec;
using kb::test::row;
using kb::test::spec;

kb::test::TempDir& dir() {
    static kb::test::TempDir d;
    return d;
}

constexpr int kRecords = 1000000;

Value structure() {
    return Value::array({row("NR", "N", 10, 0), row("NAME", "C", 40, 0), row("ORT", "C", 20, 0),
                         row("DATUM", "D", 8, 0)});
}

// The name depends on i alone, so seeks() can work out the name of any record without reading it.
// For i = 1 it is "Mair Bau 427799": first[1], then the product wrapped at 32 bits, modulo
// 1000003.
std::string nameOf(uint32_t i) {
    static const char* const first[] = {"Huber", "Mair",  "Gruber", "Pichler",
                                        "Egger", "Hofer", "Kofler", "Thaler"};
    return std::string(first[i % 8]) + " Bau " + std::to_string(i * 2654435761u % 1000003u);
}

const std::vector<OrderSpec>& threeTags() {
    // The keys are text, so STR right-aligns the number and DTOS puts the year first; text order
    // then equals number and date order. Key widths are 10, 40 and 20 + 8 = 28.
    static const std::vector<OrderSpec> tags{spec("NR", "STR(NR,10)"), spec("NAME", "UPPER(NAME)"),
                                             spec("ORTDAT", "ORT+DTOS(DATUM)")};
    return tags;
}

// A million records, written once.
const std::string& bigTable() {
    static const std::string path = [] {
        std::string p = dir().file("BIG.DBF");
        KB_REQUIRE(DbfTable::create(p, structure()));
        auto t = DbfTable::open(p, {false, false});
        static const char* const orte[] = {"Bozen",  "Meran",    "Brixen", "Lana",
                                           "Algund", "Sterzing", "Bruneck"};
        for (uint32_t i = 1; i <= kRecords; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(static_cast<int>(i))));
            KB_REQUIRE(t->fieldPut(2, Value(nameOf(i))));
            KB_REQUIRE(t->fieldPut(3, Value(orte[i % 7])));
            // The dates repeat after 9,000 days and the towns after 7 records. The two numbers
            // share no factor, so there are 63,000 town and date pairs, each held by 15 or 16
            // records: ORTDAT is a tag with many equal keys.
            KB_REQUIRE(t->fieldPut(
                4, Value(kb::core::Date::fromJulian(2450000 + static_cast<int32_t>(i % 9000)))));
        }
        KB_REQUIRE(t->commit());
        return p;
    }();
    return path;
}

// The big table with its three tags.
const std::string& indexedTable() {
    // The tags go into the index file of the big table itself, so this returns the same path as
    // bigTable(). BM_BuildThreeTags1M deletes that index but leaves the three tags built again
    // after each round.
    static const std::string path = [] {
        const std::string& p = bigTable();
        auto t = DbfTable::open(p, {false, false});
        for (const auto& s : threeTags()) KB_REQUIRE(t->createOrder(s));
        return p;
    }();
    return path;
}

void BM_BuildThreeTags1M(benchmark::State& state) {
    const std::string& path = bigTable();
    for (auto _ : state) {
        state.PauseTiming();
        // Every round must build from nothing. The old index is removed before the table is
        // opened, and remove() takes a missing file as no error.
        std::filesystem::remove(DbfTable::indexPathFor(path));
        auto t = DbfTable::open(path, {false, false});
        state.ResumeTiming();
        // The table object dies at the end of the loop body with the clock running, so whatever
        // closing it costs is counted as well.
        for (const auto& s : threeTags())
            if (!t->createOrder(s)) state.SkipWithError("createOrder failed");
    }
    // An item is one key: three tags over a million records make three million a round.
    state.SetItemsProcessed(state.iterations() * kRecords * 3);
}
BENCHMARK(BM_BuildThreeTags1M)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReindexThreeTags1M(benchmark::State& state) {
    auto t = DbfTable::open(indexedTable(), {false, false});
    for (auto _ : state)
        if (!t->reindex()) state.SkipWithError("reindex failed");
    state.SetItemsProcessed(state.iterations() * kRecords * 3);
}
BENCHMARK(BM_ReindexThreeTags1M)->Unit(benchmark::kMillisecond)->Iterations(2);

// The two seek benchmarks differ only in shared, the first flag of the open mode; table, order and
// keys are the same.
void seeks(benchmark::State& state, bool shared) {
    auto t = DbfTable::open(indexedTable(), {shared, false});
    t->setOrder("NAME");
    constexpr int kSeeks = 100000;
    // The fixed seed gives the same keys in every run, which keeps results comparable. They are
    // made before the loop, so only the seeks are timed.
    std::mt19937 rng(7);
    std::vector<Value> keys;
    keys.reserve(kSeeks);
    for (int i = 0; i < kSeeks; ++i) {
        // Record numbers start at 1, so the sum covers 1 to 1,000,000 and each name drawn exists
        // in the table.
        std::string k = nameOf(1 + rng() % kRecords);
        // The NAME tag holds UPPER(NAME), so the key must be in capitals to match. The cast to
        // unsigned char is needed because toupper is undefined for negative values.
        for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        keys.emplace_back(k);
    }
    int found = 0;
    for (auto _ : state) {
        // The count starts afresh each round, so the check after the loop looks at the last round
        // alone.
        found = 0;
        for (const auto& k : keys) found += t->seek(k) ? 1 : 0;
    }
    if (found != kSeeks) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * kSeeks);
}
void BM_Seek100kOnC40(benchmark::State& state) {
    seeks(state, false);
}
BENCHMARK(BM_Seek100kOnC40)->Unit(benchmark::kMillisecond);
void BM_Seek100kOnC40Shared(benchmark::State& state) {
    seeks(state, true);
}
BENCHMARK(BM_Seek100kOnC40Shared)->Unit(benchmark::kMillisecond);

void skipInOrder(benchmark::State& state, const char* order) {
    auto t = DbfTable::open(indexedTable(), {false, false});
    t->setOrder(order);
    int64_t n = 0;
    for (auto _ : state) {
        n = 0;
        // The walk visits every record through the chosen order; the count checked below shows
        // that none was left out or met twice on balance.
        for (t->goTop(); !t->eof(); t->skip(1)) ++n;
    }
    if (n != kRecords) state.SkipWithError("wrong record count");
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_SkipInOrder1M(benchmark::State& state) {
    skipInOrder(state, "NR");
}
BENCHMARK(BM_SkipInOrder1M)->Unit(benchmark::kMillisecond);
// The records in the order of a tag that scatters them over the file.
void BM_SkipInScatteredOrder1M(benchmark::State& state) {
    skipInOrder(state, "NAME");
}
BENCHMARK(BM_SkipInScatteredOrder1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SharedAppend20kThreeTags(benchmark::State& state) {
    constexpr int kAppends = 20000;
    std::string path = dir().file("SHAREDIX.DBF");
    for (auto _ : state) {
        state.PauseTiming();
        // The index of an earlier round must not stay beside the newly created, empty table.
        std::filesystem::remove(DbfTable::indexPathFor(path));
        KB_REQUIRE(DbfTable::create(path, structure()));
        {
            // The inner block closes the exclusive handle before the table is opened again in
            // shared mode.
            auto t = DbfTable::open(path, {false, false});
            for (const auto& s : threeTags()) KB_REQUIRE(t->createOrder(s));
        }
        auto t = DbfTable::open(path, {true, false});
        state.ResumeTiming();
        for (int i = 1; i <= kAppends; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(i)));
            KB_REQUIRE(t->fieldPut(2, Value(nameOf(static_cast<uint32_t>(i)))));
            // The town is the same throughout and the date stays empty, so all 20,000 ORTDAT keys
            // are equal and pile up at one place in that tag.
            KB_REQUIRE(t->fieldPut(3, Value("Bozen")));
            KB_REQUIRE(t->commit());
            t->unlock();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SharedAppend20kThreeTags)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same appends to a copy of the million-record table with its three tags: the trees are deep
// and wide, as on a data folder in use.
void BM_SharedAppend20kThreeTagsOn1M(benchmark::State& state) {
    constexpr int kAppends = 20000;
    const std::string& big = indexedTable();
    std::string path = dir().file("SHAREDBIG.DBF");
    for (auto _ : state) {
        state.PauseTiming();
        const auto over = std::filesystem::copy_options::overwrite_existing;
        // Working on a copy keeps the big table at a million records for the other benchmarks.
        // Overwriting gives each round the same start.
        std::filesystem::copy_file(big, path, over);
        // Table and index are copied as a pair, since the tags must describe exactly the records
        // in the table.
        std::filesystem::copy_file(DbfTable::indexPathFor(big), DbfTable::indexPathFor(path), over);
        auto t = DbfTable::open(path, {true, false});
        state.ResumeTiming();
        for (int i = 1; i <= kAppends; ++i) {
            KB_REQUIRE(t->append());
            // The numbers go on from 1,000,001 to 1,020,000, so each new NR key lands at the end
            // of its tag.
            KB_REQUIRE(t->fieldPut(1, Value(kRecords + i)));
            // These are the names of records 1 to 20,000, so every NAME key added already occurs
            // in the table and the inserts are spread across the tree.
            KB_REQUIRE(t->fieldPut(2, Value(nameOf(static_cast<uint32_t>(i)))));
            KB_REQUIRE(t->fieldPut(3, Value("Bozen")));
            KB_REQUIRE(t->commit());
            t->unlock();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SharedAppend20kThreeTagsOn1M)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
