#pragma once
// The workers page of the plan window (POSPERS rows): persons of the plan's contractor and of
// no firm, added one by one ("Anlegen", with check boxes) or as a person group ("Gruppe
// einfügen", only those the plan lacks), a row's person replaced from the drop-down of its name
// cell (the function stays), a function text chosen from the drop-down of its function cell.
// The function comes in the plan's language (Italian plans the Italian one when it is filled).
// Every row is written at once under its lock; the rows have no position, so a delete needs no
// wait box (the member table names no delete text) and renumbers nothing.

#include "plan/PosPage3Form.h"

namespace kb::plan {

class PosPage3 : public PosPage3Form {
    KB_OBJECT(PosPage3)
  public:
    explicit PosPage3(core::Args args);
    explicit PosPage3(gui::Window* owner);

    static PosGridMember memberTable();

    void addRecord() override;
    void zusatzButton() override;
    void searchPerson();
    // The chosen text, empty when nothing was chosen.
    std::string searchFunktion();
    // The row server, on the plan's rows.
    std::shared_ptr<data::BufferServer> posPers() const { return rowServer(); }
    // Tells the grid that the rows changed (read everything again).
    void refreshBrowser();
};

}  // namespace kb::plan
