#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Control.h"

class QComboBox;

namespace kb::gui {

// Combo box with items of text and value; value() is the chosen item's value.
class ComboBox : public Control {
    KB_OBJECT(ComboBox)
  public:
    ComboBox(Window* owner, int id);
    // Items as {text, value} pairs; a plain text item is its own value.
    void fillUsing(const std::vector<std::pair<std::string, core::Value>>& items);
    void fillUsing(const core::Value& items);
    void addItem(const std::string& text, const core::Value& v);
    int itemCount() const;
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
    void setTextValue(const std::string& t) override;
    int currentItemNo() const;  // 1-based, 0 none
    void setCurrentItemNo(int n);
    QComboBox* combo() const;
    // The closed box shows the background on its face as well.
    void setBackground(const Brush& b) override;
    // The template's height is the dropped-down height; the closed box keeps its own height.
    void setTemplateGeometry(const QRect& r) override;

  protected:
    void applyStyle() override;

  private:
    std::vector<core::Value> values_;
};

}  // namespace kb::gui
