/*
 * Implements the titled frame and the radio button group that gives a set of buttons one value.
 * The radio buttons belong to the owner window; the group keeps their names with the values they
 * stand for and looks each one up in the owner when needed. A user's click is passed on through
 * userChanged(), an assignment from the program through valueAssigned().
 */
#include "platform/gui/GroupBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include "platform/gui/Buttons.h"
#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS(GroupBox, Control)
KB_DEFINE_CLASS(RadioButtonGroup, Control)

using qtext::q;
using qtext::s;

namespace {
// The frame's top line runs through the middle of the title, the title breaking it, as the
// dialog templates place their boxes: the first row inside sits a few units below the box's
// top, which a title drawn above the frame would cover.
QGroupBox* framedBox() {
    auto* g = new QGroupBox();
    g->setFocusPolicy(Qt::NoFocus);
    g->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.55em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; top: 0px; padding: 0px 2px; background-color: palette(window); }");
    return g;
}
}  // namespace

GroupBox::GroupBox(Window* owner, int id) : Control(owner, id) {
    setWidget(framedBox());
}
std::string GroupBox::caption() const {
    return s(static_cast<QGroupBox*>(widget())->title());
}
void GroupBox::setCaption(const std::string& t) {
    static_cast<QGroupBox*>(widget())->setTitle(q(t));
}

RadioButtonGroup::RadioButtonGroup(Window* owner, int id) : Control(owner, id) {
    setWidget(framedBox());
}
RadioButtonGroup::~RadioButtonGroup() = default;
std::string RadioButtonGroup::caption() const {
    return s(static_cast<QGroupBox*>(widget())->title());
}
void RadioButtonGroup::setCaption(const std::string& t) {
    static_cast<QGroupBox*>(widget())->setTitle(q(t));
}

void RadioButtonGroup::fillUsing(const std::vector<std::pair<core::Symbol, core::Value>>& buttons) {
    buttons_ = buttons;
    // Without an owner the pairs are stored but no button is connected. The buttons must already
    // exist in the owner, since names that give no RadioButton are skipped.
    if (!owner()) return;
    group_ = new QButtonGroup(widget());
    group_->setExclusive(true);
    for (const auto& [name, v] : buttons_) {
        if (auto* r = dynamic_cast<RadioButton*>(owner()->control(name))) {
            group_->addButton(r->button());
            // clicked comes from the user's action and not from setChecked(), so it suits
            // userChanged().
            QObject::connect(r->button(), &QRadioButton::clicked, widget(),
                             [this] { userChanged(); });
        }
    }
}

core::Value RadioButtonGroup::value() const {
    // With pairs {A, 1} and {B, 2} and B pressed the value is 2. The first pressed button in list
    // order decides; with none pressed the value is empty.
    if (!owner()) return {};
    for (const auto& [name, v] : buttons_)
        if (auto* r = dynamic_cast<RadioButton*>(owner()->control(name)); r && r->pressed())
            return v;
    return {};
}

void RadioButtonGroup::setValue(const core::Value& v) {
    if (!owner()) return;
    for (const auto& [name, bv] : buttons_) {
        auto* r = dynamic_cast<RadioButton*>(owner()->control(name));
        if (!r) continue;
        auto eq = core::valuesExactlyEqual(bv, v);
        // The comparison may give no answer, so eq is tested before it is read; no answer counts
        // as different. When nothing matches, no button is pressed or released here.
        if (eq && *eq) r->setPressed(true);
    }
    valueAssigned();
}

}  // namespace kb::gui
