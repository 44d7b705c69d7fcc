/*
 * Puts a table held in a shared set of work areas behind the notifying server interface. Methods
 * reach the table through table(), which gives null once the area is no longer this server's. The
 * moves ask the clients with kIntentToMove, let the table move, step over records that accept()
 * turns down where the move honours conditions, and end in afterMove(), which takes related child
 * servers along before it notifies. Filters and relation keys are expressions whose field names
 * resolve through ServerContext.
 */
#include "platform/dbserver/DbServer.h"

#include <algorithm>
#include <filesystem>
#include <typeinfo>

#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::dbserver {

using core::Args;
using core::Value;

KB_DEFINE_CLASS(DataServer, BindableServer)

// By name SETFILTER ignores a text that is not one.
KB_DEFINE_CLASS(
    DbServer, DataServer, KB_METHOD(DbServer, used), KB_METHOD(DbServer, close),
    KB_METHOD(DbServer, fieldPos), KB_METHOD(DbServer, fieldName), KB_METHOD(DbServer, fieldSym),
    KB_METHOD(DbServer, fieldGet), KB_METHOD(DbServer, fieldPut),
    KB_METHOD(DbServer, fieldGetFormatted), KB_METHOD(DbServer, fieldSpec),
    KB_METHOD(DbServer, dataField), KB_METHOD(DbServer, setDataField), KB_METHOD(DbServer, fCount),
    KB_METHOD(DbServer, dbStruct), KB_METHOD(DbServer, goTop), KB_METHOD(DbServer, goBottom),
    KB_METHOD(DbServer, skip, 1), KB_METHOD(DbServer, goTo), KB_METHOD(DbServer, recNo),
    KB_METHOD(DbServer, recCount), KB_METHOD(DbServer, lastRec), KB_METHOD(DbServer, eof),
    KB_METHOD(DbServer, bof), KB_METHOD(DbServer, found), KB_METHOD(DbServer, deleted),
    KB_METHOD(DbServer, append, true), KB_METHOD_AS(DbServer, "DELETE", deleteRecord),
    KB_METHOD(DbServer, recall), KB_METHOD(DbServer, commit), KB_METHOD(DbServer, refresh),
    KB_METHOD(DbServer, lockCurrentRecord), KB_METHOD(DbServer, unlock), KB_METHOD(DbServer, fLock),
    KB_METHOD(DbServer, rLockList), KB_METHOD(DbServer, notify),
    KB_METHOD(DbServer, suspendNotification), KB_METHOD(DbServer, resetNotification),
    KB_METHOD(DbServer, registerClient), KB_METHOD(DbServer, unregisterClient, true),
    KB_METHOD(DbServer, info), KB_METHOD(DbServer, orderInfo), KB_METHOD(DbServer, setOrder),
    KB_METHOD(DbServer, seek),
    KB_METHOD_FN(DbServer, "SETFILTER",
                 [](DbServer& s, const Value& filter, const Value& text) {
                     return s.setFilter(filter, text.isString() ? text.asString() : std::string());
                 }),
    KB_METHOD(DbServer, clearFilter), KB_METHOD(DbServer, setSelectiveRelation),
    KB_METHOD(DbServer, workArea), KB_METHOD(DbServer, alias), KB_METHOD(DbServer, nameSym),
    KB_METHOD(DbServer, concurrencyControl), KB_METHOD_AS(DbServer, "APPENDFROM", mAppendFrom),
    KB_METHOD(DbServer, header), KB_METHOD(DbServer, hyperLabel))

namespace {

// A value of another type counts as not given: a number 0 passed for share still opens the table
// shared.
bool argLogical(Args a, size_t i, bool dflt) {
    return core::argAt(a, i).isLogical() ? core::argAt(a, i).asLogical() : dflt;
}

// A table name without extension gets ".DBF" (or ".dbf" when only that file exists).
// Index files of the "DBFNTX" driver in the table's folder (any letter case).
bool hasNtxIndexes(const std::string& tablePath) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(tablePath).parent_path();
    // A bare file name has an empty parent path, hence ".". With the error code overload a folder
    // that cannot be opened gives an empty iteration, and the answer is false.
    for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string ext = core::asciiUpper(e.path().extension().string());
        if (ext == ".NTX") return true;
    }
    return false;
}

std::string tablePath(const std::string& file) {
    std::filesystem::path p(file);
    // Whatever follows the last dot counts as an extension, so "archive.old" is taken as it
    // stands.
    if (p.has_extension()) return file;
    std::string upper = file + ".DBF";
    std::string lower = file + ".dbf";
    std::error_code ec;
    // The upper-case form wins when both or neither exist, so create() with the path "orders"
    // makes "orders.DBF".
    if (!std::filesystem::exists(upper, ec) && std::filesystem::exists(lower, ec)) return lower;
    return upper;
}

// Source values are taken when the target field holds the same type of value.
bool sameKind(char source, char target) {
    // Character and memo count as one kind, N and F as another; a remaining type matches only
    // itself, so a date never goes into a logical field.
    auto kind = [](char t) {
        switch (t) {
            case 'C':
            case 'M':
                return 'C';
            case 'N':
            case 'F':
                return 'N';
            default:
                return t;
        }
    };
    return kind(source) == kind(target);
}

// A field handle for another work area is area * 65536 + position: field 5 of area 3 is 196613.
// Handles below 65536 are positions in this server's own table.
constexpr int kOtherArea = 65536;

}  // namespace

// --- context

int ServerContext::fieldHandle(const core::Symbol& alias, const core::Symbol& name) {
    rdd::DbfTable* t = server_.table();
    // Without an alias, or with the server's own, the handle is the plain position. An unknown
    // field gives kNoField in both branches, never 0.
    if (alias.empty() || alias == core::Symbol(server_.alias_)) {
        int pos = t ? t->fieldPos(name.name()) : 0;
        return pos > 0 ? pos : kNoField;
    }
    int area = DbServer::workAreas().areaOf(alias.name());
    rdd::DbfTable* other = DbServer::workAreas().table(area);
    int pos = other ? other->fieldPos(name.name()) : 0;
    return pos > 0 ? area * kOtherArea + pos : kNoField;
}

// Undoes the handle: 196613 / 65536 is area 3, 196613 % 65536 is field 5. The table is looked up
// at each call, so the value comes from the record current at that moment, and an area without a
// table gives NIL.
Value ServerContext::fieldValue(int handle) {
    if (handle < kOtherArea) {
        rdd::DbfTable* t = server_.table();
        return t ? t->fieldGet(handle) : Value();
    }
    rdd::DbfTable* other = DbServer::workAreas().table(handle / kOtherArea);
    return other ? other->fieldGet(handle % kOtherArea) : Value();
}

char ServerContext::fieldType(int handle) {
    rdd::DbfTable* t =
        handle < kOtherArea ? server_.table() : DbServer::workAreas().table(handle / kOtherArea);
    // The remainder serves both cases, since it leaves a handle below 65536 unchanged.
    const rdd::FieldInfo* f = t ? t->fieldInfo(handle % kOtherArea) : nullptr;
    return f ? f->type : 0;
}

bool ServerContext::hasAlias(const core::Symbol& alias) {
    return alias == core::Symbol(server_.alias_) || DbServer::workAreas().aliasInUse(alias.name());
}

bool ServerContext::deleted() {
    return server_.deleted();
}
int64_t ServerContext::recNo() {
    return server_.recNo();
}

// --- open and close

DbServer::DbServer() : context_(*this) {}

DbServer::DbServer(const std::string& file, bool share, bool readOnly, std::string_view driver,
                   std::string_view alias)
    : context_(*this) {
    // The result of open() is dropped here; the caller learns from used() whether the table was
    // opened.
    open(file, share, readOnly, driver, alias);
}

DbServer::DbServer(Args a) : context_(*this) {
    Value file = core::argAt(a, 0);
    // An object that knows FULLPATH stands in for the file name. If no string comes of it, the
    // server stays closed and raises nothing.
    if (file.isObject() && file.asObject() && file.asObject()->respondsTo("FULLPATH"))
        file = file.asObject()->send("FULLPATH");
    if (!file.isString()) return;
    open(file.asString(), argLogical(a, 1, true), argLogical(a, 2, false),
         core::argAt(a, 3).isString() ? std::string_view(core::argAt(a, 3).asString())
                                      : std::string_view("DBFCDX"),
         core::argAt(a, 4).isString() ? std::string_view(core::argAt(a, 4).asString())
                                      : std::string_view());
}

// Does not go through close(): no kClose is sent. The area is closed only while it is still this
// server's own.
DbServer::~DbServer() {
    if (ownsArea()) workAreas().close(area_);
}

// After a close of all work areas (maintenance does that) the number this server holds may
// belong to a table opened since: that area is not this server's to read, move or close.
bool DbServer::ownsArea() const {
    return area_ && workAreas().serialOf(area_) == areaSerial_;
}

// Created at first use and shared by all servers in the process, which is why open() has to keep
// aliases apart.
rdd::WorkAreas& DbServer::workAreas() {
    static rdd::WorkAreas areas;
    return areas;
}

bool DbServer::open(const std::string& file, bool share, bool readOnly, std::string_view driver,
                    std::string_view alias) {
    KB_ROUTINE("DBSERVER:INIT");
    // The old table goes first, with kClose to its clients, so an open that fails leaves the
    // server closed and not on the table before.
    if (area_) close();
    driver_ = driver.empty() ? std::string("DBFCDX") : core::asciiUpper(driver);
    std::string path = tablePath(file);
    std::string name =
        alias.empty() ? rdd::WorkAreas::defaultAlias(path) : core::asciiUpper(core::allTrim(alias));
    if (workAreas().aliasInUse(name)) {
        std::string base = name;
        // A taken alias gets a number, also when the caller chose it: with ORDERS and ORDERS_2 in
        // use the table becomes ORDERS_3. Counting from the base keeps the suffixes from piling
        // up.
        for (int n = 2; workAreas().aliasInUse(name); ++n) name = base + "_" + std::to_string(n);
    }
    rdd::OpenMode mode{share, readOnly};
    if (driver_ == "DBFNTX") {
        // dBase III memos; NTX indexes are never read nor written, so a table beside them is
        // only read: a write would leave those indexes stale for the programs that use them.
        mode.dbtMemo = true;
        mode.withIndex = false;
        // The message comes only when the caller wanted to write. The open itself goes on and can
        // still answer true, with a table that takes no writes.
        if (!readOnly && hasNtxIndexes(path)) {
            mode.readOnly = true;
            core::msgBox(Value(), Value(core::resString(2300, "Hinweis")),
                         Value(core::parmSubst(
                             core::resString(2301,
                                             "Neben der Tabelle %1 liegen NTX-Indexdateien. "
                                             "Sie wird nur zum Lesen geöffnet, damit diese "
                                             "Indizes nicht veralten."),
                             path)));
        }
    }
    auto table = rdd::DbfTable::open(path, mode);
    if (!table) return false;
    int area = workAreas().use(std::move(table), name);
    if (!area) return false;
    // The area and its serial belong together: ownsArea() compares them, and table() gives null
    // until both are set. makeDataFields() below already depends on that.
    area_ = area;
    areaSerial_ = workAreas().serialOf(area);
    alias_ = name;
    label_ = std::make_shared<HyperLabel>(core::Symbol(name), name);
    // A handle contains a field position, and the same position may be another field in the new
    // table.
    context_.invalidateHandles();
    makeDataFields();
    rdd::DbfTable* t = this->table();
    // A table opens on its default order, the first tag of its production index.
    if (t->orderCount() > 0) t->setOrder(1);
    t->goTop();
    while (!t->eof() && !accept()) t->skip(1);
    // With no record to show the server stands at both ends, so bof() is true together with eof().
    // goTop(), goBottom() and followParent() keep the same rule.
    bofHit_ = t->eof();
    return true;
}

bool DbServer::used() const {
    return table() != nullptr;
}

bool DbServer::close() {
    if (!area_) return false;
    // Sent while the table is still open, so that a client can still read the record in its
    // handler.
    notify(kClose);
    // Ends the relations in which this server is the parent; the flags reset below are those it
    // holds as a child. The parent's own entry for it goes at the parent's next afterMove(), which
    // drops closed children.
    clearRelation();
    filter_ = Value();
    compiledFilter_.reset();
    filterText_.clear();
    related_ = relatedByOrder_ = relationEmpty_ = false;
    relationKey_.reset();
    // If the area was taken over by another table it is left alone and the answer is false, but
    // this server is reset all the same.
    bool ok = ownsArea() && workAreas().close(area_);
    area_ = 0;
    fields_.clear();
    context_.invalidateHandles();
    return ok;
}

std::string DbServer::fileName() const {
    rdd::DbfTable* t = table();
    return t ? t->fileName() : std::string();
}

// The single gate to the table. It gives null for a closed server and for one whose area was
// closed or reused by others, so callers test the pointer and do not look at area_.
rdd::DbfTable* DbServer::table() const {
    return ownsArea() ? workAreas().table(area_) : nullptr;
}

int DbServer::header() const {
    rdd::DbfTable* t = table();
    return t ? t->header() : 0;
}

// Answers the area selected before, so that the caller can switch back; without an area of its own
// the server leaves the selection as it is.
int DbServer::select() {
    int previous = workAreas().selected();
    if (ownsArea()) workAreas().select(area_);
    return previous;
}

// --- fields

void DbServer::makeDataFields() {
    fields_.clear();
    rdd::DbfTable* t = table();
    for (int i = 1; t && i <= t->fCount(); ++i) {
        const rdd::FieldInfo* f = t->fieldInfo(i);
        // The field name serves as caption too until setDataField() puts another description in
        // place. The specification and the data field share this one label.
        auto label = std::make_shared<HyperLabel>(core::Symbol(f->name), f->name);
        auto spec = std::make_shared<FieldSpec>(label, f->type, f->length, f->decimals);
        // Position i lands at index i - 1; dataField() and setDataField() count on this.
        fields_.push_back(std::make_shared<DataField>(label, spec));
    }
}

int DbServer::fCount() const {
    rdd::DbfTable* t = table();
    return t ? t->fCount() : 0;
}

std::string DbServer::fieldName(int pos) const {
    rdd::DbfTable* t = table();
    return t ? t->fieldName(pos) : std::string();
}

int DbServer::fieldPos(const Value& field) const {
    rdd::DbfTable* t = table();
    if (!t) return 0;
    if (field.isNumber()) {
        // Fractions are cut off: 2.9 means field 2, while 0 and fCount() + 1 give 0.
        int pos = static_cast<int>(field.asNumber());
        return pos >= 1 && pos <= t->fCount() ? pos : 0;
    }
    if (field.isSymbol()) return t->fieldPos(field.asSymbol().name());
    if (field.isString()) {
        std::string name = core::allTrim(field.asString());
        return name.empty() ? 0 : t->fieldPos(name);
    }
    return 0;
}

// Callers must still return something after this call: when raiseError() comes back, they answer
// NIL or an empty text.
bool DbServer::raiseNoField(const Value& field, const char* operation) {
    core::Error e;
    e.genCode = core::kGenNoVar;
    e.subSystem = "DBSERVER";
    e.operation = operation;
    core::setDescription(e, core::resString(1712, "Das Feld gibt es in der Tabelle nicht."),
                         "field does not exist");
    e.fileName = fileName();
    e.arg = field.isSymbol() ? field.asSymbol().name() : field.toText();
    e.canDefault = true;
    core::raiseError(e);
    return false;
}

Value DbServer::fieldGet(const Value& field) {
    rdd::DbfTable* t = table();
    // A closed server answers NIL without an error; only an unknown field in an open table raises
    // one.
    if (!t) return Value();
    int pos = fieldPos(field);
    if (!pos) {
        raiseNoField(field, "FIELDGET");
        return Value();
    }
    return t->fieldGet(pos);
}

// Compares the exact run-time class, so a derived class answers false even if it leaves fieldGet()
// as it is. Such a class may compute its values, and then reading the table directly would bypass
// it.
bool DbServer::fieldsReadAsStored() const {
    return typeid(*this) == typeid(DbServer);
}

Value DbServer::fieldPut(const Value& field, const Value& value) {
    rdd::DbfTable* t = table();
    if (!t) return Value();
    int pos = fieldPos(field);
    if (!pos) {
        raiseNoField(field, "FIELDPUT");
        return Value();
    }
    // The field's checks are not run here; a caller that wants them calls fieldValidate() first.
    // Clients hear only of a write the table took, and always by symbol, even if the field was
    // given by number.
    if (!t->fieldPut(pos, value)) return Value();
    notify(kFieldChange, Value(fieldSym(pos)));
    return value;
}

std::string DbServer::fieldGetFormatted(const Value& field) {
    // A closed server gives 0 here as well, so unlike fieldGet() this raises the error for it too.
    int pos = fieldPos(field);
    if (!pos) {
        raiseNoField(field, "FIELDGETFORMATTED");
        return {};
    }
    // Goes through fieldGet() and not to the table, so a value computed by a derived class is the
    // one that gets formatted.
    Value v = fieldGet(Value(pos));
    FieldSpecPtr spec = fieldSpec(Value(pos));
    return spec ? spec->transform(v) : v.toText();
}

Value DbServer::dbStruct() const {
    rdd::DbfTable* t = table();
    return t ? t->dbStruct() : Value::array();
}

DataFieldPtr DbServer::dataField(const Value& field) const {
    int pos = fieldPos(field);
    return pos > 0 && pos <= static_cast<int>(fields_.size()) ? fields_[pos - 1] : nullptr;
}

FieldSpecPtr DbServer::fieldSpec(const Value& field) const {
    DataFieldPtr f = dataField(field);
    return f ? f->fieldSpec() : nullptr;
}

FieldInfo DbServer::fieldInfo(const Value& field) const {
    FieldInfo info;
    if (auto spec = fieldSpec(field)) {
        // F and N are both numbers to a window, and FieldInfo has no F of its own. For an unknown
        // field the defaults stand: type C, length 0.
        info.type = spec->type() == 'F' ? 'N' : spec->type();
        info.length = spec->length();
        info.decimals = spec->decimals();
        info.picture = spec->picture();
    }
    if (auto df = dataField(field); df && df->hyperLabel()) {
        info.caption = df->hyperLabel()->caption();
        info.description = df->hyperLabel()->description();
    }
    return info;
}

std::string DbServer::fieldValidate(const Value& field, const Value& value) {
    auto spec = fieldSpec(field);
    // A field without a specification has no checks to fail, so the value passes.
    if (!spec) return {};
    auto failed = spec->performValidations(value);
    if (!failed) return {};
    return failed->description().empty() ? failed->caption() : failed->description();
}

bool DbServer::setDataField(int pos, DataFieldPtr field) {
    rdd::DbfTable* t = table();
    if (!t || pos < 1 || pos > static_cast<int>(fields_.size()) || !field || !field->fieldSpec())
        return false;
    // The new description must fit what the table stores: an M specification may replace a C
    // field, an N specification may not. The stored field itself is not changed.
    if (!sameKind(field->fieldSpec()->type(), t->fieldInfo(pos)->type)) return false;
    fields_[pos - 1] = std::move(field);
    return true;
}

// --- navigation

bool DbServer::accept() {
    rdd::DbfTable* t = table();
    // The end of file always passes, which lets the loops that search for a shown record stop
    // there.
    if (!t || t->eof()) return true;
    // The parent stands at its end and has no key, so no record of the child belongs to it.
    if (related_ && relationEmpty_) return false;
    if (related_ && !relatedByOrder_ && relationKey_) {
        // Needed only when no order restricts the table: the child's own key is evaluated for the
        // current record and compared with the parent's value.
        if (!core::keyBegins(relationKey_->eval({}), relationValue_)) return false;
    }
    if (compiledFilter_) {
        Value r = compiledFilter_->eval({});
        // A compiled filter shows a record only for a logical true; NIL or another type hides it.
        return r.isLogical() && r.asLogical();
    }
    if (filter_.isObject() && filter_.asObject()) {
        Value r = filter_.asObject()->send("EVAL");
        // A filter object works the other way round: only a logical false hides the record, so NIL
        // shows it.
        return !(r.isLogical() && !r.asLogical());
    }
    return true;
}

// Tells skip() whether accept() could turn a record down, and must cover each condition tested
// there; otherwise skip(5) would count hidden records. A relation kept by an order does not count,
// as the table itself is then restricted.
bool DbServer::conditioned() const {
    return compiledFilter_ || filter_.isObject() ||
           (related_ && (relationEmpty_ || (!relatedByOrder_ && relationKey_)));
}

// Stays on the current record if it is shown, otherwise goes on to the next shown one or the end.
// The caller must have made sure there is a table. A failed skip ends the loop, which would
// otherwise turn on the same record.
bool DbServer::settleForward() {
    rdd::DbfTable* t = table();
    while (!t->eof() && !accept())
        if (!t->skip(1)) break;
    return !t->eof();
}

bool DbServer::settleBackward() {
    rdd::DbfTable* t = table();
    while (!t->bof() && !accept())
        if (!t->skip(-1)) break;
    // If records 3 and 5 of five are shown, a step back from 3 passes 2 and 1 and reaches the
    // beginning on hidden record 1. The server then returns to 3, and false tells skip() that the
    // beginning was hit.
    if (t->bof() && !t->eof() && !accept()) {
        // Nothing shown before this point: stand on the first record shown, at BOF.
        t->goTop();
        settleForward();
        return false;
    }
    return !t->bof();
}

void DbServer::afterMove(int kind) {
    for (auto it = relations_.begin(); it != relations_.end();) {
        auto child = it->child.lock();
        // Children are held weakly; one that has gone or was closed leaves the list here.
        if (!child || !child->used()) {
            it = relations_.erase(it);
            continue;
        }
        Value key = it->keyBlock ? it->keyBlock->eval({})
                                 : (it->compiledKey ? it->compiledKey->eval({}) : Value());
        // The child's followParent() ends in its own afterMove(), so grandchildren move as well.
        // The clients of this server are notified last and find the children already in place.
        child->followParent(key, eof());
        ++it;
    }
    notify(kind);
}

bool DbServer::goTop() {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    // True means that the move was made, not that there is a record: with nothing shown the server
    // ends at EOF and still answers true.
    t->goTop();
    settleForward();
    bofHit_ = t->eof();
    found_ = false;
    afterMove(kGoTop);
    return true;
}

bool DbServer::goBottom() {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    t->goBottom();
    while (!t->bof() && !t->eof() && !accept())
        if (!t->skip(-1)) break;
    // With ten records and none shown, the loop above ends on hidden record 1, and goTo(11) takes
    // the server past the end.
    if (!t->eof() && !accept()) t->goTo(t->recCount() + 1);  // nothing is shown
    bofHit_ = t->eof();
    found_ = false;
    afterMove(kGoBottom);
    return true;
}

bool DbServer::skip(int64_t n) {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    bofHit_ = false;
    found_ = false;
    // A move the table could not make (a pending change it could not write, a record it could
    // not read) is passed on; the server still follows wherever the table stands.
    bool ok = true;
    if (n == 0) {
        // Goes nowhere and does not look for a shown record, yet the table gets the call and
        // clients get kRecordChange.
        ok = t->skip(0);
    } else if (!conditioned()) {
        // With nothing to hide, the table can make the whole move in one call.
        ok = t->skip(n);
        bofHit_ = n < 0 && t->bof();
    } else if (n > 0) {
        for (int64_t i = 0; i < n && !t->eof() && ok; ++i) {
            // Each round counts one shown record. With 3, 5 and 8 shown, skip(2) from 3 settles on
            // 5 and then on 8.
            ok = t->skip(1);
            if (ok) settleForward();
        }
    } else {
        for (int64_t i = 0; i < -n && ok; ++i) {
            ok = t->skip(-1);
            if (ok && (!settleBackward() || t->bof())) {
                // Remembered here because settleBackward() may have moved the table off its own
                // beginning. With 3 and 5 shown, skip(-2) from 5 ends on record 3 with bof() true.
                bofHit_ = true;
                break;
            }
        }
    }
    afterMove(kRecordChange);
    return ok;
}

bool DbServer::goTo(uint32_t recNo) {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    // Goes to the record asked for even if the filter or relation hides it; accept() is not
    // consulted. A number that leads to the end of file gives false, though the pointer has moved
    // and clients are told.
    bool ok = t->goTo(recNo);
    bofHit_ = false;
    found_ = false;
    afterMove(kRecordChange);
    return ok && !t->eof();
}

bool DbServer::goPastEnd() {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    // Unlike goTo(), this answers true at the end of file, since that is where it is meant to
    // arrive.
    const bool ok = t->goPastEnd();
    bofHit_ = false;
    found_ = false;
    afterMove(kRecordChange);
    return ok;
}

uint32_t DbServer::recNo() const {
    rdd::DbfTable* t = table();
    return t ? t->recNo() : 0;
}

uint32_t DbServer::recCount() const {
    rdd::DbfTable* t = table();
    return t ? t->recCount() : 0;
}

bool DbServer::eof() const {
    rdd::DbfTable* t = table();
    // A closed server is at its end and, in bof(), at its beginning, so a loop that runs until
    // eof() stops at once.
    return !t || t->eof();
}

bool DbServer::bof() const {
    rdd::DbfTable* t = table();
    return !t || bofHit_ || t->bof();
}

bool DbServer::deleted() const {
    rdd::DbfTable* t = table();
    return t && t->deleted();
}

// --- writes

bool DbServer::append(bool releaseLocks) {
    return appendFilled(releaseLocks, {});
}

bool DbServer::appendFilled(bool releaseLocks, const std::function<void()>& fill) {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    // The new record becomes current without a look at the filter. The steps after it run on
    // failure too, so children and clients follow to wherever the table stands.
    bool ok = t->append(releaseLocks, fill);
    bofHit_ = false;
    found_ = false;
    afterMove(kAppend);
    return ok;
}

bool DbServer::deleteRecord() {
    rdd::DbfTable* t = table();
    if (!t) return false;
    bool ok = t->deleteRecord();
    // The pointer stays, so no kIntentToMove is asked and no child is moved; clients hear only of
    // a deletion that worked.
    if (ok) notify(kDelete);
    return ok;
}

bool DbServer::recall() {
    rdd::DbfTable* t = table();
    if (!t) return false;
    bool ok = t->recall();
    // There is no notification kind for a recall, so the description carries the symbol RECALL.
    if (ok) notify(kCompletion, Value(core::Symbol("RECALL")));
    return ok;
}

bool DbServer::commit() {
    rdd::DbfTable* t = table();
    if (!t) return false;
    bool ok = t->commit();
    // Sent whether or not the commit worked; only the return value tells.
    notify(kCompletion);
    return ok;
}

bool DbServer::refresh() {
    rdd::DbfTable* t = table();
    if (!t) return false;
    bool ok = t->refresh();
    notify(kRecordChange);
    return ok;
}

// --- locks

bool DbServer::lockCurrentRecord() {
    rdd::DbfTable* t = table();
    // At the end of file there is no record to lock, and the answer is false.
    return t && !t->eof() && t->rLock(t->recNo());
}

bool DbServer::rLock(uint32_t recNo) {
    rdd::DbfTable* t = table();
    return t && t->rLock(recNo);
}

bool DbServer::unlock(uint32_t recNo) {
    rdd::DbfTable* t = table();
    if (!t) return false;
    // 0 is no record number and selects the table's unlock() without a record.
    return recNo ? t->unlock(recNo) : t->unlock();
}

bool DbServer::fLock() {
    rdd::DbfTable* t = table();
    return t && t->fLock();
}

Value DbServer::rLockList() const {
    core::Array list;
    if (rdd::DbfTable* t = table())
        for (uint32_t r : t->rLockList()) list.push_back(Value(static_cast<int64_t>(r)));
    return Value::array(std::move(list));
}

// --- clients

bool DbServer::unregisterClient(const core::ObjectPtr& client, bool allowClose) {
    if (!BindableServer::unregisterClient(client, allowClose)) return false;
    // Checked after the client has been removed. An object that was no client returned above, so
    // it cannot close a server that never had one.
    if (allowClose && clientCount() == 0 && used()) close();
    return true;
}

// --- information

Value DbServer::info(int item, const Value& newValue) {
    (void)newValue;
    rdd::DbfTable* t = table();
    if (!t) return Value();
    switch (item) {
        case 7:
            return Value(t->recordLength());
        case 23:
            // A negative handle means there is none and is reported as NIL, as is an item not
            // listed here.
            return t->osHandle() >= 0 ? Value(t->osHandle()) : Value();
        case 25:
            return Value(t->ansi());
        default:
            return Value();
    }
}

Value DbServer::orderInfo(int item, const Value& bag, const Value& order, const Value& newValue,
                          bool setValue) {
    (void)bag;
    if (!table()) return Value();
    return orderInfoImpl(item, order, newValue, setValue);
}

bool DbServer::setOrder(const Value& order, const Value& bag) {
    (void)bag;
    if (!table()) return false;
    bool ok = setOrderImpl(order);
    // A new order changes the sequence of all rows, so clients get kFileChange and not a record
    // change.
    if (ok) notify(kFileChange);
    return ok;
}

bool DbServer::seek(const Value& key, bool soft, bool last) {
    rdd::DbfTable* t = table();
    if (!t || !notify(kIntentToMove)) return false;
    bofHit_ = false;
    // The other moves clear found_; here it takes the result. A miss goes through afterMove() as
    // well, because the seek may have left the table on another record.
    found_ = seekImpl(key, soft, last);
    afterMove(kRecordChange);
    return found_;
}

// --- filter

bool DbServer::setFilter(const Value& filter, const std::string& text) {
    if (!table()) return false;
    core::BlockPtr compiled;
    std::string shown = text;
    if (filter.isBlock()) {
        compiled = filter.asBlock();
        // A macro block without a context gets this server's, so its field names resolve here; one
        // that brings its own keeps it.
        if (auto mb = std::dynamic_pointer_cast<const macro::MacroBlock>(compiled);
            mb && !mb->context())
            compiled = mb->withContext(&context_);
        if (shown.empty()) shown = compiled->text();
    } else if (filter.isObject()) {
        // The object is asked through EVAL for each record, so one that does not answer to it is
        // refused.
        if (!filter.asObject() || !filter.asObject()->respondsTo("EVAL")) return false;
    } else {
        std::string source = filter.isString() ? filter.asString() : text;
        // An empty text is refused and does not remove the filter; clearFilter() does that.
        if (core::allTrim(source).empty()) return false;
        compiled = macro::compile(source, &context_);
        if (!compiled) return false;
        if (shown.empty()) shown = source;
    }
    // Set only after all checks, so a refused filter leaves the old one in force. Either filter_
    // or compiledFilter_ is set, never both. The pointer stays, and a record the new filter hides
    // remains current until the next move.
    filter_ = filter.isObject() ? filter : Value();
    compiledFilter_ = std::move(compiled);
    filterText_ = shown;
    notify(kFileChange);
    return true;
}

bool DbServer::clearFilter() {
    if (!table()) return false;
    filter_ = Value();
    compiledFilter_.reset();
    filterText_.clear();
    notify(kFileChange);
    return true;
}

// --- relations

bool DbServer::setSelectiveRelation(const std::shared_ptr<DbServer>& child, core::BlockPtr keyBlock,
                                    const std::string& keyText) {
    if (!table() || !child || !child->used() || child.get() == this) return false;
    Relation r;
    r.child = child;
    r.keyBlock = std::move(keyBlock);
    r.keyText = keyText;
    // A block takes precedence for computing the key; the text is required only without one.
    if (!r.keyBlock) {
        if (core::allTrim(keyText).empty()) return false;
        r.compiledKey = macro::compile(keyText, &context_);
        if (!r.compiledKey) return false;
    }
    // The same text is compiled a second time against the child's fields, so that accept() can
    // compare the child's key when no order fits. With a block alone, only an order can restrict
    // the child.
    child->relationKey_ =
        core::allTrim(keyText).empty() ? nullptr : macro::compile(keyText, &child->context_);
    // A child has one relation to this parent: setting it again replaces the old one, which would
    // otherwise position the child twice at every move.
    std::erase_if(relations_, [&](const Relation& x) { return x.child.lock() == child; });
    relations_.push_back(std::move(r));
    // r has been moved from, so the key is taken from the stored relation.
    const Relation& added = relations_.back();
    Value key = added.keyBlock ? added.keyBlock->eval({}) : added.compiledKey->eval({});
    child->followParent(key, eof());
    return true;
}

void DbServer::clearRelation() {
    for (auto& r : relations_)
        if (auto child = r.child.lock()) {
            // The scope sits on the child's table and would go on restricting it after the
            // relation has ended. The child's own filter is not touched.
            if (child->relatedByOrder_ && child->table()) child->table()->clearScope();
            child->related_ = child->relatedByOrder_ = child->relationEmpty_ = false;
            child->relationKey_.reset();
        }
    relations_.clear();
}

void DbServer::followParent(const Value& keyValue, bool parentAtEof) {
    rdd::DbfTable* t = table();
    if (!t) return;
    // The answer is not used: the parent has already moved, and a client of the child cannot hold
    // it back.
    notify(kIntentToMove);
    related_ = true;
    relationEmpty_ = parentAtEof;
    relationValue_ = keyValue;
    // The flags and the key value must be set before settleForward(), whose accept() reads them.
    // If no order can restrict the table, accept() compares keys record by record.
    relatedByOrder_ = !parentAtEof && restrictByOrder(keyValue);
    t->goTop();
    settleForward();
    bofHit_ = t->eof();
    // found() on a child thus tells whether the parent's record has a match.
    found_ = !t->eof();
    // The whole set of shown records has changed, hence kFileChange and not kRecordChange.
    afterMove(kFileChange);
}

// --- structure and copies

bool DbServer::create(const std::string& path, const Value& structure) {
    return rdd::DbfTable::create(tablePath(path), structure);
}

bool DbServer::copyTo(const std::string& path) {
    rdd::DbfTable* t = table();
    return t && t->copyTo(tablePath(path));
}

int64_t DbServer::appendFromTable(rdd::DbfTable& src, const std::function<bool()>& next) {
    rdd::DbfTable* t = table();
    std::vector<std::pair<int, int>> map;  // target position, source position
    for (int i = 1; i <= t->fCount(); ++i) {
        // Fields are paired by name, whatever their positions. A target field without a
        // counterpart of the same kind is left as the append made it.
        int s = src.fieldPos(t->fieldName(i));
        if (s > 0 && sameKind(src.fieldInfo(s)->type, t->fieldInfo(i)->type))
            map.emplace_back(i, s);
    }
    int64_t count = 0;
    bool ok = true;
    while (ok && !src.eof()) {
        if (!t->append(true)) {
            ok = false;
            break;
        }
        for (auto [target, source] : map) {
            if (!t->fieldPut(target, src.fieldGet(source))) {
                // The half-filled record is not kept as data: it goes as deleted (a delete
                // that fails raises its own error; the copy answers failure either way).
                (void)t->deleteRecord();
                ok = false;
                break;
            }
        }
        if (!ok) break;
        ++count;
        // With 250 records this commits after 100 and 200; the commit after the loop writes the
        // last 50.
        if (count % 100 == 0) ok = t->commit();
        // The caller supplies the step, so the source may be a plain table or a server that skips
        // hidden records.
        if (ok && !next()) break;
    }
    // A record that could not be written fails the whole call (its error was raised); the
    // records committed before it stay.
    if (!t->commit()) ok = false;
    // Commit and unlock run after a failure as well, so that the records already taken are written
    // and no lock is left on purpose.
    if (!t->unlock()) ok = false;
    return ok ? count : -1;
}

int64_t DbServer::appendFrom(const std::string& path) {
    rdd::DbfTable* t = table();
    if (!t) return -1;
    // Opened shared and read-only. The records come from the table itself, so no filter applies to
    // them.
    auto src = rdd::DbfTable::open(tablePath(path), rdd::OpenMode{true, true});
    if (!src) return -1;
    src->goTop();
    int64_t n = appendFromTable(*src, [&] { return src->skip(1); });
    (void)src->close();  // opened read-only: nothing of it to flush
    // The copy wrote to the table directly, without a notification for each record; this one
    // covers them all.
    afterMove(kFileChange);
    return n;
}

int64_t DbServer::appendFrom(DbServer& source) {
    rdd::DbfTable* t = table();
    rdd::DbfTable* src = source.table();
    // A server cannot be its own source: each append would lengthen the table being read.
    if (!t || !src || &source == this) return -1;
    // The source's clients should not follow the pointer through the whole copy, nor can they
    // refuse one of its moves. Going through the server keeps its filter, order and relation in
    // effect.
    source.suspendNotification();
    source.goTop();
    int64_t n = appendFromTable(*src, [&] { return source.skip(1); });
    source.resetNotification();
    afterMove(kFileChange);
    return n;
}

// --- the forms that calls by name need

int64_t DbServer::mAppendFrom(const Value& source) {
    // A string is a file name and an object must be a DbServer; anything else gives -1, the same
    // answer as a failed copy.
    if (source.isString()) return appendFrom(source.asString());
    auto server =
        source.isObject() ? std::dynamic_pointer_cast<DbServer>(source.asObject()) : nullptr;
    return server ? appendFrom(*server) : -1;
}

void registerDbServerClasses() {
    core::registerClass<DbServer>();
    core::registerClass<FieldSpec>();
    core::registerClass<HyperLabel>();
    core::registerClass<DataField>();
}

}  // namespace kb::dbserver
