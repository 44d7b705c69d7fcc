#pragma once
// The wait box of the services: the program's window class WAITBOX, made by name with (owner,
// text) and driven by name (WAITBOXTEXT, CANCELED, ENDDIALOG), so that every long operation
// gets the one box the dialogs library registers. Without that class the operation works
// without a box.

#include <string_view>

#include "platform/core/Services.h"
#include "platform/gui/Window.h"

namespace kb::gui {

class GuiWaitBox : public core::WaitBox {
  public:
    // Null window when no class WAITBOX is registered; then every call does nothing.
    GuiWaitBox(Window* owner, std::string_view caption, std::string_view text);
    ~GuiWaitBox() override;
    void setText(std::string_view text) override;
    void setCaption(std::string_view caption) override;
    bool canceled() const override;
    void close() override;
    Window* window() const { return window_.get(); }

  private:
    std::shared_ptr<Window> window_;
};

}  // namespace kb::gui
