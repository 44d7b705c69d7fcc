// The hazard search of the work-section editor over a catalogue of 10,000 hazards, every one
// of them offered (5,000 of the category, 5,000 general ones, short texts in random order):
// the offer read and sorted, and the offer put into the choice dialog's list. Goal: each list
// built in under 0.3 s.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "DataFolder.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "catalogues/ArbAbHazards.h"
#include "data/BufferServer.h"
#include "data/DataRegistration.h"
#include "data/WorkSectionHazards.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/rdd/DbfTable.h"
#include "resources/Resources.h"
#include "support/Require.h"
#include "ui/controls/ControlsRegistration.h"

namespace {

using kb::core::Symbol;
using kb::core::Value;

constexpr int kHazards = 10000;

// The data folder with GEFAHR filled past the table classes.
kb::data::test::DataFolder& hazardFolder() {
    static kb::data::test::DataFolder* folder = [] {
        kb::data::registerDataClasses();
        auto* f = new kb::data::test::DataFolder{{"GEFAHR"}};
        auto t = kb::rdd::DbfTable::open(f->file("GEFAHR.DBF"), kb::rdd::OpenMode{false, false});
        if (!t) std::abort();
        std::mt19937 random(54);
        for (int i = 0; i < kHazards; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut("FIRMKAT", Value(i % 2 ? "EL" : "")));
            KB_REQUIRE(
                t->fieldPut("ZUORDNUNGD", Value("Gefahr " + std::to_string(random() % 100000))));
            KB_REQUIRE(
                t->fieldPut("BESCHRD", Value("Beschreibung\r\nzweite Zeile " + std::to_string(i))));
        }
        KB_REQUIRE(t->commit());
        KB_REQUIRE(t->close());
        return f;
    }();
    return *folder;
}

std::shared_ptr<kb::data::BufferServer> openHazards() {
    hazardFolder();
    const Value args[] = {Value(), Value(true), Value(true)};
    auto s = std::dynamic_pointer_cast<kb::data::BufferServer>(
        kb::core::ClassRegistry::instance().create(Symbol("GEFAHR"), kb::core::Args(args)));
    if (!s || !s->used()) std::abort();
    return s;
}

void BM_WorkSectionHazardOffer(benchmark::State& state) {
    auto gefahr = openHazards();
    for (auto _ : state) {
        const auto entries = kb::data::workSectionHazards(*gefahr, "EL", "D");
        if (entries.size() != kHazards) {
            state.SkipWithError("not every hazard offered");
            break;
        }
        benchmark::DoNotOptimize(entries.data());
    }
    gefahr->close();
}
BENCHMARK(BM_WorkSectionHazardOffer)->Unit(benchmark::kMillisecond);

// The offer in the list of the choice dialog (made, filled, sized; not shown).
void BM_WorkSectionHazardChoiceList(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "kb_bench_catalogues";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        kb::resources::registerDialogTemplates();
        kb::gui::registerGuiClasses();
        kb::ui::registerControlClasses();
        kb::grid::registerGridClasses();
        kb::browse::registerBrowseClasses();
    }
    auto gefahr = openHazards();
    for (auto _ : state) {
        const auto entries = kb::data::workSectionHazards(*gefahr, "EL", "D");
        auto choice = kb::gui::makeWindow<kb::browse::LvChoiceDialog>(nullptr, Value(false));
        kb::catalogues::fillHazardChoice(*choice, entries, 1000);
        if (choice->listView()->itemCount() != kHazards) {
            state.SkipWithError("not every hazard listed");
            break;
        }
        choice->close();
        QApplication::processEvents();
    }
    gefahr->close();
}
BENCHMARK(BM_WorkSectionHazardChoiceList)->Unit(benchmark::kMillisecond);

}  // namespace
