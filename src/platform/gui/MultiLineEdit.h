/*
 * Declares a multi-line text control whose caption and text are the same string, with a length
 * limit, a selection and line lookups by 0-based index.
 */
#pragma once

#include <string>
#include <utility>

#include "platform/gui/Control.h"

class QPlainTextEdit;

namespace kb::gui {

class MultiLineEdit : public Control {
    KB_OBJECT(MultiLineEdit)
  public:
    MultiLineEdit(Window* owner, int id);
    std::string caption() const override { return textValue(); }
    void setCaption(const std::string& t) override { setTextValue(t); }
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    // Text already present is not cut until its next change.
    void setTextLimit(int n) { limit_ = n; }
    int textLimit() const { return limit_; }
    void setReadOnly(bool on);
    std::pair<int, int> selection() const;
    void setSelection(int start, int finish);
    void setSelectedText(const std::string& t);
    int lineCount() const;
    // The first character index of a line (0-based), -1 when there is no such line.
    int lineIndex(int line) const;
    // Answers -1 for an index outside the text.
    int lineFromChar(int index) const;
    QPlainTextEdit* editor() const;

  protected:
    void applyStyle() override;

  private:
    // Zero means no limit; a line break counts as one character.
    int limit_ = 0;
};

}  // namespace kb::gui
