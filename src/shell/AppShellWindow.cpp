#include "shell/AppShellWindow.h"

#include <QMainWindow>

#include "app/base/EnhancedAppState.h"
#include "platform/gui/Application.h"
#include "shell/KxFunc.h"
#include "shell/Menu.h"

namespace kb::shell {

// The developer's spreadsheet imports (KxFunc.h) are methods of the window by name.
KB_DEFINE_CLASS(AppShellWindow, ui::GeneralShellWindow,
                KB_METHOD_FN(AppShellWindow, "KXFUNC", [](AppShellWindow& w) { return kxFunc(w); }),
                KB_METHOD_FN(AppShellWindow, "KXFUNCARBAB",
                             [](AppShellWindow& w) { return kxFuncArbAb(w); }),
                KB_METHOD_FN(AppShellWindow, "KXFUNCBAUSTELLEN",
                             [](AppShellWindow& w) { return kxFuncBaustellen(w); }),
                KB_METHOD_FN(AppShellWindow, "KXFUNCPERSONEN",
                             [](AppShellWindow& w) { kxFuncPersonen(w); }))

AppShellWindow::AppShellWindow(app::EnhancedAppState& app, std::string captionText)
    : app_(app), captionText_(std::move(captionText)) {
    setAppName(core::Value(kAppName));
    setBackupFile(core::Value("QZDBSave.ZIP"));
}

std::string AppShellWindow::startCaption(const std::string& captionText,
                                         const std::string& dataPath) {
    std::string text = std::string(kAppName) + " v" + kCaptionVersion;
    if (!captionText.empty()) text += " - " + captionText;
    return text + " [" + dataPath + "]";
}

void AppShellWindow::postInit() {
    ui::GeneralShellWindow::postInit();
    enableStatusBar(!app_.lNoStatusBar);
    setCaption(startCaption(captionText_, app_.cDataPath));
    app_.cCaption = caption();
    // The bar of the main window while no child window is open; commands that nothing
    // implements yet do nothing.
    setMenu(makeMenu<EmptyShellMenu>(this));
    // Without an own contractor firm this is a first run, whose path belongs to the real main
    // window; the start caption stays until then.
    if (!app_.cFName.empty()) refreshCaption();
}

void AppShellWindow::refreshCaption() {
    if (app_.cCaption.empty()) app_.cCaption = caption();
    std::string text = app_.cCaption + "   [" + app_.cFName + "]";
    if (app_.cTyp == "S" || app_.cTyp == "M") text += " [" + app_.cTyp + "]";
    setCaption(text);
}

void AppShellWindow::show(int showState) {
    // Let what is pending run first, so that the frame appears complete.
    gui::Application::processEvents();
    ui::GeneralShellWindow::show(showState);
    if (QWidget* frame = widget()) {
        frame->raise();
        frame->activateWindow();
    }
    if (!checked_) {
        checked_ = true;
        startChecks();
    }
}

void AppShellWindow::closed() {
    ui::GeneralShellWindow::closed();
    if (closed_) return;
    closed_ = true;
    // The main window's end is the end of the message loop.
    if (gui::Application* application = gui::Application::instance()) application->quit(0);
}

}  // namespace kb::shell
