/*
 * Makes the browse controls, dialogs and windows known by name, so that dialog templates and code
 * working with class names can create them without including their headers. Control factories
 * build an edit or combo from the owner window and the template item's id, while class
 * registrations go to the class registry. The last entry is a function in the shape of a class:
 * creating STARTDBUBROWSER starts the table utility and answers its window.
 */
#include "browse/CbLookupSle.h"
#include "browse/ChoiceDialog.h"
#include "browse/DataPrinterConfig.h"
#include "browse/DbChoiceDialog.h"
#include "browse/DbChoiceWindow.h"
#include "browse/DbuBrowser.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "browse/StdBrowserFilterDialog.h"
#include "browse/VpeListPrinter.h"
#include "platform/gui/Control.h"
#include "platform/gui/DialogTemplate.h"
#include "ui/controls/SpecialControl.h"

namespace kb::browse {

void registerBrowseClasses() {
    registerBrowseControls();
    gui::ControlFactory::instance().add(
        "FILTERCOMBO",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return std::make_shared<FilterCombo>(&owner, item.id);
        });
    gui::ControlFactory::instance().add(
        "STDBROWSERSEARCHSLE",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<StdBrowserSearchSle>(&owner, item.id);
        });
    core::registerClass<ClsAcl>();
    gui::registerWindowClass<StdBrowserFilterDialog>();
    registerChoiceDialogClasses();
    registerLvChoiceDialogClasses();
    gui::registerWindowClass<DbChoiceDialog>();
    gui::registerWindowClass<DbChoiceWindow>();
    registerLookupEdits();
    gui::registerWindowClass<DataPrinterConfigDialog>();
    registerListPrinterClasses();
    // The table utility by name, as the main window starts it: (owner, file optional, driver
    // optional); it answers the window it opened, nothing when none opened.
    core::ClassRegistry::instance().add(
        core::Symbol("STARTDBUBROWSER"), [](core::Args args) -> core::ObjectPtr {
            const core::Value& ownerArg = core::argAt(args, 0);
            // An argument that is no object, or an object that is no window, gives a null owner;
            // the start goes ahead all the same.
            auto* owner = ownerArg.isObject()
                              ? dynamic_cast<gui::Window*>(ownerArg.asObject().get())
                              : nullptr;
            // An argument that is not a string counts as empty text, which is how the optional
            // file and driver are left out.
            auto text = [&](size_t i) {
                const core::Value& v = core::argAt(args, i);
                return v.isString() ? v.asString() : std::string();
            };
            std::shared_ptr<DbuBrowser> opened;
            startDbuBrowser(owner, text(1), text(2), &opened);
            return opened;
        });
}

}  // namespace kb::browse
