/*
 * Switches a window's sizing border and maximise button through Qt size limits and window flags.
 * The chosen border is recorded as a property on the widget itself, where borderKind() reads it
 * back. Without a widget the switches do nothing.
 */
#include "platform/gui/FrameSwitches.h"

#include <QDialog>
#include <QWidget>

namespace kb::gui {

namespace {
const char* const kBorderProperty = "kbBorderKind";

// Window flags of a shown frame take effect only when it is shown again.
void setFlag(QWidget* f, Qt::WindowType flag, bool on) {
    if (f->windowFlags().testFlag(flag) == on) return;
    // Read before the change, because setWindowFlag() hides the widget. A frame that was hidden
    // stays hidden.
    const bool visible = f->isVisible();
    f->setWindowFlag(flag, on);
    if (visible) f->show();
}
}  // namespace

void enableBorder(Window& w, int kind) {
    QWidget* f = w.widget();
    if (!f || (kind != BORDER_SIZING && kind != BORDER_FIXED)) return;
    f->setProperty(kBorderProperty, kind);
    auto* dialog = qobject_cast<QDialog*>(f);
    if (kind == BORDER_FIXED) {
        f->setFixedSize(f->size());
        if (dialog) dialog->setSizeGripEnabled(false);
        return;
    }
    // setFixedSize() pinned both the minimum and the maximum, so both must be lifted before the
    // user can drag the frame again.
    const Dimension m = w.minSize();
    f->setMinimumSize(m.width, m.height);
    f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (dialog) dialog->setSizeGripEnabled(true);
}

int borderKind(const Window& w) {
    QWidget* f = w.widget();
    QVariant v = f ? f->property(kBorderProperty) : QVariant();
    return v.isValid() ? v.toInt() : BORDER_SIZING;
}

void enableMaxBox(Window& w, bool on) {
    if (QWidget* f = w.widget()) setFlag(f, Qt::WindowMaximizeButtonHint, on);
}

bool maxBoxEnabled(const Window& w) {
    QWidget* f = w.widget();
    return f && f->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

}  // namespace kb::gui
