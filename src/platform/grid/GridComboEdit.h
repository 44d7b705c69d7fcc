#pragma once

#include <QComboBox>

namespace kb::grid {

// The combo cell editor: onChoiceOpen() runs when the drop-down button is pressed, before the
// list opens, so that a derived editor can fill or replace the list.
class GridComboEdit : public QComboBox {
  public:
    explicit GridComboEdit(QWidget* parent = nullptr);
    virtual void onChoiceOpen() {}
    QString textValue() const { return currentText(); }
    void showPopup() override;
};

}  // namespace kb::grid
