#include "data/TableCheck.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>

#include "data/DataFolderLock.h"
#include "data/DictDbServer.h"
#include "data/GeneralDbServer.h"
#include "data/SwapJournal.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/rdd/DbfStructure.h"

namespace kb::data {

using core::Value;
using dbserver::DbServer;

namespace {

constexpr int kAttempts = 20;
constexpr int kPauseMs = 100;
// The note on values that a changed field type could not take: one of the program's own texts,
// after the range of the original ones.
constexpr int kLossTextId = 1645;

rdd::WorkAreas& areas() {
    return DbServer::workAreas();
}

core::ObjectPtr ownerObject(const Value& owner) {
    return owner.isObject() ? owner.asObject() : nullptr;
}

// The structure rows of the table from the dictionary server, which stands on its first row.
Value structureRows(DbServer& s, const std::string& table) {
    core::Array rows;
    for (; !s.eof() && core::upperTrim(fieldText(s, "XTABLE")) == table; s.skip(1)) {
        rows.push_back(
            Value::array({s.fieldGet(Value("XFIELDNAME")), s.fieldGet(Value("XFIELDTYPE")),
                          s.fieldGet(Value("XFIELDLEN")), s.fieldGet(Value("XFIELDDEC"))}));
    }
    return Value::array(std::move(rows));
}

bool emptyStructure(const Value& s) {
    return !s.isArray() || !s.asArray() || s.asArray()->empty();
}

// Creates the table and opens it in a new work area under the alias, which is closed again
// at once; the result is the creation's.
bool createInNewArea(const std::string& file, const Value& structure, const std::string& alias) {
    if (!rdd::DbfTable::create(file, structure)) return false;
    int area = areas().open(file, rdd::OpenMode{false, false}, alias);
    if (area)
        areas().close(area);
    else if (int a = areas().areaOf(alias))
        areas().close(a);
    return true;
}

// Closes a work area when the scope ends (also when a BREAK passes through).
class AreaGuard {
  public:
    explicit AreaGuard(int area = 0) : area_(area) {}
    ~AreaGuard() { close(); }
    AreaGuard(const AreaGuard&) = delete;
    AreaGuard& operator=(const AreaGuard&) = delete;
    // False when something pending could not be written (the driver raised the error).
    bool close() {
        const bool ok = area_ ? areas().close(area_) : true;
        area_ = 0;
        return ok;
    }
    int area() const { return area_; }
    rdd::DbfTable* table() const { return areas().table(area_); }

  private:
    int area_;
};

// --- copying values into a field of another type

bool isText(char t) {
    return t == 'C' || t == 'M';
}
bool isNumeric(char t) {
    return t == 'N' || t == 'F';
}

// The value for the target field, or NIL when it cannot be carried over; `lost` tells
// whether something of a non-empty value was lost.
Value convertValue(const Value& v, const rdd::FieldInfo& from, const rdd::FieldInfo& to,
                   bool& lost) {
    lost = false;
    auto fitText = [&](std::string text) -> Value {
        if (to.type == 'C') {
            std::string trimmed = rTrim(text);
            if (core::utf8Length(trimmed) > static_cast<size_t>(to.length)) {
                lost = true;
                text = std::string(core::utf8Left(trimmed, static_cast<size_t>(to.length)));
            }
        }
        return Value(std::move(text));
    };
    auto fitNumber = [&](double n) -> Value {
        std::string text = rdd::formatNumberField(n, to.length, to.decimals);
        if (text.find('*') != std::string::npos) {
            lost = true;
            return Value();
        }
        return Value::number(n, to.length, to.decimals);
    };
    if (isText(from.type) && isText(to.type)) return fitText(v.asString());
    if (isNumeric(from.type) && isNumeric(to.type)) return fitNumber(v.asNumber());
    if (from.type == to.type) return v;  // D, L
    if (isNumeric(from.type) && isText(to.type))
        return fitText(allTrim(rdd::formatNumberField(v.asNumber(), from.length, from.decimals)));
    if (from.type == 'D' && isText(to.type))
        return v.asDate().empty() ? Value(std::string()) : fitText(v.asDate().dtos());
    if (isText(from.type) && isNumeric(to.type)) {
        std::string t = allTrim(v.asString());
        if (t.empty()) return Value();
        char* end = nullptr;
        double n = std::strtod(t.c_str(), &end);
        if (end != t.c_str() + t.size()) {
            lost = true;
            return Value();
        }
        return fitNumber(n);
    }
    if (isText(from.type) && to.type == 'D') {
        std::string t = allTrim(v.asString());
        if (t.empty()) return Value();
        core::Date d = t.size() == 8 ? core::Date::fromDtos(t) : core::Date();
        if (d.empty()) {
            lost = true;
            return Value();
        }
        return Value(d);
    }
    lost = !v.empty();
    return Value();
}

struct FieldMapping {
    int target = 0;
    int source = 0;
    bool sameType = false;
    bool lost = false;  // a value could not be carried over
};

}  // namespace

// --- file operations

FileOperations systemFileOperations() {
    FileOperations ops;
    const os::RetryOptions once{1, std::chrono::milliseconds(0), {}};
    ops.erase = [once](const std::string& f) { return os::eraseFile(f, once); };
    ops.rename = [once](const std::string& a, const std::string& b) {
        return os::renameFile(a, b, once);
    };
    ops.pause = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
    return ops;
}

FileOperations& fileOperations() {
    static FileOperations ops = systemFileOperations();
    return ops;
}

ScopedFileOperations::ScopedFileOperations(FileOperations ops) : previous_(fileOperations()) {
    FileOperations& current = fileOperations();
    if (ops.erase) current.erase = std::move(ops.erase);
    if (ops.rename) current.rename = std::move(ops.rename);
    if (ops.pause) current.pause = std::move(ops.pause);
}

ScopedFileOperations::~ScopedFileOperations() {
    fileOperations() = std::move(previous_);
}

std::string resolvePath(const std::string& path) {
    if (os::fileExists(path)) return path;
    std::string found = os::findFileCaseInsensitive("", path);
    return found.empty() ? path : found;
}

bool fileThere(const std::string& path) {
    return os::fileExists(resolvePath(path));
}

namespace {
// The retries of os::withRetries with the pause of fileOperations() (which tests replace); a
// pause also follows the last failed attempt, so that a pass of attempts always takes as long.
bool withPausedRetries(int attempts, int pauseMs, const std::function<bool()>& operation) {
    const auto pause = [pauseMs] { fileOperations().pause(std::chrono::milliseconds(pauseMs)); };
    if (os::withRetries({attempts, std::chrono::milliseconds(0), pause}, operation)) return true;
    pause();
    return false;
}
}  // namespace

bool fEraseSafe(const std::string& file, int attempts, int pauseMs) {
    const std::string path = resolvePath(file);
    if (!os::fileExists(path)) return true;
    return withPausedRetries(attempts, pauseMs, [&] { return fileOperations().erase(path); });
}

bool fRenameSafe(const std::string& from, const std::string& to, int attempts, int pauseMs) {
    const std::string path = resolvePath(from);
    return withPausedRetries(attempts, pauseMs, [&] { return fileOperations().rename(path, to); });
}

void reportEraseFailure(const Value& owner, const std::string& file) {
    core::errBox(owner, Value(core::parmSubst(
                            core::resString(5727, "Fehler beim Löschen der Datei %1!"), file)));
}

void reportRenameFailure(const Value& owner, const std::string& from, const std::string& to) {
    core::errBox(owner, Value(core::parmSubst(
                            core::resString(5728, "Fehler beim Umbenennen der Datei %1 nach %2!"),
                            from, to)));
}

// --- aliases, structures

core::Symbol checkResultSymbol(CheckResult r) {
    switch (r) {
        case CheckResult::Ok:
            return core::Symbol("OK");
        case CheckResult::Update:
            return core::Symbol("UPDATE");
        case CheckResult::Error:
            break;
    }
    return core::Symbol("ERROR");
}

std::string getFreeAlias(const std::string& name) {
    if (!areas().aliasInUse(name)) return name;
    std::string base = allTrim(std::string(core::utf8Left(name, 6))) + "_";
    for (int n = 1;; ++n) {
        std::string alias = base + std::to_string(n);
        if (!areas().aliasInUse(alias)) return alias;
    }
}

Value dictDbStruct(const std::string& table) {
    auto tables = getDictTables();
    if (!tables || !tables->used()) return Value::array();
    const std::string t = core::upperTrim(table);
    const uint32_t saved = tables->recNo();
    Value rows = seekDictRow(*tables, t) ? structureRows(*tables, t) : Value::array();
    tables->goTo(saved);
    return rows;
}

bool structCompare(const Value& a, const Value& b) {
    if (!a.isArray() || !b.isArray() || !a.asArray() || !b.asArray()) return false;
    const core::Array& x = *a.asArray();
    const core::Array& y = *b.asArray();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!x[i].isArray() || !y[i].isArray() || x[i].asArray()->size() < 4 ||
            y[i].asArray()->size() < 4)
            return false;
        const core::Array& r = *x[i].asArray();
        const core::Array& s = *y[i].asArray();
        if (rTrim(r[0].asString()) != rTrim(s[0].asString())) return false;
        if (r[1].asString() != s[1].asString()) return false;
        if (r[2].asNumber() != s[2].asNumber() || r[3].asNumber() != s[3].asNumber()) return false;
    }
    return true;
}

// --- creating tables

bool dictDbFileCreate(const dbserver::DbServerPtr& tablesServer, const std::string& file,
                      const std::string& table, const Value& structure) {
    KB_ROUTINE("DICTDBFILECREATE");
    Value rows = structure;
    std::string aliasBase = table;
    if (emptyStructure(structure)) {
        dbserver::DbServerPtr q = tablesServer ? tablesServer : getDictTables();
        if (!q || !q->used()) return false;
        const std::string t = core::upperTrim(table);
        const uint32_t saved = q->recNo();
        const bool found = seekDictRow(*q, t);
        if (found) rows = structureRows(*q, t);
        q->goTo(saved);
        if (!found) {
            core::errBox(
                Value(core::ObjectPtr()),
                Value(core::resString(5384, "Tabelle in Dictionary nicht gefunden:") + t + "!"));
            return false;
        }
        if (emptyStructure(rows)) return false;
        aliasBase = t;
    }
    const std::string existing = resolvePath(file);
    if (os::fileExists(existing) && existing.size() >= 3) {
        const std::string backup = existing.substr(0, existing.size() - 3) + "BAK";
        if (!fEraseSafe(backup, kAttempts, kPauseMs) ||
            !fRenameSafe(existing, backup, kAttempts, kPauseMs))
            return false;
    }
    return createInNewArea(existing, rows, getFreeAlias(aliasBase));
}

bool createDbFile(const std::string& file, const Value& structure, const std::string& driver) {
    (void)driver;  // the platform has one driver for every name
    std::string alias;
    for (int n = 0;; ++n) {
        alias = "DBCRE" + std::to_string(n);
        if (!areas().aliasInUse(alias)) break;
    }
    return createInNewArea(file, structure, alias);
}

bool reindexAppExec() {
    core::services().processEvents();
    return true;
}

// --- copying records

bool dbServerCopy(const Value& owner, int sourceArea, int targetArea) {
    KB_ROUTINE("DBSERVERCOPY");
    rdd::DbfTable* q = areas().table(sourceArea);
    rdd::DbfTable* z = areas().table(targetArea);
    if (!q || !z) return false;
    std::vector<FieldMapping> map;
    for (int i = 1; i <= z->fCount(); ++i) {
        int j = q->fieldPos(z->fieldName(i));
        if (!j) continue;
        const rdd::FieldInfo* a = q->fieldInfo(j);
        const rdd::FieldInfo* b = z->fieldInfo(i);
        bool same = a->type == b->type && a->length == b->length && a->decimals == b->decimals;
        map.push_back({i, j, same});
    }
    auto wait = core::services().openWaitBox(ownerObject(owner),
                                             core::resString(5186, "Kopieren der Datenbank"),
                                             core::resString(5374, "Starte Kopieren..."));
    if (wait) wait->setCaption(core::resString(5186, "Kopieren der Datenbank"));
    const int previous = areas().selected();
    const int64_t total = q->recCount();
    const int64_t step = total < 1000 ? 1 : total < 10000 ? 10 : 100;
    const std::string of = core::resString(5386, "Sätze von");
    const std::string copied = core::resString(5387, "kopiert (");
    int64_t count = 0;
    bool ok = true;
    q->goTop();
    while (!q->eof()) {
        if (!z->append()) {
            ok = false;
            break;
        }
        for (FieldMapping& m : map) {
            Value v = q->fieldGet(m.source);
            // A number goes through the check of its field even between fields of one type:
            // a value the field cannot hold (a malformed source number read larger) is named
            // as not carried over, not written as stars nor a failed copy.
            if (!v.isNil() && (!m.sameType || isNumeric(z->fieldInfo(m.target)->type))) {
                bool lost = false;
                v = convertValue(v, *q->fieldInfo(m.source), *z->fieldInfo(m.target), lost);
                m.lost = m.lost || lost;
            }
            // NIL: nothing to carry over (a value the source could not give was reported by
            // the read); a value that could not be written fails the copy.
            if (v.isNil()) continue;
            if (!z->fieldPut(m.target, v)) {
                ok = false;
                break;
            }
        }
        if (!ok) break;
        if (count % 100 == 0) {
            if (!z->commit()) {
                ok = false;
                break;
            }
            core::services().processEvents();
        }
        ++count;
        q->skip(1);
        if (count % step == 0 && wait) {
            wait->setText(std::to_string(count) + " " + of + " " + std::to_string(total) + " " +
                          copied + std::to_string(total ? count * 100 / total : 100) + "%)...");
        }
    }
    areas().select(previous);
    if (ok) ok = z->commit();
    if (wait) wait->close();
    std::string names;
    for (const FieldMapping& m : map)
        if (m.lost) names += (names.empty() ? "" : ", ") + z->fieldName(m.target);
    if (ok && !names.empty()) {
        core::services().debugOutput("values not carried over into " + names);
        core::msgBox(
            owner, Value(core::resString(5388, "Anpassung")),
            Value(core::resString(kLossTextId, "Werte mit geändertem Feldtyp nicht übernommen:") +
                  " " + names + "!"));
    }
    return ok;
}

// --- damaged files

std::string damagedIndexName(const std::string& indexFile) {
    return indexFile + ".damaged";
}

CheckResult setAsideDamagedIndex(const Value& owner, const std::string& dbf,
                                 const std::string& table) {
    const std::string fault = rdd::DbfTable::indexFault(dbf);
    if (fault.empty()) return CheckResult::Ok;
    const std::string index = resolvePath(rdd::DbfTable::indexPathFor(resolvePath(dbf)));
    const std::string aside = damagedIndexName(index);
    if (!fEraseSafe(aside, kAttempts, kPauseMs)) {
        reportEraseFailure(owner, aside);
        return CheckResult::Error;
    }
    if (!fRenameSafe(index, aside, kAttempts, kPauseMs)) {
        reportRenameFailure(owner, index, aside);
        return CheckResult::Error;
    }
    core::services().debugOutput("damaged index " + index + ": " + fault);
    core::msgBox(owner, Value(core::resString(5388, "Anpassung")),
                 Value(core::parmSubst(
                     core::resString(1650,
                                     "Der Index %1 der Tabelle %2 war beschädigt (%3). Er "
                                     "wurde als %4 beiseitegelegt; alle Indexe der Tabelle "
                                     "werden neu aufgebaut."),
                     index, table, fault, aside)));
    return CheckResult::Update;
}

std::string readFault(const std::function<void()>& read) {
    std::string fault;
    core::ErrorHandlerScope keep([&fault](core::Error& e) {
        if (fault.empty()) fault = e.description.empty() ? "error" : e.description;
        return Value(false);
    });
    read();
    return fault;
}

void reportDictionaryFault(const Value& owner, const std::string& table, const std::string& fault) {
    core::errBox(owner,
                 Value(core::parmSubst(
                     core::resString(1655,
                                     "Die Beschreibung der Tabelle %1 im Datenwörterbuch kann "
                                     "nicht gelesen werden (%2). Die Tabelle wurde weder angelegt "
                                     "noch angepasst."),
                     table, fault)));
}

// --- the check

namespace {

// A table file whose header no open can read: a new header from the dictionary when the
// records fit its structure (the index goes, for the reorganisation to build anew), else the
// file stays as it is and the check says it is beyond repair.
CheckResult rebuildDamagedHeader(const Value& owner, const std::string& dbf,
                                 const std::string& table, const Value& wanted,
                                 const rdd::FileDamage& damage) {
    std::string problem = "no description in the data dictionary";
    auto structure =
        emptyStructure(wanted) ? std::nullopt : rdd::DbfStructure::fromArray(wanted, &problem);
    rdd::HeaderRebuild rebuild;
    if (structure)
        rebuild = rdd::DbfTable::rebuildHeader(dbf, *structure);
    else
        rebuild.reason = problem;
    core::services().debugOutput(
        "damaged table header " + damage.file + ": " + damage.fault +
        (rebuild.rebuilt ? ", rebuilt" : ", not rebuilt: " + rebuild.reason));
    if (!rebuild.rebuilt) {
        core::errBox(owner, Value(core::parmSubst(
                                core::resString(1657,
                                                "Die Datei %1 der Tabelle %2 ist beschädigt (%3) "
                                                "und kann nicht wiederhergestellt werden (%4). Die "
                                                "Datei bleibt, wie sie ist."),
                                damage.file, table, damage.fault, rebuild.reason)));
        return CheckResult::Error;
    }
    const std::string index = resolvePath(rdd::DbfTable::indexPathFor(dbf));
    if (!fEraseSafe(index, kAttempts, kPauseMs)) reportEraseFailure(owner, index);
    core::msgBox(
        owner, Value(core::resString(5388, "Anpassung")),
        Value(core::parmSubst(
            core::resString(1656,
                            "Der Dateikopf der Tabelle %1 war beschädigt (%2: %3). Er "
                            "wurde aus dem Datenwörterbuch neu geschrieben; die %4 "
                            "vollständigen Sätze sind erhalten, die beschädigte Datei "
                            "liegt als %5 bei."),
            table, damage.file, damage.fault, std::to_string(rebuild.records), rebuild.keptAs)));
    return CheckResult::Update;
}

// Pending events are processed before the check answers.
template <typename T>
T afterEvents(T result) {
    core::services().processEvents();
    return result;
}

// The structure is read once, and only whole: a part of it would be taken for the table's
// structure, and the adaptation would drop the fields it lacks. False after a fault (shown).
bool readWantedStructure(const Value& owner, const std::string& table, const Value& structure,
                         Value& wanted) {
    wanted = structure;
    if (!emptyStructure(structure)) return true;
    const std::string fault = readFault([&] { wanted = dictDbStruct(table); });
    if (fault.empty()) return true;
    reportDictionaryFault(owner, table, fault);
    return false;
}

CheckResult createMissingTable(const Value& owner, const std::string& dbf, const std::string& table,
                               const Value& createFrom) {
    if (dictDbFileCreate(nullptr, dbf, table, createFrom)) {
        core::msgBox(owner, Value(core::resString(5388, "Anpassung")),
                     Value(core::resString(5375, "Datenbank erfolgreich angelegt:") + table + "!"));
        return CheckResult::Update;
    }
    core::errBox(owner, Value(core::resString(5377, "Fehler beim Erstellen der Datenbank") + " " +
                              table + "!"));
    return CheckResult::Error;
}

// The files of one adaptation of a table whose structure differs.
struct Adaptation {
    Adaptation(const Value& owner, const std::string& folder, const std::string& table,
               std::string dbf, Value createFrom)
        : owner(owner),
          table(table),
          dbf(std::move(dbf)),
          createFrom(std::move(createFrom)),
          fresh(folder + "$$TEMP$$.DBF"),
          freshMemo(folder + "$$TEMP$$.FPT"),
          oldBackup(folder + allTrim(table) + ".DBA"),
          memoBackup(folder + allTrim(table) + ".FPA") {}

    const Value& owner;
    std::string table;
    std::string dbf;
    Value createFrom;
    std::string fresh;
    std::string freshMemo;
    std::string oldBackup;
    std::string memoBackup;
    std::string oldMemo;   // resolved, once the copy is made
    std::string oldIndex;  // resolved, once the copy is made
};

// A copy that an interrupted adaptation left: never more than a copy, since the original stays
// complete until the new files stand in its place.
bool eraseLeftoverCopy(const Adaptation& a) {
    for (const std::string& f : {a.fresh, a.freshMemo}) {
        if (fEraseSafe(f, kAttempts, kPauseMs)) continue;
        reportEraseFailure(a.owner, resolvePath(f));
        return false;
    }
    return true;
}

// A copy that failed is erased at once: the old table stays as it was, and nothing half
// written waits beside it.
void dropCopy(const Adaptation& a) {
    for (const std::string& f : {a.fresh, a.freshMemo})
        if (!fEraseSafe(f, kAttempts, kPauseMs)) reportEraseFailure(a.owner, resolvePath(f));
}

// Creates the new table beside the old one and copies every record into it; the old table is
// closed afterwards. False after a failure (shown, the copy erased).
bool copyTable(Adaptation& a, AreaGuard& old) {
    if (!dictDbFileCreate(nullptr, a.fresh, a.table, a.createFrom)) {
        old.close();
        dropCopy(a);
        core::errBox(a.owner,
                     Value(core::resString(5378, "Fehler beim Erstellen der neuen Datenbank") +
                           " " + a.table));
        return afterEvents(false);
    }
    AreaGuard created(areas().open(a.fresh, rdd::OpenMode{true, false}, getFreeAlias(a.table)));
    if (!created.table()) {
        old.close();
        dropCopy(a);
        core::errBox(a.owner,
                     Value(core::resString(5381, "Kann neue Datenbank nicht zum Kopieren öffnen:") +
                           a.fresh + "!"));
        return false;
    }
    old.table()->setOrder(0);
    const bool copied = dbServerCopy(a.owner, old.area(), created.area());
    a.oldMemo = resolvePath(rdd::DbfTable::memoPathFor(a.dbf));
    a.oldIndex = resolvePath(rdd::DbfTable::indexPathFor(a.dbf));
    old.close();
    core::services().processEvents();
    // What the copy left pending is written by the close; it fails the copy as well.
    const bool closed = created.close();
    core::services().processEvents();
    if (copied && closed) return true;
    dropCopy(a);
    core::errBox(a.owner, Value(core::resString(5376, "Fehler beim Kopieren der neuen Datenbank") +
                                " " + a.table + "!"));
    return afterEvents(false);
}

// The move: backups of earlier adaptations go first, then the old files are renamed aside, the
// new ones into place, and last the old index is erased, all under the journal of the swap. A
// failure puts the old files back, so the table always stands complete under its name.
bool replaceTable(const Adaptation& a) {
    const std::string tableMemo = rdd::DbfTable::memoPathFor(a.dbf);
    const bool hasOldMemo = os::fileExists(a.oldMemo);
    const bool hasNewMemo = fileThere(a.freshMemo);
    for (const std::string& f : {a.oldBackup, a.memoBackup}) {
        if ((f == a.memoBackup && !hasOldMemo && !hasNewMemo) || fEraseSafe(f, kAttempts, kPauseMs))
            continue;
        reportEraseFailure(a.owner, resolvePath(f));
        return false;
    }
    SwapPlan plan{a.dbf.substr(0, a.dbf.rfind('/') + 1), allTrim(a.table)};
    plan.aside(a.dbf, a.oldBackup);
    if (hasOldMemo) plan.aside(a.oldMemo, a.memoBackup);
    plan.place(resolvePath(a.fresh), a.dbf);
    if (hasNewMemo) plan.place(resolvePath(a.freshMemo), tableMemo);
    if (os::fileExists(a.oldIndex)) plan.drop(a.oldIndex);
    SwapOperations ops;
    ops.rename = [](const std::string& from, const std::string& to) {
        return fRenameSafe(from, to, kAttempts, kPauseMs);
    };
    ops.erase = [](const std::string& f) { return fEraseSafe(f, kAttempts, kPauseMs); };
    ops.renameFailed = [&](const std::string& from, const std::string& to) {
        reportRenameFailure(a.owner, from, to);
    };
    ops.eraseFailed = [&](const std::string& f) { reportEraseFailure(a.owner, f); };
    return runSwap(plan, ops, a.owner);
}

// Adapts the open, locked old table to the structure: a copy in the new structure takes its
// place.
CheckResult adapt(Adaptation& a, AreaGuard& old) {
    if (!eraseLeftoverCopy(a)) return afterEvents(CheckResult::Error);
    if (!copyTable(a, old)) return CheckResult::Error;
    if (!replaceTable(a)) return afterEvents(CheckResult::Error);
    core::msgBox(a.owner, Value(core::resString(5388, "Anpassung")),
                 Value(core::resString(5389, "Datenbank erfolgreich angepaßt:") + a.table + "!"));
    return afterEvents(CheckResult::Update);
}

}  // namespace

CheckResult dbfCheck(const Value& owner, const std::string& folder, const std::string& table,
                     const Value& structure) {
    KB_ROUTINE("DBFCHECK");
    DataFolderLock lock(folder, ownerObject(owner));
    if (!lock.held()) return CheckResult::Error;
    // The data of a table whose swap was interrupted may lie in the files of the swap: it is
    // neither created nor adapted before the swap is completed or undone.
    if (!recoverTableSwap(folder, allTrim(table), owner)) return CheckResult::Error;
    const std::string alias1 = getFreeAlias(table);
    const std::string dbf = resolvePath(folder + table + ".DBF");
    Value wanted;
    if (!readWantedStructure(owner, table, structure, wanted)) return CheckResult::Error;
    const Value createFrom = emptyStructure(wanted) ? structure : wanted;
    if (!os::fileExists(dbf)) return createMissingTable(owner, dbf, table, createFrom);

    // A header that no open can read: the table's is rebuilt here, the memo file's read out by
    // the reorganisation.
    if (const rdd::FileDamage damage = rdd::DbfTable::damageIn(dbf); !damage.file.empty())
        return damage.memo ? CheckResult::Update
                           : rebuildDamagedHeader(owner, dbf, table, wanted, damage);
    // A damaged index would be met at every open; it goes aside before the table is opened.
    if (setAsideDamagedIndex(owner, dbf, table) == CheckResult::Error) return CheckResult::Error;
    AreaGuard old(areas().open(dbf, rdd::OpenMode{true, false}, alias1));
    if (!old.table()) {
        core::errBox(owner,
                     Value(core::resString(5380, "Kann Datenbank nicht öffnen:") + table + "!"));
        return CheckResult::Error;
    }
    if (structCompare(wanted, old.table()->dbStruct())) return CheckResult::Ok;
    if (!old.table()->fLock()) {
        core::errBox(owner,
                     Value(core::resString(
                         5176, "Kann Datenbank nicht aktualisieren - kein exklusiver Zugriff!")));
        return CheckResult::Error;
    }
    Adaptation a(owner, folder, table, dbf, createFrom);
    return adapt(a, old);
}

}  // namespace kb::data
