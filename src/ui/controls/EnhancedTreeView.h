#pragma once
// ENHTREEVIEW, the library's tree view: a check box per item (the TVS_CHECKBOXES style, state
// image 2 checked and 1 unchecked), the checked items below an item, expanding a number of
// levels, the key bindings (own, then the owner's) after the tree's own key handling, and Tab
// handed to the owner's __FOCUSLV.

#include <vector>

#include "platform/gui/ItemViews.h"

namespace kb::ui {

class EnhancedTreeView : public gui::TreeView {
    KB_OBJECT(EnhancedTreeView)
  public:
    EnhancedTreeView(gui::Window* owner, int id);

    // Switches the check-box style; switching it off takes the boxes away first.
    void setCheckBoxes(bool on);
    // Takes every item's box away; true when the tree had its boxes.
    bool removeStateImageList();
    // TRUE only for an item with the checked box (state image 2); FALSE without the style or
    // for a name that is not in the tree.
    bool isChecked(const core::Symbol& item) const;
    bool setChecked(const core::Symbol& item, bool check = true) override;
    // The direct children in the tree's order.
    std::vector<core::Symbol> getChildItems(const core::Symbol& item) const;
    // Every checked item below the item, depth first, each before its own descendants.
    std::vector<core::Symbol> getCheckedChildItems(const core::Symbol& item) const;
    // Without an item the first root item is expanded and taken; then nLevel - 1 levels below.
    void expandLevel(int level = 1, const core::Symbol& item = {});

  protected:
    bool charEvent(gui::CharEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
};

}  // namespace kb::ui
