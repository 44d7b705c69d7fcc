// The program's about box: name, version line and icon over the general about box.

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "shell/AppShellWindow.h"
#include "shell/HelpAbout.h"
#include "shell/ShellRegistration.h"

namespace kb::shell {
namespace {

// Builds the about box by its registered class name, shows it through a modal hook that takes a
// screenshot, then reads the name, version and icon back from its controls.
TEST(HelpAbout, ShowsTheProgramsNameVersionLineAndIcon) {
    registerShellClasses();
    EXPECT_EQ(HelpAbout::releaseLine(), "Version 2.01j vom 22.02.2012");
    auto owner = gui::makeWindow<gui::Window>();
    core::ObjectPtr made = core::ClassRegistry::instance().create(
        core::Symbol("HELPABOUT"), std::vector<core::Value>{core::Value(owner)});
    // The cast yields null if the registry made another type; box only borrows the object, so made
    // must outlive its use.
    auto* box = dynamic_cast<HelpAbout*>(made.get());
    ASSERT_NE(box, nullptr);
    // Runs inside box->show() below, so the dialog is shown, captured and hidden without waiting
    // for a user.
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.window, box);
        r.dialog->show();
        // Lets pending layout and paint events run before the screenshot.
        QApplication::processEvents();
        gui::test::saveScreenshot(r.dialog, "HelpAbout");
        r.dialog->hide();
        return 1;
    });
    box->show();
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(box->appNameControl()->caption(), "Kerbato2");
    EXPECT_EQ(box->releaseControl()->caption(), "Version 2.01j vom 22.02.2012");
    auto* icon = qobject_cast<QLabel*>(box->iconControl()->widget());
    // Stops here when the icon's widget is no QLabel, since the next line dereferences it.
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
}

}  // namespace
}  // namespace kb::shell
