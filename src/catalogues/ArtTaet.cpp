// The kinds of activity: a typed code (upper case, unique, fixed once stored) with three
// descriptions on one form; the German and Italian ones can be taken from the functions
// recorded for the persons. Every save empties the application's activity-type lookup array,
// so that the noise measurements read the table again.
#include "appstate/EnhancedAppState.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/ActivityKinds.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/controls/LookupControl.h"
#include "ui/framework/WindowConventions.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kCode("ARTTAET"), kBeschrD("BESCHRD"), kBeschrI("BESCHRI");

// Writes to the record buffer and to the control, so that the two agree without waiting for the
// user to leave the field. Either may be missing; the other is still set.
void putText(EntityEdit& w, const Symbol& field, const std::string& text) {
    if (data::BufferServer* s = w.buffer()) s->fieldPut(Value(field), Value(text));
    if (gui::Control* c = w.control(field)) c->setValue(Value(text));
}

// The lookups of the two descriptions choose from the persons' functions.
void setUpDescriptionLookups(EntityEdit& w) {
    // The block runs long after this loop has ended, so it keeps its own copy of the field, while
    // the window is held by reference. It sends SELECTFUNKTION instead of calling the function, so
    // the choice goes through the window's method table.
    for (const Symbol& field : {kBeschrD, kBeschrI})
        if (auto* edit = dynamic_cast<ui::LookupSLE*>(w.control(field)))
            edit->setLookup(ui::makeBlock([&w, field](core::Args) {
                w.send("SELECTFUNKTION", {Value(field)});
                return Value();
            }));
}

}  // namespace

// What is filled depends on where the lookup was opened. From BESCHRD the chosen function replaces
// both the German and the Italian text; from BESCHRI only the Italian one changes and the German
// text stays. The result is false when nothing was chosen.
bool artTaetSelectFunktion(EntityEdit& w, const Symbol& field) {
    const std::vector<data::PersonFunction> functions = data::personFunctions();
    core::Array items;
    for (const data::PersonFunction& f : functions) items.push_back(Value(f.function));
    const int n = chooseItem(w, std::move(items), core::resString(1415, "Funktion wählen"), 1);
    if (n == 0) return false;
    // The choice counts from 1 and 0 means none, so item 3 is functions[2]. This holds because the
    // items were added in the order of the functions; sorting or filtering only one of the two
    // would pick the wrong person's function.
    const data::PersonFunction& chosen = functions[static_cast<size_t>(n) - 1];
    if (field == kBeschrD) putText(w, kBeschrD, chosen.function);
    putText(w, kBeschrI, chosen.italian);
    return true;
}

const EntityMember& artTaetMember() {
    static const EntityMember m = [] {
        EntityMember m;
        // The table has the same name as its key field, so one symbol serves for both.
        m.table = kCode;
        m.listCaption = {1378, "Art der Tätigkeit"};
        m.columns = {{{1378, "Art der Tätigkeit"}, "ARTTAET"},
                     {{1076, "Beschreibung in deutsch"}, "BESCHRD"},
                     {{1078, "Beschreibung in italienisch"}, "BESCHRI"},
                     {{1077, "Beschreibung in englisch"}, "BESCHRE"},
                     {{1229, "System"}, "SYSTEM"}};
        m.start = StartKind::RecordNumber;
        m.systemRows = true;
        m.editCaption = {1383, "Änderung Art Tätigkeit"};
        m.addCaption = {1384, "Tätigkeitsart anlegen"};
        m.labels = {{100, {1378, "Art der Tätigkeit"}},
                    {102, {1229, "System"}},
                    {103, {1076, "Beschreibung in deutsch"}},
                    {105, {1078, "Beschreibung in italienisch"}},
                    {107, {1077, "Beschreibung in englisch"}}};
        m.keyControls = {kCode};
        m.focusNew = kCode;
        m.focusStored = kBeschrD;
        // Only the German description is required; it may not be blank or consist of blanks. The
        // Italian and English ones may stay empty.
        m.editRules = [](EntityEdit& w) {
            if (!core::allTrim(w.controlText(kBeschrD)).empty()) return true;
            return w.refuse(1080, "Das Feld muss eingegeben werden!", kBeschrD);
        };
        // The code is checked among the rules for new records, apart from the description rule
        // above, because a stored row keeps its code.
        m.addRules = [](EntityEdit& w) { return typedKeyRules(w, kCode, "ARTTAET"); };
        m.addRulesFirst = true;
        // The copy starts with a blank code, since the code of its source is already taken and
        // codes must be unique.
        m.copyCleanup = [](dbserver::DbServer& s) { s.fieldPut(Value(kCode), Value(" ")); };
        m.setUpControls = setUpDescriptionLookups;
        // Only drops the array and loads nothing here.
        m.afterSave = [] { appstate::appState().aArtTaetArray.reset(); };
        return m;
    }();
    return m;
}

namespace {

// The edit, new-record and copy windows, each with the choice from the persons' functions.
#define KB_ARTTAET_WINDOW(Cls, Base)                                                             \
    class Cls : public Base {                                                                    \
        KB_OBJECT(Cls)                                                                           \
      public:                                                                                    \
        explicit Cls(core::Args args) : Base(args, artTaetMember()) {}                           \
        bool selectFunktion(const Symbol& field) { return artTaetSelectFunktion(*this, field); } \
    };

KB_ENTITY_CLASS(ArtTaetBrowser, EntityBrowser, artTaetMember)
KB_ARTTAET_WINDOW(ArtTaetEdit, EntityEdit)
KB_ARTTAET_WINDOW(ArtTaetAdd, EntityAdd)
KB_ARTTAET_WINDOW(ArtTaetDuplicate, EntityDuplicate)

}  // namespace

// The edit, new-record and copy windows must all offer selectFunktion in their method tables,
// because the lookups set up through the shared member reach it by message. The browser has no
// such lookups and needs no entry.
KB_DEFINE_CLASS_NAMED(ArtTaetBrowser, "ARTTAETBROWSER", EntityBrowser)
KB_DEFINE_CLASS_NAMED(ArtTaetEdit, "ARTTAETEDIT", EntityEdit,
                      KB_METHOD(ArtTaetEdit, selectFunktion))
KB_DEFINE_CLASS_NAMED(ArtTaetAdd, "ARTTAETADD", EntityAdd, KB_METHOD(ArtTaetAdd, selectFunktion))
KB_DEFINE_CLASS_NAMED(ArtTaetDuplicate, "ARTTAETDUPLICATE", EntityDuplicate,
                      KB_METHOD(ArtTaetDuplicate, selectFunktion))

void registerArtTaetWindows() {
    registerEntityWindows<ArtTaetBrowser, ArtTaetEdit, ArtTaetAdd, ArtTaetDuplicate>();
}

}  // namespace kb::catalogues
