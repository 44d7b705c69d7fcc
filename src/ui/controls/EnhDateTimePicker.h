#pragma once
// ENHDATETIMEPICKER, the library's date-time picker: yellow while focused and white otherwise,
// its own key bindings before the owner window's (on the key release, under any modifier),
// Enter (without Ctrl) moves on, disabling a focused picker moves the focus on first. It keeps
// the display format it was given. ENHTIMEPICKER shows "HH:mm" and answers its value as the
// four digits of hours and minutes.

#include <string>

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

// The length of a display format without its ":" characters.
int formatLength(const std::string& format);
// The time picker's value: the text without ":" cut to the format length when it is longer;
// otherwise the value as it is.
core::Value timePickerValue(const core::Value& value, const std::string& text, int formatLength);

class EnhDateTimePicker : public SpecialControl<EnhDateTimePicker, gui::DateTimePicker> {
    KB_OBJECT(EnhDateTimePicker)
  public:
    EnhDateTimePicker(gui::Window* owner, int id);
    void disable() override;
    // Stores the format and hands it to the picker.
    void setFormat(const std::string& format) override;
    const std::string& format() const { return format_; }
    int formatLength() const { return formatLength_; }

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;

  private:
    std::string format_;
    int formatLength_ = 0;
};

class EnhTimePicker : public EnhDateTimePicker {
    KB_OBJECT(EnhTimePicker)
  public:
    EnhTimePicker(gui::Window* owner, int id);
    core::Value value() const override;
};

}  // namespace kb::ui
