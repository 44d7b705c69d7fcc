/*
 * Runs the printer setup dialog on a working copy of the settings. completeCreation loads one row
 * per printer into rows_, and the list and the detail fields are filled from there. modifyButton
 * opens the details of one row, and OK then takes the fields back into that row; with the details
 * closed, OK writes the rows and the default printer and ends the dialog. Cancel likewise closes
 * open details first, and otherwise ends without writing. A list item finds its row by a number
 * counted from 1, so rows_ must keep its order while the list shows it.
 */
#include "printing/PrinterSetupDialog.h"

#include "printing/PreviewDialog.h"
#include "printing/PrintSequenz.h"

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GuiRegistration.h"
#include "printing/EtikettenSetup.h"
#include "printing/PrinterChoiceDialog.h"
#include "printing/PrinterDialogSupport.h"
#include "printing/VonBisDatumDialog.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/EnhancedCombo.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

namespace {

const Symbol kColDrucker("DRUCKER");
const Symbol kColTyp("TYP");
const Symbol kColZeilen("ZEILEN");

// The type codes in the order the type combo lists them, with their texts.
std::vector<std::pair<std::string, Value>> typeChoices() {
    // The first part is the text shown, the second the code kept in the settings. showRow selects
    // by the code, so a stored word outside these six, such as "EPSON", shows no selection.
    return {{core::resString(2469, "Windows GDI"), Value("GDI")},
            {core::resString(2470, "Epson ESC/P - Canon"), Value("ESCP")},
            {core::resString(2471, "HP PCL/Laser"), Value("PCL")},
            {core::resString(2472, "IBM ProPrinter"), Value("IBM")},
            {core::resString(2473, "VPE (Virtual Print Engine)"), Value("VPE")},
            {core::resString(2474, "Generic Text"), Value("RAW")}};
}

// An empty or non-numeric field value becomes 0, which the settings read as "not set" or "none
// chosen".
int numberOf(const Value& v) {
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

}  // namespace

// ---- the form -----------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(PrinterSetupDialogForm, "_PRINTERSETUPDIALOG2", ui::GeneralDialogWindow)

PrinterSetupDialogForm::PrinterSetupDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_PRINTERSETUPDIALOG2"), true) {}

ui::EnhListView* PrinterSetupDialogForm::listView() const {
    return controlAs<ui::EnhListView>(kDrucker);
}

void PrinterSetupDialogForm::postInit() {
    setControlText(*this, 101, 2460, "&Drucker-Typ");
    setControlText(*this, 103, 2461, "Papier-Schacht");
    setControlDescription(*this, kSchacht, 2462, "Name des zu verwendenden Papier-Schachtes");
    setControlText(*this, 105, 2463, "Anzahl Zeilen");
    setControlText(*this, 107, 2464, "Anzahl Zeilen/Seite Querformat");
    setControlText(*this, 109, 2465, "Standard-Drucker");
    setControlText(*this, kOk, 5401, "&OK");
    setControlText(*this, kModify, 5002, "&Ändern");
    if (ui::EnhListView* lv = listView()) lv->setXlvStyle(ui::kLvsFullRowSelect, true);
    setCaption("");
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// ---- PRINTERSETUPDIALOG2 ------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(
    PrinterSetupDialog, "PRINTERSETUPDIALOG2", PrinterSetupDialogForm,
    KB_METHOD_FN(PrinterSetupDialog, "SHOW",
                 [](PrinterSetupDialog& d, const Value& state) {
                     return showModal(d, state, gui::SHOW_CENTERED);
                 }),
    KB_METHOD_FN(PrinterSetupDialog, "RESULT", [](PrinterSetupDialog& d) { return d.result(); }),
    KB_METHOD(PrinterSetupDialog, okButton), KB_METHOD(PrinterSetupDialog, cancelButton),
    KB_METHOD(PrinterSetupDialog, modifyButton), KB_METHOD(PrinterSetupDialog, fillDrucker),
    KB_METHOD(PrinterSetupDialog, fillSchacht), KB_METHOD(PrinterSetupDialog, enableDetails),
    KB_METHOD(PrinterSetupDialog, disableDetails), KB_METHOD(PrinterSetupDialog, endDialog),
    KB_METHOD_FN(PrinterSetupDialog, "LISTVIEWITEMCHANGED",
                 [](PrinterSetupDialog& d, const Value&, const Value& item) {
                     // The handlers work on the item alone; the first argument is not used.
                     d.listViewItemChanged(item);
                 }),
    KB_METHOD_FN(PrinterSetupDialog, "LISTVIEWMOUSEBUTTONDOWN",
                 [](PrinterSetupDialog& d, const Value&, const Value& item) {
                     d.listViewMouseButtonDown(item);
                 }),
    KB_METHOD_FN(PrinterSetupDialog, "LISTVIEWMOUSEBUTTONDOUBLECLICK",
                 [](PrinterSetupDialog& d, const Value&, const Value& item) {
                     d.listViewMouseButtonDoubleClick(item);
                 }))

PrinterSetupDialog::PrinterSetupDialog(core::Args args)
    : PrinterSetupDialog(windowArg(core::argAt(args, 0))) {}

PrinterSetupDialog::PrinterSetupDialog(gui::Window* owner) : PrinterSetupDialogForm(owner) {}

void PrinterSetupDialog::completeCreation() {
    // The base class goes first, because the steps below look up the dialog's controls.
    PrinterSetupDialogForm::completeCreation();
    if (auto* type = controlAs<gui::ComboBox>(kDruckerTyp)) type->fillUsing(typeChoices());
    if (ui::EnhListView* lv = listView()) {
        lv->addCol(kColDrucker, core::resString(2466, "Drucker"), Value(32));
        lv->addCol(kColTyp, core::resString(2467, "Drucker-Typ"), Value(10));
        lv->addCol(kColZeilen, core::resString(2468, "Zeilen"), Value(5), Value(Symbol("RIGHT")));
    }
    // One list serves both the rows and the default printer combo, so the two show the same
    // printers in the same order, from a single sync.
    const std::vector<std::string> entries = druckerArray();
    for (const std::string& e : entries) rows_.push_back({e, readPrinterSettings(e)});
    for (int id : {kZeilenSeite, kZeilenSeiteQuer})
        if (auto* edit = controlAs<gui::SingleLineEdit>(id)) {
            edit->setFieldType('N', 2);
            // Two digits limit the lines per page to 99.
            edit->setPicture("99");
            edit->setValue(Value(0));
        }
    // This has to be set before fillDrucker, which finds the row to select by it.
    standard_ = defaultPrinter();
    if (auto* combo = controlAs<gui::ComboBox>(kStandardDrucker)) {
        std::vector<std::pair<std::string, Value>> items;
        for (const std::string& e : entries) items.emplace_back(e, Value(e));
        combo->fillUsing(items);
        selectComboValue(*combo, Value(standard_));
    }
    disableDetails();
    fillDrucker();
}

void PrinterSetupDialog::fillDrucker() {
    ui::EnhListView* lv = listView();
    if (!lv) return;
    lv->deleteAll();
    int standardRow = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        gui::ListViewItem item;
        const int n = static_cast<int>(i) + 1;
        // The value of the first column carries the row number while its text shows the entry;
        // takeRowOf reads the number back. The first row has 1.
        item.setValue(kColDrucker, Value(n));
        item.setText(kColDrucker, r.entry);
        item.setText(kColTyp, r.settings.type);
        // A page length of 0 means not set and is shown as a blank cell.
        item.setText(kColZeilen, r.settings.pageLen ? std::to_string(r.settings.pageLen) : "");
        lv->addItem(item);
        if (r.entry == standard_) standardRow = n;
    }
    // When the default printer is not among the rows, the first row takes its place. With a single
    // row no selection is made here.
    if (standardRow == 0) standardRow = 1;
    if (rows_.size() > 1) lv->selectItemAt(standardRow - 1);
}

void PrinterSetupDialog::fillSchacht(const std::string& fullEntry, int bin) {
    auto* combo = controlAs<gui::ComboBox>(kSchacht);
    // The bins are fetched through the external lpoptions program, so a call can take noticeable
    // time. They are kept even when the template has no combo for them.
    bins_ = paperBins(fullEntry);
    if (!combo) return;
    std::vector<std::pair<std::string, Value>> items;
    for (const auto& [name, number] : bins_) items.emplace_back(name, Value(number));
    combo->fillUsing(items);
    // Bin 0 stands for none chosen and has no item, as the bins are numbered from 1.
    if (bin != 0) selectComboValue(*combo, Value(bin));
}

// Locking the list and the modify button while the details are open keeps current_ on the row
// being edited, since OK stores the fields into that row. The result is the new editing state:
// true here, false from disableDetails.
bool PrinterSetupDialog::enableDetails() {
    editing_ = true;
    for (int id : {kDruckerTyp, kZeilenSeite, kZeilenSeiteQuer}) enableControl(control(id), true);
    for (int id : {kSchacht, kModify, kDrucker}) enableControl(control(id), false);
    return true;
}

bool PrinterSetupDialog::disableDetails() {
    editing_ = false;
    for (int id : {kDruckerTyp, kZeilenSeite, kZeilenSeiteQuer, kSchacht})
        enableControl(control(id), false);
    for (int id : {kModify, kDrucker}) enableControl(control(id), true);
    return false;
}

// Makes the item's row the current one. For anything that is not a list item, or whose number lies
// outside 1 to the row count, it answers false and leaves current_ as it was, so callers may index
// rows_ with current_ - 1 after true.
bool PrinterSetupDialog::takeRowOf(const Value& item) {
    auto* i = item.isObject() ? dynamic_cast<gui::ListViewItem*>(item.asObject().get()) : nullptr;
    if (!i) return false;
    const int n = numberOf(i->getValue(kColDrucker));
    if (n < 1 || n > static_cast<int>(rows_.size())) return false;
    current_ = n;
    return true;
}

void PrinterSetupDialog::showRow(const Row& r) {
    if (auto* type = controlAs<gui::ComboBox>(kDruckerTyp))
        selectComboValue(*type, Value(r.settings.type));
    if (gui::Control* c = control(kZeilenSeite)) c->setValue(Value(r.settings.pageLen));
    if (gui::Control* c = control(kZeilenSeiteQuer))
        c->setValue(Value(r.settings.pageLenLandscape));
}

void PrinterSetupDialog::listViewItemChanged(const Value& item) {
    // The bins stay as they are: only Ändern asks the driver for them.
    if (takeRowOf(item)) showRow(rows_[static_cast<size_t>(current_ - 1)]);
}

void PrinterSetupDialog::listViewMouseButtonDown(const Value& item) {
    // Just notes the row; the fields are filled by listViewItemChanged or modifyButton.
    takeRowOf(item);
}

void PrinterSetupDialog::listViewMouseButtonDoubleClick(const Value& item) {
    // The test keeps a double click that hit no item from opening the details. modifyButton then
    // takes the row again from the list's own selection.
    if (takeRowOf(item)) modifyButton();
}

void PrinterSetupDialog::modifyButton() {
    // A second call while the details are open would load the row again and overwrite what the
    // user has typed.
    if (editing_) return;
    ui::EnhListView* lv = listView();
    const int selected = lv ? lv->selectedItem() : 0;
    // A beep answers both cases: nothing selected, and a selected item without a valid row.
    if (!selected || !takeRowOf(Value(core::ObjectPtr(lv->getItemAttributes(selected))))) {
        core::msgBeep(Value(-1));
        return;
    }
    // The reference points into rows_, so nothing called below may add or remove rows; endDialog,
    // which clears them, would leave it dangling.
    const Row& r = rows_[static_cast<size_t>(current_ - 1)];
    enableDetails();
    showRow(r);
    fillSchacht(r.entry, r.settings.paperSource);
}

void PrinterSetupDialog::okButton() {
    if (editing_) {
        if (current_ >= 1 && current_ <= static_cast<int>(rows_.size())) {
            // The fields go into the working row and not yet to WIN.INI; that takes another OK
            // with the details closed. They are read before fillDrucker, because selecting a row
            // there can bring listViewItemChanged to load other values into them.
            PrinterSettings& s = rows_[static_cast<size_t>(current_ - 1)].settings;
            const Value type = control(kDruckerTyp) ? control(kDruckerTyp)->value() : Value();
            s.type = type.isString() ? type.asString() : "";
            s.pageLen = numberOf(control(kZeilenSeite) ? control(kZeilenSeite)->value() : Value());
            s.paperSource = numberOf(control(kSchacht) ? control(kSchacht)->value() : Value());
            s.pageLenLandscape =
                numberOf(control(kZeilenSeiteQuer) ? control(kZeilenSeiteQuer)->value() : Value());
        }
        // The list is rebuilt to show the new type and page length. With several rows the default
        // printer's row is selected again, not the one just edited.
        fillDrucker();
        disableDetails();
        return;
    }
    // Unchanged rows are written too: a printer without stored settings gets type "GDI" and both
    // line counts as 0, after which druckerTyp answers GDI for it instead of RAW. This must come
    // before endDialog, which empties rows_.
    for (const Row& r : rows_) writePrinterSettings(r.entry, r.settings);
    const Value chosen = control(kStandardDrucker) ? control(kStandardDrucker)->value() : Value();
    standard_ = chosen.isString() ? chosen.asString() : "";
    saveDefaultPrinter(standard_);
    // The dialog's result is 1 after saving and 2 after Cancel.
    endDialog(1);
}

void PrinterSetupDialog::cancelButton() {
    if (editing_) {
        // The row needs no restoring, as edits reach it only through OK. The typed values stay in
        // the fields until showRow fills them again.
        disableDetails();
        return;
    }
    endDialog(2);
}

void PrinterSetupDialog::endDialog(int result) {
    // With no rows left, takeRowOf refuses every item, so a list event that arrives while the
    // dialog closes does nothing.
    rows_.clear();
    PrinterSetupDialogForm::endDialog(result);
}

void registerPrinterDialogClasses() {
    gui::registerGuiClasses();
    ui::registerControlClasses();
    static bool done = false;
    if (done) return;
    // Set before the calls below, so that a registration leading back here would not start over.
    // The two base registrations above run on each call, ahead of the dialogs that use their
    // controls.
    done = true;
    gui::registerWindowClass<PrinterSetupDialog>();
    registerPrinterChoiceClasses();
    registerVonBisDatumClasses();
    registerEtikettenClasses();
    registerPrintSequenzClasses();
    registerPreviewDialogClasses();
}

}  // namespace kb::printing
