#pragma once
// CHOICEDIALOG, the modal choice of one or several entries of an array the caller hands in
// (texts, or arrays whose first element is the text). It answers item numbers, positions in the
// caller's array, never values. Three modes, each with its own list box of the template: single
// choice (GRID, with the search-word filter behind "&Filter" and F3), multiple choice
// (GRIDMULTI, a click toggles) and extended multiple choice (GRIDMULTIEX, Shift and Ctrl).
// Created with (owner, items, preselection, multi, extended); the caller may set CAPTION, SIZE
// and PERMITEMPTY, shows it (SHOW 3), then reads the result and SELECTED: a number in single
// mode (0 = nothing), an array of numbers in list order in the two multi modes. X, Y, WIDTH and
// HEIGHT are the geometry the dialog had when it ended.
//
// SMALLCHOICEDIALOG is the single choice alone in a popup without caption bar (F12, Return and
// a double click confirm); LISTBOXRETURNSELECT is its list box, whose Return runs the owner's
// OKBUTTON.
//
// In single mode the current entry is the highlighted one: preselection 0 or a number out of
// range leaves none, and OK then beeps unless empty answers are permitted. In the two multi
// modes a number preselection only puts the focus rectangle on the entry; it selects nothing.

#include <optional>
#include <string>
#include <vector>

#include "browse/ChoiceSupport.h"
#include "ui/controls/EnhancedLB.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {

// The list box of SMALLCHOICEDIALOG: Return runs the owner's OKBUTTON, then the list box's own
// Return handling.
class ListBoxReturnSelect : public ui::EnhancedLB {
    KB_OBJECT(ListBoxReturnSelect)
  public:
    using ui::EnhancedLB::EnhancedLB;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
};

// What the choice list boxes share: the highlighted entry of a single-selection list (0 when
// none), the selected entries of a multiple-selection list in list order, and filling.
namespace choicelist {
int currentEntry(const gui::ListBox& list);
std::vector<int> selectedEntries(const gui::ListBox& list);
// Fills the list with the items' texts (an array item shows its first element); the item
// itself is the entry's value.
void fill(gui::ListBox& list, const core::Array& items);
// The text an item shows.
std::string itemText(const core::Value& item);
// Takes the caller's items: into becomes a copy of them (empty for anything but an array),
// shown in the list. Answers the preselection as the dialog reads it: anything but a number or
// an array is 1 when there are items.
core::Value takeItems(gui::ListBox* list, const core::Value& items, const core::Value& selected,
                      core::Array& into);
// A preselection that is an entry number (1 to count), else 0.
int entryNumber(const core::Value& selected, size_t count);
}  // namespace choicelist

// _CHOICEDIALOG: the form (template _ChoiceDialog).
class ChoiceDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(ChoiceDialogForm)
  public:
    explicit ChoiceDialogForm(gui::Window* owner);
    gui::ListBox* grid() const;
    gui::ListBox* gridMulti() const;
    gui::ListBox* gridMultiEx() const;
    gui::Control* okControl() const { return control(103); }
    gui::Control* filterControl() const { return control(104); }
    gui::Control* cancelControl() const { return control(105); }

  protected:
    void postInit() override;
};

class ChoiceDialog : public ChoiceWindow<ChoiceDialogForm> {
    KB_OBJECT(ChoiceDialog)
  public:
    // (owner, items, preselection, multi, extended)
    explicit ChoiceDialog(core::Args args);
    ChoiceDialog(gui::Window* owner, const core::Value& items, const core::Value& selected = {},
                 const core::Value& multi = {}, const core::Value& multiEx = {});

    core::Value setPermitEmpty(const core::Value& on);
    bool permitEmpty() const { return lPermitEmpty; }
    // Single mode: the selected number; the two multi modes: the selection.
    core::Value selected() const;
    bool multi() const { return lMulti; }
    bool multiEx() const { return lMultiEx; }
    // The list the mode shows.
    gui::ListBox* visibleList() const;
    const std::string& filterText() const { return cFilter; }
    const std::vector<int>& filterMap() const { return aFilterMap; }
    const core::Array& items() const { return aItems; }

    void okButton();
    void filterButton();
    // Applies a filter text as the filter dialog's answer does (an empty or blank text shows
    // every item again).
    void applyFilter(const std::string& text);
    void listBoxClick(const core::Symbol& control);
    void cleanup();

  protected:
    void completeCreation() override;
    void layOut(gui::Dimension canvas) override;
    gui::Control* layoutControl() const override { return okControl(); }

  private:
    void refuse();
    core::Value itemsArg_, selectedArg_, multiArg_, multiExArg_;
    core::Array aItems;
    core::Array aFiltered;
    core::Array aSelection;
    std::vector<int> aFilterMap;
    int nSelected = 0;
    bool lMulti = false;
    bool lMultiEx = false;
    std::string cFilter;
    bool lPermitEmpty = false;
};

// _SMALLCHOICEDIALOG: the form (template _SmallChoiceDialog), a popup without caption bar.
class SmallChoiceDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(SmallChoiceDialogForm)
  public:
    explicit SmallChoiceDialogForm(gui::Window* owner);
    gui::ListBox* grid() const;

  protected:
    void createWidgets() override;
    void postInit() override;
};

class SmallChoiceDialog : public ChoiceWindow<SmallChoiceDialogForm> {
    KB_OBJECT(SmallChoiceDialog)
  public:
    // (owner, items, preselection)
    explicit SmallChoiceDialog(core::Args args);
    SmallChoiceDialog(gui::Window* owner, const core::Value& items,
                      const core::Value& selected = {});

    int selected() const { return nSelected; }
    void okButton();
    void listBoxClick(const core::Symbol& control);
    void cleanup();

  protected:
    void completeCreation() override;
    void layOut(gui::Dimension canvas) override;
    gui::Control* layoutControl() const override { return grid(); }

  private:
    core::Value itemsArg_, selectedArg_;
    core::Array aItems;
    int nSelected = 0;
};

// Registers the control class LISTBOXRETURNSELECT and the window classes CHOICEDIALOG and
// SMALLCHOICEDIALOG.
void registerChoiceDialogClasses();

}  // namespace kb::browse
