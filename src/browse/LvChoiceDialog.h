#pragma once
// LVCHOICEDIALOG, the modal choice of one row, or of several ticked rows, of a multi-column list
// view that the caller fills (ADDCOL, then ADDITEM). It answers with the caller's own item
// objects, unchanged, so the caller reads back the values it put in. Created with (owner,
// unused, multi, modify, filter): multi gives check boxes and the context menu "Alle wählen",
// "Keines wählen", "Auswahl umkehren"; the third button is a subclass's modify action, the
// filter over all columns (also F3) or, after ENABLEALLE, "Alle" (tick every row); without
// modify or filter it is hidden. BEFORESELECT names an owner method that may refuse a choice
// (the logical FALSE keeps the dialog open); MULTISELECT lets the highlighted rows count in
// multi mode when none is ticked.
//
// The modify action belongs to a subclass: it overrides modifyItem, which the third button
// (with the highlighted row), a double click and Return in the list (with their row) reach.
// The base's modifyItem does nothing, so modify mode without a subclass has no action.
// Without a modify action or SELECTITEM, Return in the list chooses as OK does.
//
// A row that a filter hides keeps its tick and shows it again when a later filter brings the
// row back.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/ChoiceSupport.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/framework/DynMenu.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {

using LvItemPtr = std::shared_ptr<gui::ListViewItem>;

// The popup "Grid" of the context menu: the three tick commands.
class LvChoiceDialogContextMenuD : public ui::DynMenu {
    KB_OBJECT(LvChoiceDialogContextMenuD)
  public:
    explicit LvChoiceDialogContextMenuD(core::Args args = {});
};

// The list view's context menu in multi mode: one popup, "Grid".
class LvChoiceDialogContextMenu : public ui::DynMenu {
    KB_OBJECT(LvChoiceDialogContextMenu)
  public:
    explicit LvChoiceDialogContextMenu(core::Args args = {});
    // The popup whose items the right click offers.
    const std::shared_ptr<LvChoiceDialogContextMenuD>& grid() const { return grid_; }

  private:
    std::shared_ptr<LvChoiceDialogContextMenuD> grid_;
};

// _LVCHOICEDIALOG: the form (template _LVChoiceDialog).
class LvChoiceDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(LvChoiceDialogForm)
  public:
    explicit LvChoiceDialogForm(gui::Window* owner);
    ui::EnhListView* listView() const;
    gui::Control* okControl() const { return control(101); }
    gui::Control* modifyControl() const { return control(102); }
    gui::Control* cancelControl() const { return control(103); }

  protected:
    void postInit() override;
};

class LvChoiceDialog : public ChoiceWindow<LvChoiceDialogForm> {
    KB_OBJECT(LvChoiceDialog)
  public:
    // (owner, unused, multi, modify, filter)
    explicit LvChoiceDialog(core::Args args);
    LvChoiceDialog(gui::Window* owner, const core::Value& multi = {},
                   const core::Value& modify = {}, const core::Value& filter = {});

    bool addColumn(const gui::ListViewColumn& c);
    void addCol(const core::Symbol& name, const std::string& caption, const core::Value& width = {},
                const core::Value& alignment = {});
    bool addItem(const LvItemPtr& item);
    void autoSize();
    int findItemIndexByValue(const core::Value& v, const core::Symbol& column) const;
    void selectItemByIndex(int index);
    // GRIDCONTEXTMENU: the menu the right click shows (a menu with popups shows its first one).
    void setGridContextMenu(std::shared_ptr<gui::Menu> menu);
    const std::shared_ptr<gui::Menu>& gridContextMenu() const { return contextMenu_; }
    void setMultiSelect(bool on) { lHighlight = on; }
    void setBeforeSelect(const core::Symbol& method) { symBeforeSelect = method; }
    void enableAlle();

    // Multi mode: the ticked items; otherwise the selected item (NIL when none).
    core::Value selected() const;
    const LvItemPtr& selectedItem() const { return oSelected; }
    const std::vector<LvItemPtr>& tickedItems() const { return aTicked; }
    bool multi() const { return lMulti; }

    void okButton();
    // The third button; with an item (a double click or Return on a row in modify mode) only
    // the modify action runs.
    void modifyButton(const LvItemPtr& item = nullptr);
    // The filter over every column's text, as the filter dialog's answer applies it.
    void applyFilter(const std::string& text);
    // A double click on the row (0 for one outside every row).
    void listViewMouseButtonDoubleClick(int row);
    void editListViewItem(const core::Symbol& control, const LvItemPtr& item);
    void selectAll();
    void selectNone();
    void invertSelection();

  protected:
    void completeCreation() override;
    void layOut(gui::Dimension canvas) override;
    gui::Control* layoutControl() const override { return okControl(); }
    // The modify action of a subclass, with the row it acts on.
    virtual void modifyItem(const LvItemPtr& item);

  private:
    // The caller's item of a row of the list view (1-based), null when none.
    LvItemPtr originalAt(int row) const;
    LvItemPtr originalOf(const LvItemPtr& viewItem) const;
    // Adds the caller's item number n (0-based) as a row.
    void addRow(size_t n);
    // False when the owner's before-select method refuses the choice.
    bool ownerAgrees(const core::Value& choice);
    void noChoice();
    void showContextMenu(const QPoint& pos);

    core::Value multiArg_, modifyArg_, filterArg_;
    LvItemPtr oSelected;
    std::vector<LvItemPtr> aTicked;
    bool lMulti = false;
    bool lModify = false;
    bool lFirstItem = false;
    bool lHighlight = false;
    core::Symbol symBeforeSelect;
    // Every item added, in the order added (the kept items of filter mode), with the tick each
    // had when a filter last removed the rows (0 when not yet known).
    std::vector<LvItemPtr> items_;
    std::vector<int> ticks_;
    bool lFilter = false;
    bool lAll = false;
    std::shared_ptr<gui::Menu> contextMenu_;
};

// Registers LVCHOICEDIALOG and its two context-menu classes by name.
void registerLvChoiceDialogClasses();

}  // namespace kb::browse
