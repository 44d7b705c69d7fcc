/*
 * Supplies the framework's tests with window classes, a list view and the dialog templates they
 * are built from. The class tables make the listed methods callable by name through send, which is
 * how a page reaches its owner's OKBUTTON. Call registerStandIns before a template names
 * ENHLISTVIEW or a command names FWOPENED, as both are found by name at run time.
 */
#include "FrameworkTestSupport.h"

#include <gtest/gtest.h>

#include "platform/gui/GuiRegistration.h"

namespace kb::ui::test {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(ShellStandIn, "GENERALSHELLWINDOW", gui::ShellWindow,
                      KB_METHOD(ShellStandIn, addChildWindow),
                      KB_METHOD(ShellStandIn, deleteChildWindow),
                      KB_METHOD(ShellStandIn, updateChildCaption),
                      KB_METHOD(ShellStandIn, menuCommand), KB_METHOD(ShellStandIn, shellOnly),
                      KB_METHOD_AS(ShellStandIn, "__ADJUSTCLIENT", adjustClient))
KB_DEFINE_CLASS(EditStandIn, GeneralDataWindow, KB_METHOD(EditStandIn, okButton),
                KB_METHOD(EditStandIn, cancelButton))
KB_DEFINE_CLASS(ListFormStandIn, GeneralDataWindow)
KB_DEFINE_CLASS(PageStandIn, GeneralDataWindow, KB_METHOD(PageStandIn, cancelButton))
KB_DEFINE_CLASS(PlainPageStandIn, GeneralDataWindow)
KB_DEFINE_CLASS_NAMED(EnhListViewStandIn, "ENHLISTVIEW", gui::ListView,
                      KB_METHOD(EnhListViewStandIn, orderColumn))

namespace {
// A window that a menu command opens by its class name.
class OpenedStandIn : public GeneralDataWindow {
    KB_OBJECT(OpenedStandIn)
  public:
    // Without arguments, or when the first one is no gui::Window, the window is made with a null
    // owner.
    explicit OpenedStandIn(core::Args args)
        : GeneralDataWindow(
              args.empty() ? nullptr : dynamic_cast<gui::Window*>(args[0].asObject().get()),
              testTemplate("FWPAGE")) {}
};
}  // namespace
KB_DEFINE_CLASS_NAMED(OpenedStandIn, "FWOPENED", GeneralDataWindow)

gui::DialogTemplate testTemplate(const std::string& name) {
    std::string error;
    auto t = gui::DialogTemplate::loadFile(
        std::string(KB_SOURCE_DIR) + "/tests/ui/framework/dialogs/" + name + ".dlg", &error);
    // A failed load fails the test without stopping it, so the caller goes on with an empty
    // template.
    EXPECT_TRUE(t) << error;
    return t ? *t : gui::DialogTemplate{};
}

void ShellStandIn::menuCommand(const Symbol& command) {
    // Recorded before it is handed on, so a command that opens nothing is listed too.
    commands.push_back(command);
    unhandledCommand(command);
}

void PageStandIn::postInit() {
    GeneralDataWindow::postInit();
    conventions().setKey(
        gui::VK_F12, makeBlock([](core::Args args) -> Value {
            // The path runs from the control to its page and on to the page's owner; if either
            // link is null, the key does nothing.
            auto c = std::dynamic_pointer_cast<gui::Control>(core::argAt(args, 0).asObject());
            if (c && c->owner() && c->owner()->owner()) c->owner()->owner()->send("OKBUTTON");
            return {};
        }));
}

void registerStandIns() {
    gui::registerGuiClasses();
    gui::registerWindowClass<OpenedStandIn>();
    gui::ControlFactory::instance().add(
        "ENHLISTVIEW",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return std::make_shared<EnhListViewStandIn>(&owner, item.id);
        });
}

}  // namespace kb::ui::test
