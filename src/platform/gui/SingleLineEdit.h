#pragma once

#include <string>
#include <utility>

#include "platform/gui/Control.h"

class QLineEdit;
class QMenu;

namespace kb::gui {

// Single-line edit. The picture has an optional function part ("@!" upper case, "@D" date)
// and a template whose characters limit what each position takes: "9" and "#" digits (and a
// sign or decimal separator for "#"), "!" any character upper-cased, "X" any character; other
// template characters stand as they are. The field type (C, N, D, L) makes value() typed.
class SingleLineEdit : public Control {
    KB_OBJECT(SingleLineEdit)
  public:
    enum Overwrite { kOverwriteNever = 0, kOverwriteOnKey = 1, kOverwriteAlways = 2 };
    SingleLineEdit(Window* owner, int id);

    std::string caption() const override { return textValue(); }
    void setCaption(const std::string& t) override { setTextValue(t); }
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    // A date text that is no date; a number text that is no number (the field's own validation
    // judges its size).
    std::string inputError() const override;

    void setFieldType(char type, int length = 0, int decimals = 0);
    char fieldType() const { return type_; }
    void setPicture(const std::string& picture);
    const std::string& picture() const { return picture_; }
    void setTextLimit(int n);
    int textLimit() const;
    void setOverwrite(int mode) { overwrite_ = mode; }
    int overwrite() const { return overwrite_; }
    // The focus-selection and scroll modes the forms give their date edits. A focus-selection
    // mode of 2 or 3, like those overwrite modes, keeps the caret where the first click puts it
    // (no whole-text selection); the scroll mode is kept for the forms that read it back.
    void setFocusSelect(int mode) { focusSelect_ = mode; }
    int focusSelect() const { return focusSelect_; }
    void setScrollMode(int mode) { scrollMode_ = mode; }
    int scrollMode() const { return scrollMode_; }
    bool upperCase() const;
    void setReadOnly(bool on);
    // Selection as character positions; finish -1 means the end of the text.
    std::pair<int, int> selection() const;
    void setSelection(int start, int finish);
    std::string selectedText() const;
    QLineEdit* lineEdit() const;
    // Pastes the clipboard's text at the caret. Every paste passes here, from Ctrl+V (the
    // character 22 reaching charEvent), Shift+Insert and the context menu alike, and
    // beforePaste() runs first.
    void paste();
    // The context menu of the edit; its Paste (object name "edit-paste") goes through paste().
    // The caller owns it.
    QMenu* createContextMenu();

    bool keyDown(KeyEvent& e) override;
    bool charEvent(CharEvent& e) override;

  protected:
    void applyStyle() override;
    // Runs before every paste; it may replace the clipboard's text.
    virtual void beforePaste() {}
    // Whether ch may stand at position pos under the picture template and the field type.
    bool acceptsAt(int pos, char32_t ch) const;
    // A template of digit positions with at most signs and separators ("9999.99").
    bool numericTemplate() const;
    // Whether a typed decimal point has a place: a numeric template with a point, or a number
    // field with decimals.
    bool takesDecimals() const;

  private:
    char type_ = 'C';
    int length_ = 0;
    int decimals_ = 0;
    std::string picture_;
    std::string template_;
    bool pictureUpper_ = false;
    int overwrite_ = kOverwriteNever;
    int focusSelect_ = 0;
    int scrollMode_ = 0;
    bool insertToggled_ = false;
};

// The number in an edit's text: blanks ignored; a single '.' or ',' is the decimal point.
double editNumber(const std::string& text);

}  // namespace kb::gui
