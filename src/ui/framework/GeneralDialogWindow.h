#pragma once
// The base of every dialog: F12 runs the dialog's OKBUTTON (bound only when the class has one),
// Esc its CANCELBUTTON (the base's ends the dialog with 2; a class's own decides itself),
// PrintScreen prints the dialog's image, extra keys through SETKEY, the delayed focus always
// handled (also while hidden), tool tips from the hyper labels of the named controls, list-view
// sorting by the clicked column, and the values of the controls kept in an INI section.
//
// Unlike the data window base a dialog does not register with the shell, has no caller and
// keeps its system menu. ENDDIALOG releases the key table before the dialog ends.
//
// ProxyDialogWindow hands OKBUTTON, CANCELBUTTON, EDITFOCUSCHANGE(control, gained) and, when
// ENABLEDISPATCH is on, its events to another object, the proxy. The events go to the proxy's
// DISPATCH as arrays: {#KEYDOWN, vk}, {#KEYUP, vk}, {#RESIZE, width, height}; its answer is
// ignored.

#include <memory>
#include <optional>
#include <string>

#include "files/IniFileSpec.h"
#include "platform/gui/DialogWindow.h"
#include "ui/framework/ResizeModel.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

class GeneralDialogWindow : public gui::DialogWindow {
    KB_OBJECT(GeneralDialogWindow)
  public:
    GeneralDialogWindow(gui::Window* owner, const core::Symbol& templateName, bool modal = true);
    GeneralDialogWindow(gui::Window* owner, const gui::DialogTemplate& t, bool modal = true);

    // The base's CANCELBUTTON: ENDDIALOG with 2.
    virtual void cancelButton();
    // Releases the key table, then ends the dialog with the result.
    void endDialog(int result = 0) override;
    void endWindow() override { endDialog(0); }
    bool close() override;
    void showCentered() { show(gui::SHOW_CENTERED); }

    // SETKEY by name; every binding, by name or typed, passes the window's setKey.
    core::Value setKey(core::Args args) { return conventions_.setKey(args); }
    void setKey(int vk, gui::KeyBinding binding) override;
    using gui::Window::setKey;
    WindowConventions& conventions() { return conventions_; }
    // ESCKEYCLOSE and ENABLESYSCLOSE by name, on the window's own settings.
    using gui::Window::escKeyClose;
    bool escKeyClose(const core::Value& v) { return conventions_.escKeyClose(v); }
    using gui::Window::enableSysClose;
    void enableSysClose(const core::Value& v) { conventions_.enableSysClose(v); }
    void setFocusDelayedTo(const core::Value& control);
    FrameRect sizing(FrameRect r, int edge) const { return conventions_.sizing(r, edge); }

    std::vector<gui::Control*> getControls(const core::Symbol& kind = {}) const;
    void enableBalloons();
    // Switches the tool tips off; a later ENABLEBALLOONS does nothing.
    void disableBalloons();
    void listViewColumnClick(const core::Value& listView, const core::Symbol& column);
    // The dialog's image on a landscape device after its set-up; FALSE when cancelled.
    bool printDialog();
    std::string toolTipText() const { return caption(); }

    // Control values in an INI section, keyed by the controls' names; push buttons never.
    // Saving skips empty values unless emptyToo; restoring leaves a control whose key is
    // missing as it is.
    void saveControlValuesToIni(files::IniFileSpec& ini, const std::string& section,
                                bool emptyToo = false);
    void restoreControlValuesFromIni(files::IniFileSpec& ini, const std::string& section);

    // The resize model (ResizeModel.h), as in the data window base; the recording is made once,
    // when the controls exist.
    ResizeModel& resizeModel() { return resize_; }
    const ResizeModel& resizeModel() const { return resize_; }
    // RESIZEWINDOW: lays the controls out on the canvas size given (the dialog's size when none).
    virtual void resizeWindow(std::optional<gui::Dimension> area = std::nullopt);
    // CENTER: in the area, the owner or the screen, only when the dialog fits.
    void centerDialog(bool showOwner = true, std::optional<gui::Dimension> area = std::nullopt);
    // FILLOWNERCANVAS: the owner's canvas less 2 each way, then at its top.
    void fillOwnerCanvas();

  protected:
    void createWidgets() override;
    void postInit() override;
    // The platform's resize, then the layout when the resize model applies.
    void resized(gui::ResizeEvent& e) override;
    void escape() override;
    void delayedFocusMessage() override;

  private:
    WindowConventions conventions_;
    ResizeModel resize_{*this, ResizeVariant::Dialog};
};

// A dialog in the resize model.
class ResizeDialogWindow : public GeneralDialogWindow {
    KB_OBJECT(ResizeDialogWindow)
  public:
    template <class... A>
    explicit ResizeDialogWindow(A&&... args) : GeneralDialogWindow(std::forward<A>(args)...) {
        resizeModel().lResizable = true;
    }
};

class ProxyDialogWindow : public GeneralDialogWindow {
    KB_OBJECT(ProxyDialogWindow)
  public:
    using GeneralDialogWindow::GeneralDialogWindow;

    const core::ObjectPtr& proxy() const { return proxy_; }
    void setProxy(core::ObjectPtr p) { proxy_ = std::move(p); }
    // Sets the forwarding of every event; answers the previous setting.
    bool enableDispatch(const core::Value& on = {});
    void okButton();
    void cancelButton() override;

    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    void resized(gui::ResizeEvent& e) override;
    void editFocusChange(gui::Control& c, bool gotFocus) override;

  private:
    void forward(core::Array event);
    core::ObjectPtr proxy_;
    bool dispatch_ = false;
};

}  // namespace kb::ui
