#pragma once

#include <string>

#include "platform/gui/Control.h"

class QLabel;

namespace kb::gui {

// A caption as a static text shows it: each "&" mark dropped, "&&" one "&".
std::string shownCaption(const std::string& caption);

class FixedText : public Control {
    KB_OBJECT(FixedText)
  public:
    FixedText(Window* owner, int id);
    // The caption keeps its "&" mnemonic marks; the label shows the text without them.
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    QLabel* label() const;

  protected:
    void applyStyle() override;

  private:
    std::string caption_;
};

}  // namespace kb::gui
