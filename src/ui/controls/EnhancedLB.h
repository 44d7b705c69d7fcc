#pragma once
// ENHANCEDLB, the list box of the forms: colour states (focus first, always valid), its own key
// bindings before the owner window's (with any modifier, on the key release), Enter without
// Ctrl moves to the next control, PrintScreen asks the owner to print, and a type-ahead search:
// the characters typed one after the other are searched together as the beginning of an item.

#include <functional>
#include <string>

#include <QString>

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

// The type-ahead state: the characters typed since the last reset. type() answers the position
// to select (1-based) and 0 when nothing is to be selected: Backspace drops the last character
// and searches again, or with one character or none empties the text and answers the first
// item without a search; any other character is appended and searched. A search that finds
// nothing keeps the character.
class TypeAhead {
  public:
    using Finder = std::function<int(const QString& prefix)>;
    int type(int code, const Finder& find);
    void reset() { text_.clear(); }
    const QString& text() const { return text_; }

  private:
    QString text_;
};

class EnhancedLB : public SpecialControl<EnhancedLB, gui::ListBox> {
    KB_OBJECT(EnhancedLB)
  public:
    EnhancedLB(gui::Window* owner, int id);
    void enable() override;
    void disable() override;
    // The pixel height of one list line.
    int itemHeight() const;
    const TypeAhead& typeAhead() const { return typeAhead_; }

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    bool charEvent(gui::CharEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;

  private:
    TypeAhead typeAhead_;
};

}  // namespace kb::ui
