// Speed of the data selection over 100,000 records of twelve fields: the walk with a text
// range, a date range and a word search (target under 0.5 s), the delimited export of six
// columns (under 1 s) and the SYLK export (under 3 s), and the engine's list of one record in
// twenty laid out into a PDF (under 5 s).
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "platform/core/Date.h"
#include "platform/core/Services.h"
#include "platform/os/Process.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "platform/rdd/DbfTable.h"
#include "selection/DataSelection.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace {

using kb::core::Date;
using kb::core::Symbol;
using kb::core::Value;
using kb::selection::DataSelection;
using kb::test::row;

// The generated values depend on this count: it keeps the names distinct and gives each of the
// twenty KAT codes 5000 records.
constexpr uint32_t kRecords = 100000;

kb::test::TempDir& folder() {
    static kb::test::TempDir f;
    return f;
}

// The lambda runs once, on the first call; later calls return the path of the same filled table.
// The benchmarks share it, so none of them may change its records.
const std::string& table() {
    static const std::string path = [] {
        std::string p = folder().file("AUSWAHL.DBF");
        kb::dbserver::DbServer::create(
            p, Value::array({row("NR", "N", 8, 0), row("NAME", "C", 30, 0), row("ORT", "C", 20, 0),
                             row("DATUM", "D", 8, 0), row("BETRAG", "N", 12, 2),
                             row("AKTIV", "L", 1, 0), row("STICHW", "C", 40, 0),
                             row("PLZ", "C", 10, 0), row("STR", "C", 40, 0), row("TEL", "C", 20, 0),
                             row("NOTIZ", "C", 60, 0), row("KAT", "C", 4, 0)}));
        auto t = kb::rdd::DbfTable::open(p, {false, false});
        const Date start = Date::fromYmd(2020, 1, 1);
        const char* words[] = {"lack farbe", "holz lack", "stahl", "farbe wasser", "Lack"};
        for (uint32_t i = 1; i <= kRecords; ++i) {
            KB_REQUIRE(t->append());
            KB_REQUIRE(t->fieldPut(1, Value(static_cast<int64_t>(i))));
            // The multiplier spreads the numbers so that names do not rise with the record number:
            // record 1 is "Firma 7919 GmbH". The largest product, 791,900,000, fits in 32 bits,
            // and because 100003 is prime and above kRecords no number occurs twice.
            KB_REQUIRE(
                t->fieldPut(2, Value("Firma " + std::to_string(i * 7919u % 100003u) + " GmbH")));
            KB_REQUIRE(t->fieldPut(3, Value(std::string(i % 2 ? "Bozen" : "Meran"))));
            // Covers 3000 days from 1 January 2020, so the last date is 18 March 2028 and the
            // walk's date range cuts off records at both ends.
            KB_REQUIRE(t->fieldPut(4, Value(Date::fromJulian(start.julian() + int32_t(i % 3000)))));
            KB_REQUIRE(t->fieldPut(5, Value(i * 1.25)));
            KB_REQUIRE(t->fieldPut(6, Value(i % 3 == 0)));
            // Three of the five texts contain lack, in either case, and one of those also contains
            // holz, so both parts of the word search have something to decide.
            KB_REQUIRE(t->fieldPut(7, Value(std::string(words[i % 5]))));
            KB_REQUIRE(t->fieldPut(8, Value(std::to_string(39000 + i % 100))));
            KB_REQUIRE(t->fieldPut(9, Value("Hauptstraße " + std::to_string(i % 200))));
            KB_REQUIRE(t->fieldPut(10, Value("0471 " + std::to_string(i))));
            KB_REQUIRE(t->fieldPut(11, Value(std::string("eine Notiz"))));
            KB_REQUIRE(t->fieldPut(12, Value("K" + std::to_string(i % 20))));
        }
        KB_REQUIRE(t->commit());
        return p;
    }();
    return path;
}

// Each call makes a new server and selection, so criteria and sums set by one benchmark do not
// carry over to the next.
std::shared_ptr<DataSelection> selection() {
    auto server = std::make_shared<kb::dbserver::DbServer>(table(), true, true);
    auto s = std::make_shared<DataSelection>(nullptr, server);
    s->aSelected = {{"Nr", "NR"},       {"Name", "NAME"},     {"Ort", "ORT"},
                    {"Datum", "DATUM"}, {"Betrag", "BETRAG"}, {"Aktiv", "AKTIV"}};
    return s;
}

void BM_WalkTextDateAndWords(benchmark::State& state) {
    auto s = selection();
    s->addKriterium(Symbol("NAME"));
    s->addKriterium(Symbol("DATUM"));
    s->addKriterium(Symbol("STICHW"));
    // The criteria are reached by index, in the order of the addKriterium calls above; keep the
    // two in step.
    auto& name = *s->aKriterien[0];
    auto& datum = *s->aKriterien[1];
    auto& words = *s->aKriterien[2];
    // Switches on all three criteria, but lGoogle for the word search alone.
    name.lAktiv = datum.lAktiv = words.lAktiv = words.lGoogle = true;
    // The bounds differ in case from the stored "Firma ..." on purpose of the comparison: byte by
    // byte, no name would lie between them.
    name.setVon(Value("firma 2"));
    name.setBis(Value("FIRMA 5"));
    datum.setVon(Value(Date::fromYmd(2021, 1, 1)));
    datum.setBis(Value(Date::fromYmd(2026, 12, 31)));
    words.setVon(Value("+lack -holz"));
    long passed = 0;
    for (auto _ : state) {
        // Reset for each walk, so the counter shows the records of one walk and not the sum of
        // three.
        passed = 0;
        s->walk([&](const std::vector<Value>* row) {
            if (row) ++passed;
            return true;
        });
    }
    state.counters["passed"] = static_cast<double>(passed);
}
BENCHMARK(BM_WalkTextDateAndWords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DelimitedSixColumns(benchmark::State& state) {
    auto s = selection();
    const std::string out = folder().file("out.txt");
    for (auto _ : state) benchmark::DoNotOptimize(s->createDelimitedFile(out, false));
}
BENCHMARK(BM_DelimitedSixColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers Yes to the question after 8000 rows, so that the whole table is written.
class GoOn : public kb::core::HeadlessServices {
  public:
    // Replies Yes to whatever is asked, not just to that one question.
    int messageBox(const kb::core::BoxRequest&) override { return kb::core::kReplyYes; }
};

void BM_SylkSixColumns(benchmark::State& state) {
    // The previous services are kept so that they can be put back after the loop; the other
    // benchmarks run in the same process.
    auto previous = kb::core::installServices(std::make_shared<GoOn>());
    // Reports success without opening anything, so the export does not start a program for the
    // finished file in each iteration.
    kb::os::setDesktopOpener([](const auto&, const auto&, const auto&) { return true; });
    auto s = selection();
    s->aSummen = std::vector<std::string>{"BETRAG"};
    const std::string out = folder().file("out.slk");
    for (auto _ : state) benchmark::DoNotOptimize(s->createSylkFile(out));
    kb::os::setDesktopOpener({});
    kb::core::installServices(previous);
}
BENCHMARK(BM_SylkSixColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineListOneInTwentyToPdf(benchmark::State& state) {
    kb::selection::setEngineClassTest([] { return true; });
    const std::string pdf = folder().file("liste.pdf");
    // The handler writes the laid-out document to the PDF in place of printing it. It holds pdf by
    // reference, so it must be taken out before this function returns.
    kb::print::setVpePrintHandler(
        [&pdf](std::shared_ptr<kb::print::VpeDoc> doc, bool) { return doc->writePdf(pdf); });
    auto s = selection();
    s->aSummen = std::vector<std::string>{"BETRAG"};
    s->lAnzahl = true;
    s->addKriterium(Symbol("KAT"));
    s->aKriterien[0]->lAktiv = true;
    // K7 picks 5000 of the 100,000 records. It is not the beginning of another code, as K1 would
    // be of K10 to K19.
    s->aKriterien[0]->setVon(Value("K7"));
    s->aKriterien[0]->setBis(Value("K7"));
    for (auto _ : state) benchmark::DoNotOptimize(s->view());
    kb::print::setVpePrintHandler({});
    kb::selection::setEngineClassTest({});
}
BENCHMARK(BM_EngineListOneInTwentyToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which reads the variable. Only an unset variable is
    // filled in; one set to an empty text stays.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // Fills the table before a benchmark is entered; otherwise the first call of selection would
    // do it.
    table();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
