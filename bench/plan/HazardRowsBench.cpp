// The row changes of the hazard pages on a plan with many rows: three substances inserted in
// the middle of a plan of 500 substances (the 250 rows behind them locked and moved on), and
// the standard reload of a plan's 200 general hazards from a category of 200 catalogue rows.
// Each should take under 1 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "DataFolder.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanCatalogueRows.h"
#include "data/PlanTables.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

namespace {

using kb::core::Value;

// Times two operations that rewrite many rows of one plan. Each benchmark makes its own data
// folder, seeds it through fill with plain table access, and then opens the typed tables inside
// the timed loop, so that opening and closing count as part of the operation. The plan number
// given here must be the same in the seeded rows and in the calls, or the operations would find no
// rows to work on.
constexpr double kPlan = 1;

// Appends n records and hands each to row together with its number, which starts at 1. One commit
// follows the last record, and the table is closed so that the benchmark can open it afresh.
void fill(const std::string& file, int n, const std::function<void(kb::rdd::DbfTable&, int)>& row) {
    auto t = kb::rdd::DbfTable::open(file, kb::rdd::OpenMode{false, false});
    if (!t) std::abort();
    for (int i = 1; i <= n; ++i) {
        KB_REQUIRE(t->append());
        row(*t, i);
    }
    KB_REQUIRE(t->commit());
    KB_REQUIRE(t->close());
}

void BM_InsertSubstances(benchmark::State& state) {
    kb::data::test::DataFolder folder{{"POSGEFST", "GEFSTOFF"}};
    fill(folder.file("POSGEFST.DBF"), 500, [](kb::rdd::DbfTable& t, int i) {
        KB_REQUIRE(t.fieldPut("BAUSTNR", Value(kPlan)));
        KB_REQUIRE(t.fieldPut("POSNR", Value(double(i))));
        KB_REQUIRE(t.fieldPut("BESCHR", Value("Stoff " + std::to_string(i))));
    });
    // The numbers 1 to 3 are those requested in the insert call below.
    fill(folder.file("GEFSTOFF.DBF"), 3, [](kb::rdd::DbfTable& t, int i) {
        KB_REQUIRE(t.fieldPut("GEFSTOFFNR", Value(double(i))));
        KB_REQUIRE(t.fieldPut("BESCHRD", Value("Katalog " + std::to_string(i))));
    });
    for (auto _ : state) {
        // The insert works with two separate openings of the same table beside the catalogue.
        // Inserted rows stay, so the plan grows by three each time: the iterations start with 500,
        // 503 and 506 rows.
        auto rows = kb::data::openTable<kb::data::PosGefSt>(false);
        auto others = kb::data::openTable<kb::data::PosGefSt>(false);
        auto catalogue = kb::data::openTable<kb::data::GefStoff>(true);
        if (!kb::data::insertSubstances(*rows, *others, *catalogue, kPlan, 250, {1, 2, 3}, "D")) {
            state.SkipWithError("the insert was refused");
            break;
        }
        rows->close();
        others->close();
        catalogue->close();
    }
}
BENCHMARK(BM_InsertSubstances)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReloadStandardHazards(benchmark::State& state) {
    kb::data::test::DataFolder folder{{"POSALLG", "ALLGEF"}};
    fill(folder.file("ALLGEF.DBF"), 200, [](kb::rdd::DbfTable& t, int i) {
        KB_REQUIRE(t.fieldPut("ALLGEFNR", Value(double(i))));
        KB_REQUIRE(t.fieldPut("FIRMKAT", Value("BAU")));
        KB_REQUIRE(t.fieldPut("BESCHRD", Value("Gefahr " + std::to_string(i))));
    });
    auto rows = kb::data::openTable<kb::data::PosAllg>(false);
    // This first, untimed reload fills the empty plan from the catalogue, so that each timed
    // reload meets a plan that already has its 200 rows. The category must equal the FIRMKAT
    // written above.
    if (!kb::data::reloadStandardHazards(*rows, "BAU", "D", kPlan)) std::abort();
    rows->close();
    for (auto _ : state) {
        auto again = kb::data::openTable<kb::data::PosAllg>(false);
        if (!kb::data::reloadStandardHazards(*again, "BAU", "D", kPlan)) {
            state.SkipWithError("the reload was refused");
            break;
        }
        again->close();
    }
}
BENCHMARK(BM_ReloadStandardHazards)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
