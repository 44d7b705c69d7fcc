#pragma once

#include <string>

#include "platform/gui/Control.h"

namespace kb::gui {

// Rich-text display: accepts RTF (shown as its plain text), HTML or plain text.
class RichEdit : public Control {
    KB_OBJECT(RichEdit)
  public:
    RichEdit(Window* owner, int id);
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    std::string caption() const override { return textValue(); }
    void setCaption(const std::string& t) override { setTextValue(t); }
    static std::string rtfToPlain(const std::string& rtf);
};

}  // namespace kb::gui
