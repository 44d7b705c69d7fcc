// The shell's maintenance commands: backup and restore of the data folder, the table check,
// the table import, the printer settings, scripts and old library files.
#include <cstdlib>
#include <filesystem>

#include "appstate/RuntimeLibraries.h"
#include "data/DataFolderRestore.h"
#include "data/DictDbServer.h"
#include "files/IniFileSpec.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/StdDialogs.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/zip/ZipClass.h"
#include "ui/framework/GeneralShellWindow.h"

namespace kb::ui {

using core::Value;

namespace {

// A DBFPATH that is unset or no string reads as empty; checkDbf takes that as a reason to check
// nothing.
std::string dataFolder() {
    const Value v = core::getGlobal(core::Symbol("DBFPATH"));
    return v.isString() ? v.asString() : std::string();
}

// The quotes keep a path with blanks together as one entry in the blank-separated file lists given
// to the archive.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

bool hasName(const std::vector<std::string>& names, const std::string& name) {
    // Both sides are compared in upper case, so a listing entry "abc.fpt" satisfies a search for
    // "ABC.FPT".
    const std::string upper = core::asciiUpper(name);
    for (const std::string& n : names)
        if (core::asciiUpper(n) == upper) return true;
    return false;
}

// A missing argument and one of another type both come back empty, so callers test empty() to see
// whether something usable was passed.
std::string argString(core::Args args, size_t i) {
    return i < args.size() && args[i].isString() ? args[i].asString() : std::string();
}

// A logical argument, or the default when it is none.
bool argLogical(core::Args args, size_t i, bool def) {
    // Only a real logical value overrides the default. restoreDb depends on this: its warning and
    // its reorganisation are on unless the caller passes an explicit false.
    return i < args.size() && args[i].isLogical() ? args[i].asLogical() : def;
}

std::vector<std::string> tableNames(const std::vector<data::ServerInfoPtr>& servers) {
    // Null entries are left out, so a position in this list need not be the same position in the
    // server list.
    std::vector<std::string> names;
    for (const auto& s : servers)
        if (s) names.push_back(s->name);
    return names;
}

// The busy and the arrow pointer, and the wait box, for the length of a scope: also when a
// run-time error leaves it early.
class BusyScope {
  public:
    // The window is held by reference and asked for shared_from_this, so it must be owned by a
    // shared pointer and must outlive the scope.
    BusyScope(gui::Window& w, const std::string& caption, const std::string& text) : w_(w) {
        w_.setPointer(gui::POINTER_HOURGLASS);
        box_ = core::services().openWaitBox(w_.shared_from_this(), caption, text);
    }
    ~BusyScope() {
        close();
        w_.setPointer(gui::POINTER_ARROW);
    }
    // May be called more than once: the reset leaves nothing for a second call, such as the
    // destructor's after an explicit close.
    void close() {
        if (box_) box_->close();
        box_.reset();
    }
    core::WaitBox* box() const { return box_.get(); }

  private:
    gui::Window& w_;
    std::unique_ptr<core::WaitBox> box_;
};

// Where the user's last backup went (per-user INI), so that a restore looks there first.
constexpr const char* kBackupSection = "Datensicherung";

void rememberBackup(const std::string& path) {
    files::IniFileSpec* ini = files::userIniFile().get();
    // Without a user INI the place is simply not remembered; the backup still counts as
    // successful.
    if (!ini) return;
    const std::filesystem::path p(path);
    // The path "/a/b/x.zip" is stored as folder "/a/b/" and file "x.zip". archiveDialog reads the
    // same two keys, so a change of a key name has to be made in both places.
    ini->writeString(kBackupSection, "Ordner", os::withTrailingSeparator(p.parent_path().string()));
    ini->writeString(kBackupSection, "Datei", p.filename().string());
}

// The folder and the file name of an archive, for the boxes that say which one was used.
std::string archivePlace(int id, const char* text, const std::string& file,
                         const std::string& folder) {
    return core::parmSubst(core::resString(id, text), file, folder);
}

// The leading blank separates the option from those already set, because callers append the result
// to archive.options(). An empty password adds nothing.
std::string passwordOption(const std::string& password) {
    return password.empty() ? std::string() : " -s" + quoted(password);
}

// The chosen item numbers of the array choice dialog (created by name); none when it was
// cancelled or is not there.
std::optional<Value> runChoice(gui::Window& owner, const core::Array& items, const Value& preset,
                               bool multi, const std::string& caption) {
    // The order is the one the dialog's constructor is called with: owner, items, preselection,
    // multiple choice. The class is looked up by name at run time, which is why its absence is
    // handled as an ordinary case below.
    const std::vector<Value> args{Value(owner.shared_from_this()), Value::array(items), preset,
                                  Value(multi)};
    core::ObjectPtr dlg =
        core::ClassRegistry::instance().create(core::Symbol("CHOICEDIALOG"), args);
    if (!dlg) {
        core::services().debugOutput("CHOICEDIALOG is not available");
        return std::nullopt;
    }
    dlg->send("CAPTION", {Value(caption)});
    Value result = dlg->send("SHOW", {Value(3)});
    // SHOW need not return a number; in that case the dialog is asked for its RESULT instead. Only
    // the number 1 counts as a confirmed choice, and anything else leaves the answer empty.
    if (!result.isNumber()) result = dlg->sendIfDefined("RESULT");
    std::optional<Value> chosen;
    if (result.isNumber() && result.asNumber() == 1) chosen = dlg->send("SELECTED");
    // Sent after a cancelled dialog too, and only once the selection has been read.
    dlg->sendIfDefined("CLEANUP");
    return chosen;
}

}  // namespace

// ---- pure functions ----

std::string collapseSeparators(std::string path) {
    // Each pass removes one slash and searches again from the start, so longer runs collapse as
    // well: "a///b" becomes "a//b" and then "a/b". A double slash at the very beginning is
    // shortened too, and backslashes are left alone.
    for (size_t i; (i = path.find("//")) != std::string::npos;) path.erase(i, 1);
    return path;
}

// The folder is put directly in front of each name, so it must already end in a separator. With
// folder "/d/", table "A" and a listing that has "a.fpt", the list holds the four settings
// patterns followed by "/d/A.DBF" and "/d/A.FPT".
std::string backupIncludeList(const std::string& folder, const std::vector<std::string>& dataFiles,
                              const std::string& errorLog, const std::vector<std::string>& tables,
                              bool settingsOnly, const std::string& extra) {
    std::vector<std::string> entries;
    if (!errorLog.empty()) entries.push_back(quoted(errorLog));
    for (const char* pattern : {"*.INI", "*.VOR", "*.BRW", "*.ACL"})
        entries.push_back(quoted(folder + pattern));
    if (!settingsOnly) {
        // No table names means all tables, by wildcard. saveArchive uses this for the safety copy,
        // and a shell without any servers gets the same effect.
        if (tables.empty()) {
            entries.push_back(quoted(folder + "*.DBF"));
            entries.push_back(quoted(folder + "*.FPT"));
        }
        for (const std::string& t : tables) {
            entries.push_back(quoted(folder + t + ".DBF"));
            // The memo file is named only when the folder listing contains it, since not every
            // table has one.
            if (hasName(dataFiles, t + ".FPT")) entries.push_back(quoted(folder + t + ".FPT"));
        }
    }
    // Text that already begins with a quote is taken over unchanged, so a caller can pass several
    // quoted entries at once. Anything else is treated as one single name.
    if (!extra.empty()) entries.push_back(extra.front() == '"' ? extra : quoted(extra));
    std::string list;
    for (const std::string& e : entries) list += (list.empty() ? "" : " ") + e;
    return core::allTrim(list);
}

std::string backupErrorLog(const std::string& dataFolder, const std::string& programFolder) {
    // The program writes its log into the program folder; one in the data folder comes first.
    std::string log = os::findFileCaseInsensitive(dataFolder, "RTERROR.LOG");
    // When neither folder has the log the result is empty, and backupIncludeList then adds no
    // entry for it.
    if (log.empty()) log = os::findFileCaseInsensitive(programFolder, "RTERROR.LOG");
    return log;
}

// Tables "A" and "B" give "A.DBF" "A.FPT" "B.DBF" "B.FPT", each in quotes. The memo names are
// listed without knowing whether the archive has them. Unlike in backupIncludeList, an empty table
// list is not widened to a wildcard; only allFiles does that.
std::string restoreExtractList(const std::vector<std::string>& tables, bool allFiles) {
    if (allFiles) return "*.DBF *.FPT *.DBT";
    std::string list;
    for (const std::string& t : tables)
        list += (list.empty() ? "" : " ") + quoted(t + ".DBF") + " " + quoted(t + ".FPT");
    return list;
}

std::string proposedTableName(const std::string& sourceFile) {
    // Both kinds of separator are accepted, and the name ends at its first dot:
    // "C:\data\abc.old.dbf" gives "abc". A name without a dot is returned whole.
    const size_t slash = sourceFile.find_last_of("/\\");
    std::string name = slash == std::string::npos ? sourceFile : sourceFile.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

// ---- backup and restore ----

std::string GeneralShellWindow::archiveDialog(bool save, const std::string& caption) {
    gui::FileDialogRequest r;
    r.owner = this;
    r.caption = caption;
    // These are the shell's own defaults; a save keeps them, while a restore may replace them
    // below.
    r.startName = cBackupFile_;
    r.startFolder = cBackupPath_;
    // A restore starts where the user's last backup went.
    if (files::IniFileSpec* ini = files::userIniFile().get(); ini && !save) {
        const std::string folder = core::allTrim(ini->getString(kBackupSection, "Ordner", ""));
        const std::string file = core::allTrim(ini->getString(kBackupSection, "Datei", ""));
        // The remembered file name is used only together with its folder, and only while that
        // folder still exists. Otherwise the defaults stay in force as a pair.
        if (!folder.empty() && os::directoryExists(folder)) {
            r.startFolder = folder;
            if (!file.empty()) r.startName = file;
        }
    }
    // An empty result is what the callers take for a cancelled dialog.
    return core::allTrim(save ? gui::saveFileDialog(r) : gui::openFileDialog(r));
}

bool GeneralShellWindow::saveDb(core::Args args) {
    // By position the arguments are path, password, extra entries, settings only and quiet. The
    // last flag is fixed to false, so the safety-copy mode can be reached only from restoreDb.
    return saveArchive(argString(args, 0), argString(args, 1), argString(args, 2),
                       argLogical(args, 3, false), argLogical(args, 4, false), false);
}

// Returns true only after the archive has been written, which restoreDb relies on before it
// touches any data. The quiet flag suppresses just the success message; failures are reported in
// either case, and an empty path still opens the dialog.
bool GeneralShellWindow::saveArchive(const std::string& pathArg, const std::string& password,
                                     const std::string& extra, bool settingsOnly, bool quiet,
                                     bool allTables) {
    if (!loadCPPlusDll()) return false;
    const std::string caption = core::resString(2043, "Datenbanken sichern");
    std::string path = pathArg;
    if (path.empty()) {
        path = archiveDialog(true, caption);
        if (path.empty()) return false;
        core::services().processEvents();
    }
    BusyScope busy(*this, caption, core::resString(2044, "Sichere die Datenbanken..."));
    // The previous archive stays until the new one is complete: the ZIP layer writes beside it
    // and renames over it only after success.
    path = collapseSeparators(path);

    const std::string folder = dataFolder();
    // The listing is needed to find out which tables have a memo file.
    const std::vector<std::string> files = os::listFolder(folder, "*");
    const std::string errorLog = backupErrorLog(folder, os::programPath());
    // The empty vector stands for all tables here, so the safety copy does not depend on which
    // servers the shell happens to know.
    std::string list = backupIncludeList(
        folder, files, errorLog, allTables ? std::vector<std::string>{} : tableNames(aDbServers_),
        settingsOnly, extra);
    // The safety copy holds every file that any restore can replace.
    if (allTables) list += " " + quoted(folder + "*.DBT");

    zip::ZipClass archive(self(), path);
    // Added to the archive's existing options, which would be lost if the password option were
    // assigned alone.
    archive.options(archive.options() + passwordOption(password));
    archive.include(list);
    // Splitting over several disks is switched on only when the target is a removable medium.
    if (archive.removableDisk(path)) archive.spanDisk(true);
    core::services().debugOutput("SAVEDB " + list);
    if (archive.zip()) {
        // The safety copy of a restore is no backup of the user's.
        if (!allTables) rememberBackup(path);
        const std::filesystem::path written(path);
        if (!quiet)
            core::msgBox(
                Value(self()), Value(caption),
                Value(core::resString(2045, "Die Sicherung der Datenbanken ist abgeschlossen") +
                      "\r\n\r\n" +
                      archivePlace(1927, "Datei: %1\r\nOrdner: %2", written.filename().string(),
                                   written.parent_path().string())));
        return true;
    }
    // The technical cause goes to the debug output only. The user sees a general message and then
    // the list of files that were to be packed.
    core::services().debugOutput("SAVEDB failed: " + archive.lastError());
    core::errBox(Value(self()),
                 Value(core::resString(
                     2046, "Bei der Sicherung der Datenbanken ist ein Fehler auftreten!")));
    core::msgBox(Value(self()), Value(core::resString(2047, "Dateien")), Value(list));
    return false;
}

// By position the arguments are archive, destination, password, ask first, reorganise afterwards
// and all files. The order of the steps matters: the open-file check and the safety copy both come
// before anything is replaced, and a failure in either ends the restore with the data unchanged.
bool GeneralShellWindow::restoreDb(core::Args args) {
    if (!loadCPPlusDll()) return false;
    const bool allFiles = argLogical(args, 5, false);
    const std::string notRestored =
        core::resString(2052, "Die Datenbanken wurden nicht von der Sicherung hergestellt!");
    if (argLogical(args, 3, true)) {
        const std::string text =
            core::resString(2049, "Achtung, die bestehenden Datenbanken werden überschrieben!") +
            "\r" + core::resString(2050, "Soll das Zurückspielen fortgesetzt werden?");
        if (!core::yesNoBox(self(), core::resString(2048, "Warnung"), text)) return false;
        core::services().processEvents();
    }
    const std::string caption = core::resString(2051, "Datenbanken zurückspielen");
    std::string path = argString(args, 0);
    // A path that was passed but does not exist leads to the file dialog as well, instead of
    // ending the command.
    if (path.empty() || !os::fileExists(path)) {
        path = archiveDialog(false, caption);
        if (path.empty()) {
            core::errBox(Value(self()), Value(notRestored));
            return false;
        }
    }
    // Tables open in another window or on another workstation are not overwritten.
    const std::vector<std::string> busyFiles = openServers();
    if (!busyFiles.empty()) {
        std::string names;
        for (const std::string& f : busyFiles) names += (names.empty() ? "" : "\r\n") + f;
        core::errBox(Value(self()),
                     Value(core::parmSubst(
                         core::resString(
                             1928,
                             "Die Datenbanken wurden nicht von der Sicherung hergestellt: diese "
                             "Dateien sind an einem anderen Arbeitsplatz oder in einem Fenster "
                             "dieses Programms geöffnet:\r\n%1\r\n\r\nBitte schließen Sie "
                             "hier alle Fenster mit Daten und beenden Sie das Programm an den "
                             "anderen Arbeitsplätzen; spielen Sie die Sicherung dann noch einmal "
                             "ein."),
                         names)));
        return false;
    }
    // The safety copy of the current data, in the private temporary folder of this user.
    const std::string temp = os::privateTempDirectory();
    // Without a configured backup name the copy is called after the program: "/x/app.exe" gives
    // "appDB".
    std::string safetyName = cBackupFile_;
    if (safetyName.empty())
        safetyName = std::filesystem::path(os::programFileName()).stem().string() + "DB";
    // An empty temp would leave a bare file name, relative to whatever folder is current, so it is
    // refused. The flags ask for data as well as settings, for the success message, which tells
    // the user where the copy lies, and for all tables.
    if (temp.empty() || !saveArchive(temp + safetyName, {}, {}, false, false, true)) {
        core::errBox(Value(self()), Value(notRestored));
        return false;
    }

    // Declared outside the block because the steps after it need the result. The block ends the
    // BusyScope, so the wait box is closed before the reorganisation starts.
    bool ok = false;
    {
        BusyScope busy(*this, caption, core::resString(2053, "Spiele die Datenbanken zurück..."));
        std::string destination = argString(args, 1);
        // Without an explicit destination the files go back into the current data folder.
        if (destination.empty()) destination = dataFolder();
        std::string refusal;
        ok = extractArchive(path, os::withTrailingSeparator(destination), argString(args, 2),
                            allFiles, refusal);
        if (ok)
            core::msgBox(
                Value(self()), Value(caption),
                Value(core::resString(2055, "Das Zurückspielen der Datenbanken ist abgeschlossen") +
                      "\r\n\r\n" +
                      archivePlace(1929, "Aus der Datei: %1\r\nIn den Ordner: %2", path,
                                   destination)));
        else
            // A sound archive that is refused says why, not that something went wrong.
            core::errBox(Value(self()),
                         Value(refusal.empty() ? core::resString(2054,
                                                                 "Beim Zurückspielen ist ein "
                                                                 "Fehler aufgetreten!")
                                               : refusal));
    }
    // Depends on the argument alone, so it also runs after a failed extraction; dataRestored is
    // called only after a success.
    if (argLogical(args, 4, true)) reorg();
    if (ok) dataRestored();
    // The BusyScope has already set the arrow; this sets it once more after the two steps above.
    setPointer(gui::POINTER_ARROW);
    return ok;
}

// A false result with an empty refusal means that something went wrong; with a text in refusal the
// archive itself was sound but not accepted. restoreDb chooses its message by that difference.
bool GeneralShellWindow::extractArchive(const std::string& archivePath,
                                        const std::string& destination, const std::string& password,
                                        bool allFiles, std::string& refusal) {
    refusal.clear();
    // Unpacked first into a private staging folder; the tables are then replaced through the
    // data layer's journalled swap under the folder lock.
    const std::string staging = os::createPrivateFolder("restore-");
    // Without a staging folder nothing is unpacked and the destination stays as it was.
    if (staging.empty()) return false;
    zip::ZipClass archive(self(), archivePath);
    archive.destPath(staging);
    // Concerns the staging folder only, since the destination path above points there and not at
    // the data.
    archive.overwrite(true);
    archive.include(restoreExtractList(tableNames(aDbServers_), allFiles));
    archive.options(archive.options() + passwordOption(password));
    bool ok = archive.unzip();
    if (!ok) core::services().debugOutput("RESTOREDB failed: " + archive.lastError());
    // Filled from the unpacking step alone. If placeRestoredFiles fails afterwards, refusal stays
    // empty and the general error text is shown.
    if (!ok && archive.refusedSoundArchive()) refusal = archive.lastError();
    if (ok) ok = data::placeRestoredFiles(destination, staging, self());
    // Reached after a failed unpacking or swap too, so unpacked data does not stay behind.
    os::removeTree(staging);
    return ok;
}

// ---- the table check ----

bool checkListAsksFullCheck(const std::optional<std::string>& text,
                            const std::optional<DictFileFacts>& tables,
                            const std::optional<DictFileFacts>& indext) {
    // Without a list there is nothing to compare with, so the full check is asked for.
    if (!text) return true;
    std::string s;
    // Line feeds are dropped and carriage returns split the text, so CR and CR LF endings read the
    // same. A text with line feeds alone becomes a single piece.
    for (char c : *text)
        if (c != '\n') s += c;
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t cr; (cr = s.find('\r', from)) != std::string::npos; from = cr + 1)
        pieces.push_back(core::rTrim(s.substr(from, cr - from)));
    pieces.push_back(core::rTrim(s.substr(from)));
    // Six values are compared, but more than six pieces are required. Six lines that each end in a
    // carriage return give seven pieces, the last one empty; without the final carriage return
    // there are six, and the answer is no.
    if (pieces.size() <= 6) return false;
    // Three consecutive pieces describe one file: date, time and size, from piece 0 for the first
    // file and from piece 3 for the second. A file whose facts are missing does not count as
    // different.
    auto differs = [&](const std::optional<DictFileFacts>& f, size_t at) {
        return f && (pieces[at] != f->date || pieces[at + 1] != f->time ||
                     pieces[at + 2] != std::to_string(f->size));
    };
    return differs(tables, 0) || differs(indext, 3);
}

bool checkListAsksFullCheck(const std::string& dictFolder) {
    std::string text;
    const std::string list = os::findFileCaseInsensitive(dictFolder, "CHECK.LST");
    // A list that is missing or cannot be read is treated like no list and asks for the full
    // check.
    if (list.empty() || !os::readWholeFile(list, text, os::kTextFileMax)) return true;
    auto facts = [&](const char* name) -> std::optional<DictFileFacts> {
        const std::string f = os::findFileCaseInsensitive(dictFolder, name);
        if (f.empty()) return std::nullopt;
        const std::time_t t = os::fileTime(f);
        std::tm tm{};
        // The facts are compared with the list as text, so the local time zone and the exact
        // format count: eight digits for the date, and hours, minutes and seconds with colons for
        // the time. A change in either would make unchanged files look changed.
        localtime_r(&t, &tm);
        char date[16], time[16];
        std::strftime(date, sizeof date, "%Y%m%d", &tm);
        std::strftime(time, sizeof time, "%H:%M:%S", &tm);
        return DictFileFacts{date, time, static_cast<long long>(os::fileSize(f))};
    };
    return checkListAsksFullCheck(text, facts("TABLES.DBF"), facts("INDEXT.DBF"));
}

// Returns true on every path, even when a table fails its check. The consequence of a failure is
// the reorganisation at the end, not the return value.
bool GeneralShellWindow::checkDbf() {
    auto box =
        core::services().openWaitBox(self(), core::resString(2057, "Überprüfung Datenbanken"),
                                     core::resString(2056, "Überprüfe Datenbank-Konsistenz..."));
    // Closes the box and yields true, so that an early exit can return it directly. The box may be
    // null.
    auto done = [&box] {
        if (box) box->close();
        return true;
    };
    if (aDbServers_.empty() || dataFolder().empty()) return done();
    // The table check takes no quick-check flag: it always checks in full.
    const bool full = checkListAsksFullCheck(data::setDictionaryPath());
    core::services().debugOutput(std::string("CHECKDBF full check: ") + (full ? "yes" : "no"));
    bool failed = false;
    // The loop runs over a copy because events are processed and checks run inside it; code called
    // from there could change the member and invalidate its iterators.
    for (const data::ServerInfoPtr& info : std::vector<data::ServerInfoPtr>(aDbServers_)) {
        if (box) box->setText(info->caption);
        core::services().processEvents();
        // A failure does not stop the loop: the remaining tables are still checked, and the
        // reorganisation runs once for all of them.
        if (!info->check(Value(self()))) failed = true;
    }
    done();
    if (failed) reorg();
    return true;
}

// ---- the table import ----

void GeneralShellWindow::importTabelle(core::Args args) {
    const std::string caption = core::resString(2058, "Tabelle importieren");
    // By position the arguments are source file, target class and index order. A missing or
    // unusable source or target is asked for in a dialog, and cancelling either dialog ends the
    // import without a message.
    std::string source = argString(args, 0);
    if (source.empty() || !os::fileExists(source)) {
        gui::FileDialogRequest r;
        r.owner = this;
        r.caption = caption;
        r.filters = {{"dBase", "*.dbf;*.DBF"}};
        source = gui::openFileDialog(r);
        if (source.empty()) return;
    }
    auto& classes = core::ClassRegistry::instance();
    std::string target = argString(args, 1);
    // The target must be a registered class, because it is created by name further down.
    if (target.empty() || !classes.has(core::Symbol(target))) {
        std::string proposal = proposedTableName(source);
        // A proposal that is no known class is cleared, so that nothing in the list is
        // preselected.
        if (!classes.has(core::Symbol(proposal))) proposal.clear();
        core::Array items;
        // Counts from one, with zero for no preselection: a match at index 2 gives 3. The first
        // match wins.
        int preset = 0;
        for (size_t i = 0; i < aDbServers_.size(); ++i) {
            const auto& s = aDbServers_[i];
            items.push_back(Value(s->caption + " [" + s->name + "]"));
            if (!proposal.empty() && preset == 0 &&
                core::asciiUpper(s->name) == core::asciiUpper(proposal))
                preset = static_cast<int>(i) + 1;
        }
        const std::optional<Value> chosen = runChoice(*this, items, Value(preset), false,
                                                      core::resString(2059, "Ziel-Tabelle wählen"));
        if (!chosen || !chosen->isNumber()) return;
        const int n = static_cast<int>(chosen->asNumber());
        // The choice counts from one like the preset, so it is checked against the list before n -
        // 1 is used as an index.
        if (n < 1 || n > static_cast<int>(aDbServers_.size())) return;
        target = aDbServers_[n - 1]->name;
    }

    int imported = 0;
    auto src = std::make_shared<dbserver::DbServer>(source, true, true);
    // A class that is not a table server gives null here. The copy loop is then skipped and the
    // closing message says that nothing was imported.
    auto dst = std::dynamic_pointer_cast<dbserver::DbServer>(classes.create(core::Symbol(target)));
    if (src->used() && dst && dst->used()) {
        const std::string order = argString(args, 2);
        // The order decides which index is used to look for existing records.
        if (!order.empty()) dst->setOrder(Value(order));
        // With an empty key expression no duplicates are looked for, and every source record is
        // appended.
        const std::string keyExpr = dst->orderInfo(2).asString();
        const int fields = dst->fCount();
        for (src->goTop(); !src->eof(); src->skip()) {
            // A key that the source record cannot give (a field it lacks) finds no duplicate.
            bool keyFault = keyExpr.empty();
            Value key;
            if (!keyFault) {
                // The handler notes the fault and lets the run go on with an empty value. It
                // covers the key evaluation only, because the scope ends with this block.
                core::ErrorHandlerScope keep([&keyFault](core::Error&) {
                    keyFault = true;
                    return Value();
                });
                // The target's key expression is evaluated on the source's fields, so it gives the
                // key that the record would have in the target.
                key = macro::evaluate(keyExpr, &src->context());
            }
            bool replace = false;
            // The key found is compared as text as well, so a hit whose key merely begins like the
            // one sought is not taken for a duplicate.
            if (!keyFault && dst->seek(key) && dst->orderInfo(38).toText() == key.toText()) {
                const std::string text = core::parmSubst(
                    core::resString(2060, "der Satz %1 ist bereits vorhanden. Ersetzen?"),
                    core::allTrim(key.toText()));
                // A no leaves the existing record alone and goes on with the next source record.
                if (!core::yesNoBox(self(), caption, text)) continue;
                replace = true;
            }
            // Written only under the record's lock; a record that cannot be locked is skipped.
            if (replace ? !dst->lockCurrentRecord() : !dst->append(false)) continue;
            // Fields are matched by name, so their order may differ between the tables. Target
            // fields that the source lacks are not touched, and on a replacement they keep their
            // old contents.
            for (int i = 1; i <= fields; ++i) {
                const std::string name = dst->fieldName(i);
                if (src->fieldPos(Value(name)) > 0)
                    dst->fieldPut(Value(i), src->fieldGet(Value(name)));
            }
            // The commit comes before the unlock, while the record is still protected. Only
            // records that were really written are counted.
            const bool written = dst->commit();
            dst->unlock();
            if (written) ++imported;
        }
    }
    src->close();
    if (dst) dst->close();
    core::msgBox(Value(self()), Value(caption),
                 Value(imported > 0 ? core::parmSubst(core::resString(2061, "%1 Sätze importiert"),
                                                      std::to_string(imported))
                                    : core::resString(2062, "Keine Daten importiert")));
}

void GeneralShellWindow::executeScript(core::Args) {
    // No script engine is part of this program: the loader says so and the command ends.
    if (!appstate::loadRtsDll()) return;
}

Value GeneralShellWindow::deleteVpeSettings() {
    // The separator is needed because the file names are appended to this folder when they are
    // erased.
    const std::string folder = os::withTrailingSeparator(os::documentPath());
    const std::vector<std::string> files = os::listFolder(folder, "*.PRS");
    core::Array items;
    for (const std::string& f : files) items.push_back(Value(f));
    const std::optional<Value> chosen = runChoice(
        *this, items, Value(1), true, core::resString(2063, "Löschen Drucker-Einstellungen"));
    // Only a cancelled or unavailable dialog gives false; otherwise the result is an empty value,
    // whether or not a file was erased.
    if (!chosen) return Value(false);
    if (chosen->isArray())
        for (const Value& n : *chosen->asArray()) {
            // The chosen numbers count from one, in the order of the list: 1 stands for files[0].
            // The items and the files must therefore stay in the same order, and numbers outside
            // the list are ignored.
            const int i = static_cast<int>(n.asNumber());
            if (i >= 1 && i <= static_cast<int>(files.size())) os::eraseFile(folder + files[i - 1]);
        }
    return {};
}

int GeneralShellWindow::cleanOldRuntimeFiles() {
    // Library files of older platform versions exist only beside the builds for Windows.
    return 0;
}

}  // namespace kb::ui
