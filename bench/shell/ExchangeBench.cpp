// The system-data export and import at the size of the shipped catalogue: 6,000 hazards,
// 3,000 work sections, 2,000 general hazards (each with memo texts), 300 model plans with 10
// general-hazard and 10 work-section rows each, and as many customer rows beside them. The
// data folder is built once per run; each iteration exports it, or imports the exported files
// again (every system row replaced).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "appstate/EnhancedAppState.h"
#include "data/DataRegistration.h"
#include "platform/core/Globals.h"
#include "platform/dbserver/DbServer.h"
#include "shell/ImpExp.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
namespace fs = std::filesystem;

// kRowsPerPlan sizes POSALLG and POSARB and also serves as the divisor that gives each row its
// plan number, so the row total and the numbering change together.
constexpr int kHazards = 6000;
constexpr int kSections = 3000;
constexpr int kGeneral = 2000;
constexpr int kPlans = 300;
constexpr int kRowsPerPlan = 10;

// Appends count records to one table. put receives i from 0 to count - 1 and only sets fields,
// because the record is already appended when it runs and is committed right after it.
void fill(const kb::data::test::DataFolder& d, const std::string& table, int count,
          const std::function<void(kb::dbserver::DbServer&, int)>& put) {
    kb::dbserver::DbServer s(d.file(table + ".DBF"), false, false);
    for (int i = 0; i < count; ++i) {
        KB_REQUIRE(s.append());
        put(s, i);
        KB_REQUIRE(s.commit());
    }
    s.close();
}

// data and prg are members, so both folders exist before the constructor body fills the tables and
// points PRGPATH at prg.
struct Installation {
    kb::data::test::DataFolder data;
    kb::test::TempDir prg;
    Installation() {
        kb::data::registerDataClasses();
        kb::core::setGlobal(kb::core::Symbol("PRGPATH"), Value(prg.folder()));
        kb::appstate::appState().cTyp = "M";
        const std::string text(300, 'x');
        fill(data, "GEFAHR", kHazards, [&](auto& s, int i) {
            // Odd i gives AB and even i gives EL. SYSTEM is false for every third record, so 4,000
            // of the 6,000 hazards are system rows and 2,000 are not.
            s.fieldPut(Value("FIRMKAT"), Value(i % 2 ? "AB" : "EL"));
            s.fieldPut(Value("SYSTEM"), Value(i % 3 != 0));
            s.fieldPut(Value("ZUORDNUNGD"), Value("Gefahr " + std::to_string(i)));
            s.fieldPut(Value("BESCHRD"), Value(text));
        });
        fill(data, "ARBAB", kSections, [&](auto& s, int i) {
            s.fieldPut(Value("ARBABNR"), Value(i + 1));
            s.fieldPut(Value("POSNR"), Value(i * 100));
            s.fieldPut(Value("SYSTEM"), Value(true));
            s.fieldPut(Value("ARBABD"), Value("Abschnitt " + std::to_string(i)));
            s.fieldPut(Value("BESCHRD"), Value(text));
        });
        fill(data, "ALLGEF", kGeneral, [&](auto& s, int i) {
            s.fieldPut(Value("ALLGEFNR"), Value(i + 1));
            s.fieldPut(Value("SYSTEM"), Value(true));
            s.fieldPut(Value("BESCHRD"), Value(text));
        });
        fill(data, "POS", 2 * kPlans, [&](auto& s, int i) {
            // Plan numbers run from 1 to 600. The first 300 are system plans, the other 300 stand
            // for the customer's own.
            s.fieldPut(Value("BAUSTNR"), Value(i + 1));
            s.fieldPut(Value("SYSTEM"), Value(i < kPlans));
            s.fieldPut(Value("BAUSTELLE"), Value("Plan " + std::to_string(i)));
        });
        for (const char* rows : {"POSALLG", "POSARB"})
            fill(data, rows, 2 * kPlans * kRowsPerPlan, [&](auto& s, int i) {
                // Ten consecutive rows share a plan: i = 25 gives plan 25 / 10 + 1 = 3 and
                // position 25 % 10 + 1 = 6. The 6,000 rows therefore end at plan 600, the last one
                // in POS.
                s.fieldPut(Value("BAUSTNR"), Value(i / kRowsPerPlan + 1));
                s.fieldPut(Value("POSNR"), Value(i % kRowsPerPlan + 1));
            });
    }
};

// Built on the first call and shared by both benchmarks, so whichever runs first pays for the
// filling, outside its timed loop.
Installation& installation() {
    static Installation* i = new Installation();
    return *i;
}

void BM_Export(benchmark::State& state) {
    Installation& inst = installation();
    for (auto _ : state) {
        if (!kb::shell::ImpExp().exportFiles()) state.SkipWithError("export failed");
    }
    (void)inst;
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Import(benchmark::State& state) {
    Installation& inst = installation();
    // The import exports for itself, so it also works when a filter leaves BM_Export out. An error
    // set here keeps the loop from being entered.
    if (!kb::shell::ImpExp().exportFiles()) state.SkipWithError("export failed");
    const std::string from = inst.prg.folder() + "Export/";
    const std::string to = inst.prg.folder() + "Import/";
    for (auto _ : state) {
        // The copying is not timed. It puts the exported files into Import again before each
        // round, whatever the previous import did with its copies.
        state.PauseTiming();
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), fs::path(to) / e.path().filename(),
                          fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (!kb::shell::ImpExp().importFiles(Value(false))) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
