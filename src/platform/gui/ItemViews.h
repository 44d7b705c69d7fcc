#pragma once
// List view (report view with named columns; items carry a text and a value per column, an
// optional check box, sorting by a comparison callback and hit tests) and tree view (items
// named by symbols, optional check boxes).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/Control.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kb::gui {

struct ListViewColumn {
    core::Symbol name;
    std::string caption;
    int widthChars = 10;
    Qt::Alignment align = Qt::AlignLeft;
};

// One row of a list view as an object: texts and values per column symbol (SETTEXT / GETTEXT
// / SETVALUE / GETVALUE, as the table servers fill it), its state image and, for an item read
// from a list view, its 1-based item number.
//
// The state image is the check box of a list with check boxes: 1 unchecked, 2 checked, 0 none
// (the default of a new item, which then takes the list's own: unchecked). CHECKED is TRUE for
// state image 2; assigning it sets 2 or 1.
//
// By name: SETTEXT(text, column), SETVALUE(value, column), GETTEXT(column), GETVALUE(column),
// STATEIMAGEINDEX and CHECKED (no argument reads, one argument assigns), ITEMINDEX.
class ListViewItem : public core::Object {
    KB_OBJECT(ListViewItem)
  public:
    void setText(const core::Symbol& column, const std::string& text) { texts_[column] = text; }
    void setValue(const core::Symbol& column, const core::Value& v) { values_[column] = v; }
    std::string getText(const core::Symbol& column) const;
    core::Value getValue(const core::Symbol& column) const;
    bool hasText(const core::Symbol& column) const { return texts_.count(column) != 0; }
    bool hasValue(const core::Symbol& column) const { return values_.count(column) != 0; }
    int stateImageIndex() const { return stateImage_; }
    void setStateImageIndex(int index) { stateImage_ = index; }
    bool checked() const { return stateImage_ == 2; }
    void setChecked(bool on) { stateImage_ = on ? 2 : 1; }
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index) { itemIndex_ = index; }

  private:
    std::unordered_map<core::Symbol, std::string> texts_;
    std::unordered_map<core::Symbol, core::Value> values_;
    int stateImage_ = 0;
    int itemIndex_ = 0;
};

class ListView : public Control {
    KB_OBJECT(ListView)
  public:
    ListView(Window* owner, int id);

    // Columns: the width in characters of the dialog font.
    void addColumn(const ListViewColumn& c);
    // Inserts a column at a 1-based position (past the end: appends).
    void insertColumn(int position, const ListViewColumn& c);
    // The columns in the order the user sees them (1-based numbers in adding order).
    std::vector<int> columnOrder() const;
    void setColumnOrder(const std::vector<int>& order);
    int columnCount() const;
    core::Symbol columnName(int col) const;           // 1-based
    int columnIndex(const core::Symbol& name) const;  // 1-based, 0 when absent
    void setColumnWidth(int col, int pixels);
    int columnWidth(int col) const;
    void autoSizeColumns();

    // Items (1-based indexes in display order). An item is built column by column.
    int addItem(const std::vector<std::pair<std::string, core::Value>>& cells);
    // An item filled by column names; columns it does not name stay empty.
    int addItem(const ListViewItem& item);
    void deleteItem(int item);
    void deleteAll();
    int itemCount() const;
    std::string getText(int item, const core::Symbol& column) const;
    core::Value getValue(int item, const core::Symbol& column) const;
    void setText(int item, const core::Symbol& column, const std::string& text);
    using Control::setValue;
    void setValue(int item, const core::Symbol& column, const core::Value& v);

    // Check boxes: switching them on gives every item the unchecked box (state image 1),
    // switching them off takes the boxes away (state image 0).
    void enableCheckBoxes(bool on);
    bool checkBoxes() const { return checkBoxes_; }
    bool checked(int item) const;
    void setChecked(int item, bool on);
    // The state image of an item: with check boxes 1 unchecked, 2 checked (also as the user
    // ticks them); 0 none. Without check boxes an index is kept but shows nothing.
    int stateImageIndex(int item) const;
    void setStateImageIndex(int item, int index);

    // An item object with the texts and values of every column, the state image and the item
    // number; null for a number that is not an item's.
    std::shared_ptr<ListViewItem> getItemAttributes(int item) const;
    // Writes an item object back to the item of its item number: the texts and values of the
    // columns it names (other columns keep theirs) and its state image when it has one (not
    // 0). False when the number is not an item's.
    bool setItemAttributes(const ListViewItem& item);
    // By name: ITEMCOUNT, GETITEMATTRIBUTES(n) (NIL for no item), SETITEMATTRIBUTES(item).
    int selectedItem() const;  // the first selected, 0 when none
    std::vector<int> selectedItems() const;
    void selectItem(int item, bool on = true);
    void ensureVisible(int item);

    // Sorts the items; compare(a, b) < 0 puts a first (a and b are 1-based item indexes before
    // the sort).
    void sortItems(const std::function<int(int a, int b)>& compare);
    // The item and column (1-based) at a point of the viewport, 0 when none.
    std::pair<int, int> hitTest(Point p) const;
    // Converts between the platform's coordinates (lower-left origin, y up) and the client
    // coordinates of the item area; the same conversion serves both directions.
    Point convertPoint(Point p) const;
    // The item under a point in platform coordinates, 0 when none.
    int itemAtPosition(Point platformPoint) const;
    // The cell of an item and column in platform coordinates: origin its lower-left corner,
    // width the column's.
    BoundingBox subItemBoundingBox(int item, const core::Symbol& column) const;

    // The owner's LISTVIEWCOLUMNCLICK(control, column symbol) is called on a header click.
    virtual void columnClick(int column);
    // Owner calls, each with the list view and the item concerned as an item object
    // (getItemAttributes; NIL outside every item), made only where the owner has the method:
    // LISTVIEWITEMCHANGED(control, item) when the selection changes (also by the program; the
    // item is the first selected one), LISTVIEWMOUSEBUTTONDOWN(control, item) on a button
    // press in the item area and LISTVIEWMOUSEBUTTONDOUBLECLICK(control, item) on a double
    // click there, after the view's own handling of the click.
    void itemChanged();
    void mouseDownAt(Point viewportPoint);
    void doubleClickAt(Point viewportPoint);

    core::Value value() const override;
    QTreeWidget* view() const;

  protected:
    void applyStyle() override;

  private:
    QTreeWidgetItem* itemAt(int item) const;
    std::vector<ListViewColumn> columns_;
    bool checkBoxes_ = false;
};

class TreeView : public Control {
    KB_OBJECT(TreeView)
  public:
    TreeView(Window* owner, int id);
    // Adds an item under parent (empty symbol: at the root); false when the name is in use or
    // the parent is unknown.
    bool addItem(const core::Symbol& parent, const core::Symbol& name, const std::string& text,
                 const core::Value& v = {});
    bool has(const core::Symbol& name) const;
    std::string text(const core::Symbol& name) const;
    core::Value itemValue(const core::Symbol& name) const;
    std::vector<core::Symbol> children(const core::Symbol& parent) const;
    // Walking the tree by name; the empty symbol when there is no such item.
    core::Symbol rootItem() const;  // the first top-level item
    core::Symbol firstChild(const core::Symbol& name) const;
    core::Symbol nextSibling(const core::Symbol& name) const;
    void expand(const core::Symbol& name, bool on = true);
    bool checked(const core::Symbol& name) const;
    // True when the item is there.
    virtual bool setChecked(const core::Symbol& name, bool on);
    // The state image of an item (the check box of a tree with TVS_CHECKBOXES): 1 unchecked,
    // 2 checked, 0 none. Switching TVS_CHECKBOXES on gives every item the unchecked box unless
    // it was given the checked one before; new items get the unchecked one. Switching the
    // style off takes every box away (0). Without the style an index is kept but shows
    // nothing. setStateImageIndex answers false for a name that is not in the tree.
    int stateImageIndex(const core::Symbol& name) const;
    bool setStateImageIndex(const core::Symbol& name, int index);
    void deleteAll();
    core::Symbol selectedItem() const;
    void selectItem(const core::Symbol& name);
    QTreeWidget* view() const;

  protected:
    void applyStyle() override;

  private:
    QTreeWidgetItem* find(const core::Symbol& name) const;
};

}  // namespace kb::gui
