// The deletion of a range of plans and the import of the first version's data at a large
// contractor's size: 1,000 plans with 20 rows in each of the four row tables deleted in one
// range (target: under 60 s), and 2,000 plans with 40,000 rows (10,000 in each row table) taken
// over from a first-version folder (target: under 60 s). Each iteration starts from freshly
// filled tables.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "appstate/EnhancedAppState.h"
#include "data/DataFolderImport.h"
#include "data/DataRegistration.h"
#include "data/PlanRangeDeletion.h"
#include "platform/dbserver/DbServer.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
namespace fs = std::filesystem;

const char* const kRowTables[] = {"POSALLG", "POSARB", "POSPERS", "POSSUB"};

void fill(const std::string& file, int count,
          const std::function<void(kb::dbserver::DbServer&, int)>& put) {
    kb::dbserver::DbServer s(file, false, false);
    for (int i = 0; i < count; ++i) {
        KB_REQUIRE(s.append());
        put(s, i);
        KB_REQUIRE(s.commit());
    }
    s.close();
}

// Plans 1 .. plans with rowsPerTable / plans rows in each row table, written into folder.
void fillPlans(const std::string& folder, int plans, int rowsPerTable) {
    const int perPlan = rowsPerTable / plans;
    fill(folder + "POS.DBF", plans, [](auto& s, int i) {
        s.fieldPut(Value("BAUSTNR"), Value(i + 1));
        s.fieldPut(Value("BBESCHR"), Value("Baustelle " + std::to_string(i + 1)));
    });
    for (const char* table : kRowTables)
        fill(folder + table + ".DBF", rowsPerTable, [&](auto& s, int i) {
            s.fieldPut(Value("BAUSTNR"), Value(i / perPlan + 1));
            if (std::string(table) != "POSPERS") s.fieldPut(Value("POSNR"), Value(i % perPlan + 1));
        });
}

const std::vector<std::string> kTables = {"NUMMERN", "POS",    "POSALLG", "POSARB",
                                          "POSPERS", "POSSUB", "POSGEFST"};

void counter(const kb::data::test::DataFolder& data) {
    fill(data.file("NUMMERN.DBF"), 1,
         [](auto& s, int) { s.fieldPut(Value("BAUSTNR"), Value(999)); });
}

// Each iteration on a fresh data folder: prepare it (untimed), then the measured work, which
// answers whether it did all it should.
void measure(benchmark::State& state,
             const std::function<void(kb::data::test::DataFolder&, kb::test::TempDir&)>& prepare,
             const std::function<bool(kb::test::TempDir&)>& work) {
    kb::data::registerDataClasses();
    kb::appstate::appState().cTyp = "M";
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<kb::data::test::DataFolder>(kTables);
        auto first = std::make_unique<kb::test::TempDir>();
        counter(*data);
        prepare(*data, *first);
        state.ResumeTiming();
        const bool complete = work(*first);
        state.PauseTiming();
        if (!complete) state.SkipWithError("the work was not complete");
        first.reset();
        data.reset();
        state.ResumeTiming();
    }
}

void BM_DeletePlanRange(benchmark::State& state) {
    measure(
        state,
        [](kb::data::test::DataFolder& data, kb::test::TempDir&) {
            fillPlans(data.folder(), 1000, 20000);
        },
        [](kb::test::TempDir&) { return kb::data::deletePlanRange(0, 9999999999ull) == 1000; });
}
BENCHMARK(BM_DeletePlanRange)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FirstVersionImport(benchmark::State& state) {
    measure(
        state,
        [](kb::data::test::DataFolder& data, kb::test::TempDir& first) {
            for (const std::string t : {"POS", "POSALLG", "POSARB", "POSPERS", "POSSUB"})
                for (const char* ext : {".DBF", ".CDX", ".FPT"})
                    if (fs::exists(data.file(t + ext)))
                        fs::copy_file(data.file(t + ext), first.file(t + ext));
            fillPlans(first.folder(), 2000, 10000);
        },
        [](kb::test::TempDir& first) {
            return kb::data::importFirstVersion(first.folder(), true) == 42000;
        });
}
BENCHMARK(BM_FirstVersionImport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
