#include "data/ServerInfo.h"

#include <algorithm>
#include <functional>

#include "data/DataFolderLock.h"
#include "data/DictDbServer.h"
#include "data/GeneralDbServer.h"
#include "data/SwapJournal.h"
#include "data/TableCheck.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/DbfTable.h"

namespace kb::data {

using core::argAt;
using core::Args;
using core::Value;

KB_DEFINE_CLASS(OrderInfo, core::Object, KB_METHOD(OrderInfo, check))

KB_DEFINE_CLASS(ServerInfo, core::Object,
                KB_METHOD_FN(ServerInfo, "ADDORDER",
                             core::memberOf<void(const Value&)>(&ServerInfo::addOrder)),
                KB_METHOD(ServerInfo, fullPath), KB_METHOD(ServerInfo, fullPathMemo),
                KB_METHOD(ServerInfo, check),
                KB_METHOD_FN(ServerInfo, "REORG",
                             [](ServerInfo& s, const Value& owner) { return s.reorg(owner); }),
                KB_METHOD_AS(ServerInfo, "COPYDB", mCopyDb), KB_METHOD(ServerInfo, fileExist),
                KB_METHOD(ServerInfo, fileRename), KB_METHOD(ServerInfo, fileErase),
                KB_METHOD(ServerInfo, name), KB_METHOD(ServerInfo, nameSym),
                KB_METHOD(ServerInfo, caption), KB_METHOD(ServerInfo, description),
                KB_METHOD(ServerInfo, pathName), KB_METHOD(ServerInfo, cDriver),
                KB_METHOD(ServerInfo, orders))

namespace {

constexpr int kPasses = 10;
constexpr int kAttempts = 20;
constexpr int kPauseMs = 100;

std::string upperText(const Value& v) {
    return v.isString() ? core::upperTrim(v.asString()) : std::string();
}

void debugLine(const std::string& line) {
    core::services().debugOutput("1, " + line);
}

// Runs an erase or rename in passes, with a pause between them.
bool inPasses(const std::function<bool()>& pass) {
    const os::RetryOptions passes{kPasses, std::chrono::milliseconds(0), [] {
                                      fileOperations().pause(std::chrono::milliseconds(kPauseMs));
                                  }};
    return os::withRetries(passes, pass);
}

// Opens the table exclusively without its production index; a header count that claims
// records the file does not hold is set to the whole records. The open's errors are kept
// from the handler (the caller reports the failure); a few attempts, since a workstation
// that is just closing the table lets it go at once. 0 when it did not open.
int openForReorg(const std::string& dbf, const std::string& alias) {
    constexpr int kOpenAttempts = 5;
    rdd::OpenMode mode{false, false};
    mode.withIndex = false;
    mode.fixCount = true;
    mode.readDamagedMemo = true;
    core::ErrorHandlerScope quiet([](core::Error&) { return Value(false); });
    int area = 0;
    os::withRetries({kOpenAttempts, std::chrono::milliseconds(0), {}}, [&] {
        area = dbserver::DbServer::workAreas().open(dbf, mode, alias);
        return area != 0;
    });
    return area;
}

}  // namespace

// --- OrderInfo

OrderInfo::OrderInfo(const Value& tag, const Value& expression, const Value& desc,
                     const Value& condition)
    : tagName(upperText(tag)), indexExpr(upperText(expression)) {
    if (desc.isLogical()) descending = desc.asLogical();
    if (condition.isString()) forCondition = upperText(condition);
}

OrderInfo::OrderInfo(Args a) : OrderInfo(argAt(a, 0), argAt(a, 1), argAt(a, 2), argAt(a, 3)) {}

bool OrderInfo::check(const std::string& alias, const std::string& bag) const {
    (void)bag;  // the tags are those of the table's production index
    rdd::DbfTable* t = dbserver::DbServer::workAreas().table(alias);
    if (!t) return false;
    const int n = t->orderNumber(tagName);
    if (n == 0) {
        debugLine("DBOI_NUMBER check failed");
        return false;
    }
    const std::string stored = core::upperTrim(t->orderKey(n));
    const bool exprDiffers = stored != indexExpr;
    const bool descDiffers = t->orderDescending(n) != descending;
    if (exprDiffers || descDiffers) {
        if (exprDiffers)
            debugLine("DBOI_EXPRESSION check failed:" + stored + "->" + indexExpr + ".");
        if (descDiffers) debugLine("DBOI_EXPRESSION check failed on descending flag");
        return false;
    }
    if (t->orderHasFor(n) == forCondition.empty()) {
        debugLine("DBOI_ISCOND check failed");
        return false;
    }
    if (!forCondition.empty() && core::upperTrim(t->orderFor(n)) != forCondition) {
        debugLine("DBOI_CONDITION check failed");
        return false;
    }
    return true;
}

// --- ServerInfo

ServerInfo::ServerInfo(const std::string& n, const std::string& c, const Value& desc,
                       const Value& folder, const Value& driver) {
    init(n, c, desc, folder, driver);
}

ServerInfo::ServerInfo(Args a) {
    init(argAt(a, 0).isString() ? argAt(a, 0).asString() : std::string(),
         argAt(a, 1).isString() ? argAt(a, 1).asString() : std::string(), argAt(a, 2), argAt(a, 3),
         argAt(a, 4));
}

void ServerInfo::init(const std::string& n, const std::string& c, const Value& desc,
                      const Value& folder, const Value& driver) {
    name = allTrim(n);
    nameSym = core::Symbol(name);
    caption = c;
    description = desc.isString() ? desc.asString() : caption;
    Value path = folder.isString() && !allTrim(folder.asString()).empty()
                     ? folder
                     : core::getGlobal("DBFPATH");
    pathName = path.isString() ? path.asString() : std::string();
    if (!pathName.empty() && pathName.back() != '/' && pathName.back() != '\\') pathName += '/';
    if (driver.isString() && !allTrim(driver.asString()).empty())
        cDriver = allTrim(driver.asString());
    readOrders();
}

void ServerInfo::readOrders() {
    orders.clear();
    auto tags = getDictIndexT();
    if (!tags || !tags->used()) return;
    const std::string t = core::upperAnsi(name);
    for (bool on = seekDictRow(*tags, t);
         on && !tags->eof() && core::upperAnsi(fieldText(*tags, "XTABLE")) == t; tags->skip(1)) {
        addOrder(std::make_shared<OrderInfo>(
            tags->fieldGet(Value("XORDER")), tags->fieldGet(Value("XEXPR")),
            tags->fieldGet(Value("XDESC")), tags->fieldGet(Value("XCOND"))));
    }
}

void ServerInfo::addOrder(const Value& o) {
    if (o.isObject()) {
        if (auto info = std::dynamic_pointer_cast<OrderInfo>(o.asObject())) addOrder(info);
    } else if (o.isArray() && o.asArray()) {
        for (const Value& e : *o.asArray()) addOrder(e);
    }
}

std::string ServerInfo::fullPath() const {
    return pathName + name + ".DBF";
}

std::string ServerInfo::fullPathMemo() const {
    const std::string d = core::asciiUpper(cDriver);
    return pathName + name + (d == "DBFCDX" || d == "AXDBFCDX" ? ".FPT" : ".DBT");
}

bool ServerInfo::fileExist(const std::string& file) const {
    return fileThere(file);
}

bool ServerInfo::fileRename(const std::string& from, const std::string& to) const {
    if (!fileThere(from)) return true;
    return inPasses([&] { return fRenameSafe(from, to, kAttempts, kPauseMs); });
}

bool ServerInfo::fileErase(const std::string& file) const {
    if (!fileThere(file)) return true;
    return inPasses([&] { return fEraseSafe(file, kAttempts, kPauseMs); });
}

bool ServerInfo::check(const Value& owner) {
    KB_ROUTINE("SERVERINFO:CHECK");
    const std::string base = pathName + name;
    bool result = false;
    core::Array rows;
    auto tables = getDictTables();
    const std::string t = core::upperAnsi(name);
    const std::string fault = readFault([&] {
        if (!tables || !tables->used()) return;
        const uint32_t saved = tables->recNo();
        for (bool on = seekDictRow(*tables, t);
             on && !tables->eof() && core::upperAnsi(fieldText(*tables, "XTABLE")) == t;
             tables->skip(1)) {
            const std::string field = fieldText(*tables, "XFIELDNAME");
            if (std::find(aExcluded.begin(), aExcluded.end(), core::Symbol(field)) !=
                aExcluded.end())
                continue;
            rows.push_back(Value::array(
                {tables->fieldGet(Value("XFIELDNAME")), tables->fieldGet(Value("XFIELDTYPE")),
                 tables->fieldGet(Value("XFIELDLEN")), tables->fieldGet(Value("XFIELDDEC"))}));
        }
        tables->goTo(saved);
    });
    if (!fault.empty()) {
        // Read in part, the rows would have the table adapted to a part of its fields.
        reportDictionaryFault(owner, name, fault);
        return true;
    }
    // A header that claims records the file does not hold refuses every shared open; only
    // the reorganisation, which opens the table exclusively, can mend it.
    if (rdd::DbfTable::missingRecordsIn(resolvePath(base + ".DBF")) > 0) return false;
    // A memo file whose header cannot be read refuses every open too; the reorganisation reads
    // out what it still holds.
    if (rdd::DbfTable::damageIn(resolvePath(base + ".DBF")).memo) return false;
    // An index that must be rebuilt (out of step, or its text keys in an earlier order) would
    // raise an error at every open; the reorganisation builds it anew.
    if (rdd::DbfTable::indexNeedsRebuild(resolvePath(base + ".DBF"))) return false;
    const CheckResult c = dbfCheck(owner, pathName, name, Value::array(std::move(rows)));
    const std::string index = base + ".CDX";
    if (c == CheckResult::Ok && (orders.empty() || fileThere(index))) result = true;
    if (c == CheckResult::Error) return true;
    if (!orders.empty()) {
        const std::string alias = getFreeAlias(name);
        const std::string dbf = resolvePath(base + ".DBF");
        int area = dbserver::DbServer::workAreas().open(dbf, rdd::OpenMode{true, false}, alias);
        if (area) {
            result = true;
            for (const auto& o : orders) {
                if (!o->check(alias, resolvePath(index))) {
                    core::services().debugOutput("order " + o->tagName + " for table " + name +
                                                 " failed the Check");
                    result = false;
                    break;
                }
            }
            dbserver::DbServer::workAreas().close(area);
            core::services().processEvents();
        }
    }
    return result;
}

bool ServerInfo::copyDb(dbserver::DbServer& source, const std::string& target,
                        const std::string& driver, const Value& errorOwner) {
    KB_ROUTINE("SERVERINFO:COPYDB");
    auto fail = [&](int id, const char* text) {
        if (errorOwner.isObject() && errorOwner.asObject()) {
            Value owner = errorOwner.asObject()->send("OWNER");
            core::errBox(owner.isObject() ? owner : Value(core::ObjectPtr()),
                         Value(core::parmSubst(core::resString(id, text), target)));
        }
        return false;
    };
    if (!createDbFile(target, source.dbStruct(), driver))
        return fail(5639, "Fehler beim Erstellen der Datei %1!");
    // A copy that could not be written whole is erased: nothing half written is left to be
    // taken for data (the driver raised the failure).
    auto dropCopy = [&] {
        const std::string dbf = resolvePath(core::inDefaultFolder(target));
        for (const std::string& f : {dbf, rdd::DbfTable::memoPathFor(dbf)})
            if (!fEraseSafe(f, kAttempts, kPauseMs)) reportEraseFailure(Value(), resolvePath(f));
        return false;
    };
    dbserver::DbServer out;
    if (!out.open(target, false, false, driver)) {
        dropCopy();
        return fail(5638, "Fehler beim Öffnen der Datei %1!");
    }
    source.goTop();
    const int count = source.fCount();
    bool ok = true;
    while (ok && !source.eof()) {
        ok = out.append();
        for (int i = 1; ok && i <= count; ++i) {
            // NIL: the source could not give the value (its read reported why).
            const Value v = source.fieldGet(Value(i));
            ok = v.isNil() || out.table()->fieldPut(i, v);
        }
        if (ok) source.skip(1);
    }
    if (ok) ok = out.commit();
    ok = out.close() && ok;
    return ok || dropCopy();
}

bool ServerInfo::removeCopyLeftovers(const Value& owner) const {
    const std::string z = pathName + "ZZPACZZ_" + name;
    bool all = true;
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
        const std::string f = resolvePath(z + ext);
        if (fileExist(f) && !fileErase(f)) {
            reportEraseFailure(owner, f);
            all = false;
        }
    }
    return all;
}

bool ServerInfo::reorg(const Value& owner, core::WaitBox* wait) {
    KB_ROUTINE("SERVERINFO:REORG");
    const std::string t = pathName + name;
    const std::string z = pathName + "ZZPACZZ_" + name;
    DataFolderLock lock(pathName, owner.isObject() ? owner.asObject() : nullptr);
    if (!lock.held()) return false;
    // A swap of this table that a run left unfinished first: until then the copy below may be
    // the only complete one.
    if (!recoverTableSwap(pathName, name, owner)) return false;
    const std::string dbf = resolvePath(t + ".DBF");

    // What an interrupted run left behind.
    if (!removeCopyLeftovers(owner)) return false;

    // The live records into the copy, in record order. The table opens without its index,
    // which is built anew below (a damaged one goes aside first, with its message).
    if (setAsideDamagedIndex(owner, dbf, name) == CheckResult::Error) return false;
    const int area = openForReorg(dbf, getFreeAlias(name));
    rdd::DbfTable* source = dbserver::DbServer::workAreas().table(area);
    if (!source) {
        core::errBox(owner, Value(core::resString(5457, "Fehler beim exklusiven Öffnen von") + " " +
                                  t + ".DBF"));
        return false;
    }
    if (const uint32_t missing = source->missingRecords()) {
        core::msgBox(owner, Value(core::resString(1197, "Reorganisation")),
                     Value(core::parmSubst(
                         core::resString(1652,
                                         "Tabelle %1: der Dateikopf nannte %2 Sätze mehr, "
                                         "als die Datei enthält; die %3 vollständigen "
                                         "Sätze sind erhalten."),
                         name, std::to_string(missing), std::to_string(source->recCount()))));
    }
    if (const std::string fault = source->memoHeaderFault(); !fault.empty()) {
        core::msgBox(owner, Value(core::resString(1197, "Reorganisation")),
                     Value(core::parmSubst(
                         core::resString(1658,
                                         "Tabelle %1: der Kopf der Memodatei %2 war beschädigt "
                                         "(%3); die Memos wurden mit der Blockgröße %4 gelesen."),
                         name, source->memoFileName(), fault,
                         std::to_string(rdd::FptFile::kDefaultBlockSize))));
    }
    if (wait) wait->setText(core::resString(5464, "Optimiere") + " " + description + "...");
    std::vector<uint32_t> unreadableMemos;
    const bool copied = source->copyTo(core::inDefaultFolder(z + ".DBF"), &unreadableMemos);
    dbserver::DbServer::workAreas().close(area);
    if (!copied) {
        core::errBox(owner, Value(core::resString(5450, "Fehler bei CopyDB von") + " " + t +
                                  ".DBF " + core::resString(5451, "nach") + " " + z + ".DBF!"));
        removeCopyLeftovers(owner);
        return false;
    }
    if (!unreadableMemos.empty()) {
        std::string records;
        for (uint32_t r : unreadableMemos)
            records += (records.empty() ? "" : ", ") + std::to_string(r);
        core::msgBox(
            owner, Value(core::resString(1197, "Reorganisation")),
            Value(core::parmSubst(
                core::resString(1651,
                                "Tabelle %1: Memos außerhalb der Memodatei, leer übernommen in den "
                                "Sätzen %2."),
                name, records)));
    }
    core::services().processEvents();

    // Old files of an earlier run.
    const std::string oldDbf = resolvePath(t + ".DBP");
    const std::string oldMemo = resolvePath(t + ".FPP");
    for (const std::string& f : {oldDbf, oldMemo})
        if (fileExist(f) && !fileErase(f)) reportEraseFailure(owner, f);

    // The swap, under its journal: old files aside, the copy into place, then the old index
    // goes; the old files are erased last. Any failure renames every file back, so the old
    // table stands complete with its index.
    const std::string memo = resolvePath(rdd::DbfTable::memoPathFor(dbf));
    const std::string index = resolvePath(rdd::DbfTable::indexPathFor(dbf));
    const std::string newCopyMemo = resolvePath(rdd::DbfTable::memoPathFor(z + ".DBF"));
    SwapPlan plan{pathName, name};
    auto aside = [&](const std::string& from, const std::string& to) {
        if (!fileExist(from)) return;
        plan.aside(from, to);
        plan.eraseAtEnd(to);
    };
    aside(dbf, t + ".DBP");
    aside(memo, t + ".FPP");
    if (fileExist(z + ".DBF")) plan.place(resolvePath(z + ".DBF"), dbf);
    if (fileExist(newCopyMemo)) plan.place(newCopyMemo, rdd::DbfTable::memoPathFor(dbf));
    if (fileExist(index)) plan.drop(index);
    SwapOperations ops;
    ops.rename = [this](const std::string& a, const std::string& b) { return fileRename(a, b); };
    ops.erase = [this](const std::string& f) { return fileErase(f); };
    ops.renameFailed = [&](const std::string& a, const std::string& b) {
        reportRenameFailure(owner, a, b);
    };
    ops.eraseFailed = [&](const std::string& f) { reportEraseFailure(owner, f); };
    if (!runSwap(plan, ops, owner)) {
        core::services().processEvents();
        return false;
    }

    // Every tag of the dictionary built anew on the fresh file.
    auto server = std::make_unique<GeneralDbServer>(Value(dbf), false, false, cDriver);
    if (!server->used()) {
        core::errBox(owner,
                     Value(core::resString(5458, "Fehler beim exklusiven Öffnen nach CopyDB von") +
                           " " + t + ".DBF"));
        return false;
    }
    bool result = true;
    for (const auto& o : orders) {
        if (wait)
            wait->setText(core::resString(5462, "Erstelle Index") + " " + o->tagName + " " +
                          core::resString(5463, "für") + " " + description + "...");
        rdd::OrderSpec spec;
        spec.tag = o->tagName;
        spec.keyExpr = o->indexExpr;
        spec.forExpr = o->forCondition;
        spec.descending = o->descending;
        spec.unique = false;
        spec.progress = [](uint32_t) { reindexAppExec(); };
        spec.progressStep = 500;
        rdd::DbfTable* table = server->table();
        if (!table || !table->createOrder(spec)) {
            core::errBox(owner, Value(core::resString(5456, "Fehler beim Erstellen des Orders") +
                                      " " + o->tagName + "/" + name));
            result = false;
        }
    }
    result = server->close() && result;
    server.reset();
    // An index whose build failed half way holds nothing that the records do not: it goes, so
    // that the next check finds the tags missing and asks for the reorganisation again (kept, it
    // would be taken for a damaged one and set aside). The tags that were built stay when the
    // file reads whole (a tag that the dictionary gives wrong fails alone).
    if (!result && !rdd::DbfTable::indexFault(dbf).empty()) {
        const std::string built = resolvePath(rdd::DbfTable::indexPathFor(dbf));
        if (!fileErase(built)) reportEraseFailure(owner, built);
    }
    core::services().processEvents();
    return result;
}

// --- by name

bool ServerInfo::mCopyDb(const dbserver::DbServerPtr& source, const Value& target,
                         const std::string& driver, const Value& errorOwner) {
    if (!source || !target.isString()) return false;
    return copyDb(*source, target.asString(), driver.empty() ? cDriver : driver, errorOwner);
}

}  // namespace kb::data
