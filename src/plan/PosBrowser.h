#pragma once
// The list of the safety plans: the list window of POS with its own columns, the deletion of a
// plan together with its rows, and "Drucken" printing the current plan (POSPRINT by name).

#include "browse/StdBrowser.h"

namespace kb::plan {

class PosBrowser : public browse::StdBrowser {
    KB_OBJECT(PosBrowser)
  public:
    // (owner, source, server, caller), as the main window's command creates it.
    explicit PosBrowser(core::Args args);
    PosBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
               core::Value caller = {});

    // Deletes the current plan and then its rows (data::deletePlanRows) under a wait box, after
    // its own question whatever ask says. False when a system plan is refused or the record
    // cannot be locked.
    bool deleteRecord(const core::Value& ask = {}) override;
    // Prints the current plan with the preview; the list saves nothing.
    void selectRecord() override;

  protected:
    void completeCreation() override;
};

// Loads the print engine and prints the plan of the server with the preview through POSPRINT,
// created by name for the owner. True when the plan was printed.
bool printPlan(const core::ObjectPtr& owner, const std::shared_ptr<dbserver::DbServer>& pos);

}  // namespace kb::plan
