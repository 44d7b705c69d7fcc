#pragma once
// What the plan window's pages share: the owner and server a page is created with, F12 to the
// plan window's OK, the wait pointer and the tables opened for one operation, and the write of
// a row under its record lock with the message when another workstation holds it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"
#include "platform/dbserver/BindableServer.h"

namespace kb::gui {
class Control;
class Window;
}  // namespace kb::gui
namespace kb::ui {
class GeneralDataWindow;
}
namespace kb::data {
class BufferServer;
}

namespace kb::plan {

// The owner window of the page arguments (owner, id, server, extra).
gui::Window* pageOwner(core::Args args);
// The server of the owner (the plan window's POS server), null when it has none.
std::shared_ptr<dbserver::BindableServer> ownerServer(gui::Window* owner);
// F12 released over any control of the page runs the plan window's OKBUTTON.
void bindOkKey(ui::GeneralDataWindow& page);

double numberField(data::BufferServer& s, const char* field);
std::string textField(data::BufferServer& s, const char* field);
// The number a control shows (a typed text read as VAL does), 0 for anything else.
double numberOfControl(const gui::Control& c);

// The hourglass on a window for the scope, the arrow again on every way out.
class WaitPointer {
  public:
    explicit WaitPointer(gui::Window* w);
    ~WaitPointer();
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

  private:
    gui::Window* w_;
};

// Closes a table opened for one operation on every way out.
class ScopedClose {
  public:
    explicit ScopedClose(std::shared_ptr<data::BufferServer> s) : s_(std::move(s)) {}
    ~ScopedClose();
    ScopedClose(const ScopedClose&) = delete;
    ScopedClose& operator=(const ScopedClose&) = delete;

  private:
    std::shared_ptr<data::BufferServer> s_;
};

// 5178 "Kann Satz nicht sperren!" over the window; the row's buffered changes are dropped, so
// the grid shows what is stored.
void reportLockedRow(gui::Window* owner, data::BufferServer& rows);
// Writes the current row under its record lock, the notifications suspended while it is
// committed. False after reportLockedRow when another workstation holds the row, or when the
// commit failed (its changes are dropped too).
bool commitLockedRow(gui::Window* owner, data::BufferServer& rows);
// Commits a row appended to rows (its commit takes the append lock) and releases it, then
// tells the grid of the new row. False after reportLockedRow when it could not be written.
bool commitAppendedRow(gui::Window* owner, data::BufferServer& rows);
// Appends a row, lets fill set its fields and writes it (commitAppendedRow), the notifications
// suspended meanwhile; false when it could not be appended or written.
bool appendRow(gui::Window* owner, data::BufferServer& rows, const std::function<void()>& fill);

// The array choice of a group over the plan window: the {text, record number} entries in their
// order, 350 pixels wide or 10 for each character of the longest text, never wider than the
// plan window's canvas area, 300 high. The chosen entry's record number; 0 when nothing is
// offered or the choice is cancelled.
uint32_t chooseGroup(gui::Window* plan, const std::vector<std::pair<std::string, uint32_t>>& groups,
                     const std::string& caption);

}  // namespace kb::plan
