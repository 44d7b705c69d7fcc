#include "ui/dialogs/DialogForms.h"

#include <map>
#include <string>

#include "resources/Resources.h"
#include "ui/dialogs/AskDialog.h"
#include "ui/dialogs/DynDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/SaveDirDialog.h"
#include "ui/dialogs/SelectDate.h"
#include "ui/dialogs/WaitBox.h"

namespace kb::ui {

const gui::DialogTemplate& dialogForm(const char* name) {
    auto& registry = gui::TemplateRegistry::instance();
    const core::Symbol sym(name);
    if (!registry.find(sym)) resources::registerDialogTemplates();
    if (const gui::DialogTemplate* t = registry.find(sym)) return *t;
    // Only a build without the template gets here.
    static std::map<core::Symbol, gui::DialogTemplate> empty;
    gui::DialogTemplate& t = empty[sym];
    t.name = sym;
    return t;
}

gui::Window* windowArg(const core::Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

void registerDialogClasses() {
    gui::registerWindowClass<WaitBox>();
    gui::registerWindowClass<AskDialog>();
    gui::registerWindowClass<DisplayDialog>();
    gui::registerWindowClass<InputDialog>();
    gui::registerWindowClass<SelectDate>();
    gui::registerWindowClass<DynDialog>();
    gui::registerWindowClass<DynDruckDialog>();
    core::registerClass<SaveDirDialog>();
}

}  // namespace kb::ui
