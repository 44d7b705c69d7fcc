#pragma once
// The hazardous-substances page of the plan window (POSGEFST rows): the substances of the
// plan's categories and of its contractor are offered in a list with check boxes, and the ticked
// ones are inserted after the current row, the rows behind it moving on; when nothing is offered
// one empty row is added at the end. This table keeps its positions as they are: a delete
// leaves a gap, a typed position is stored as typed. Texts are edited by double click.

#include "plan/PosPage3Form.h"

namespace kb::plan {

class PosPage9 : public PosPage3Form {
    KB_OBJECT(PosPage9)
  public:
    explicit PosPage9(core::Args args);
    explicit PosPage9(gui::Window* owner);

    static PosGridMember memberTable();

    void addRecord() override;

  private:
    void addEmptyRow();
};

}  // namespace kb::plan
