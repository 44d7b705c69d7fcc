// The machine choice of a work section over 10,000 machines in ten categories and general ones,
// on a fresh data folder with the program's tables and tags, the section naming 50 of them:
// the offer read from MASCHGER, and the choice dialog built and filled with it (not shown), as
// the page's "..." does it; the dialog also with all 10,000 machines general, so that every
// one is offered (argument 1). Each list is to be built under 0.3 s.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "catalogues/ArbAbMachines.h"
#include "data/DataRegistration.h"
#include "data/MachineLists.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/gui/ShellWindow.h"
#include "platform/rdd/DbfTable.h"
#include "resources/Resources.h"
#include "support/Require.h"
#include "ui/controls/ControlsRegistration.h"

namespace {

using kb::core::Value;

constexpr int kMachines = 10000;

// Every eleventh machine is general, the others belong to one of ten categories; or all are
// general.
std::string category(int n, bool allGeneral) {
    return allGeneral || n % 11 == 0 ? std::string() : "C" + std::to_string(n % 10);
}

// The machines written past the table classes, in descending number, and the list of every
// 200th machine.
std::string fill(const kb::data::test::DataFolder& folder, bool allGeneral = false) {
    auto t = kb::rdd::DbfTable::open(folder.file("MASCHGER.DBF"), kb::rdd::OpenMode{false, false});
    if (!t) std::abort();
    std::string list;
    for (int i = kMachines; i >= 1; --i) {
        KB_REQUIRE(t->append());
        KB_REQUIRE(t->fieldPut("MASCHGERNR", Value(double(i))));
        KB_REQUIRE(t->fieldPut("FIRMKAT", Value(category(i, allGeneral))));
        KB_REQUIRE(t->fieldPut("GRUPPE", Value("Gruppe " + std::to_string(i % 37))));
        KB_REQUIRE(t->fieldPut("BESCHRD", Value("Maschine " + std::to_string(i))));
        KB_REQUIRE(t->fieldPut("VERWENDD", Value("Verwendung " + std::to_string(i % 101))));
        if (i % 200 == 0) list += (list.empty() ? "" : "|") + std::to_string(i);
    }
    KB_REQUIRE(t->commit());
    KB_REQUIRE(t->close());
    return list;
}

void BM_MachineOffer10k(benchmark::State& state) {
    kb::data::registerDataClasses();
    kb::data::test::DataFolder folder{{"MASCHGER"}};
    const std::string list = fill(folder);
    for (auto _ : state) {
        const auto items = kb::data::machineOffer(std::string("C3"), list, "D");
        if (!items || items.value().empty()) {
            state.SkipWithError("nothing offered");
            break;
        }
        benchmark::DoNotOptimize(items->size());
    }
}
BENCHMARK(BM_MachineOffer10k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MachineChoiceFilled10k(benchmark::State& state) {
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kb_bench_catalogues";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    kb::resources::registerDialogTemplates();
    kb::gui::registerGuiClasses();
    kb::ui::registerControlClasses();
    kb::browse::registerBrowseClasses();
    kb::data::registerDataClasses();
    kb::data::test::DataFolder folder{{"MASCHGER"}};
    const std::string list = fill(folder, state.range(0) == 1);
    auto owner = std::make_shared<kb::gui::ShellWindow>(nullptr);
    owner->create();
    for (auto _ : state) {
        auto choice = kb::catalogues::arbAbMachineChoice(*owner, "C3", list);
        if (!choice || choice->listView()->itemCount() == 0) {
            state.SkipWithError("nothing offered");
            break;
        }
        benchmark::DoNotOptimize(choice->listView()->itemCount());
        state.PauseTiming();
        choice->close();
        choice.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    owner->close();
}
BENCHMARK(BM_MachineChoiceFilled10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
