#pragma once
// Dialog windows built from a template, modal or modeless. show() of a modal dialog runs its
// loop through the modal hook (ModalHook.h) and returns when endDialog() is called; result()
// then holds the value given to endDialog (0 when the dialog was closed from its title bar).

#include "platform/gui/Window.h"

class QDialog;

namespace kb::gui {

class DialogWindow : public Window {
    KB_OBJECT(DialogWindow)
  public:
    // The template is looked up by name in the template registry.
    DialogWindow(Window* owner, const core::Symbol& templateName, bool modal = true);
    DialogWindow(Window* owner, const DialogTemplate& t, bool modal = true);

    bool isModal() const { return modal_; }
    void show(int showState = SHOW_NORMAL) override;
    virtual void endDialog(int result = 0);
    void endWindow() override { endDialog(0); }
    int result() const { return result_; }
    QDialog* dialog() const;

  protected:
    void createWidgets() override;
    void buildControls() override;

  private:
    bool modal_;
    int result_ = 0;
    bool running_ = false;
};

}  // namespace kb::gui
