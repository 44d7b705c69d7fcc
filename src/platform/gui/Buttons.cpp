/*
 * Wraps the toolkit's push, check and radio buttons as controls. A click on a check box or radio
 * button goes to userChanged(), so it counts as a change of the value, while a push button has no
 * value and passes its click to the owner's buttonClick(). Radio buttons start without any
 * exclusion; groupRadioButtons() gives it to them and so must run after the window's controls and
 * their styles are in place.
 */
#include "platform/gui/Buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS(PushButton, Control)
KB_DEFINE_CLASS(CheckBox, Control)
KB_DEFINE_CLASS(RadioButton, Control)

using qtext::q;
using qtext::s;

PushButton::PushButton(Window* owner, int id) : Control(owner, id) {
    auto* b = new QPushButton();
    // An auto-default button in a dialog becomes the default when it takes the focus; with this
    // off, BS_DEFPUSHBUTTON in the style decides.
    b->setAutoDefault(false);
    setWidget(b);
    QObject::connect(b, &QPushButton::clicked, b, [this] { click(); });
}
QPushButton* PushButton::button() const {
    return static_cast<QPushButton*>(widget());
}
std::string PushButton::caption() const {
    return s(button()->text());
}
void PushButton::setCaption(const std::string& t) {
    button()->setText(q(t));
}
void PushButton::click() {
    // The program may call click() too, so the enabled state is tested here and not left to the
    // widget.
    if (owner() && isEnabled()) owner()->buttonClick(*this);
}
void PushButton::applyStyle() {
    Control::applyStyle();
    // The button type is a number within BS_TYPEMASK, not a flag, so it is compared whole.
    button()->setDefault((style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

// ---------------------------------------------------------------------------------------------
CheckBox::CheckBox(Window* owner, int id) : Control(owner, id) {
    auto* b = new QCheckBox();
    setWidget(b);
    // setChecked() does not emit clicked, so an assignment by the program never passes through
    // userChanged().
    QObject::connect(b, &QCheckBox::clicked, b, [this] { userChanged(); });
}
std::string CheckBox::caption() const {
    return s(static_cast<QCheckBox*>(widget())->text());
}
void CheckBox::setCaption(const std::string& t) {
    static_cast<QCheckBox*>(widget())->setText(q(t));
}
bool CheckBox::checked() const {
    return static_cast<QCheckBox*>(widget())->isChecked();
}
void CheckBox::setChecked(bool on) {
    static_cast<QCheckBox*>(widget())->setChecked(on);
}
void CheckBox::setValue(const core::Value& v) {
    setChecked(v.asLogical());
    valueAssigned();
}
void CheckBox::applyStyle() {
    Control::applyStyle();
    widget()->setLayoutDirection(hasStyle(BS_LEFTTEXT) ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------------------------------------
RadioButton::RadioButton(Window* owner, int id) : Control(owner, id) {
    auto* b = new QRadioButton();
    // Qt would otherwise make all radio buttons under one parent exclusive, and the controls of a
    // window share its surface as parent.
    b->setAutoExclusive(false);
    setWidget(b);
    QObject::connect(b, &QRadioButton::clicked, b, [this] { userChanged(); });
}
QRadioButton* RadioButton::button() const {
    return static_cast<QRadioButton*>(widget());
}
std::string RadioButton::caption() const {
    return s(button()->text());
}
void RadioButton::setCaption(const std::string& t) {
    button()->setText(q(t));
}
bool RadioButton::pressed() const {
    return button()->isChecked();
}
void RadioButton::setPressed(bool on) {
    button()->setChecked(on);
}

void groupRadioButtons(Window& w) {
    QButtonGroup* group = nullptr;
    bool previousWasRadio = false;
    for (const auto& c : w.controls()) {
        auto* r = dynamic_cast<RadioButton*>(c.get());
        if (!r) {
            previousWasRadio = false;
            continue;
        }
        // With radios A and B, a check box, radio C and radio D with WS_GROUP in this order, the
        // groups are A and B, then C, then D.
        if (!group || !previousWasRadio || r->hasStyle(WS_GROUP)) {
            // The surface is the group's parent and deletes it.
            group = new QButtonGroup(w.surface());
            group->setExclusive(true);
        }
        group->addButton(r->button());
        previousWasRadio = true;
    }
}

std::string literalCaption(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // "A&B" becomes "A&&B", which a caption shows as "A&B".
        if (ch == '&') out += '&';
        out += ch;
    }
    return out;
}

}  // namespace kb::gui
