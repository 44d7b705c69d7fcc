// Speed of the table file layer: exclusive bulk append, a full read in natural order, and
// shared appends each with lock, commit and unlock.
//
// The natural-order reads are set against the memory floor: the least any such read does,
// the table's records read through a window the size of the driver's read-ahead and each
// copied once into a record buffer. Each read reports its time as a multiple of that floor
// (x_floor, goal at most 3) and what it took from the heap (allocations and the live heap's
// growth, both for the whole read of a million records).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "HeapUse.h"
#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"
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
    KB_REQUIRE(DbfTable::create(path, structure()));
    auto t = DbfTable::open(path, {false, false});
    Value name("Baustelle Süd");
    Value day(kb::core::Date::fromYmd(2024, 5, 17));
    for (int i = 0; i < n; ++i) {
        KB_REQUIRE(t->append());
        KB_REQUIRE(t->fieldPut(1, name));
        KB_REQUIRE(t->fieldPut(2, Value(i * 0.25)));
        KB_REQUIRE(t->fieldPut(3, Value(i)));
        KB_REQUIRE(t->fieldPut(4, day));
    }
    KB_REQUIRE(t->commit());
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

using Clock = std::chrono::steady_clock;

// One pass of the floor: 64 KiB windows (the driver's read-ahead), each record copied once.
double floorPass(const std::string& path) {
    auto t = DbfTable::open(path, {true, false});
    const size_t header = static_cast<size_t>(t->header());
    const size_t len = static_cast<size_t>(t->recordLength());
    const size_t count = t->recCount();
    KB_REQUIRE(t->close());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const size_t perWindow = std::max<size_t>(1, 64 * 1024 / len);
    std::string window(perWindow * len, ' ');
    std::string record(len, ' ');
    uint64_t sum = 0;
    const auto start = Clock::now();
    for (size_t first = 0; first < count; first += perWindow) {
        const size_t n = std::min(perWindow, count - first);
        if (::pread(fd, window.data(), n * len, static_cast<off_t>(header + first * len)) !=
            static_cast<ssize_t>(n * len))
            break;
        for (size_t i = 0; i < n; ++i) {
            std::copy_n(window.data() + i * len, len, record.data());
            benchmark::DoNotOptimize(record.data());
            sum += static_cast<unsigned char>(record[0]);
        }
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    ::close(fd);
    benchmark::DoNotOptimize(sum);
    return took.count();
}

// The floor's time for the bulk table, the best of five passes.
double memoryFloor() {
    static const double seconds = [] {
        double best = floorPass(bulkTable());
        for (int i = 0; i < 4; ++i) best = std::min(best, floorPass(bulkTable()));
        return best;
    }();
    return seconds;
}

void BM_ReadAll1MMemoryFloor(benchmark::State& state) {
    bulkTable();
    for (auto _ : state) benchmark::DoNotOptimize(floorPass(bulkTable()));
    state.SetItemsProcessed(state.iterations() * kBulk);
}
BENCHMARK(BM_ReadAll1MMemoryFloor)->Unit(benchmark::kMillisecond);

// Runs one natural-order read per iteration and reports it against the floor and the heap.
template <typename Read>
void naturalOrderRead(benchmark::State& state, Read read) {
    const double floor = memoryFloor();
    auto t = DbfTable::open(bulkTable(), {true, false});
    double best = 0;
    kb::bench::HeapUse heap;
    for (auto _ : state) {
        kb::bench::markHeap();
        const auto start = Clock::now();
        if (read(*t) != kBulk) state.SkipWithError("wrong record count");
        const std::chrono::duration<double> took = Clock::now() - start;
        heap = kb::bench::heapSinceMark();
        best = best == 0 ? took.count() : std::min(best, took.count());
    }
    state.counters["x_floor"] = floor > 0 ? best / floor : 0;
    state.counters["heap_allocs"] = static_cast<double>(heap.allocations);
    state.counters["heap_growth_kB"] = static_cast<double>(heap.peakGrowth) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kBulk);
}

void BM_ReadAll1M(benchmark::State& state) {
    naturalOrderRead(state, [](DbfTable& t) {
        int64_t n = 0;
        for (t.goTop(); !t.eof(); t.skip(1)) ++n;
        return n;
    });
}
BENCHMARK(BM_ReadAll1M)->Unit(benchmark::kMillisecond);

void BM_ReadAll1MWithField(benchmark::State& state) {
    naturalOrderRead(state, [](DbfTable& t) {
        int64_t n = 0;
        double sum = 0;
        for (t.goTop(); !t.eof(); t.skip(1), ++n) sum += t.fieldGet(3).asNumber();
        benchmark::DoNotOptimize(sum);
        return n;
    });
}
BENCHMARK(BM_ReadAll1MWithField)->Unit(benchmark::kMillisecond);

void BM_SharedAppend20k(benchmark::State& state) {
    constexpr int kAppends = 20000;
    std::string path = benchDir().file("SHARED.DBF");
    for (auto _ : state) {
        KB_REQUIRE(DbfTable::create(path, structure()));
        auto t = DbfTable::open(path, {true, false});
        for (int i = 0; i < kAppends; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(3, Value(i)));
            KB_REQUIRE(t->commit());
            t->unlock();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SharedAppend20k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
