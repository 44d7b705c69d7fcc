#pragma once
// INPUTDIALOG, the modal question for one value: the prompt, the value edit (a lookup edit whose
// "..." button can offer a list), an optional check box, OK and Abbrechen. Created with (owner,
// prompt, initial value, picture, option text, lookup-button flag); after SHOW the caller reads
// the result (1 OK, 2 Abbrechen or Esc), INPUT (none until OK) and OPTION. A logical value is
// typed as "ja" or "nein" (any case, blanks around), or chosen from the two words.

#include <string>

#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

// The value edit's length for a string under the picture: after a "@" function the characters
// after its first blank (the whole picture without one), else the whole picture; 0 gives 100.
int inputPictureLength(const std::string& picture);
// For a number: the characters other than "." and ",", and the characters after the first ".".
struct NumericPicture {
    int length = 0;
    int decimals = 0;
};
NumericPicture numericPicture(const std::string& picture);

// _INPUTDIALOG: the form (template _InputDialog, modal).
class InputDialogForm : public GeneralDialogWindow {
    KB_OBJECT(InputDialogForm)
  public:
    explicit InputDialogForm(gui::Window* owner);
    gui::Control* promptControl() const { return control(100); }
    gui::Control* inputControl() const { return control(101); }
    gui::Control* optionControl() const { return control(102); }
    gui::Control* okControl() const { return control(103); }

  protected:
    void postInit() override;
};

class InputDialog : public InputDialogForm {
    KB_OBJECT(InputDialog)
  public:
    InputDialog(gui::Window* owner, const core::Value& prompt = {}, const core::Value& value = {},
                const core::Value& picture = {}, const core::Value& optionText = {},
                const core::Value& lookupButton = {});
    explicit InputDialog(core::Args args);

    const core::Value& input() const { return uInput; }
    bool option() const { return lOption; }
    // A logical sets the state and the check box; anything else changes nothing.
    bool setOption(const core::Value& v);
    // A string shows the check box with that caption.
    core::Value setOptionText(const core::Value& text);
    // An array: the list SELECTVALUE offers; anything else: the edit's own lookup action.
    void setLookup(const core::Value& lookup);
    core::Value setOhneOk(const core::Value& on);
    bool logicalMode() const { return lLogic; }
    void okButton();
    void selectValue();
    void selectLogic();
    std::string textValueFromLogic(bool v) const;
    bool logicValue(const std::string& text) const;

  protected:
    void completeCreation() override;
    void editFocusChange(gui::Control& c, bool gotFocus) override;

  private:
    // The chosen item of CHOICEDIALOG over the items (preselected pos, caption when given), or
    // none after Abbrechen.
    core::Value choose(const core::Array& items, int pos, const std::string& caption);
    void setEditLookup(const core::Value& action);
    core::Value prompt_, value_, picture_, optionText_, lookupButton_;
    core::Value uInput;
    bool lOption = false;
    bool lLogic = false;
    core::Array aLookup;
    bool lOhneOk = false;
};

}  // namespace kb::ui
