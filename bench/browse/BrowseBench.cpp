// Speed of the list window on a million records with a name and a number order: opening it
// (restoring its settings and showing it), ten pages down, the jump to the end, each typed
// character of a quick search and an F7 order change, each well under 0.1 s; a word filter over
// all fields, built in under 3 s; paging, the jump to the end and a search under a filter that
// passes about one record in a hundred, each under 0.1 s.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "browse/StdBrowser.h"
#include "data/GeneralDbServer.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/grid/GridRegistration.h"
#include "platform/rdd/DbfTable.h"
#include "resources/Resources.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "ui/controls/ControlsRegistration.h"

namespace {

using kb::core::Symbol;
using kb::core::Value;
using kb::test::row;

constexpr uint32_t kRecords = 1000000;

kb::test::TempDir& folder() {
    static kb::test::TempDir f;
    return f;
}

// A million records with tags on the name and the number, written once. Every hundredth
// record carries the word "selten" in its remark.
const std::string& bigTable() {
    static const std::string path = [] {
        std::string p = folder().file("BIG.DBF");
        kb::dbserver::DbServer::create(
            p, Value::array(
                   {row("NR", "N", 10, 0), row("NAME", "C", 40, 0), row("BEMERK", "C", 20, 0)}));
        auto t = kb::rdd::DbfTable::open(p, {false, false});
        for (uint32_t i = 1; i <= kRecords; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(static_cast<int64_t>(i))));
            KB_REQUIRE(
                t->fieldPut(2, Value("FIRMA " + std::to_string(i * 2654435761u % 1000003u))));
            KB_REQUIRE(t->fieldPut(3, Value(i % 100 == 0 ? "selten" : "oft")));
        }
        KB_REQUIRE(t->commit());
        for (const char* tag : {"NAME", "NR"}) {
            kb::rdd::OrderSpec spec;
            spec.tag = tag;
            spec.keyExpr = tag;
            KB_REQUIRE(t->createOrder(spec));
        }
        return p;
    }();
    return path;
}

struct List {
    std::shared_ptr<kb::data::GeneralDbServer> server;
    std::shared_ptr<kb::browse::StdBrowser> window;
};

void setUp() {
    static bool done = [] {
        kb::resources::registerDialogTemplates();
        kb::ui::registerControlClasses();
        kb::grid::registerGridClasses();
        kb::browse::registerBrowseClasses();
        static auto ini = std::make_shared<kb::files::IniFileSpec>(folder().file("USER.INI"));
        kb::core::setGlobal(Symbol("INIFILE"), Value(ini));
        return true;
    }();
    (void)done;
}

List openList() {
    setUp();
    List l;
    l.server = std::make_shared<kb::data::GeneralDbServer>(Value(bigTable()));
    l.server->setOrder(Value("NAME"));
    l.server->goTop();
    l.window = kb::gui::makeWindow<kb::browse::StdBrowser>(nullptr, l.server);
    l.window->browser()->use(l.server, std::vector<Value>{});
    l.window->addColumn("Nr.", Value("NR"));
    l.window->addColumn("Name", Value("NAME"));
    l.window->addColumn("Bemerkung", Value("BEMERK"));
    l.window->setKeyArray({{"Name", "NAME", {}}, {"Nummer", "NR", {}}});
    l.window->restoreSettings();
    l.window->widget()->resize(800, 600);
    l.window->show();
    QApplication::processEvents();
    return l;
}

void BM_OpenList1M(benchmark::State& state) {
    bigTable();  // written once, outside the timing
    setUp();
    for (auto _ : state) {
        List l = openList();
        benchmark::DoNotOptimize(l.window->browser()->grid()->rowCount());
        state.PauseTiming();
        l.window->hide();
        l.window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenList1M)->Unit(benchmark::kMillisecond);

void BM_TenPagesDown1M(benchmark::State& state) {
    List l = openList();
    for (auto _ : state) {
        state.PauseTiming();
        l.window->goTopRecord();
        state.ResumeTiming();
        for (int i = 0; i < 10; ++i) l.window->pageDown();
    }
}
BENCHMARK(BM_TenPagesDown1M)->Unit(benchmark::kMillisecond);

void BM_JumpToEnd1M(benchmark::State& state) {
    List l = openList();
    for (auto _ : state) {
        state.PauseTiming();
        l.window->goTopRecord();
        state.ResumeTiming();
        l.window->goBottomRecord();
    }
}
BENCHMARK(BM_JumpToEnd1M)->Unit(benchmark::kMillisecond);

// One typed character of a quick search (the search runs on the whole text typed so far).
void BM_QuickSearchCharacter1M(benchmark::State& state) {
    List l = openList();
    const std::string text = "FIRMA 5127";
    size_t i = 0;
    for (auto _ : state) {
        if (i == text.size()) {
            state.PauseTiming();
            l.window->browserKeyUp(kb::gui::VK_DOWN, "");  // clears the text
            i = 0;
            state.ResumeTiming();
        }
        l.window->browserKeyUp(text[i], std::string(1, text[i]));
        ++i;
    }
}
BENCHMARK(BM_QuickSearchCharacter1M)->Unit(benchmark::kMillisecond);

void BM_OrderChangeF7_1M(benchmark::State& state) {
    List l = openList();
    for (auto _ : state) l.window->orderDown();
}
BENCHMARK(BM_OrderChangeF7_1M)->Unit(benchmark::kMillisecond);

void BM_WordFilterBuilt1M(benchmark::State& state) {
    List l = openList();
    for (auto _ : state) l.window->setFilter("selten", true);
}
BENCHMARK(BM_WordFilterBuilt1M)->Unit(benchmark::kMillisecond)->Iterations(2);

List filteredList() {
    List l = openList();
    l.window->setFilter("selten", true);
    QApplication::processEvents();
    return l;
}

void BM_FilteredTenPagesDown1M(benchmark::State& state) {
    List l = filteredList();
    for (auto _ : state) {
        state.PauseTiming();
        l.window->goTopRecord();
        state.ResumeTiming();
        for (int i = 0; i < 10; ++i) l.window->pageDown();
    }
}
BENCHMARK(BM_FilteredTenPagesDown1M)->Unit(benchmark::kMillisecond);

void BM_FilteredJumpToEnd1M(benchmark::State& state) {
    List l = filteredList();
    for (auto _ : state) {
        state.PauseTiming();
        l.window->goTopRecord();
        state.ResumeTiming();
        l.window->goBottomRecord();
    }
}
BENCHMARK(BM_FilteredJumpToEnd1M)->Unit(benchmark::kMillisecond);

void BM_FilteredSearch1M(benchmark::State& state) {
    List l = filteredList();
    for (auto _ : state) {
        l.window->browserKeyUp('F', "F");
        l.window->browserKeyUp('I', "I");
        state.PauseTiming();
        l.window->browserKeyUp(kb::gui::VK_DOWN, "");
        state.ResumeTiming();
    }
    state.counters["searches"] = 2;
}
BENCHMARK(BM_FilteredSearch1M)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
