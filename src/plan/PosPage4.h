#pragma once
// The subcontractors page of the plan window (POSSUB rows): subcontractors chosen from SUBUNTER
// (all of them, listed by their name in the program's language) are appended after the
// plan's highest position, with their values in the plan's language; the drop-down of a firm
// name cell appends in the same way and leaves that row as it is. Positions are edited in
// place: the row server keeps them contiguous.

#include "plan/PosPage3Form.h"

namespace kb::plan {

class PosPage4 : public PosPage3Form {
    KB_OBJECT(PosPage4)
  public:
    explicit PosPage4(core::Args args);
    explicit PosPage4(gui::Window* owner);

    static PosGridMember memberTable();

    void addRecord() override { searchSubUnter(); }
    // False when the plan has no number yet.
    bool searchSubUnter();
};

}  // namespace kb::plan
