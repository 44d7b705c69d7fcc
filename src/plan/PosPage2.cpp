/*
 * Couples the person number of each role with its name and phone fields, on a page that edits the
 * buffer of its owner's server. The table in roles() drives the look-up blocks, the locking and
 * most of the copying. Two paths end in takePerson: the choice dialog of searchPerson, and a typed
 * number checked by takeTypedPerson when its field loses the focus. Both open the person table
 * just for the call and change the plan's buffer through fieldPut, with no commit here.
 */
#include "plan/PosPage2.h"

#include "browse/ChoiceDialog.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "data/PlanRowFill.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/controls/LookupControl.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

// The coordinator's role also takes address fields and STNR, so takePerson tests for this symbol
// before it turns to the role table.
const Symbol kSichKoord("SICHKOORD");

// The captions the string table gives the labels (the template's own texts are replaced).
struct Label {
    // Control id on the page; an id that finds no control is skipped when the captions are set.
    int id;
    int stringId;
    const char* text;
};
const Label kLabels[] = {{100, 1409, "Arbeitgeber"},
                         {105, 1160, "Leiter der Dienststelle für Arbeitssicherheit"},
                         {110, 1216, "Sicherheitssprecher"},
                         {115, 1596, "Brandschutz-Beauftragter für die Baustelle"},
                         {120, 1597, "Erste-Hilfe-Beauftragter für die Baustelle"},
                         {125, 1064, "Baustellenleiter"},
                         {130, 1256, "Vorarbeiter"},
                         {136, 1215, "Sicherheitskoordinator"},
                         {140, 1225, "Strasse"},
                         {143, 1187, "PLZ-Ort"},
                         {146, 1317, "Steuernummer"}};

}  // namespace

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosPage2Form, "_POSPAGE2", ui::GeneralDataWindow)

PosPage2Form::PosPage2Form(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server)
    : ui::GeneralDataWindow(owner, Symbol("_POSPAGE2"), std::move(server), Placement::Page) {}

// The base class completes its part first, then each label that control() finds gets its text from
// the string table.
void PosPage2Form::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    for (const Label& l : kLabels)
        if (gui::Control* c = control(l.id)) c->setCaption(core::resString(l.stringId, l.text));
    setCaption(core::resString(1061, "Baustelle"));
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosPage2, "POSPAGE2", PosPage2Form, KB_METHOD(PosPage2, cancelButton),
                      KB_METHOD_FN(PosPage2, "SEARCHPERSON",
                                   [](PosPage2& p, const Symbol& role) { p.searchPerson(role); }))

PosPage2::PosPage2(core::Args args) : PosPage2(pageOwner(args)) {}

// The Args constructor ends here too, after pageOwner has picked the owner out of the arguments,
// so both ways take the server from the owner.
PosPage2::PosPage2(gui::Window* owner) : PosPage2Form(owner, ownerServer(owner)) {}

// Built on the first call and kept, so the reference stays valid. The order inside locked is a
// contract: takePerson writes the name to entry 0, the phone to entry 1 and the second phone to
// entry 2. A new role therefore needs at least three entries in that order.
const std::vector<PosPage2::Role>& PosPage2::roles() {
    static const std::vector<Role> all = {
        {"ARBEITGEBE", "NRARBEITGE", {"ARBEITGEBE", "ARBGEBTEL", "ARBGEBTEL2"}},
        {"LEITERSICH", "NRLEITERSI", {"LEITERSICH", "LEITERTEL", "LEITERTEL2"}},
        {"SICHERSPR", "NRSICHERSP", {"SICHERSPR", "SICHERTEL", "SICHERTEL2"}},
        {"BRANDSCHBE", "NRBRANDSCH", {"BRANDSCHBE", "BRANDSTEL", "BRANDSTEL2"}},
        {"ERSTHILFEB", "NRERSTHILF", {"ERSTHILFEB", "ERSTHTEL", "ERSTHTEL2"}},
        {"TECHLEIT", "NRTECHLEIT", {"TECHLEIT", "TECHLTEL", "TECHLTEL2"}},
        {"BAULEIT", "NRBAULEIT", {"BAULEIT", "BAULTEL", "BAULTEL2"}},
        {"SICHKOORD", "NRSK", {"SKNAME", "SKTEL", "SKTEL2", "SKPLZ", "SKORT", "SKSTR", "SKSTNR"}},
    };
    return all;
}

void PosPage2::completeCreation() {
    PosPage2Form::completeCreation();
    bindOkKey(*this);
    for (const Role& r : roles()) {
        auto* number = dynamic_cast<ui::LookupSLE*>(control(Symbol(r.number)));
        if (!number) continue;
        const Symbol role(r.symbol);
        // The block holds the page weakly: it does not keep the page alive, and a look-up after
        // the page is gone does nothing. The role symbol is captured by value because it ends with
        // the loop pass.
        std::weak_ptr<core::Object> self = weak_from_this();
        number->setLookup(ui::functionBlock([self, role](core::Args) {
            if (auto page = std::dynamic_pointer_cast<PosPage2>(self.lock()))
                page->searchPerson(role);
            return Value();
        }));
    }
    // A separate pass, because the loop above skips a role whose number control is not a
    // LookupSLE, while the lock rule applies to that role as well.
    for (const Role& r : roles()) applyLockRule(r);
}

// Without a number control the fields stay as they are, and null entries in the list are passed
// over, so callers may hand in controls the template lacks.
void PosPage2::checkEnabled(gui::Control* number, const std::vector<gui::Control*>& controls) {
    if (!number) return;
    // With 0 in the number control the name and phones can be typed freely; with 27, say, they are
    // disabled because they belong to person 27.
    const bool free = numberOfControl(*number) == 0;
    for (gui::Control* c : controls) {
        if (!c) continue;
        if (free)
            c->enable();
        else
            c->disable();
    }
}

void PosPage2::applyLockRule(const Role& role) {
    std::vector<gui::Control*> group;
    for (const char* f : role.locked) group.push_back(control(Symbol(f)));
    checkEnabled(control(Symbol(role.number)), group);
}

// Acts when a number field is left. The lock rule comes last, so it sees the number as it stands
// after a person was taken or refused. A typed 0 looks up nobody, but it unlocks the role's fields
// again.
void PosPage2::editFocusChange(gui::Control& c, bool gotFocus) {
    PosPage2Form::editFocusChange(c, gotFocus);
    if (gotFocus) return;
    for (const Role& r : roles()) {
        if (c.nameSym() != Symbol(r.number)) continue;
        // A typed number is taken as the choice takes that person.
        if (c.modified()) {
            // An unmodified field does not get here, so merely tabbing through a number does not
            // copy the register's present values over those in the plan.
            writeControl(c);
            if (numberOfControl(c) > 0) takeTypedPerson(c, Symbol(r.symbol));
        }
        applyLockRule(r);
    }
}

// Looks the number up under the same firm condition as the choice, so a number of another
// contractor's person is refused like one that does not exist.
void PosPage2::takeTypedPerson(gui::Control& number, const Symbol& role) {
    auto* pos = dynamic_cast<data::BufferServer*>(server());
    if (!pos) return;
    const double n = numberOfControl(number);
    auto personen = data::openTable<data::Personen>(true);
    ScopedClose closeLater(personen);
    // The order of the tests matters: the seek needs the PersonenNR order, and the comparison
    // after it makes sure that the record reached really carries the typed number. The firm is
    // read from that record last.
    const bool found =
        personen->used() && personen->setOrder(Value("PersonenNR")) &&
        personen->seek(Value(data::keyText(n, 10))) && numberField(*personen, "PERSONENNR") == n &&
        data::personOfferedTo(personen->fieldGet(Value("FIRMENNR")), numberField(*pos, "FIRMENNR"));
    if (found) {
        takePerson(*pos, *personen, role);
        return;
    }
    // The number stays as typed, to be corrected; the name and phones keep their values.
    std::string text =
        core::resString(1954, "Unter der Nummer %1 gibt es keine Person dieses Auftragnehmers!");
    // A text from the string table without %1 is shown unchanged; otherwise the number appears as
    // it was typed, without outer blanks.
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, core::allTrim(number.textValue()));
    core::errBox(Value(shared_from_this()), Value(text));
    // This runs while the focus is still leaving the field, so the focus is set back later instead
    // of at once.
    setFocusDelayed(&number);
}

// Nothing changes in the plan when the table cannot be used, nobody is on offer or the dialog does
// not end with result 1.
void PosPage2::searchPerson(const Symbol& role) {
    gui::Window* plan = planWindow();
    auto* pos = dynamic_cast<data::BufferServer*>(server());
    if (!pos) return;
    WaitPointer wait(plan);
    auto personen = data::openTable<data::Personen>(true);
    ScopedClose closeLater(personen);
    if (!personen->used()) return;
    const auto entries = data::rolePersonOffer(*personen, numberField(*pos, "FIRMENNR"));
    if (entries.empty()) return;
    core::Array items;
    for (const auto& e : entries)
        items.push_back(Value::array({Value(e.text), Value(static_cast<double>(e.recNo))}));
    auto dialog = gui::makeWindow<browse::ChoiceDialog>(plan, Value::array(items), Value(0));
    dialog->setCaption(core::resString(1184, "Personen"));
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return;
    // The selection is read as a position counted from 1, not as a record number: 3 means
    // entries[2]. Anything that is not a number becomes 0 and is refused by the range check.
    const Value chosen = dialog->selected();
    const int n = chosen.isNumber() ? static_cast<int>(chosen.asNumber()) : 0;
    if (n < 1 || n > static_cast<int>(entries.size())) return;
    if (!personen->goTo(entries[static_cast<size_t>(n - 1)].recNo) || personen->eof()) return;
    takePerson(*pos, *personen, role);
}

// personen must already stand on the chosen record; its current field values go into the plan's
// buffer.
void PosPage2::takePerson(data::BufferServer& pos, data::BufferServer& personen,
                          const Symbol& role) {
    auto put = [&](const char* field, const char* from) {
        pos.fieldPut(Value(field), personen.fieldGet(Value(from)));
    };
    if (role == kSichKoord) {
        put("NRSK", "PERSONENNR");
        put("SKNAME", "PNAME");
        put("SKSTR", "STR");
        put("SKPLZ", "PLZ");
        put("SKORT", "ORT");
        put("SKTEL", "TELEFON");
        put("SKTEL2", "TELEFON2");
        put("SKSTNR", "STNR");
        return;
    }
    // Role symbols are distinct, so one entry matches at most, and an unknown role writes nothing.
    for (const Role& r : roles()) {
        if (role != Symbol(r.symbol)) continue;
        put(r.number, "PERSONENNR");
        put(r.locked[0], "PNAME");
        put(r.locked[1], "TELEFON");
        put(r.locked[2], "TELEFON2");
    }
}

}  // namespace kb::plan
