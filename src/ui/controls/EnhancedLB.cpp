/*
 * Lets a user find a list entry by typing its beginning. Characters collect in TypeAhead, which
 * calls back into the list's findItem, and a hit is selected and reported to the owner as one
 * selection change. The collected text is dropped on Up, Down and loss of focus, so the next
 * character begins a new search.
 */
#include "ui/controls/EnhancedLB.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedLB, gui::ListBox,
                KB_METHOD_FN(EnhancedLB, "SETKEY",
                             [](EnhancedLB& c, int vk, const core::Value& block) {
                                 c.setKey(vk, gui::KeyBinding{block, {}});
                             }),
                KB_METHOD(EnhancedLB, enable), KB_METHOD(EnhancedLB, disable),
                KB_METHOD(EnhancedLB, windowStyles), KB_METHOD(EnhancedLB, addStyle),
                KB_METHOD(EnhancedLB, removeStyle), KB_METHOD(EnhancedLB, itemHeight),
                KB_METHOD_FN(EnhancedLB, "HASSTYLE",
                             [](EnhancedLB& c, uint32_t bits) { return c.hasStyle(bits); }),
                KB_METHOD_FN(EnhancedLB, "ENABLEDISABLE",
                             [](EnhancedLB& c, const core::Value& on) { c.enableDisable(on); }))

int TypeAhead::type(int code, const Finder& find) {
    // Typing "a" and "b" searches for "a" and then "ab". The first Backspace searches for "a"
    // again, and the second answers 1 without calling find.
    if (code == 8) {
        if (text_.size() <= 1) {
            text_.clear();
            return 1;
        }
        text_.chop(1);
    } else {
        text_ += QChar(code);
    }
    return find(text_);
}

EnhancedLB::EnhancedLB(gui::Window* owner, int id) : SpecialControl(owner, id) {}

void EnhancedLB::enable() {
    gui::ListBox::enable();
    // The platform's enable; the repaint that follows shows the state's brush.
    setColor(hasFocus_, true, false);
}

void EnhancedLB::disable() {
    leaveBeforeDisable();
    setStyle(gui::WS_DISABLED, true);
    setColor(false, true, true);
}

int EnhancedLB::itemHeight() const {
    // A row's size hint needs an existing row, so an empty list falls back to the font's line
    // height.
    if (list()->count() > 0) return list()->sizeHintForRow(0);
    return list()->fontMetrics().height();
}

bool EnhancedLB::keyDown(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN && !e.modifiers.control) nextControl(*this, true);
    if (e.vk == gui::VK_DOWN || e.vk == gui::VK_UP) typeAhead_.reset();
    return false;
}

bool EnhancedLB::keyUp(gui::KeyEvent& e) {
    return controlKeyUp(*this, e.vk);
}

bool EnhancedLB::charEvent(gui::CharEvent& e) {
    // Tab, Enter, Esc and the other control characters are the dialog's, not typing.
    if (e.code < 32 && e.code != 8) return false;
    int found = typeAhead_.type(
        e.code, [this](const QString& prefix) { return findItem(prefix.toStdString(), false, 0); });
    if (found > 0) {
        {
            // Signals stay blocked while the selection moves, so the widget's own signal does not
            // add a second report to the explicit one below.
            QSignalBlocker quiet(list());
            setCurrentItemNo(found);
        }
        // The owner hears of it as of a click, also when the item was already selected.
        notifySelectionChange();
    }
    // The character counts as handled even when no item matched.
    return true;
}

void EnhancedLB::focusChange(gui::FocusEvent& e) {
    SpecialControl::focusChange(e);
    setColor(hasFocus_, true, false);
    if (!e.gotFocus) typeAhead_.reset();
}

}  // namespace kb::ui
