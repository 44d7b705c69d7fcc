#pragma once
// The wait box of the services: a small modeless dialog with a caption ("Bitte warten..." unless
// the caller gives another), one centred line of text and an "Abbrechen" button. Each new text
// lets the pending window events run, so the box repaints and the button can be pressed while
// the operation works. A press sets the cancel flag and disables the button.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Services.h"
#include "platform/gui/DialogWindow.h"

namespace kb::gui {

class WaitBoxWindow : public DialogWindow {
    KB_OBJECT(WaitBoxWindow)
  public:
    explicit WaitBoxWindow(Window* owner);
    void setText(const std::string& text);
    std::string text() const;
    bool canceled() const { return canceled_; }
    // Enables or disables the button (the flag is not touched).
    void enableCancel(bool on = true);
    void cancelButton();

  private:
    bool canceled_ = false;
};

class GuiWaitBox : public core::WaitBox {
  public:
    GuiWaitBox(Window* owner, std::string_view caption, std::string_view text);
    ~GuiWaitBox() override;
    void setText(std::string_view text) override;
    void setCaption(std::string_view caption) override;
    bool canceled() const override;
    void close() override;
    WaitBoxWindow* window() const { return window_.get(); }

  private:
    std::shared_ptr<WaitBoxWindow> window_;
};

}  // namespace kb::gui
