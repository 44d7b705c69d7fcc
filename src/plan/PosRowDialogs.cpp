/*
 * Runs the dialogs that edit one plan row, and the hazard choice that feeds one of them.
 * PosRowDialog carries the common course: postInit sets the texts that the derived class supplies
 * through labels() and captionText(), and okButton goes from the checks through saveData and
 * putHeldValues to the locked commit. PosArbDialog adds the machine list and the insertion of
 * hazard texts. What the user picks there waits in the dialog's controls or in chosenMaschinen_,
 * and reaches the row by way of okButton.
 */
#include "plan/PosRowDialogs.h"

#include "appstate/EnhancedAppState.h"
#include "browse/MachineChoice.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/MachineLists.h"
#include "data/PlanSectionFill.h"
#include "data/PlanTables.h"
#include "plan/PlanRegistration.h"
#include "plan/PosPage5N.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

// Each form class has the same name as the template its constructor passes on, such as
// "_POSARBDIALOG", and the dialog built on it has that name without the underscore. The dialog is
// the one to create by class name, because the form classes have no constructor taking core::Args.
KB_DEFINE_CLASS_NAMED(ArbAbLvChoiceDialog, "ARBABLVCHOICEDIALOG", browse::LvChoiceDialog,
                      KB_METHOD(ArbAbLvChoiceDialog, amAnfang))
KB_DEFINE_CLASS(PosRowDialog, ui::QzDataDialog, KB_METHOD(PosRowDialog, okButton),
                KB_METHOD(PosRowDialog, performValidations))
KB_DEFINE_CLASS_NAMED(PosArbDialogForm, "_POSARBDIALOG", PosRowDialog)
KB_DEFINE_CLASS_NAMED(PosArbDialog, "POSARBDIALOG", PosArbDialogForm,
                      KB_METHOD(PosArbDialog, fillMaschinen),
                      KB_METHOD(PosArbDialog, searchMaschinen),
                      KB_METHOD(PosArbDialog, searchGefahren))
KB_DEFINE_CLASS_NAMED(PosAllgDialogForm, "_POSALLGDIALOG", PosRowDialog)
KB_DEFINE_CLASS_NAMED(PosAllgDialog, "POSALLGDIALOG", PosAllgDialogForm)
KB_DEFINE_CLASS_NAMED(PosGefStDialogForm, "_POSGEFSTDIALOG", PosRowDialog)
KB_DEFINE_CLASS_NAMED(PosGefStDialog, "POSGEFSTDIALOG", PosGefStDialogForm)

namespace {

const Symbol kColBeschr("BESCHR"), kColZuordnung("ZUORDNUNG");

// Takes the second argument, after the owner. Anything that is not an object, or is an object of
// another kind, gives null, and the dialog then works without a row.
std::shared_ptr<dbserver::BindableServer> serverArgument(core::Args args) {
    const Value s = core::argAt(args, 1);
    return s.isObject() ? std::dynamic_pointer_cast<dbserver::BindableServer>(s.asObject())
                        : nullptr;
}

// A value that is not a string reads as empty text, so callers can test for empty() without
// looking at the field's type.
std::string trimmedField(data::BufferServer& s, const std::string& field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

void listStyle(ui::EnhListView& lv, bool checkBoxes) {
    lv.setXlvStyle(ui::kLvsGridLines, true);
    lv.setXlvStyle(ui::kLvsFullRowSelect, true);
    lv.setXlvStyle(ui::kLvsCheckBoxes, checkBoxes);
}

}  // namespace

// --- the hazard choice

ArbAbLvChoiceDialog::ArbAbLvChoiceDialog(core::Args args)
    : ArbAbLvChoiceDialog(pageOwner(args), core::argAt(args, 2)) {}

ArbAbLvChoiceDialog::ArbAbLvChoiceDialog(gui::Window* owner, const Value& multi)
    : browse::LvChoiceDialog(owner, multi, Value(true), Value(false)) {}

void ArbAbLvChoiceDialog::completeCreation() {
    browse::LvChoiceDialog::completeCreation();
    // The choice says what it offers; without a caption of its own its title would be the
    // program's name.
    setCaption(core::resString(1290, "Gefahren"));
    // Both buttons come from the base dialog and only get new captions. Both end with result 1, so
    // amAnfang() is the one thing that tells a caller which of them was used.
    if (gui::Control* ok = okControl()) ok->setCaption(core::resString(1634, "Hinten anfügen"));
    if (gui::Control* front = modifyControl())
        front->setCaption(core::resString(1636, "Vorne einfügen"));
}

void ArbAbLvChoiceDialog::modifyItem(const browse::LvItemPtr&) {
    // "Vorne einfügen" closes as OK does; when OK refuses (no item), the flag goes back.
    amAnfang_ = true;
    // The flag is set before this call, so it already holds when the dialog ends. Any result other
    // than 1 means the dialog was not confirmed, and a later OK must then append behind, not in
    // front.
    okButton();
    if (result() != 1) amAnfang_ = false;
}

// --- what the row dialogs share

PosRowDialog::PosRowDialog(gui::Window* owner, const char* templateName,
                           std::shared_ptr<dbserver::BindableServer> rows)
    : ui::QzDataDialog(owner, Symbol(templateName), std::move(rows), true), form_(templateName) {}

// The pointer is borrowed: boundServer() keeps the ownership. Null comes back without a server and
// also for a server that is not a BufferServer, so callers have to test it.
data::BufferServer* PosRowDialog::rows() const {
    return dynamic_cast<data::BufferServer*>(boundServer().get());
}

// Takes the caption and label texts from the derived class by virtual call. A label id with no
// control in the template is passed over, and the id inside captionText() is not used at all.
void PosRowDialog::postInit() {
    ui::QzDataDialog::postInit();
    const Label c = captionText();
    const std::string caption = core::resString(c.stringId, c.text);
    setCaption(caption);
    setHyperLabel({form_, caption, "", ""});
    for (const Label& l : labels())
        if (gui::Control* label = control(l.id))
            label->setCaption(core::resString(l.stringId, l.text));
    // Only OK and Cancel get a tip; other controls leave the loop body through continue. The hyper
    // label takes the caption the button has at this moment, so a caption changed later would not
    // show up in it.
    for (gui::Control* b : getControls()) {
        const Symbol name = b->nameSym();
        std::string tip;
        if (name == Symbol("OKBUTTON"))
            tip =
                core::resString(2491, "Speichern der Änderungen und Schließen des Fensters (F12)");
        else if (name == Symbol("CANCELBUTTON"))
            tip = core::resString(2492,
                                  "Schließen des Fensters, ohne die Änderungen zu speichern (Esc)");
        else
            continue;
        b->setHyperLabel({name, b->caption(), tip, ""});
    }
    escKeyClose(Value(true));
}

// With no server bound there are no fields to check against, and the entries pass.
bool PosRowDialog::performValidations() {
    const auto& row = boundServer();
    return !row || entriesPass(*row);
}

// The focus goes to the OK button first, so the field being edited has lost it before the entries
// are checked. Checks come before saveData, so a refused entry puts nothing into the row.
void PosRowDialog::okButton() {
    for (gui::Control* c : getControls())
        if (c->nameSym() == Symbol("OKBUTTON")) c->setFocus();
    if (!performValidations()) return;
    saveData();
    data::BufferServer* row = rows();
    // Without a BufferServer there is no record lock to take and no commit to wait for, so the
    // dialog ends with 1 straight after saveData.
    if (!row) {
        endDialog(1);
        return;
    }
    // Has to stand between saveData and the commit: values held outside the controls are then
    // written under the same lock as the other fields. After the commit they would miss it.
    putHeldValues();
    // Ends only once the row is written; a refused lock or commit keeps what the user typed.
    if (commitLockedRow(this, *row))
        endDialog(1);
    else if (data::droppedAfterDeletion(row))
        endDialog(0);
}

// --- the work section

PosArbDialogForm::PosArbDialogForm(gui::Window* owner,
                                   std::shared_ptr<dbserver::BindableServer> rows)
    : PosRowDialog(owner, "_POSARBDIALOG", std::move(rows)) {}

// Each entry is a control id, a string table id and the default text. {104, 1481,
// "Arbeits-Beginn"} gives control 104 the text of string 1481, with the German words as default.
// The ids left out belong to controls without a label text here, for example 112, which is
// kBeschr.
std::vector<PosRowDialog::Label> PosArbDialogForm::labels() const {
    return {{100, 1484, "Nummer"},           {102, 1483, "Name Abschnitt"},
            {104, 1481, "Arbeits-Beginn"},   {106, 1482, "Arbeits-Ende"},
            {108, 1479, "Anz. Mitarbeiter"}, {110, 1144, "Gefahr für Dritte"},
            {111, 1071, "Beschreibung"},     {113, 1167, "Maschinen/Anlagen"},
            {117, 1069, "Bemerkung"},        {119, 1141, "Gefährdung"},
            {122, 1210, "Schutzmassnahmen"}};
}

void PosArbDialogForm::postInit() {
    PosRowDialog::postInit();
    // Controls 105 and 107 follow the labels for start (104) and end (106) of the work. The cast
    // skips them if the template has another kind of control there.
    for (int id : {105, 107})
        if (auto* date = dynamic_cast<gui::SingleLineEdit*>(control(id))) {
            date->setOverwrite(gui::SingleLineEdit::kOverwriteAlways);
            date->setFocusSelect(2);
        }
    if (auto* lv = dynamic_cast<ui::EnhListView*>(control(kMaschinenList))) listStyle(*lv, false);
}

PosArbDialog::PosArbDialog(core::Args args) : PosArbDialog(pageOwner(args), serverArgument(args)) {}

PosArbDialog::PosArbDialog(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> rows)
    : PosArbDialogForm(owner, std::move(rows)) {}

void PosArbDialog::completeCreation() {
    PosArbDialogForm::completeCreation();
    data::BufferServer* row = rows();
    gui::Control* text = control(kMaschinen);
    auto* lv = dynamic_cast<ui::EnhListView*>(control(kMaschinenList));
    // The mode is settled once, while the dialog is created. Text typed or machines chosen later
    // do not switch it. A row with any text in MASCHINEN keeps the text field, even with document
    // management on.
    lMaschinenListe_ = row && appstate::appState().lMitDokumentVerwaltung &&
                       trimmedField(*row, "MASCHINEN").empty();
    if (lMaschinenListe_ && text && lv) {
        lv->setSize(text->size());
        lv->setOrigin(text->origin());
        text->hide();
        browse::addMachineColumns(*lv);
        fillMaschinen();
        return;
    }
    // Also reached when the row qualifies for the list but one of the two controls is absent, so
    // the flag is taken back and machineListMode() agrees with what is on screen. The search
    // button is hidden too, and the text takes the width of the description field.
    lMaschinenListe_ = false;
    if (lv) lv->hide();
    if (gui::Control* search = control(kSearchMaschinen)) search->hide();
    gui::Control* beschr = control(kBeschr);
    if (text && beschr) text->setSize({beschr->size().width, text->size().height});
}

// The optional separates "nothing confirmed yet" from "confirmed with an empty list": a confirmed
// choice wins over the row's MASCHINENM even when its text is empty.
std::string PosArbDialog::maschinenM() const {
    if (chosenMaschinen_) return *chosenMaschinen_;
    data::BufferServer* row = rows();
    return row ? trimmedField(*row, "MASCHINENM") : std::string();
}

// Rebuilds the list view from scratch, so it can be called again after each choice without
// doubling entries. If symBeschr is not set, the descriptions come from BESCHRD.
void PosArbDialog::fillMaschinen() {
    auto* lv = dynamic_cast<ui::EnhListView*>(control(kMaschinenList));
    if (!lv) return;
    lv->deleteAll();
    const std::string beschr = appstate::appState().symBeschr.name().empty()
                                   ? std::string("BESCHRD")
                                   : appstate::appState().symBeschr.name();
    const auto machines = data::listedMachines(maschinenM(), beschr);
    if (machines) browse::showMachines(*lv, *machines);
}

// Any language other than "I" is offered in "D". The offer starts from maschinenM(), so a second
// search builds on the choice confirmed before and not on the stored row. Leaving the choice
// without OK changes nothing.
void PosArbDialog::searchMaschinen() {
    const std::string lang = appstate::appState().cLanguage == "I" ? "I" : "D";
    const auto offer = data::machineOffer(std::nullopt, maschinenM(), lang);
    if (!offer) return;
    auto choice = browse::machineChoice(this, *offer);
    choice->show(gui::SHOW_CENTERED);
    if (choice->result() != 1) return;
    const std::vector<double> numbers = browse::tickedMachines(*choice);
    chosenMaschinen_ = data::machineList(numbers);
    fillMaschinen();
}

// Climbs from the dialog's owner through the owners above it and returns the first data::Pos
// server found on a data window. Windows with other servers on the way, such as a page on its own
// row server, are passed over.
data::Pos* PosArbDialog::planServer() const {
    for (gui::Window* w = owner(); w; w = w->owner())
        if (auto* dw = dynamic_cast<gui::DataWindow*>(w))
            if (auto* pos = dynamic_cast<data::Pos*>(dw->serverPtr().get())) return pos;
    return nullptr;
}

// Returns true once a hazard was confirmed, false when none was offered or the choice was left.
// The texts go only into the dialog's controls, so Cancel in the dialog still discards them.
bool PosArbDialog::searchGefahren() {
    data::Pos* plan = planServer();
    const std::string spr = plan ? trimmedField(*plan, "SPR") : std::string();
    auto gefahr = data::openTable<data::Gefahr>(true);
    // The table must stay open past the choice, because the chosen record's texts are read only
    // after it ends. The guard closes it on each of the returns below.
    ScopedClose closeLater(gefahr);
    std::shared_ptr<ArbAbLvChoiceDialog> choice;
    {
        WaitPointer wait(this);
        std::vector<data::HazardEntry> entries;
        // A table that could not be used and a dialog without a plan server both leave the entries
        // empty, and so end in the same message as a catalogue with nothing to offer.
        if (gefahr->used() && plan) entries = data::hazardOffer(*gefahr, *plan, spr);
        if (entries.empty()) {
            core::errBox(Value(shared_from_this()),
                         Value(core::resString(1635, "Keine Gefahren vorhanden!")));
            return false;
        }
        choice = gui::makeWindow<ArbAbLvChoiceDialog>(this);
        choice->addCol(kColZuordnung, core::resString(1261, "Zuordnung"));
        choice->addCol(kColBeschr, core::resString(1071, "Beschreibung"));
        const int width = owner() ? owner()->canvasArea().extent.width : size().width;
        choice->setDialogSize({width, 400});
        for (const auto& e : entries) {
            auto item = std::make_shared<gui::ListViewItem>();
            item->setText(kColZuordnung, e.zuordnung);
            // The record number travels as the value behind the visible ZUORDNUNG text and is read
            // back from the same column below. A double holds every 32-bit number exactly.
            item->setValue(kColZuordnung, Value(static_cast<double>(e.recNo)));
            item->setText(kColBeschr, e.beschr);
            choice->addItem(item);
        }
        choice->autoSize();
    }
    choice->show(gui::SHOW_CENTERED);
    const browse::LvItemPtr chosen = choice->selectedItem();
    if (choice->result() != 1 || !chosen) return false;
    const Value rec = chosen->getValue(kColZuordnung);
    // The choice was confirmed but its record cannot be reached, so the result is still true while
    // both controls keep their text.
    if (!rec.isNumber() || !gefahr->goTo(static_cast<uint32_t>(rec.asNumber())) || gefahr->eof())
        return true;
    const bool front = choice->amAnfang();
    // Hazard text and protective measures come from the same record and go to the same end of
    // their controls, so the two stay in step.
    const std::pair<int, std::string> texts[] = {{kGefahr, gefahr->arbAbBeschr(Value(spr))},
                                                 {kSchutzM, gefahr->arbAbSchutzM(Value(spr))}};
    for (const auto& [id, added] : texts)
        if (gui::Control* c = control(id))
            c->setTextValue(data::joinHazardText(c->textValue(), added, front));
    return true;
}

void PosArbDialog::putHeldValues() {
    // Without a confirmed choice MASCHINENM is not touched, so an OK that only changed other
    // fields leaves the stored list alone.
    if (chosenMaschinen_ && rows()) rows()->fieldPut(Value("MASCHINENM"), Value(*chosenMaschinen_));
}

// --- the general hazard and the substance

PosAllgDialogForm::PosAllgDialogForm(gui::Window* owner,
                                     std::shared_ptr<dbserver::BindableServer> rows)
    : PosRowDialog(owner, "_POSALLGDIALOG", std::move(rows)) {}

std::vector<PosRowDialog::Label> PosAllgDialogForm::labels() const {
    return {{100, 1484, "Nummer"},
            {102, 1071, "Beschreibung"},
            {104, 1210, "Schutzmassnahmen"},
            {106, 1069, "Bemerkung"}};
}

PosAllgDialog::PosAllgDialog(core::Args args)
    : PosAllgDialogForm(pageOwner(args), serverArgument(args)) {}

PosGefStDialogForm::PosGefStDialogForm(gui::Window* owner,
                                       std::shared_ptr<dbserver::BindableServer> rows)
    : PosRowDialog(owner, "_POSGEFSTDIALOG", std::move(rows)) {}

std::vector<PosRowDialog::Label> PosGefStDialogForm::labels() const {
    return {{100, 1484, "Nummer"}, {102, 1071, "Beschreibung"}, {104, 1493, "Verwendung"}};
}

PosGefStDialog::PosGefStDialog(core::Args args)
    : PosGefStDialogForm(pageOwner(args), serverArgument(args)) {}

// PosRowDialog and the form classes are left out, as they serve only as bases. PosRowDialog could
// not be created anyway, since labels() and captionText() are pure virtual.
void registerPlanRowClasses() {
    gui::registerWindowClass<ArbAbLvChoiceDialog>();
    gui::registerWindowClass<PosArbDialog>();
    gui::registerWindowClass<PosAllgDialog>();
    gui::registerWindowClass<PosGefStDialog>();
    gui::registerWindowClass<PosPage5N>();
}

}  // namespace kb::plan
