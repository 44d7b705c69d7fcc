#pragma once
// The combined work-sections page of the plan window (POSARB rows, the layout with row
// dialogs): a grid with position, name, description, the machines (the row server's
// MASCHINENBESCHREIBUNG in the plan's language, one machine a line) and the hazards and
// measures, which alone are edited in the grid (the grid writes them under the row's lock).
//
// "Anlegen" appends a section after the plan's highest position with that row's dates and
// staff count, fills it from the catalogue section chosen in the plan's language and opens it
// in the row dialog; a double click opens the current row in it. With work-section groups
// the extra button "Gruppe einfügen" appends a group's members in the group's order. Each step
// is written at once; the positions stay 1, 2, 3, ... through the row server.

#include "plan/PosPage3Form.h"

namespace kb::plan {

class PosPage5N : public PosPage3Form {
    KB_OBJECT(PosPage5N)
  public:
    explicit PosPage5N(core::Args args);
    explicit PosPage5N(gui::Window* owner);

    static PosGridMember memberTable(gui::Window* owner);

    void addRecord() override;
    void zusatzButton() override;
    std::string deleteQuestion() override;
    void searchArbAb();
    void editArbAb();
    // The grid's in-cell edits need nothing of the page: the grid writes them.
    bool cellEdit(grid::GridEditEvent&) override { return true; }
    void cellDoubleClick(const grid::GridCellEvent& event) override;
};

}  // namespace kb::plan
