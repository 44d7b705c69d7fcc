// Speed of the table lists without the engine: the list printout of 10,000 records in six
// columns into a PDF (target: under 5 s), and the character list preview's lines of 100,000
// records (target: under 2 s).
#include <QApplication>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"
#include "printing/DataPreview.h"
#include "printing/DataPrinter.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Value;
using kb::test::row;

// A table of n records: a name, a town, a street, an amount, a date and a flag.
std::string makeTable(kb::test::TempDir& dir, int n) {
    // One file for each record count, such as LISTE10000.DBF. A table already there is returned as
    // it is, so a repeated call with the same folder and count costs no filling.
    const std::string path = dir.file("LISTE" + std::to_string(n) + ".DBF");
    if (std::filesystem::exists(path)) return path;
    KB_REQUIRE(kb::rdd::DbfTable::create(
        path,
        Value::array({row("NAME", "C", 30), row("ORT", "C", 20), row("STRASSE", "C", 30),
                      row("BETRAG", "N", 10, 2), row("DATUM", "D", 8), row("AKTIV", "L", 1)})));
    auto t = kb::rdd::DbfTable::open(path, kb::rdd::OpenMode{false, false});
    for (int i = 1; i <= n; ++i) {
        KB_REQUIRE(t->append());
        KB_REQUIRE(t->fieldPut("NAME", Value("Baufirma Nummer " + std::to_string(i))));
        KB_REQUIRE(t->fieldPut("ORT", Value("Bozen")));
        KB_REQUIRE(t->fieldPut("STRASSE", Value("Hauptstraße " + std::to_string(i % 200))));
        KB_REQUIRE(t->fieldPut("BETRAG", Value(i * 1.25)));
        // The remainders keep the month in 1 to 12 and the day in 1 to 28, so each date is valid,
        // February included. Record 10000 gets month 5 and day 5.
        KB_REQUIRE(
            t->fieldPut("DATUM", Value(kb::core::Date::fromYmd(2026, 1 + i % 12, 1 + i % 28))));
        KB_REQUIRE(t->fieldPut("AKTIV", Value(i % 3 == 0)));
    }
    KB_REQUIRE(t->commit());
    return path;
}

// Made on first use and kept until the program ends, so the tables and the PDF outlast the
// benchmark that wrote them.
kb::test::TempDir& dir() {
    static kb::test::TempDir d;
    return d;
}

// The table is made before the loop and stays out of the time; opening the server, setting up the
// columns and printing are all measured.
void BM_DataPrinter10000Records(benchmark::State& state) {
    const std::string table = makeTable(dir(), 10000);
    const std::string pdf = dir().file("liste.pdf");
    for (auto _ : state) {
        auto server = std::make_shared<kb::dbserver::DbServer>(table);
        server->goTop();
        kb::printing::DataPrinter p(kb::print::PrintingDevice::pdfFile(pdf), server, Value("Liste"),
                                    true);
        // This column is made by hand because lToSum has to be set on it. It is added after the
        // three text columns, since the calls to addColumn give the order.
        auto amount = kb::printing::DataPrinterColumn::make(server, Value("BETRAG"));
        amount->lToSum = true;
        for (const char* f : {"NAME", "ORT", "STRASSE"}) p.addColumn(Value(f));
        p.addColumn(amount);
        p.addColumn(Value("DATUM"));
        p.addColumn(Value("AKTIV"));
        // SkipWithError only marks the run as failed and does not leave the loop body, so destroy
        // is still reached.
        if (!p.start()) state.SkipWithError("the printout failed");
        state.counters["pages"] = p.nPageNo;
        p.destroy();
    }
}
BENCHMARK(BM_DataPrinter10000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DataPreview100000Records(benchmark::State& state) {
    const std::string table = makeTable(dir(), 100000);
    for (auto _ : state) {
        auto server = std::make_shared<kb::dbserver::DbServer>(table);
        server->goTop();
        kb::printing::DataPreview v(server, "Liste");
        for (const char* f : {"NAME", "ORT", "STRASSE", "BETRAG", "DATUM", "AKTIV"})
            v.addColumn(Value(f));
        // The size of the result is reported, so a run that produced too few lines shows up beside
        // its time.
        state.counters["lines"] = double(v.lines(60).size());
        v.destroy();
    }
}
BENCHMARK(BM_DataPreview100000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so the variable must be
    // set before that. Offscreen lets the bench run without a display; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Stands before Initialize so that Qt takes its own options out of argv first, and lives until
    // the benchmarks are done.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
