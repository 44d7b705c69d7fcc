// The person groups: list, edit and new-record windows on one form (no copy, no documents);
// the number is drawn by the table's own commit. A group belongs to a contractor (0: none),
// and its members are persons of that firm or of none.
#include <cmath>

#include "appstate/EnhancedAppState.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/MasterTables.h"
#include "masterdata/ChoiceLists.h"
#include "masterdata/GroupWindows.h"
#include "masterdata/MasterDataRegistration.h"
#include "platform/core/StringFunctions.h"
#include "ui/controls/LookupControl.h"
#include "ui/framework/WindowConventions.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using core::Symbol;
using core::Value;

namespace {

const Symbol kFirmenNr("FIRMENNR"), kFName("FNAME");

}  // namespace

const GroupKind& personGrKind() {
    static const GroupKind k{"PNAME",
                             {1593, "Name Mitarbeiter"},
                             data::personMembers,
                             {1632, "Personen auswählen"},
                             {{"PNAME", {1593, "Name Mitarbeiter"}, 100}},
                             [](EntityEdit& w, const std::string& inhalt) {
                                 // The firm the form shows, saved or not, as a whole number.
                                 const double firm =
                                     std::trunc(data::textValue(w.controlText(kFirmenNr)));
                                 return data::personOffer(firm, inhalt);
                             }};
    return k;
}

namespace {

// The contractor into the record and the form, its name beside it.
void putFirm(EntityEdit& w, dbserver::DbServer& firm) {
    const Value nr = firm.fieldGet(Value(kFirmenNr));
    if (data::BufferServer* s = w.buffer()) s->fieldPut(Value(kFirmenNr), nr);
    if (gui::Control* c = w.control(kFirmenNr)) c->setValue(nr);
    if (gui::Control* c = w.control(kFName)) c->setTextValue(core::rTrim(textOf(firm, "FNAME")));
}

// SEARCHFIRMA: every firm by name, a tab and place; the chosen one becomes the contractor.
bool searchGroupFirm(EntityEdit& w) {
    gui::Window* owner = w.owner();
    gui::Window& over = owner ? *owner : static_cast<gui::Window&>(w);
    catalogues::WaitPointer wait(over);
    const std::vector<ChoiceRow> rows = firmChoices();
    if (rows.empty()) return false;
    const int n = catalogues::chooseItem(over, choiceItems(rows));
    if (n == 0 || w.destroyed()) return false;
    auto firms = data::openTable<data::Firma>(true);
    if (!firms->used()) return false;
    const bool found = firms->goTo(rows[n - 1].record) && !firms->eof();
    if (found) putFirm(w, *firms);
    firms->close();
    return found;
}

void setUpPersonGrControls(EntityEdit& w) {
    if (gui::Control* name = w.control(kFName)) name->disable();
    if (auto* nr = dynamic_cast<ui::LookupSLE*>(w.control(kFirmenNr))) {
        nr->setLookup(ui::makeBlock([&w](core::Args) { return w.send(Symbol("SEARCHFIRMA")); }));
        // DISABLE by name, so that the lookup button goes with it.
        if (appstate::isEinzelVersion()) nr->send("DISABLE");
    }
    // Type "E": a new group belongs to the one own firm, the first of the firm table.
    data::BufferServer* s = w.buffer();
    if (s && s->appendPending() && appstate::isEinzelVersion()) {
        auto firms = data::openTable<data::Firma>(true);
        if (firms->used()) {
            firms->goTop();
            if (!firms->eof()) putFirm(w, *firms);
            firms->close();
        }
    }
    setUpGroupControls(w, personGrKind());
}

}  // namespace

const EntityMember& personGrMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("PERSONGR");
        m.listCaption = {1629, "Personen-Gruppen"};
        m.columns = {{{1628, "Auftragnehmer"}, "FIRMENNR"},
                     {{1071, "Beschreibung"}, "BESCHR", true, 400}};
        m.start = catalogues::StartKind::Key;
        m.editCaption = {1630, "Gruppierung Personen ändern"};
        m.addCaption = {1631, "Gruppierung Personen anlegen"};
        m.labels = {{100, {1056, "Auftragnehmer"}},
                    {103, {1540, "Beschreibung deutsch"}},
                    {105, {1478, "Beschreibung italienisch"}},
                    {107, {1541, "Beschreibung englisch"}},
                    {111, {1543, "Zuordnungen"}}};
        m.focusNew = kFirmenNr;
        m.focusStored = Symbol("BESCHRD");
        m.setUpControls = setUpPersonGrControls;
        return m;
    }();
    return m;
}

namespace {

KB_ENTITY_CLASS(PersonGrBrowser, ::kb::catalogues::EntityBrowser, personGrMember)
KB_GROUP_WINDOW(
    PersonGrEdit, ::kb::catalogues::EntityEdit, personGrMember, personGrKind,
    bool searchFirma() { return searchGroupFirm(*this); })
KB_GROUP_WINDOW(
    PersonGrAdd, ::kb::catalogues::EntityAdd, personGrMember, personGrKind,
    bool searchFirma() { return searchGroupFirm(*this); })

}  // namespace

KB_DEFINE_CLASS_NAMED(PersonGrBrowser, "PERSONGRBROWSER", catalogues::EntityBrowser)
KB_DEFINE_CLASS_NAMED(PersonGrEdit, "PERSONGREDIT", catalogues::EntityEdit,
                      KB_METHOD(PersonGrEdit, fillData), KB_METHOD(PersonGrEdit, modifyButton),
                      KB_METHOD(PersonGrEdit, searchFirma))
KB_DEFINE_CLASS_NAMED(PersonGrAdd, "PERSONGRADD", catalogues::EntityAdd,
                      KB_METHOD(PersonGrAdd, fillData), KB_METHOD(PersonGrAdd, modifyButton),
                      KB_METHOD(PersonGrAdd, searchFirma))

void registerPersonGrWindows() {
    catalogues::registerEntityWindows<PersonGrBrowser, PersonGrEdit, PersonGrAdd>();
}

}  // namespace kb::masterdata
