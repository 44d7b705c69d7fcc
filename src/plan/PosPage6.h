#pragma once
// The dates and hazards page of the plan window while the row dialogs are switched off: the
// plan's work sections (POSARB) with their dates, staff and hazards in a grid only (template
// "_POSPAGE6"). The row server is page 5's when page 5 was selected first, else the page opens
// its own and closes it again; the grid is read again each time the tab is selected. An end
// date before the begin date is refused, typed or chosen in the calendar of the date cells'
// drop-down (Cancel there leaves the row as it is); the hazards and measures are edited in the
// text dialog, where "Auswählen" puts a hazard of the catalogue at the top of the hazards and
// its measures at the top of the row's measures (taken back by the dialog's Cancel).

#include <memory>

#include "plan/PosPage3Form.h"

namespace kb::gui {
class MultiLineEdit;
}

namespace kb::plan {

class PosPage6 : public PosPage3Form {
    KB_OBJECT(PosPage6)
  public:
    explicit PosPage6(core::Args args);
    explicit PosPage6(gui::Window* owner);

    // own: set when the page opened the row server itself.
    static PosGridMember memberTable(gui::Window* owner, std::shared_ptr<bool> own);

    void gridRefresh();
    bool cellEdit(grid::GridEditEvent& event) override;
    bool close() override;
    // The calendar for the date cell of combo (BEGINN or ENDE) of the current row; the chosen
    // date is written under the row's lock, Cancel changes nothing.
    void selectDatum(PosPageCombo& combo);
    // The select action of the hazards' text dialog: edit is its edit control. True when a
    // hazard was put in.
    bool searchGefahr(gui::MultiLineEdit& edit);
    bool cellDoubleClickByName(const core::Value& event = {}) override;

  protected:
    void completeCreation() override;
    void openCellChoice(const PosGridCellEditor& editor, PosPageCombo& combo) override;

  private:
    PosPage6(gui::Window* owner, std::shared_ptr<bool> own);
    std::shared_ptr<bool> own_;
};

}  // namespace kb::plan
