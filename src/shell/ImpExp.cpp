/*
 * Moves system data between the live tables and DBF exchange files in the Export/ and Import/
 * folders below the program folder. An export copies the system rows into new files in a private
 * folder and then copies the finished set into Export/. An import reads a table's file whole,
 * locks and deletes the local system rows and then appends the rows of the file. Plans (POS) take
 * their rows in POSALLG and POSARB along, matched by BAUSTNR. Both directions report through a
 * Run, whose result stays false after the first failure.
 */
#include "shell/ImpExp.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/DataRegistration.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/core/Written.h"
#include "platform/gui/Window.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/rdd/DbfTable.h"
#include "shell/AppShellSupport.h"

namespace kb::shell {

using core::Value;
using data::BufferServer;
using ServerPtr = std::shared_ptr<BufferServer>;

KB_DEFINE_CLASS(ImpExp, core::Object, KB_METHOD(ImpExp, exportFiles),
                KB_METHOD(ImpExp, importFiles), KB_METHOD(ImpExp, createDbFile))

namespace {

// Fields of POS that an export overwrites with empty text after copying the row, so the local
// entries in them do not go into the package. The names are passed to fieldPut as they stand and
// must therefore be fields of POS.
const char* const kBlankedPosFields[] = {
    "AUFGEBER",  "PLZ",        "STR",       "ORT",        "SICHERSPR",  "LEITERSICH", "BEAUFTRSIC",
    "SICHERTEL", "SICHERTEL2", "LEITERTEL", "LEITERTEL2", "BEAUFTRTEL", "BEAUFTRTE2"};

// The program folder with its separator; "" while PRGPATH is not set.
std::string programFolder() {
    // With an empty result exportFolder() and importFolder() would be the bare relative names
    // "Export/" and "Import/", so exportFiles and importFiles test programFolder() before they
    // touch a folder.
    const Value v = core::getGlobal(core::Symbol("PRGPATH"));
    const std::string folder = v.isString() ? core::allTrim(v.asString()) : std::string();
    return folder.empty() ? folder : os::withTrailingSeparator(folder);
}

// A table class by name on its default file, shared.
ServerPtr openTable(const std::string& name, bool readOnly) {
    // The result is null when the created object is not a BufferServer, and a table that did not
    // open shows only in used(); callers therefore test both. The names are found in the registry
    // after the ImpExp constructor has registered the data classes.
    const Value args[] = {Value(), Value(true), Value(readOnly)};
    return std::dynamic_pointer_cast<BufferServer>(
        core::ClassRegistry::instance().create(core::Symbol(name), core::Args(args)));
}

// A field that holds no number reads as 0.
double number(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

// A table without a SYSTEM field counts as system data throughout: callers skip a row only when
// the field exists and is not true. An export then takes every row of such a table, and an import
// replaces every row.
bool hasSystemField(BufferServer& s) {
    return s.DbServer::fieldPos(Value("SYSTEM")) > 0;
}

bool isSystemRow(BufferServer& s) {
    const Value v = s.fieldGet(Value("SYSTEM"));
    return v.isLogical() && v.asLogical();
}

// The record numbers of a plan's rows, in key order (the rows' order BAUSTNR is
// Str(BAUSTNR,10)+Str(POSNR,4)).
std::vector<uint32_t> planRows(BufferServer& rows, double plan) {
    // Only record numbers are gathered, so callers can move, lock or delete afterwards without
    // disturbing this walk through the order.
    std::vector<uint32_t> records;
    if (rows.currentOrder() != "BAUSTNR") rows.setOrder(Value("BAUSTNR"));
    // The plan number as text of width 10 is the front part of the 14-character key, so the seek
    // lands on the plan's first row. The loop may stop at the first other BAUSTNR because the
    // order keeps a plan's rows together; in any other order it would miss rows.
    if (!rows.seek(Value(data::keyText(plan, 10)), true)) return records;
    for (; !rows.eof() && number(rows, "BAUSTNR") == plan; rows.skip(1))
        records.push_back(rows.recNo());
    return records;
}

// The contents of an exchange file, read whole; ok false when it could not be opened or a
// read raised an error.
struct ExchangeFile {
    bool ok = false;
    std::vector<std::string> names;
    std::vector<std::vector<Value>> rows;
    int position(const std::string& name) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }
};

ExchangeFile readExchangeFile(const std::string& path) {
    ExchangeFile f;
    bool failed = false;
    // The handler only records the error, so the loop has to test the flag itself. Rows read up to
    // then stay in the result, but ok remains false and callers must not use them.
    core::ErrorHandlerScope scope([&failed](core::Error&) {
        failed = true;
        return Value(false);
    });
    BufferServer file(Value(path), false, true);
    if (!file.used()) return f;
    const int count = file.fCount();
    for (int i = 1; i <= count; ++i) f.names.push_back(file.fieldName(i));
    for (file.goTop(); !file.eof() && !failed; file.skip(1)) {
        std::vector<Value> row;
        row.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) row.push_back(file.fieldGet(Value(i)));
        f.rows.push_back(std::move(row));
    }
    file.close();
    f.ok = !failed;
    return f;
}

// Splits at the last dot and raises both parts to upper case: "FirmKat.DBF" gives "FIRMKAT" and
// "DBF", while "a.b.dbf" gives "A.B" and "DBF". A name without a dot has an empty extension.
std::string upperBase(const std::string& fileName, std::string* extension) {
    const size_t dot = fileName.rfind('.');
    if (extension)
        *extension = dot == std::string::npos ? "" : core::asciiUpper(fileName.substr(dot + 1));
    return core::asciiUpper(dot == std::string::npos ? fileName : fileName.substr(0, dot));
}

bool inList(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// The state of one export or import: the owner's pointer and boxes, the result.
class ImpExp::Run {
  public:
    // An owner that is not a window, or none at all, leaves window_ null; the pointer is then left
    // alone and only the message boxes use the owner.
    explicit Run(const core::ObjectPtr& owner) : owner_(owner) {
        if (auto* w = dynamic_cast<gui::Window*>(owner.get())) {
            window_ = w;
            w->setPointer(gui::POINTER_HOURGLASS);
        }
    }
    // Restoring the pointer here covers every early return of an export or import. A copy of a Run
    // would restore it too soon, which is why copying is ruled out.
    ~Run() {
        if (window_) window_->setPointer(gui::POINTER_ARROW);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void fail(int id, const char* text, const std::string& a1, const std::string& a2 = {}) {
        failWith(core::parmSubst(core::resString(id, text), a1, a2));
    }
    // Nothing sets ok back to true, so one failure decides the result of the whole run even when
    // later tables succeed.
    void failWith(const std::string& text) {
        ok = false;
        core::errBox(Value(owner_), Value(text));
    }
    const core::ObjectPtr& owner() const { return owner_; }
    bool ok = true;

  private:
    core::ObjectPtr owner_;
    gui::Window* window_ = nullptr;
};

ImpExp::ImpExp(core::ObjectPtr owner) : owner_(std::move(owner)) {
    // openTable creates the tables by class name, so the classes have to be registered before the
    // first export or import.
    data::registerDataClasses();
}

ImpExp::ImpExp(core::Args args)
    : ImpExp(core::argAt(args, 0).isObject() ? core::argAt(args, 0).asObject() : nullptr) {}

// This list decides both what an export writes and which file names an import accepts. A table
// added here takes part in both directions, and without a SYSTEM field it does so with all its
// rows.
const std::vector<std::string>& ImpExp::tableList() {
    static const std::vector<std::string> list = {"FIRMKAT", "INFORM", "SCHUTZA", "GEFAHR",
                                                  "VERSCH",  "ALLGEF", "ARBAB",   "POS"};
    return list;
}

// Loops over plan rows use the position in this list as the index k into rowTables, rowFiles and
// planRecords, so those have to be filled in the same order.
const std::vector<std::string>& ImpExp::planRowTableList() {
    static const std::vector<std::string> list = {"POSALLG", "POSARB"};
    return list;
}

std::string ImpExp::exportFolder() {
    return programFolder() + "Export/";
}
std::string ImpExp::importFolder() {
    return programFolder() + "Import/";
}

// Makes an empty table file with the given structure, replacing a file of that name. A failure
// shows its own message box, so callers in this class only set the result and add no second
// message.
bool ImpExp::createDbFile(const std::string& file, const Value& structure) {
    os::RetryOptions once;
    once.attempts = 1;
    if (os::fileExists(file)) os::eraseFile(file, once);
    bool failed = false;
    bool created = false;
    {
        // The handler ends with this block, before the message box below is shown. An error raised
        // while creating counts as failure even if create returned true.
        core::ErrorHandlerScope scope([&failed](core::Error&) {
            failed = true;
            return Value(false);
        });
        created = dbserver::DbServer::create(file, structure);
    }
    if (created && !failed) return true;
    core::errBox(
        Value(owner_),
        Value(core::parmSubst(core::resString(1157, "Kann Tabelle %1 nicht erstellen!"), file)));
    return false;
}

bool ImpExp::exportFiles() {
    // Emptied first, so that after a failed export no file names of an earlier one remain.
    exported_.clear();
    Run run(owner_);
    if (programFolder().empty()) {
        run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", "Export/");
        return false;
    }
    // Anyone who can write the shared program folder could put a link there: "Export/" is
    // opened once, without following a link, and emptied and written relative to that. The
    // tables are made in a folder of this user alone and copied in when complete.
    const std::string target = exportFolder();
    os::OpenFolder exportDir;
    if (!exportDir.open(target, true) || !exportDir.empty()) {
        run.failWith(folderRefusedText(
            target, errno,
            core::parmSubst(core::resString(1944, "In die Datei %1 kann nicht geschrieben werden!"),
                            target)));
        return false;
    }
    const std::string folder = os::createPrivateFolder("Export-");
    if (folder.empty()) {
        run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!",
                 os::privateTempDirectory());
        return false;
    }
    // Full paths in the private folder, gathered by exportTables. They are copied only when it
    // returned true, so an export that fails while the tables are written puts no file into
    // Export/.
    std::vector<std::string> files;
    const bool made = exportTables(run, folder, files);
    for (const std::string& file : made ? files : std::vector<std::string>{}) {
        // The paths were built as folder plus name, so cutting off the length of folder leaves the
        // bare name, such as "POS.DBF".
        const std::string name = file.substr(folder.size());
        if (!exportDir.copyIn(file, name)) {
            run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", target + name);
            break;
        }
        exported_.push_back(target + name);
    }
    // The private folder goes after success and failure alike. If a copy failed halfway, files
    // already copied stay in Export/, but the list of exported files is cleared.
    os::removeTree(folder);
    if (!run.ok) exported_.clear();
    return made && run.ok;
}

// Writes the package into folder and lists its files. The live tables are opened read-only; the
// new files take their structure from dbStruct(), which is what lets writeRow copy fields by
// position. An error raised inside the protected block makes the result false, as does any failure
// noted in the run.
bool ImpExp::exportTables(Run& run, const std::string& folder, std::vector<std::string>& files) {
    // The files the package will hold: each table file made here, with its memo file.
    auto made = [&files](const std::string& file) {
        files.push_back(file);
        const std::string memo = rdd::DbfTable::memoPathFor(file);
        if (os::fileExists(memo)) files.push_back(memo);
    };
    const bool completed = core::protect([&] {
        // The plan-row files first, empty; each plan's rows follow it.
        std::vector<ServerPtr> rowTables;
        // Opened only when the loop reaches POS, and finished after the loop, because each
        // exported plan adds its rows to them.
        std::vector<std::unique_ptr<BufferServer>> rowFiles;
        for (const std::string& name : planRowTableList()) {
            ServerPtr live = openTable(name, true);
            if (!live || !live->used())
                return run.fail(1943, "Die Tabelle %1 kann nicht geöffnet werden!", name);
            if (!createDbFile(folder + name + ".DBF", live->dbStruct())) {
                // createDbFile has already shown its message, so only the result is set here.
                run.ok = false;
                return;
            }
            made(folder + name + ".DBF");
            rowTables.push_back(live);
        }

        auto writeRow = [&run](BufferServer& from, BufferServer& to, int count,
                               const std::string& file, const std::function<void()>& change) {
            if (!to.append())
                return run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", file);
            // The change comes after the copy because it overwrites copied fields, and before the
            // commit so that the altered values are the ones written.
            for (int i = 1; i <= count; ++i) to.fieldPut(Value(i), from.fieldGet(Value(i)));
            if (change) change();
            // Into the driver's record; the file goes to the disk once, when it is complete.
            if (!to.commit(Value(false)) || !to.unlock())
                run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", file);
        };
        auto finish = [&run](BufferServer& to) {
            // The name is fetched before the file is closed, for use in the message.
            const std::string file = to.fileName();
            if (!to.DbServer::commit() || !to.close())
                run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", file);
        };

        for (const std::string& name : tableList()) {
            ServerPtr live = openTable(name, true);
            if (!live || !live->used())
                return run.fail(1943, "Die Tabelle %1 kann nicht geöffnet werden!", name);
            const std::string file = folder + name + ".DBF";
            if (!createDbFile(file, live->dbStruct())) {
                run.ok = false;
                return;
            }
            made(file);
            BufferServer out(Value(file), false, false);
            if (!out.used())
                return run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", file);
            if (name == "POS") {
                for (size_t k = 0; k < planRowTableList().size(); ++k) {
                    const std::string rowFile = folder + planRowTableList()[k] + ".DBF";
                    auto f = std::make_unique<BufferServer>(Value(rowFile), false, false);
                    if (!f->used())
                        return run.fail(1944, "In die Datei %1 kann nicht geschrieben werden!",
                                        rowFile);
                    rowFiles.push_back(std::move(f));
                }
            }
            const int count = live->fCount();
            const bool system = hasSystemField(*live);
            // Stays empty for tables whose rows go out unaltered. ALLGEF and ARBAB get a 0 in
            // their number field; POS gets a 0 in FIRMENNR and loses the fields of
            // kBlankedPosFields.
            std::function<void()> change;
            if (name == "ALLGEF") change = [&out] { out.fieldPut(Value("ALLGEFNR"), Value(0)); };
            if (name == "ARBAB") change = [&out] { out.fieldPut(Value("ARBABNR"), Value(0)); };
            if (name == "POS")
                change = [&out] {
                    out.fieldPut(Value("FIRMENNR"), Value(0));
                    for (const char* f : kBlankedPosFields) out.fieldPut(Value(f), Value(""));
                };
            for (live->goTop(); !live->eof() && run.ok; live->skip(1)) {
                if (system && !isSystemRow(*live)) continue;
                writeRow(*live, out, count, file, change);
                if (name != "POS") continue;
                // Only plans that passed the SYSTEM test above bring their rows along. For each of
                // them POSALLG and POSARB are searched by this number, and what is found goes into
                // the row file with the same index.
                const double plan = number(*live, "BAUSTNR");
                for (size_t k = 0; k < rowTables.size() && run.ok; ++k) {
                    BufferServer& rows = *rowTables[k];
                    const int rowCount = rows.fCount();
                    for (uint32_t record : planRows(rows, plan)) {
                        rows.goTo(record);
                        writeRow(rows, *rowFiles[k], rowCount, rowFiles[k]->fileName(), {});
                        if (!run.ok) break;
                    }
                }
            }
            if (run.ok) finish(out);
            live->close();
            if (!run.ok) return;
        }
        // On a failure inside the loop the block has already been left, so the row files are
        // committed only when all tables went through.
        for (auto& f : rowFiles) finish(*f);
        for (auto& t : rowTables) t->close();
    });
    return completed && run.ok;
}

// One import: what the folder holds, the own firm categories, and what the tables took.
class ImpExp::Importing {
  public:
    Importing(Run& run, std::string folder) : run_(run), folder_(std::move(folder)) {}

    void listFolder(bool onlyFirmKat);
    void reportRefused() const;
    void readOwnCategories();
    void importTables();

  private:
    // One table being replaced, and for the plans their row tables.
    struct Table {
        std::string name;
        bool pos = false;
        ExchangeFile in;
        ServerPtr live;
        std::vector<ServerPtr> rowTables;                // in the order of planRowTableList()
        // Record numbers taken by collectSystemRows; locking and deleting both work from them, so
        // exactly the rows that were locked are the ones that go.
        std::vector<uint32_t> records;                   // the local system rows
        std::vector<std::vector<uint32_t>> planRecords;  // per row table, those plans' rows
    };

    void importTable(const std::string& table);
    bool readFiles(Table& t);
    bool readChecked(const std::string& table, ExchangeFile& into);
    bool openTables(Table& t);
    void collectSystemRows(Table& t);
    bool lockSystemRows(Table& t);
    bool deleteSystemRows(Table& t);
    void appendFileRows(Table& t);
    void appendPlanRows(Table& t);
    void appendRows(BufferServer& live, const ExchangeFile& in, const std::string& table,
                    const std::function<core::Written(const std::vector<Value>&)>& take);
    bool ownCategory(const Value& v) const;

    Run& run_;
    std::string folder_;
    std::vector<std::string> tables_;           // in listing order
    std::map<std::string, std::string> files_;  // table -> its DBF file's name on disk
    std::vector<std::string> refused_;
    std::vector<std::string> ownCategories_;
    std::set<double> plans_;  // the plans imported
    // Filled by readFiles while POS is imported and read by appendPlanRows. A row table without a
    // file gets an entry with ok false there and takes no rows.
    std::map<std::string, ExchangeFile> rowFiles_;
};

// What the folder holds: the exchange files by table, and the rest, which is refused.
void ImpExp::Importing::listFolder(bool onlyFirmKat) {
    // With onlyFirmKat just the one file is asked for, so other files in the folder are neither
    // imported nor reported.
    for (const std::string& name : os::listFolder(folder_, onlyFirmKat ? "FirmKat.DBF" : "*.*")) {
        std::string ext;
        const std::string table = upperBase(name, &ext);
        const bool exchanged = inList(tableList(), table) || inList(planRowTableList(), table);
        if (exchanged && ext == "DBF") {
            files_[table] = name;
            // A memo file (FPT) of an exchanged table is neither listed nor refused, as it belongs
            // to its DBF. For example "POS.DBF" is taken, "POS.FPT" is passed over in silence, and
            // "POS.TXT" or "LIESMICH.DBF" is refused.
            tables_.push_back(table);
        } else if (!(exchanged && ext == "FPT")) {
            refused_.push_back(name);
        }
    }
}

void ImpExp::Importing::reportRefused() const {
    if (refused_.empty()) return;
    std::string list;
    for (const std::string& r : refused_) list += (list.empty() ? "" : ", ") + r;
    core::errBox(
        Value(run_.owner()),
        Value(core::parmSubst(core::resString(1940,
                                              "Diese Dateien im Import-Ordner gehören "
                                              "nicht zu den Systemdaten; sie werden nicht "
                                              "eingelesen und mit den übrigen gelöscht: %1"),
                              list)));
}

void ImpExp::Importing::readOwnCategories() {
    // The list is used only by the filter in appendFileRows, which applies under the same
    // condition. If FIRMA cannot be opened the list stays empty, and the filter then lets through
    // only rows without a category.
    if (!appstate::appState().isEinzelVersion()) return;
    ServerPtr firma = openTable("FIRMA", true);
    if (!firma || !firma->used()) return;
    for (firma->goTop(); !firma->eof(); firma->skip(1)) {
        // The assignment starts the list anew for each row, so after the loop it holds the
        // categories of the last row of FIRMA. The first category goes in even when empty; the
        // other three only when filled.
        ownCategories_ = {data::fieldText(*firma, "FIRMKAT")};
        for (const char* f : {"FIRMKAT2", "FIRMKAT3", "FIRMKAT4"})
            if (std::string c = data::fieldText(*firma, f); !c.empty()) ownCategories_.push_back(c);
    }
    firma->close();
}

bool ImpExp::Importing::ownCategory(const Value& v) const {
    const std::string c = v.isString() ? core::allTrim(v.asString()) : std::string();
    // Trimmed because fields can carry padding. The comparison itself is exact, including upper
    // and lower case.
    return c.empty() || inList(ownCategories_, c);
}

void ImpExp::Importing::importTables() {
    for (const std::string& table : tables_) importTable(table);
}

void ImpExp::Importing::importTable(const std::string& table) {
    // The plan rows are imported together with POS, never on their own; without a POS file in the
    // folder their files change nothing.
    if (inList(planRowTableList(), table)) return;
    if (appstate::appState().lInformationenFreigeben && (table == "INFORM" || table == "SCHUTZA"))
        return;
    Table t;
    t.name = table;
    t.pos = table == "POS";
    // Nothing in the live table changes until the file is read, the tables are open and all rows
    // to be replaced are locked. A failure in one of these steps ends this table only; the next
    // table is still tried.
    if (!readFiles(t) || !openTables(t)) return;
    collectSystemRows(t);
    if (!lockSystemRows(t)) return;
    // A row that could not go (its error shown) would stand twice beside the file's row.
    if (!deleteSystemRows(t)) {
        run_.ok = false;
        t.live->close();
        for (auto& rows : t.rowTables) rows->close();
        return;
    }
    appendFileRows(t);
    t.live->close();
    appendPlanRows(t);
}

// Read before anything goes: the file, and for the plans their rows' files.
bool ImpExp::Importing::readFiles(Table& t) {
    if (!readChecked(t.name, t.in)) return false;
    bool rowsReadable = true;
    // A row file that is there but unreadable stops the plans. A missing one does not: the rows of
    // the replaced plans are still deleted and none are added to that table.
    if (t.pos)
        for (const std::string& rowTable : planRowTableList())
            if (files_.count(rowTable) && !readChecked(rowTable, rowFiles_[rowTable]))
                rowsReadable = false;
    return rowsReadable;
}

bool ImpExp::Importing::readChecked(const std::string& table, ExchangeFile& into) {
    into = readExchangeFile(folder_ + files_[table]);
    // The failure also marks the run, which keeps importFiles from emptying the folder, so the
    // file is still there for another try.
    if (!into.ok)
        run_.fail(1941,
                  "Die Import-Datei %1 kann nicht gelesen werden. Die Tabelle %2 bleibt "
                  "unverändert.",
                  folder_ + files_[table], table);
    return into.ok;
}

bool ImpExp::Importing::openTables(Table& t) {
    t.live = openTable(t.name, false);
    if (!t.live || !t.live->used()) {
        run_.fail(1943, "Die Tabelle %1 kann nicht geöffnet werden!", t.name);
        return false;
    }
    if (!t.pos) return true;
    for (const std::string& rowTable : planRowTableList()) {
        ServerPtr rows = openTable(rowTable, false);
        // planRows needs this order. It is set here once and checked there again before each
        // search.
        if (rows && rows->used()) rows->setOrder(Value("BAUSTNR"));
        if (!rows || !rows->used()) {
            run_.fail(1943, "Die Tabelle %1 kann nicht geöffnet werden!", rowTable);
            return false;
        }
        t.rowTables.push_back(rows);
    }
    return true;
}

// The local system rows, and each such plan's rows.
void ImpExp::Importing::collectSystemRows(Table& t) {
    BufferServer& live = *t.live;
    const bool system = hasSystemField(live);
    // One list per row table, so planRecords[k] belongs to rowTables[k]; for tables other than POS
    // there are none.
    t.planRecords.resize(t.rowTables.size());
    for (live.goTop(); !live.eof(); live.skip(1)) {
        if (system && !isSystemRow(live)) continue;
        t.records.push_back(live.recNo());
        if (!t.pos) continue;
        const double plan = number(live, "BAUSTNR");
        for (size_t k = 0; k < t.rowTables.size(); ++k) {
            std::vector<uint32_t> r = planRows(*t.rowTables[k], plan);
            t.planRecords[k].insert(t.planRecords[k].end(), r.begin(), r.end());
        }
    }
}

// All locked before any goes; when one cannot be, the table stays untouched.
bool ImpExp::Importing::lockSystemRows(Table& t) {
    bool locked = true;
    // After the first refusal the && keeps further rLock calls from being made. The locks already
    // gained are given back below for the table and its row tables.
    for (uint32_t r : t.records) locked = locked && t.live->rLock(r);
    for (size_t k = 0; k < t.rowTables.size(); ++k)
        for (uint32_t r : t.planRecords[k]) locked = locked && t.rowTables[k]->rLock(r);
    if (locked) return true;
    t.live->unlock();
    for (auto& rows : t.rowTables) rows->unlock();
    run_.fail(1942,
              "In der Tabelle %1 sind Systemsätze von einer anderen Station gesperrt. "
              "Die Tabelle bleibt unverändert.",
              t.name);
    return false;
}

bool ImpExp::Importing::deleteSystemRows(Table& t) {
    // Every row of a replaced plan goes, so none has to move up: the rows go by the record
    // numbers taken before, past the plan rows' renumbering, whose moves would change the keys
    // of rows still to go.
    bool deleted = true;
    for (size_t k = 0; k < t.rowTables.size(); ++k) {
        // The qualified call runs the base class's deletion and passes over the row table's own.
        // The loop goes on after a failure; importTable then appends nothing to this table.
        for (uint32_t r : t.planRecords[k])
            if (t.rowTables[k]->goTo(r) && !t.rowTables[k]->BufferServer::deleteRecord())
                deleted = false;
        t.rowTables[k]->unlock();
    }
    for (uint32_t r : t.records)
        if (t.live->goTo(r) && !t.live->deleteRecord()) deleted = false;
    t.live->unlock();
    return deleted;
}

// The file's rows; in program type E only the own firm categories' (and those without a
// category).
void ImpExp::Importing::appendFileRows(Table& t) {
    const int katPos = t.in.position("FIRMKAT");
    // The category table itself is left out of the filter, so program type E also receives the
    // names of categories that are not its own.
    const bool filter =
        katPos >= 0 && appstate::appState().isEinzelVersion() && t.name != "FIRMKAT";
    const int planPos = t.in.position("BAUSTNR");
    appendRows(*t.live, t.in, t.name, [&](const std::vector<Value>& row) {
        if (filter && !ownCategory(row[static_cast<size_t>(katPos)])) return false;
        // Plans are noted only after they passed the filter. With own category "A" a plan of
        // category "B" is refused, its number stays out of plans_, and appendPlanRows leaves its
        // rows out as well. This is why the plans have to be appended before their rows.
        if (t.pos && planPos >= 0 && row[static_cast<size_t>(planPos)].isNumber())
            plans_.insert(row[static_cast<size_t>(planPos)].asNumber());
        return true;
    });
}

// The rows of the imported plans.
void ImpExp::Importing::appendPlanRows(Table& t) {
    for (size_t k = 0; k < t.rowTables.size(); ++k) {
        const std::string& rowTable = planRowTableList()[k];
        const ExchangeFile& rowsIn = rowFiles_[rowTable];
        const int rowPlanPos = rowsIn.position("BAUSTNR");
        // The plans' own table is closed by now; here only the row tables are written, and each is
        // closed whether or not it took rows.
        if (rowsIn.ok && rowPlanPos >= 0)
            appendRows(*t.rowTables[k], rowsIn, rowTable, [&](const std::vector<Value>& row) {
                const Value& v = row[static_cast<size_t>(rowPlanPos)];
                return v.isNumber() && plans_.count(v.asNumber()) > 0;
            });
        t.rowTables[k]->close();
    }
}

// Appends the rows of an exchange file to a live table, fields matched by name. Only the plans
// go through their table's own commit (it stamps DATERF). For the other rows the own commits
// add nothing here (a new plan row moves no other, and the work sections take the positions
// that the deleted system rows left), but would open a second table per row: those rows go
// into the driver's record one by one and the table to the disk once.
void ImpExp::Importing::appendRows(
    BufferServer& live, const ExchangeFile& in, const std::string& table,
    const std::function<core::Written(const std::vector<Value>&)>& take) {
    const bool ownCommit = table == "POS";
    std::vector<std::pair<int, size_t>> map;  // live position, file position
    for (size_t i = 0; i < in.names.size(); ++i) {
        // Matching by name lets a file with another field order or other fields be read. With a
        // file field at index 2 that stands fifth in the live table, the pair is (5, 2): live
        // positions count from 1, file positions from 0. A file field unknown to the live table is
        // dropped, and a live field not in the file is not written.
        const int pos = live.DbServer::fieldPos(Value(in.names[i]));
        if (pos > 0) map.emplace_back(pos, i);
    }
    for (const auto& row : in.rows) {
        // Asked before append, so a refused row leaves no blank record behind.
        if (!take(row)) continue;
        bool written = live.append();
        for (const auto& [pos, i] : map)
            if (written) live.fieldPut(Value(pos), row[i]);
        written = written && (ownCommit ? live.commit() : live.BufferServer::commit(Value(false)));
        // unlock stands first so that it runs even when the write failed; the other way round the
        // && would skip it and leave the record locked. A failed row ends the import of this file,
        // and the rows before it stay.
        written = live.unlock() && written;
        if (!written)
            return run_.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", table);
    }
    // The one commit to the disk for tables whose rows went only into the driver's record. POS has
    // committed each row itself.
    if (!ownCommit && !live.DbServer::commit())
        run_.fail(1944, "In die Datei %1 kann nicht geschrieben werden!", table);
}

bool ImpExp::importFiles(const Value& lOnlyFirmKat) {
    Run run(owner_);
    const bool onlyFirmKat = lOnlyFirmKat.isLogical() && lOnlyFirmKat.asLogical();
    const std::string folder = importFolder();
    // No program folder or no import folder means there is nothing to import, which counts as
    // success.
    if (programFolder().empty() || !os::directoryExists(folder)) return true;
    if (os::isSymbolicLink(folder)) {
        run.fail(1943, "Die Tabelle %1 kann nicht geöffnet werden!", folder);
        return false;
    }
    Importing import(run, folder);
    import.listFolder(onlyFirmKat);
    import.reportRefused();
    import.readOwnCategories();
    // Returns false if an error breaks off the import, so tables after that point are not touched
    // and the folder keeps its files.
    const bool completed = core::protect([&] { import.importTables(); });
    const bool ok = completed && run.ok;
    // Only a full import without a single failure empties the folder, refused files included.
    // After an import of the firm categories alone the files stay, as the other tables have not
    // been read yet.
    if (ok && !onlyFirmKat) os::emptyFolder(folder);
    return ok;
}

}  // namespace kb::shell
