#pragma once
// List view (report view with named columns; items carry a text and a value per column, an
// optional check box, sorting by a comparison callback and hit tests) and tree view (items
// named by symbols, optional check boxes).

#include <functional>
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

// One row of a list view, filled column by column by name before it is added: texts and values
// per column symbol (SETTEXT / GETTEXT / SETVALUE / GETVALUE, as the table servers fill it).
class ListViewItem : public core::Object {
    KB_OBJECT(ListViewItem)
public:
    void setText(const core::Symbol& column, const std::string& text) { cells_[column].first = text; }
    void setValue(const core::Symbol& column, const core::Value& v) { cells_[column].second = v; }
    std::string getText(const core::Symbol& column) const;
    core::Value getValue(const core::Symbol& column) const;
    // SETTEXT(text, column) and SETVALUE(value, column), with the column as a symbol or name.
    core::Value mSetText(core::Args a);
    core::Value mSetValue(core::Args a);
    core::Value mGetText(core::Args a);
    core::Value mGetValue(core::Args a);

private:
    std::unordered_map<core::Symbol, std::pair<std::string, core::Value>> cells_;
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
    core::Symbol columnName(int col) const;  // 1-based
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
    void setValue(int item, const core::Symbol& column, const core::Value& v);

    void enableCheckBoxes(bool on);
    bool checked(int item) const;
    void setChecked(int item, bool on);
    int selectedItem() const;              // the first selected, 0 when none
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
    void expand(const core::Symbol& name, bool on = true);
    bool checked(const core::Symbol& name) const;
    void setChecked(const core::Symbol& name, bool on);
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
