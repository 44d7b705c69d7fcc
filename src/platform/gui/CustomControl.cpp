/*
 * A private Qt widget hands its paint events to the control's virtual paint() and asks
 * wantAllKeys() at each key press, while repaint requests run the other way, from control to
 * widget, and do nothing without one.
 */
#include "platform/gui/CustomControl.h"

#include <QKeyEvent>
#include <QPaintEvent>

namespace kb::gui {

KB_DEFINE_CLASS(CustomControl, Control)

namespace {
class PaintedWidget : public QWidget {
  public:
    explicit PaintedWidget(CustomControl* c) : c_(c) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        c_->paint(p);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress && c_->wantAllKeys()) {
            auto* k = static_cast<QKeyEvent*>(e);
            // QWidget::event would use Tab and Backtab (Shift+Tab) to move the focus, so both go
            // straight to keyPressEvent, and returning true ends their handling here.
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                keyPressEvent(k);
                return true;
            }
        }
        return QWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Keys the control takes do not travel on to the window.
        if (c_->wantAllKeys())
            e->accept();
        else
            QWidget::keyPressEvent(e);
    }

  private:
    CustomControl* c_;
};
}  // namespace

CustomControl::CustomControl(Window* owner, int id) : Control(owner, id) {
    auto* w = new PaintedWidget(this);
    w->setFocusPolicy(Qt::StrongFocus);
    setWidget(w);
}

void CustomControl::paint(QPainter& painter) {
    painter.fillRect(widget()->rect(), widget()->palette().window());
}

void CustomControl::repaint() {
    if (widget()) widget()->update();
}

void CustomControl::repaint(const QRect& part) {
    if (widget()) widget()->update(part);
}

void CustomControl::repaintNow() {
    if (widget()) widget()->repaint();
}

Point CustomControl::toPlatform(Point client) const {
    // Flips y against the widget's height: at height 100, y 30 becomes 70; without a widget y
    // stays as it is.
    return {client.x, widget() ? widget()->height() - client.y : client.y};
}

}  // namespace kb::gui
