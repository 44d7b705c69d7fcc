// Speed of the grid on a million records in an indexed order: opening it, ten pages down and
// the jump to the end. The grid reads only the rows that fit, so each should take as long as
// on a small table.
#include <filesystem>

#include <unistd.h>

#include <QApplication>
#include <QLayout>

#include <benchmark/benchmark.h>

#include "platform/dbserver/DbServer.h"
#include "platform/grid/Grid.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::dbserver::DbServer;
using kb::test::row;

constexpr uint32_t kRecords = 1000000;

kb::test::TempDir& folder() {
    static kb::test::TempDir f;
    return f;
}

// A million records with a tag on the name, written once.
const std::string& bigTable() {
    // The initialiser of a local static runs once, so the million records are written on the first
    // call and later calls just return the path.
    static const std::string path = [] {
        std::string p = folder().file("BIG.DBF");
        DbServer::create(p, Value::array({row("NR", "N", 10, 0), row("NAME", "C", 40, 0),
                                          row("AKTIV", "L", 1, 0)}));
        auto t = kb::rdd::DbfTable::open(p, {false, false});
        for (uint32_t i = 1; i <= kRecords; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(static_cast<int64_t>(i))));
            // The product wraps at 32 bits before the remainder is taken, which scatters the
            // names: record 1 gets "Firma 427799" and record 2 "Firma 901187". Neighbours in name
            // order therefore lie far apart in the file.
            KB_REQUIRE(
                t->fieldPut(2, Value("Firma " + std::to_string(i * 2654435761u % 1000003u))));
            KB_REQUIRE(t->fieldPut(3, Value(i % 2 == 0)));
        }
        KB_REQUIRE(t->commit());
        // The tag is made after the appends, so it is built in one go and not updated a million
        // times.
        kb::rdd::OrderSpec spec;
        spec.tag = "NAME";
        spec.keyExpr = "NAME";
        KB_REQUIRE(t->createOrder(spec));
        return p;
    }();
    return path;
}

std::shared_ptr<DbServer> openServer() {
    auto s = std::make_shared<DbServer>(bigTable());
    s->setOrder(Value("NAME"));
    s->goTop();
    return s;
}

void BM_OpenGrid1M(benchmark::State& state) {
    // The server is opened once and shared by all rounds, so what is timed is the grid's own life:
    // building, showing, filling and destroying it.
    auto server = openServer();
    for (auto _ : state) {
        kb::grid::Grid grid;
        grid.resize(800, 600);
        grid.show();
        // Qt would otherwise put off the layout until events are handled. Activating it gives the
        // inner widgets their final size before use() has to find how many rows fit.
        grid.layout()->activate();
        grid.use(server);
        benchmark::DoNotOptimize(grid.rowCount());
    }
}
BENCHMARK(BM_OpenGrid1M)->Unit(benchmark::kMillisecond);

void BM_PageDownTenTimes1M(benchmark::State& state) {
    auto server = openServer();
    kb::grid::Grid grid;
    grid.resize(800, 600);
    grid.show();
    grid.layout()->activate();
    grid.use(server);
    for (auto _ : state) {
        // Every round pages down from the first record; the way back to the top is not timed.
        state.PauseTiming();
        grid.goTop();
        state.ResumeTiming();
        for (int i = 0; i < 10; ++i) grid.pageDown();
    }
    state.counters["rows"] = grid.rowCount();
}
BENCHMARK(BM_PageDownTenTimes1M)->Unit(benchmark::kMillisecond);

void BM_JumpToEnd1M(benchmark::State& state) {
    auto server = openServer();
    kb::grid::Grid grid;
    grid.resize(800, 600);
    grid.show();
    grid.layout()->activate();
    grid.use(server);
    for (auto _ : state) {
        state.PauseTiming();
        // The jump has to start at the top each time, or later rounds would already stand at the
        // end.
        grid.goTop();
        state.ResumeTiming();
        grid.goBottom();
    }
    state.counters["rows"] = grid.rowCount();
}
BENCHMARK(BM_JumpToEnd1M)->Unit(benchmark::kMillisecond);

// The server calls a page of the grid is made of, for comparison.
void BM_ServerKeyPosition1M(benchmark::State& state) {
    auto server = openServer();
    // From the top this leads to the 500,001st key, about the middle of the order and far from
    // both ends.
    server->skip(500000);
    for (auto _ : state) benchmark::DoNotOptimize(server->orderInfo(3));
}
BENCHMARK(BM_ServerKeyPosition1M)->Unit(benchmark::kMicrosecond);

void BM_ServerSkipAndGoTo1M(benchmark::State& state) {
    auto server = openServer();
    server->skip(500000);
    uint32_t rec = server->recNo();
    for (auto _ : state) {
        server->skip(1);
        // Returning to the same record keeps the rounds alike; skipping alone would wander towards
        // the end of the table.
        server->goTo(rec);
    }
}
BENCHMARK(BM_ServerSkipAndGoTo1M)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The table is built before any benchmark starts, so none of them has to wait for it.
    bigTable();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
