#pragma once
// "Filter setzen": the filter text of a list window (typed, or chosen from the presets and the
// texts used last) and whether all fields are searched. The caller reads the result (1 set or
// cleared, 2 cancelled), FILTER and ALLFIELDS afterwards.

#include "ui/controls/EnhancedCombo.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {

// The filter text's combo: Enter applies the text, or clears the filter when it is empty,
// without the question the button asks.
class FilterCombo : public ui::EnhancedCombo {
    KB_OBJECT(FilterCombo)
  public:
    using ui::EnhancedCombo::EnhancedCombo;

  protected:
    bool keyUp(gui::KeyEvent& e) override;
};

class StdBrowserFilterDialog : public ui::GeneralDialogWindow {
    KB_OBJECT(StdBrowserFilterDialog)
  public:
    // (owner, filter text, all fields, offered texts)
    explicit StdBrowserFilterDialog(core::Args args);
    StdBrowserFilterDialog(gui::Window* owner, const std::string& filter, bool allFields,
                           std::vector<std::string> texts);

    void okButton();
    void deleteFilter();
    void cancelButton() override;
    const std::string& filter() const { return filter_; }
    core::Value setFilter(const core::Value& v);
    bool allFields() const { return allFields_; }
    core::Value setAllFields(const core::Value& v);

  protected:
    void completeCreation() override;

  private:
    bool checked() const;
    std::string filter_;
    bool allFields_ = true;
    std::vector<std::string> texts_;
};

}  // namespace kb::browse
