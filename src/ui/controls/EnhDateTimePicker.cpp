/*
 * Turns a display format into both the picker's appearance and the rule for reading a time back.
 * setFormat stores the string, derives its length without colons and selects either the toolkit's
 * time mode or a custom format. The time variant fixes its format at construction, and its value()
 * later weighs the displayed text against that stored length. Key, focus and disable handling lean
 * on the SpecialControl helpers.
 */
#include "ui/controls/EnhDateTimePicker.h"

#include <algorithm>

namespace kb::ui {

int formatLength(const std::string& format) {
    return static_cast<int>(format.size() - std::count(format.begin(), format.end(), ':'));
}

core::Value timePickerValue(const core::Value& value, const std::string& text, int length) {
    if (!value.isString()) return value;
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), ':'), t.end());
    // With "HH:mm" the length is 4, so the text "12:34:56" shrinks to "123456" and answers "1234".
    // The text "12:34" leaves four digits, which is not longer, and the value passes through
    // unchanged.
    if (length < static_cast<int>(t.size())) return core::Value(t.substr(0, length));
    return value;
}

KB_DEFINE_CLASS(EnhDateTimePicker, gui::DateTimePicker, KB_METHOD(EnhDateTimePicker, disable),
                KB_METHOD_FN(EnhDateTimePicker, "FORMAT",
                             [](EnhDateTimePicker& c, const core::Value& f) {
                                 if (f.isString()) c.setFormat(f.asString());
                                 return c.format();
                             }),
                KB_METHOD_FN(EnhDateTimePicker, "ENABLEDISABLE",
                             [](EnhDateTimePicker& c, const core::Value& on) {
                                 c.enableDisable(on);
                             }))

EnhDateTimePicker::EnhDateTimePicker(gui::Window* owner, int id) : SpecialControl(owner, id) {}

void EnhDateTimePicker::disable() {
    leaveBeforeDisable();
    gui::DateTimePicker::disable();
}

void EnhDateTimePicker::setFormat(const std::string& f) {
    format_ = f;
    // The ui:: qualifier is needed: inside the class the parameterless member formatLength() hides
    // the free function.
    formatLength_ = ui::formatLength(format_);
    if (format_ == "HH:mm")
        setTimeMode(true);
    else
        gui::DateTimePicker::setFormat(format_);
}

bool EnhDateTimePicker::keyDown(gui::KeyEvent& e) {
    // The Enter query: the focus moves on and the key still reaches the picker.
    if (e.vk == gui::VK_RETURN && !e.modifiers.control) nextControl(*this, true);
    return false;
}

bool EnhDateTimePicker::keyUp(gui::KeyEvent& e) {
    // A zero key code is turned away before any binding is looked up.
    return e.vk != 0 && runBinding(*this, e.vk);
}

void EnhDateTimePicker::focusChange(gui::FocusEvent& e) {
    SpecialControl::focusChange(e);
    setColor(hasFocus_, true, false);
}

KB_DEFINE_CLASS(EnhTimePicker, EnhDateTimePicker)

EnhTimePicker::EnhTimePicker(gui::Window* owner, int id) : EnhDateTimePicker(owner, id) {
    setFormat("HH:mm");
}

core::Value EnhTimePicker::value() const {
    return timePickerValue(EnhDateTimePicker::value(), textValue(), formatLength());
}

}  // namespace kb::ui
