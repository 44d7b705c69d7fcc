#pragma once
// The web page dialog: a resizable modal dialog with one browser control that fills it. Made
// with {owner, address}; when the browser control embeds a web view, the dialog takes the size
// of the owner's canvas and shows the address both as the page and as its caption. The layer
// embeds a view only when one is installed (platform/gui/WebView.h); here none is, so the dialog
// stays empty at its template size without caption, and the address goes to the desktop
// browser instead (http and https addresses only, platform/os/Process.h).

#include <string>

#include "platform/gui/Controls.h"
#include "shell/Dialog.h"

namespace kb::shell {

// The browser control on the template's container (control 100).
class MicrosoftWebBrowser : public gui::EmbeddingContainer {
    KB_OBJECT(MicrosoftWebBrowser)
  public:
    using gui::EmbeddingContainer::EmbeddingContainer;
    // NAVIGATE2: the embedded view goes to the address; without one the address is handed to
    // the desktop browser, which opens http and https addresses only.
    void navigate2(const std::string& address);
};

// _IEDIALOG: the form, from the template "_IEDialog"; the control and the dialog carry empty
// hyper labels (no tool tips) and the caption starts empty.
class IEDialogForm : public DialogForm {
    KB_OBJECT(IEDialogForm)
  public:
    explicit IEDialogForm(gui::Window* owner, core::Value extra = {});
    explicit IEDialogForm(core::Args args) : IEDialogForm(ownerOf(args), extraOf(args)) {}

    MicrosoftWebBrowser* ie = nullptr;

  protected:
    void takeMembers() override;
    std::shared_ptr<gui::Control> createControl(const gui::TemplateItem& item) override;
};

// IEDIALOG: the form in the resize model, with IE as the sizeable control.
class IEDialog : public IEDialogForm {
    KB_OBJECT(IEDialog)
  public:
    explicit IEDialog(gui::Window* owner, core::Value address = {});
    explicit IEDialog(core::Args args) : IEDialog(ownerOf(args), extraOf(args)) {}

    // URL (assign): a text address is navigated to under the hourglass and becomes the
    // caption; anything else is ignored.
    void setUrl(const core::Value& address);
    // True when the browser control holds a web view.
    bool embedded() const { return embedded_; }

  protected:
    void postInitDialog(gui::Window* owner, const core::Value& extra) override;

  private:
    bool embedded_ = false;
};

void registerIEDialogClasses();

}  // namespace kb::shell
