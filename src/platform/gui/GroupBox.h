/*
 * Declares a titled frame and a radio button group whose value is that of its pressed button.
 * fillUsing() must name the buttons before value() or setValue() can find them.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Control.h"

class QButtonGroup;

namespace kb::gui {

class GroupBox : public Control {
    KB_OBJECT(GroupBox)
  public:
    GroupBox(Window* owner, int id);
    std::string caption() const override;
    void setCaption(const std::string& t) override;
};

// A group of radio buttons of the owner, each standing for a value: fillUsing({{name, value}}).
class RadioButtonGroup : public Control {
    KB_OBJECT(RadioButtonGroup)
  public:
    RadioButtonGroup(Window* owner, int id);
    ~RadioButtonGroup() override;
    std::string caption() const override;
    void setCaption(const std::string& t) override;
    void fillUsing(const std::vector<std::pair<core::Symbol, core::Value>>& buttons);
    core::Value value() const override;
    void setValue(const core::Value& v) override;

  private:
    // The order counts: value() returns the first pressed entry.
    std::vector<std::pair<core::Symbol, core::Value>> buttons_;
    // Null until fillUsing() runs with an owner; afterwards the group's widget owns it as Qt
    // parent.
    QButtonGroup* group_ = nullptr;
};

}  // namespace kb::gui
