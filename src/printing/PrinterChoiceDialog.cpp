/*
 * Asks for a printer and, as the caller wishes, a number of copies, a lookup value and up to four
 * options, then ends for printing or viewing. The constructor only keeps its arguments;
 * completeCreation applies them and hides the optional controls, which the setters bring back one
 * by one. Callers therefore configure the dialog after its creation and before showing it. Both
 * buttons copy the control contents into members before ending with the same result 1, and view_
 * tells them apart. The copies edit and the spinner hold the same number and are kept in step by
 * hand.
 */
#include "printing/PrinterChoiceDialog.h"

#include <QComboBox>

#include "browse/CbLookupSle.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "printing/PrinterDialogSupport.h"
#include "printing/PrinterList.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

// ---- PRINTERCHOICECOMBO -------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(PrinterChoiceCombo, "PRINTERCHOICECOMBO", ui::EnhancedCombo)

PrinterChoiceCombo::PrinterChoiceCombo(gui::Window* owner, int id) : ui::EnhancedCombo(owner, id) {
    // Text and value of an item are the same string, so the value of the combo is the printer
    // entry itself.
    std::vector<std::pair<std::string, Value>> items;
    for (const std::string& e : druckerArray()) items.emplace_back(e, Value(e));
    fillUsing(items);
    selectComboValue(*this, Value(defaultPrinter()));
    // Qt emits activated for a choice by the user, not for a selection made in code, so selecting
    // the default printer or calling selectInstalled sends no LISTBOXSELECT. Using the combo as
    // context ends the connection with the widget. shared_from_this is only called when the signal
    // arrives, as it cannot work while the constructor is still running.
    QObject::connect(combo(), &QComboBox::activated, combo(), [this](int) {
        if (gui::Window* w = this->owner(); w && w->respondsTo("LISTBOXSELECT"))
            w->send("LISTBOXSELECT", {Value(shared_from_this())});
    });
}

// Blanks around the wanted name are ignored, but the rest must match an entry exactly, including
// case. A value that is not a text, or an unknown printer, gives "".
std::string PrinterChoiceCombo::installedEntry(const Value& v) {
    if (!v.isString()) return "";
    const std::string wanted = core::allTrim(v.asString());
    for (const std::string& e : druckerArray())
        if (e == wanted) return e;
    return "";
}

// On "" the selection stays as it was, so the caller can tell a refused name from a selected one.
std::string PrinterChoiceCombo::selectInstalled(const Value& v) {
    const std::string entry = installedEntry(v);
    if (!entry.empty()) selectComboValue(*this, Value(entry));
    return entry;
}

// ---- the form -----------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(PrinterChoiceDialogForm, "_PRINTERCHOICEDIALOG", ui::GeneralDialogWindow)

PrinterChoiceDialogForm::PrinterChoiceDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_PRINTERCHOICEDIALOG"), true) {}

PrinterChoiceCombo* PrinterChoiceDialogForm::printerCombo() const {
    return controlAs<PrinterChoiceCombo>(kDrucker);
}

browse::CbLookupSle* PrinterChoiceDialogForm::choiceEdit() const {
    return controlAs<browse::CbLookupSle>(kChoice);
}

gui::Spinner* PrinterChoiceDialogForm::spinner() const {
    return controlAs<gui::Spinner>(kSpinner);
}

void PrinterChoiceDialogForm::postInit() {
    setControlText(*this, 101, 2475, "&Drucker");
    setControlDescription(*this, kDrucker, 2476, "Name, Anschluß und Treiber des Druckers");
    setControlText(*this, kScChoice, 5426, "Auswählen");
    setControlText(*this, kScKopien, 2477, "Anzahl Kopien");
    setControlText(*this, kDruck, 2478, "&Drucken");
    setControlText(*this, kView, 2479, "&Anzeigen");
    // The title stays empty unless the caller handed over a text, which completeCreation sets.
    setCaption("");
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// ---- PRINTERCHOICEDIALOG ------------------------------------------------------------------

#define KB_OPTION_METHODS(n, suffix)                                  \
    KB_METHOD_FN(PrinterChoiceDialog, "OPTION" suffix,                \
                 [](PrinterChoiceDialog& d, core::Args a) {           \
                     return property(                                 \
                         a, [&] { return Value(d.option(n)); },       \
                         [&](const Value& v) { d.setOption(n, v); }); \
                 }),                                                  \
        KB_METHOD_FN(PrinterChoiceDialog, "OPTION" suffix "TEXT",     \
                     [](PrinterChoiceDialog& d, const Value& text) { d.setOptionText(n, text); })

// DRUCKER and PRINTER are two names for one property, and LISTBOXSELECT and LISTBOXCLICK share a
// handler. The first option has no digit in its names: KB_OPTION_METHODS(1, "") gives OPTION and
// OPTIONTEXT, while (2, "2") gives OPTION2 and OPTION2TEXT.
KB_DEFINE_CLASS_NAMED(
    PrinterChoiceDialog, "PRINTERCHOICEDIALOG", PrinterChoiceDialogForm,
    KB_METHOD_FN(PrinterChoiceDialog, "SHOW",
                 [](PrinterChoiceDialog& d, const Value& state) {
                     return showModal(d, state, gui::SHOW_NORMAL);
                 }),
    KB_METHOD_FN(PrinterChoiceDialog, "RESULT", [](PrinterChoiceDialog& d) { return d.result(); }),
    KB_METHOD_FN(PrinterChoiceDialog, "DRUCKER",
                 [](PrinterChoiceDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.drucker()); },
                         [&](const Value& v) { d.setDrucker(v); });
                 }),
    KB_METHOD_FN(PrinterChoiceDialog, "PRINTER",
                 [](PrinterChoiceDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.drucker()); },
                         [&](const Value& v) { d.setDrucker(v); });
                 }),
    KB_METHOD_FN(PrinterChoiceDialog, "ANZAHL",
                 [](PrinterChoiceDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.anzahl()); },
                         [&](const Value& v) { d.setAnzahl(v); });
                 }),
    KB_METHOD_FN(PrinterChoiceDialog, "ANZAHLENABLE",
                 [](PrinterChoiceDialog& d, const Value& on) { d.anzahlEnable(on); }),
    KB_METHOD_FN(PrinterChoiceDialog, "ANZAHLTEXT",
                 [](PrinterChoiceDialog& d, const Value& text) { d.setAnzahlText(text); }),
    KB_METHOD_FN(PrinterChoiceDialog, "CHECKCOPIES",
                 [](PrinterChoiceDialog& d, const Value& on) { d.setCheckCopies(on); }),
    KB_METHOD_FN(PrinterChoiceDialog, "CHOICE",
                 [](PrinterChoiceDialog& d, core::Args a) {
                     return property(
                         a, [&] { return d.choice(); }, [&](const Value& v) { d.setChoice(v); });
                 }),
    KB_METHOD_FN(PrinterChoiceDialog, "CHOICEPICTURE",
                 [](PrinterChoiceDialog& d, const Value& p) { d.setChoicePicture(p); }),
    KB_METHOD_FN(PrinterChoiceDialog, "CHOICETEXT",
                 [](PrinterChoiceDialog& d, const Value& t) { d.setChoiceText(t); }),
    KB_METHOD_FN(PrinterChoiceDialog, "FRAGETEXT",
                 [](PrinterChoiceDialog& d, const Value& t) { d.setFrageText(t); }),
    KB_OPTION_METHODS(1, ""), KB_OPTION_METHODS(2, "2"), KB_OPTION_METHODS(3, "3"),
    KB_OPTION_METHODS(4, "4"),
    KB_METHOD_FN(PrinterChoiceDialog, "PRINT",
                 [](PrinterChoiceDialog& d) { return d.printChosen(); }),
    KB_METHOD_FN(PrinterChoiceDialog, "VIEW", [](PrinterChoiceDialog& d) { return d.view(); }),
    KB_METHOD_FN(PrinterChoiceDialog, "VIEWENABLE",
                 [](PrinterChoiceDialog& d, const Value& on) { d.viewEnable(on); }),
    KB_METHOD_FN(PrinterChoiceDialog, "SAVEPRINTER",
                 [](PrinterChoiceDialog& d, core::Args a) {
                     return property(
                         a, [&] { return Value(d.savePrinter()); },
                         [&](const Value& v) { d.setSavePrinter(v); });
                 }),
    KB_METHOD_FN(PrinterChoiceDialog, "FILLUSING",
                 [](PrinterChoiceDialog& d, core::Args a) { d.fillUsing(a); }),
    KB_METHOD(PrinterChoiceDialog, druckButton), KB_METHOD(PrinterChoiceDialog, viewButton),
    KB_METHOD_FN(PrinterChoiceDialog, "LISTBOXSELECT",
                 [](PrinterChoiceDialog& d, const Value& c) { d.listBoxSelect(c); }),
    KB_METHOD_FN(PrinterChoiceDialog, "LISTBOXCLICK",
                 [](PrinterChoiceDialog& d, const Value& c) { d.listBoxSelect(c); }),
    KB_METHOD_FN(PrinterChoiceDialog, "VERTICALSPIN",
                 [](PrinterChoiceDialog& d) { d.verticalSpin(); }))

#undef KB_OPTION_METHODS

PrinterChoiceDialog::PrinterChoiceDialog(core::Args args)
    : PrinterChoiceDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1),
                          core::argAt(args, 2), core::argAt(args, 3)) {}

PrinterChoiceDialog::PrinterChoiceDialog(gui::Window* owner, const Value& caption,
                                         const Value& question, const Value& copies)
    : PrinterChoiceDialogForm(owner),
      captionArg_(caption),
      questionArg_(question),
      copiesArg_(copies) {}

// Sets the starting state, including savePrinter_ and checkCopies_ at its end; a setter called
// earlier would be overwritten here.
void PrinterChoiceDialog::completeCreation() {
    PrinterChoiceDialogForm::completeCreation();
    if (captionArg_.isString()) setCaption(captionArg_.asString());
    if (questionArg_.isString()) setFrageText(questionArg_);
    if (auto* edit = controlAs<gui::SingleLineEdit>(kAnzahlDruck)) {
        edit->setFieldType('N', 4);
        edit->setPicture("9999");
    }
    // The fraction is cut off before the test, so 2.7 asks for 2 copies, while 0.5 counts as no
    // number given, like 0 or a negative one.
    const int given = copiesArg_.isNumber() ? static_cast<int>(copiesArg_.asNumber()) : 0;
    if (given > 0) {
        if (gui::Control* c = control(kAnzahlDruck)) c->setValue(Value(given));
        anzahlEnable(Value(true));
    } else {
        // The edit needs a valid number even while hidden: druckButton reads it and would refuse
        // to print if it were not between 1 and 10.
        if (gui::Control* c = control(kAnzahlDruck)) c->setValue(Value(1));
        anzahlEnable(Value(false));
        // anzahlEnable(false) only disables these controls, so they are hidden separately; a later
        // anzahlEnable(true) shows them again.
        for (int id : {kSpinner, kAnzahlDruck, kScKopien}) showControl(control(id), false);
    }
    // The lookup edit and its label come back through fillUsing, an option box through
    // setOptionText.
    for (int id :
         {int(kChoice), int(kScChoice), kOption + 0, kOption + 1, kOption + 2, kOption + 3})
        showControl(control(id), false);
    viewEnable(Value(false));
    if (gui::Spinner* s = spinner()) {
        // The same limits as the check in druckButton. If the caller hands over 15, the button
        // beeps and the dialog stays open until the number is lowered or the check is switched off
        // with setCheckCopies.
        s->setRange(1, 10);
        if (gui::Control* c = control(kAnzahlDruck)) s->setValue(c->value());
    }
    savePrinter_ = true;
    checkCopies_ = true;
}

// printer_ is set here because selecting in code does not reach listBoxSelect. A printer that is
// not installed changes neither the selection nor printer_.
void PrinterChoiceDialog::setDrucker(const Value& v) {
    const std::string entry = printerCombo() ? printerCombo()->selectInstalled(v) : "";
    if (!entry.empty()) printer_ = entry;
}

// Edit and spinner are set together so that they agree, and the controls are shown in case
// completeCreation hid them. The range is not tested here but in druckButton.
void PrinterChoiceDialog::setAnzahl(const Value& v) {
    if (!v.isNumber()) return;
    if (gui::Control* c = control(kAnzahlDruck)) c->setValue(v);
    if (gui::Spinner* s = spinner()) s->setValue(v);
    anzahlEnable(Value(true));
}

// Not symmetrical: true enables and shows, false disables but leaves the controls visible. A value
// that is not a logical changes nothing.
void PrinterChoiceDialog::anzahlEnable(const Value& on) {
    if (!on.isLogical()) return;
    for (int id : {kSpinner, kAnzahlDruck, kScKopien}) {
        gui::Control* c = control(id);
        enableControl(c, on.asLogical());
        if (c && on.asLogical()) c->show();
    }
}

void PrinterChoiceDialog::setAnzahlText(const Value& text) {
    anzahlEnable(Value(true));
    if (gui::Control* c = control(kScKopien); c && text.isString()) c->setCaption(text.asString());
}

// Switching the check off also widens the spinner to 200, since its arrows would otherwise still
// stop at 10.
void PrinterChoiceDialog::setCheckCopies(const Value& on) {
    if (!on.isLogical()) return;
    checkCopies_ = on.asLogical();
    if (!checkCopies_)
        if (gui::Spinner* s = spinner()) s->setRange(1, 200);
}

void PrinterChoiceDialog::setChoice(const Value& v) {
    if (gui::Control* c = control(kChoice)) c->setValue(v);
}

void PrinterChoiceDialog::setChoicePicture(const Value& picture) {
    if (auto* edit = controlAs<gui::SingleLineEdit>(kChoice); edit && picture.isString())
        edit->setPicture(picture.asString());
}

void PrinterChoiceDialog::setChoiceText(const Value& text) {
    if (gui::Control* c = control(kScChoice); c && text.isString()) c->setCaption(text.asString());
}

void PrinterChoiceDialog::setFrageText(const Value& text) {
    if (gui::Control* c = control(kFrageText); c && text.isString()) c->setCaption(text.asString());
}

// Sets the check mark only; the box stays hidden until setOptionText is called for it.
void PrinterChoiceDialog::setOption(int n, const Value& v) {
    if (gui::Control* c = optionBox(n); c && v.isLogical()) c->setValue(v);
}

// Any call shows box n, even when the text is not a string and the old caption stays. The first
// box must exist too, as each call sets its width: a call for box 1 widens it, one for another box
// gives it that box's width. To end with the narrower width, set the text of box 1 before the
// others.
void PrinterChoiceDialog::setOptionText(int n, const Value& text) {
    gui::Control* box = optionBox(n);
    gui::Control* first = optionBox(1);
    if (!box || !first) return;
    if (text.isString()) box->setCaption(text.asString());
    // The first box grows to the cancel button's left edge, or to the width of the option set.
    const int height = first->size().height;
    if (n == 1) {
        if (gui::Control* cancel = control(kCancel)) first->setSize({cancel->origin().x, height});
    } else {
        first->setSize({box->size().width, height});
    }
    box->enable();
    box->show();
}

void PrinterChoiceDialog::viewEnable(const Value& on) {
    if (on.isLogical()) enableControl(control(kView), on.asLogical());
}

void PrinterChoiceDialog::setSavePrinter(const Value& on) {
    if (on.isLogical()) savePrinter_ = on.asLogical();
}

void PrinterChoiceDialog::fillUsing(core::Args a) {
    for (int id : {kChoice, kScChoice}) showControl(control(id), true);
    if (browse::CbLookupSle* edit = choiceEdit())
        edit->fillUsing(core::argAt(a, 0), core::argAt(a, 1), core::argAt(a, 2), core::argAt(a, 3),
                        core::argAt(a, 4), core::argAt(a, 5));
}

// Keeps the contents in members so that they can be read after the dialog has closed; both buttons
// call it before endDialog. Box n goes to options_[n - 1], and a missing box leaves its entry
// unchanged.
void PrinterChoiceDialog::takeOptionsAndChoice() {
    for (int n = 1; n <= 4; ++n)
        if (gui::Control* c = optionBox(n)) options_[n - 1] = isTrue(c->value());
    if (gui::Control* c = control(kChoice)) choice_ = c->value();
}

// Tests the copies first and the printer second. Each failure beeps, puts the focus on the control
// concerned and returns, so the dialog stays open and nothing is saved.
void PrinterChoiceDialog::druckButton() {
    gui::Control* copies = control(kAnzahlDruck);
    const Value n = copies ? copies->value() : Value();
    if (checkCopies_ && !(n.isNumber() && n.asNumber() >= 1 && n.asNumber() <= 10)) {
        core::msgBeep(Value(-1));
        if (copies) copies->setFocus();
        return;
    }
    // With the check off, this can be any number, or 0 when the edit holds none. A fraction is cut
    // off: 2.5 passes the range test and gives 2 copies.
    copies_ = n.isNumber() ? static_cast<int>(n.asNumber()) : 0;
    PrinterChoiceCombo* combo = printerCombo();
    const Value chosen = combo ? combo->value() : Value();
    if (!chosen.isString() || chosen.asString().empty()) {
        core::msgBeep(Value(-1));
        if (combo) combo->setFocus();
        return;
    }
    printer_ = chosen.asString();
    // Only printing makes the chosen printer the default; viewButton leaves the default alone.
    if (savePrinter_) saveDefaultPrinter(printer_);
    takeOptionsAndChoice();
    endDialog(1);
}

// Viewing tests neither copies nor printer, so copies_ may end up as 0 and printer_ as "". The
// result 1 is the same as for printing; view_ marks the difference.
void PrinterChoiceDialog::viewButton() {
    const Value n = control(kAnzahlDruck) ? control(kAnzahlDruck)->value() : Value();
    copies_ = n.isNumber() ? static_cast<int>(n.asNumber()) : 0;
    const Value chosen = printerCombo() ? printerCombo()->value() : Value();
    printer_ = chosen.isString() ? chosen.asString() : "";
    view_ = true;
    takeOptionsAndChoice();
    endDialog(1);
}

// Follows the user's choice while the dialog is open. Messages from other controls, and arguments
// that are not a control, are ignored.
void PrinterChoiceDialog::listBoxSelect(const Value& c) {
    auto* ctl = c.isObject() ? dynamic_cast<gui::Control*>(c.asObject().get()) : nullptr;
    if (!ctl || ctl->nameSym() != Symbol("DRUCKER")) return;
    const Value v = ctl->value();
    if (v.isString() && v.asString() != printer_) printer_ = v.asString();
}

// Carries the number from the spinner to the edit; editFocusChange carries it the other way.
void PrinterChoiceDialog::verticalSpin() {
    if (gui::Control* c = control(kAnzahlDruck); c && spinner()) c->setValue(spinner()->value());
}

// Runs when an edit loses the focus, whichever one it is. After 5 has been typed into the copies
// edit, the next step of the spinner thus starts from 5 and not from its old number.
void PrinterChoiceDialog::editFocusChange(gui::Control& c, bool gotFocus) {
    PrinterChoiceDialogForm::editFocusChange(c, gotFocus);
    if (!gotFocus && spinner())
        if (gui::Control* copies = control(kAnzahlDruck)) spinner()->setValue(copies->value());
}

// The factory entry lets the form's template create its printer list as the type printerCombo()
// looks for. The function may be called again: the window class is registered only the first time,
// while the lookup edits and the factory entry are set on every call.
void registerPrinterChoiceClasses() {
    browse::registerLookupEdits();
    gui::ControlFactory::instance().add(
        "PRINTERCHOICECOMBO",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<PrinterChoiceCombo>(&owner, item.id);
        });
    static bool done = false;
    if (done) return;
    done = true;
    gui::registerWindowClass<PrinterChoiceDialog>();
}

}  // namespace kb::printing
