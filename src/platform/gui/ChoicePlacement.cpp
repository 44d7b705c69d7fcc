/*
 * Keeps one waiting field for the whole program and places the first frame that asks beside it.
 * Anchors nest: the constructor saves the field that waited before and the destructor puts it
 * back, so they must end in reverse order.
 */
#include "platform/gui/ChoicePlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kb::gui {

namespace {
QPointer<QWidget>& waiting() {
    // The pointer turns null when the field is destroyed, and place() then finds none waiting.
    static QPointer<QWidget> field;
    return field;
}
}  // namespace

ChoiceAnchor::ChoiceAnchor(QWidget* field) : previous_(waiting()) {
    waiting() = field;
}

ChoiceAnchor::~ChoiceAnchor() {
    waiting() = previous_;
}

bool ChoiceAnchor::place(QWidget& frame) {
    QPointer<QWidget> field = waiting();
    // Cleared before the checks, so that a failed placement uses up the wait as well.
    waiting() = nullptr;
    if (!field || !field->isVisible()) return false;
    const QRect at(field->mapToGlobal(QPoint(0, 0)), field->size());
    QScreen* screen = field->screen() ? field->screen() : QGuiApplication::primaryScreen();
    if (!screen) return false;
    // The frame's decorations are known once it was shown; until then its size stands for it.
    const QSize size = frame.frameGeometry().size().expandedTo(frame.size());
    const QPoint corner = placeBeside(at, size, screen->availableGeometry());
    // move() places the frame's outer corner, decorations included.
    frame.move(corner);
    return true;
}

QPoint placeBeside(const QRect& field, const QSize& frame, const QRect& screen) {
    int x = field.left();
    int y = field.bottom() + 1;
    // On a screen of rows 0 to 1079, a field at top 1000 with height 20 and a frame 200 high give
    // y = 1020; 1220 exceeds 1080, so the frame goes to 800.
    if (y + frame.height() > screen.bottom() + 1 && field.top() - frame.height() >= screen.top())
        y = field.top() - frame.height();
    // The inner maximum keeps the upper bound from falling below the lower one; a frame wider than
    // the screen starts at its left edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height()));
    return {x, y};
}

}  // namespace kb::gui
