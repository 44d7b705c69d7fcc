// Deleting and copying the rows of one plan with 500 rows in each row table, among 10,000
// plans that have one row each, on a fresh data folder with the program's tables and tags.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "data/PlanRows.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

namespace {

using kb::core::Value;

// Plan numbers run from 1 to kPlans, so kPlan is one of them and kPlans + 1 = 10,001 is the first
// free number, where both benchmarks start their copies.
constexpr int kPlans = 10000;
constexpr int kRows = 500;
constexpr double kPlan = 4711;

// Appends rows past the table classes: one per plan, and kRows for kPlan.
void fill(const kb::data::test::DataFolder& folder, const std::string& table) {
    auto t = kb::rdd::DbfTable::open(folder.file(table + ".DBF"), kb::rdd::OpenMode{false, false});
    if (!t) std::abort();
    auto row = [&](double plan, int pos) {
        KB_REQUIRE(t->append());
        KB_REQUIRE(t->fieldPut("BAUSTNR", Value(plan)));
        // POS takes nothing but the plan number; the row tables also need a row number, held in
        // PERSONENNR for POSPERS and in POSNR for the others.
        if (table == "POS") return;
        if (table == "POSPERS")
            KB_REQUIRE(t->fieldPut("PERSONENNR", Value(double(pos))));
        else
            KB_REQUIRE(t->fieldPut("POSNR", Value(double(pos))));
    };
    // kPlan is left out here for the row tables because the next loop gives it its rows: 9,999 +
    // 500 = 10,499 rows each, against 10,000 in POS.
    for (int p = 1; p <= kPlans; ++p)
        if (p != kPlan || table == "POS") row(p, 1);
    if (table != "POS")
        for (int i = 1; i <= kRows; ++i) row(kPlan, i);
    KB_REQUIRE(t->commit());
    KB_REQUIRE(t->close());
}

struct Plans {
    kb::data::test::DataFolder folder{
        {"POS", "POSALLG", "POSARB", "POSPERS", "POSGEFST", "POSSUB"}};
    // The folder member is built before this body runs, so the table files exist when fill opens
    // them.
    Plans() {
        fill(folder, "POS");
        for (const std::string& t : kb::data::copiedRowTables()) fill(folder, t);
    }
};

void BM_CopyPlanRows(benchmark::State& state) {
    Plans plans;
    double target = kPlans + 1;
    for (auto _ : state) {
        const int copied = kb::data::copyPlanRows(kPlan, target);
        if (copied != 5 * kRows) {
            state.SkipWithError(("copied " + std::to_string(copied)).c_str());
            break;
        }
        // The copy is taken away with the clock stopped, so each round copies into tables holding
        // the same live rows.
        state.PauseTiming();
        kb::data::deletePlanRows(target);
        ++target;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyPlanRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeletePlanRows(benchmark::State& state) {
    Plans plans;
    double target = kPlans + 1;
    for (auto _ : state) {
        state.PauseTiming();
        kb::data::copyPlanRows(kPlan, target);
        state.ResumeTiming();
        // The returned collection must be empty; anything in it counts as rows that were not
        // deleted.
        if (!kb::data::deletePlanRows(target).empty()) {
            state.SkipWithError("rows stayed");
            break;
        }
        ++target;
    }
}
BENCHMARK(BM_DeletePlanRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
