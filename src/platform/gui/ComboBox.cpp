/*
 * Pairs the toolkit's item list with values_, which holds each item's value at the same index.
 * addItem() appends to both and fillUsing() clears both, so items must not be added or removed
 * through combo() alone. value() goes from the current index to values_, setValue() searches
 * values_ for the index, and a text outside the list can stand only in an editable box.
 */
#include "platform/gui/ComboBox.h"

#include <QComboBox>

#include "platform/gui/QtText.h"
#include "platform/gui/StorableInput.h"

namespace kb::gui {

KB_DEFINE_CLASS(ComboBox, Control)

using qtext::q;
using qtext::s;

ComboBox::ComboBox(Window* owner, int id) : Control(owner, id) {
    auto* c = new QComboBox();
    setWidget(c);
    // activated reports the user's choice; setCurrentIndex() does not emit it, so assignments do
    // not count as typing.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this] { userChanged(); });
}
QComboBox* ComboBox::combo() const {
    return static_cast<QComboBox*>(widget());
}
void ComboBox::setBackground(const Brush& b) {
    Control::setBackground(b);
    QPalette p = combo()->palette();
    p.setBrush(QPalette::Button, b.qbrush());
    combo()->setPalette(p);
}
void ComboBox::applyStyle() {
    Control::applyStyle();
    uint32_t kind = style() & 3;
    // The kind is a number: CBS_DROPDOWNLIST (3) holds the bits of CBS_SIMPLE (1) and CBS_DROPDOWN
    // (2), so a bit test would make it editable too.
    combo()->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    keepStorable(combo());
}
void ComboBox::fillUsing(const std::vector<std::pair<std::string, core::Value>>& items) {
    combo()->clear();
    values_.clear();
    for (const auto& [t, v] : items) addItem(t, v);
    // Qt selects the first item added to an empty box; this takes the choice back.
    combo()->setCurrentIndex(-1);
}
void ComboBox::fillUsing(const core::Value& items) {
    std::vector<std::pair<std::string, core::Value>> list;
    if (items.isArray()) {
        for (const core::Value& e : *items.asArray()) {
            // An element {"Yes", 1} shows "Yes" and has the value 1; a shorter array or a plain
            // element serves as both text and value. Items that are no array empty the box.
            if (e.isArray() && e.asArray()->size() >= 2)
                list.emplace_back((*e.asArray())[0].toText(), (*e.asArray())[1]);
            else
                list.emplace_back(e.toText(), e);
        }
    }
    fillUsing(list);
}
void ComboBox::addItem(const std::string& text, const core::Value& v) {
    combo()->addItem(q(text));
    values_.push_back(v);
}
void ComboBox::setTemplateGeometry(const QRect& r) {
    QRect g = r;
    g.setHeight(std::min(r.height(), combo()->sizeHint().height()));
    widget()->setGeometry(g);
}
int ComboBox::itemCount() const {
    return combo()->count();
}
core::Value ComboBox::value() const {
    int i = combo()->currentIndex();
    // In an editable box the index can stay on an item while the user types another text, so the
    // item counts only while its text still stands there.
    if (i >= 0 && i < static_cast<int>(values_.size()) &&
        combo()->itemText(i) == combo()->currentText())
        return values_[static_cast<size_t>(i)];
    if (combo()->isEditable()) return core::Value(s(combo()->currentText()));
    return {};
}
void ComboBox::setValue(const core::Value& v) {
    for (size_t i = 0; i < values_.size(); ++i) {
        auto eq = core::valuesExactlyEqual(values_[i], v);
        // The comparison may give no answer, and two strings are then compared directly. A
        // definite "not equal" is kept.
        if (!eq && values_[i].isString() && v.isString())
            eq = values_[i].asString() == v.asString();
        if (eq && *eq) {
            // Where several items have equal values, the first is chosen.
            combo()->setCurrentIndex(static_cast<int>(i));
            valueAssigned();
            return;
        }
    }
    if (combo()->isEditable())
        combo()->setEditText(v.isNil() ? QString() : q(v.isString() ? v.asString() : v.toText()));
    else
        combo()->setCurrentIndex(-1);
    valueAssigned();
}
std::string ComboBox::textValue() const {
    return s(combo()->currentText());
}
void ComboBox::setTextValue(const std::string& t) {
    int i = combo()->findText(q(t));
    // A text that is not in the list leaves a box that is not editable as it was, while setValue()
    // clears its choice.
    if (i >= 0)
        combo()->setCurrentIndex(i);
    else if (combo()->isEditable())
        combo()->setEditText(q(t));
}
int ComboBox::currentItemNo() const {
    return combo()->currentIndex() + 1;
}
void ComboBox::setCurrentItemNo(int n) {
    // 0 gives index -1, which clears the choice.
    combo()->setCurrentIndex(n - 1);
}

}  // namespace kb::gui
