#include "app/Start.h"

#include <QGuiApplication>

#include "app/QErrorDialog.h"
#include "appstate/EnhancedAppState.h"
#include "appstate/ErrorLog.h"
#include "appstate/ErrorSys.h"
#include "browse/StdBrowser.h"
#include "catalogues/CatalogueRegistration.h"
#include "data/DataRegistration.h"
#include "data/DictDbServer.h"
#include "data/TableLookups.h"
#include "documents/ClsArtLink.h"
#include "documents/DocumentRegistration.h"
#include "files/IniFileSpec.h"
#include "masterdata/MasterDataRegistration.h"
#include "plan/PlanRegistration.h"
#include "planprint/PosPrint.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/dbserver/DbServer.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Application.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/gui/StdDialogs.h"
#include "platform/xls/MsExcelTable.h"
#include "printing/PrinterSetupDialog.h"
#include "printing/VpePreviewWindow.h"
#include "resources/Resources.h"
#include "selection/DataSelectionDialog.h"
#include "shell/AppShellWindow.h"
#include "shell/ShellRegistration.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::app {

EnhancedApp::EnhancedApp(gui::Application& application, appstate::StartUpOptions startOptions)
    : appstate::EnhancedAppState(std::move(startOptions)), application_(application) {
    options.runMainWindow = [this](appstate::EnhancedAppState&, const std::string& captionText) {
        runMainWindow(captionText);
    };
    if (!options.screenHeight) options.screenHeight = [] { return gui::screenSize().height; };
}

EnhancedApp::~EnhancedApp() {
    destroy();
}

AppShellWindow* EnhancedApp::shell() const {
    return dynamic_cast<AppShellWindow*>(oShell.get());
}

void EnhancedApp::runMainWindow(const std::string& captionText) {
    auto window = gui::makeWindow<AppShellWindow>(*this, captionText);
    oShell = window;
    application_.setShell(window);
    window->show();
    // After a first run the own contractor firm, just entered in the settings, opens for
    // editing.
    if (lInitial && !window->isClosed()) window->editAuftragnehmer();
    if (mainWindowShown) mainWindowShown(*window);
    // A main window that closed during its set-up has already ended the loop.
    if (!window->isClosed()) exec();
}

int EnhancedApp::exec() {
    exitCode_ = application_.exec();
    return exitCode_;
}

void EnhancedApp::quit(int code) {
    application_.quit(code);
}

void EnhancedApp::destroy() {
    std::shared_ptr<core::Object> window = std::move(oShell);
    oShell.reset();
    if (application_.shell() == window.get()) application_.setShell(nullptr);
    if (window) window->destroy();
}

namespace {

// Frames of routines still marked when the run is over, beyond the entry's own: the run left
// a routine without unwinding it.
bool runUnwoundCompletely(int entryDepth) {
    return core::callDepth() <= entryDepth;
}

}  // namespace

bool registerProgramClasses() {
    gui::registerGuiClasses();
    grid::registerGridClasses();
    ui::registerControlClasses();
    ui::registerDialogClasses();
    dbserver::registerDbServerClasses();
    data::registerDataClasses();
    documents::registerDocumentClasses();
    shell::registerShellClasses();
    xls::registerXlsClasses();
    browse::registerBrowseClasses();
    plan::registerPlanClasses();
    catalogues::registerCatalogueClasses();
    masterdata::registerMasterDataClasses();
    planprint::registerPlanPrintClasses();
    printing::registerPrinterDialogClasses();
    printing::registerPrintingClasses();
    selection::registerSelectionClasses();
    return core::ClassRegistry::instance().conflicts().empty();
}

std::string registrationConflictText() {
    std::string names;
    for (const core::Symbol& name : core::ClassRegistry::instance().conflicts())
        names += (names.empty() ? "" : ", ") + name.name();
    return "Unter einem Namen sind zwei Klassen angemeldet: " + names +
           ". Das Programm kann nicht starten.";
}

int start(int argc, char** argv) {
    return start(argc, argv, StartHooks{});
}

int start(int argc, char** argv, const StartHooks& hooks) {
    // Every run-time error goes to the default handler, from the very first step on.
    appstate::installDefaultErrorHandler();
    const int entryDepth = core::callDepth() + 1;
    KB_ROUTINE("START");

    auto application = std::make_unique<gui::Application>(argc, argv);
    // Only the main window's closing ends the message loop, not the last of the other windows.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    resources::registerDialogTemplates();
    installErrorDialog();
    if (!registerProgramClasses()) {
        core::errBox(core::Value(), core::Value(registrationConflictText()));
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
        return 1;
    }
    // Every document the print engine previews opens in the program's preview window.
    printing::installPreviewHandler({});
    // A save dialog starts where the user last saved that kind of file (per user, [SaveFolders]).
    gui::setSaveFolderMemory(
        {[](const std::string& kind) {
             const auto& ini = appstate::appState().oAppIni;
             return ini && !kind.empty() ? ini->getString("SaveFolders", kind) : std::string();
         },
         [](const std::string& kind, const std::string& folder) {
             if (const auto& ini = appstate::appState().oAppIni; ini && !kind.empty())
                 ini->writeString("SaveFolders", kind, folder);
         }});

    appstate::StartUpOptions options;
    options.programFolder = hooks.programFolder;
    for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i] ? argv[i] : "");
    // The data layer: the dictionary folder goes to its dictionary functions, the data folder
    // becomes the default folder of table files; the tables themselves are checked and created
    // from the dictionary by the main window once it is shown.
    options.setDictionaryPath = [](const std::string& folder) {
        data::setDictionaryPath(core::Value(folder));
    };
    options.setDefaultTableFolder = [](const std::string& folder) {
        core::runtime().defaultFolder = folder;
    };
    options.ownFirmName = data::ownFirmName;
    options.languageChosen = [](const std::string& language) {
        gui::loadToolkitTranslations(language);
    };
    options.setBrowserPaperBackground = [](int red, int green, int blue) {
        grid::setBrowserPaperBackground(QColor(red, green, blue));
    };
    options.createArtLink = [] {
        return core::ObjectPtr(std::make_shared<documents::ClsArtLink>());
    };
    appstate::setCloseAllWorkAreasHook([] { dbserver::DbServer::workAreas().closeAll(); });
    appstate::setOpenWorkAreasHook([] {
        std::vector<std::string> lines;
        const rdd::WorkAreas& areas = dbserver::DbServer::workAreas();
        for (int n : areas.areaNumbers()) {
            const rdd::DbfTable* table = areas.table(n);
            lines.push_back(areas.aliasOf(n) + " (" + (table ? table->fileName() : std::string()) +
                            ")");
        }
        return lines;
    });
    if (hooks.connectLayers) hooks.connectLayers(options);

    auto app = std::make_unique<EnhancedApp>(*application, std::move(options));
    app->mainWindowShown = hooks.mainWindowShown;
    app->lookupTables = std::make_shared<data::TableLookups>();
    appstate::registerAppState(app.get());

    const bool started = app->start();
    const int code = started ? app->exitCode() : 1;
    // The toolkit's translations go with the run.
    gui::loadToolkitTranslations(std::string());

    // The shutdown, in this order.
    core::axitGlobal();
    gui::Application::processEvents();
    appstate::setShutdown(true);
    app->quit(0);
    app->destroy();
    appstate::registerAppState(nullptr);
    app.reset();
    // The toolkit keeps no drawing contexts of ours that would need releasing here. It stays
    // until after the exit diagnostics so that their report box can still be shown.
    if (!runUnwoundCompletely(entryDepth)) appstate::writeExitDiagnostics();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    application.reset();
    return code;
}

}  // namespace kb::app
