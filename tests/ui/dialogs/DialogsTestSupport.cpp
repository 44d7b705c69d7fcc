#include "DialogsTestSupport.h"

#include <QDialog>

#include <gtest/gtest.h>

#include "platform/gui/Controls.h"
#include "platform/gui/GuiRegistration.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui::test {

KB_DEFINE_CLASS_NAMED(ChoiceDialogStandIn, "CHOICEDIALOGSTANDIN", gui::DialogWindow,
                      KB_METHOD_FN(ChoiceDialogStandIn, "SELECTED",
                                   [](ChoiceDialogStandIn& d) { return d.selected; }))

ChoiceDialogStandIn::ChoiceDialogStandIn(core::Args args)
    : gui::DialogWindow(windowArg(core::argAt(args, 0)),
                        *gui::DialogTemplate::parse("DIALOG CHOICESTANDIN 0 0 100 100\n"), true),
      position(core::argAt(args, 2)) {
    if (core::argAt(args, 1).isArray()) items = *core::argAt(args, 1).asArray();
}

void registerDialogTestClasses() {
    gui::registerGuiClasses();
    registerControlClasses();
    registerDialogClasses();
    if (!core::ClassRegistry::instance().has("CHOICEDIALOG"))
        core::ClassRegistry::instance().replace("CHOICEDIALOG", [](core::Args args) {
            auto d = std::make_shared<ChoiceDialogStandIn>(args);
            d->create();
            ChoiceDialogStandIn::last = d;
            return std::shared_ptr<core::Object>(d);
        });
}

int runDialog(gui::DialogWindow& d, const std::function<void()>& step) {
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.window, &d);
        // On screen (offscreen), so that focus and keys work as in the modal loop.
        r.dialog->show();
        QApplication::processEvents();
        step();
        return d.result();
    });
    d.show(gui::SHOW_CENTERED);
    EXPECT_EQ(hook.calls, 1);
    return d.result();
}

}  // namespace kb::ui::test
