/*
 * Extends the toolkit's list view with extended styles, sorting, lookup, selection, column widths
 * and clipboard export, and publishes them as named methods whose lambdas turn loosely typed
 * arguments into typed calls. Style changes pass through setXlvStyles, which stores the bits and
 * applies them to the Qt widget. Sorting must be enabled before setOrderColumn acts; the column
 * and direction it stores are then read by the comparison. Item and column numbers start at 1 in
 * the toolkit's calls, while Qt and the selection cursor count from 0. A companion item class
 * fills itself from a database server's current record.
 */
#include "ui/controls/EnhancedListView.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Collation.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Application.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

namespace {
using ItemPtr = std::shared_ptr<gui::ListViewItem>;

// A style property by name: no argument reads, a logical sets the bit.
template <uint32_t Bit>
core::Value styleProperty(EnhListView& v, const core::Value& on) {
    // The bit is read after the possible change, so a setting call answers the new state. Any
    // argument that is not a logical leaves the bit alone.
    if (on.isLogical()) v.setXlvStyle(Bit, on.asLogical());
    return core::Value(v.checkXlvStyles(Bit));
}

core::Value itemsValue(const std::vector<ItemPtr>& items) {
    core::Array a;
    for (const auto& i : items) a.emplace_back(core::ObjectPtr(i));
    return core::Value::array(std::move(a));
}

core::Value itemValue(const ItemPtr& i) {
    // A null item becomes a default Value, not a Value wrapping a null object pointer.
    return i ? core::Value(core::ObjectPtr(i)) : core::Value();
}
}  // namespace

KB_DEFINE_CLASS(
    EnhListView, gui::ListView,
    KB_METHOD_FN(EnhListView, "SETKEY",
                 [](EnhListView& v, int vk, const core::Value& block) {
                     v.setKey(vk, gui::KeyBinding{block, {}});
                 }),
    KB_METHOD(EnhListView, getXlvStyles), KB_METHOD(EnhListView, setXlvStyles),
    KB_METHOD(EnhListView, checkXlvStyles),
    KB_METHOD_FN(EnhListView, "GRIDLINES",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsGridLines>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "SUBIMAGES",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsSubImages>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "CHECKBOXES",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsCheckBoxes>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "HOTTRACKING",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsHotTracking>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "COLUMNMOVE",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsColumnMove>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "FULLROWSELECT",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsFullRowSelect>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "ONECLICKACTIVATE",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsOneClickActivate>(v, on);
                 }),
    KB_METHOD_FN(EnhListView, "TWOCLICKACTIVATE",
                 [](EnhListView& v, const core::Value& on) {
                     return styleProperty<kLvsTwoClickActivate>(v, on);
                 }),
    KB_METHOD(EnhListView, enableSort),
    KB_METHOD_FN(EnhListView, "ORDERCOLUMN",
                 [](EnhListView& v, core::Symbol column) { v.setOrderColumn(column); }),
    KB_METHOD_FN(EnhListView, "ORDERDESCEND",
                 [](EnhListView& v, const core::Value& on) {
                     // This stores the direction without sorting. A following SORTITEMS uses it as
                     // it stands, whereas ORDERCOLUMN inverts it first.
                     if (on.isLogical()) v.setOrderDescend(on.asLogical());
                     return v.orderDescend();
                 }),
    KB_METHOD_FN(EnhListView, "SORTITEMS", [](EnhListView& v) { v.sortItemsNow(); }),
    KB_METHOD_FN(EnhListView, "LISTVIEWSORT",
                 [](EnhListView& v, std::shared_ptr<gui::ListViewItem> a,
                    std::shared_ptr<gui::ListViewItem> b) {
                     // A missing item on either side compares as equal.
                     return a && b ? v.listViewSort(a, b) : 0;
                 }),
    KB_METHOD_FN(EnhListView, "GETALLITEMS",
                 [](EnhListView& v) { return itemsValue(v.getAllItems()); }),
    KB_METHOD_FN(EnhListView, "FINDITEMBYTEXT",
                 [](EnhListView& v, const std::string& t, core::Symbol c) {
                     return itemValue(v.findItemByText(t, c));
                 }),
    KB_METHOD_FN(EnhListView, "FINDITEMBYVALUE",
                 [](EnhListView& v, const core::Value& x, core::Symbol c) {
                     return itemValue(v.findItemByValue(x, c));
                 }),
    KB_METHOD(EnhListView, findItemIndexByValue),
    KB_METHOD_FN(EnhListView, "SEARCHITEMBYTEXT",
                 [](EnhListView& v, const std::string& t, core::Symbol c) {
                     return itemValue(v.searchItemByText(t, c));
                 }),
    KB_METHOD_FN(EnhListView, "FIRSTSELECTED",
                 [](EnhListView& v) { return itemValue(v.firstSelected()); }),
    KB_METHOD_FN(EnhListView, "NEXTSELECTED",
                 [](EnhListView& v) { return itemValue(v.nextSelected()); }),
    KB_METHOD_FN(EnhListView, "GETSELECTEDITEMS",
                 [](EnhListView& v) { return itemsValue(v.getSelectedItems()); }),
    KB_METHOD_FN(EnhListView, "GETSELECTEDITEM",
                 [](EnhListView& v) { return itemValue(v.getItemAttributes(v.selectedItem())); }),
    KB_METHOD_FN(EnhListView, "SELECTITEM", [](EnhListView& v, int i) { v.selectItemAt(i); }),
    KB_METHOD_FN(EnhListView, "CHECKITEM",
                 [](EnhListView& v, std::shared_ptr<gui::ListViewItem> item,
                    const core::Value& check, const core::Value& update) {
                     // Both flags default to true: an argument that is not a logical counts as
                     // checked and as update.
                     if (item)
                         v.checkItem(*item, !check.isLogical() || check.asLogical(),
                                     !update.isLogical() || update.asLogical());
                 }),
    KB_METHOD_FN(EnhListView, "GETCHECKEDITEMS",
                 [](EnhListView& v) { return itemsValue(v.getCheckedItems()); }),
    KB_METHOD_FN(EnhListView, "ADDCOL",
                 [](EnhListView& v, core::Symbol name, const std::string& caption,
                    const core::Value& width, const core::Value& align,
                    const core::Value& position) {
                     v.addCol(name, caption, width, align, position);
                 }),
    KB_METHOD_FN(EnhListView, "COLUMNORDER",
                 [](EnhListView& v, const core::Value& order) {
                     if (order.isArray()) {
                         std::vector<int> o;
                         // An element that is not a number becomes 0 instead of being skipped, so
                         // the later elements keep their places in the order.
                         for (const auto& n : *order.asArray())
                             o.push_back(n.isNumber() ? static_cast<int>(n.asNumber()) : 0);
                         v.setColumnOrder(o);
                     }
                     // The order is read back from the view after any change, so the caller gets
                     // what the view now reports and not its own array.
                     core::Array a;
                     for (int n : v.columnOrder()) a.emplace_back(n);
                     return core::Value::array(std::move(a));
                 }),
    KB_METHOD_FN(EnhListView, "AUTOSIZE", [](EnhListView& v) { v.autoSize(); }),
    KB_METHOD_FN(EnhListView, "SAVECOLUMNWIDTH",
                 [](EnhListView& v, std::shared_ptr<files::IniFileSpec> ini,
                    const std::string& section, const core::Value& prefix) {
                     // Without an ini object the answer is false and no width is written.
                     return ini && v.saveColumnWidth(*ini, section, prefix);
                 }),
    KB_METHOD_FN(EnhListView, "RESTORECOLUMNWIDTH",
                 [](EnhListView& v, std::shared_ptr<files::IniFileSpec> ini,
                    const std::string& section, const core::Value& prefix) {
                     return ini && v.restoreColumnWidth(*ini, section, prefix);
                 }),
    KB_METHOD(EnhListView, copyToClipboard))

KB_DEFINE_CLASS(EnhListViewItem, gui::ListViewItem)

uint32_t initCcx(const core::Symbol& className) {
    // A class name that matches neither case leaves the mask at 0, which is still passed on and
    // returned.
    uint32_t flags = 0;
    if (className == core::Symbol("ENHLISTVIEW"))
        flags = kIccListViewClasses;
    else if (className == core::Symbol("DATETIMEPICKER"))
        flags = kIccDateClasses;
    initCommonControlsEx(flags);
    return flags;
}

void initCommonControlsEx(uint32_t) {
    // The toolkit's widgets need no registration; a missing library is no error either.
}

// The result is positive when a collates before b: "A" against "B" answers 1, or -1 with descend
// set. Identical strings answer 0 in both directions. Keep this sign when changing the comparison,
// since sortItems receives it as it is.
int listViewTextCompare(const std::string& a, const std::string& b, bool descend) {
    int n = 0;
    if (a != b) n = core::collateUtf8(a, b) < 0 ? 1 : -1;
    return descend ? -n : n;
}

// Builds the ini entry name for a column's width, shared by saving and restoring so that both
// address the same entry. The prefix "Main" with the column "LASTNAME" gives "Main.Lastname". A
// prefix of blanks is ignored, but any other prefix is used untrimmed.
std::string columnWidthKey(const core::Value& prefix, const core::Symbol& column) {
    std::string key;
    if (prefix.isString() && !core::allTrim(prefix.asString()).empty())
        key = prefix.asString() + ".";
    std::string name = column.name();
    if (!name.empty()) {
        // The first character is cut by UTF-8 length and not by byte, so a multi-byte letter is
        // not split between the two case conversions.
        std::string first = core::upperAnsi(std::string(core::utf8Left(name, 1)));
        key += first + core::lowerAnsi(name.substr(core::utf8Offset(name, 1)));
    }
    return key;
}

EnhListView::EnhListView(gui::Window* owner, int id) : gui::ListView(owner, id) {}

// Full-row selection is switched on for every view that runs this. Sorting is switched on here
// only if the owner answers LISTVIEWSORT; for other owners enableSort has to be called separately.
void EnhListView::init() {
    initCcx("ENHLISTVIEW");
    setXlvStyle(kLvsFullRowSelect, true);
    if (owner() && owner()->respondsTo("LISTVIEWSORT"))
        enableSort(core::Value(core::Symbol("LISTVIEWSORT")));
}

// Replaces the whole mask, so bits absent from styles are switched off. The previous mask is
// returned and can be passed back later to restore it.
uint32_t EnhListView::setXlvStyles(uint32_t styles) {
    uint32_t previous = xStyles_;
    xStyles_ = styles;
    applyXlvStyles();
    return previous;
}

// Changes one bit and keeps the others by building the new mask from the stored one.
void EnhListView::setXlvStyle(uint32_t bit, bool on) {
    setXlvStyles(on ? (xStyles_ | bit) : (xStyles_ & ~bit));
}

// Brings the Qt widget in line with the stored bits. It sets each property from scratch, so it can
// run again after any change, and clearing the grid bit also removes the style sheet.
void EnhListView::applyXlvStyles() {
    QTreeWidget* v = view();
    v->setSelectionBehavior(checkXlvStyles(kLvsFullRowSelect) ? QAbstractItemView::SelectRows
                                                              : QAbstractItemView::SelectItems);
    v->header()->setSectionsMovable(checkXlvStyles(kLvsColumnMove));
    v->setMouseTracking(checkXlvStyles(kLvsHotTracking));
    v->setStyleSheet(checkXlvStyles(kLvsGridLines)
                         ? "QTreeView::item { border-right: 1px solid #d4d4d4; "
                           "border-bottom: 1px solid #d4d4d4; }"
                           // A style sheet on the items draws the selection only when told.
                           "QTreeView::item:selected { background: palette(highlight); "
                           "color: palette(highlighted-text); }"
                         : "");
    // The check boxes are switched only when the wanted state differs from the current one, so an
    // unrelated style change leaves them alone.
    if (checkXlvStyles(kLvsCheckBoxes) != checkBoxes())
        enableCheckBoxes(checkXlvStyles(kLvsCheckBoxes));
}

// An empty symbol switches sorting off and forgets the method. A symbol or string names the method
// to use, and any other value, such as nil, selects LISTVIEWSORT.
void EnhListView::enableSort(const core::Value& method) {
    if (method.isSymbol() && method.asSymbol().empty()) {
        sortEnabled_ = false;
        sortMethod_ = core::Symbol();
        return;
    }
    sortEnabled_ = true;
    sortMethod_ = method.isSymbol()   ? method.asSymbol()
                  : method.isString() ? core::Symbol(method.asString())
                                      : core::Symbol("LISTVIEWSORT");
}

void EnhListView::setOrderColumn(const core::Symbol& column) {
    // The check comes first so that, with sorting off, neither the stored column nor the direction
    // changes.
    if (!sortEnabled_) return;
    if (owner()) owner()->setPointer(gui::POINTER_HOURGLASS);
    orderColumn_ = column;
    // The direction flips on each call, even when the column is a different one. With the flag at
    // false, the first call sorts descending and the next ascending.
    orderDescend_ = !orderDescend_;
    sortItemsNow();
    if (owner()) owner()->setPointer(gui::POINTER_ARROW);
}

// Compares two items by the current order column. An owner that answers LISTVIEWSORT decides the
// order and gets the column and both items; otherwise the texts of that column are compared.
int EnhListView::listViewSort(const ItemPtr& a, const ItemPtr& b) {
    if (owner() && owner()->respondsTo("LISTVIEWSORT")) {
        core::Value r = owner()->send("LISTVIEWSORT",
                                      {core::Value(orderColumn_), core::Value(core::ObjectPtr(a)),
                                       core::Value(core::ObjectPtr(b))});
        double d = r.isNumber() ? r.asNumber() : 0;
        // Converting a double outside the int range is undefined, so the result is clamped first.
        // The lower limit is -2147483647 and not the smallest int, because negating the smallest
        // int for a descending sort would overflow: -3000000000 becomes -2147483647, and
        // descending gives 2147483647.
        int n = d >= 2147483647.0    ? 2147483647
                : d <= -2147483648.0 ? -2147483647
                                     : static_cast<int>(d);
        return orderDescend_ ? -n : n;
    }
    return listViewTextCompare(a->getText(orderColumn_), b->getText(orderColumn_), orderDescend_);
}

// Sorts by one of three comparisons: the built-in text comparison when LISTVIEWSORT is chosen and
// the owner has no such method, the owner's method through listViewSort, or another method named
// in enableSort.
void EnhListView::sortItemsNow() {
    int n = itemCount();
    const bool ownComparator = sortMethod_ == core::Symbol("LISTVIEWSORT");
    const bool hook = owner() && owner()->respondsTo("LISTVIEWSORT");
    if (ownComparator && !hook) {
        // The text comparison needs only the sort column's texts: read them once.
        std::vector<std::string> texts(static_cast<size_t>(n));
        // Item numbers start at 1 and the vector at 0, hence the shift here and in the comparison,
        // where a and b are item numbers.
        for (int i = 1; i <= n; ++i) texts[static_cast<size_t>(i - 1)] = getText(i, orderColumn_);
        sortItems([&](int a, int b) {
            return listViewTextCompare(texts[static_cast<size_t>(a - 1)],
                                       texts[static_cast<size_t>(b - 1)], orderDescend_);
        });
        return;
    }
    // The items are fetched once before sorting, so the comparison indexes this list instead of
    // asking the view for attributes on each call.
    std::vector<ItemPtr> items = getAllItems();
    sortItems([&](int a, int b) {
        const ItemPtr& ia = items[static_cast<size_t>(a - 1)];
        const ItemPtr& ib = items[static_cast<size_t>(b - 1)];
        if (ownComparator) return listViewSort(ia, ib);
        // Another method name is sent to the view itself, not to the owner. Its answer is used
        // without applying orderDescend_, and an answer that is not a number counts as equal.
        core::Value r =
            send(sortMethod_, {core::Value(core::ObjectPtr(ia)), core::Value(core::ObjectPtr(ib))});
        return r.isNumber() ? static_cast<int>(r.asNumber()) : 0;
    });
}

std::vector<ItemPtr> EnhListView::getAllItems() const {
    std::vector<ItemPtr> r;
    for (int i = 1; i <= itemCount(); ++i) r.push_back(getItemAttributes(i));
    return r;
}

// The whole text must match, including case. With duplicates the first item in view order wins,
// and null means no match.
ItemPtr EnhListView::findItemByText(const std::string& text, const core::Symbol& column) const {
    for (int i = 1; i <= itemCount(); ++i)
        if (getText(i, column) == text) return getItemAttributes(i);
    return nullptr;
}

ItemPtr EnhListView::findItemByValue(const core::Value& v, const core::Symbol& column) const {
    for (int i = 1; i <= itemCount(); ++i) {
        // The comparison can come back without an answer; such an item is passed over just like an
        // unequal one.
        std::optional<bool> eq = core::valuesExactlyEqual(getValue(i, column), v);
        if (eq && *eq) return getItemAttributes(i);
    }
    return nullptr;
}

int EnhListView::findItemIndexByValue(const core::Value& v, const core::Symbol& column) const {
    ItemPtr i = findItemByValue(v, column);
    // Item positions start at 1, so 0 is free to mean not found.
    return i ? i->itemIndex() : 0;
}

// Finds the first item whose text begins with the given text, ignoring case: "sm" finds "Smith".
// The item's text is cut to the same number of characters, not bytes, before both sides are
// lowered. An empty search text matches the first item, if there is one.
ItemPtr EnhListView::searchItemByText(const std::string& text, const core::Symbol& column) const {
    const std::string low = core::lowerAnsi(text);
    const size_t len = core::utf8Length(text);
    for (int i = 1; i <= itemCount(); ++i) {
        std::string t = getText(i, column);
        if (core::lowerAnsi(core::utf8Left(t, len)) == low) {
            trace("Found " + t);
            return getItemAttributes(i);
        }
    }
    return nullptr;
}

ItemPtr EnhListView::getItemAtPosition(gui::Point p) const {
    auto [item, col] = hitTest(convertPoint(p));
    // An item number of 0 from the hit test means the point lies on no item.
    return item ? getItemAttributes(item) : nullptr;
}

int EnhListView::getColumnAtPosition(gui::Point p) const {
    auto [item, col] = hitTest(convertPoint(p));
    // The column counts only together with an item; a point that hits no item answers 0 whatever
    // col holds.
    return item ? col : 0;
}

gui::BoundingBox EnhListView::getSubItemBoundingBox(const gui::ListViewItem& item,
                                                    const core::Symbol& column) const {
    return subItemBoundingBox(item.itemIndex(), column);
}

// Finds the next selected row after cursor, both counted from 0 as in Qt. Passing -1 starts at the
// first row, and -1 comes back when no selected row follows.
int EnhListView::indexAfter(int cursor) const {
    for (int i = cursor + 1; i < itemCount(); ++i)
        if (view()->topLevelItem(i)->isSelected()) return i;
    return -1;
}

// Starts a walk over the selection that nextSelected continues through cursor_. The cursor is
// reset first, so an empty selection leaves it before the first row.
ItemPtr EnhListView::firstSelected() {
    cursor_ = -1;
    int n = indexAfter(-1);
    if (n < 0) return nullptr;
    cursor_ = n;
    // The row index counts from 0 and getItemAttributes from 1.
    return getItemAttributes(n + 1);
}

// At the end the cursor stays on the last item found, so further calls keep answering null unless
// a later row becomes selected.
ItemPtr EnhListView::nextSelected() {
    int n = indexAfter(cursor_);
    if (n < 0) return nullptr;
    cursor_ = n;
    return getItemAttributes(n + 1);
}

// Uses the same cursor_ as firstSelected and nextSelected. Calling it in the middle of such a walk
// moves the cursor to the last selected item, and the walk then ends early.
std::vector<ItemPtr> EnhListView::getSelectedItems() {
    std::vector<ItemPtr> r;
    for (ItemPtr o = firstSelected(); o; o = nextSelected()) r.push_back(o);
    return r;
}

void EnhListView::selectItemAt(int index) {
    // 0-based: an index equal to the count names no item.
    if (index < 0 || index >= itemCount()) return;
    // Earlier selections are cleared first, so the chosen item ends up as the one selected. Index
    // 0 becomes item 1 in the calls below.
    for (int i : selectedItems()) selectItem(i, false);
    selectItem(index + 1, true);
    ensureVisible(index + 1);
}

// State image 2 stands for checked and 1 for unchecked, the same numbers getCheckedItems tests.
// With update false only the item object changes, and the view's row waits for a later
// setItemAttributes.
void EnhListView::checkItem(gui::ListViewItem& item, bool check, bool update) {
    item.setStateImageIndex(check ? 2 : 1);
    if (update) setItemAttributes(item);
}

std::vector<ItemPtr> EnhListView::getCheckedItems() const {
    std::vector<ItemPtr> r;
    for (int i = 1; i <= itemCount(); ++i)
        if (stateImageIndex(i) == 2) r.push_back(getItemAttributes(i));
    return r;
}

void EnhListView::addCol(const core::Symbol& name, const std::string& caption,
                         const core::Value& width, const core::Value& alignment,
                         const core::Value& position) {
    gui::ListViewColumn c;
    c.name = name;
    c.caption = caption;
    // A width that is not a number falls back to 10 characters.
    c.widthChars = width.isNumber() ? static_cast<int>(width.asNumber()) : 10;
    // Alignment is accepted as a symbol or a number: RIGHT or 1, CENTER, CENTERED or 2. Everything
    // else ends up left-aligned.
    int align = 0;
    if (alignment.isSymbol()) {
        const core::Symbol& s = alignment.asSymbol();
        if (s == core::Symbol("RIGHT"))
            align = 1;
        else if (s == core::Symbol("CENTER") || s == core::Symbol("CENTERED"))
            align = 2;
    } else if (alignment.isNumber()) {
        align = static_cast<int>(alignment.asNumber());
    }
    c.align = align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // Without a numeric position the column is appended.
    if (position.isNumber())
        insertColumn(static_cast<int>(position.asNumber()), c);
    else
        addColumn(c);
}

// Describes the columns by name and caption only; width and alignment keep the defaults of
// ListViewColumn. Header texts count from 0, hence i - 1.
std::vector<gui::ListViewColumn> EnhListView::columns() const {
    std::vector<gui::ListViewColumn> r;
    QTreeWidgetItem* h = view()->headerItem();
    for (int i = 1; i <= columnCount(); ++i) {
        gui::ListViewColumn c;
        c.name = columnName(i);
        c.caption = h->text(i - 1).toStdString();
        r.push_back(c);
    }
    return r;
}

// A column number outside the range answers 0 instead of reaching the toolkit.
int EnhListView::pixelWidth(int column) const {
    return column >= 1 && column <= columnCount() ? columnWidth(column) : 0;
}

void EnhListView::setPixelWidth(int column, int pixels) {
    // Widths of zero or less are ignored, so a column cannot be collapsed through this call.
    if (column >= 1 && column <= columnCount() && pixels > 0) setColumnWidth(column, pixels);
}

void EnhListView::autoSizeColumn(int column) {
    if (column < 1 || column > columnCount()) return;
    // The larger of the contents' width and the header's.
    view()->resizeColumnToContents(column - 1);
}

void EnhListView::autoSize() {
    for (int n = columnCount(); n >= 1; --n) autoSizeColumn(n);
}

bool EnhListView::saveColumnWidth(files::IniFileSpec& ini, const std::string& section,
                                  const core::Value& prefix) {
    // Widths are stored under the column's name and not its number, so they still find their
    // column after columns are added or rearranged.
    for (int n = 1; n <= columnCount(); ++n)
        ini.writeInt(section, columnWidthKey(prefix, columnName(n)), pixelWidth(n));
    return true;
}

bool EnhListView::restoreColumnWidth(files::IniFileSpec& ini, const std::string& section,
                                     const core::Value& prefix) {
    for (int n = 1; n <= columnCount(); ++n) {
        int64_t w = ini.getInt(section, columnWidthKey(prefix, columnName(n)), core::Value(0));
        // A missing entry reads as 0 and leaves the column's width alone. The upper limit of
        // 1048576 keeps large entries within int before the cast. An entry such as -5 passes this
        // test, and setPixelWidth then ignores it.
        if (w != 0 && w < (1 << 20)) setPixelWidth(n, static_cast<int>(w));
    }
    return true;
}

// Builds tab-separated text with a caption line first and one line per item, each ended by CR LF.
// Two columns give "Name", a tab, "City" and the line end; the tab is left out before the first
// column. Cells are fetched by column name.
std::string EnhListView::clipboardText() const {
    std::string text;
    std::vector<gui::ListViewColumn> cols = columns();
    for (size_t i = 0; i < cols.size(); ++i) text += (i ? "\t" : "") + cols[i].caption;
    text += "\r\n";
    for (int item = 1; item <= itemCount(); ++item) {
        for (size_t i = 0; i < cols.size(); ++i)
            text += (i ? "\t" : "") + getText(item, cols[i].name);
        text += "\r\n";
    }
    return text;
}

void EnhListView::copyToClipboard() const {
    gui::setClipboardText(clipboardText());
}

bool EnhListView::keyDown(gui::KeyEvent& e) {
    // Enter: the owner's EDITLISTVIEWITEM with the selected item; the view's own handling
    // still runs.
    if (e.vk == gui::VK_RETURN && owner() && owner()->respondsTo("EDITLISTVIEWITEM"))
        ownerHook(*this, "EDITLISTVIEWITEM",
                  {core::Value(nameSym()), itemValue(getItemAttributes(selectedItem()))});
    return gui::ListView::keyDown(e);
}

bool EnhListView::keyUp(gui::KeyEvent& e) {
    // Bindings fire with or without Ctrl and Alt.
    if (runBinding(*this, e.vk)) return true;
    return gui::ListView::keyUp(e);
}

bool EnhListView::charEvent(gui::CharEvent& e) {
    // The owner's hook is called for Tab alone. If it answers true the character is used up;
    // otherwise the toolkit handles it like any other.
    if (e.code == gui::VK_TAB && ownerHook(*this, "__FOCUSTV")) return true;
    return gui::ListView::charEvent(e);
}

EnhListViewItem::EnhListViewItem(core::Args args) {
    // No arguments, or a first argument that is not an object, lead to a null server, which leaves
    // the item unfilled.
    fill(args.empty() || !args[0].isObject() ? nullptr : args[0].asObject());
}

EnhListViewItem::EnhListViewItem(const core::ObjectPtr& server) {
    fill(server);
}

void EnhListViewItem::fill(const core::ObjectPtr& server) {
    auto* s = dynamic_cast<dbserver::DbServer*>(server.get());
    // The cast gives null for a null pointer and for an object that is not a DbServer, so those
    // cases and a server not in use all leave the item without texts.
    if (!s || !s->used()) return;
    for (int n = 1; n <= s->fCount(); ++n) {
        core::Symbol sym(s->fieldName(n));
        core::Value v = s->fieldGet(core::Value(n));
        // An empty date is shown as blank text instead of its formatted form; other fields use the
        // server's formatting with surrounding blanks trimmed.
        setText(sym, v.isDate() && v.asDate().empty()
                         ? std::string()
                         : core::allTrim(s->fieldGetFormatted(core::Value(n))));
    }
    // The first field's column carries the record number as its value, next to the field's text. A
    // search by value on that column therefore compares against record numbers, while a search by
    // text still sees the field.
    if (s->fCount() >= 1)
        setValue(core::Symbol(s->fieldName(1)), core::Value(static_cast<int64_t>(s->recNo())));
}

}  // namespace kb::ui
