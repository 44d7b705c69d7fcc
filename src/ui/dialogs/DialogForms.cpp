/*
 * Supplies what the dialog classes have in common: their templates, the labelling of their
 * controls and their registration by name. A dialog's constructor asks dialogForm for its
 * template, which registers the embedded resources itself when the name is still unknown, so no
 * earlier set-up call is needed. windowArg and showByName turn loosely typed arguments into a
 * window and a show state for dialogs created and run by name.
 */
#include "ui/dialogs/DialogForms.h"

#include <map>
#include <string>

#include "platform/core/StringTable.h"
#include "platform/gui/Control.h"
#include "platform/gui/DialogWindow.h"
#include "resources/Resources.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/AskDialog.h"
#include "ui/dialogs/DynDialog.h"
#include "ui/dialogs/EasyStartDialog.h"
#include "ui/dialogs/InfoWin.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/PathSetupDialog.h"
#include "ui/dialogs/SaveDirDialog.h"
#include "ui/dialogs/SelectDate.h"
#include "ui/dialogs/TextEditDialog.h"
#include "ui/dialogs/WaitBox.h"

namespace kb::ui {

namespace {

// The empty form of a name that has no template: only a build without the template asks.
const gui::DialogTemplate& emptyForm(const core::Symbol& sym) {
    // Callers keep references to these entries; a std::map never moves its nodes, so adding
    // another name leaves them valid.
    static std::map<core::Symbol, gui::DialogTemplate> empty;
    const auto [it, fresh] = empty.try_emplace(sym);
    if (fresh) it->second.name = sym;
    return it->second;
}

}  // namespace

const gui::DialogTemplate& dialogForm(const char* name) {
    auto& registry = gui::TemplateRegistry::instance();
    const core::Symbol sym(name);
    // Registration is tried again on each request for a name that is still unknown, and the second
    // lookup decides.
    if (!registry.find(sym)) resources::registerDialogTemplates();
    if (const gui::DialogTemplate* t = registry.find(sym)) return *t;
    return emptyForm(sym);
}

gui::Window* windowArg(const core::Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

void applyFormLabels(gui::Window& form, std::initializer_list<FormLabel> labels) {
    for (const FormLabel& l : labels) {
        gui::Control* c = form.control(l.id);
        if (!c) continue;
        // With captionId 0 the hyper label gets an empty caption, while the text on the control
        // stays, because setCaption is skipped below.
        const std::string caption = l.captionId ? core::resString(l.captionId, l.caption) : "";
        c->setHyperLabel({l.name, caption, l.tipId ? core::resString(l.tipId, l.tip) : "", ""});
        if (l.captionId) c->setCaption(caption);
    }
}

core::Value showByName(gui::Window& dialog, core::Args args) {
    const core::Value& state = core::argAt(args, 0);
    dialog.show(state.isNumber() ? static_cast<int>(state.asNumber()) : gui::SHOW_NORMAL);
    // The result is read only after show has returned; a window that is no DialogWindow answers
    // nil.
    auto* d = dynamic_cast<gui::DialogWindow*>(&dialog);
    return d ? core::Value(d->result()) : core::Value();
}

void registerDialogClasses() {
    gui::registerWindowClass<WaitBox>();
    gui::registerWindowClass<AskDialog>();
    gui::registerWindowClass<DisplayDialog>();
    gui::registerWindowClass<InputDialog>();
    gui::registerWindowClass<SelectDate>();
    gui::registerWindowClass<DynDialog>();
    gui::registerWindowClass<DynDruckDialog>();
    gui::registerWindowClass<PathSetupDialog>();
    gui::registerWindowClass<EasyStartDialog>();
    gui::registerWindowClass<TextEditDialog>();
    gui::registerWindowClass<AboutBox>();
    gui::registerWindowClass<InfoWin>();
    gui::registerWindowClass<InfoWinTabServers>();
    gui::registerWindowClass<InfoWinTabObjects>();
    gui::registerWindowClass<InfoWinTabDlls>();
    gui::registerWindowClass<InfoWinTabVariables>();
    core::registerClass<SaveDirDialog>();
}

}  // namespace kb::ui
