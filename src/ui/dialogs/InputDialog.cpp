/*
 * Asks the user for one value and keeps the answer for the caller. completeCreation fits the edit
 * field to the type of the start value and to the picture; a logical value is edited as the words
 * for yes and no. The lookup button leads to selectValue or selectLogic, which both pick from a
 * list through choose and write the choice back into the field. okButton checks the field, stores
 * its value in uInput and ends the dialog with 1, so a caller shows the dialog, tests for that
 * result and then reads the input.
 */
#include "ui/dialogs/InputDialog.h"

#include <algorithm>

#include <QString>

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/controls/EnhancedSLE.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS_NAMED(InputDialogForm, "_INPUTDIALOG", GeneralDialogWindow)
KB_DEFINE_CLASS(InputDialog, InputDialogForm,
                KB_METHOD_FN(InputDialog, "SHOW",
                             [](InputDialog& d, core::Args args) { return showByName(d, args); }),
                KB_METHOD_FN(InputDialog, "INPUT", [](InputDialog& d) { return d.input(); }),
                KB_METHOD_FN(InputDialog, "OPTION",
                             [](InputDialog& d, core::Args args) {
                                 // Without an argument OPTION reads the flag, with one it sets it;
                                 // both ways answer the state that holds afterwards.
                                 return args.empty() ? d.option() : d.setOption(args[0]);
                             }),
                KB_METHOD_AS(InputDialog, "OPTIONTEXT", setOptionText),
                KB_METHOD_AS(InputDialog, "LOOKUP", setLookup),
                KB_METHOD_AS(InputDialog, "OHNEOK", setOhneOk), KB_METHOD(InputDialog, okButton),
                KB_METHOD(InputDialog, selectValue), KB_METHOD(InputDialog, selectLogic),
                KB_METHOD(InputDialog, textValueFromLogic), KB_METHOD(InputDialog, logicValue))

namespace {
const char* const kDefaultPrompt = "Bitte eingeben:";

// Removes blanks at both ends but no tabs. For "  ja " the first other character is at 2 and the
// last at 3, so two characters remain; a text of blanks alone gives an empty string.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string lower(const std::string& s) {
    // The way through QString lowers umlauts too, which a byte-wise conversion of UTF-8 would not.
    return QString::fromStdString(s).toLower().toStdString();
}

std::string lowerTrimmed(const std::string& s) {
    return lower(trimmed(s));
}

// Whatever is not a number, logical or date counts as text, nil included.
char typeLetterOf(const Value& v) {
    if (v.isNumber()) return 'N';
    if (v.isLogical()) return 'L';
    if (v.isDate()) return 'D';
    return 'C';
}
}  // namespace

// A picture starting with "@" has a function part up to the first blank, which takes no room in
// the field: "@! XXXX" has 7 characters, the blank is at 2, so 4 remain. Without a blank the whole
// picture is counted. A length of 0, as for an empty picture, becomes 100.
int inputPictureLength(const std::string& picture) {
    int n = static_cast<int>(picture.size());
    if (!picture.empty() && picture[0] == '@') {
        const size_t blank = picture.find(' ');
        if (blank != std::string::npos) n = static_cast<int>(picture.size() - blank - 1);
    }
    return n == 0 ? 100 : n;
}

// Points and commas do not count towards the length: "999,999.99" gives length 8 and, with the
// point at position 7 of 10 characters, 2 decimals.
NumericPicture numericPicture(const std::string& picture) {
    NumericPicture p;
    p.length = static_cast<int>(
        std::count_if(picture.begin(), picture.end(), [](char c) { return c != '.' && c != ','; }));
    const size_t dot = picture.find('.');
    if (dot != std::string::npos) p.decimals = static_cast<int>(picture.size() - dot - 1);
    return p;
}

InputDialogForm::InputDialogForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_InputDialog"), true) {}

void InputDialogForm::postInit() {
    if (gui::Control* p = promptControl())
        p->setHyperLabel({"SC_INPUTTEXT", core::resString(5514, kDefaultPrompt), "", ""});
    // The field's name INPUTTEXT is what editFocusChange looks for, so completeCreation keeps it
    // when it replaces this label.
    if (gui::Control* e = inputControl())
        e->setHyperLabel({"INPUTTEXT", core::resString(5514, kDefaultPrompt), "", ""});
    GeneralDialogWindow::postInit();
    setCaption(core::resString(5515, "Eingabe"));
    escKeyClose(Value(true));
}

// Only stores the arguments; they are applied in completeCreation, once the controls exist.
InputDialog::InputDialog(gui::Window* owner, const Value& prompt, const Value& value,
                         const Value& picture, const Value& optionText, const Value& lookupButton)
    : InputDialogForm(owner),
      prompt_(prompt),
      value_(value),
      picture_(picture),
      optionText_(optionText),
      lookupButton_(lookupButton) {}

InputDialog::InputDialog(core::Args args)
    : InputDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                  core::argAt(args, 3), core::argAt(args, 4), core::argAt(args, 5)) {}

void InputDialog::setEditLookup(const Value& action) {
    gui::Control* e = inputControl();
    if (e) e->sendIfDefined("LOOKUP", {action});
}

void InputDialog::completeCreation() {
    InputDialogForm::completeCreation();
    gui::Control* edit = inputControl();
    // An empty prompt string still clears the prompt control below, but the field's own label then
    // falls back to the default text.
    const bool promptGiven = prompt_.isString() && !prompt_.asString().empty();
    if (prompt_.isString())
        if (gui::Control* p = promptControl()) p->setCaption(prompt_.asString());
    if (edit && !value_.isNil()) edit->setValue(value_);
    Value lookupButton = lookupButton_;
    // A logical start value turns on the lookup button whatever the caller passed, and its word
    // replaces the raw value just put into the field.
    if (value_.isLogical()) {
        lLogic = true;
        lookupButton = Value(true);
        setEditLookup(makeBlock([this](core::Args) {
            selectLogic();
            return Value();
        }));
        if (edit) edit->setValue(Value(textValueFromLogic(value_.asLogical())));
    }
    // The button stays only for a logical true; nil or a value of another type hides it.
    if (!(lookupButton.isLogical() && lookupButton.asLogical()) && edit)
        edit->sendIfDefined("HIDEPB");
    if (picture_.isString() && !picture_.asString().empty() && edit) {
        const std::string& picture = picture_.asString();
        const std::string caption =
            promptGiven ? prompt_.asString() : core::resString(5514, kDefaultPrompt);
        edit->setHyperLabel({"INPUTTEXT", caption, caption, ""});
        if (auto* sle = dynamic_cast<gui::SingleLineEdit*>(edit)) {
            const char type = typeLetterOf(value_);
            // A nil start value is treated as text. Only text gets a limit on the characters
            // typed; a number gets its length and decimals from the picture, and the remaining
            // types pass just their letter.
            if (value_.isString() || value_.isNil()) {
                sle->setFieldType('C', inputPictureLength(picture));
                sle->setPicture(picture);
                sle->setTextLimit(inputPictureLength(picture));
            } else if (value_.isNumber()) {
                const NumericPicture n = numericPicture(picture);
                sle->setFieldType('N', n.length, n.decimals);
                sle->setPicture(picture);
            } else {
                sle->setFieldType(type);
                sle->setPicture(picture);
            }
        }
        // The value is set a second time because the field type and picture have changed since the
        // first, and the field should show it in the new form.
        if (value_.isLogical())
            edit->setValue(Value(textValueFromLogic(value_.asLogical())));
        else if (!value_.isNil())
            edit->setValue(value_);
    }
    // setOptionText hands its argument back, so a caller who gave no string gets no option
    // control. An empty string does show it, without a caption.
    if (!setOptionText(optionText_).isString())
        if (gui::Control* o = optionControl()) o->hide();
    conventions().setKey(gui::VK_F12, makeBlock([this](core::Args) {
                             okButton();
                             return Value();
                         }));
}

// A value that is not logical changes nothing and just answers the current state. okButton later
// reads the control back into lOption.
bool InputDialog::setOption(const Value& v) {
    if (!v.isLogical()) return lOption;
    lOption = v.asLogical();
    if (gui::Control* o = optionControl()) o->setValue(Value(lOption));
    return lOption;
}

Value InputDialog::setOptionText(const Value& text) {
    if (!text.isString()) return text;
    if (gui::Control* o = optionControl()) {
        o->setCaption(text.asString());
        o->show();
    }
    return text;
}

void InputDialog::setLookup(const Value& lookup) {
    if (lookup.isArray()) {
        // The array is copied, and selectValue works on that copy. Anything other than an array
        // goes to the field as its lookup action and leaves aLookup as it was.
        aLookup = *lookup.asArray();
        setEditLookup(makeBlock([this](core::Args) {
            selectValue();
            return Value();
        }));
    } else {
        setEditLookup(lookup);
    }
}

Value InputDialog::setOhneOk(const Value& on) {
    if (on.isLogical()) lOhneOk = on.asLogical();
    return on;
}

std::string InputDialog::textValueFromLogic(bool v) const {
    return v ? core::resString(5739, "ja") : core::resString(5740, "nein");
}

// Any text but the word for yes is false, unknown words included; okButton is stricter and refuses
// those.
bool InputDialog::logicValue(const std::string& text) const {
    return lowerTrimmed(text) == lower(core::resString(5739, "ja"));
}

void InputDialog::okButton() {
    gui::Control* edit = inputControl();
    // Moving the focus off the field first lets it do its work on leaving before its content is
    // read.
    if (gui::Control* ok = okControl()) ok->setFocus();
    if (lLogic) {
        const std::string text = edit ? lowerTrimmed(edit->textValue()) : std::string();
        const std::string yes = lower(core::resString(5739, "ja"));
        const std::string no = lower(core::resString(5740, "nein"));
        // Text that is neither word, an empty one included, is refused: the dialog stays open, the
        // focus returns to the field and uInput keeps its former value.
        if (text != yes && text != no) {
            if (edit) edit->setFocus();
            core::msgBeep();
            return;
        }
        uInput = Value(text == yes);
    } else {
        uInput = edit ? edit->value() : Value(std::string());
    }
    if (gui::Control* o = optionControl()) lOption = o->value().asLogical();
    endDialog(1);
}

// Shows the list with row pos marked (counted from 1, 0 for none) and answers the chosen element
// whole, even if it is a pair. Nil means that the dialog could not be created, was not confirmed
// or answered a position outside the list.
Value InputDialog::choose(const core::Array& items, int pos, const std::string& caption) {
    const Value args[] = {Value(shared_from_this()), Value::array(items), Value(pos), Value(false)};
    auto dialog = std::dynamic_pointer_cast<gui::DialogWindow>(
        core::ClassRegistry::instance().create("CHOICEDIALOG", core::Args(args, 4)));
    if (!dialog) return {};
    if (!caption.empty()) dialog->setCaption(caption);
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return {};
    const Value selected = dialog->send("SELECTED");
    const double n = selected.asNumber();
    if (n < 1 || n > static_cast<double>(items.size())) return {};
    // SELECTED counts from 1, so 2 is items[1].
    return items[static_cast<size_t>(n) - 1];
}

// The first element decides whether the list holds pairs, whose second part is the value. With
// {{"Rot", 1}, {"Blau", 2}} and 2 in the field, row 2 is marked; choosing "Rot" puts 1 into the
// field.
void InputDialog::selectValue() {
    gui::Control* edit = inputControl();
    const Value current = edit ? edit->value() : Value();
    int pos = 0;
    const bool pairs = !aLookup.empty() && aLookup[0].isArray();
    for (size_t i = 0; i < aLookup.size() && pos == 0; ++i) {
        const Value& item = pairs && aLookup[i].isArray() && aLookup[i].asArray()->size() > 1
                                ? aLookup[i].asArray()->at(1)
                                : aLookup[i];
        // Values that cannot be compared count as different. The search ends at the first match,
        // so of duplicates the upper one is marked.
        if (valuesExactlyEqual(item, current).value_or(false)) pos = static_cast<int>(i) + 1;
    }
    Value chosen = choose(aLookup, pos, {});
    if (chosen.isNil()) return;
    if (pairs && chosen.isArray() && chosen.asArray()->size() > 1) chosen = chosen.asArray()->at(1);
    if (edit) edit->setValue(chosen);
}

void InputDialog::selectLogic() {
    gui::Control* edit = inputControl();
    const core::Array words = {Value(core::resString(5739, "ja")),
                               Value(core::resString(5740, "nein"))};
    // Case and outer blanks do not matter: " JA" marks the first row, while any unknown text marks
    // none.
    const std::string text = edit ? lowerTrimmed(edit->textValue()) : std::string();
    int pos = 0;
    for (size_t i = 0; i < words.size(); ++i)
        if (text == lower(words[i].asString())) pos = static_cast<int>(i) + 1;
    const Value chosen = choose(words, pos, core::resString(5426, "Auswählen"));
    if (chosen.isString() && edit) edit->setValue(chosen);
}

// With lOhneOk set, leaving the input field with Return acts as the OK button. Gaining focus,
// other controls and leaving the field in another way do not trigger it.
void InputDialog::editFocusChange(gui::Control& c, bool gotFocus) {
    InputDialogForm::editFocusChange(c, gotFocus);
    if (!lOhneOk || gotFocus || c.nameSym() != core::Symbol("INPUTTEXT")) return;
    auto* sle = dynamic_cast<EnhancedSLE*>(&c);
    if (sle && sle->exitWithReturn()) okButton();
}

}  // namespace kb::ui
