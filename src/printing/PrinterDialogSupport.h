#pragma once
// What the print front-end's dialogs share: texts of template controls from the string table,
// the owner argument, combo selection by value and the enabling of a control.

#include "platform/core/Value.h"
#include "platform/gui/Window.h"

namespace kb::gui {
class ComboBox;
class DialogWindow;
}  // namespace kb::gui

namespace kb::printing {

// The control's text (caption) from the string table; nothing when the template lacks the id.
void setControlText(gui::Window& w, int controlId, int stringId, const char* german);
// The control's description (status and tool-tip text) from the string table.
void setControlDescription(gui::Window& w, int controlId, int stringId, const char* german);
// The window an argument holds, null for anything else.
gui::Window* windowArg(const core::Value& v);
// Selects the item whose value equals v; none is selected when no item has it.
void selectComboValue(gui::ComboBox& combo, const core::Value& v);
// SHOW by name: shows the dialog modally with the show state given (a number) or the default
// one; answers the dialog's result.
core::Value showModal(gui::DialogWindow& d, const core::Value& state, int defaultState);
// A property by name: without an argument it reads, with one it assigns (and reads after).
template <class Read, class Write>
core::Value property(core::Args a, Read read, Write write) {
    if (!a.empty()) write(a[0]);
    return read();
}
inline bool isTrue(const core::Value& v) {
    return v.isLogical() && v.asLogical();
}
// Sets a re-entry flag for one scope and clears it at the end, also after a failure; held()
// is false (and nothing is done) when the flag was set already.
class ReentryGuard {
  public:
    explicit ReentryGuard(bool& flag) : flag_(flag), held_(!flag) { flag_ = true; }
    ~ReentryGuard() {
        if (held_) flag_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    bool held() const { return held_; }

  private:
    bool& flag_;
    bool held_;
};
// Shows or hides a control (a lookup edit with its button).
void showControl(gui::Control* c, bool on);
// Enables or disables a control (an edit moves the focus on before it is disabled).
void enableControl(gui::Control* c, bool on);

}  // namespace kb::printing
