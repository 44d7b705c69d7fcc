// Speed of the enhanced list view at 10,000 items: filling it, sorting it by a text column (a
// header click) and reading its checked items. Each should stay well under half a second.
#include <string>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "platform/gui/DataWindow.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/EnhancedListView.h"

namespace {

using kb::core::Value;
using kb::ui::EnhListView;

constexpr int kItems = 10000;

// The control class has to be registered before the window is made, since the template names
// ENHLISTVIEW. Control number 100 is the one the benchmarks ask for.
std::shared_ptr<kb::gui::DataWindow> makeForm() {
    kb::ui::registerControlClasses();
    auto t = kb::gui::DialogTemplate::parse(
        "DIALOG BENCHLIST 0 0 300 200\n"
        "CONTROL 100 ENHLISTVIEW 5 5 290 190 WS_TABSTOP \"\" LIST\n");
    return kb::gui::makeWindow<kb::gui::DataWindow>(nullptr, *t, nullptr,
                                                    kb::gui::DataWindow::Placement::ModelessDialog);
}

void fill(EnhListView& list) {
    list.deleteAll();
    // fill runs once per iteration on the same list, so the columns are added only while there are
    // none.
    if (list.columnCount() == 0) {
        list.addCol("NAME", "Name", Value(20));
        list.addCol("NR", "Nr.", Value(8), Value(kb::core::Symbol("RIGHT")));
    }
    for (int i = 1; i <= kItems; ++i) {
        // The unsigned product wraps at 32 bits and scatters the names, so the text sort does not
        // meet ordered data: i = 1 gives "Firma 427799", i = 2 gives "Firma 901187".
        std::string name =
            "Firma " + std::to_string(static_cast<uint32_t>(i) * 2654435761u % 1000003u);
        list.addItem({{name, Value(name)}, {std::to_string(i), Value(i)}});
    }
}

void BM_FillListView10k(benchmark::State& state) {
    auto form = makeForm();
    auto* list = form->controlAs<EnhListView>(100);
    for (auto _ : state) fill(*list);
}
BENCHMARK(BM_FillListView10k)->Unit(benchmark::kMillisecond);

void BM_SortListView10kByText(benchmark::State& state) {
    auto form = makeForm();
    auto* list = form->controlAs<EnhListView>(100);
    fill(*list);
    list->enableSort();
    // The list is not refilled between iterations, so only the first call meets the items in the
    // order of insertion.
    for (auto _ : state) list->setOrderColumn("NAME");
}
BENCHMARK(BM_SortListView10kByText)->Unit(benchmark::kMillisecond);

void BM_CheckedItems10k(benchmark::State& state) {
    auto form = makeForm();
    auto* list = form->controlAs<EnhListView>(100);
    list->setXlvStyle(kb::ui::kLvsCheckBoxes, true);
    fill(*list);
    // Items count from 1; ticking 1, 4, 7 up to 10,000 leaves 3,334 checked.
    for (int i = 1; i <= kItems; i += 3) list->setChecked(i, true);
    for (auto _ : state) benchmark::DoNotOptimize(list->getCheckedItems());
}
BENCHMARK(BM_CheckedItems10k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which reads the variable when it picks its platform plugin; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
