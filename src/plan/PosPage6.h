#pragma once
// The dates and hazards page of the plan window while the row dialogs are switched off: the
// plan's work sections (POSARB) with their dates, staff and hazards in a grid only (template
// "_POSPAGE6"). The row server is page 5's when page 5 was selected first, else the page opens
// its own and closes it again; the grid is read again each time the tab is selected. An end
// date before the begin date is refused; the hazards and measures are edited in the text
// dialog.

#include <memory>

#include "plan/PosPage3Form.h"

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

  protected:
    void completeCreation() override;

  private:
    PosPage6(gui::Window* owner, std::shared_ptr<bool> own);
    std::shared_ptr<bool> own_;
};

}  // namespace kb::plan
