#pragma once
// What the print dialogs' tests share: a WIN.INI in a fresh configuration folder with a fixed
// queue list, a per-user INI object, the recording services, running a dialog modally through
// the modal hook and clicking its buttons.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "printing/PrinterList.h"
#include "printing/PrinterSetupDialog.h"
#include "resources/Resources.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"

namespace kb::test {

// A value as text with its kind, to compare values.
inline std::string shown(const core::Value& v) {
    return v.isNil() ? "NIL" : (v.isString() ? "C:" : "") + v.toText();
}

class PrinterDialogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resources::registerDialogTemplates();
        printing::registerPrinterDialogClasses();
        printing::setQueueSource([this] { return queues; });
        core::setGlobal("INIFILE", core::Value(core::ObjectPtr(ini)));
    }
    void TearDown() override {
        printing::setQueueSource({});
        printing::setLpoptionsProgram({});
        core::setGlobal("INIFILE", core::Value());
    }
    // Shows the dialog modally by name (SHOW with the state), runs the step inside and
    // answers the result.
    static int run(gui::DialogWindow& d, const std::function<void()>& step,
                   const core::Value& state = {}) {
        ScopedModalHook hook([&](gui::ModalRequest& r) {
            EXPECT_EQ(r.window, &d);
            r.dialog->show();
            QApplication::processEvents();
            step();
            QApplication::processEvents();
            return d.result();
        });
        const core::Value result = d.send("SHOW", {state});
        return result.isNumber() ? static_cast<int>(result.asNumber()) : -1;
    }
    static void click(const gui::Window& d, int id) {
        static_cast<gui::PushButton*>(d.control(id))->button()->click();
        QApplication::processEvents();
    }

    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.str()};
    ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini =
        std::make_shared<files::IniFileSpec>((dir.path() / "user.ini").string());
    printing::QueueList queues{{"Laser", "Etiketten"}, "Etiketten"};
};

}  // namespace kb::test
