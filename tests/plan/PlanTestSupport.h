#pragma once
// What the plan editor tests share: the classes registered once, a main-window stand-in that
// passes the change broadcast on, and a plan printer stand-in that records its calls.

#include <QApplication>

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/gui/ShellWindow.h"

namespace kb::plan::test {

// The templates, controls, grid, list, table and plan classes, for creation by name, with the
// print engine's class known and POSPRINT recording.
void registerPlanEditorClasses();

struct PrintCall {
    core::Value owner;
    core::Value server;
    double baustNr = 0;
    core::Value lShow;
};
// The calls of the POSPRINT stand-in since the last clear; initialize answers initAnswer.
std::vector<PrintCall>& printCalls();
bool& printInitAnswer();

// The main window as far as the plan windows use it: broadcasts are recorded and passed to
// receivers.
class ShellStandIn : public gui::ShellWindow {
    KB_OBJECT(ShellStandIn)
  public:
    ShellStandIn() : gui::ShellWindow(nullptr) {}
    void broadcastMessage(const core::Value& sender, const core::Value& table);
    std::vector<std::string> broadcasts;
    std::vector<core::Object*> receivers;
};

// The live rows of a plan in a table (the plan records themselves in "POS").
size_t rowsOf(const std::string& table, double plan);

inline void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace kb::plan::test
