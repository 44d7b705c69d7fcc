/*
 * Runs a dialog in which the user sorts a table's fields into two lists and sends the chosen ones
 * to a file, a sheet, a page or a printer. The vectors available_ and chosen_ hold the real state;
 * fillLists redraws both list boxes from them after each move, so a list box is read just for its
 * current entry. completeCreation fills the available side from the server and asks the owner
 * window to suspend its browser notification, which resumeOwner undoes when the dialog ends or
 * closes. File exports take their columns from columns(), while printButton walks chosen_ itself
 * and drives a printer object by method name.
 */
#include "browse/DataPrinterConfig.h"

#include "data/GeneralDbServer.h"
#include "files/HtmlFileSpec.h"
#include "files/SylkFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/TableName.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

// The controls that the methods look up have names here; completeCreation addresses the remaining
// ones by plain number in its text table.
constexpr int kCaption = 101, kFree = 103, kGroup = 104, kSelect = 105, kDeselect = 106,
              kChosen = 108, kFromKey = 110, kAllValues = 111, kToKey = 113, kMaxPages = 115;
// "<--" and the six outputs: enabled exactly while a field is chosen.
constexpr int kOutputs[] = {kDeselect, 116, 117, 118, 119, 120, 121};

// Null for a value that is no object or no window, so the dialog can be built without an owner;
// the code tests owner() before using it.
gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

// The wait pointer for the duration of an output.
struct WaitPointer {
    // The destructor sets the arrow again, so an output may return early at any point without
    // leaving the hourglass behind.
    explicit WaitPointer(gui::Window& w) : w_(w) { w_.setPointer(gui::POINTER_HOURGLASS); }
    ~WaitPointer() { w_.setPointer(gui::POINTER_ARROW); }
    gui::Window& w_;
};

}  // namespace

KB_DEFINE_CLASS_NAMED(DataPrinterConfigDialog, "DATAPRINTERCONFIGDIALOG", ui::GeneralDialogWindow,
                      KB_METHOD(DataPrinterConfigDialog, selectButton),
                      KB_METHOD(DataPrinterConfigDialog, deselectButton),
                      KB_METHOD(DataPrinterConfigDialog, selectFeld),
                      KB_METHOD(DataPrinterConfigDialog, deselectFeld),
                      KB_METHOD(DataPrinterConfigDialog, checkAlleWerte),
                      KB_METHOD(DataPrinterConfigDialog, createSelectedFieldArray),
                      KB_METHOD(DataPrinterConfigDialog, createDelimitedFile),
                      KB_METHOD(DataPrinterConfigDialog, exportButton),
                      KB_METHOD(DataPrinterConfigDialog, excelButton),
                      KB_METHOD(DataPrinterConfigDialog, exportHtml),
                      KB_METHOD(DataPrinterConfigDialog, showHtml),
                      KB_METHOD(DataPrinterConfigDialog, printButton),
                      KB_METHOD(DataPrinterConfigDialog, printButtonQuer),
                      KB_METHOD(DataPrinterConfigDialog, saveSettings),
                      KB_METHOD(DataPrinterConfigDialog, okButton),
                      KB_METHOD(DataPrinterConfigDialog, cancelButton),
                      KB_METHOD_FN(DataPrinterConfigDialog, "SHOW",
                                   [](DataPrinterConfigDialog& d, const Value& state) {
                                       // A state that is not a number falls back to the centred
                                       // display.
                                       d.show(state.isNumber() ? static_cast<int>(state.asNumber())
                                                               : gui::SHOW_CENTERED);
                                       return d.result();
                                   }))

DataPrinterConfigDialog::DataPrinterConfigDialog(core::Args args)
    : DataPrinterConfigDialog(
          windowOf(core::argAt(args, 0)),
          core::argAt(args, 1).isObject()
              ? std::dynamic_pointer_cast<dbserver::DbServer>(core::argAt(args, 1).asObject())
              : nullptr) {}

// The server may be null: completeCreation then leaves both lists empty, and createDelimitedFile,
// exportHtml and printButton return without output.
DataPrinterConfigDialog::DataPrinterConfigDialog(gui::Window* owner,
                                                 std::shared_ptr<dbserver::DbServer> server)
    : ui::GeneralDialogWindow(owner, Symbol("_DATAPRINTERCONFIGDIALOG")),
      server_(std::move(server)) {}

void DataPrinterConfigDialog::completeCreation() {
    ui::GeneralDialogWindow::completeCreation();
    // The frame is drawn behind the lists, which take the clicks.
    if (gui::Control* g = control(kGroup)) g->widget()->lower();
    // One row per control: its id, then the number and the text that are handed to resString
    // together.
    struct Text {
        int id;
        int textId;
        const char* text;
    };
    static const Text texts[] = {
        {100, 5275, "Überschrift"},
        {102, 5282, "Verfügbare Felder"},
        {kGroup, 5141, "Feld-Auswahl"},
        {107, 5164, "gewählte Felder"},
        {109, 5286, "von Schlüsselwert"},
        {kAllValues, 5443, "ohne Einschränkung"},
        {112, 5066, "bis Schlüssel-Wert"},
        {114, 5199, "max. Seiten zu drucken"},
        {116, 5013, "&Export"},
        {117, 5007, "&Druck"},
        {118, 5011, "Druck &Querformat"},
        {119, 5005, "Anzeige in E&xcel"},
        {120, 5472, "HTML exportieren"},
        {121, 5470, "HTML anzeigen"},
        {122, 5017, "&Schließen"},
    };
    // An id without a control in the dialog is passed over.
    for (const Text& t : texts)
        if (gui::Control* c = control(t.id)) c->setCaption(core::resString(t.textId, t.text));
    if (server_ && server_->used()) {
        // Fields count from 1. Each entry keeps the caption for display and the field name as its
        // key, and the list starts in the table's field order.
        for (int n = 1; n <= server_->fCount(); ++n)
            available_.emplace_back(server_->fieldInfo(Value(n)).caption, server_->fieldName(n));
        tableName_ = data::properCase(dbserver::tableSym(*server_).name());
    }
    // Zero for both positions leaves each list without a current entry.
    fillLists(0, 0);
    if (gui::Control* c = control(kCaption)) c->setCaption(tableName_);
    // Nothing is chosen yet, so the outputs start disabled; selectFeld enables them with the first
    // chosen field.
    enableOutputs(false);
    setCaption(core::resString(5195, "Listen-Definition") + ":" + tableName_);
    if (server_ && server_->used()) {
        const Value key = server_->orderInfo(38);
        // An answer that is not a string leaves the field empty, and printButton takes an empty
        // key as no lower bound.
        if (gui::Control* c = control(kFromKey))
            c->setCaption(key.isString() ? key.asString() : "");
    }
    if (auto* e = controlAs<gui::SingleLineEdit>(kMaxPages)) {
        // The picture allows three digits, so the page limit goes up to 999; it starts at 5.
        e->setPicture("999");
        e->setValue(Value(5));
    }
    if (auto* b = controlAs<gui::CheckBox>(kAllValues)) b->setChecked(true);
    // Brings the two key fields in line with the box just checked, so both start disabled.
    checkAlleWerte();
    if (gui::Window* o = owner(); o && o->respondsTo(Symbol("SUSPENDBROWSERNOTIFICATION"))) {
        o->send(Symbol("SUSPENDBROWSERNOTIFICATION"));
        // Remembers that the owner was really asked to suspend. An owner without that method gets
        // no matching reset later.
        ownerSuspended_ = true;
    }
}

// May be called more than once: endDialog and close both come here, and the flag is cleared before
// the message goes out, so the owner gets at most one reset for its suspend.
void DataPrinterConfigDialog::resumeOwner() {
    if (!ownerSuspended_) return;
    ownerSuspended_ = false;
    if (gui::Window* o = owner()) o->sendIfDefined(Symbol("RESETBROWSERNOTIFICATION"));
}

void DataPrinterConfigDialog::endDialog(int result) {
    resumeOwner();
    ui::GeneralDialogWindow::endDialog(result);
}

// Covers a close that does not come through endDialog, which would otherwise leave the owner
// suspended.
bool DataPrinterConfigDialog::close() {
    resumeOwner();
    return ui::GeneralDialogWindow::close();
}

std::string DataPrinterConfigDialog::heading() const {
    gui::Control* c = control(kCaption);
    return c ? core::rTrim(c->caption()) : std::string{};
}

// Both positions count from 1, and 0 sets no current entry. While filling_ is set,
// controlValueChanged ignores the lists; without it, setting the current entry here could count as
// a click and move a further field.
void DataPrinterConfigDialog::fillLists(int freeCurrent, int chosenCurrent) {
    filling_ = true;
    auto fill = [this](int id, const std::vector<Entry>& entries, int current) {
        auto* l = controlAs<gui::ListBox>(id);
        if (!l) return;
        l->deleteAll();
        // The field name travels as the item's value; selectFeld and deselectFeld read it back to
        // find the entry.
        for (const Entry& e : entries) l->addItem(e.first, Value(e.second));
        if (current > 0) l->setCurrentItemNo(current);
    };
    fill(kFree, available_, freeCurrent);
    fill(kChosen, chosen_, chosenCurrent);
    filling_ = false;
}

void DataPrinterConfigDialog::enableOutputs(bool on) {
    for (int id : kOutputs)
        if (gui::Control* c = control(id)) on ? c->enable() : c->disable();
}

void DataPrinterConfigDialog::controlValueChanged(gui::Control& c) {
    ui::GeneralDialogWindow::controlValueChanged(c);
    // The base has seen the change by now; just this dialog's own reactions are held back during a
    // refill.
    if (filling_) return;
    if (c.controlId() == kFree) selectFeld();
    if (c.controlId() == kChosen) deselectFeld();
    if (c.controlId() == kAllValues) checkAlleWerte();
}

void DataPrinterConfigDialog::selectButton() {
    selectFeld();
    // selectFeld has disabled the select button once the last field is gone, so the focus moves on
    // to the other list.
    if (available_.empty())
        if (gui::Control* c = control(kChosen)) c->setFocus();
}

void DataPrinterConfigDialog::deselectButton() {
    deselectFeld();
    // With no field chosen the deselect button is disabled, so the focus goes back to the
    // available fields.
    if (chosen_.empty())
        if (gui::Control* c = control(kFree)) c->setFocus();
}

namespace {
// Moves the current entry of `from` to the end of `to`; the position it had, 0 when none.
size_t moveEntry(std::vector<DataPrinterConfigDialog::Entry>& from,
                 std::vector<DataPrinterConfigDialog::Entry>& to, const std::string& name) {
    // Compares the field name rather than the caption, since two fields may share a caption. From
    // A, B, C the name B leaves A, C and returns 2.
    for (size_t i = 0; i < from.size(); ++i)
        if (from[i].second == name) {
            // The copy has to come before the erase, which destroys the entry at this place.
            to.push_back(from[i]);
            from.erase(from.begin() + static_cast<long>(i));
            return i + 1;
        }
    return 0;
}
// The entry that becomes current in the list an entry left: the one at its place when that is
// not among the last two, else the first.
int nextCurrent(size_t n, size_t left) {
    // Here left is the size after the move. Taking the second of five leaves 4, and 2 < 4 keeps
    // position 2, now held by the next entry; taking the fourth gives 4 < 4, which is false, so
    // the first becomes current.
    return n > 0 && n < left ? static_cast<int>(n) : 1;
}
}  // namespace

void DataPrinterConfigDialog::selectFeld() {
    auto* l = controlAs<gui::ListBox>(kFree);
    const Value name = l ? l->value() : Value();
    // No string value means that there is no entry to take, which is answered with a beep.
    if (!name.isString()) {
        core::msgBeep();
        return;
    }
    if (l->currentItemNo() <= 0 || name.asString().empty()) return;
    const size_t n = moveEntry(available_, chosen_, name.asString());
    // Both sizes are read after the move: the new entry is the last of the chosen ones and becomes
    // current there.
    fillLists(nextCurrent(n, available_.size()), static_cast<int>(chosen_.size()));
    if (available_.empty())
        if (gui::Control* c = control(kSelect)) c->disable();
    // A size of exactly 1 marks the step from none to one; for further fields the outputs are
    // enabled already.
    if (chosen_.size() == 1) enableOutputs(true);
}

// The mirror of selectFeld, but silent when there is nothing to move. The field goes to the end of
// the available list, not back to its old place in the table's order.
void DataPrinterConfigDialog::deselectFeld() {
    auto* l = controlAs<gui::ListBox>(kChosen);
    const Value name = l ? l->value() : Value();
    if (!name.isString() || l->currentItemNo() <= 0 || name.asString().empty()) return;
    const size_t n = moveEntry(chosen_, available_, name.asString());
    fillLists(static_cast<int>(available_.size()), nextCurrent(n, chosen_.size()));
    if (chosen_.empty()) enableOutputs(false);
    // One available field after the move means there was none before, so the select button was
    // disabled and has to come back.
    if (available_.size() == 1)
        if (gui::Control* c = control(kSelect)) c->enable();
}

void DataPrinterConfigDialog::checkAlleWerte() {
    auto* b = controlAs<gui::CheckBox>(kAllValues);
    // Without the check box the key fields count as usable and are enabled.
    const bool all = b && b->checked();
    for (int id : {kFromKey, kToKey})
        if (gui::Control* c = control(id)) all ? c->disable() : c->enable();
}

std::vector<ListColumn> DataPrinterConfigDialog::columns() const {
    std::vector<ListColumn> out;
    for (const Entry& e : chosen_) out.push_back({e.first, e.second});
    return out;
}

namespace {
// The file name takes the place of %1. The dialog must be held by a shared_ptr, because the box
// gets it through shared_from_this.
void cannotCreate(DataPrinterConfigDialog& dialog, const std::string& file) {
    core::errBox(
        Value(dialog.shared_from_this()),
        Value(core::parmSubst(core::resString(5175, "kann Datei %1 nicht erstellen!"), file)));
}
}  // namespace

// Reads the chosen fields from the record the server stands on, in column order; without a server
// the array is empty.
Value DataPrinterConfigDialog::createSelectedFieldArray() {
    core::Array values;
    if (server_)
        for (const Entry& e : chosen_) values.push_back(server_->fieldGet(Value(e.second)));
    return Value::array(std::move(values));
}

bool DataPrinterConfigDialog::createDelimitedFile(const std::string& file, bool spreadsheet) {
    if (!server_ || !server_->used()) return false;
    WaitPointer wait(*this);
    if (spreadsheet) {
        if (!exportSylk(*server_, columns(), file)) return true;
        files::SylkFileSpec sheet(file);
        sheet.execute();
        return true;
    }
    // The text export reports both outcomes to the user, a failure through cannotCreate and a
    // success through the box below.
    if (!exportDelimited(*server_, columns(), file)) {
        cannotCreate(*this, file);
        return false;
    }
    core::msgBox(
        Value(shared_from_this()), Value(core::resString(5076, "Datei-Export")),
        Value(core::parmSubst(core::resString(5081, "Die Export-Datei %1 wurde erstellt!"), file)));
    return true;
}

void DataPrinterConfigDialog::exportButton() {
    gui::FileDialogRequest r;
    r.owner = this;
    r.startName = "*.TXT";
    const std::string file = gui::saveFileDialog(r);
    // No name from the file dialog ends the export before anything is written.
    if (file.empty()) return;
    createDelimitedFile(file, false);
}

void DataPrinterConfigDialog::excelButton() {
    const std::string file = os::createTempFile(".SLK");
    if (file.empty()) return;
    createDelimitedFile(file, true);
}

void DataPrinterConfigDialog::exportHtml(bool show) {
    if (!server_ || !server_->used()) return;
    std::string file;
    if (show) {
        file = os::createTempFile(".htm");
    } else {
        gui::FileDialogRequest r;
        r.owner = this;
        r.startName = "*.htm";
        file = gui::saveFileDialog(r);
    }
    // Covers both branches: no temporary file could be had, or the file dialog gave no name.
    if (file.empty()) return;
    WaitPointer wait(*this);
    gui::Control* c = control(kCaption);
    // The title is the caption as typed, while heading() cuts the blanks at its end. The export
    // below is called as browse::exportHtml because the member function of the same name would
    // hide it.
    const std::string title = c ? c->caption() : std::string{};
    // A page that could not be written (a full disk, a folder gone) says so, as the text
    // export does, rather than ending without a word.
    if (!browse::exportHtml(*server_, columns(), file, heading(), title, os::currentUser(true))) {
        cannotCreate(*this, file);
        return;
    }
    if (show)
        os::openDocument(file, "open");
    else
        core::msgBox(Value(shared_from_this()), Value(core::resString(5471, "HTML-Export")),
                     Value(core::resString(5469, "Datei wurde geschrieben!")));
}

// Builds a printer by class name, hands it columns, page limit and key range, then starts it. The
// order counts: the settings are sent before START, and DESTROY comes last.
void DataPrinterConfigDialog::printButton(bool landscape) {
    if (!server_ || !server_->used() || chosen_.empty()) return;
    auto& reg = core::ClassRegistry::instance();
    const bool engine = reg.has(Symbol("VPEDATAPRINTER"));
    WaitPointer wait(*this);
    saveSettings();
    // The engine's printer takes all five values. For the other one the array is read from its
    // second element, so it gets nil, server, heading and landscape flag.
    Value printerArgs[] = {owner() ? Value(owner()->shared_from_this()) : Value(), Value(),
                           Value(server_), Value(heading()), Value(landscape)};
    // The program's own list printer takes no owner window.
    core::Args args = engine ? core::Args(printerArgs, 5) : core::Args(printerArgs + 1, 4);
    core::ObjectPtr printer = reg.create(Symbol(engine ? "VPEDATAPRINTER" : "DATAPRINTER"), args);
    if (!printer) return;
    const Symbol columnClass(engine ? "VPEDATAPRINTERCOLUMN" : "DATAPRINTERCOLUMN");
    for (const Entry& e : chosen_) {
        Value columnArgs[] = {Value(server_), Value(e.second)};
        // A column object that cannot be created is left out, and the list is printed with the
        // remaining ones.
        if (core::ObjectPtr col = reg.create(columnClass, core::Args(columnArgs, 2)))
            printer->send(Symbol("ADDCOLUMN"), {Value(col)});
    }
    const Value pages = controlAs<gui::SingleLineEdit>(kMaxPages)
                            ? controlAs<gui::SingleLineEdit>(kMaxPages)->value()
                            : Value();
    // The edit may give a number or text. Text goes through atof, so "12 " becomes 12, and blank
    // text becomes 0, which sends no limit.
    const double maxPages = pages.isNumber()   ? pages.asNumber()
                            : pages.isString() ? std::atof(pages.asString().c_str())
                                               : 0;
    if (maxPages > 0) printer->send(Symbol("MAXPAGES"), {Value(maxPages)});
    auto* all = controlAs<gui::CheckBox>(kAllValues);
    if (all && !all->checked()) {
        // Each end of the range stands alone: with "A" as the from-key and a blank to-key just
        // SCOPETOP is sent, and the upper end stays as it is.
        for (const auto& [id, method] :
             {std::pair{kFromKey, "SCOPETOP"}, {kToKey, "SCOPEBOTTOM"}}) {
            gui::Control* c = control(id);
            const std::string key = c ? core::rTrim(c->caption()) : std::string{};
            if (!key.empty()) printer->send(Symbol(method), {Value(key)});
        }
    }
    printer->send(Symbol("START"));
    // The preview belongs to the engine's printer; the other one gets no such message.
    if (engine) printer->send(Symbol("PREVIEW"));
    printer->send(Symbol("DESTROY"));
}

}  // namespace kb::browse
