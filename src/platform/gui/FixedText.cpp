/*
 * Shows static text in a word-wrapped QLabel. The caption is kept as given, and only a copy
 * stripped of its mnemonic marks goes to the label, so caption() returns exactly what was set.
 */
#include "platform/gui/FixedText.h"

#include <QLabel>

#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS(FixedText, Control)

using qtext::q;

std::string shownCaption(const std::string& t) {
    std::string shown;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            // Taking the second mark here keeps it from being read as a new one: "Save && E&xit"
            // becomes "Save & Exit". A single mark at the end is dropped.
            if (i + 1 < t.size() && t[i + 1] == '&') shown += t[++i];
            continue;
        }
        shown += t[i];
    }
    return shown;
}

FixedText::FixedText(Window* owner, int id) : Control(owner, id) {
    auto* l = new QLabel();
    l->setFocusPolicy(Qt::NoFocus);
    setWidget(l);
}
QLabel* FixedText::label() const {
    return static_cast<QLabel*>(widget());
}
std::string FixedText::caption() const {
    return caption_;
}
void FixedText::setCaption(const std::string& t) {
    caption_ = t;
    label()->setText(q(shownCaption(t)));
}
void FixedText::applyStyle() {
    Control::applyStyle();
    // The alignment is a number in the low bits, not a flag, so it is masked before comparing;
    // kinds other than centre and right align left.
    uint32_t kind = style() & SS_TYPEMASK;
    Qt::Alignment a = kind == SS_CENTER  ? Qt::AlignHCenter
                      : kind == SS_RIGHT ? Qt::AlignRight
                                         : Qt::AlignLeft;
    label()->setAlignment(a | Qt::AlignTop);
    label()->setWordWrap(true);
    label()->setFrameStyle(hasStyle(SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken)
                                               : QFrame::NoFrame);
}

}  // namespace kb::gui
