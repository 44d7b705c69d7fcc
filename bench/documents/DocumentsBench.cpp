// Speed of the owner document list: FILLDATA over 1,000 links of one owner, and offering the
// registered documents from a register of 50,000 rows (the whole table read, the choice list
// built; the choice is cancelled). Target for each: under 0.5 s.
#include <QApplication>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "DataFolder.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "documents/DocumentRegistration.h"
#include "documents/DokumenteLV.h"
#include "platform/gui/ModalHook.h"
#include "platform/rdd/DbfTable.h"
#include "resources/Resources.h"
#include "support/Require.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/SpecialControl.h"
#include "ui/dialogs/AskDialog.h"
#include "ui/dialogs/DialogForms.h"

namespace {

using kb::core::Value;
namespace data = kb::data;
namespace documents = kb::documents;

// Drives the document list control through a refill and through the offer of new documents. Both
// benchmarks share one register, built by folder() on first use, and one parent window from
// page(), which also registers the classes the controls and dialogs need. The offer opens modal
// dialogs, which a hook answers in place of a user. main creates the application object first,
// because the windows cannot exist without it.
constexpr int kRegister = 50000;
constexpr int kLinks = 1000;

// The register: every second row allowed for workers, firm 0; owner "PS" 1 has the first
// 1,000 documents linked.
kb::data::test::DataFolder& folder() {
    // The static initialiser runs once, so the cost of writing the rows falls on the first caller.
    // Both benchmarks therefore call folder() before their timed loop.
    static kb::data::test::DataFolder* f = [] {
        auto* d = new kb::data::test::DataFolder({"DOKUMENT", "DOKULINK", "NUMMERN"});
        // Written without its index, which is built once at the end (as a reorganisation
        // does): the bench measures reading, not 50,000 index insertions.
        std::filesystem::remove(d->file("DOKUMENT.CDX"));
        auto docs = kb::rdd::DbfTable::open(d->file("DOKUMENT.DBF"), {false, false});
        // The positions are looked up once here, so the 250,000 field writes below need no lookup
        // by name.
        const int nr = docs->fieldPos("DOKNR"), path = docs->fieldPos("DOKPFAD"),
                  text = docs->fieldPos("DOKBESCHR"), firm = docs->fieldPos("FIRMENNR"),
                  flag = docs->fieldPos("PERSONEN");
        for (int i = 1; i <= kRegister; ++i) {
            KB_REQUIRE(docs->append());
            KB_REQUIRE(docs->fieldPut(nr, Value(i)));
            KB_REQUIRE(
                docs->fieldPut(path, Value("/daten/dok/datei" + std::to_string(i) + ".pdf")));
            KB_REQUIRE(docs->fieldPut(text, Value("Dokument " + std::to_string(i))));
            KB_REQUIRE(docs->fieldPut(firm, Value(0)));
            KB_REQUIRE(docs->fieldPut(flag, Value(i % 2 == 0)));
        }
        KB_REQUIRE(docs->commit());
        // Only the first entry spells out std::pair; the element type is deduced from it and the
        // other two entries convert to it. STR pads the numbers to a fixed width, so that 9 sorts
        // before 10 in a text key.
        for (auto [tag, key] : {std::pair{"DOKNR", "STR(DOKNR,10)"},
                                {"FIRMENNR", "STR(FIRMENNR,4)+UPPER(DOKPFAD)"},
                                {"FIRMKAT", "FIRMKAT+UPPER(DOKPFAD)"}}) {
            kb::rdd::OrderSpec spec;
            spec.tag = tag;
            spec.keyExpr = key;
            KB_REQUIRE(docs->createOrder(spec));
        }
        // Lets go of the register before the links are written and before the list reads it.
        docs.reset();
        kb::dbserver::DbServer links(d->file("DOKULINK.DBF"));
        for (int i = 1; i <= kLinks; ++i) {
            KB_REQUIRE(links.append());
            // Links documents 1 to 1,000, of which the 500 even ones are also allowed for workers;
            // the expected size of the offer rests on this overlap.
            links.fieldPut(Value("DOKNR"), Value(i));
            links.fieldPut(Value("ARTLINK"), Value("PS"));
            links.fieldPut(Value("DOKLINKNR"), Value(1));
            KB_REQUIRE(links.commit());
        }
        links.unlock();
        links.close();
        return d;
    }();
    return *f;
}

// Registration happens once per process, together with the one window that serves as parent for
// the controls of both benchmarks. It must first be called after main has constructed
// QApplication.
std::shared_ptr<kb::gui::Window> page() {
    static std::shared_ptr<kb::gui::Window> w = [] {
        data::registerDataClasses();
        kb::ui::registerControlClasses();
        kb::ui::registerDialogClasses();
        kb::browse::registerBrowseClasses();
        documents::registerDocumentClasses();
        kb::resources::registerDialogTemplates();
        auto p = std::make_shared<kb::gui::Window>(nullptr);
        p->create();
        return p;
    }();
    return w;
}

void BM_FillData1000Links(benchmark::State& state) {
    folder();
    auto lv = kb::ui::makeControl<documents::DokumenteLV>(page().get(), 100);
    lv->setArtLink(Value("PS"));
    lv->setDokLinkNr(Value(1));
    for (auto _ : state) {
        lv->fillData();
        // The count is checked after every refill, so a fill that added to the old rows instead of
        // replacing them would show up as 2,000 in the second iteration.
        if (lv->itemCount() != kLinks) state.SkipWithError("wrong row count");
    }
    lv->cleanup();
}
BENCHMARK(BM_FillData1000Links)->Unit(benchmark::kMillisecond);

void BM_Offer50000Rows(benchmark::State& state) {
    folder();
    auto lv = kb::ui::makeControl<documents::DokumenteLV>(page().get(), 100);
    lv->setArtLink(Value("PS"));
    lv->setDokLinkNr(Value(1));
    lv->fillData();
    size_t offered = 0;
    // The hook stands in for the user: an AskDialog gets its second button, an LvChoiceDialog is
    // counted and cancelled, and another window gets 0. The rows are counted before the cancel,
    // while the dialog still has its list.
    kb::gui::setModalHook([&](kb::gui::ModalRequest& r) {
        if (auto* a = dynamic_cast<kb::ui::AskDialog*>(r.window)) {
            a->button2();
            return a->result();
        }
        if (auto* c = dynamic_cast<kb::browse::LvChoiceDialog*>(r.window)) {
            offered = static_cast<size_t>(c->listView()->itemCount());
            c->cancelButton();
            return c->result();
        }
        return 0;
    });
    for (auto _ : state) {
        // As the choice is cancelled, no document is linked and each iteration expects the same
        // offer: 25,000 allowed rows less the 500 already listed, 24,500.
        lv->neuesDokument(Value(page()));
        // Half the register is allowed for workers, the listed ones left out.
        if (offered != kRegister / 2 - kLinks / 2) state.SkipWithError("wrong offer");
    }
    // The hook holds a reference to the local variable offered, so it has to be removed before
    // this function returns.
    kb::gui::setModalHook({});
    lv->cleanup();
}
BENCHMARK(BM_Offer50000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform is read when QApplication is constructed, so the variable must be set before
    // that. A value already in the environment wins, which lets the bench run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
