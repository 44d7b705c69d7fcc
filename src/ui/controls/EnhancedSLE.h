#pragma once
// ENHANCEDSLE, the single-line edit of every form: colour states (disabled tested first),
// validity with a warning beep, blocks run when the focus arrives and leaves, a character mask
// and a no-repeat rule, blank removal and a length limit for pasted text, Enter, Down and Up to
// the next and previous control, End after the last non-blank, the first click selecting the
// whole text, and the owner hooks SLEINIT and CHECKFOCUSDISABLED. Its key bindings act on the
// key release and never while Ctrl or Alt is down.

#include <optional>
#include <string>

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

// The paste rule: the text to put on the clipboard before the paste, or nothing when the
// clipboard stays as it is. The clipboard's text trimmed of blanks; KILLSPACES removes every
// blank; a limit above 0 cuts it to that many characters. Only blank removal or a cut replaces
// the clipboard (trimming alone does not); a clipboard of blanks only is left alone.
std::optional<std::string> pasteReplacement(const std::string& clipboard, bool killSpaces,
                                            int limit);

// The typing rule: whether a character may be typed into text under a mask (no mask when it is
// empty or blanks only; then everything passes) and the no-repeat rule. Backspace always passes.
bool maskAccepts(const std::string& mask, bool unique, const std::string& text, int code);

class EnhancedSLE : public gui::SingleLineEdit {
    KB_OBJECT(EnhancedSLE)
  public:
    EnhancedSLE(gui::Window* owner, int id);
    // The end of the creation: the owner's SLEINIT hook with the new edit.
    virtual void init();

    const std::string& mask() const { return mask_; }
    void setMask(const core::Value& mask);  // a text only
    bool unique() const { return unique_; }
    void setUnique(const core::Value& on);  // a logical only
    bool killSpaces() const { return killSpaces_; }
    void setKillSpaces(bool on) { killSpaces_ = on; }
    void setWhenBlock(const core::Value& b) { whenBlock_ = b; }
    void setValidBlock(const core::Value& b) { validBlock_ = b; }
    bool exitWithReturn() const { return exitWithReturn_; }
    // Stores a logical and answers the previous setting (NIL only reads).
    bool disableUpDown(const core::Value& on = {});
    bool focusFlag() const { return hasFocus_; }

    bool valid() const { return valid_; }
    // A logical only: a change recolours at once, and turning invalid gives the warning beep.
    bool setValid(const core::Value& v);

    // A date puts the edit into overwrite mode first.
    void setValue(const core::Value& v) override;
    // The one-letter value type ("C" when the edit has no other).
    std::string type() const { return std::string(1, fieldType()); }
    uint32_t windowStyles() const { return style(); }

    // Disabled first.
    void setColor(bool focus = false, bool valid = true, bool disabled = false) override;
    // The same with the disabled state from the style word.
    void recolor(bool focus, bool valid);
    void setFocus() override;
    void enable() override;
    // Moves the focus on first when the edit has it (or was the owner's last focus), sets the
    // disabled style, then the disabled brush and the owner's CHECKFOCUSDISABLED hook.
    void disable() override;
    // Enables for TRUE or a non-logical, disables for FALSE.
    void enableDisable(const core::Value& on);
    // An empty value: the error box with the message over the owner (the edit's own owner when
    // null), the focus to the edit, FALSE.
    bool checkEmptyError(const std::string& message, gui::Window* owner = nullptr);

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    bool charEvent(gui::CharEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;
    bool mouseButtonUp(gui::MouseEvent& e) override;
    void beforePaste() override;

  private:
    // A typed character (the mask and the no-repeat rule); true when it was refused.
    bool refuses(int code);

    std::string mask_;
    bool unique_ = false;
    bool hasFocus_ = false;
    bool valid_ = true;
    core::Value whenBlock_;
    core::Value validBlock_;
    bool firstClick_ = false;
    bool disableUpDown_ = false;
    bool exitWithReturn_ = false;
    bool killSpaces_ = false;
};

}  // namespace kb::ui
