/*
 * Keeps the owner window's default button in step with the focus and gives OK and cancel buttons
 * their standard labels. Focus changes end in setDefault, which tells the owner which control id
 * holds the role. Labels and captions of the standard buttons both pass through one rule, so
 * either way of setting them gives the same result.
 */
#include "ui/controls/EnhancedPB.h"

#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedPB, gui::PushButton, KB_METHOD(EnhancedPB, addStyle),
                KB_METHOD(EnhancedPB, removeStyle), KB_METHOD(EnhancedPB, windowStyles),
                KB_METHOD(EnhancedPB, setStyleDefault), KB_METHOD(EnhancedPB, enableDisable),
                KB_METHOD_FN(EnhancedPB, "HASSTYLE",
                             [](EnhancedPB& b, uint32_t bits) { return b.hasStyle(bits); }),
                KB_METHOD_FN(EnhancedPB, "SETDEFAULT", [](EnhancedPB& b, const core::Value& on) {
                    // An argument that is not logical becomes "nothing given", which setDefault
                    // treats like TRUE.
                    b.setDefault(on.isLogical() ? std::optional<bool>(on.asLogical())
                                                : std::nullopt);
                }))
KB_DEFINE_CLASS(StandardButton, EnhancedPB)
KB_DEFINE_CLASS(OkButton, StandardButton)
KB_DEFINE_CLASS(CancelButton, StandardButton)

EnhancedPB::EnhancedPB(gui::Window* owner, int id) : gui::PushButton(owner, id) {}

void EnhancedPB::setFocus() {
    gui::PushButton::setFocus();
    setDefault();
}

void EnhancedPB::setDefault(std::optional<bool> on) {
    gui::Window* w = owner();
    if (!w || w->destroyed()) return;
    bool off = on.has_value() && !*on;
    // Id 0 tells the owner that no button holds the role.
    w->setDefaultButton(off ? 0 : controlId());
    if (off) setStyle(gui::BS_DEFPUSHBUTTON, false);
}

void EnhancedPB::setStyleDefault() {
    disable();
    setStyle(gui::BS_DEFPUSHBUTTON, false);
    enable();
}

// Only a logical FALSE disables; NIL or a value of another type enables.
void EnhancedPB::enableDisable(const core::Value& on) {
    if (on.isLogical() && !on.asLogical())
        disable();
    else
        enable();
}

// The arrows are tried only when the base class has not taken the key.
bool EnhancedPB::keyDown(gui::KeyEvent& e) {
    return gui::PushButton::keyDown(e) || arrowNavigation(*this, e.vk);
}

bool EnhancedPB::keyUp(gui::KeyEvent& e) {
    return ownerKeyUp(*this, e.vk);
}

void EnhancedPB::focusChange(gui::FocusEvent& e) {
    gui::PushButton::focusChange(e);
    // The dialog manager makes a push button the default button when it gets the focus.
    if (e.gotFocus)
        setDefault();
    else
        setDefault(false);
}

// "&Ok" is compared as "OK" and replaced, while "&Save" stays. A replaced label loses its other
// texts too, not just the caption. Any kind other than OKBUTTON is handled as cancel.
std::optional<gui::HyperLabel> standardButtonLabel(const core::Symbol& kind,
                                                   const gui::HyperLabel& given) {
    std::string caption = given.caption;
    std::erase(caption, '&');
    caption = core::asciiUpper(caption);
    const bool ok = kind == core::Symbol("OKBUTTON");
    const char* word = ok ? "OK" : "ABBRECHEN";
    if (caption != word && !core::allTrim(caption).empty()) return std::nullopt;
    if (ok)
        return gui::HyperLabel{
            kind, core::resString(5401, "&OK"),
            core::resString(5402, "Speichert die Änderungen und schließt das Fenster"), ""};
    return gui::HyperLabel{
        kind, core::resString(5372, "A&bbrechen"),
        core::resString(5373, "Verwirft die Änderungen und schließt das Fenster"), ""};
}

void StandardButton::setHyperLabel(const gui::HyperLabel& h) {
    gui::HyperLabel label = standardButtonLabel(kind_, h).value_or(h);
    gui::PushButton::setHyperLabel(label);
    // Calls the base class directly, because this class's own setCaption would come back here
    // without end.
    gui::PushButton::setCaption(label.caption);
}

// The other parts of the current label are kept unless the rule replaces it, so setting an empty
// caption brings the standard label back.
void StandardButton::setCaption(const std::string& text) {
    gui::HyperLabel h = hyperLabel();
    h.caption = text;
    setHyperLabel(h);
}

}  // namespace kb::ui
