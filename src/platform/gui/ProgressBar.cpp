/*
 * Shows progress in a QProgressBar that starts at 0 in a range of 0 to 100 and takes no keyboard
 * focus; the widget itself holds range and position.
 */
#include "platform/gui/ProgressBar.h"

#include <QProgressBar>

namespace kb::gui {

KB_DEFINE_CLASS(ProgressBar, Control)

ProgressBar::ProgressBar(Window* owner, int id) : Control(owner, id) {
    auto* b = new QProgressBar();
    b->setFocusPolicy(Qt::NoFocus);
    b->setRange(0, 100);
    b->setValue(0);
    setWidget(b);
}
void ProgressBar::setRange(int min, int max) {
    static_cast<QProgressBar*>(widget())->setRange(min, max);
}
int ProgressBar::position() const {
    return static_cast<QProgressBar*>(widget())->value();
}
// A value outside the range leaves the bar as it is.
void ProgressBar::setPosition(int p) {
    static_cast<QProgressBar*>(widget())->setValue(p);
}

}  // namespace kb::gui
