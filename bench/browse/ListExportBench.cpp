// Speed of the list exports: 100,000 records of six fields written as comma-separated text
// (target under 1 s), as a SYLK sheet and as an HTML page (under 3 s each).
#include <benchmark/benchmark.h>

#include "browse/ListExport.h"
#include "platform/core/Date.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::test::row;

// Three benchmarks share one function, which takes the export to run as a function pointer and the
// name of the output file. The first of them to run writes the table into the temporary folder;
// the others find it ready. Table, server and output path are prepared before the loop, so the
// time measured is that of the export calls.
constexpr uint32_t kExportRecords = 100000;

kb::test::TempDir& exportFolder() {
    static kb::test::TempDir f;
    return f;
}

const std::string& exportTable() {
    // The initializer of the static runs once, on the first call; later calls just return the
    // path.
    static const std::string path = [] {
        std::string p = exportFolder().file("EXPORT.DBF");
        kb::dbserver::DbServer::create(
            p, Value::array({row("NR", "N", 8, 0), row("NAME", "C", 30, 0), row("ORT", "C", 20, 0),
                             row("DATUM", "D", 8, 0), row("BETRAG", "N", 12, 2),
                             row("AKTIV", "L", 1, 0)}));
        auto t = kb::rdd::DbfTable::open(p, {false, false});
        const kb::core::Date start = kb::core::Date::fromYmd(2020, 1, 1);
        for (uint32_t i = 1; i <= kExportRecords; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(static_cast<int64_t>(i))));
            // The largest product, 100000 * 7919, still fits 32 bits, and since 100003 is prime no
            // number repeats: record 1 gets 7919, record 13 gets 102947 - 100003 = 2944. The
            // quotation marks are part of the stored name.
            KB_REQUIRE(t->fieldPut(
                2, Value("Firma \"" + std::to_string(i * 7919u % 100003u) + "\" GmbH")));
            KB_REQUIRE(t->fieldPut(3, Value(std::string(i % 2 ? "Bozen" : "Meran"))));
            // The dates repeat every 3000 records: record 1 has 2 January 2020, record 3000 the
            // start date itself.
            KB_REQUIRE(t->fieldPut(
                4, Value(kb::core::Date::fromJulian(start.julian() + int32_t(i % 3000)))));
            // Quarter steps need no more than the field's two decimals; the last record holds
            // 125000.00.
            KB_REQUIRE(t->fieldPut(5, Value(i * 1.25)));
            KB_REQUIRE(t->fieldPut(6, Value(i % 3 == 0)));
        }
        KB_REQUIRE(t->commit());
        return p;
    }();
    return path;
}

// Each pair is a heading and the field it shows.
const std::vector<kb::browse::ListColumn>& exportColumns() {
    static const std::vector<kb::browse::ListColumn> c = {{"Nr", "NR"},         {"Name", "NAME"},
                                                          {"Ort", "ORT"},       {"Datum", "DATUM"},
                                                          {"Betrag", "BETRAG"}, {"Aktiv", "AKTIV"}};
    return c;
}

using Export = bool (*)(kb::dbserver::DbServer&, const std::string&);

bool csv(kb::dbserver::DbServer& s, const std::string& out) {
    return kb::browse::exportDelimited(s, exportColumns(), out);
}
bool sylk(kb::dbserver::DbServer& s, const std::string& out) {
    return kb::browse::exportSylk(s, exportColumns(), out);
}
// The wrappers bring the exports to one signature; this one also supplies the extra texts.
bool html(kb::dbserver::DbServer& s, const std::string& out) {
    return kb::browse::exportHtml(s, exportColumns(), out, "Liste", "Liste", "bench");
}

void BM_Export100k(benchmark::State& state, Export run, const char* file) {
    kb::dbserver::DbServer server(exportTable(), true, true);
    const std::string out = exportFolder().file(file);
    for (auto _ : state) benchmark::DoNotOptimize(run(server, out));
}
// The fixed count makes the library time exactly three exports instead of choosing a number
// itself.
BENCHMARK_CAPTURE(BM_Export100k, Csv, csv, "out.txt")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export100k, Sylk, sylk, "out.slk")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Export100k, Html, html, "out.htm")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
