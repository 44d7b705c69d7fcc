#pragma once
// The multi-line edits of the library. ENHANCEDMLE: colour states (focus first) with a validity
// flag, key bindings that append (the first binding of a key stays in force), an optional
// line-length limit that also re-wraps assigned text, the caret's row and column, a jump to a
// line, the selection kept across focus changes for bound character fields, Enter to the next
// control in edits without the want-return style, and Esc released running the owner's cancel
// chain. OEMMLE enters the German umlauts and sharp s typed by the user as their DOS codes.
// ENHANCEDRTF turns plain text into a fixed-format RTF document; its bindings fire on the key
// press.

#include <optional>
#include <string>
#include <utility>

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

// The text formatted into lines of at most width characters by the memo-line functions, each
// line followed by CR LF (the last too); the empty text stays empty; width 0 leaves the text.
std::string rewrapText(const std::string& text, int width);

// The DOS code (code pages 437 and 850) entered for a typed CP1252 code, 0 when the code is
// entered unchanged: ä ö ü Ä Ö Ü ß.
int oemCodeFor(int code);

// The fixed RTF header with a font size in points (written in half points).
std::string rtfHeader(int fontSize);
// The RTF document of a plain text: TAB -> three blanks, CR LF -> "\par ", and "\", "{", "}"
// escaped so that the text cannot become control words; header + text + "\par" CR LF "}".
std::string rtfFromText(const std::string& text, int fontSize);

class EnhancedMLE : public SpecialControl<EnhancedMLE, gui::MultiLineEdit> {
    KB_OBJECT(EnhancedMLE)
  public:
    EnhancedMLE(gui::Window* owner, int id);

    // Appends the pair even when the key is bound (SETKEY); an empty binding removes the first
    // pair. Control::setKey replaces the binding instead.
    void appendKey(int vk, gui::KeyBinding b) { keyTable().append(vk, std::move(b)); }
    void appendKey(int vk, core::Value block) {
        appendKey(vk, gui::KeyBinding{std::move(block), {}});
    }

    // Re-wraps a text when the line-length limit is set.
    void setValue(const core::Value& v) override;
    uint32_t maxLineLength() const { return maxLineLength_; }
    void setMaxLineLength(uint32_t n) { maxLineLength_ = n; }
    // The caret's line and column, 1-based, from the end of the selection.
    int rowPos() const;
    int colPos() const;
    // Puts the caret at the start of a 1-based line; nothing when there is no such line.
    void gotoLine(int line);
    bool exitWithReturn() const { return exitWithReturn_; }
    void setWhenBlock(const core::Value& b) { whenBlock_ = b; }
    void setValidBlock(const core::Value& b) { validBlock_ = b; }
    // The value type of the bound field ('C', 'N', ...); 0 when the edit is not bound.
    void setFieldType(char type) { fieldType_ = type; }

    bool valid() const { return valid_; }
    bool setValid(const core::Value& v);
    void enable() override;
    void disable() override;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    bool charEvent(gui::CharEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;

  private:
    // The owner's CURSORPOSITION hook with the caret's row and column.
    void reportCursor();

    bool valid_ = true;
    std::optional<std::pair<int, int>> savedSelection_{std::pair<int, int>{0, 0}};
    core::Value whenBlock_;
    core::Value validBlock_;
    uint32_t maxLineLength_ = 0;
    bool exitWithReturn_ = false;
    char fieldType_ = 0;
};

class OemMle : public EnhancedMLE {
    KB_OBJECT(OemMle)
  public:
    using EnhancedMLE::EnhancedMLE;

  protected:
    bool charEvent(gui::CharEvent& e) override;
};

class EnhancedRtf : public SpecialControl<EnhancedRtf, gui::RichEdit> {
    KB_OBJECT(EnhancedRtf)
  public:
    EnhancedRtf(gui::Window* owner, int id);
    std::string header() const { return rtfHeader(fontSize_); }
    // Shows a plain text as the RTF document of rtfFromText.
    void setAsciiValue(const std::string& text);
    const std::string& rtfValue() const { return rtf_; }
    // The value type of the bound field ('C', 'N', ...); 0 when the edit is not bound.
    void setFieldType(char type) { fieldType_ = type; }
    void enable() override;
    void disable() override;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;

  private:
    int fontSize_ = 9;
    std::string rtf_;
    std::pair<int, int> savedSelection_{0, 0};  // kept after use, unlike the multi-line edit's
    char fieldType_ = 0;
};

}  // namespace kb::ui
