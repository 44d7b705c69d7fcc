// Speed of the merge's join: a printed plan of 40 pages, a document list of 2 pages and 20
// attached PDFs of 10 pages each, opened, joined in order and written as one file; target
// under 1 s. The counter gives the pages of the result.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/pdf/PdfTool.h"
#include "support/PdfFiles.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> pages(const std::string& what, int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(what + " Seite " + std::to_string(i));
    return out;
}

void BM_JoinPlanListAnd20Documents(benchmark::State& state) {
    kb::test::TempDir dir;
    std::vector<std::string> files = {dir.file("plan.pdf"), dir.file("list.pdf")};
    kb::test::writeTextPdf(files[0], pages("Plan", 40));
    kb::test::writeTextPdf(files[1], pages("Liste", 2));
    for (int d = 1; d <= 20; ++d) {
        files.push_back(dir.file("doc" + std::to_string(d) + ".pdf"));
        kb::test::writeTextPdf(files.back(), pages("Dokument " + std::to_string(d), 10));
    }
    const std::string out = dir.file("result.pdf");
    int count = 0;
    for (auto _ : state) {
        kb::pdf::PdfTool base(files[0]);
        for (size_t i = 1; i < files.size(); ++i) {
            kb::pdf::PdfTool part(files[i]);
            base.appendDocument(part);
            part.close();
        }
        count = base.pageCount();
        if (!base.saveDocument(out)) state.SkipWithError("write failed");
        base.close();
    }
    state.counters["pages"] = count;
}
BENCHMARK(BM_JoinPlanListAnd20Documents)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
