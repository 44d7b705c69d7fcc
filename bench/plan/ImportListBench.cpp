// The list of the site-data import: every record of an administration program's table of
// 50,000 records, opened shared and read-only by its path and read in an index order, each
// record as a list item with the formatted texts of all its fields. Users wait for it before
// the choice opens; it should stay under 2 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "plan/PosInterface.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;

constexpr int kRecords = 50000;

Value column(const char* name, const char* type, int length) {
    return Value::array({Value(name), Value(type), Value(length), Value(0)});
}

struct AdminTable {
    kb::test::TempDir dir;
    std::string path = dir.file("Baustellen.dbf");
    AdminTable() {
        const Value structure = Value::array(
            {column("NR", "N", 8), column("BAUSTELLE", "C", 60), column("BAUHERR", "C", 60),
             column("STRASSE", "C", 40), column("PLZORT", "C", 50), column("KUNDE", "C", 10),
             column("TELEFON", "C", 20), column("BEGINN", "D", 8)});
        if (!kb::rdd::DbfTable::create(path, structure)) std::abort();
        auto t = kb::rdd::DbfTable::open(path, kb::rdd::OpenMode{false, false});
        if (!t) std::abort();
        for (int i = 1; i <= kRecords; ++i) {
            const std::string n = std::to_string(i);
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut("NR", Value(double(i))));
            KB_REQUIRE(t->fieldPut("BAUSTELLE",
                                   Value("Baustelle " + std::to_string((i * 7919) % kRecords))));
            KB_REQUIRE(t->fieldPut("BAUHERR", Value("Bauherr " + n)));
            KB_REQUIRE(t->fieldPut("STRASSE", Value("Weg " + n)));
            KB_REQUIRE(t->fieldPut("PLZORT", Value("39100 Bozen")));
            KB_REQUIRE(t->fieldPut("KUNDE", Value("K" + n)));
        }
        KB_REQUIRE(t->commit());
        KB_REQUIRE(t->createOrder(
            kb::rdd::OrderSpec{"BAUSTELLE", "BAUSTELLE", "", false, false, {}, 500}));
        KB_REQUIRE(t->close());
    }
};

void BM_ImportList(benchmark::State& state) {
    AdminTable admin;
    for (auto _ : state) {
        auto table = kb::plan::openAdminTable(kb::plan::existingPath(admin.path));
        if (!table || !table->setOrder(Value("BAUSTELLE"))) {
            state.SkipWithError("the table did not open in its order");
            break;
        }
        const auto items = kb::plan::importListItems(*table, "BAUSTELLE");
        table->close();
        if (items.size() != kRecords) {
            state.SkipWithError(("listed " + std::to_string(items.size())).c_str());
            break;
        }
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_ImportList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
