#pragma once
// What the outputs of a selection share: the wait pointer on the window that owns the
// selection's dialog (the arrow comes back on every way out), the run of the criteria
// (checkMultiple now, resetMultiple on every way out) and the box for a file that cannot be
// written.

#include <string>

#include "platform/core/Object.h"

namespace kb::gui {
class Window;
}

namespace kb::selection {

class DataSelection;

class WaitPointer {
  public:
    explicit WaitPointer(const core::ObjectPtr& owner);
    ~WaitPointer();
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
    // Sets the wait pointer again (after pending events ran).
    void set();

  private:
    gui::Window* window_;
};

class SelectionRun {
  public:
    explicit SelectionRun(DataSelection& s);
    ~SelectionRun();
    SelectionRun(const SelectionRun&) = delete;
    SelectionRun& operator=(const SelectionRun&) = delete;

  private:
    DataSelection& s_;
};

// Box 5175 "kann Datei %1 nicht erstellen!" naming the file; answers false.
bool cannotCreateFile(const core::ObjectPtr& owner, const std::string& file);

}  // namespace kb::selection
