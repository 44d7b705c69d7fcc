#pragma once
// The stand-in owner of the controls' tests: a data window from a test template with the
// owner hooks that the framework's windows supply later (PRINT, CHECKFOCUSDISABLED,
// CANCELBUTTON, CURSORPOSITION, SLEINIT), each counting its calls.

#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include "GuiTestSupport.h"
#include "platform/gui/Control.h"
#include "platform/gui/DataWindow.h"
#include "support/RecordingServices.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::ui::test {

class LambdaBlock : public core::CodeBlock {
  public:
    explicit LambdaBlock(std::function<core::Value(core::Args)> f) : f_(std::move(f)) {}
    core::Value eval(core::Args args) const override { return f_(args); }

  private:
    std::function<core::Value(core::Args)> f_;
};

inline core::Value block(std::function<core::Value(core::Args)> f) {
    return core::Value(std::make_shared<LambdaBlock>(std::move(f)));
}

inline std::string controlsDialogFolder() {
    return std::string(KB_SOURCE_DIR) + "/tests/ui/controls/dialogs";
}

inline gui::DialogTemplate loadTemplate(const std::string& name) {
    registerControlClasses();
    auto t = gui::DialogTemplate::loadFile(controlsDialogFolder() + "/" + name + ".dlg");
    return t ? *t : gui::DialogTemplate{};
}

class HookOwner : public gui::DataWindow {
    KB_OBJECT(HookOwner)
  public:
    explicit HookOwner(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    int prints = 0;
    int cancels = 0;
    std::vector<std::string> checkFocusDisabled;
    std::vector<gui::Control*> sleInits;  // the new edits (named only after their creation)
    std::vector<std::pair<int, int>> cursor;
    int selectionChanges = 0;
    void print() { ++prints; }
    void cancelButton() { ++cancels; }
    void checkFocus(const core::Value& c);
    void sleInit(const core::Value& c);
    void cursorPosition(int row, int col) { cursor.emplace_back(row, col); }
    void controlValueChanged(gui::Control& c) override {
        if (c.isInstanceOf("LISTBOX")) ++selectionChanges;
    }
};

// An owner with CANCEL only, and one with neither cancel method.
class CancelOwner : public gui::DataWindow {
    KB_OBJECT(CancelOwner)
  public:
    explicit CancelOwner(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    int cancels = 0;
    void cancel() override { ++cancels; }
};

class BareOwner : public gui::DataWindow {
    KB_OBJECT(BareOwner)
  public:
    explicit BareOwner(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    int ended = 0;
    void endWindow() override {
        ++ended;
        gui::DataWindow::endWindow();
    }
};

template <class W>
std::shared_ptr<W> showForm(const std::string& templateName = "CTLFORM") {
    auto w = gui::makeWindow<W>(loadTemplate(templateName));
    w->show();
    QApplication::processEvents();
    return w;
}

// Focuses a control and lets the focus events arrive.
inline void focus(gui::Control* c) {
    c->setFocus();
    QApplication::processEvents();
}

inline QColor background(gui::Control* c) {
    return c->widget()->palette().brush(QPalette::Active, QPalette::Base).color();
}

}  // namespace kb::ui::test
