#pragma once

#include <string>

#include "platform/gui/Control.h"

class QPushButton;
class QRadioButton;

namespace kb::gui {

// A push button; a click calls the owner's buttonClick(), which sends the button's name as a
// command.
class PushButton : public Control {
    KB_OBJECT(PushButton)
  public:
    PushButton(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    void click();
    QPushButton* button() const;

  protected:
    void applyStyle() override;
};

// A text shown as it stands in a caption that takes "&" as its mnemonic mark (each "&" doubled),
// for what the user typed beside a caption's own text.
std::string literalCaption(const std::string& text);

class CheckBox : public Control {
    KB_OBJECT(CheckBox)
  public:
    CheckBox(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    core::Value value() const override { return checked(); }
    void setValue(const core::Value& v) override;
    bool checked() const;
    void setChecked(bool on);

  protected:
    void applyStyle() override;
};

class RadioButton : public Control {
    KB_OBJECT(RadioButton)
  public:
    RadioButton(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    core::Value value() const override { return pressed(); }
    void setValue(const core::Value& v) override { setPressed(v.asLogical()); }
    bool pressed() const;
    void setPressed(bool on);
    QRadioButton* button() const;
};

// Puts the radio buttons of a window into exclusive groups: a group begins at a button with
// WS_GROUP or after a control that is no radio button.
void groupRadioButtons(Window& w);

}  // namespace kb::gui
