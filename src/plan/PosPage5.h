#pragma once
// The work-sections page of the plan window while the row dialogs are switched off (POSARB
// rows): a section is added at the next position and filled from the ARBAB catalogue (the rows
// offered to the plan, listed by catalogue position), texts are edited by double click in the
// text dialog, hazards, measures and the third-party flag in their cells. The row server is
// shared with the dates and hazards page: the page of the two selected first opens it, and
// this page closes it.

#include <memory>

#include "plan/PosEdit.h"
#include "plan/PosPage3Form.h"

namespace kb::plan {

// The work-section rows of the plan window's sister page (POSPAGE5 or POSPAGE6) when that page
// was selected first (firstSelected), else null: the caller opens its own.
std::shared_ptr<data::BufferServer> sisterSectionRows(gui::Window* plan, const char* page,
                                                      bool (PosEdit::*firstSelected)() const);
// A new POSARB server (shared, read-write).
std::shared_ptr<data::BufferServer> newSectionRows();

class PosPage5 : public PosPage3Form {
    KB_OBJECT(PosPage5)
  public:
    explicit PosPage5(core::Args args);
    explicit PosPage5(gui::Window* owner);

    static PosGridMember memberTable(gui::Window* owner);

    void addRecord() override { appendAndFill(); }
    // The catalogue choice into the current row; true when a section was put in.
    bool searchArbAb() { return fillCurrentRow(); }

  protected:
    std::string deleteQuestion() override;
    bool fillFromCatalogue(data::Pos& plan, data::BufferServer& rows,
                           const std::string& spr) override;
};

}  // namespace kb::plan
