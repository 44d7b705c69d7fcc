#pragma once

#include <string>
#include <vector>

#include "platform/gui/Control.h"

class QListWidget;

namespace kb::gui {

class ListBox : public Control {
    KB_OBJECT(ListBox)
  public:
    ListBox(Window* owner, int id);
    void addItem(const std::string& text, const core::Value& v = {});
    void deleteAll();
    int itemCount() const;
    std::string item(int n) const;  // 1-based
    // The first item (after start, 1-based) whose text begins with the text (or equals it when
    // whole), 0 when none.
    int findItem(const std::string& text, bool whole = false, int start = 0) const;
    int currentItemNo() const;
    void setCurrentItemNo(int n);
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
    // Called when the selection changes (the user's or the program's).
    virtual void selectionChanged() {}
    // Tells the list and its owner that the selection changed, as a click does.
    void notifySelectionChange();
    QListWidget* list() const;

  protected:
    void applyStyle() override;

  private:
    std::vector<core::Value> values_;
};

}  // namespace kb::gui
