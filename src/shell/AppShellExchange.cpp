// The exchange of the system data: the export, the update packages made from it and read into
// "Import/", and the import of "Import/".
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "appstate/EnhancedAppState.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/zip/ZipClass.h"
#include "shell/AppShellSupport.h"
#include "shell/AppShellWindow.h"
#include "shell/ImpExp.h"

namespace kb::shell {

namespace fs = std::filesystem;
using core::Value;

namespace {

// The package's file dialog, on "Kerbato2.pdu" in the documents folder.
std::string packageDialog(AppShellWindow& owner, bool save) {
    gui::FileDialogRequest r;
    r.owner = &owner;
    r.caption = save ? core::resString(1306, "Export-Datei erstellen")
                     : core::resString(1305, "Daten-Update laden");
    r.startName = kPackageName;
    r.startFolder = os::documentPath();
    r.filters = {{"Kerbato2 Update", "*.pdu;*.PDU"}};
    return save ? gui::saveFileDialog(r) : gui::openFileDialog(r);
}

// Copies the unpacked files into "Import/" when every one is a table file of the exchange;
// "" when done, else the message (nothing copied when an entry is refused). "Import/" is opened
// once, without following a link, and every copy is made relative to it and replaces the name
// it is given, never writing through a link there.
std::string takeUnpacked(const std::string& staging, const std::string& import) {
    const std::string failed = core::resString(1302, "Beim Entpacken ist ein Fehler aufgetreten!");
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(staging, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || !isPackageEntry(name)) return failed;
        names.push_back(name);
    }
    if (ec) return failed;
    os::OpenFolder folder;
    if (!folder.open(import, true)) return folderRefusedText(import, errno, failed);
    for (const std::string& name : names)
        if (!folder.copyIn(staging + name, name)) return failed;
    return {};
}

std::function<void()>& exportPackingHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void setExportPackingHook(std::function<void()> hook) {
    exportPackingHook() = std::move(hook);
}

std::string packagePassword() {
    files::IniFileSpec* ini = appstate::appState().oSysIni.get();
    const std::string fallback = kPackagePassword;
    return ini ? ini->getString("General", "PackagePassword", fallback) : fallback;
}

bool isPackageEntry(const std::string& name) {
    const std::string upper = core::upperTrim(name);
    const size_t dot = upper.find_last_of('.');
    if (dot == std::string::npos) return false;
    const std::string ext = upper.substr(dot), table = upper.substr(0, dot);
    if (ext != ".DBF" && ext != ".FPT") return false;
    for (const auto* list : {&ImpExp::tableList(), &ImpExp::planRowTableList()})
        for (const std::string& t : *list)
            if (core::upperTrim(t) == table) return true;
    return false;
}

bool AppShellWindow::datenExport(const Value& ask) {
    return exportSystemData(askedFor(ask), nullptr);
}

bool AppShellWindow::exportSystemData(bool withQuestion, std::vector<std::string>* written) {
    if (withQuestion && !core::yesNoBox(shared_from_this(), core::resString(1117, "Export"),
                                        core::resString(1087, "Daten-Export starten?")))
        return false;
    setPointer(gui::POINTER_HOURGLASS);
    ImpExp exchange(shared_from_this());
    const bool done = exchange.exportFiles();
    if (written) *written = exchange.exportedFiles();
    setPointer(gui::POINTER_ARROW);
    if (done && withQuestion)
        shellBox(*this, 1117, "Export", 1118, "Export beendet!", core::BoxIcon::Information);
    return done;
}

bool AppShellWindow::exportDateiErstellen() {
    const std::string file = packageDialog(*this, true);
    if (file.empty() || !loadCPPlusDll()) return false;
    std::vector<std::string> written;
    if (!exportSystemData(false, &written)) return false;
    if (exportPackingHook()) exportPackingHook()();
    // The package holds the files the export wrote, by name, never what else stands in the
    // shared "Export/" by the time it is packed.
    std::string include;
    for (const std::string& f : written) include += "\"" + f + "\" ";
    zip::ZipClass archive(shared_from_this(), file);
    archive.include(include);
    archive.options(archive.options() + " -s" + packagePassword());
    if (!archive.zip()) {
        shellBox(*this, 1117, "Export", 1303, "Beim Zusammenpacken ist ein Fehler aufgetreten!",
                 core::BoxIcon::Stop);
        return false;
    }
    shellBox(*this, 1117, "Export", 1118, "Export beendet!", core::BoxIcon::Information);
    return true;
}

bool AppShellWindow::datenUpdate() {
    const std::string file = packageDialog(*this, false);
    if (file.empty() || !loadCPPlusDll()) return false;
    const std::string import = ImpExp::importFolder();
    // The package is outside input: its entry names are checked before anything is unpacked,
    // it is unpacked into a folder of this user alone and taken only when every file is a table
    // file of the exchange.
    zip::ZipClass archive(shared_from_this(), file);
    std::string refusal;
    bool unzipped = false;
    std::string taken;
    if (const auto names = archive.entryNames()) {
        const auto foreign = std::find_if_not(names->begin(), names->end(), isPackageEntry);
        if (foreign != names->end()) {
            refusal = core::parmSubst(
                core::resString(1864,
                                "Das Update-Paket %1 enthält die Datei %2, die nicht zum "
                                "Datenaustausch gehört; es wurde nichts entpackt."),
                file, *foreign);
        } else if (const std::string staging = os::createPrivateFolder("Update-");
                   !staging.empty()) {
            archive.destPath(staging);
            archive.overwrite(true);
            archive.include("*.*");
            archive.options(archive.options() + " -s" + packagePassword());
            archive.maxUnpackedSize(kMaxPackageUnpacked);
            unzipped = archive.unzip();
            if (unzipped) taken = takeUnpacked(staging, import);
            os::removeTree(staging);
        }
    }
    if (!unzipped || !taken.empty()) {
        core::BoxRequest box;
        box.owner = shared_from_this();
        box.caption = core::resString(1148, "Import");
        box.text = !refusal.empty() ? refusal : unzipped ? taken : unpackFailureText(archive);
        box.icon = core::BoxIcon::Stop;
        core::services().messageBox(box);
        // Nothing of a damaged package may reach the next start's import.
        os::emptyFolder(import);
        return false;
    }
    const bool imported = importSystemData(false);
    // A package whose files could not be imported is as damaged as one that does not unpack.
    if (!imported) os::emptyFolder(import);
    importEndBox(*this, imported);
    return imported;
}

}  // namespace kb::shell
