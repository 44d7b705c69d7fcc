/*
 * Wraps a QListWidget whose items each stand for a value kept in values_. An item carries the
 * index of its value in its user data, so the link survives when sorting moves rows. Item numbers
 * are 1-based outside and 0-based in Qt. A change of the current row, by the user or the program,
 * runs notifySelectionChange(), which calls the list's own hook before it tells the owner.
 */
#include "platform/gui/ListBox.h"

#include <QListWidget>

#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS(ListBox, Control)

using qtext::q;
using qtext::s;

ListBox::ListBox(Window* owner, int id) : Control(owner, id) {
    auto* l = new QListWidget();
    setWidget(l);
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this] { notifySelectionChange(); });
}
void ListBox::notifySelectionChange() {
    selectionChanged();
    if (owner()) owner()->controlValueChanged(*this);
}
QListWidget* ListBox::list() const {
    return static_cast<QListWidget*>(widget());
}
void ListBox::applyStyle() {
    Control::applyStyle();
    list()->setSelectionMode(hasStyle(LBS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                             : hasStyle(LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
    list()->setSortingEnabled(hasStyle(LBS_SORT));
}
// The index is stored before the item joins the list, because a sorted list may place it at any
// row. A nil value is replaced by the text, so value() then answers the caption.
void ListBox::addItem(const std::string& text, const core::Value& v) {
    auto* item = new QListWidgetItem(q(text));
    item->setData(Qt::UserRole, static_cast<int>(values_.size()));
    values_.push_back(v.isNil() ? core::Value(text) : v);
    list()->addItem(item);
}
// Both go together: indices start again at 0 with the next addItem().
void ListBox::deleteAll() {
    list()->clear();
    values_.clear();
}
int ListBox::itemCount() const {
    return list()->count();
}
std::string ListBox::item(int n) const {
    QListWidgetItem* i = list()->item(n - 1);
    return i ? s(i->text()) : std::string();
}
int ListBox::findItem(const std::string& text, bool whole, int start) const {
    QString t = q(text);
    // The 1-based start is also the 0-based row after it: start 2 begins at row 2, the third item,
    // and a match there answers 3.
    for (int i = std::max(0, start); i < list()->count(); ++i) {
        QString it = list()->item(i)->text();
        if (whole ? it.compare(t, Qt::CaseInsensitive) == 0 : it.startsWith(t, Qt::CaseInsensitive))
            return i + 1;
    }
    return 0;
}
int ListBox::currentItemNo() const {
    // Qt's row -1 for no current item becomes 0; setCurrentItemNo(0) likewise clears it.
    return list()->currentRow() + 1;
}
void ListBox::setCurrentItemNo(int n) {
    list()->setCurrentRow(n - 1);
}
core::Value ListBox::value() const {
    QListWidgetItem* i = list()->currentItem();
    if (!i) return {};
    return values_[static_cast<size_t>(i->data(Qt::UserRole).toInt())];
}
void ListBox::setValue(const core::Value& v) {
    for (int r = 0; r < list()->count(); ++r) {
        auto eq = core::valuesExactlyEqual(
            values_[static_cast<size_t>(list()->item(r)->data(Qt::UserRole).toInt())], v);
        // A comparison without a result counts as no match; when no item matches, the current row
        // stays.
        if (eq && *eq) {
            list()->setCurrentRow(r);
            valueAssigned();
            return;
        }
    }
}
std::string ListBox::textValue() const {
    QListWidgetItem* i = list()->currentItem();
    return i ? s(i->text()) : std::string();
}

}  // namespace kb::gui
