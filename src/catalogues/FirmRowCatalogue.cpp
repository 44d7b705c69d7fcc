/*
 * Builds the common member description for catalogues whose rows belong to a firm category or to a
 * contractor firm, and keeps the two owner lookups in step with the row's SYSTEM mark.
 * firmRowMember turns a sheet into that description and hangs in the callbacks that fill the
 * lookups and settle the owner before the first write. A later change of the SYSTEM box travels
 * from the page to its owner window as BUTTONCLICK and ends in firmRowButtonClick. That function
 * reads the mark from the record, not from the box, so the record must hold the new value before
 * the click is sent on.
 */
#include "catalogues/FirmRowCatalogue.h"

#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "data/FirmOwnedRows.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kFirmKat("FIRMKAT"), kFirmenNr("FIRMENNR"), kSystem("SYSTEM"), kBeschrD("BESCHRD");

// Null when the window has no control of that name or when it is of another class; the callers
// rely on this and test for it.
browse::CbLookupSle* lookupEdit(EntityEdit& w, const Symbol& name) {
    return dynamic_cast<browse::CbLookupSle*>(w.control(name));
}

// The value list of a lookup and the control that shows the text of its key.
void fillLookup(EntityEdit& w, const Symbol& name, const appstate::ChoiceArray& choices,
                const char* display) {
    browse::CbLookupSle* edit = lookupEdit(w, name);
    if (!edit) return;
    core::Array list;
    // Each choice becomes a pair with the text first and the key second: text "Bau" with key "B"
    // gives {"Bau", "B"}.
    for (const auto& [text, key] : choices)
        list.push_back(Value::array(core::Array{Value(text), key}));
    edit->fillUsing(Value::array(std::move(list)));
    if (gui::Control* d = w.control(Symbol(display)))
        edit->setDisplayControl(Value(d->shared_from_this()));
}

// The edit and its "..." button together.
void setOpen(browse::CbLookupSle* edit, bool open) {
    // Callers pass the result of lookupEdit straight in, so a missing lookup is skipped here.
    if (!edit) return;
    if (open)
        edit->enable();
    else
        edit->disable();
}

// A System row belongs to a firm category, an own row to a contractor firm.
void openLookupsFor(EntityEdit& w, bool system) {
    // Exactly one of the two is opened and the other closed. Only the controls change; values
    // already in the record stay there.
    setOpen(lookupEdit(w, kFirmKat), system);
    setOpen(lookupEdit(w, kFirmenNr), !system);
}

// Anything but a logical true, including a value of another type, counts as an own row.
bool systemOf(data::BufferServer& row) {
    const Value v = row.fieldGet(Value(kSystem));
    return v.isLogical() && v.asLogical();
}

// The lookups, and a new row's presets by program type.
void setUpLookups(EntityEdit& w) {
    // Filling comes before the test for a new row, because stored rows need the value lists as
    // well.
    fillLookup(w, kFirmKat, appstate::appState().getFirmKatArray(), "FIRMKATBESCHR");
    fillLookup(w, kFirmenNr, appstate::appState().getFirmaArray(), "FNAME");
    data::BufferServer* row = w.buffer();
    // A stored row leaves here without presets and without any change to which lookups are open.
    if (!row || !row->appendPending()) return;
    if (appstate::isSystemVersion()) {
        // A new row becomes a System row; a copy keeps its source's mark.
        openLookupsFor(w, dynamic_cast<EntityDuplicate*>(&w) ? systemOf(*row) : true);
        return;
    }
    // Outside "S" every new row and every copy is an own row.
    const std::optional<data::OwnFirm> own = data::presetOwnRow(*row);
    browse::CbLookupSle* cat = lookupEdit(w, kFirmKat);
    browse::CbLookupSle* firm = lookupEdit(w, kFirmenNr);
    setOpen(cat, false);
    // The firm can be chosen only in the multi version; otherwise the preset firm stands.
    setOpen(firm, appstate::isMultiVersion());
    if (cat) {
        // The presets were made in the record, so the control has to be given the value from there
        // and told to show it.
        cat->setValue(row->fieldGet(Value(kFirmKat)));
        cat->display();
    }
    if (firm) {
        firm->setValue(row->fieldGet(Value(kFirmenNr)));
        firm->display();
    }
    // Without an own firm the name control is left as it is.
    if (gui::Control* name = own ? w.control(Symbol("FNAME")) : nullptr)
        name->setTextValue(own->name);
}

}  // namespace

// Returns a fresh description on each call; the catalogue keeps it, as gefStoffMember does in a
// static.
EntityMember firmRowMember(const FirmRowSheet& sheet) {
    const std::string table(sheet.table);
    EntityMember m;
    m.table = Symbol(table);
    m.listCaption = sheet.listCaption;
    m.columns = {{{1229, "System"}, "SYSTEM"},
                 {{1076, "Beschreibung in deutsch"}, "BESCHRD"},
                 {{1078, "Beschreibung in italienisch"}, "BESCHRI"},
                 {{1077, "Beschreibung in englisch"}, "BESCHRE"}};
    m.start = StartKind::RecordNumber;
    m.systemRows = true;
    m.editCaption = sheet.editCaption;
    m.addCaption = sheet.addCaption;
    m.labels = {{100, {1134, "Firmen-Kategorie"}}};
    // Both pages begin with the descriptions and the uses in the three languages.
    std::vector<FormLabel> labels = {
        {100, {1076, "Beschreibung in deutsch"}},  {102, {1078, "Beschreibung in italienisch"}},
        {104, {1077, "Beschreibung in englisch"}}, {106, {1385, "Verwendung deutsch"}},
        {108, {1391, "Verwendung italienisch"}},   {110, {1390, "Verwendung englisch"}}};
    // The sheet's labels continue the ids after 110: GEFSTOFF adds 112 and 114. This must happen
    // before the list is moved into the page.
    labels.insert(labels.end(), sheet.pageLabels.begin(), sheet.pageLabels.end());
    // For the table GEFSTOFF this gives "GEFSTOFFPAGE1", the name under which KB_FIRMROW_CATALOGUE
    // defines the page class. The two must stay equal.
    m.pages = {{Symbol(table + "PAGE1"), {1445, "Allgemeine Daten"}, std::move(labels), {}}};
    m.numbering = sheet.numbering;
    // The key field is taken from the numbering, so the documents hang on the same number that the
    // counter gives out.
    m.documents = DocumentsMember{Symbol(table + "DOKUMENTE"),
                                  sheet.documentKind,
                                  sheet.numbering.keyField,
                                  "FIRMENNR",
                                  sheet.documentQuestion,
                                  "FIRMKAT",
                                  true};
    m.setUpControls = setUpLookups;
    // Switching the lookups clears nothing, so a category or firm chosen before the mark was
    // changed can still be in the record; it is settled here, before the row is written.
    m.beforeFirstWrite = [](EntityEdit& w) {
        if (appstate::isSystemVersion() && w.buffer()) data::settleOwner(*w.buffer());
    };
    // May be an empty function, as in the sheet of GEFSTOFF.
    m.afterSave = sheet.afterSave;
    return m;
}

void firmRowButtonClick(EntityEdit& w, const Value& control) {
    auto* c = control.isObject() ? dynamic_cast<gui::Control*>(control.asObject().get()) : nullptr;
    // The order of the tests matters: the null test guards nameSym, and the buffer test guards the
    // dereference that follows.
    if (!c || c->nameSym() != kSystem || !appstate::isSystemVersion() || !w.buffer()) return;
    openLookupsFor(w, systemOf(*w.buffer()));
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(FirmRowPage, EntityPage)

void FirmRowPage::completeCreation() {
    EntityPage::completeCreation();
    if (!appstate::isSystemVersion())
        if (gui::Control* system = control(kSystem)) system->disable();
}

bool FirmRowPage::performValidations() {
    // Without a server there is no record to check, and the page passes.
    if (!server()) return true;
    const Value text = server()->fieldGet(Value(kBeschrD));
    // Blanks alone do not count as a description.
    if (text.isString() && !core::allTrim(text.asString()).empty()) return true;
    core::errBox(Value(shared_from_this()),
                 Value(core::resString(1080, "Das Feld muss eingegeben werden!")));
    if (gui::Control* c = control(kBeschrD)) setFocusDelayed(c);
    return false;
}

void FirmRowPage::controlValueChanged(gui::Control& c) {
    // The base class runs first, so that the record has the new value when the edit window reads
    // it.
    EntityPage::controlValueChanged(c);
    if (c.nameSym() != kSystem) return;
    // The click is sent by name, so the page need not know the class of its owner; a window
    // without BUTTONCLICK is passed over.
    if (gui::Window* edit = owner(); edit && edit->respondsTo("BUTTONCLICK"))
        edit->send("BUTTONCLICK", {Value(c.shared_from_this())});
}

}  // namespace kb::catalogues
