#include "browse/CbLookupSle.h"
#include "browse/ChoiceDialog.h"
#include "browse/DataPrinterConfig.h"
#include "browse/DbChoiceDialog.h"
#include "browse/DbChoiceWindow.h"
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
}

}  // namespace kb::browse
