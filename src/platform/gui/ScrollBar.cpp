/*
 * Drives a QScrollBar, which itself holds range and position.
 */
#include "platform/gui/ScrollBar.h"

#include <QScrollBar>

namespace kb::gui {

KB_DEFINE_CLASS(ScrollBar, Control)

ScrollBar::ScrollBar(Window* owner, int id) : Control(owner, id) {
    auto* b = new QScrollBar(Qt::Horizontal);
    setWidget(b);
    // Reports a dragged slider once, when the user lets go of it; setPosition() does not raise
    // this signal.
    QObject::connect(b, &QScrollBar::sliderReleased, b, [this] { userChanged(); });
}
void ScrollBar::applyStyle() {
    Control::applyStyle();
    // The constructor makes the bar horizontal, so a vertical style takes effect here.
    static_cast<QScrollBar*>(widget())->setOrientation(hasStyle(SBS_VERT) ? Qt::Vertical
                                                                          : Qt::Horizontal);
}
void ScrollBar::setRange(int min, int max) {
    static_cast<QScrollBar*>(widget())->setRange(min, max);
}
int ScrollBar::position() const {
    return static_cast<QScrollBar*>(widget())->value();
}
void ScrollBar::setPosition(int p) {
    static_cast<QScrollBar*>(widget())->setValue(p);
}

}  // namespace kb::gui
