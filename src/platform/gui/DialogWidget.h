#pragma once
// Internal: the toolkit dialog under dialog and data windows. Esc and Enter belong to the
// window object (Window::keyDown), not to the toolkit dialog.

#include <QDialog>
#include <QKeyEvent>

namespace kb::gui::detail {

class DialogWidget : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void keyPressEvent(QKeyEvent* e) override { QWidget::keyPressEvent(e); }
};

}  // namespace kb::gui::detail
