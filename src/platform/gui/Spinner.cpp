/*
 * Turns clicks on two arrow buttons into position changes: each click runs spin(), which goes
 * through setPosition() and calls the owner only if the position really moved.
 */
#include "platform/gui/Spinner.h"

#include <algorithm>

#include <QToolButton>
#include <QVBoxLayout>

namespace kb::gui {

KB_DEFINE_CLASS(Spinner, Control)

Spinner::Spinner(Window* owner, int id) : Control(owner, id) {
    auto* w = new QWidget();
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int step : {1, -1}) {
        auto* b = new QToolButton(w);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, [this, step] { spin(step); });
    }
    setWidget(w);
}
void Spinner::setRange(int min, int max) {
    min_ = min;
    // std::clamp needs min_ <= max_, so setRange(5, 2) becomes 5..5 and the position is pulled to
    // 5.
    max_ = std::max(min, max);
    setPosition(pos_);
}
void Spinner::setPosition(int p) {
    pos_ = std::clamp(p, min_, max_);
}
void Spinner::spin(int step) {
    const int before = pos_;
    setPosition(pos_ + step);
    // At max 100 a step up clamps back to 100, so the owner hears nothing.
    if (pos_ == before) return;
    if (owner() && owner()->respondsTo("VERTICALSPIN"))
        owner()->send("VERTICALSPIN", {core::Value(shared_from_this())});
}

}  // namespace kb::gui
