/*
 * Asks the user for a from date and a to date, in a plain form and in a print form that adds a
 * lookup value, a printer, option boxes and a choice of print, view or export. Callers configure a
 * dialog through the string-named methods, show it, then read the results back. Typed input lives
 * in the controls until an accepting button copies it into the fields that the getters return, and
 * only then ends the dialog with 1. In the print form the setters also mark which optional rows
 * are used, so they have to run before INI values are restored and before the first show hides the
 * unused rows.
 */
#include "printing/VonBisDatumDialog.h"

#include "browse/CbLookupSle.h"
#include "files/IniFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "printing/PrinterChoiceDialog.h"
#include "printing/PrinterDialogSupport.h"
#include "ui/controls/DateFunction.h"

namespace kb::printing {

using core::Date;
using core::Symbol;
using core::Value;

namespace {

// The date edits type over their text, keep the caret where a click puts it, and take the
// picture of the date format; scrollMode is 2 on the from-date edit, or on both.
void prepareDateEdit(gui::Window& w, int id, bool scrollMode) {
    // An id that names no single-line edit is passed over, so the callers need no test of their
    // own.
    if (auto* edit = w.controlAs<gui::SingleLineEdit>(id)) {
        edit->setOverwrite(gui::SingleLineEdit::kOverwriteAlways);
        edit->setFocusSelect(2);
        if (scrollMode) edit->setScrollMode(2);
        edit->setPicture(ui::getDatePicture());
    }
}

// Reads what the edit holds now, not the stored field. A missing control or a value that is no
// date gives a default-constructed Date, so the callers get a Date in every case.
Date dateIn(const gui::Window& w, int id) {
    const gui::Control* c = w.control(id);
    const Value v = c ? c->value() : Value();
    return v.isDate() ? v.asDate() : Date();
}

// Text that is no string leaves the caption as it was, which lets a caller pass NIL for a label it
// does not want to change.
void setCaptionText(gui::Window& w, int id, const Value& text) {
    if (gui::Control* c = w.control(id); c && text.isString()) c->setCaption(text.asString());
}

// Keeps field and edit in step: both take the date, or neither does when the value is no date. The
// field is set even if the control is missing, so the getter still answers with the new date.
void setDateFrom(gui::Window& w, int id, const Value& d, Date& field) {
    if (!d.isDate()) return;
    field = d.asDate();
    if (gui::Control* c = w.control(id)) c->setValue(d);
}

}  // namespace

// ---- VONBISDATUMDIALOG --------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(VonBisDatumDialogForm, "_VONBISDATUMDIALOG", ui::GeneralDialogWindow)

VonBisDatumDialogForm::VonBisDatumDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_VonBisDatumDialog"), true) {}

// Label texts and edit settings are applied before the base class runs its own postInit, which
// stays the last step.
void VonBisDatumDialogForm::postInit() {
    setControlText(*this, 100, 2480, "von Datum");
    setControlText(*this, 102, 2481, "bis Datum");
    for (int id : {kVonDatum, kBisDatum}) prepareDateEdit(*this, id, id == kVonDatum);
    setCaption("");
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// The property entries pair a getter with a setter. The getters return the fields and not the
// controls, so a date typed by the user shows up in VONDATUM or BISDATUM only after okButton has
// run.
KB_DEFINE_CLASS_NAMED(
    VonBisDatumDialog, "VONBISDATUMDIALOG", VonBisDatumDialogForm,
    KB_METHOD_FN(VonBisDatumDialog, "SHOW",
                 [](VonBisDatumDialog& d, const Value& state) {
                     return showModal(d, state, gui::SHOW_NORMAL);
                 }),
    KB_METHOD_FN(VonBisDatumDialog, "RESULT", [](VonBisDatumDialog& d) { return d.result(); }),
    KB_METHOD_FN(VonBisDatumDialog, "VONDATUM",
                 [](VonBisDatumDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.vonDatum()); },
                         [&](const Value& v) { d.setVonDatum(v); });
                 }),
    KB_METHOD_FN(VonBisDatumDialog, "BISDATUM",
                 [](VonBisDatumDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.bisDatum()); },
                         [&](const Value& v) { d.setBisDatum(v); });
                 }),
    KB_METHOD_FN(VonBisDatumDialog, "OPTION",
                 [](VonBisDatumDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.option()); },
                         [&](const Value& v) { d.setOption(v); });
                 }),
    KB_METHOD_FN(VonBisDatumDialog, "VONDATUMTEXT",
                 [](VonBisDatumDialog& d, const Value& t) { d.setVonDatumText(t); }),
    KB_METHOD_FN(VonBisDatumDialog, "BISDATUMTEXT",
                 [](VonBisDatumDialog& d, const Value& t) { d.setBisDatumText(t); }),
    KB_METHOD_FN(VonBisDatumDialog, "OPTIONTEXT",
                 [](VonBisDatumDialog& d, const Value& t) { d.setOptionText(t); }),
    KB_METHOD(VonBisDatumDialog, okButton))

VonBisDatumDialog::VonBisDatumDialog(core::Args args)
    : VonBisDatumDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1),
                        core::argAt(args, 2)) {}

// The dates are only kept here; completeCreation applies them, because setting them writes to the
// edits as well.
VonBisDatumDialog::VonBisDatumDialog(gui::Window* owner, const Value& von, const Value& bis)
    : VonBisDatumDialogForm(owner), vonArg_(von), bisArg_(bis) {}

// The base call comes first because the lines after it work on the controls. An argument that is
// no date is replaced by a default: ui::bom of today for the from date, today for the to date.
void VonBisDatumDialog::completeCreation() {
    VonBisDatumDialogForm::completeCreation();
    setVonDatum(vonArg_.isDate() ? vonArg_ : Value(ui::bom(Date::today())));
    setBisDatum(bisArg_.isDate() ? bisArg_ : Value(Date::today()));
    // The option box stays hidden until setOptionText gives it a caption, so a caller without an
    // option has nothing to do.
    showControl(control(kOption), false);
}

void VonBisDatumDialog::setVonDatum(const Value& d) {
    setDateFrom(*this, kVonDatum, d, von_);
}

void VonBisDatumDialog::setBisDatum(const Value& d) {
    setDateFrom(*this, kBisDatum, d, bis_);
}

void VonBisDatumDialog::setVonDatumText(const Value& text) {
    setCaptionText(*this, 100, text);
}

void VonBisDatumDialog::setBisDatumText(const Value& text) {
    setCaptionText(*this, 102, text);
}

// A valid text both labels the box and makes it visible; anything else leaves it hidden.
void VonBisDatumDialog::setOptionText(const Value& text) {
    if (gui::Control* c = control(kOption); c && text.isString()) {
        c->setCaption(text.asString());
        c->show();
    }
}

// Sets the box only. option() keeps its old answer until okButton reads the box back.
void VonBisDatumDialog::setOption(const Value& on) {
    if (gui::Control* c = control(kOption); c && on.isLogical()) c->setValue(on);
}

// The focus moves to the button before the values are read, so an edit that still had it loses it
// first. The three fields are filled before endDialog, because the caller reads them once the
// dialog is over.
void VonBisDatumDialog::okButton() {
    if (gui::Control* ok = control(kOk)) ok->setFocus();
    von_ = dateIn(*this, kVonDatum);
    bis_ = dateIn(*this, kBisDatum);
    option_ = isTrue(control(kOption) ? control(kOption)->value() : Value());
    endDialog(1);
}

// ---- VONBISDATUMDRUCKDIALOG ---------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(VonBisDatumDruckDialogForm, "_VONBISDATUMDRUCKDIALOG",
                      ui::GeneralDialogWindow)

VonBisDatumDruckDialogForm::VonBisDatumDruckDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_VonBisDatumDruckDialog"), true) {}

// Null when the control is missing or is of another class; the callers test for it.
PrinterChoiceCombo* VonBisDatumDruckDialogForm::printerCombo() const {
    return controlAs<PrinterChoiceCombo>(kDrucker);
}

browse::CbLookupSle* VonBisDatumDruckDialogForm::choiceEdit() const {
    return controlAs<browse::CbLookupSle>(kChoice);
}

// Both date edits get scroll mode 2 here, unlike in the plain form, where only the from date has
// it.
void VonBisDatumDruckDialogForm::postInit() {
    setControlText(*this, kScVonDatum, 2480, "von Datum");
    setControlText(*this, kScBisDatum, 2481, "bis Datum");
    setControlText(*this, kScChoice, 5426, "Auswählen");
    setControlText(*this, kScPrinter, 2475, "&Drucker");
    setControlDescription(*this, kDrucker, 2476, "Name, Anschluß und Treiber des Druckers");
    setControlText(*this, kOk, 2478, "&Drucken");
    setControlText(*this, kView, 2479, "&Anzeigen");
    setControlText(*this, kExport, 2482, "Exportieren");
    for (int id : {kVonDatum, kBisDatum}) prepareDateEdit(*this, id, true);
    setCaption("");
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// Makes the two entries for one option row. The suffix is joined to the names as a string literal:
// (1, "") gives OPTION and OPTIONTEXT, (2, "2") gives OPTION2 and OPTION2TEXT. The number n counts
// from 1, as option, setOption and setOptionText expect.
#define KB_DRUCK_OPTION_METHODS(n, suffix)                            \
    KB_METHOD_FN(VonBisDatumDruckDialog, "OPTION" suffix,             \
                 [](VonBisDatumDruckDialog& d, core::Args a) {        \
                     return property(                                 \
                         a, [&] { return Value(d.option(n)); },       \
                         [&](const Value& v) { d.setOption(n, v); }); \
                 }),                                                  \
        KB_METHOD_FN(VonBisDatumDruckDialog, "OPTION" suffix "TEXT",  \
                     [](VonBisDatumDruckDialog& d, const Value& t) { d.setOptionText(n, t); })

// VIEW, PRINT and EXPORTDATA tell the caller which button ended the dialog. PRINT is just the
// opposite of VIEW, so it is also true after an export or a cancel; RESULT and EXPORTDATA have to
// be looked at to tell these apart.
KB_DEFINE_CLASS_NAMED(
    VonBisDatumDruckDialog, "VONBISDATUMDRUCKDIALOG", VonBisDatumDruckDialogForm,
    KB_METHOD_FN(VonBisDatumDruckDialog, "SHOW",
                 [](VonBisDatumDruckDialog& d, const Value& state) {
                     return showModal(d, state, gui::SHOW_NORMAL);
                 }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "RESULT",
                 [](VonBisDatumDruckDialog& d) { return d.result(); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "VONDATUMTEXT",
                 [](VonBisDatumDruckDialog& d, const Value& t) { d.setVonDatumText(t); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "VONDATUM",
                 [](VonBisDatumDruckDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.vonDatum()); },
                         [&](const Value& v) { d.setVonDatum(v); });
                 }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "BISDATUM",
                 [](VonBisDatumDruckDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.bisDatum()); },
                         [&](const Value& v) { d.setBisDatum(v); });
                 }),
    KB_METHOD(VonBisDatumDruckDialog, vonDatumDisable),
    KB_METHOD(VonBisDatumDruckDialog, bisDatumDisable),
    KB_METHOD(VonBisDatumDruckDialog, bisDatumHide),
    KB_METHOD_FN(VonBisDatumDruckDialog, "FORCEVONDATUM",
                 [](VonBisDatumDruckDialog& d, const Value& on) { d.setForceVonDatum(on); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "FORCEBISDATUM",
                 [](VonBisDatumDruckDialog& d, const Value& on) { d.setForceBisDatum(on); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "FORCECHOICE",
                 [](VonBisDatumDruckDialog& d, const Value& on) { d.setForceChoice(on); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "CHOICETEXT",
                 [](VonBisDatumDruckDialog& d, const Value& t) { d.setChoiceText(t); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "CHOICEPICTURE",
                 [](VonBisDatumDruckDialog& d, const Value& p) { d.setChoicePicture(p); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "CHOICE",
                 [](VonBisDatumDruckDialog& d, core::Args a) {
                     return property(
                         a, [&] { return d.choice(); }, [&](const Value& v) { d.setChoice(v); });
                 }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "FILLUSING",
                 [](VonBisDatumDruckDialog& d, core::Args a) { d.fillUsing(a); }),
    KB_DRUCK_OPTION_METHODS(1, ""), KB_DRUCK_OPTION_METHODS(2, "2"),
    KB_DRUCK_OPTION_METHODS(3, "3"), KB_DRUCK_OPTION_METHODS(4, "4"),
    KB_METHOD_FN(VonBisDatumDruckDialog, "PRINTER",
                 [](VonBisDatumDruckDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.printer()); },
                         [&](const Value& v) { d.setPrinter(v); });
                 }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "VIEWENABLE",
                 [](VonBisDatumDruckDialog& d, const Value& on) { d.viewEnable(on); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "ENABLEEXPORT",
                 [](VonBisDatumDruckDialog& d, const Value& on) { return d.enableExport(on); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "RESTOREFROMINI",
                 [](VonBisDatumDruckDialog& d, const Value& ini, const Value& section) {
                     // An object of another class, or no object, becomes a null pointer, and a
                     // section that is no string becomes empty. Either one turns restoring and
                     // later saving off.
                     d.restoreFromIni(
                         ini.isObject()
                             ? std::dynamic_pointer_cast<files::IniFileSpec>(ini.asObject())
                             : nullptr,
                         section.isString() ? section.asString() : "");
                 }),
    KB_METHOD(VonBisDatumDruckDialog, saveToIni), KB_METHOD(VonBisDatumDruckDialog, setup),
    KB_METHOD(VonBisDatumDruckDialog, okButton), KB_METHOD(VonBisDatumDruckDialog, viewButton),
    KB_METHOD(VonBisDatumDruckDialog, exportButton),
    KB_METHOD_FN(VonBisDatumDruckDialog, "VIEW",
                 [](VonBisDatumDruckDialog& d) { return d.view(); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "PRINT",
                 [](VonBisDatumDruckDialog& d) { return d.printChosen(); }),
    KB_METHOD_FN(VonBisDatumDruckDialog, "EXPORTDATA",
                 [](VonBisDatumDruckDialog& d) { return d.exportData(); }))

#undef KB_DRUCK_OPTION_METHODS

VonBisDatumDruckDialog::VonBisDatumDruckDialog(core::Args args)
    : VonBisDatumDruckDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1),
                             core::argAt(args, 2)) {}

VonBisDatumDruckDialog::VonBisDatumDruckDialog(gui::Window* owner, const Value& von,
                                               const Value& bis)
    : VonBisDatumDruckDialogForm(owner), vonArg_(von), bisArg_(bis) {}

// No default dates here: an argument that is no date leaves edit and field untouched. Viewing
// starts disabled and exporting hidden, until the caller asks for them with viewEnable and
// enableExport.
void VonBisDatumDruckDialog::completeCreation() {
    VonBisDatumDruckDialogForm::completeCreation();
    setVonDatum(vonArg_);
    setBisDatum(bisArg_);
    enableControl(control(kView), false);
    showControl(control(kExport), false);
}

void VonBisDatumDruckDialog::setVonDatumText(const Value& text) {
    setCaptionText(*this, kScVonDatum, text);
}

void VonBisDatumDruckDialog::setVonDatum(const Value& d) {
    setDateFrom(*this, kVonDatum, d, von_);
}

void VonBisDatumDruckDialog::setBisDatum(const Value& d) {
    setDateFrom(*this, kBisDatum, d, bis_);
}

// Blocks input only. The edit keeps its value, which is still checked, saved and returned like a
// typed one.
void VonBisDatumDruckDialog::vonDatumDisable() {
    enableControl(control(kVonDatum), false);
}

void VonBisDatumDruckDialog::bisDatumDisable() {
    enableControl(control(kBisDatum), false);
}

// Hides the edit together with its label. The hidden edit is still read by saveToIni and
// takeValues, so a date set by the caller stays in effect.
void VonBisDatumDruckDialog::bisDatumHide() {
    for (int id : {kBisDatum, kScBisDatum}) showControl(control(id), false);
}

// The three force flags make an input compulsory; the button methods test them. A value that is
// not logical leaves the flag as it is.
void VonBisDatumDruckDialog::setForceVonDatum(const Value& on) {
    if (on.isLogical()) forceVon_ = on.asLogical();
}

void VonBisDatumDruckDialog::setForceBisDatum(const Value& on) {
    if (on.isLogical()) forceBis_ = on.asLogical();
}

void VonBisDatumDruckDialog::setForceChoice(const Value& on) {
    if (on.isLogical()) forceChoice_ = on.asLogical();
}

// Marks the choice row as used even if the text is no string, so that setup leaves it visible.
// Nothing shows the row again later, hence this call has to come before setup.
void VonBisDatumDruckDialog::setChoiceText(const Value& text) {
    choiceUsed_ = true;
    setCaptionText(*this, kScChoice, text);
}

void VonBisDatumDruckDialog::setChoicePicture(const Value& picture) {
    choiceUsed_ = true;
    if (auto* edit = controlAs<gui::SingleLineEdit>(kChoice); edit && picture.isString())
        edit->setPicture(picture.asString());
}

// Fills the edit only; choice() returns the value after takeValues has copied it.
void VonBisDatumDruckDialog::setChoice(const Value& v) {
    choiceUsed_ = true;
    if (gui::Control* c = control(kChoice)) c->setValue(v);
}

// Hands six arguments to the lookup edit but does not mark the choice row as used. One of the
// other choice setters has to be called too, or setup hides the row.
void VonBisDatumDruckDialog::fillUsing(core::Args a) {
    if (browse::CbLookupSle* edit = choiceEdit())
        edit->fillUsing(core::argAt(a, 0), core::argAt(a, 1), core::argAt(a, 2), core::argAt(a, 3),
                        core::argAt(a, 4), core::argAt(a, 5));
}

// The boxes have consecutive ids, while the arrays count from 0: n = 2 is control 108 + 2 - 1 =
// 109 and optionUsed_[1]. The number is not checked, so it must be 1 to 4.
void VonBisDatumDruckDialog::setOptionText(int n, const Value& text) {
    optionUsed_[n - 1] = true;
    setCaptionText(*this, kOption + n - 1, text);
}

// The row counts as used before the value is tested, so even a value that is not logical keeps it
// visible. A logical one goes to both the field and the box.
void VonBisDatumDruckDialog::setOption(int n, const Value& on) {
    optionUsed_[n - 1] = true;
    if (!on.isLogical()) return;
    options_[n - 1] = on.asLogical();
    if (gui::Control* c = optionBox(n)) c->setValue(on);
}

// printer_ takes the entry that the combo reports back, not the value passed in. An empty entry
// leaves the former printer in place.
void VonBisDatumDruckDialog::setPrinter(const Value& v) {
    const std::string entry = printerCombo() ? printerCombo()->selectInstalled(v) : "";
    if (!entry.empty()) printer_ = entry;
}

void VonBisDatumDruckDialog::viewEnable(const Value& on) {
    if (on.isLogical()) enableControl(control(kView), on.asLogical());
}

// Lays out the button row and returns the state applied; a call without a logical value means
// true. If one of the six controls is missing, nothing is moved.
bool VonBisDatumDruckDialog::enableExport(const Value& on) {
    const bool enable = !on.isLogical() || on.asLogical();
    gui::Control* label = control(kScPrinter);
    gui::Control* combo = control(kDrucker);
    gui::Control* print = control(kOk);
    gui::Control* view = control(kView);
    gui::Control* exp = control(kExport);
    gui::Control* cancel = control(kCancel);
    if (!label || !combo || !print || !view || !exp || !cancel) return enable;
    // The row runs from the printer label's left edge to the printer combo's right edge.
    const int left = label->origin().x;
    const int right = combo->origin().x + combo->size().width;
    const int y = print->origin().y;
    const int w = print->size().width;
    // The print button sits flush left and the cancel button flush right, by its own width. The
    // buttons between them are spaced as if each were as wide as the print button.
    print->setOrigin({left, y});
    cancel->setOrigin({right - cancel->size().width, y});
    exp->show();
    if (enable) {
        // Four buttons leave three gaps. With left 10, right 410 and w 80, the gap is (400 - 320)
        // / 3 = 26, which puts the view button at 116 and the export button at 222. The remainder
        // of the division widens the last gap.
        const int gap = (right - left - 4 * w) / 3;
        view->setOrigin({left + w + gap, y});
        exp->setOrigin({left + 2 * (w + gap), y});
    } else {
        // Exportieren stays where the template puts it, above Abbrechen.
        const int gap = (right - left - 3 * w) / 2;
        // Three buttons leave two gaps: with the same numbers (400 - 240) / 2 = 80, so the view
        // button goes to 170.
        view->setOrigin({left + w + gap, y});
    }
    return enable;
}

Date VonBisDatumDruckDialog::editDate(int id) const {
    return dateIn(*this, id);
}

// An empty string stands for no printer chosen, also when the combo is missing; okButton relies on
// this.
std::string VonBisDatumDruckDialog::comboPrinter() const {
    const Value v = printerCombo() ? printerCombo()->value() : Value();
    return v.isString() ? v.asString() : "";
}

// File and section are remembered first, because saveToIni writes back to the same place.
// Restoring changes the controls and not the result fields, which are filled when a button accepts
// the input.
void VonBisDatumDruckDialog::restoreFromIni(const std::shared_ptr<files::IniFileSpec>& ini,
                                            const std::string& section) {
    ini_ = ini;
    section_ = section;
    if (!ini_ || section_.empty()) return;
    // The current value of each control is passed as the default for its key, so dates set by the
    // caller beforehand serve as the fallback. The int() makes the pair hold a plain int instead
    // of the enum type.
    for (const auto& [id, key] : {std::pair{int(kVonDatum), "VonDatum"}, {kBisDatum, "BisDatum"}})
        if (gui::Control* c = control(id))
            c->setValue(Value(ini_->getDate(section_, key, Value(editDate(id)))));
    // Only rows already marked as used are read, so the option setters must be called before this
    // method. The same holds for the choice below, which must also hold a string at this point.
    for (int n = 1; n <= 4; ++n)
        if (gui::Control* c = optionBox(n); c && optionUsed_[n - 1])
            c->setValue(Value(
                ini_->getLogic(section_, "Option" + std::to_string(n), Value(isTrue(c->value())))));
    if (gui::Control* c = control(kChoice); c && choiceUsed_ && c->value().isString())
        c->setValue(Value(ini_->getString(section_, "Choice", c->value())));
    if (PrinterChoiceCombo* combo = printerCombo())
        selectComboValue(*combo,
                         Value(ini_->getString(section_, "Drucker", Value(comboPrinter()))));
}

// Does nothing unless restoreFromIni was given a file and a section. It reads the controls
// directly, so it may run before takeValues, and it uses the same keys and the same conditions as
// the restore.
void VonBisDatumDruckDialog::saveToIni() {
    if (!ini_ || section_.empty()) return;
    ini_->writeDate(section_, "VonDatum", editDate(kVonDatum));
    ini_->writeDate(section_, "BisDatum", editDate(kBisDatum));
    for (int n = 1; n <= 4; ++n)
        if (gui::Control* c = optionBox(n); c && optionUsed_[n - 1])
            ini_->writeLogic(section_, "Option" + std::to_string(n), isTrue(c->value()));
    if (gui::Control* c = control(kChoice); c && choiceUsed_ && c->value().isString())
        ini_->writeString(section_, "Choice", c->value().asString());
    ini_->writeString(section_, "Drucker", comboPrinter());
}

// Hides the choice row and the option rows that no setter has touched. A row first used after this
// point stays hidden.
void VonBisDatumDruckDialog::setup() {
    if (!choiceUsed_)
        for (int id : {kScChoice, kChoice}) showControl(control(id), false);
    for (int n = 1; n <= 4; ++n)
        if (!optionUsed_[n - 1]) showControl(optionBox(n), false);
    setUp_ = true;
}

// Runs setup before the window appears, unless the caller has already done so. The flag keeps a
// second show from repeating it.
void VonBisDatumDruckDialog::show(int showState) {
    if (!setUp_) setup();
    VonBisDatumDruckDialogForm::show(showState);
}

// The result is always false, so that a check can end with this call, as choiceOk does. The button
// methods ignore it and return by themselves, leaving the dialog open.
bool VonBisDatumDruckDialog::refuse(int focusId) {
    core::msgBeep();
    if (gui::Control* c = control(focusId)) c->setFocus();
    return false;
}

// The lookup is asked only if a choice is compulsory and the edit exists; in the other cases the
// choice passes untested.
bool VonBisDatumDruckDialog::choiceOk() {
    browse::CbLookupSle* edit = choiceEdit();
    if (!forceChoice_ || !edit || edit->checkLink(Value(false))) return true;
    return refuse(kChoice);
}

// Copies the controls into the fields that the getters return, so it must run before endDialog.
// Boxes of unused options are read as well. The printer is not included; each button method stores
// it itself.
void VonBisDatumDruckDialog::takeValues() {
    for (int n = 1; n <= 4; ++n)
        if (gui::Control* c = optionBox(n)) options_[n - 1] = isTrue(c->value());
    von_ = editDate(kVonDatum);
    bis_ = editDate(kBisDatum);
    if (gui::Control* c = control(kChoice)) choice_ = c->value();
}

// Checks first and changes fields only when all checks have passed, so a refused press leaves
// view_ false and the INI section unwritten. No printer is needed for viewing.
void VonBisDatumDruckDialog::viewButton() {
    if (gui::Control* c = control(kView)) c->setFocus();
    if (!choiceOk()) return;
    const Date von = editDate(kVonDatum);
    const Date bis = editDate(kBisDatum);
    if (forceVon_ && von.empty()) {
        refuse(kVonDatum);
        return;
    }
    if (forceBis_ && bis.empty()) {
        refuse(kBisDatum);
        return;
    }
    // The order of the dates matters only if both are compulsory, and by now neither is empty.
    // From 10 March to 1 March is refused with the focus on the to date; the same day twice
    // passes, since bis < von is then false.
    if (forceVon_ && forceBis_ && bis < von) {
        refuse(kBisDatum);
        return;
    }
    saveToIni();
    view_ = true;
    printer_ = comboPrinter();
    takeValues();
    endDialog(1);
}

// Printing needs a printer, so an empty combo is refused before the choice is looked at. view_ and
// export_ stay false, which is how the caller recognises a print.
void VonBisDatumDruckDialog::okButton() {
    if (gui::Control* c = control(kOk)) c->setFocus();
    if (comboPrinter().empty()) {
        refuse(kDrucker);
        return;
    }
    if (!choiceOk()) return;
    printer_ = comboPrinter();
    saveToIni();
    takeValues();
    endDialog(1);
}

// Does not insist on a printer; an empty entry is stored as it is. export_ is set only once the
// choice has passed, and view_ is left alone.
void VonBisDatumDruckDialog::exportButton() {
    if (gui::Control* c = control(kOk)) c->setFocus();
    if (!choiceOk()) return;
    printer_ = comboPrinter();
    saveToIni();
    takeValues();
    export_ = true;
    endDialog(1);
}

// Only the two complete dialogs are registered; the form classes serve as their bases.
void registerVonBisDatumClasses() {
    gui::registerWindowClass<VonBisDatumDialog>();
    gui::registerWindowClass<VonBisDatumDruckDialog>();
}

}  // namespace kb::printing
