// A plan-sized document: 200 pages of wrapped text rows, shaded boxes and rules, laid out and
// written to PDF.
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/print/VpeDoc.h"
#include "support/TempDir.h"

using namespace kb::print;

namespace {

const char* kSentences[] = {
    "Absturzsicherung an allen Deckenrändern, Öffnungen und Treppenaugen vor Beginn der Arbeiten.",
    "Gerüste dürfen nur nach Freigabe durch den Gerüstersteller benutzt werden.",
    "Persönliche Schutzausrüstung: Helm, Sicherheitsschuhe S3, Warnweste, Gehörschutz bei Lärm "
    "über 85 dB(A).",
    "Kurz.",
};

void fillDocument(VpeDoc& d, int pages) {
    for (int p = 1; p <= pages; ++p) {
        // A page is closed only before pages 2 and up, so the last one is left open when the
        // function returns.
        if (p > 1) d.closePage();
        // Pages 20, 40 and so on are landscape and the page after each turns back to portrait,
        // giving 10 landscape pages in 200. This must come before the page size is read, as R and
        // B depend on it.
        if (p % 20 == 0) d.setLandscape();
        if (p % 20 == 1) d.setPortrait();
        const long L = 180, R = long(d.pageWidth()) - 150, B = long(d.pageHeight()) - 200;
        d.vpeSetOutRectSp(L, 110, R, B);
        d.writeSp(L, 110, (L + R) / 2, -1,
                  "[N 'Arial' S 10]Baustelle Hauptstraße " + std::to_string(p));
        d.writeSp((L + R) / 2, 110, R, -1, "[N 'Arial' S 10 R]Muster Bau GmbH");
        d.vpeSetBkgMode(0);
        // The shifts bind tighter than the ors, so 230 lands in each of the three colour bytes, a
        // light grey.
        d.vpeSetBkgColor(230 | 230 << 8 | 230 << 16);
        d.vpePenSize(1);
        d.writeBoxSp(L, 200, R, 300, "[N 'Arial' S 12 B CE]Teil " + std::to_string(p % 8 + 1));
        d.vpeSetBkgMode(1);
        long y = 340;
        // A new row is begun only while more than 150 units remain above B.
        for (int row = 0; y < B - 150; ++row) {
            std::string text = std::string("[N 'Arial' S 9]") + kSentences[row % 4] + " " +
                               kSentences[(row + 1) % 4];
            // The text is measured first, as the row height depends on how it wraps. The left and
            // right edges must match those of the writeSp call below, or the measured height would
            // not fit the text written.
            d.renderSp(L + 320, y, R - 20, COORDFREE, text);
            // The 30 units are 10 above the text, matching y + 10 below, and 20 beneath it.
            long h = d.nRenderHeight() + 30;
            d.writeSp(L + 20, y + 10, L + 300, -1, "[N 'Arial' S 9 B]" + std::to_string(row + 1));
            d.writeSp(L + 320, y + 10, R - 20, COORDFREE, text);
            d.vpePenSize(0);
            d.line(L + 310, y, L + 310, y + h);
            d.line(L, y + h, R, y + h);
            y += h;
        }
        d.vpePenSize(1);
        // The frame comes after the rows because only now is the bottom of the last one known.
        d.vpeBox(L, 340, R, y);
        d.writeSp(L, B + 10, R, -1,
                  "[N 'Arial' S 8 R]Seite " + std::to_string(p) + " von " + std::to_string(pages));
    }
}

void BM_Layout200Pages(benchmark::State& state) {
    for (auto _ : state) {
        VpeDoc d("Bench");
        fillDocument(d, 200);
        benchmark::DoNotOptimize(d.pageCount());
    }
}
BENCHMARK(BM_Layout200Pages)->Unit(benchmark::kMillisecond);

void BM_Pdf200Pages(benchmark::State& state) {
    kb::test::TempDir dir;
    const std::string path = dir.file("bench.pdf");
    for (auto _ : state) {
        VpeDoc d("Bench");
        fillDocument(d, 200);
        if (!d.writePdf(path)) state.SkipWithError(d.lastError().c_str());
    }
    // Each round overwrites the same file, so the size reported is that of the last one.
    QFile f(QString::fromStdString(path));
    state.counters["pdf_kB"] = double(f.size()) / 1024.0;
}
BENCHMARK(BM_Pdf200Pages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform must be set before the application object is built; one already present in the
    // environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
