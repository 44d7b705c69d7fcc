#include "shell/AppShellWindow.h"

#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "platform/gui/Application.h"
#include "shell/KxFunc.h"
#include "shell/Menu.h"
#include "ui/framework/Placement.h"

namespace kb::shell {

// The list-window and selection commands are methods by name over their tables.
#define KB_LIST_COMMAND(name)           \
    KB_METHOD_FN(AppShellWindow, #name, \
                 [](AppShellWindow& w) { return w.openListWindow(core::Symbol(#name)); })
#define KB_SELECTION_COMMAND(name)      \
    KB_METHOD_FN(AppShellWindow, #name, \
                 [](AppShellWindow& w) { w.openSelection(core::Symbol(#name)); })

// The developer's spreadsheet imports (KxFunc.h) are methods of the window by name.
KB_DEFINE_CLASS(
    AppShellWindow, ui::GeneralShellWindow, KB_LIST_COMMAND(POSBROWSER),
    KB_LIST_COMMAND(DOKUMENTBROWSER), KB_LIST_COMMAND(PERSONENBROWSER),
    KB_LIST_COMMAND(SUBUNTERBROWSER), KB_LIST_COMMAND(ARBABBROWSER), KB_LIST_COMMAND(ALLGEFBROWSER),
    KB_LIST_COMMAND(VERSCHBROWSER), KB_LIST_COMMAND(GEFAHRBROWSER), KB_LIST_COMMAND(FIRMABROWSER),
    KB_LIST_COMMAND(ARTTAETBROWSER), KB_LIST_COMMAND(BAUSTELLBROWSER),
    KB_LIST_COMMAND(KUNDENBROWSER), KB_LIST_COMMAND(ARBABGRBROWSER),
    KB_LIST_COMMAND(LAERMESSBROWSER), KB_LIST_COMMAND(GEFSTOFFBROWSER),
    KB_LIST_COMMAND(MASCHGERBROWSER), KB_LIST_COMMAND(SCHUTZABROWSER),
    KB_LIST_COMMAND(INFORMBROWSER), KB_LIST_COMMAND(FIRMKATBROWSER),
    KB_SELECTION_COMMAND(POSSELEKTION), KB_SELECTION_COMMAND(PERSONENSELEKTION),
    KB_SELECTION_COMMAND(SUBUNTERSELEKTION), KB_SELECTION_COMMAND(ARBABSELEKTION),
    KB_SELECTION_COMMAND(ALLGEFSELEKTION), KB_SELECTION_COMMAND(VERSCHSELEKTION),
    KB_SELECTION_COMMAND(GEFAHRSELEKTION), KB_SELECTION_COMMAND(FIRMASELEKTION),
    KB_SELECTION_COMMAND(SCHUTZASELEKTION), KB_SELECTION_COMMAND(INFORMSELEKTION),
    KB_SELECTION_COMMAND(FIRMKATSELEKTION),
    KB_METHOD_FN(AppShellWindow, "KXFUNC", [](AppShellWindow& w) { return kxFunc(w); }),
    KB_METHOD_FN(AppShellWindow, "KXFUNCARBAB", [](AppShellWindow& w) { return kxFuncArbAb(w); }),
    KB_METHOD_FN(AppShellWindow, "KXFUNCBAUSTELLEN",
                 [](AppShellWindow& w) { return kxFuncBaustellen(w); }),
    KB_METHOD_FN(AppShellWindow, "KXFUNCPERSONEN", [](AppShellWindow& w) { kxFuncPersonen(w); }),
    KB_METHOD(AppShellWindow, setup, core::Value()),
    KB_METHOD(AppShellWindow, datenImport, core::Value(), core::Value()),
    KB_METHOD(AppShellWindow, editAuftragnehmer), KB_METHOD(AppShellWindow, printerSetup),
    KB_METHOD(AppShellWindow, setupProgramPath),
    KB_METHOD(AppShellWindow, dbuWindow, core::Value()),
    KB_METHOD(AppShellWindow, texteSynchronisieren), KB_METHOD(AppShellWindow, qualiAendern),
    KB_METHOD(AppShellWindow, whatsNew), KB_METHOD(AppShellWindow, kerbatoUpdates),
    KB_METHOD(AppShellWindow, remoteSupport), KB_METHOD(AppShellWindow, about),
    KB_METHOD(AppShellWindow, datenExport, core::Value()),
    KB_METHOD(AppShellWindow, exportDateiErstellen), KB_METHOD(AppShellWindow, datenUpdate),
    KB_METHOD(AppShellWindow, baustellenImportieren, core::Value()),
    KB_METHOD(AppShellWindow, baustellenImportierenSicherung),
    KB_METHOD(AppShellWindow, arbAbImport, core::Value()), KB_METHOD(AppShellWindow, allGefImport),
    KB_METHOD(AppShellWindow, gefahrImport),
    KB_METHOD(AppShellWindow, psaImportieren, core::Value()),
    KB_METHOD(AppShellWindow, arbAbImportSicherung),
    KB_METHOD(AppShellWindow, auftragnehmerImportieren),
    KB_METHOD(AppShellWindow, datenKerbato1Importieren), KB_METHOD(AppShellWindow, deletePos))

AppShellWindow::AppShellWindow(appstate::EnhancedAppState& app, std::string captionText)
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
    if (QWidget* frame = widget()) frame->setWindowIcon(appIcon());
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

void AppShellWindow::dataRestored() {
    app_.readOwnFirm();
    if (app_.cFName.empty())
        setCaption(app_.cCaption.empty() ? startCaption(captionText_, app_.cDataPath)
                                         : app_.cCaption);
    else
        refreshCaption();
}

QRect frameInWorkArea(const QRect& outer, const QRect& area) {
    if (area.isEmpty()) return outer;
    const int w = std::min(outer.width(), area.width());
    const int h = std::min(outer.height(), area.height());
    const int x = std::clamp(outer.x(), area.left(), area.left() + area.width() - w);
    const int y = std::clamp(outer.y(), area.top(), area.top() + area.height() - h);
    return {x, y, w, h};
}

void AppShellWindow::fitIntoWorkArea() {
    QWidget* frame = widget();
    if (!frame || !frame->isVisible() || frame->isMaximized() || frame->isFullScreen()) return;
    // The stored size is the outer one; the title bar and the borders are known only once the
    // frame is on screen, so the outer rectangle is brought into the work area now.
    const ui::FrameRect a = ui::getScreenArea();
    const QRect area(a.left, a.top, a.right - a.left, a.bottom - a.top);
    const QRect outer = frame->frameGeometry();
    const QRect fit = frameInWorkArea(outer, area);
    if (fit == outer) return;
    const QSize border = outer.size() - frame->geometry().size();
    frame->resize(fit.size() - border);
    frame->move(fit.topLeft());
}

void AppShellWindow::show(int showState) {
    // Let what is pending run first, so that the frame appears complete.
    gui::Application::processEvents();
    ui::GeneralShellWindow::show(showState);
    if (QWidget* frame = widget()) {
        frame->raise();
        frame->activateWindow();
        gui::Application::processEvents();
        fitIntoWorkArea();
        // A window manager may add its frame a moment later.
        std::weak_ptr<core::Object> weak = weak_from_this();
        QTimer::singleShot(200, frame, [weak] {
            if (auto self = std::dynamic_pointer_cast<AppShellWindow>(weak.lock()))
                self->fitIntoWorkArea();
        });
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
