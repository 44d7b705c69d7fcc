// The main window's work on the data folder: the table descriptors and the table check at
// start; the plan-counter check and the reorganisation are the data layer's, shown here.
#include "shell/AppShellWindow.h"

#include "appstate/EnhancedAppState.h"
#include "data/DataFolderReorg.h"
#include "data/KeyNumbering.h"
#include "platform/core/Globals.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "ui/dialogs/PathSetupDialog.h"

namespace kb::shell {

namespace {

struct TableEntry {
    const char* name;  // the file name without extension, as the list writes it
    int captionId;
    const char* caption;
    bool documents;  // only with document management
};

constexpr TableEntry kTables[] = {
    {"AllGef", 1036, "Allgemeine Gefahren", false},
    {"ArbAB", 1046, "Arbeitsabschnitt", false},
    {"ArbABGr", 1538, "Gruppen Arbeitsabschnitte", false},
    {"ArtTaet", 1378, "Art der Tätigkeit", false},
    {"Baustell", 1288, "Baustellen", false},
    {"Dokument", 1419, "Dokumente", true},
    {"DokuLink", 1420, "Dokument-Verknüpfungen", true},
    {"Firma", 1056, "Auftragnehmer", false},
    {"FirmKat", 1134, "Firmen-Kategorie", false},
    {"Gefahr", 1142, "Gefahr", false},
    {"GefStoff", 1389, "Gefahrenstoffe", false},
    {"Inform", 1154, "Informationen", false},
    {"Kunden", 1498, "Kunden/Firmen", false},
    {"Laermess", 1377, "Lärmmessung", false},
    {"MaschGer", 1421, "Maschinen und Geräte", false},
    {"Nummern", 1179, "Nummern", false},
    {"Personen", 1184, "Personen", false},
    {"PersonGr", 1629, "Personen-Gruppen", false},
    {"POS", 1188, "Pos", false},
    {"POSAllg", 1036, "Allgemeine Gefahren", false},
    {"POSArb", 1048, "Arbeitsabschnitte", false},
    {"POSGefSt", 1389, "Gefahrenstoffe", false},
    {"POSPers", 1184, "Personen", false},
    {"POSSub", 1226, "Subunternehmen", false},
    {"SchutzA", 1204, "Schutzausrüstung", false},
    {"SubUnter", 1226, "Subunternehmen", false},
    {"Versch", 1250, "Verschiedenes", false},
};

std::string dataFolder() {
    const core::Value v = core::getGlobal(core::Symbol("SERVERPATH"));
    if (v.isString() && !v.asString().empty()) return v.asString();
    const core::Value d = core::getGlobal(core::Symbol("DBFPATH"));
    return d.isString() ? d.asString() : std::string();
}

// A folder name that fits in a message box: a very long one keeps its start and its end.
std::string shownFolder(const std::string& folder) {
    constexpr size_t kHead = 80, kTail = 120;
    if (core::utf8Length(folder) <= kHead + kTail) return folder;
    const std::string_view tail = folder;
    size_t from = tail.size();
    for (size_t chars = 0; from > 0 && chars < kTail; ++chars) {
        --from;
        while (from > 0 && (static_cast<unsigned char>(tail[from]) & 0xC0) == 0x80) --from;
    }
    return std::string(core::utf8Left(folder, kHead)) + "…" + std::string(tail.substr(from));
}

}  // namespace

bool AppShellWindow::checkDataFolder() {
    // A data folder that cannot be created or written is said once, with the reason; nothing of
    // it is opened, so no table reports its own failure. The folder settings let the user
    // choose another one for the next start; this one ends, as without a dictionary.
    const std::string folder = dataFolder();
    const int err = os::folderWriteError(folder);
    if (err == 0) return true;
    core::BoxRequest request;
    request.owner = shared_from_this();
    request.caption = core::resString(1671, "Datenordner");
    request.text = core::parmSubst(core::resString(1742,
                                                   "Der Datenordner %1 kann nicht angelegt oder "
                                                   "beschrieben werden: %2 Das Programm wird "
                                                   "beendet."),
                                   shownFolder(folder), os::osErrorText(err));
    request.icon = core::BoxIcon::Stop;
    request.beep = true;
    core::services().messageBox(request);
    if (app_.oAppIni) ui::runPathSetupDialog(this, app_.oAppIni, startRequiredFiles());
    close();
    return false;
}

void AppShellWindow::decideFirstRun() {
    // The check may have repaired the table of the firms: its own firm is read again.
    const std::string before = app_.cFName;
    app_.readOwnFirm();
    if (app_.cFName != before && !app_.cFName.empty()) refreshCaption();
    if (app_.lFirmaUnreadable) {
        core::BoxRequest request;
        request.owner = shared_from_this();
        request.caption = core::resString(1056, "Auftragnehmer");
        request.text = core::resString(1654,
                                       "Die Tabelle FIRMA kann nicht gelesen werden. Die eigene "
                                       "Firma wird nicht neu erfasst, bis die Tabelle wieder "
                                       "lesbar ist.");
        request.icon = core::BoxIcon::Exclamation;
        core::services().messageBox(request);
    }
    app_.lInitial = app_.firstRun();
}

void AppShellWindow::provideLabelTemplate() {
    // The label printing reads its report template from the data folder; a new data folder
    // gets the one shipped in the program folder. One that is there already is the user's.
    const std::string name = "Etikette.VOR";
    const std::string folder = dataFolder();
    if (folder.empty() || !os::findFileCaseInsensitive(folder, name).empty()) return;
    const std::string shipped = os::findFileCaseInsensitive(app_.cPrgPath, name);
    // Without it the label printing finds no template; the copy is tried again next start.
    if (!shipped.empty() && !os::copyFile(shipped, folder + name, false))
        core::services().debugOutput("Label template not copied to " + folder);
}

void AppShellWindow::initServerInfo() {
    std::vector<data::ServerInfoPtr>& servers = mutableDbServers();
    servers.clear();
    const std::string folder = dataFolder();
    for (const TableEntry& t : kTables) {
        if (t.documents && !app_.lMitDokumentVerwaltung) continue;
        const std::string caption = core::resString(t.captionId, t.caption);
        servers.push_back(std::make_shared<data::ServerInfo>(t.name, caption, core::Value(),
                                                             core::Value(folder)));
    }
}

data::ServerInfoPtr AppShellWindow::getServerInfo(const core::Symbol& table) const {
    for (const auto& info : dbServers()) {
        if (info->nameSym == table) return info;
    }
    return nullptr;
}

bool AppShellWindow::checkDbf() {
    // Under the data folder's lock, after the recovery of interrupted swaps; the reorganisation
    // that a failed check asks for runs under the same lock.
    data::checkDataFolder(dbServers(), shared_from_this(), [this] { reorg(); });
    return true;
}

bool AppShellWindow::reorg() {
    const core::ObjectPtr self = shared_from_this();
    setPointer(gui::POINTER_HOURGLASS);
    std::vector<std::string> failed;
    const bool ok = data::reorgDataFolder(dbServers(), self, &failed);
    setPointer(gui::POINTER_ARROW);
    // Another workstation held the data folder: its message said that nothing was done here.
    if (!ok && failed.empty()) return false;

    // The end message says that all went well only when it did.
    std::string done = core::resString(1105, "Die Reorganisation der Daten ist beendet!");
    if (!failed.empty()) {
        std::string names;
        for (const std::string& t : failed) names += (names.empty() ? "" : ", ") + t;
        done = core::resString(1653, "Die Reorganisation ist fehlgeschlagen für:") + " " + names;
    }
    statusMessage(done);
    core::BoxRequest request;
    request.owner = self;
    request.caption = core::resString(1197, "Reorganisation");
    request.text = done;
    request.icon = core::BoxIcon::Exclamation;
    core::services().messageBox(request);
    statusMessage({});
    return ok;
}

}  // namespace kb::shell
