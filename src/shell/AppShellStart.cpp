// The second half of the start: what the main window does once it is shown.
#include <ctime>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "appstate/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "platform/core/Date.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "shell/AppShellWindow.h"
#include "shell/ImpExp.h"
#include "ui/dialogs/PathSetupDialog.h"

namespace kb::shell {

const std::vector<std::string>& startRequiredFiles() {
    static const std::vector<std::string> files{"POS.DBF", "POSALLG.DBF", "POSARB.DBF",
                                                "POSPERS.DBF", "POSSUB.DBF"};
    return files;
}

QIcon appIcon() {
    // A tower crane over a building site, drawn so that no image file has to travel along.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 160, 0), 3));
    p.drawLine(14, 44, 14, 8);  // the tower
    p.drawLine(4, 10, 44, 10);  // the jib
    p.drawLine(14, 4, 4, 10);   // the stays
    p.drawLine(14, 4, 44, 10);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(38, 10, 38, 28);  // the hook's rope
    p.fillRect(33, 28, 10, 7, QColor(170, 40, 30));
    p.fillRect(4, 40, 40, 5, QColor(90, 90, 90));
    return QIcon(pixmap);
}

std::vector<ui::EasyStartEntry> AppShellWindow::startPanelEntries() const {
    std::vector<ui::EasyStartEntry> entries;
    auto add = [&](int id, const char* text, const char* command) {
        entries.push_back({core::resString(id, text), core::Symbol(command)});
    };
    add(1292, "Sicherheits-Pläne", "POSBROWSER");
    if (app_.lMitDokumentVerwaltung) add(1419, "Dokumente", "DOKUMENTBROWSER");
    add(1184, "Personen", "PERSONENBROWSER");
    add(1226, "Subunternehmen", "SUBUNTERBROWSER");
    add(1048, "Arbeitsabschnitte", "ARBABBROWSER");
    add(1290, "Gefahren", "GEFAHRBROWSER");
    add(1194, "Programmende", "FILEEXIT");
    return entries;
}

void AppShellWindow::writeLastRun() {
    if (!app_.oAppIni) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    app_.oAppIni->writeString("Misc", "LastRunVersion", kLastRunVersion);
    app_.oAppIni->writeString("Misc", "LastRunDate", core::Date::today().toText());
    app_.oAppIni->writeString("Misc", "LastRunTime", clock);
}

void AppShellWindow::startChecks() {
    if (!checkDataFolder()) return;
    // Without the dictionary no table can be checked: the folder settings are the message, and
    // the start ends whatever the user chose there (the new folders count from the next start).
    if (!os::fileExists(app_.cDictPath + "TABLES.DBF") &&
        !os::fileExists(app_.cDictPath + "Tables.DBF")) {
        if (app_.oAppIni) ui::runPathSetupDialog(this, app_.oAppIni, startRequiredFiles());
        fileExit();
        return;
    }
    initServerInfo();
    checkDbf();
    decideFirstRun();
    if (app_.lInitial) {
        // The settings offer the firm categories of the delivery, the rest follows them; a
        // cancelled settings dialog ends with 1 as well, so the delivery still comes in.
        datenImport(core::Value(true), core::Value(false));
        if (setup(core::Value(true))) datenImport(core::Value(false), core::Value(false));
        app_.lInitial = true;
    } else {
        refreshCaption();
        if (!app_.lKeinSysDbImport &&
            !os::findFileCaseInsensitive(ImpExp::importFolder(), "AllGef.DBF").empty()) {
            const bool wanted =
                !app_.isSystemVersion() ||
                core::noYesBox(
                    shared_from_this(), "",
                    core::resString(1297, "Sollen die Daten wirklich importiert werden?"));
            if (wanted) datenImport(core::Value(), core::Value(false));
        }
    }
    enableDragDropClient(true);
    data::checkNummernTabelle();
    provideLabelTemplate();
    writeLastRun();
    core::setGlobal(core::Symbol("BALLOONS"), core::Value(true));
    // The quick-start buttons, shown while no child window is open.
    setStartPanel(ui::openEasyStartDialog(this, startPanelEntries()));
    if (QWidget* frame = widget()) frame->activateWindow();
}

}  // namespace kb::shell
