#pragma once
// The general-hazards page of the plan window (POSALLG rows): a hazard is added at the next
// position and filled from the ALLGEF catalogue (the rows of an empty category or of one of the
// plan's four), and "Standard neu einlesen" replaces all rows of the plan by the catalogue rows
// of its first category. Texts are edited by double click, positions in place (the row server
// keeps them contiguous).

#include "plan/PosPage3Form.h"

namespace kb::plan {

class PosPage7 : public PosPage3Form {
    KB_OBJECT(PosPage7)
  public:
    explicit PosPage7(core::Args args);
    explicit PosPage7(gui::Window* owner);

    static PosGridMember memberTable();

    void addRecord() override { appendAndFill(); }
    // The catalogue choice into the current row; true when a hazard was put in.
    bool searchAllGef() { return fillCurrentRow(); }
    void zusatzButton() override;

  protected:
    bool fillFromCatalogue(data::Pos& plan, data::BufferServer& rows,
                           const std::string& spr) override;
};

}  // namespace kb::plan
