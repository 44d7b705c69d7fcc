#pragma once
// ENHLISTVIEW, the library's report list: the extended list-view styles as a word of bits
// (grid lines, check boxes, full-row selection and header drag act on the view), sorting by
// the clicked column with a direction that flips on every click (the first click sorts
// ascending) and an owner hook LISTVIEWSORT that may take over the comparison, finds and
// prefix searches, the selection cursor, check boxes in bulk, columns with widths in the
// layer's character units, column widths in an INI file, the whole list on the clipboard as
// tab-separated text, key bindings on the key release with any modifier, Tab handed to the
// owner's __FOCUSTV and Enter to its EDITLISTVIEWITEM.
//
// ENHLISTVIEWITEM is an item filled from the current record of a table server: one text per
// field (an empty date gives an empty text) and the record number as the value of the first
// field's column.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/ItemViews.h"

namespace kb::files {
class IniFileSpec;
}

namespace kb::ui {

// The extended style bits.
inline constexpr uint32_t kLvsGridLines = 0x1;
inline constexpr uint32_t kLvsSubImages = 0x2;
inline constexpr uint32_t kLvsCheckBoxes = 0x4;
inline constexpr uint32_t kLvsHotTracking = 0x8;
inline constexpr uint32_t kLvsColumnMove = 0x10;
inline constexpr uint32_t kLvsFullRowSelect = 0x20;
inline constexpr uint32_t kLvsOneClickActivate = 0x40;
inline constexpr uint32_t kLvsTwoClickActivate = 0x80;

// The class flags of the common-control registration (the list view's and the date classes').
inline constexpr uint32_t kIccListViewClasses = 0x1;
inline constexpr uint32_t kIccDateClasses = 0x100;
// The registration of the native common controls: the toolkit needs none, so both only
// compute what they would register.
uint32_t initCcx(const core::Symbol& className);
void initCommonControlsEx(uint32_t classFlags);

// The text comparison of the comparator: 0 for equal texts, 1 when a sorts before b in the
// program's collation, else -1; negated for a descending sort.
int listViewTextCompare(const std::string& a, const std::string& b, bool descend);

// The INI key of a column's width: the prefix (none when empty or blanks only) and ".", then
// the column's name in proper case ("DokumenteGrid.Fname").
std::string columnWidthKey(const core::Value& prefix, const core::Symbol& column);

class EnhListView : public gui::ListView {
    KB_OBJECT(EnhListView)
  public:
    EnhListView(gui::Window* owner, int id);
    // The end of the creation: full-row selection on, sorting on when the owner has the
    // LISTVIEWSORT hook.
    void init();

    // Extended styles.
    uint32_t getXlvStyles() const { return xStyles_; }
    // Replaces every bit; answers the previous word.
    uint32_t setXlvStyles(uint32_t styles);
    bool checkXlvStyles(uint32_t bits) const { return (xStyles_ & bits) != 0; }
    void setXlvStyle(uint32_t bit, bool on);

    // Sorting: the null symbol switches it off, anything else on (NIL: LISTVIEWSORT).
    void enableSort(const core::Value& method = {});
    bool sortEnabled() const { return sortEnabled_; }
    // A header click: with sorting on, stores the column, flips the direction and sorts.
    void setOrderColumn(const core::Symbol& column);
    const core::Symbol& orderColumn() const { return orderColumn_; }
    bool orderDescend() const { return orderDescend_; }
    void setOrderDescend(bool on) { orderDescend_ = on; }
    // Sorts every item with the comparator named by enableSort.
    void sortItemsNow();
    // The comparator: the owner's LISTVIEWSORT(column, item1, item2) when it has one, else the
    // text comparison; negated while descending.
    int listViewSort(const std::shared_ptr<gui::ListViewItem>& a,
                     const std::shared_ptr<gui::ListViewItem>& b);

    // Finds, in item-number order; null when none.
    std::vector<std::shared_ptr<gui::ListViewItem>> getAllItems() const;
    std::shared_ptr<gui::ListViewItem> findItemByText(const std::string& text,
                                                      const core::Symbol& column) const;
    std::shared_ptr<gui::ListViewItem> findItemByValue(const core::Value& v,
                                                       const core::Symbol& column) const;
    int findItemIndexByValue(const core::Value& v, const core::Symbol& column) const;
    // Case-insensitive prefix; an empty text matches the first item.
    std::shared_ptr<gui::ListViewItem> searchItemByText(const std::string& text,
                                                        const core::Symbol& column) const;
    // Hit tests in the platform's coordinates.
    std::shared_ptr<gui::ListViewItem> getItemAtPosition(gui::Point p) const;
    // The 1-based column under the point, 0 when none.
    int getColumnAtPosition(gui::Point p) const;
    gui::BoundingBox getSubItemBoundingBox(const gui::ListViewItem& item,
                                           const core::Symbol& column) const;

    // Selection (the cursor is a 0-based control index) and check boxes.
    std::shared_ptr<gui::ListViewItem> firstSelected();
    std::shared_ptr<gui::ListViewItem> nextSelected();
    std::vector<std::shared_ptr<gui::ListViewItem>> getSelectedItems();
    // Only for 0 <= index < item count: the item alone selected and focused, scrolled into
    // view.
    void selectItemAt(int index);
    void checkItem(gui::ListViewItem& item, bool check = true, bool update = true);
    std::vector<std::shared_ptr<gui::ListViewItem>> getCheckedItems() const;

    // Columns. A width that is no number is 10 character units; #LEFT, #RIGHT, #CENTER and
    // #CENTERED or 0, 1, 2 give the alignment; a numeric position inserts (1-based).
    void addCol(const core::Symbol& name, const std::string& caption, const core::Value& width = {},
                const core::Value& alignment = {}, const core::Value& position = {});
    std::vector<gui::ListViewColumn> columns() const;
    // Pixel widths of a column (1-based, in adding order): 0 for no such column; a width of 0
    // or less is not applied.
    int pixelWidth(int column) const;
    void setPixelWidth(int column, int pixels);
    // Contents and header; the last column first.
    void autoSizeColumn(int column);
    void autoSize();
    bool saveColumnWidth(files::IniFileSpec& ini, const std::string& section,
                         const core::Value& prefix);
    bool restoreColumnWidth(files::IniFileSpec& ini, const std::string& section,
                            const core::Value& prefix);
    // Captions, then one line per item, tab-separated, each line ended by CR LF.
    std::string clipboardText() const;
    void copyToClipboard() const;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    bool charEvent(gui::CharEvent& e) override;

  private:
    void applyXlvStyles();
    int indexAfter(int cursor) const;  // the next selected control index after cursor, or -1

    uint32_t xStyles_ = 0;
    int cursor_ = 0;
    core::Symbol orderColumn_;
    bool orderDescend_ = false;
    bool sortEnabled_ = false;
    core::Symbol sortMethod_;
};

// An item from the current record of a table server (anything else leaves it empty).
class EnhListViewItem : public gui::ListViewItem {
    KB_OBJECT(EnhListViewItem)
  public:
    explicit EnhListViewItem(core::Args args = {});
    explicit EnhListViewItem(const core::ObjectPtr& server);

  private:
    void fill(const core::ObjectPtr& server);
};

}  // namespace kb::ui
