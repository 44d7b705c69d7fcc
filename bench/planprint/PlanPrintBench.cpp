// Speed of printing a safety plan with 200 work sections whose hazards and measures run over
// several lines, with the real fonts: the layout (the whole run up to the finished document,
// handed to a stand-in preview, nothing saved) under 0.25 s, and the whole run to a PDF file
// under 1 s. The counter gives the plan's pages.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "planprint/PosPrint.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "support/PlanFixture.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::test::PlanFixture;

constexpr int kSections = 200;  // the fixture's two and 198 more

// The fixture with its German full plan grown to 200 work sections, made once and removed
// before the program ends (its tables close while the runtime is still whole).
std::unique_ptr<PlanFixture>& fixtureHolder() {
    static std::unique_ptr<PlanFixture> f;
    return f;
}
PlanFixture& fixture() {
    auto& f = fixtureHolder();
    if (!f) {
        f = std::make_unique<PlanFixture>();
        for (int i = 3; i <= kSections; ++i)
            f->addWorkSection(PlanFixture::kFullPlan, 100 + i,
                              "Arbeitsabschnitt " + std::to_string(i),
                              PlanFixture::sentences("Arbeitsschritt", 2),
                              PlanFixture::sentences("Gefährdung", 3 + i % 4),
                              PlanFixture::sentences("Maßnahme", 4));
    }
    return *f;
}

// One run of the plan: the document laid out and handed to a stand-in preview that notes its
// pages, saved to pdf when given.
int run(const std::string& pdf) {
    int pages = 0;
    kb::print::setVpePrintHandler([&](std::shared_ptr<kb::print::VpeDoc> d, bool) {
        pages = d->pageCount();
        return true;
    });
    kb::planprint::PosPrint printer(nullptr, fixture().openPlan(PlanFixture::kFullPlan));
    printer.process(Value(false), Value(false), pdf.empty() ? Value() : Value(pdf));
    kb::print::setVpePrintHandler({});
    return pages;
}

void BM_Layout200Sections(benchmark::State& state) {
    fixture();
    int pages = 0;
    for (auto _ : state) pages = run({});
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Layout200Sections)->Unit(benchmark::kMillisecond);

void BM_ToPdf200Sections(benchmark::State& state) {
    fixture();
    kb::test::TempDir out;
    const std::string pdf = out.file("plan.pdf");
    int pages = 0;
    for (auto _ : state) pages = run(pdf);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ToPdf200Sections)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtureHolder().reset();
    return 0;
}
