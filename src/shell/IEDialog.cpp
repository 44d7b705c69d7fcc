/*
 * Shows a web address in a dialog whose template supplies the place for one browser control. The
 * form puts its own control class there and keeps it as ie; postInitDialog then tries to embed a
 * view in it and, when that works, passes the address on to setUrl. Without a view the address
 * leaves through navigate2 alone.
 */
#include "shell/IEDialog.h"

#include "platform/os/Process.h"

namespace kb::shell {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(MicrosoftWebBrowser, gui::EmbeddingContainer,
                KB_METHOD(MicrosoftWebBrowser, navigate2))
KB_DEFINE_CLASS_NAMED(IEDialogForm, "_IEDIALOG", DialogForm)
KB_DEFINE_CLASS(IEDialog, IEDialogForm,
                KB_METHOD_FN(IEDialog, "URL",
                             [](IEDialog& d, const Value& address) { d.setUrl(address); }))

namespace {
constexpr int kBrowserId = 100;
}  // namespace

void MicrosoftWebBrowser::navigate2(const std::string& address) {
    if (gui::WebView* view = webView())
        view->navigate(address);
    else
        os::openWebAddress(address);
}

IEDialogForm::IEDialogForm(gui::Window* owner, Value extra)
    : DialogForm(owner, std::move(extra), {"_IEDialog", "_IEDIALOG", 0, ""}) {}

// The class made here for id 100 must be the one takeMembers asks for under the same id, since ie
// is typed as MicrosoftWebBrowser.
std::shared_ptr<gui::Control> IEDialogForm::createControl(const gui::TemplateItem& item) {
    if (item.id != kBrowserId) return DialogForm::createControl(item);
    auto browser = std::make_shared<MicrosoftWebBrowser>(this, item.id);
    return browser;
}

void IEDialogForm::takeMembers() {
    ie = member<MicrosoftWebBrowser>(kBrowserId, "IE");
}

IEDialog::IEDialog(gui::Window* owner, Value address) : IEDialogForm(owner, std::move(address)) {
    // Before the controls exist, so that the base records them with IE as the sizeable one.
    resizeModel().symSizeableControl = Symbol("IE");
    resizeModel().lResizable = true;
}

void IEDialog::postInitDialog(gui::Window* owner, const Value& address) {
    IEDialogForm::postInitDialog(owner, address);
    // A missing control counts as not embedded too; in that case the address is not opened
    // anywhere.
    embedded_ = ie && ie->createEmbedding("Shell.Explorer");
    if (!embedded_) {
        // The dialog stays empty, at its template size and without caption; the page opens in
        // the desktop browser.
        if (ie && address.isString()) ie->navigate2(address.asString());
        return;
    }
    // Without a living owner the dialog keeps its size, but the address is still shown.
    if (owner && !owner->destroyed()) setSize(owner->canvasArea().extent);
    setUrl(address);
}

void IEDialog::setUrl(const Value& address) {
    if (!address.isString()) return;
    setPointer(gui::POINTER_HOURGLASS);
    if (ie) ie->navigate2(address.asString());
    setCaption(address.asString());
    setPointer(gui::POINTER_ARROW);
}

void registerIEDialogClasses() {
    gui::registerWindowClass<IEDialogForm>();
    gui::registerWindowClass<IEDialog>();
}

}  // namespace kb::shell
