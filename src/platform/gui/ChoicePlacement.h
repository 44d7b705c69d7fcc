#pragma once
// A choice that a field opens (a calendar, a list of values, a table's records) opens beside
// that field and wholly on the screen. The field names itself for the time of its lookup
// (ChoiceAnchor); the first modal dialog window shown meanwhile takes the place (a dialog that
// the choice opens in turn is placed as usual).

#include <optional>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace kb::gui {

class ChoiceAnchor {
  public:
    explicit ChoiceAnchor(QWidget* field);
    ~ChoiceAnchor();
    ChoiceAnchor(const ChoiceAnchor&) = delete;
    ChoiceAnchor& operator=(const ChoiceAnchor&) = delete;
    // Moves a dialog's frame beside the waiting field, which then waits no more; false when no
    // field waits.
    static bool place(QWidget& frame);

  private:
    QPointer<QWidget> previous_;
};

// The top-left corner of a frame of that size beside a field (both in screen coordinates):
// below the field, left edges aligned, else above it when it does not fit below; always wholly
// within the screen's area.
QPoint placeBeside(const QRect& field, const QSize& frame, const QRect& screen);

}  // namespace kb::gui
