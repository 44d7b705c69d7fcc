// Evaluating compiled index key expressions over the values of many records, as an index build
// or a filter scan does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/macro/MacroCompiler.h"

namespace {

using kb::core::Symbol;
using kb::core::Value;

// Records held in arrays, as a table driver holds its record buffer: a number column, a text
// column of fixed width 20 (blank padded, as a DBF character field) and a date column. The
// current record is chosen by index; a field value is made when it is asked for.
class ArrayContext : public kb::macro::EvalContext {
  public:
    static constexpr size_t kTextWidth = 20;

    explicit ArrayContext(size_t records) : texts_(records * kTextWidth, ' ') {
        numbers_.reserve(records);
        dates_.reserve(records);
        for (size_t i = 0; i < records; ++i) {
            numbers_.push_back(static_cast<double>(i % 1000000));
            std::string t = "Baustelle Nr " + std::to_string(i % 9973);
            texts_.replace(i * kTextWidth, t.size(), t);
            dates_.push_back(kb::core::Date::fromYmd(2020 + static_cast<int>(i % 7),
                                                     1 + static_cast<int>(i % 12),
                                                     1 + static_cast<int>(i % 28)));
        }
    }
    int fieldHandle(const Symbol& alias, const Symbol& name) override {
        if (!alias.empty()) return kNoField;
        if (name == Symbol("N")) return 0;
        if (name == Symbol("C")) return 1;
        if (name == Symbol("D")) return 2;
        return kNoField;
    }
    Value fieldValue(int handle) override {
        switch (handle) {
            case 0:
                return Value::number(numbers_[current], 10, 0);
            case 1:
                return Value(std::string_view(texts_).substr(current * kTextWidth, kTextWidth));
            default:
                return Value(dates_[current]);
        }
    }
    bool fieldText(int handle, std::string_view& text) override {
        if (handle != 1) return false;
        text = std::string_view(texts_).substr(current * kTextWidth, kTextWidth);
        return true;
    }
    int64_t recNo() override { return static_cast<int64_t>(current + 1); }

    size_t current = 0;
    size_t size() const { return numbers_.size(); }

  private:
    std::vector<double> numbers_;
    std::string texts_;
    std::vector<kb::core::Date> dates_;
};

constexpr size_t kRecords = 1000000;

ArrayContext& records() {
    static ArrayContext ctx(kRecords);
    return ctx;
}

void evalKey(benchmark::State& state, const char* text) {
    ArrayContext& ctx = records();
    kb::macro::MacroBlockPtr block = kb::macro::compile(text, &ctx);
    if (!block) {
        state.SkipWithError("compile failed");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t r = 0; r < ctx.size(); ++r) {
            ctx.current = r;
            Value key = block->eval({});
            bytes += key.asString().size();
            benchmark::DoNotOptimize(key);
        }
    }
    state.counters["records"] = static_cast<double>(ctx.size());
    state.counters["ns/record"] =
        benchmark::Counter(static_cast<double>(ctx.size()) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(bytes);
}

void BM_KeyStrUpper(benchmark::State& state) {
    evalKey(state, "STR(N,10)+UPPER(C)");
}
void BM_KeyStr(benchmark::State& state) {
    evalKey(state, "STR(N,10)");
}
void BM_KeyUpperDtos(benchmark::State& state) {
    evalKey(state, "UPPER(C)+DTOS(D)");
}
void BM_FilterCondition(benchmark::State& state) {
    ArrayContext& ctx = records();
    kb::macro::MacroBlockPtr block =
        kb::macro::compile("{|| 'NR 12' $ UPPER(C) .AND. N > 500}", &ctx);
    size_t hits = 0;
    for (auto _ : state) {
        for (size_t r = 0; r < ctx.size(); ++r) {
            ctx.current = r;
            if (block->eval({}).asLogical()) ++hits;
        }
    }
    benchmark::DoNotOptimize(hits);
}

void BM_Compile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(kb::macro::compile("STR(BAUSTNR,10)+STR(POSNR,4)"));
}

// On a shared machine the fastest of several repetitions is the figure that tells the code's
// speed: run with --benchmark_repetitions=10.
double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_KeyStrUpper)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_KeyStr)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_KeyUpperDtos)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_FilterCondition)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Compile);

}  // namespace

BENCHMARK_MAIN();
