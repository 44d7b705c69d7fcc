// Speed of building a record filter: one scan over a shared table of 100,000 records, as the
// list windows open it, with a word list over all fields and with a braced expression, and of
// narrowing a filter by a further word.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/FilterBlock.h"
#include "platform/core/Runtime.h"
#include "platform/core/Value.h"
#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::test::row;

constexpr uint32_t kRecords = 100000;

kb::test::TempDir& dir() {
    static kb::test::TempDir d;
    return d;
}

// A firm table of realistic width: names, places, a number, dates and the change stamp.
const std::string& table() {
    static const std::string path = [] {
        std::string p = dir().file("FIRMEN.DBF");
        KB_REQUIRE(kb::rdd::DbfTable::create(
            p, Value::array({row("FIRMENNR", "N", 8, 0), row("FNAME", "C", 40, 0),
                             row("STRASSE", "C", 30, 0), row("ORT", "C", 25, 0),
                             row("GRUENDUNG", "D", 8, 0), row("AENDDATUM", "D", 8, 0),
                             row("AENDZEIT", "C", 8, 0)})));
        auto t = kb::rdd::DbfTable::open(p, {false, false});
        static const char* const names[] = {"Huber", "Mair",  "Gruber", "Pichler",
                                            "Egger", "Hofer", "Kofler", "Thaler"};
        static const char* const places[] = {"Bozen", "Meran", "Brixen", "Bruneck", "Sterzing"};
        for (uint32_t i = 1; i <= kRecords; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(static_cast<int64_t>(i))));
            KB_REQUIRE(
                t->fieldPut(2, Value(std::string(names[i % 8]) +
                                     (i % 3 ? " Bau GmbH " : " Holz KG ") + std::to_string(i))));
            KB_REQUIRE(t->fieldPut(3, Value("Hauptstraße " + std::to_string(i % 200))));
            KB_REQUIRE(t->fieldPut(4, Value(places[i % 5])));
            KB_REQUIRE(
                t->fieldPut(5, Value(kb::core::Date::fromYmd(1950 + static_cast<int>(i % 70),
                                                             1 + static_cast<int>(i % 12), 1))));
            KB_REQUIRE(t->fieldPut(6, Value(kb::core::Date::fromYmd(2024, 5, 1))));
            KB_REQUIRE(t->fieldPut(7, Value("10:00:00")));
        }
        KB_REQUIRE(t->commit());
        KB_REQUIRE(t->close());
        return p;
    }();
    return path;
}

// Runs one filter per iteration (built by filterOf, which answers the records it found).
template <typename Filter>
void run(benchmark::State& state, Filter filterOf) {
    kb::core::runtime().deletedHidden = true;
    kb::dbserver::DbServer server(table());
    if (!server.used()) {
        state.SkipWithError("table did not open");
        return;
    }
    int found = 0;
    for (auto _ : state) found = filterOf(server);
    if (found == 0) state.SkipWithError("the filter found nothing");
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void scan(benchmark::State& state, const char* text) {
    run(state, [&](kb::dbserver::DbServer& server) {
        return kb::data::FilterBlock(server, Value(text)).recCount();
    });
}

void BM_FilterWords100k(benchmark::State& state) {
    scan(state, "huber +bozen -holz");
}
BENCHMARK(BM_FilterWords100k)->Unit(benchmark::kMillisecond);

void BM_FilterSingleWord100k(benchmark::State& state) {
    scan(state, "bruneck");
}
BENCHMARK(BM_FilterSingleWord100k)->Unit(benchmark::kMillisecond);

void BM_FilterExpression100k(benchmark::State& state) {
    scan(state, "{'Huber' $ FNAME .AND. ORT = 'Bozen' .AND. FIRMENNR > 500}");
}
BENCHMARK(BM_FilterExpression100k)->Unit(benchmark::kMillisecond);

// Narrowing a filter that found two records in three: each of them is tested again.
void BM_FilterNarrowed100k(benchmark::State& state) {
    run(state, [&](kb::dbserver::DbServer& server) {
        state.PauseTiming();
        kb::data::FilterBlock filter(server, Value("bau"));
        state.ResumeTiming();
        filter.andFilter("bozen");
        return filter.recCount();
    });
}
BENCHMARK(BM_FilterNarrowed100k)->Unit(benchmark::kMillisecond);

}  // namespace
