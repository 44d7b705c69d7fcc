// The member lists of the groups on a fresh data folder: the member choice over 10,000 work
// sections (a third of no category, a third of the group's) and over 20,000 persons (a quarter
// of the group's firm, a quarter of no firm), each offer read and put into the check-box choice
// dialog with a hundred members ticked; and the member list of a group of 500 work sections.
// Each is to be ready under 0.3 s.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "browse/LvChoiceDialog.h"
#include "data/GroupMembers.h"
#include "data/PlanSectionFill.h"
#include "masterdata/GroupWindows.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

namespace {

using kb::core::Value;

constexpr int kSections = 10000, kPersons = 20000;

struct Folder {
    kb::data::test::DataFolder folder{{"ARBAB", "PERSONEN", "NUMMERN"}};
    Folder() {
        auto arbab = kb::rdd::DbfTable::open(folder.file("ARBAB.DBF"), {false, false});
        auto persons = kb::rdd::DbfTable::open(folder.file("PERSONEN.DBF"), {false, false});
        if (!arbab || !persons) std::abort();
        const char* kats[] = {"", "B", "EL"};
        for (int i = 0; i < kSections; ++i) {
            KB_REQUIRE(arbab->append());
            KB_REQUIRE(arbab->fieldPut("ARBABNR", Value(double(i + 1))));
            KB_REQUIRE(arbab->fieldPut("FIRMKAT", Value(kats[i % 3])));
            KB_REQUIRE(arbab->fieldPut("POSNR", Value(double(100 + (i * 7919) % 90000))));
            KB_REQUIRE(arbab->fieldPut("ARBABD", Value("Arbeitsabschnitt " + std::to_string(i))));
        }
        KB_REQUIRE(arbab->commit());
        KB_REQUIRE(arbab->close());
        for (int i = 0; i < kPersons; ++i) {
            KB_REQUIRE(persons->append());
            KB_REQUIRE(persons->fieldPut("PERSONENNR", Value(double(i + 1))));
            KB_REQUIRE(persons->fieldPut("PNAME",
                                         Value("Person " + std::to_string((i * 7919) % kPersons))));
            KB_REQUIRE(persons->fieldPut("FIRMENNR", Value(double(i % 4))));
        }
        KB_REQUIRE(persons->commit());
        KB_REQUIRE(persons->close());
    }
};

// The members of a group: count numbers, step apart.
std::string members(int count, int step) {
    std::vector<double> n;
    for (int i = 1; i <= count; ++i) n.push_back(double(i * step));
    return kb::data::machineList(n);
}

// The choice as MODIFYBUTTON builds it: the offer read, then the dialog filled (not shown).
template <class Offer>
void runChoice(benchmark::State& state, const kb::masterdata::GroupKind& kind, size_t rows,
               Offer offerOf) {
    for (auto _ : state) {
        const std::vector<kb::data::GroupOffer> offer = offerOf();
        if (offer.size() != rows) {
            state.SkipWithError("wrong row count");
            break;
        }
        auto dialog = kb::masterdata::memberChoice(nullptr, kind, offer);
        benchmark::DoNotOptimize(dialog->listView()->itemCount());
        state.PauseTiming();
        dialog->close();
        dialog.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_WorkSectionChoice10K(benchmark::State& state) {
    Folder folder;
    const std::string inhalt = members(100, 3);
    runChoice(state, kb::masterdata::arbAbGrKind(), kSections - kSections / 3,
              [&] { return kb::data::workSectionOffer("B", inhalt, "ARBABD"); });
}
BENCHMARK(BM_WorkSectionChoice10K)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PersonChoice20K(benchmark::State& state) {
    Folder folder;
    const std::string inhalt = members(100, 4);
    runChoice(state, kb::masterdata::personGrKind(), kPersons / 2,
              [&] { return kb::data::personOffer(1, inhalt); });
}
BENCHMARK(BM_PersonChoice20K)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MemberListOf500(benchmark::State& state) {
    Folder folder;
    const std::string inhalt = members(500, 19);
    for (auto _ : state) {
        const auto listed = kb::data::workSectionMembers(inhalt, "ARBABD");
        if (listed.size() != 500) {
            state.SkipWithError("wrong member count");
            break;
        }
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_MemberListOf500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
