// The persons offered to a plan, as the roles page and the workers page build them, from a
// register of 20,000 persons (a third of the plan's contractor, a third of another firm, a
// third of no firm), each walk reading every record. Each offer should take under 0.5 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "DataFolder.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "data/PlanRowFill.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

namespace {

using kb::core::Value;

constexpr int kPersons = 20000;
constexpr double kFirm = 1;

struct Register {
    kb::data::test::DataFolder folder{{"PERSONEN"}};
    Register() {
        auto t =
            kb::rdd::DbfTable::open(folder.file("PERSONEN.DBF"), kb::rdd::OpenMode{false, false});
        if (!t) std::abort();
        for (int i = 1; i <= kPersons; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut("PERSONENNR", Value(double(i))));
            KB_REQUIRE(t->fieldPut("FIRMENNR", Value(double(i % 3))));
            // Names in no order, with a phone and a function.
            KB_REQUIRE(
                t->fieldPut("PNAME", Value("Person " + std::to_string((i * 7919) % kPersons))));
            KB_REQUIRE(t->fieldPut("TELEFON", Value("0471 " + std::to_string(i))));
            KB_REQUIRE(t->fieldPut("FUNKTION", Value("Maurer")));
        }
        KB_REQUIRE(t->commit());
        KB_REQUIRE(t->close());
    }
};

template <class Offer>
void runOffer(benchmark::State& state, Offer offer) {
    Register persons;
    for (auto _ : state) {
        auto personen = kb::data::openTable<kb::data::Personen>(true);
        const size_t n = offer(*personen);
        personen->close();
        // The contractor's third and the firmless third.
        if (n < 2 * kPersons / 3 - 1 || n > 2 * kPersons / 3 + 1) {
            state.SkipWithError(("offered " + std::to_string(n)).c_str());
            break;
        }
    }
}

void BM_RolePersonOffer(benchmark::State& state) {
    runOffer(state,
             [](kb::data::Personen& p) { return kb::data::rolePersonOffer(p, kFirm).size(); });
}
BENCHMARK(BM_RolePersonOffer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WorkerPersonOffer(benchmark::State& state) {
    runOffer(state,
             [](kb::data::Personen& p) { return kb::data::workerPersonOffer(p, kFirm).size(); });
}
BENCHMARK(BM_WorkerPersonOffer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
