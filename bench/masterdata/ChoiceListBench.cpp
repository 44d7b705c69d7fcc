// The choice lists of the firm and person pages on a fresh data folder: the role holders'
// list over 20,000 persons (a quarter of them the firm's, a quarter of no firm) and the
// contractor list over 5,000 firms. Each list is to be ready well under 0.3 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "DataFolder.h"
#include "data/DataRegistration.h"
#include "masterdata/ChoiceLists.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

namespace {

using kb::core::Value;

void fill(const kb::data::test::DataFolder& folder, const std::string& table, int rows) {
    auto t = kb::rdd::DbfTable::open(folder.file(table + ".DBF"), kb::rdd::OpenMode{false, false});
    if (!t) std::abort();
    for (int i = 0; i < rows; ++i) {
        KB_REQUIRE(t->append());
        if (table == "PERSONEN") {
            KB_REQUIRE(t->fieldPut("PERSONENNR", Value(double(i + 1))));
            KB_REQUIRE(t->fieldPut("PNAME", Value("Person " + std::to_string((i * 7919) % rows))));
            KB_REQUIRE(t->fieldPut("TELEFON", Value(std::to_string(i))));
            KB_REQUIRE(t->fieldPut("FIRMENNR", Value(double(i % 4))));
        } else {
            KB_REQUIRE(t->fieldPut("FIRMENNR", Value(double(i + 1))));
            KB_REQUIRE(t->fieldPut("FNAME", Value("Firma " + std::to_string((i * 7919) % rows))));
            KB_REQUIRE(t->fieldPut("ORT", Value("Ort " + std::to_string(i % 100))));
        }
    }
    KB_REQUIRE(t->commit());
    KB_REQUIRE(t->close());
}

void BM_PersonChoices(benchmark::State& state) {
    kb::data::registerDataClasses();
    kb::data::test::DataFolder folder{{"PERSONEN", "NUMMERN"}};
    fill(folder, "PERSONEN", 20000);
    for (auto _ : state) {
        const auto rows = kb::masterdata::personChoices(1);
        if (rows.size() != 10000) {
            state.SkipWithError("wrong row count");
            break;
        }
        benchmark::DoNotOptimize(kb::masterdata::choiceItems(rows));
    }
}
BENCHMARK(BM_PersonChoices)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirmChoices(benchmark::State& state) {
    kb::data::registerDataClasses();
    kb::data::test::DataFolder folder{{"FIRMA"}};
    fill(folder, "FIRMA", 5000);
    for (auto _ : state) {
        const auto rows = kb::masterdata::firmChoices();
        if (rows.size() != 5000) {
            state.SkipWithError("wrong row count");
            break;
        }
        benchmark::DoNotOptimize(kb::masterdata::choiceItems(rows));
    }
}
BENCHMARK(BM_FirmChoices)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
