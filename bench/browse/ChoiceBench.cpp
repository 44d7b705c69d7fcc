// Speed of the record choice on a million clients and of the lookup edit on a hundred thousand:
// the dialog opened with a start value, each typed character of its quick search and its word
// filter (targets 0.1 s, 0.1 s and 3 s); the lookup edit's DISPLAY, which runs at every focus
// change, and its filtered search over the whole table (targets 30 ms and 0.5 s).
#include <QApplication>

#include <benchmark/benchmark.h>

#include "browse/CbLookupSle.h"
#include "browse/DbChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "data/GeneralDbServer.h"
#include "platform/core/Globals.h"
#include "platform/grid/GridRegistration.h"
#include "platform/rdd/DbfTable.h"
#include "resources/Resources.h"
#include "support/Require.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/EnhancedSLE.h"
#include "ui/framework/GeneralDialogWindow.h"
#include "ui/framework/WindowConventions.h"

namespace {

using kb::core::Symbol;
using kb::core::Value;
using kb::test::row;

kb::test::TempDir& clientFolder() {
    static kb::test::TempDir f;
    return f;
}

std::string padded(int64_t n) {
    std::string s = std::to_string(n);
    return std::string(10 - std::min<size_t>(10, s.size()), ' ') + s;
}

// A client table of n records: the number, a name and a place; every hundredth client is a
// "Zimmerei", spread over the name order. Tags on the upper-cased name and the padded number.
std::string clientTable(const std::string& file, uint32_t n) {
    std::string p = clientFolder().file(file);
    kb::dbserver::DbServer::create(
        p, Value::array(
               {row("KUNDENNR", "N", 10, 0), row("KNAME", "C", 60, 0), row("ORT", "C", 40, 0)}));
    auto t = kb::rdd::DbfTable::open(p, {false, false});
    for (uint32_t i = 1; i <= n; ++i) {
        KB_REQUIRE(t->append());
        KB_REQUIRE(t->fieldPut(1, Value(static_cast<int64_t>(i))));
        const uint32_t h = i * 2246822519u % 999983u;
        KB_REQUIRE(
            t->fieldPut(2, Value(std::to_string(h) + (i % 100 == 0 ? " Zimmerei" : " Bau"))));
        KB_REQUIRE(t->fieldPut(3, Value("Ort " + std::to_string(i % 977))));
    }
    KB_REQUIRE(t->commit());
    for (auto [tag, key] : {std::pair{"KNAME", "UPPER(KNAME)"}, {"KUNDENNR", "STR(KUNDENNR,10)"}}) {
        kb::rdd::OrderSpec spec;
        spec.tag = tag;
        spec.keyExpr = key;
        KB_REQUIRE(t->createOrder(spec));
    }
    return p;
}

const std::string& millionClients() {
    static const std::string p = clientTable("MIOKUND.DBF", 1000000);
    return p;
}
const std::string& hundredThousandClients() {
    static const std::string p = clientTable("KUND100K.DBF", 100000);
    return p;
}

// The filter's input dialog: OK with the word.
class InputStub : public kb::core::Object {
    KB_OBJECT(InputStub)
  public:
    Value show(const Value&) { return Value(1); }
    Value input() const { return Value("zimmerei"); }
};

// The list-view choice of the filtered search: it takes the rows and is cancelled.
class LvChoiceStub : public kb::core::Object {
    KB_OBJECT(LvChoiceStub)
  public:
    void addItem(const Value&) { ++rows; }
    Value show(const Value&) { return Value(2); }
    int rows = 0;
};

}  // namespace

KB_DEFINE_CLASS_NAMED(InputStub, "INPUTSTUB", kb::core::Object, KB_METHOD(InputStub, show),
                      KB_METHOD(InputStub, input))
KB_DEFINE_CLASS_NAMED(LvChoiceStub, "LVCHOICESTUB", kb::core::Object,
                      KB_METHOD(LvChoiceStub, addItem), KB_METHOD(LvChoiceStub, show))

namespace {

void setUpChoice() {
    static bool done = [] {
        kb::resources::registerDialogTemplates();
        kb::ui::registerControlClasses();
        kb::grid::registerGridClasses();
        kb::browse::registerBrowseClasses();
        auto& registry = kb::core::ClassRegistry::instance();
        registry.add(Symbol("MIOKUND"), [](kb::core::Args) -> kb::core::ObjectPtr {
            return std::make_shared<kb::data::GeneralDbServer>(Value(millionClients()));
        });
        registry.add(Symbol("KUND100K"), [](kb::core::Args) -> kb::core::ObjectPtr {
            return std::make_shared<kb::data::GeneralDbServer>(Value(hundredThousandClients()));
        });
        // The stand-ins take the place of the program's dialogs, which the registrations
        // above have put there: a real modal dialog would wait for a user.
        registry.replace(Symbol("INPUTDIALOG"), [](kb::core::Args) -> kb::core::ObjectPtr {
            return std::make_shared<InputStub>();
        });
        registry.replace(Symbol("LVCHOICEDIALOG"), [](kb::core::Args) -> kb::core::ObjectPtr {
            return std::make_shared<LvChoiceStub>();
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<kb::browse::DbChoiceDialog> openChoice() {
    auto d = kb::gui::makeWindow<kb::browse::DbChoiceDialog>(
        nullptr,
        kb::browse::DbChoiceArgs{
            Value(Symbol("MIOKUND")),
            Value::array({Value(Symbol("KUNDENNR")), Value(Symbol("KNAME")), Value(Symbol("ORT"))}),
            Value("KUNDENNR"), Value(padded(500000)), Value("KNAME")});
    d->widget()->resize(800, 600);
    d->widget()->show();
    QApplication::processEvents();
    return d;
}

void BM_ChoiceDialogOpenWithStartSeek1M(benchmark::State& state) {
    millionClients();
    setUpChoice();
    for (auto _ : state) {
        auto d = openChoice();
        benchmark::DoNotOptimize(d->choice().grid()->grid()->rowCount());
        state.PauseTiming();
        d->widget()->hide();
        d->cleanup();
        d.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChoiceDialogOpenWithStartSeek1M)->Unit(benchmark::kMillisecond);

// One typed character of the quick search (the seek runs on the whole text typed so far).
void BM_ChoiceDialogQuickSearchCharacter1M(benchmark::State& state) {
    setUpChoice();
    auto d = openChoice();
    const std::string text = "51273";
    size_t i = 0;
    for (auto _ : state) {
        if (i == text.size()) {
            state.PauseTiming();
            d->choice().browserKeyDown(kb::gui::VK_DOWN, "", false);
            i = 0;
            state.ResumeTiming();
        }
        d->choice().browserKeyDown(0, std::string(1, text[i]), false);
        QApplication::processEvents();
        ++i;
    }
    d->cleanup();
}
BENCHMARK(BM_ChoiceDialogQuickSearchCharacter1M)->Unit(benchmark::kMillisecond);

void BM_ChoiceDialogWordFilter1M(benchmark::State& state) {
    setUpChoice();
    auto d = openChoice();
    for (auto _ : state) {
        d->filterButton();
        QApplication::processEvents();
        state.PauseTiming();
        d->choice().clearFilter();
        state.ResumeTiming();
    }
    d->cleanup();
}
BENCHMARK(BM_ChoiceDialogWordFilter1M)->Unit(benchmark::kMillisecond)->Iterations(2);

struct LookupForm {
    std::shared_ptr<kb::ui::GeneralDialogWindow> form;
    std::shared_ptr<kb::browse::CbLookupSle> edit;
    std::shared_ptr<kb::ui::EnhancedSLE> shown;
};

LookupForm lookupForm() {
    setUpChoice();
    hundredThousandClients();
    LookupForm l;
    l.form =
        kb::gui::makeWindow<kb::ui::GeneralDialogWindow>(nullptr, Symbol("_INPUTDIALOG"), false);
    l.edit = kb::ui::makeControl<kb::browse::CbLookupSle>(l.form.get(), 201);
    l.form->addControl(l.edit);
    l.shown = kb::ui::makeControl<kb::ui::EnhancedSLE>(l.form.get(), 202);
    l.form->addControl(l.shown);
    l.edit->setFieldType('N', 10);
    l.edit->fillUsing(
        Value(Symbol("KUND100K")), Value(Symbol("KNAME")), Value(Symbol("KUNDENNR")),
        Value("KUNDENNR"), Value("KNAME"), kb::ui::makeBlock([](kb::core::Args a) {
            return Value(padded(static_cast<int64_t>(kb::core::argAt(a, 0).asNumber())));
        }));
    l.edit->setValue(Value(77777));
    l.edit->setDisplayControl(Value(kb::core::ObjectPtr(l.shown)));
    return l;
}

void BM_LookupEditDisplay100K(benchmark::State& state) {
    LookupForm l = lookupForm();
    for (auto _ : state) benchmark::DoNotOptimize(l.edit->display());
    l.form->close();
}
BENCHMARK(BM_LookupEditDisplay100K)->Unit(benchmark::kMillisecond);

void BM_LookupEditFilteredSearch100K(benchmark::State& state) {
    LookupForm l = lookupForm();
    l.edit->setFilterFields(Value::array({Value(Symbol("KNAME"))}));
    l.edit->setPicture("");
    l.edit->setTextValue("5 zimmerei");
    for (auto _ : state) benchmark::DoNotOptimize(l.edit->searchRecordWithFilter());
    l.form->close();
}
BENCHMARK(BM_LookupEditFilteredSearch100K)->Unit(benchmark::kMillisecond);

}  // namespace
