#pragma once
// Stand-ins of the framework's tests: the main window (class GENERALSHELLWINDOW) that records
// what the bases ask of it, edit windows and tab pages with OKBUTTON and CANCELBUTTON that
// count their calls, and the test templates.

#include <string>
#include <vector>

#include <QApplication>

#include "GuiTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/ShellWindow.h"
#include "support/TempDir.h"
#include "ui/framework/GeneralDataWindow.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui::test {

using kb::test::ScopedModalHook;

// A per-user INI file in the registry for the life of the scope.
struct ScopedIni {
    ScopedIni() : ini(std::make_shared<files::IniFileSpec>(dir.file("user.ini"))) {
        previous = core::getGlobal(core::Symbol("INIFILE"));
        core::setGlobal("INIFILE", core::Value(core::ObjectPtr(ini)));
    }
    ~ScopedIni() { core::setGlobal("INIFILE", previous); }
    kb::test::TempDir dir;
    std::shared_ptr<files::IniFileSpec> ini;
    core::Value previous;
};

// A test template from tests/ui/framework/dialogs.
gui::DialogTemplate testTemplate(const std::string& name);

// The main window until the real shell base exists: records the child list, caption updates
// and the menu commands handed to it; a command that names a class opens that class with the
// shell as owner, as the shell's own handling does.
class ShellStandIn : public gui::ShellWindow {
    KB_OBJECT(ShellStandIn)
  public:
    void addChildWindow(const core::Value& w) { added.push_back(w.asObject().get()); }
    void deleteChildWindow(const core::Value& w) { deleted.push_back(w.asObject().get()); }
    void updateChildCaption(const core::Value&, const std::string& caption) {
        captions.push_back(caption);
    }
    void menuCommand(const core::Symbol& command);
    void shellOnly() { ++shellOnlyCalls; }
    void adjustClient() { ++adjustments; }
    std::vector<core::Object*> added, deleted;
    std::vector<std::string> captions;
    std::vector<core::Symbol> commands;
    int shellOnlyCalls = 0;
    int adjustments = 0;
};

// An edit window: OKBUTTON and CANCELBUTTON count; a close can be refused; focus gains are
// logged.
class EditStandIn : public GeneralDataWindow {
    KB_OBJECT(EditStandIn)
  public:
    using GeneralDataWindow::GeneralDataWindow;
    void okButton() { ++oks; }
    void cancelButton() { ++cancels; }
    bool queryClose() override { return allowClose; }
    void controlFocusChanged(gui::Control& c, bool gotFocus) override {
        GeneralDataWindow::controlFocusChanged(c, gotFocus);
        if (gotFocus) gained.push_back(c.nameSym().name());
    }
    gui::Control* ctl(const char* name) const { return control(core::Symbol(name)); }
    int oks = 0, cancels = 0;
    bool allowClose = true;
    std::vector<std::string> gained;
};

// A list form: neither OKBUTTON nor CANCELBUTTON, the system menu's Close kept.
class ListFormStandIn : public GeneralDataWindow {
    KB_OBJECT(ListFormStandIn)
  public:
    ListFormStandIn(gui::Window* owner, const gui::DialogTemplate& t)
        : GeneralDataWindow(owner, t) {
        lSysClose = true;
    }
};

// A tab page whose CANCELBUTTON passes the call to its owner, as the editors' pages do, and
// which binds F12 to its owner's OKBUTTON.
class PageStandIn : public GeneralDataWindow {
    KB_OBJECT(PageStandIn)
  public:
    using GeneralDataWindow::GeneralDataWindow;
    void cancelButton() {
        ++cancels;
        owner()->send("CANCELBUTTON");
    }
    int cancels = 0;

  protected:
    void postInit() override;
};

// A page without CANCELBUTTON.
class PlainPageStandIn : public GeneralDataWindow {
    KB_OBJECT(PlainPageStandIn)
  public:
    using GeneralDataWindow::GeneralDataWindow;
};

// The program's list view until the controls library exists: ORDERCOLUMN records the column.
class EnhListViewStandIn : public gui::ListView {
    KB_OBJECT(EnhListViewStandIn)
  public:
    using gui::ListView::ListView;
    void orderColumn(const core::Symbol& column) { ordered.push_back(column); }
    std::vector<core::Symbol> ordered;
};
// Registers the stand-ins that templates and commands name (ENHLISTVIEW, FWOPENED).
void registerStandIns();

}  // namespace kb::ui::test
