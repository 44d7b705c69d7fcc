// Deleting one firm category's rows from the ten catalogue and master tables, each holding
// 20,000 rows in ten categories (half of them shipped rows), on a fresh data folder with the
// program's tables and tags. Each iteration deletes another category.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "catalogues/CategoryCascade.h"
#include "data/DataRegistration.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

namespace {

using kb::core::Value;

constexpr int kRows = 20000;
constexpr int kCategories = 10;

std::string category(int n) {
    return "C" + std::to_string(n % kCategories);
}

// Appends the rows past the table classes.
void fill(const kb::data::test::DataFolder& folder, const std::string& table) {
    auto t = kb::rdd::DbfTable::open(folder.file(table + ".DBF"), kb::rdd::OpenMode{false, false});
    if (!t) std::abort();
    const bool system = t->fieldPos("SYSTEM") > 0;
    for (int i = 0; i < kRows; ++i) {
        KB_REQUIRE(t->append());
        KB_REQUIRE(t->fieldPut("FIRMKAT", Value(category(i))));
        if (system) KB_REQUIRE(t->fieldPut("SYSTEM", Value(i % 2 == 0)));
        // Persons have their numbers, as the program gives them.
        if (table == "PERSONEN") KB_REQUIRE(t->fieldPut("PERSONENNR", Value(double(i + 1))));
    }
    KB_REQUIRE(t->commit());
    KB_REQUIRE(t->close());
}

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const auto& t : kb::catalogues::categoryCascadeTables()) names.emplace_back(t.table);
    return names;
}

void BM_DeleteCategoryRows(benchmark::State& state) {
    kb::data::registerDataClasses();
    // NUMMERN too: a writable PERSONEN server numbers persons that have no number.
    std::vector<std::string> tables = tableNames();
    tables.push_back("NUMMERN");
    kb::data::test::DataFolder folder{tables};
    for (const std::string& t : tableNames()) fill(folder, t);
    int n = 0;
    for (auto _ : state) {
        const kb::catalogues::CascadeResult r = kb::catalogues::deleteCategoryRows(category(n++));
        if (r.failed || r.deleted == 0) {
            state.SkipWithError("nothing deleted");
            break;
        }
        benchmark::DoNotOptimize(r.deleted);
    }
}
BENCHMARK(BM_DeleteCategoryRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
