// The combined work-sections page on a plan with 300 work sections: opening the page in the
// plan window, adding a section (catalogue choice and row dialog answered at once), and moving
// the last section to the top through the row dialog, which renumbers every other row. Each is
// a step the user waits for; each should stay under 1 s.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/DataRegistration.h"
#include "data/KeyNumbering.h"
#include "data/PlanTables.h"
#include "plan/PlanRegistration.h"
#include "plan/PosEdit.h"
#include "plan/PosPage5N.h"
#include "plan/PosRowDialogs.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/ShellWindow.h"
#include "resources/Resources.h"
#include "support/PlanFixture.h"
#include "support/Require.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/DynamicTabControl.h"

namespace {

using kb::core::Symbol;
using kb::core::Value;
using kb::test::PlanFixture;

constexpr int kSections = 300;

void registerClasses() {
    // Every benchmark builds its own Plan, so this is called repeatedly; the flag lets only the
    // first call register the classes.
    static bool done = false;
    if (done) return;
    done = true;
    kb::resources::registerDialogTemplates();
    kb::ui::registerControlClasses();
    kb::grid::registerGridClasses();
    kb::browse::registerBrowseClasses();
    kb::data::registerDataClasses();
    kb::plan::registerPlanClasses();
}

// The full plan with kSections work sections and one catalogue section, the plan window
// open on it.
struct Plan {
    // Members are destroyed in reverse order, so the shell outlives the window, which was given a
    // raw pointer to it, and the fixture goes last.
    PlanFixture fixture;
    std::shared_ptr<kb::gui::ShellWindow> shell;
    std::shared_ptr<kb::data::Pos> server;
    std::shared_ptr<kb::plan::PosEdit> window;
    Plan() {
        registerClasses();
        kb::appstate::appState().lMitPosArbEditDialog = true;
        if (!kb::data::checkNummernTabelle()) std::abort();
        auto rows = kb::data::openTable<kb::data::PosArb>(false);
        // The fixture brings sections 1 and 2, so the loop adds 3 to 300, which is 298 rows.
        // Numbers must carry on without a gap for the plan to have kSections rows.
        for (int i = 3; i <= kSections; ++i) {
            KB_REQUIRE(rows->append());
            rows->fieldPut(Value("BAUSTNR"), Value(PlanFixture::kFullPlan));
            rows->fieldPut(Value("POSNR"), Value(double(i)));
            rows->fieldPut(Value("ARBAB"), Value("Abschnitt " + std::to_string(i)));
            if (!rows->commit()) std::abort();
            rows->unlock();
        }
        rows->close();
        // The single catalogue entry is what answerWith picks as item 0 when a section is added.
        auto arbab = kb::data::openTable<kb::data::ArbAb>(false);
        KB_REQUIRE(arbab->append());
        arbab->fieldPut(Value("ARBABNR"), Value(1));
        arbab->fieldPut(Value("ARBABD"), Value("Dach"));
        if (!arbab->commit()) std::abort();
        arbab->close();
        shell = std::make_shared<kb::gui::ShellWindow>(nullptr);
        shell->create();
        server = std::make_shared<kb::data::Pos>();
        // The order must be set before open() runs, because its seek looks up the plan number as a
        // key of this order.
        server->setOrder(Value("BAUSTNR"));
    }
    ~Plan() {
        // The window works on the server, so it is ended before the server closes. When a
        // benchmark has already closed it, window is null and close() does nothing.
        close();
        server->close();
    }
    kb::plan::PosPage5N* open() {
        // The server has to stand on the full plan before the window is built on it; a plan that
        // cannot be found ends the program.
        if (!server->seek(Value(kb::data::keyText(PlanFixture::kFullPlan, 10)))) std::abort();
        window = kb::gui::makeWindow<kb::plan::PosEdit>(shell.get(), server, Value());
        window->show();
        window->tabControl()->selectTab(Symbol("POSPAGE5N"));
        // Events waiting after show and the tab change are handled here, so their cost is part of
        // the time for opening.
        QApplication::processEvents();
        return dynamic_cast<kb::plan::PosPage5N*>(window->getPage(Symbol("POSPAGE5N")));
    }
    void close() {
        if (window && !window->isHidden()) window->endWindow();
        window.reset();
    }
};

// Answers the catalogue choice with its first entry and the row dialog with OK, after
// setting the position when one is given.
kb::gui::ModalHook answerWith(double posNr = 0) {
    // posNr is captured by value because the hook is called long after answerWith has returned.
    // Windows of other kinds get the answer 0.
    return [posNr](kb::gui::ModalRequest& r) {
        if (auto* lv = dynamic_cast<kb::browse::LvChoiceDialog*>(r.window)) {
            lv->listView()->selectItemAt(0);
            lv->okButton();
            return lv->result();
        }
        if (auto* d = dynamic_cast<kb::plan::PosArbDialog*>(r.window)) {
            // The default of 0 means that the dialog keeps the position it came up with; 1 sends
            // the row to the top.
            if (posNr > 0) d->control(Symbol("POSNR"))->setValue(Value(posNr));
            d->okButton();
            return d->result();
        }
        return 0;
    };
}

void BM_OpenWorkSectionsPage(benchmark::State& state) {
    Plan plan;
    for (auto _ : state) {
        if (!plan.open()) {
            state.SkipWithError("no page");
            break;
        }
        // Only opening is timed; the window is closed off the clock so that the next round builds
        // a new one.
        state.PauseTiming();
        plan.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorkSectionsPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddWorkSection(benchmark::State& state) {
    Plan plan;
    kb::plan::PosPage5N* page = plan.open();
    auto previous = kb::gui::setModalHook(answerWith());
    // Nothing is taken out between rounds, so the plan grows: the three rounds start with 300, 301
    // and 302 sections. The page is opened once, before the clock starts.
    for (auto _ : state) page->addRecord();
    // The hook belongs to the whole program, so the one found before is put back for whatever runs
    // next.
    kb::gui::setModalHook(previous);
}
BENCHMARK(BM_AddWorkSection)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MoveLastSectionToTop(benchmark::State& state) {
    Plan plan;
    kb::plan::PosPage5N* page = plan.open();
    auto previous = kb::gui::setModalHook(answerWith(1));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round must start from the row that is last now, since the one moved before stands
        // at the top. Going there is not part of the timed step.
        page->rowServer()->goBottom();
        state.ResumeTiming();
        page->editArbAb();
        // Without this, work that the edit leaves in the event queue, such as repainting, would
        // fall outside the measurement.
        QApplication::processEvents();
    }
    kb::gui::setModalHook(previous);
}
BENCHMARK(BM_MoveLastSectionToTop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // This has to come before QApplication, which reads the variable when it is built. A platform
    // named by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
