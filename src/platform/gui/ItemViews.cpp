/*
 * Backs the list and tree controls with a QTreeWidget and keeps row state in the widget's own
 * items: display text, a wrapped value and a state image or check box under Qt data roles. List
 * rows are addressed by 1-based numbers that itemAt resolves, tree items by a name that find
 * searches for. Selection changes and clicks in the list reach the owner window as named method
 * calls, carrying the row as a detached ListViewItem copy; edits to that copy return only through
 * setItemAttributes. The columns_ vector has to stay in step with the header and the cells, which
 * insertColumn sees to.
 */
#include "platform/gui/ItemViews.h"

#include <cmath>

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/gui/DialogTemplate.h"

namespace kb::gui {

// By name the text or value comes first, then the column; a text that is not one is shown as
// its general text form. STATEIMAGEINDEX and CHECKED assign a number or a logical and read.
KB_DEFINE_CLASS(ListViewItem, core::Object,
                KB_METHOD_FN(ListViewItem, "SETTEXT",
                             [](ListViewItem& i, const core::Value& text, core::Symbol column) {
                                 // A NIL text leaves the column as it was, so hasText and getText
                                 // still answer from an earlier assignment.
                                 if (!text.isNil()) i.setText(column, text.toText());
                             }),
                KB_METHOD_FN(ListViewItem, "SETVALUE",
                             [](ListViewItem& i, const core::Value& v, core::Symbol column) {
                                 i.setValue(column, v);
                             }),
                KB_METHOD(ListViewItem, getText), KB_METHOD(ListViewItem, getValue),
                KB_METHOD_FN(ListViewItem, "STATEIMAGEINDEX",
                             [](ListViewItem& i, const core::Value& n) {
                                 // The range test keeps the cast to int defined, and a NaN fails
                                 // it too. A fraction is cut off, so 2.7 assigns 2; an argument
                                 // that is not assigned just falls through to the read.
                                 if (n.isNumber() && std::abs(n.asNumber()) < 1e9)
                                     i.setStateImageIndex(static_cast<int>(n.asNumber()));
                                 return i.stateImageIndex();
                             }),
                KB_METHOD_FN(ListViewItem, "CHECKED",
                             [](ListViewItem& i, const core::Value& on) {
                                 if (on.isLogical()) i.setChecked(on.asLogical());
                                 return i.checked();
                             }),
                KB_METHOD(ListViewItem, itemIndex))
KB_DEFINE_CLASS(ListView, Control, KB_METHOD(ListView, itemCount),
                KB_METHOD(ListView, getItemAttributes),
                KB_METHOD_FN(ListView, "SETITEMATTRIBUTES",
                             [](ListView& v, std::shared_ptr<ListViewItem> item) {
                                 // A null item answers false before the call, as the dereference
                                 // needs an object.
                                 return item && v.setItemAttributes(*item);
                             }))
KB_DEFINE_CLASS(TreeView, Control)

namespace {
// Roles from Qt::UserRole up belong to the application, so the view does not paint what is stored
// there. The value role is filled per column, the name and state image roles in column 0 only.
constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
// The state image index as it was set; while the item shows a check box, its check state
// (which the user changes) tells the index instead.
constexpr int kStateImageRole = Qt::UserRole + 3;

// Gives QVariant a type of its own to carry, so that a core::Value can live in an item's data.
struct ValueHolder {
    core::Value v;
};
}  // namespace

}  // namespace kb::gui

// The macro specialises a Qt template and has to stand at global scope, which is why the namespace
// is closed around it. It also has to come before wrap and unwrap, which need the type registered.
Q_DECLARE_METATYPE(kb::gui::ValueHolder)

namespace kb::gui {

namespace {
QVariant wrap(const core::Value& v) {
    return QVariant::fromValue(ValueHolder{v});
}
core::Value unwrap(const QVariant& q) {
    // A cell that was never given a value holds an invalid QVariant, which does not convert and so
    // reads as a default core::Value.
    return q.canConvert<ValueHolder>() ? q.value<ValueHolder>().v : core::Value();
}

int stateImageOf(const QTreeWidgetItem* it) {
    QVariant check = it->data(0, Qt::CheckStateRole);
    // The check state wins because a tick by the user changes it and not the stored index: an item
    // set to 1 and then ticked still stores 1 but answers 2.
    if (check.isValid()) return check.toInt() == Qt::Checked ? 2 : 1;
    return it->data(0, kStateImageRole).toInt();
}

// Index 1 and 2 show as the check box when the view has boxes; any other index shows none.
void setStateImageOf(QTreeWidgetItem* it, int index, bool boxes) {
    // The index is stored in every case, so one without a box survives: index 5 reads back as 5,
    // and index 2 in a view without boxes shows nothing but reads back as 2.
    it->setData(0, kStateImageRole, index);
    // An invalid QVariant, unlike Qt::Unchecked, takes the box away and lets stateImageOf fall
    // back to the stored index.
    if (boxes && (index == 1 || index == 2))
        it->setCheckState(0, index == 2 ? Qt::Checked : Qt::Unchecked);
    else
        it->setData(0, Qt::CheckStateRole, QVariant());
}

// The presses of the left button and the double clicks in a list view's item area.
class ViewportMouse : public QObject {
  public:
    ViewportMouse(QObject* parent, ListView& lv) : QObject(parent), lv_(lv) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // Only presses are tested for the button. Qt delivers the second press of a double click
        // as MouseButtonDblClick, so a left double click gives one mouseDownAt and one
        // doubleClickAt.
        if (e->type() == QEvent::MouseButtonPress && m->button() != Qt::LeftButton) return false;
        const QPoint p = m->position().toPoint();
        if (e->type() == QEvent::MouseButtonPress)
            lv_.mouseDownAt({p.x(), p.y()});
        else
            lv_.doubleClickAt({p.x(), p.y()});
        // False passes the event on, so the tree still does its own selecting. A filter runs
        // before its target, so the owner hears of a press before that press changes the
        // selection.
        return false;
    }

  private:
    ListView& lv_;
};
}  // namespace

ListView::ListView(Window* owner, int id) : Control(owner, id) {
    auto* v = new QTreeWidget();
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setColumnCount(0);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    setWidget(v);
    v->header()->setSectionsClickable(true);
    // Columns keep the widths given, as a report view does; a stretched last column would
    // also hand its stretched width to the next inserted column.
    v->header()->setStretchLastSection(false);
    // Qt passes the zero-based logical index, which stays with a column when the user drags it
    // elsewhere, so col + 1 suits columnName. With the tree as context object the connection ends
    // when the tree does.
    QObject::connect(v->header(), &QHeaderView::sectionClicked, v,
                     [this](int col) { columnClick(col + 1); });
    QObject::connect(v, &QTreeWidget::itemSelectionChanged, v, [this] { itemChanged(); });
    // The tree is the filter's parent and deletes it. The filter sits on the viewport because a
    // scroll area's mouse events arrive there, which also makes its points viewport coordinates.
    v->viewport()->installEventFilter(new ViewportMouse(v, *this));
}

QTreeWidget* ListView::view() const {
    // The static cast relies on the constructor having passed a QTreeWidget to setWidget.
    return static_cast<QTreeWidget*>(widget());
}

void ListView::applyStyle() {
    Control::applyStyle();
    view()->setSelectionMode(hasStyle(LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
}

void ListView::addColumn(const ListViewColumn& c) {
    insertColumn(columnCount() + 1, c);
}

void ListView::insertColumn(int position, const ListViewColumn& c) {
    // A position out of range is clamped: with 3 columns, 0 gives index 0 and 9 gives index 3, the
    // end.
    int at = std::clamp(position, 1, columnCount() + 1) - 1;
    std::vector<int> widths;
    // The widths are read before columns_ grows, because columnCount() counts columns_ while the
    // header still has its old sections. They are set again below so that each width follows its
    // column to the new index.
    for (int i = 0; i < columnCount(); ++i) widths.push_back(view()->columnWidth(i));
    columns_.insert(columns_.begin() + at, c);
    BaseUnits u = baseUnitsOf(view()->font());
    // Characters become pixels through the font's base unit, plus 12 fixed pixels: 10 characters
    // at a cx of 6 give 72.
    widths.insert(widths.begin() + at, c.widthChars * u.cx + 12);
    int n = columnCount();
    view()->setColumnCount(n);
    QTreeWidgetItem* h = view()->headerItem();
    for (int i = 0; i < n; ++i) {
        const ListViewColumn& col = columns_[static_cast<size_t>(i)];
        h->setText(i, QString::fromStdString(col.caption));
        h->setTextAlignment(i, col.align | Qt::AlignVCenter);
        view()->setColumnWidth(i, widths[static_cast<size_t>(i)]);
    }
    // Cells of the items move one column to the right from the new column on.
    for (int r = 0; r < itemCount(); ++r) {
        QTreeWidgetItem* it = view()->topLevelItem(r);
        // Working from the right keeps each source cell intact until it is copied. With n = 4 and
        // at = 1, cell 3 takes cell 2, cell 2 takes cell 1, and cell 1 is then cleared; from the
        // left, one cell would spread over the rest. The check box is not copied and stays in
        // column 0.
        for (int i = n - 1; i > at; --i) {
            it->setText(i, it->text(i - 1));
            it->setData(i, kValueRole, it->data(i - 1, kValueRole));
            it->setTextAlignment(i, columns_[static_cast<size_t>(i)].align | Qt::AlignVCenter);
        }
        it->setText(at, QString());
        it->setData(at, kValueRole, QVariant());
    }
}

std::vector<int> ListView::columnOrder() const {
    std::vector<int> order;
    QHeaderView* h = view()->header();
    // Maps each place on screen to the column shown there: once the last of three columns is
    // dragged to the front, the result is {3, 1, 2}.
    for (int v = 0; v < columnCount(); ++v) order.push_back(h->logicalIndex(v) + 1);
    return order;
}

void ListView::setColumnOrder(const std::vector<int>& order) {
    QHeaderView* h = view()->header();
    // Places are filled from the left, so when each column is named once a move does not disturb
    // the places already filled. For {3, 1, 2}, column 3 goes to the front and the other two then
    // already stand right. Numbers out of range are skipped.
    for (size_t v = 0; v < order.size(); ++v) {
        int logical = order[v] - 1;
        if (logical < 0 || logical >= columnCount()) continue;
        h->moveSection(h->visualIndex(logical), static_cast<int>(v));
    }
}

int ListView::columnCount() const {
    return static_cast<int>(columns_.size());
}
core::Symbol ListView::columnName(int col) const {
    return col >= 1 && col <= columnCount() ? columns_[static_cast<size_t>(col - 1)].name
                                            : core::Symbol();
}
// The 0 for an absent name doubles as false in the callers' "it && c" tests. Should two columns
// share a name, the first one answers.
int ListView::columnIndex(const core::Symbol& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}
void ListView::setColumnWidth(int col, int px) {
    view()->setColumnWidth(col - 1, px);
}
int ListView::columnWidth(int col) const {
    return view()->columnWidth(col - 1);
}
void ListView::autoSizeColumns() {
    for (int i = 0; i < columnCount(); ++i) view()->resizeColumnToContents(i);
}

// Resolves an item number for the other methods. Null for a number out of range lets them treat 0,
// the answer for no selection or no hit, as no item.
QTreeWidgetItem* ListView::itemAt(int item) const {
    if (item < 1 || item > itemCount()) return nullptr;
    return view()->topLevelItem(item - 1);
}

int ListView::addItem(const std::vector<std::pair<std::string, core::Value>>& cells) {
    auto* it = new QTreeWidgetItem();
    // Cells meet columns by position: surplus cells are dropped and columns without a cell stay
    // empty.
    for (size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
        int c = static_cast<int>(i);
        it->setText(c, QString::fromStdString(cells[i].first));
        it->setData(c, kValueRole, wrap(cells[i].second));
        it->setTextAlignment(c, columns_[i].align | Qt::AlignVCenter);
    }
    if (checkBoxes_) setStateImageOf(it, 1, true);
    view()->addTopLevelItem(it);
    // The new row goes last, so the count is also its number.
    return itemCount();
}

int ListView::addItem(const ListViewItem& item) {
    std::vector<std::pair<std::string, core::Value>> cells;
    // Collecting the cells in column order lets the positional addItem do the work. A column the
    // item does not name yields an empty text and a default value.
    for (const auto& c : columns_) {
        cells.emplace_back(item.getText(c.name), item.getValue(c.name));
    }
    int n = addItem(cells);
    // State image 0 means the item has none of its own, so the unchecked box from the other
    // addItem stays.
    if (item.stateImageIndex() != 0) setStateImageIndex(n, item.stateImageIndex());
    return n;
}

std::shared_ptr<ListViewItem> ListView::getItemAttributes(int item) const {
    QTreeWidgetItem* it = itemAt(item);
    if (!it) return nullptr;
    // The result is a snapshot that names every column, so writing it back covers the whole row.
    // The stored number is a position: write back before rows are sorted or deleted, or it refers
    // to another row.
    auto r = std::make_shared<ListViewItem>();
    for (size_t i = 0; i < columns_.size(); ++i) {
        int c = static_cast<int>(i);
        r->setText(columns_[i].name, it->text(c).toStdString());
        r->setValue(columns_[i].name, unwrap(it->data(c, kValueRole)));
    }
    r->setStateImageIndex(stateImageOf(it));
    r->setItemIndex(item);
    return r;
}

bool ListView::setItemAttributes(const ListViewItem& item) {
    // An item object that was never given a number still has 0, which finds no row, so nothing is
    // written.
    QTreeWidgetItem* it = itemAt(item.itemIndex());
    if (!it) return false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        int c = static_cast<int>(i);
        const core::Symbol& name = columns_[i].name;
        if (item.hasText(name)) it->setText(c, QString::fromStdString(item.getText(name)));
        if (item.hasValue(name)) it->setData(c, kValueRole, wrap(item.getValue(name)));
    }
    if (item.stateImageIndex() != 0) setStateImageOf(it, item.stateImageIndex(), checkBoxes_);
    return true;
}

std::string ListViewItem::getText(const core::Symbol& column) const {
    auto it = texts_.find(column);
    return it == texts_.end() ? std::string() : it->second;
}

core::Value ListViewItem::getValue(const core::Symbol& column) const {
    auto it = values_.find(column);
    return it == values_.end() ? core::Value() : it->second;
}

void ListView::deleteItem(int item) {
    // Deleting null does nothing. The destructor of a QTreeWidgetItem takes it out of its tree,
    // and the rows after it move up one number.
    delete itemAt(item);
}
void ListView::deleteAll() {
    view()->clear();
}
int ListView::itemCount() const {
    return view()->topLevelItemCount();
}

std::string ListView::getText(int item, const core::Symbol& column) const {
    QTreeWidgetItem* it = itemAt(item);
    int c = columnIndex(column);
    return it && c ? it->text(c - 1).toStdString() : std::string();
}
core::Value ListView::getValue(int item, const core::Symbol& column) const {
    QTreeWidgetItem* it = itemAt(item);
    int c = columnIndex(column);
    return it && c ? unwrap(it->data(c - 1, kValueRole)) : core::Value();
}
void ListView::setText(int item, const core::Symbol& column, const std::string& text) {
    QTreeWidgetItem* it = itemAt(item);
    int c = columnIndex(column);
    if (it && c) it->setText(c - 1, QString::fromStdString(text));
}
void ListView::setValue(int item, const core::Symbol& column, const core::Value& v) {
    QTreeWidgetItem* it = itemAt(item);
    int c = columnIndex(column);
    if (it && c) it->setData(c - 1, kValueRole, wrap(v));
}

void ListView::enableCheckBoxes(bool on) {
    checkBoxes_ = on;
    // Rows are reset, not converted: switching on clears ticks even when the boxes were on
    // already, and switching off also drops other indexes to 0.
    for (int i = 1; i <= itemCount(); ++i) setStateImageOf(itemAt(i), on ? 1 : 0, on);
}
bool ListView::checked(int item) const {
    return stateImageIndex(item) == 2;
}
void ListView::setChecked(int item, bool on) {
    setStateImageIndex(item, on ? 2 : 1);
}
int ListView::stateImageIndex(int item) const {
    QTreeWidgetItem* it = itemAt(item);
    return it ? stateImageOf(it) : 0;
}
void ListView::setStateImageIndex(int item, int index) {
    if (QTreeWidgetItem* it = itemAt(item)) setStateImageOf(it, index, checkBoxes_);
}
int ListView::selectedItem() const {
    for (int i = 1; i <= itemCount(); ++i)
        if (itemAt(i)->isSelected()) return i;
    return 0;
}
std::vector<int> ListView::selectedItems() const {
    std::vector<int> r;
    for (int i = 1; i <= itemCount(); ++i)
        if (itemAt(i)->isSelected()) r.push_back(i);
    return r;
}
void ListView::selectItem(int item, bool on) {
    if (QTreeWidgetItem* it = itemAt(item)) {
        // This call does the selecting; the current item is then moved with NoUpdate, which leaves
        // the selection alone.
        it->setSelected(on);
        // Selecting by program must not depend on the modifier keys held at the moment.
        if (on) view()->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    }
}
void ListView::ensureVisible(int item) {
    if (QTreeWidgetItem* it = itemAt(item)) view()->scrollToItem(it);
}

void ListView::sortItems(const std::function<int(int, int)>& compare) {
    int n = itemCount();
    std::vector<int> order(static_cast<size_t>(n));
    // The sort works on a list of the old numbers while the tree stays unchanged, so compare can
    // read rows by the numbers it is given. Rows that compare equal keep their order.
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<QTreeWidgetItem*> items;
    // The items are fetched before one is taken out, while the old numbers still hold. An order of
    // {3, 1, 2} puts the third row first.
    for (int i : order) items.push_back(itemAt(i));
    // Taking from the end leaves the remaining indexes valid. takeTopLevelItem releases an item
    // without deleting it, so selection aside, its data roles go along to the new place.
    for (int i = n - 1; i >= 0; --i) view()->takeTopLevelItem(i);
    for (QTreeWidgetItem* it : items) view()->addTopLevelItem(it);
}

std::pair<int, int> ListView::hitTest(Point p) const {
    QModelIndex idx = view()->indexAt(QPoint(p.x, p.y));
    if (!idx.isValid()) return {0, 0};
    return {idx.row() + 1, idx.column() + 1};
}

Point ListView::convertPoint(Point p) const {
    // Mirroring is its own inverse: in a viewport 300 high, y 20 becomes 280, and 280 becomes 20
    // again.
    return {p.x, view()->viewport()->height() - p.y};
}

int ListView::itemAtPosition(Point platformPoint) const {
    Point c = convertPoint(platformPoint);
    return hitTest(c).first;
}

BoundingBox ListView::subItemBoundingBox(int item, const core::Symbol& column) const {
    QTreeWidgetItem* it = itemAt(item);
    int col = columnIndex(column);
    if (!it || !col) return {};
    QRect r = view()->visualRect(view()->indexFromItem(it, col - 1));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A cell with top 40 and
    // height 20 in a viewport 300 high has bottom 59, so the origin's y is 300 - 60 = 240 and the
    // box reaches up to 260.
    Point origin = convertPoint({r.left(), r.bottom() + 1});
    return {origin, {view()->columnWidth(col - 1), r.height()}};
}

namespace {
core::Value itemValueAt(const ListView& lv, int item) {
    std::shared_ptr<ListViewItem> i = lv.getItemAttributes(item);
    return i ? core::Value(core::ObjectPtr(i)) : core::Value();
}

void tellOwner(ListView& lv, const char* method, int item) {
    Window* w = lv.owner();
    // The item object is built only after respondsTo has agreed, so an owner without the method
    // costs no copy of the row. Item 0 arrives as a default core::Value.
    if (w && w->respondsTo(method))
        w->send(method, {core::Value(lv.shared_from_this()), itemValueAt(lv, item)});
}
}  // namespace

void ListView::itemChanged() {
    tellOwner(*this, "LISTVIEWITEMCHANGED", selectedItem());
}

void ListView::mouseDownAt(Point p) {
    QTreeWidgetItem* it = view()->itemAt(QPoint(p.x, p.y));
    tellOwner(*this, "LISTVIEWMOUSEBUTTONDOWN", it ? view()->indexOfTopLevelItem(it) + 1 : 0);
}

void ListView::doubleClickAt(Point p) {
    QTreeWidgetItem* it = view()->itemAt(QPoint(p.x, p.y));
    // The number is settled at the click, but the item object is built when the posted call runs
    // and so shows the cells as they are then.
    const int item = it ? view()->indexOfTopLevelItem(it) + 1 : 0;
    if (owner())
        owner()->post([this, item] { tellOwner(*this, "LISTVIEWMOUSEBUTTONDOUBLECLICK", item); });
}

void ListView::columnClick(int column) {
    if (owner() && owner()->respondsTo("LISTVIEWCOLUMNCLICK"))
        owner()->send("LISTVIEWCOLUMNCLICK",
                      {core::Value(shared_from_this()), core::Value(columnName(column))});
}

core::Value ListView::value() const {
    int i = selectedItem();
    // The list's value is that of the first column in the first selected row; without a selection
    // or columns it is a default core::Value.
    if (!i || columns_.empty()) return {};
    return getValue(i, columns_[0].name);
}

// ---------------------------------------------------------------------------------------------
TreeView::TreeView(Window* owner, int id) : Control(owner, id) {
    auto* v = new QTreeWidget();
    v->setHeaderHidden(true);
    v->setColumnCount(1);
    setWidget(v);
}
QTreeWidget* TreeView::view() const {
    return static_cast<QTreeWidget*>(widget());
}

void TreeView::applyStyle() {
    Control::applyStyle();
    view()->setRootIsDecorated(hasStyle(TVS_LINESATROOT) || hasStyle(TVS_HASBUTTONS));
    bool boxes = hasStyle(TVS_CHECKBOXES);
    QTreeWidgetItemIterator it(view());
    for (; *it; ++it) {
        // An item keeps a box it was given before; the others get the unchecked one.
        if (boxes && (*it)->data(0, Qt::CheckStateRole).isNull()) {
            // An index stored while the style was off decides the new box: 2 comes back checked,
            // while 0, 1 or 5 become unchecked.
            int index = (*it)->data(0, kStateImageRole).toInt();
            setStateImageOf(*it, index == 2 ? 2 : 1, true);
        }
        // Items without a box are passed over, so an index such as 5 outlasts the style being
        // switched off.
        if (!boxes && (*it)->data(0, Qt::CheckStateRole).isValid()) setStateImageOf(*it, 0, false);
    }
}

// Walks the whole tree on each call, so the cost grows with the number of items. The empty symbol
// finds nothing, as addItem and children use it to mean the root.
QTreeWidgetItem* TreeView::find(const core::Symbol& name) const {
    if (name.empty()) return nullptr;
    QTreeWidgetItemIterator it(view());
    for (; *it; ++it)
        if ((*it)->data(0, kNameRole).toString().toStdString() == name.name()) return *it;
    return nullptr;
}

bool TreeView::addItem(const core::Symbol& parent, const core::Symbol& name,
                       const std::string& text, const core::Value& v) {
    // Refusing empty and used names is what lets find stop at its first match. Both this test and
    // the parent lookup come before the item is created, so a refusal leaves nothing to free.
    if (name.empty() || find(name)) return false;
    QTreeWidgetItem* p = nullptr;
    if (!parent.empty() && !(p = find(parent))) return false;
    auto* it = new QTreeWidgetItem();
    it->setText(0, QString::fromStdString(text));
    it->setData(0, kNameRole, QString::fromStdString(name.name()));
    it->setData(0, kValueRole, wrap(v));
    if (hasStyle(TVS_CHECKBOXES)) setStateImageOf(it, 1, true);
    if (p)
        p->addChild(it);
    else
        view()->addTopLevelItem(it);
    return true;
}
bool TreeView::has(const core::Symbol& name) const {
    return find(name) != nullptr;
}
std::string TreeView::text(const core::Symbol& name) const {
    QTreeWidgetItem* it = find(name);
    return it ? it->text(0).toStdString() : std::string();
}
core::Value TreeView::itemValue(const core::Symbol& name) const {
    QTreeWidgetItem* it = find(name);
    return it ? unwrap(it->data(0, kValueRole)) : core::Value();
}
std::vector<core::Symbol> TreeView::children(const core::Symbol& parent) const {
    std::vector<core::Symbol> r;
    // Lists direct children only; an unknown parent gives the same empty result as one without
    // children.
    if (parent.empty()) {
        for (int i = 0; i < view()->topLevelItemCount(); ++i)
            r.emplace_back(view()->topLevelItem(i)->data(0, kNameRole).toString().toStdString());
    } else if (QTreeWidgetItem* p = find(parent)) {
        for (int i = 0; i < p->childCount(); ++i)
            r.emplace_back(p->child(i)->data(0, kNameRole).toString().toStdString());
    }
    return r;
}
namespace {
core::Symbol nameOf(const QTreeWidgetItem* it) {
    // Mapping null to the empty symbol lets the walking methods ask Qt for an index past the end,
    // which returns null, and so end a walk without a count test.
    return it ? core::Symbol(it->data(0, kNameRole).toString().toStdString()) : core::Symbol();
}
}  // namespace
core::Symbol TreeView::rootItem() const {
    return nameOf(view()->topLevelItem(0));
}
core::Symbol TreeView::firstChild(const core::Symbol& name) const {
    QTreeWidgetItem* it = find(name);
    return it ? nameOf(it->child(0)) : core::Symbol();
}
core::Symbol TreeView::nextSibling(const core::Symbol& name) const {
    QTreeWidgetItem* it = find(name);
    if (!it) return {};
    // A top-level item has no parent item, so its siblings are looked up in the tree itself.
    if (QTreeWidgetItem* p = it->parent()) return nameOf(p->child(p->indexOfChild(it) + 1));
    return nameOf(view()->topLevelItem(view()->indexOfTopLevelItem(it) + 1));
}
void TreeView::expand(const core::Symbol& name, bool on) {
    if (QTreeWidgetItem* it = find(name)) it->setExpanded(on);
}
bool TreeView::checked(const core::Symbol& name) const {
    QTreeWidgetItem* it = find(name);
    return it && it->checkState(0) == Qt::Checked;
}
bool TreeView::setChecked(const core::Symbol& name, bool on) {
    QTreeWidgetItem* it = find(name);
    // Only the check state is written and the stored index keeps its old number; stateImageOf
    // looks at the check state first and so answers 2 or 1.
    if (it) it->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    return it != nullptr;
}
int TreeView::stateImageIndex(const core::Symbol& name) const {
    QTreeWidgetItem* it = find(name);
    return it ? stateImageOf(it) : 0;
}
bool TreeView::setStateImageIndex(const core::Symbol& name, int index) {
    QTreeWidgetItem* it = find(name);
    if (!it) return false;
    setStateImageOf(it, index, hasStyle(TVS_CHECKBOXES));
    return true;
}
void TreeView::deleteAll() {
    view()->clear();
}
core::Symbol TreeView::selectedItem() const {
    // Reads the current item, not the selection; selectItem sets both together.
    QTreeWidgetItem* it = view()->currentItem();
    return it ? core::Symbol(it->data(0, kNameRole).toString().toStdString()) : core::Symbol();
}
void TreeView::selectItem(const core::Symbol& name) {
    if (QTreeWidgetItem* it = find(name))
        view()->setCurrentItem(it, 0, QItemSelectionModel::ClearAndSelect);
}

}  // namespace kb::gui
