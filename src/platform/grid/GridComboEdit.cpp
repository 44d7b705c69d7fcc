/*
 * Runs the choice hook before the combo box opens its list.
 */
#include "platform/grid/GridComboEdit.h"

namespace kb::grid {

GridComboEdit::GridComboEdit(QWidget* parent) : QComboBox(parent) {}

void GridComboEdit::showPopup() {
    onChoiceOpen();
    QComboBox::showPopup();
}

}  // namespace kb::grid
