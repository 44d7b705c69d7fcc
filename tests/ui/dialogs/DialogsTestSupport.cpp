#include "DialogsTestSupport.h"

#include <QDialog>

#include <gtest/gtest.h>

#include "platform/gui/Controls.h"
#include "platform/gui/GuiRegistration.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui::test {

KB_DEFINE_CLASS_NAMED(LookupSleStandIn, "LOOKUPSLESTANDIN", EnhancedSLE,
                      KB_METHOD(LookupSleStandIn, hidePb),
                      KB_METHOD_AS(LookupSleStandIn, "LOOKUP", lookup))

void LookupSleStandIn::hidePb() {
    pbHidden = true;
    if (button) button->hide();
}

void LookupSleStandIn::setTemplateGeometry(const QRect& r) {
    EnhancedSLE::setTemplateGeometry(r.adjusted(0, 0, -24, 0));
    if (button) button->setTemplateGeometry(QRect(r.right() - 21, r.y(), 22, r.height()));
}

core::Value LookupSleStandIn::lookup(core::Args args) {
    if (!args.empty()) {
        action = args[0];
        return {};
    }
    if (action.isBlock()) action.asBlock()->eval({});
    return {};
}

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
        core::ClassRegistry::instance().add("CHOICEDIALOG", [](core::Args args) {
            auto d = std::make_shared<ChoiceDialogStandIn>(args);
            d->create();
            ChoiceDialogStandIn::last = d;
            return std::shared_ptr<core::Object>(d);
        });
    auto& factory = gui::ControlFactory::instance();
    if (!factory.has("LOOKUPSLE"))
        factory.add("LOOKUPSLE", [](gui::Window& owner, const gui::TemplateItem& item) {
            auto edit = makeControl<LookupSleStandIn>(&owner, item.id);
            auto pb = std::make_shared<gui::PushButton>(&owner, item.id + 300);
            pb->setCaption("...");
            owner.addControl(pb);
            edit->button = pb;
            return std::shared_ptr<gui::Control>(edit);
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
