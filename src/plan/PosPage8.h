#pragma once
// The protective-equipment page of the plan window: the plan's own fields SCHUTZA and BEMERK in
// two multi-line edits bound by name to the plan window's POS server, so that they are written
// by the plan window's OK and dropped by its Cancel. "Standard neu einlesen" fills both from the
// first SCHUTZA catalogue row of the plan's first category, in the plan's language, trimmed.

#include <memory>

#include "ui/framework/GeneralDataWindow.h"

namespace kb::plan {

// _POSPAGE8: the controls of the template "_POSPAGE8" with their captions.
class PosPage8Form : public ui::GeneralDataWindow {
    KB_OBJECT(PosPage8Form)
  public:
    PosPage8Form(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server);

  protected:
    void completeCreation() override;
};

class PosPage8 : public PosPage8Form {
    KB_OBJECT(PosPage8)
  public:
    explicit PosPage8(core::Args args);
    explicit PosPage8(gui::Window* owner);

    bool performValidations() override { return true; }
    // Esc leaves the page open.
    void cancelButton() {}
    void neuLesenButton();

  protected:
    void completeCreation() override;
};

}  // namespace kb::plan
