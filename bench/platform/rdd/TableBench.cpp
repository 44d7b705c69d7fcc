// Speed of the table file layer: exclusive bulk append, a full read in natural order, and
// shared appends each with lock, commit and unlock.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::rdd::DbfTable;
using kb::test::row;

kb::test::TempDir& benchDir() {
    static kb::test::TempDir dir;
    return dir;
}

Value structure() {
    return Value::array({row("NAME", "C", 30, 0), row("AMT", "N", 12, 2), row("NR", "N", 8, 0),
                         row("DAY", "D", 8, 0), row("OK", "L", 1, 0)});
}

constexpr int kBulk = 1000000;

void appendBulk(const std::string& path, int n) {
    DbfTable::create(path, structure());
    auto t = DbfTable::open(path, {false, false});
    Value name("Baustelle Süd");
    Value day(kb::core::Date::fromYmd(2024, 5, 17));
    for (int i = 0; i < n; ++i) {
        t->append();
        t->fieldPut(1, name);
        t->fieldPut(2, Value(i * 0.25));
        t->fieldPut(3, Value(i));
        t->fieldPut(4, day);
    }
    t->commit();
}

void BM_ExclusiveAppend1M(benchmark::State& state) {
    std::string path = benchDir().file("BULK.DBF");
    for (auto _ : state) appendBulk(path, kBulk);
    state.SetItemsProcessed(state.iterations() * kBulk);
}
BENCHMARK(BM_ExclusiveAppend1M)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string& bulkTable() {
    static const std::string path = [] {
        std::string p = benchDir().file("READ.DBF");
        appendBulk(p, kBulk);
        return p;
    }();
    return path;
}

void BM_ReadAll1M(benchmark::State& state) {
    auto t = DbfTable::open(bulkTable(), {true, false});
    int64_t n = 0;
    for (auto _ : state) {
        n = 0;
        for (t->goTop(); !t->eof(); t->skip(1)) ++n;
    }
    if (n != kBulk) state.SkipWithError("wrong record count");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadAll1M)->Unit(benchmark::kMillisecond);

void BM_ReadAll1MWithField(benchmark::State& state) {
    auto t = DbfTable::open(bulkTable(), {true, false});
    double sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (t->goTop(); !t->eof(); t->skip(1)) sum += t->fieldGet(3).asNumber();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBulk);
}
BENCHMARK(BM_ReadAll1MWithField)->Unit(benchmark::kMillisecond);

void BM_SharedAppend20k(benchmark::State& state) {
    constexpr int kAppends = 20000;
    std::string path = benchDir().file("SHARED.DBF");
    for (auto _ : state) {
        DbfTable::create(path, structure());
        auto t = DbfTable::open(path, {true, false});
        for (int i = 0; i < kAppends; ++i) {
            t->append();
            t->fieldPut(3, Value(i));
            t->commit();
            t->unlock();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SharedAppend20k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
