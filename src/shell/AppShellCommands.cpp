// The main window's small commands: the settings and the other dialogs, the import of the
// delivery, the own firm's edit window, the help items and the files dropped on the window.
#include <algorithm>
#include <iterator>

#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/DialogWindow.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "shell/AppShellSupport.h"
#include "shell/AppShellWindow.h"
#include "shell/HelpAbout.h"
#include "shell/ImpExp.h"
#include "ui/dialogs/PathSetupDialog.h"

namespace kb::shell {

using core::Value;

// Carries out the small commands of the main window by creating other windows by class name, with
// the main window put in front as their first argument. showOwned also shows the window, while
// commands that must fill it or read its result keep the object themselves. A table opened for a
// window passes to it, and is cleaned up here when no window comes about. Addresses and the
// support program come from the installation's INI, where an empty text means there is nothing to
// open.
core::ObjectPtr makeOwned(AppShellWindow& owner, const char* cls, std::vector<Value> more) {
    more.insert(more.begin(), Value(owner.shared_from_this()));
    return core::ClassRegistry::instance().create(core::Symbol(cls), core::Args(more));
}

namespace {

// A window made by name, owned by the main window, shown; false when its class is not there.
bool showOwned(AppShellWindow& owner, const char* cls, std::vector<Value> more = {}) {
    core::ObjectPtr window = makeOwned(owner, cls, std::move(more));
    if (!window) return false;
    // An object that is no gui window is shown by message, and only if it knows SHOW; the answer
    // is true either way.
    if (auto* w = dynamic_cast<gui::Window*>(window.get()))
        w->show(gui::SHOW_CENTERED);
    else
        window->sendIfDefined("SHOW");
    return true;
}

// The fallback also serves when no system INI is loaded.
std::string installationSetting(const char* key, const char* fallback) {
    files::IniFileSpec* ini = appstate::appState().oSysIni.get();
    return ini ? ini->getString("General", key, std::string(fallback)) : std::string(fallback);
}

}  // namespace

// Built once and shared by reference; setupProgramPath hands the list to the path dialog.
const std::vector<std::string>& programPathRequiredFiles() {
    static const std::vector<std::string> files{"POS.DBF", "FIRMA.DBF", "FIRMKAT.DBF"};
    return files;
}

std::string updatesAddress() {
    return installationSetting("UpdatesAddress", "");
}

// The two languages have separate keys, and neither stands in for the other when it is missing.
std::string remoteSupportAddress(bool italian) {
    return installationSetting(italian ? "RemoteSupportAddressI" : "RemoteSupportAddress", "");
}

std::string remoteSupportProgram() {
    // Only a file of the program folder: a name with a folder in it is not taken.
    const std::string name = installationSetting("RemoteSupportProgram", "fvw_k.exe");
    // A setting such as "tools\help.exe" gives an empty name, which makes remoteSupport go on to
    // the web address.
    return name.find_first_of("/\\") == std::string::npos ? name : std::string();
}

void AppShellWindow::printerSetup() {
    showOwned(*this, "PRINTERSETUPDIALOG2");
}

void AppShellWindow::setupProgramPath() {
    ui::runPathSetupDialog(this, app_.oAppIni, programPathRequiredFiles());
}

// A file that does not exist is left out and the browser is still created, just without one. The
// answer is the main window, not the browser.
Value AppShellWindow::dbuWindow(const Value& file) {
    std::vector<Value> args;
    if (file.isString() && !file.asString().empty() && os::fileExists(file.asString()))
        args.push_back(file);
    makeOwned(*this, "STARTDBUBROWSER", std::move(args));
    return Value(shared_from_this());
}

void AppShellWindow::qualiAendern() {
    showOwned(*this, "QUALIDIALOG");
}

std::string whatsNewText(const std::string& programFolder) {
    const std::string file = os::findFileCaseInsensitive(programFolder, "WhatsNew.TXT");
    std::string text;
    // A failed read may leave part of the text behind; clearing it lets whatsNew treat the failure
    // like a missing file and open nothing.
    if (!file.empty() && !os::readWholeFile(file, text, os::kTextFileMax)) text.clear();
    return text;
}

void AppShellWindow::whatsNew() {
    const std::string text = whatsNewText(app_.cPrgPath);
    if (text.empty()) return;
    showOwned(*this, "PREVIEWDIALOG", {Value(text), Value(false)});
}

void AppShellWindow::kerbatoUpdates() {
    const std::string address = updatesAddress();
    if (!address.empty()) os::openWebAddress(address);
}

// The program in the program folder comes first. The address is used only when that file is not
// there, and without an address nothing happens.
void AppShellWindow::remoteSupport() {
    const std::string program = remoteSupportProgram();
    const std::string found =
        program.empty() ? std::string() : os::findFileCaseInsensitive(app_.cPrgPath, program);
    if (!found.empty()) {
        os::openDocument(found);
        return;
    }
    const std::string address = remoteSupportAddress(app_.isItalian());
    if (!address.empty()) showOwned(*this, "IEDIALOG", {Value(address)});
}

void AppShellWindow::about() {
    // The built-in box stands in when the class HELPABOUT is not there.
    if (!showOwned(*this, "HELPABOUT")) ui::showAboutBox(this);
}

void AppShellWindow::drop(const std::vector<std::string>& dropped) {
    ui::GeneralShellWindow::drop(dropped);
    if (dropped.empty()) return;
    constexpr size_t kMaxFiles = 10;
    // The message does not end the drop: of twelve files the first ten are still handled and the
    // last two left out.
    if (dropped.size() > kMaxFiles)
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(1444,
                                           "maximal 10 Dokumente können auf einmal "
                                           "eingefügt werden!")));
    const size_t count = std::min(dropped.size(), kMaxFiles);
    for (size_t i = 0; i < count; ++i) {
        const std::string& file = dropped[i];
        // Upper case and trimming serve the comparison only; the commands get the path as it was
        // dropped.
        const std::string upper = core::upperTrim(file);
        const size_t dot = upper.find_last_of('.');
        // The last dot may belong to a folder: "C:\V1.2\README" gives ".2\README", which matches
        // neither type and so counts as a document.
        const std::string extension = dot == std::string::npos ? std::string() : upper.substr(dot);
        if (extension == ".DBF") {
            dbuWindow(Value(file));
        } else if (extension == ".RTS") {
            const Value args[] = {Value(file)};
            executeScript(core::Args(args));
        } else {
            addDocument(file);
        }
    }
}

// Once the window exists the server is left to it; if it cannot be created, the server is cleaned
// up here.
void AppShellWindow::addDocument(const std::string& file) {
    Value server(openTableShared("DOKUMENT"));
    auto* table =
        dynamic_cast<data::BufferServer*>(server.isObject() ? server.asObject().get() : nullptr);
    if (!table) {
        cannotOpenBox(*this);
        return;
    }
    core::ObjectPtr window = makeOwned(*this, "DOKUMENTADD", {Value(), server});
    if (!window) {
        core::cleanupServer(server);
        return;
    }
    // The new row is the window's: the path goes in as it was dropped.
    table->fieldPut(Value("DOKPFAD"), Value(file));
    // Sent after the field is filled, so that the window opens with the path already in its row.
    window->send("SHOW");
}

// False covers both a missing dialog class and any result other than 1; the result is read after
// show has returned.
bool AppShellWindow::setup(const Value& first) {
    core::ObjectPtr dialog = makeOwned(*this, "SETUPDIALOG", {Value(explicitTrue(first))});
    auto* window = dynamic_cast<gui::DialogWindow*>(dialog.get());
    if (!window) return false;
    window->show();
    return window->result() == 1;
}

// True means the import was started, not that it succeeded. The outcome shows only in the end box,
// which appears only when the question was asked; false means the user declined.
bool AppShellWindow::datenImport(const Value& onlyFirmKat, const Value& ask) {
    const bool withQuestion = askedFor(ask);
    if (withQuestion && !core::yesNoBox(shared_from_this(), core::resString(1148, "Import"),
                                        core::resString(1089, "Daten-Import starten?")))
        return false;
    const bool imported = importSystemData(explicitTrue(onlyFirmKat));
    if (withQuestion) importEndBox(*this, imported);
    return true;
}

// The inner block ends the life of the wait box before the reorganisation starts. Callers get the
// result of the import alone, not that of the reorganisation.
bool AppShellWindow::importSystemData(bool onlyFirmKat) {
    bool imported = false;
    {
        std::unique_ptr<core::WaitBox> box =
            core::services().openWaitBox(shared_from_this(), core::resString(1148, "Import"),
                                         core::resString(1150, "Import wird durchgeführt!"));
        imported = ImpExp(shared_from_this()).importFiles(Value(onlyFirmKat));
        if (box) box->close();
    }
    // A failed import has said why and left "Import/" as it was; a reorganisation would only
    // hide that nothing came in.
    if (imported) reorg();
    return imported;
}

void AppShellWindow::editAuftragnehmer() {
    Value server(openTableShared("FIRMA"));
    auto* firma =
        dynamic_cast<data::BufferServer*>(server.isObject() ? server.asObject().get() : nullptr);
    // Only the firm of the first run's settings: with none or several there is nothing to open.
    if (firma && firma->recCount() == 1) {
        if (core::ObjectPtr edit = makeOwned(*this, "FIRMAEDIT", {Value(), server})) {
            edit->send("SHOW");
            // Leaves before the cleanup because the edit window now uses the server. Every other
            // way, including a table that did not open or a window that could not be made, runs on
            // to the cleanup below.
            return;
        }
    }
    core::cleanupServer(server);
}

}  // namespace kb::shell
