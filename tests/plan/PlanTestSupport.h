#pragma once
// What the plan editor tests share: the classes registered once, a main-window stand-in that
// passes the change broadcast on, and a plan printer stand-in that records its calls.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "data/AppDbServer.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "plan/PosEdit.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/gui/ShellWindow.h"
#include "support/ChildProcesses.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"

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
// A plan's stored rows in "BaustNr" order: the field's trimmed text.
std::vector<std::string> storedRows(const char* table, double plan, const char* field);

using kb::test::ShippedItalianTexts;

// The other workstation on a plan row: a process of its own that, under the row's lock, deletes
// the row at that record of the row table T (the rows behind it moving up) when no fields are
// given, else writes the fields into it. True when it did.
using RowFields = std::vector<std::pair<std::string, core::Value>>;
template <class T>
bool otherStationOnRow(uint32_t record, const RowFields& fields = {}) {
    kb::test::Child other([&] {
        auto rows = data::openTable<T>(false);
        rows->setOrder(core::Value("BaustNr"));
        if (!rows->goTo(record) || !rows->lockCurrentRecord()) return 1;
        for (const auto& [field, value] : fields) rows->fieldPut(core::Value(field), value);
        const bool ok = fields.empty() ? rows->deleteRecord() : rows->commit();
        rows->unlock();
        rows->close();
        return ok ? 0 : 1;
    });
    return other.wait() == 0;
}

inline void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A plan window on the plan fixture: the per-user INI (INIFILE and the application's
// oAppIni), the main window stand-in, the switches of the combined work sections without
// documents, the counter table, and the POS server in order BAUSTNR that the window opens on.
class PlanWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    template <class W = PosEdit>
    std::shared_ptr<W> open(double plan) {
        EXPECT_TRUE(server->seek(core::Value(data::keyText(plan, 10))));
        auto w = gui::makeWindow<W>(shell.get(), server, core::Value());
        w->show();
        runPostedEvents();
        window = w;
        return w;
    }

    kb::test::PlanFixture fixture;
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini;
    std::shared_ptr<files::IniFileSpec> oldAppIni;
    std::shared_ptr<ShellStandIn> shell;
    std::shared_ptr<data::Pos> server;
    std::shared_ptr<PosEdit> window;
};

}  // namespace kb::plan::test
