// The noise measurements: per contractor firm, the level measured for a kind of activity, who
// measured it and on which day. The firm is chosen above the page from the contractor list, the
// kind of activity on the page from the kinds-of-activity catalogue, which "Pflege" maintains
// without leaving the measurement. Numbered from the counter LAERMESSNR; the documents belong
// to the row's firm.
#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/ActivityKinds.h"
#include "data/CatalogueTables.h"
#include "data/FirmOwnedRows.h"
#include "data/MasterTables.h"
#include "platform/core/Date.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kPage("LAERMESSPAGE1"), kFirmenNr("FIRMENNR"), kFName("FNAME"), kArtTaet("ARTTAET"),
    kArtTaetBeschr("ARTTAETBESCHR");

// The value list of a lookup edit, and the control that shows the text of the edit's key.
void fillLookup(gui::Window& w, const Symbol& edit, const appstate::ChoiceArray& list,
                const Symbol& display) {
    auto* e = dynamic_cast<browse::CbLookupSle*>(w.control(edit));
    if (!e) return;
    core::Array pairs;
    for (const auto& [text, key] : list)
        pairs.push_back(Value::array(core::Array{Value(text), key}));
    e->fillUsing(Value::array(std::move(pairs)));
    if (gui::Control* d = w.control(display)) e->setDisplayControl(Value(d->shared_from_this()));
}

std::string textOf(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

// A value into the record and into the control of its field.
void put(gui::DataWindow& w, const Symbol& field, const Value& v) {
    if (w.server()) w.server()->fieldPut(Value(field), v);
    if (gui::Control* c = w.control(field)) c->setValue(v);
}

// A firm chosen from the contractors: its number and, beside it, its name.
void laerMessFirmaSelect(EntityEdit& w, const Value& server) {
    auto* firm = server.isObject() ? dynamic_cast<data::Firma*>(server.asObject().get()) : nullptr;
    if (!firm) return;
    put(w, kFirmenNr, firm->fieldGet(Value(kFirmenNr)));
    if (gui::Control* name = w.control(kFName))
        name->setTextValue(core::rTrim(textOf(*firm, "FNAME")));
}

// A kind of activity chosen in the list that "Pflege" opened goes to the page.
void laerMessArtTaetSelect(EntityEdit& w, const Value& server) {
    if (gui::Window* page = w.getTabPage(kPage)) page->send("ARTTAETSELECT", {server});
}

}  // namespace

const EntityMember& laerMessMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("LAERMESS");
        m.listCaption = {1392, "Lärmmessungen"};
        // The firm columns say nothing where there is only the own firm.
        const auto severalFirms = [] { return !appstate::isEinzelVersion(); };
        m.columns = {
            {{1176, "Nr."}, "FIRMENNR", false, 0, grid::ColumnKind::Field, severalFirms},
            {{1416, "Name Firma"}, "FNAME", false, 0, grid::ColumnKind::Access, severalFirms},
            {{1376, "Datum Lärmmessung"}, "DATUM"},
            {{1380, "Messung durchgeführt von"}, "DURCHGEF"},
            {{1378, "Art der Tätigkeit"}, "ARTTAET"},
            {{1379, "Ergebnis Lärmmessung"}, "ERGEBNIS"}};
        m.start = StartKind::RecordNumber;
        m.editCaption = {1381, "Änderung Lärmmessungsdaten"};
        m.addCaption = {1382, "Anlegen Lärmessungsdaten"};
        m.pages = {PageMember{kPage,
                              {1445, "Allgemeine Daten"},
                              {{100, {1378, "Art der Tätigkeit"}},
                               {103, {1413, "Pflege"}},
                               {104, {1379, "Ergebnis Lärmmessung"}},
                               {107, {1380, "Messung durchgeführt von"}},
                               {109, {1405, "am"}}},
                              {}}};
        m.numbering = data::CounterSpec{"LAERMESSNR", "LAERMESSNR", "LaerMessNR", 10};
        m.documents =
            DocumentsMember{Symbol("LAERMESSDOKUMENTE"),
                            "LM",
                            "LAERMESSNR",
                            "FIRMENNR",
                            {1490, "Lärmmessung ist noch nicht gespeichert - jetzt speichern?"},
                            ""};
        m.newRowPresets = [](dbserver::DbServer& s) {
            if (appstate::isEinzelVersion())
                s.fieldPut(Value(kFirmenNr), Value(data::ownFirm().value_or(data::OwnFirm{}).nr));
            s.fieldPut(Value("DATUM"), Value(core::Date::today().addDays(-1)));
        };
        m.setUpControls = [](EntityEdit& w) {
            fillLookup(w, kFirmenNr, appstate::appState().getFirmaArray(), kFName);
        };
        return m;
    }();
    return m;
}

namespace {

// The page: the kind of activity from the catalogue's value list, the three required fields
// and "Pflege".
class LaerMessPage1 : public EntityPage {
    KB_OBJECT(LaerMessPage1)
  public:
    explicit LaerMessPage1(core::Args args) : EntityPage(args, laerMessMember(), 0) {}

    // The result (0 when empty), who measured and the day, in that order, are required.
    bool performValidations() override {
        if (!server()) return true;
        const Value result = server()->fieldGet(Value("ERGEBNIS"));
        if (!result.isNumber() || result.asNumber() == 0) return refuse("ERGEBNIS");
        const Value by = server()->fieldGet(Value("DURCHGEF"));
        if (!by.isString() || core::allTrim(by.asString()).empty()) return refuse("DURCHGEF");
        const Value day = server()->fieldGet(Value("DATUM"));
        if (!day.isDate() || day.asDate().empty()) return refuse("DATUM");
        return true;
    }

    // "Pflege": the edit window makes way for the list of the kinds of activity in select
    // mode, which hands a chosen kind back to it and shows it again when it closes.
    void artTaetButton() {
        gui::Window* edit = owner();
        if (!edit) return;
        edit->hide();
        gui::Window* shell = edit->owner();
        const Value args[] = {shell ? Value(shell->shared_from_this()) : Value(), Value(), Value(),
                              Value(edit->shared_from_this()), Value(true)};
        list_ = std::dynamic_pointer_cast<gui::Window>(
            core::ClassRegistry::instance().create(Symbol("ARTTAETBROWSER"), core::Args(args)));
        if (!list_) {
            edit->show();
            return;
        }
        list_->show();
    }

    // A chosen kind of activity: the value list read again (the kinds may have changed in the
    // list), then the kind's code.
    void artTaetSelect(const Value& chosen) {
        auto* kinds =
            chosen.isObject() ? dynamic_cast<data::ArtTaet*>(chosen.asObject().get()) : nullptr;
        if (!kinds || kinds->eof()) return;
        fillLookup(*this, kArtTaet, appstate::appState().getArtTaetArray(), kArtTaetBeschr);
        put(*this, kArtTaet, Value(core::allTrim(textOf(*kinds, "ARTTAET"))));
        if (auto* e = dynamic_cast<browse::CbLookupSle*>(control(kArtTaet))) e->display();
    }

    // The list window "Pflege" opened last (null when none).
    gui::Window* maintenanceList() const { return list_.get(); }

  protected:
    void completeCreation() override {
        EntityPage::completeCreation();
        fillLookup(*this, kArtTaet, appstate::appState().getArtTaetArray(), kArtTaetBeschr);
        if (gui::Control* b = control(Symbol("ARTTAETBUTTON"))) {
            gui::HyperLabel h = b->hyperLabel();
            h.description = core::resString(1412, "erlaubt die Pflege der Arten der Tätigkeiten");
            b->setHyperLabel(h);
        }
    }

  private:
    bool refuse(const char* field) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(1080, "Das Feld muss eingegeben werden!")));
        if (gui::Control* c = control(Symbol(field))) setFocusDelayed(c);
        return false;
    }

    std::shared_ptr<gui::Window> list_;
};

// The edit, new-record and copy windows, each with the two select callbacks.
#define KB_LAERMESS_WINDOW(Cls, Base)                                   \
    class Cls : public Base {                                           \
        KB_OBJECT(Cls)                                                  \
      public:                                                           \
        explicit Cls(core::Args args) : Base(args, laerMessMember()) {} \
        void firmaSelect(const Value& server, const Value& = {}) {      \
            laerMessFirmaSelect(*this, server);                         \
        }                                                               \
        void artTaetSelect(const Value& server, const Value& = {}) {    \
            laerMessArtTaetSelect(*this, server);                       \
        }                                                               \
    };

KB_ENTITY_CLASS(LaerMessBrowser, EntityBrowser, laerMessMember)
KB_LAERMESS_WINDOW(LaerMessEdit, EntityEdit)
KB_LAERMESS_WINDOW(LaerMessAdd, EntityAdd)
KB_LAERMESS_WINDOW(LaerMessDuplicate, EntityDuplicate)
KB_ENTITY_DOCUMENTS(LaerMessDokumente, laerMessMember)

}  // namespace

KB_DEFINE_CLASS_NAMED(LaerMessBrowser, "LAERMESSBROWSER", EntityBrowser)
#define KB_DEFINE_LAERMESS_WINDOW(Cls, name, Base)                      \
    KB_DEFINE_CLASS_NAMED(Cls, name, Base, KB_METHOD(Cls, firmaSelect), \
                          KB_METHOD(Cls, artTaetSelect))
KB_DEFINE_LAERMESS_WINDOW(LaerMessEdit, "LAERMESSEDIT", EntityEdit)
KB_DEFINE_LAERMESS_WINDOW(LaerMessAdd, "LAERMESSADD", EntityAdd)
KB_DEFINE_LAERMESS_WINDOW(LaerMessDuplicate, "LAERMESSDUPLICATE", EntityDuplicate)
KB_DEFINE_CLASS_NAMED(LaerMessPage1, "LAERMESSPAGE1", EntityPage,
                      KB_METHOD(LaerMessPage1, artTaetButton),
                      KB_METHOD(LaerMessPage1, artTaetSelect))
KB_DEFINE_CLASS_NAMED(LaerMessDokumente, "LAERMESSDOKUMENTE", EntityDocuments)

void registerLaerMessWindows() {
    registerEntityWindows<LaerMessBrowser, LaerMessEdit, LaerMessAdd, LaerMessDuplicate,
                          LaerMessPage1, LaerMessDokumente>();
}

}  // namespace kb::catalogues
