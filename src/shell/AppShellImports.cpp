// The imports from other data folders and backups: the import lock, the import-folder choice,
// the plan import, the catalogue family, the contractor import, the work sections and plans of
// a backup, and the first version's data. The rows are copied by the data layer
// (data/DataFolderImport.h); this file asks, lists and reports.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "appstate/AppUtilities.h"
#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "data/DataFolderImport.h"
#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/core/Written.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/zip/ZipClass.h"
#include "shell/AppShellSupport.h"
#include "shell/AppShellWindow.h"

namespace kb::shell {

namespace fs = std::filesystem;
using core::Value;

namespace {

// Anything but a string becomes "", so a NIL argument and a field without text can be tested with
// empty() or joined to other text without a type check.
std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : std::string();
}

// Both separators count as present, so "D:\Plans\" stays as it is and "D:\Plans" becomes
// "D:\Plans/". An empty folder stays empty; with a separator added it would turn into the root
// "/".
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// The folder as the file system names it: each component found whatever its case, links
// resolved; "" when it does not exist.
std::string canonicalFolder(const std::string& folder) {
    // Trailing separators go before the lookup, as in "/data//" to "/data". The size test keeps a
    // lone "/" from being emptied.
    std::string path = folder;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const std::string found = os::findFileCaseInsensitive("", path);
    if (found.empty()) return {};
    // With the error code, canonical() reports a failed lookup here instead of throwing, and the
    // caller gets "" as for a folder that does not exist.
    std::error_code ec;
    const fs::path canonical = fs::canonical(found, ec);
    // Every result that is not empty ends in a separator, so two of them can be compared as plain
    // strings, as chooseImportFolder does with the data folder.
    return ec ? std::string() : withSeparator(canonical.string());
}

// The chosen record numbers (the second elements of the chosen items) of CHOICEDIALOG, made by
// name over the items with the first preselected; empty when it was cancelled, nothing was
// chosen or the class is not there.
std::vector<uint32_t> chooseRecords(AppShellWindow& owner, const core::Array& items, bool multi,
                                    const std::string& caption) {
    std::vector<uint32_t> records;
    core::ObjectPtr dialog =
        makeOwned(owner, "CHOICEDIALOG", {Value::array(items), Value(1), Value(multi)});
    // The empty result is the same as after a cancel, so chooseAndCopy ends with FALSE and copies
    // nothing.
    if (!dialog) {
        core::services().debugOutput("CHOICEDIALOG is not available");
        return records;
    }
    dialog->send("CAPTION", {Value(caption)});
    // The value returned by SHOW counts only for a dialog that does not answer RESULT; otherwise
    // RESULT replaces it.
    Value result = dialog->send("SHOW", {Value(gui::SHOW_CENTERED)});
    if (dialog->respondsTo("RESULT")) result = dialog->send("RESULT");
    // SELECTED is asked only after result 1. In every other case the value stays NIL and no record
    // is taken.
    const Value selected =
        result.isNumber() && result.asNumber() == 1 ? dialog->send("SELECTED") : Value();
    // SELECTED may give an array or a single number; both are brought into one list so that the
    // range check below serves either.
    std::vector<Value> chosen;
    if (selected.isArray())
        chosen.assign(selected.asArray()->begin(), selected.asArray()->end());
    else if (selected.isNumber())
        chosen.push_back(selected);
    for (const Value& n : chosen) {
        // Positions count from 1. With 3 items, 1 to 3 pass and 3 reads items[2], while 0 and 4
        // are skipped. A value that is no number becomes 0 and drops out in the same way.
        const double i = n.isNumber() ? n.asNumber() : 0;
        if (i < 1 || i > static_cast<double>(items.size())) continue;
        const Value& item = items[static_cast<size_t>(i) - 1];
        // The position in the list is not the record number, because listRows may leave rows out:
        // if record 2 of 3 was left out, position 2 stands for record 3. The number is therefore
        // read from the item itself.
        if (item.isArray() && item.asArray()->size() > 1)
            records.push_back(static_cast<uint32_t>((*item.asArray())[1].asNumber()));
    }
    return records;
}

// The choice dialog's caption and the closing box of an import.
struct ImportEnd {
    // Each number and the text after it go to resString together. Members are filled by position
    // in brace lists, so the order choice, caption, text must be kept.
    int choiceId;
    const char* choice;
    int captionId;
    const char* caption;
    int textId;
    const char* text;
};
// The rows of a source table in record order as choice items {text, record number}; a row
// whose text is none is left out.
core::Array listRows(const std::string& table, const std::string& file,
                     const std::function<std::optional<std::string>(data::BufferServer&)>& text) {
    // A source table that cannot be opened gives an empty list. No position can then pass the
    // range check in chooseRecords, and the import ends with FALSE.
    core::Array items;
    if (auto source = data::openSourceTable(table, file)) {
        source->setOrder(Value(0));
        // The callback gets the table itself, standing on the current row. It may read fields but
        // must not move the position, since recNo() and skip() go on from there. An empty text
        // still lists the row; only nullopt leaves it out.
        for (source->goTop(); !source->eof(); source->skip())
            if (const auto t = text(*source))
                items.push_back(
                    Value::array({Value(*t), Value(static_cast<double>(source->recNo()))}));
        source->close();
    }
    return items;
}

// The end of an import: the choice, the copy of the chosen rows under the busy pointer and
// the closing box (with its beep). FALSE when nothing was chosen or the copy failed (its box has
// said why; no closing box then), else NIL.
Value chooseAndCopy(AppShellWindow& owner, const core::Array& items, bool multi,
                    const ImportEnd& end,
                    const std::function<core::Written(const std::vector<uint32_t>&)>& copy) {
    const std::vector<uint32_t> chosen =
        chooseRecords(owner, items, multi, core::resString(end.choiceId, end.choice));
    // Leaving here guarantees the copy function at least one record number, which is why the
    // single-choice imports may call chosen.front() without a test.
    if (chosen.empty()) return Value(false);
    owner.setPointer(gui::POINTER_HOURGLASS);
    const bool copied = copy(chosen);
    // The arrow comes back before the outcome is looked at, so success and failure both leave the
    // normal pointer, and the closing box does not appear under the hourglass.
    owner.setPointer(gui::POINTER_ARROW);
    if (!copied) return Value(false);
    core::msgBox(Value(owner.shared_from_this()),
                 Value(core::resString(end.captionId, end.caption)),
                 Value(core::resString(end.textId, end.text)));
    return {};
}

// Erases the work folder of a backup import with everything in it.
struct WorkFolder {
    std::string path;  // with a trailing separator; "" when it could not be made
    WorkFolder() { path = os::createPrivateFolder("POSImport-"); }
    // Runs on every way out of the scope, an exception included. Whatever reads the unpacked files
    // must be finished by then.
    ~WorkFolder() {
        if (!path.empty()) os::removeTree(path);
    }
};

// One member of the catalogue family.
enum class CatalogueText { ArbAb, Beschr, SchutzA };
struct CatalogueImport {
    // Serves three purposes: the name catalogueMember searches for, the table opened for the list,
    // and the table the rows are copied into.
    const char* table;
    const char* keyField;  // null: the table has no key number
    // The entry in section "Importieren" of oAppIni that holds the folder last used for this
    // table.
    const char* iniKey;
    // All of these must be in the import folder; chooseImportFolder refuses it if one is missing.
    std::vector<std::string> files;
    // Selects how catalogueItemText builds the line, since the members differ in their text field
    // and in what stands before it.
    CatalogueText text;
    ImportEnd end;
};

// The reference points into a static table and stays valid for the whole run, so the caller's
// lambdas can hold on to it. The name is compared with regard to letter case.
const CatalogueImport& catalogueMember(const std::string& table) {
    static const CatalogueImport members[] = {
        {"ARBAB",
         "ARBABNR",
         "ArbAbImportPath",
         {"ARBAB.DBF", "ARBAB.FPT"},
         CatalogueText::ArbAb,
         {1294, "Auswahl Arbeitsabschnitt", 1295, "Import Arbeitsabschnitt", 1296,
          "Import Arbeitsabschnitt wurde abgeschlossen!"}},
        {"ALLGEF",
         "ALLGEFNR",
         "AllGefImportPath",
         {"AllGef.DBF", "AllGef.FPT"},
         CatalogueText::Beschr,
         {1277, "Auswahl Allgemeine Gefahren", 1312, "Import Allgemeine Gefahren", 1310,
          "Der Import der allgemeinen Gefahren wurde abgeschlossen!"}},
        {"GEFAHR",
         nullptr,
         "GefahrImportPath",
         {"Gefahr.DBF", "Gefahr.FPT"},
         CatalogueText::Beschr,
         {1282, "Auswahl Gefahren", 1313, "Import Gefahren", 1311,
          "Der Import der Gefahren wurde abgeschlossen!"}},
        {"SCHUTZA",
         "SCHUTZANR",
         "SchutzAImportPath",
         {"SchutzA.DBF", "SchutzA.FPT"},
         CatalogueText::SchutzA,
         {1372, "Schutz-Ausrüstung wählen", 1371, "Schutzausrüstungen importieren", 1370,
          "Der Import der Schutzausrüstungen wurde abgeschlossen!"}},
    };
    for (const CatalogueImport& m : members)
        if (table == m.table) return m;
    // A name that is not in the table gets the first member, ARBAB, so the caller has no failure
    // to test for.
    return members[0];
}

// The display text of a catalogue row in the choice list.
std::string catalogueItemText(const CatalogueImport& m, data::BufferServer& row,
                              const std::string& language) {
    // Protective equipment has no system mark.
    const std::string system =
        m.text != CatalogueText::SchutzA && row.fieldGet(Value("SYSTEM")).asLogical() ? "[S]\t"
                                                                                      : "\t";
    // A category that is no string leaves " ()" at the end of the line.
    const std::string kat = " (" + textOf(row.fieldGet(Value("FIRMKAT"))) + ")";
    switch (m.text) {
        case CatalogueText::ArbAb: {
            const Value pos = row.fieldGet(Value("POSNR"));
            // The language letter completes the field name, so "D" reads ARBABD and "I" reads
            // ARBABI. A POSNR that is no number is shown as 0.
            return system + appstate::adjustNumber(pos.isNumber() ? pos.asNumber() : 0, 7) + " " +
                   core::rTrim(textOf(row.fieldGet(Value("ARBAB" + language)))) + kat;
        }
        case CatalogueText::Beschr:
            return system + core::rTrim(textOf(row.fieldGet(Value("BESCHR" + language)))) + kat;
        case CatalogueText::SchutzA:
            // This line starts directly with the text: the mark and its tab, which the other two
            // kinds put in front, are not used. The text is taken up to the carriage return.
            return core::strUntil(core::rTrim(textOf(row.fieldGet(Value("SCHUTZA" + language)))),
                                  "\r") +
                   kat;
    }
    return {};
}

// The plan tables that must all be present, passed as the needed list of chooseImportFolder by
// both the plan import and the first version's import.
const std::vector<std::string>& planImportFiles() {
    static const std::vector<std::string> files = {"POS.DBF", "POSALLG.DBF", "POSPERS.DBF"};
    return files;
}

// One of these is enough, as they go in as the oneOf list: a folder with POSSUB.DBF but no
// POSARB.DBF is accepted, a folder with neither is refused.
const std::vector<std::string>& planImportRowFiles() {
    static const std::vector<std::string> files = {"POSARB.DBF", "POSSUB.DBF"};
    return files;
}

// Only proposes where the folder dialog starts. Without the INI file, or without the entry in it,
// the result is "" and the dialog starts with no proposal.
std::string firstVersionStartFolder() {
    const std::string file = os::findFileCaseInsensitive(os::windowsPath(), "Kerbato.INI");
    if (file.empty()) return {};
    return files::IniFileSpec(file).getString("Directory", "Database", "");
}

}  // namespace

// An entry in oSysIni goes before the built-in constant, which applies when the entry is absent or
// no such INI object exists.
std::string importPassword() {
    files::IniFileSpec* ini = appstate::appState().oSysIni.get();
    const std::string fallback = kImportPassword;
    return ini ? ini->getString("General", "ImportPassword", fallback) : fallback;
}

// TRUE only when the password dialog ended with result 1. A dialog that cannot be made, or is not
// a DialogWindow, counts as a refusal, so the import stays locked.
bool AppShellWindow::importLock() {
    core::ObjectPtr dialog = makeOwned(*this, "PASSWORTDIALOG");
    auto* window = dynamic_cast<gui::DialogWindow*>(dialog.get());
    if (!window) return false;
    window->show(gui::SHOW_CENTERED);
    return window->result() == 1;
}

// Takes the folder from the argument or else from the dialog, refuses the current data folder,
// then checks the files. The result is the resolved folder with its separator. A cancel and a
// refusal both give "", and a refusal has already shown its box, so callers only test for empty
// and add no message.
std::string AppShellWindow::chooseImportFolder(const Value& folderArg, const char* iniKey,
                                               const std::vector<std::string>& needed,
                                               const std::vector<std::string>& oneOf,
                                               const std::string& dialogCaption,
                                               const std::string& startFolder) {
    std::string folder = textOf(folderArg);
    if (folder.empty()) {
        // A key with an INI object takes the start from the remembered path and ignores
        // startFolder. The first version's import passes no key, and so its dialog starts at
        // startFolder.
        const std::string start = iniKey && app_.oAppIni
                                      ? app_.oAppIni->getString("Importieren", iniKey, "")
                                      : startFolder;
        folder = gui::folderDialog(this, dialogCaption, start);
        if (folder.empty()) return {};
    }
    folder = withSeparator(folder);
    // The data folder is refused however it is named: in other letter case, through a link.
    const std::string resolved = canonicalFolder(folder);
    const std::string dataFolder = canonicalFolder(app_.cDataPath);
    // The comparison by name also works when a folder cannot be resolved. The second one needs the
    // test for empty: two folders that do not exist both resolve to "" and would otherwise count
    // as the same.
    if (core::upperAnsi(folder) == core::upperAnsi(withSeparator(app_.cDataPath)) ||
        (!resolved.empty() && resolved == dataFolder)) {
        core::errBox(
            Value(shared_from_this()),
            Value(core::resString(1276, "Kann nicht aus der aktuellen Datenbank importieren!")));
        return {};
    }
    // A folder that could not be resolved counts as incomplete from the start and gets the same
    // box as one with missing files, whatever the searches below find.
    bool complete = !resolved.empty();
    for (const std::string& file : needed)
        complete = complete && !os::findFileCaseInsensitive(resolved, file).empty();
    // An empty oneOf list sets no condition. Otherwise a single hit is enough.
    bool anyOf = oneOf.empty();
    for (const std::string& file : oneOf)
        anyOf = anyOf || !os::findFileCaseInsensitive(resolved, file).empty();
    if (!complete || !anyOf) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(
                         1272, "Die Import-Datenbanken sind nicht vollständig vorhanden!")));
        return {};
    }
    // Written only after all checks, so a refused folder does not replace the remembered one. The
    // INI keeps the path as it was chosen, while the caller works with the resolved one.
    if (iniKey && app_.oAppIni) app_.oAppIni->writeString("Importieren", iniKey, folder);
    return resolved;
}

Value AppShellWindow::baustellenImportieren(const Value& folderArg) {
    // The password is asked only if neither the system version nor the permission for plan imports
    // applies. A refusal returns NIL; a missing folder or choice further down returns FALSE.
    if (!app_.isSystemVersion() && !app_.lBaustellenImportZulassen && !importLock()) return {};
    // Type "E" with plan imports allowed lists only the plans of the own firm, of no firm and
    // the system plans.
    const bool ownFirmOnly = app_.isEinzelVersion() && app_.lBaustellenImportZulassen;
    // Stays 0 if FIRMA cannot be opened, is empty or has no number. The filter below then passes
    // only system plans and plans with firm number 0.
    double ownFirm = 0;
    if (ownFirmOnly) {
        if (auto firma =
                data::openSourceTable("FIRMA", data::tableFileIn(app_.cDataPath, "FIRMA"))) {
            firma->goTop();
            // The own firm is the first row of FIRMA in the current data folder, not in the import
            // folder. The value counts only if eof() shows that there was a row.
            const Value nr = firma->fieldGet(Value("FIRMENNR"));
            ownFirm = !firma->eof() && nr.isNumber() ? nr.asNumber() : 0;
            firma->close();
        }
    }
    const std::string folder = chooseImportFolder(
        folderArg, "BaustellenImportierenPath", planImportFiles(), planImportRowFiles(),
        core::resString(1275, "Import-Verzeichnis wählen"));
    if (folder.empty()) return Value(false);

    const core::Array items =
        listRows("POS", data::tableFileIn(folder, "POS"),
                 [&](data::BufferServer& pos) -> std::optional<std::string> {
                     const Value firm = pos.fieldGet(Value("FIRMENNR"));
                     const double nr = firm.isNumber() ? firm.asNumber() : 0;
                     // With own firm 5, plans of firm 5 and firm 0 are listed, and one of firm 7
                     // only if its SYSTEM field is set. A FIRMENNR that is no number counts as 0,
                     // thus as no firm.
                     if (ownFirmOnly && !pos.fieldGet(Value("SYSTEM")).asLogical() && nr != 0 &&
                         nr != ownFirm)
                         return std::nullopt;
                     return textOf(pos.fieldGet(Value("BBESCHR")));
                 });
    return chooseAndCopy(*this, items, false,
                         {1271, "Auswahl Sicherheitsplan", 1273, "Import Sicherheitsplan", 1274,
                          "Import Sicherheitsplan abgeschlossen!"},
                         [&](const std::vector<uint32_t>& chosen) {
                             // The record number was read from POS in this same folder and means
                             // nothing for another file, so list and copy must use one folder. A
                             // count of 0 is reported as a failed copy.
                             return data::importPlan(folder, chosen.front()) > 0;
                         });
}

// The members are file names separated by spaces, and the import function receives the folder they
// were unpacked into. Its outcome does not reach the caller: the result is NIL after a cancel, a
// failed unpacking or an import, and FALSE only when loadCPPlusDll fails.
Value AppShellWindow::importFromBackup(const std::string& members,
                                       const std::function<void(const std::string&)>& import) {
    gui::FileDialogRequest request;
    request.owner = this;
    request.caption = core::resString(1325, "Sicherungsdatei wählen");
    request.filters = {{"ZIP", "*.zip;*.ZIP"}};
    const std::string archivePath = gui::openFileDialog(request);
    if (archivePath.empty()) return {};
    if (!loadCPPlusDll()) return Value(false);
    setPointer(gui::POINTER_HOURGLASS);
    {
        // A fresh private folder of this user's temporary folder, removed again at the end.
        WorkFolder work;
        // Declared after the work folder and therefore destroyed before it, so the archive object
        // is gone when the folder is erased.
        zip::ZipClass archive(shared_from_this(), archivePath);
        archive.destPath(work.path);
        archive.overwrite(true);
        archive.include(members);
        // Without a work folder there is no destination, so unzip() is not even tried and the
        // error box follows.
        if (!work.path.empty() && archive.unzip()) {
            // The import opens dialogs of its own, so the hourglass must end first. It has to
            // finish inside this block, because the unpacked files go with the work folder at its
            // end.
            setPointer(gui::POINTER_ARROW);
            import(work.path);
        } else {
            core::errBox(Value(shared_from_this()), Value(unpackFailureText(archive)));
        }
    }
    setPointer(gui::POINTER_ARROW);
    return {};
}

// The list covers every table chooseImportFolder demands for a plan, together with memo files. The
// folder is handed over as the argument, so no folder dialog appears; the password, where needed,
// is asked only after unpacking.
Value AppShellWindow::baustellenImportierenSicherung() {
    return importFromBackup(
        "POS.DBF POS.FPT POSARB.DBF POSARB.FPT POSALLG.DBF POSALLG.FPT POSPERS.DBF POSSUB.DBF "
        "POSSUB.FPT",
        [this](const std::string& folder) { baustellenImportieren(Value(folder)); });
}

// The common path of the four catalogue tables; they differ only in their entry of
// catalogueMember. The permission for plan imports does not count here: outside the system version
// the password is always asked.
Value AppShellWindow::catalogueImport(const std::string& table, const Value& folderArg) {
    if (!app_.isSystemVersion() && !importLock()) return {};
    const CatalogueImport& m = catalogueMember(table);
    const std::string folder = chooseImportFolder(
        folderArg, m.iniKey, m.files, {}, core::resString(1275, "Import-Verzeichnis wählen"));
    if (folder.empty()) return Value(false);
    // The same file is listed and later copied from, which keeps the chosen record numbers valid.
    const std::string file = data::tableFileIn(folder, m.table);
    const std::string language = app_.isItalian() ? "I" : "D";
    const core::Array items =
        listRows(m.table, file, [&](data::BufferServer& row) -> std::optional<std::string> {
            return catalogueItemText(m, row, language);
        });
    // Several rows may be chosen here, unlike in the plan and contractor imports, and all of their
    // record numbers go to importRows in one call.
    return chooseAndCopy(*this, items, true, m.end, [&](const std::vector<uint32_t>& chosen) {
        // Waiting events are handled once before the copy and again whenever importRows calls
        // back, so the program keeps responding during a long copy.
        core::services().processEvents();
        return data::importRows(m.table, file, chosen, m.keyField,
                                [] { core::services().processEvents(); }) > 0;
    });
}

Value AppShellWindow::arbAbImport(const Value& folder) {
    return catalogueImport("ARBAB", folder);
}
// The NIL argument is read as an empty folder, so the folder dialog is shown.
Value AppShellWindow::allGefImport() {
    return catalogueImport("ALLGEF", Value());
}
Value AppShellWindow::gefahrImport() {
    return catalogueImport("GEFAHR", Value());
}
Value AppShellWindow::psaImportieren(const Value& folder) {
    return catalogueImport("SCHUTZA", folder);
}

// Both files are needed: the ARBAB entry of catalogueMember lists them, and a backup lacking one
// is refused by chooseImportFolder.
Value AppShellWindow::arbAbImportSicherung() {
    return importFromBackup("ARBAB.DBF ARBAB.FPT",
                            [this](const std::string& folder) { arbAbImport(Value(folder)); });
}

Value AppShellWindow::auftragnehmerImportieren() {
    // In this version the call ends without a box or a password question.
    if (app_.isEinzelVersion()) return {};
    if (!app_.isSystemVersion() && !importLock()) return {};
    const std::string folder =
        chooseImportFolder(Value(), "AuftragnehmerImportierenPath", {"FIRMA.DBF"}, {},
                           core::resString(1275, "Import-Verzeichnis wählen"));
    if (folder.empty()) return Value(false);
    const core::Array items = listRows("FIRMA", data::tableFileIn(folder, "FIRMA"),
                                       [](data::BufferServer& firma) -> std::optional<std::string> {
                                           return textOf(firma.fieldGet(Value("FNAME")));
                                       });
    return chooseAndCopy(*this, items, false,
                         {1321, "Auswahl Auftragnehmer", 1322, "Import Auftragnehmer", 1323,
                          "Import Auftragnehmer abgeschlossen!"},
                         [&](const std::vector<uint32_t>& chosen) {
                             // One contractor per run, identified by its record number in the
                             // FIRMA table of the chosen folder.
                             return data::importContractor(folder, chosen.front()) > 0;
                         });
}

Value AppShellWindow::datenKerbato1Importieren() {
    const std::string caption = core::resString(1579, "Daten von Kerbato v1 importieren");
    const std::string question =
        core::resString(1583,
                        "Achtung: die Daten sollten nur ein einziges Mal importiert werden!") +
        "\r\n\r\n" + core::resString(1585, "Import wirklich durchführen?");
    // Asked before the folder dialog; any answer but yes ends the import with nothing read or
    // changed.
    if (!core::noYesBox(shared_from_this(), caption, question)) return Value(false);
    // The null key means that this path is neither read from nor written to the "Importieren"
    // section.
    const std::string folder = chooseImportFolder(
        Value(), nullptr, planImportFiles(), planImportRowFiles(),
        core::resString(1584, "Datenverzeichnis Kerbato v1 wählen"), firstVersionStartFolder());
    if (folder.empty()) return Value(false);

    // Needs an entry for every table name importFirstVersion reports, because at() throws for a
    // missing one. A table added there must be added here too.
    const std::map<std::string, std::pair<int, const char*>> captions = {
        {"ARBAB", {1048, "Arbeitsabschnitte"}},  {"FIRMA", {1056, "Auftragnehmer"}},
        {"GEFAHR", {1290, "Gefahren"}},          {"PERSONEN", {1169, "Mitarbeiter"}},
        {"SUBUNTER", {1226, "Subunternehmen"}},  {"VERSCH", {1250, "Verschiedenes"}},
        {"POS", {1292, "Sicherheits-Pläne"}},    {"POSALLG", {1036, "Allgemeine Gefahren"}},
        {"POSARB", {1048, "Arbeitsabschnitte"}}, {"POSPERS", {1169, "Mitarbeiter"}},
        {"POSSUB", {1226, "Subunternehmen"}}};
    std::unique_ptr<core::WaitBox> box =
        core::services().openWaitBox(shared_from_this(), caption, caption);
    const int64_t count = data::importFirstVersion(
        folder, !app_.isEinzelVersion(), [&](const std::string& table, bool planRows) {
            const auto& [id, text] = captions.at(table);
            std::string name = core::resString(id, text);
            // Catalogue and plan tables share captions, for example ARBAB and POSARB. The addition
            // tells them apart: "Arbeitsabschnitte" becomes "Arbeitsabschnitte Sicherheits-Pläne".
            if (planRows) name += " " + core::resString(1292, "Sicherheits-Pläne");
            // The wait box may be absent; the import then runs without showing its progress.
            if (box) box->setText(core::parmSubst(core::resString(1586, "Übernehmen %1..."), name));
        });
    if (box) box->close();
    // The number of rows is shown whatever it is, 0 included. It passes through a double, which is
    // exact for whole numbers up to 2^53.
    core::msgBox(Value(shared_from_this()), Value(caption),
                 Value(core::parmSubst(core::resString(1587, "%1 Datensätze wurden übernommen!"),
                                       Value(static_cast<double>(count)))));
    return {};
}

}  // namespace kb::shell
