#include "data/BufferServer.h"

#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Args;
using core::Value;

KB_DEFINE_CLASS(BufferServer, GeneralDbServer, KB_METHOD_AS(BufferServer, "FIELDGET", mFieldGet),
                KB_METHOD_AS(BufferServer, "FIELDPUT", mFieldPut), KB_METHOD_AS(BufferServer, "FGTRIM", mFgTrim),
                KB_METHOD_AS(BufferServer, "FIELDGETFORMATTED", mFieldGetFormatted),
                KB_METHOD_AS(BufferServer, "FGFTRIM", mFgfTrim),
                KB_METHOD_AS(BufferServer, "FIELDGETORIGINAL", mFieldGetOriginal),
                KB_METHOD_AS(BufferServer, "NOIVARGET", mNoIvarGet), KB_METHOD_AS(BufferServer, "NOIVARPUT", mNoIvarPut),
                KB_METHOD_AS(BufferServer, "FIELDVALUES", mFieldValues),
                KB_METHOD_AS(BufferServer, "FIELDVALUESSET", mFieldValuesSet),
                KB_METHOD_AS(BufferServer, "APPEND", mAppend), KB_METHOD_AS(BufferServer, "COMMIT", mCommit),
                KB_METHOD_AS(BufferServer, "DELETE", mDelete), KB_METHOD_AS(BufferServer, "REFRESH", mRefresh),
                KB_METHOD_AS(BufferServer, "UNDOFIELDCHANGES", mUndoFieldChanges),
                KB_METHOD_AS(BufferServer, "ISFIELDCHANGED", mIsFieldChanged),
                KB_METHOD_AS(BufferServer, "CHANGED", mChanged),
                KB_METHOD_AS(BufferServer, "APPENDPENDING", mAppendPending),
                KB_METHOD_AS(BufferServer, "ISDIRTY", mIsDirty), KB_METHOD_AS(BufferServer, "EOF", mEof),
                KB_METHOD_AS(BufferServer, "EXCLUDEBUFFERING", mExcludeBuffering),
                KB_METHOD_AS(BufferServer, "NOTIFY", mNotify),
                KB_METHOD_AS(BufferServer, "NOTIFYBROWSERS", mNotifyBrowsers),
                KB_METHOD_AS(BufferServer, "SUSPENDNOTIFICATION", mSuspendNotification),
                KB_METHOD_AS(BufferServer, "RESETNOTIFICATION", mResetNotification),
                KB_METHOD_AS(BufferServer, "MOVEDAEMON", mMoveDaemon), KB_METHOD_AS(BufferServer, "CLOSE", mClose))

namespace {



bool sameValue(const Value& a, const Value& b) {
    auto eq = core::valuesExactlyEqual(a, b);
    return eq && *eq;
}

Value copyOf(const Value& v) { return v.isArray() ? Value::array(*v.asArray()) : v; }

}  // namespace

BufferServer::BufferServer(const Value& file, bool share, bool readOnly, std::string driver)
    : GeneralDbServer(file, share, readOnly, std::move(driver)) {
    setUp();
}

BufferServer::BufferServer(Args args) : GeneralDbServer(args) { setUp(); }

void BufferServer::setUp() {
    setConcurrencyControl(0);
    fieldCount_ = fCount();
    values_.assign(static_cast<size_t>(fieldCount_), Value());
    flags_.assign(static_cast<size_t>(fieldCount_), false);
    open_ = true;
    if (used()) goTop();
    bufferedRecord_ = -1;
    appendPending_ = false;
    changed_ = false;
    suspend_ = 0;
}

bool BufferServer::isDirty() const { return bufferedRecord_ != static_cast<int64_t>(recNo()); }

bool BufferServer::eof() const { return appendPending_ && !excludeBuffering_ ? false : DbServer::eof(); }

int BufferServer::positionOf(const Value& field) {
    return field.isNumber() ? static_cast<int>(field.asNumber()) : fieldPos(field);
}

void BufferServer::load() {
    dbserver::AreaSelection area(*this);
    for (int i = 0; i < static_cast<int>(values_.size()); ++i) values_[i] = DbServer::fieldGet(Value(i + 1));
    bufferedRecord_ = recNo();
}

std::string BufferServer::fieldTextOf(const Value& field, const char* operation) const {
    if (field.isSymbol()) return "#" + field.asSymbol().name();
    if (field.isNumber()) return allTrim(field.toText());
    if (field.isString()) return field.asString();
    return core::resString(5520, "Falscher Datentyp bei Feld-Angabe!") + " (" + operation + ")";
}

void BufferServer::reportMissingField(const std::string& fieldText, bool withStar) {
    std::string text = core::resString(5521, "Nicht existierendes Feld:") + fieldText;
    for (const core::CallFrame& f : core::callChain()) {
        if (f.line <= 0) break;
        text += "\r\n" + core::resString(5519, "Aufgerufen von") + " " + f.name + "(" + std::to_string(f.line) +
                (withStar ? ")*" : ")");
    }
    if (!core::retryCancelBox(nullptr, core::resString(5120, "Fehler"), text)) core::breakTo(Value());
}

Value BufferServer::fieldGet(const Value& field) {
    if (excludeBuffering_) return DbServer::fieldGet(field);
    int pos = positionOf(field);
    if (!validPosition(pos)) {
        reportMissingField(fieldTextOf(field, "FieldGet"), true);
        return Value();
    }
    if (isDirty()) load();
    return values_[pos - 1];
}

Value BufferServer::fieldPut(const Value& field, const Value& value) {
    if (excludeBuffering_) return DbServer::fieldPut(field, value);
    int pos = positionOf(field);
    if (!validPosition(pos)) {
        reportMissingField(fieldTextOf(field, "FieldPut"), true);
        return Value();
    }
    if (isDirty()) load();
    Value& buffered = values_[pos - 1];
    if (value.isString()) {
        if (!buffered.isNil() && !buffered.isArray() && buffered.isString() &&
            rTrim(buffered.asString()) == rTrim(value.asString()))
            return value;
        buffered = value;
    } else {
        if (sameValue(value, buffered)) return value;
        buffered = copyOf(value);
    }
    flags_[pos - 1] = true;
    changed_ = true;
    notify(kFieldChange, Value(fieldSym(pos)));
    return value;
}

Value BufferServer::fgTrim(const Value& field) {
    Value v = fieldGet(field);
    return v.isString() ? Value(allTrim(v.asString())) : v;
}

std::string BufferServer::fieldGetFormatted(const Value& field) {
    if (excludeBuffering_) return DbServer::fieldGetFormatted(field);
    int pos = positionOf(field);
    if (validPosition(pos)) {
        if (auto spec = fieldSpec(Value(pos))) return spec->transform(fieldGet(Value(pos)));
    }
    return DbServer::fieldGetFormatted(field);
}

std::string BufferServer::fgfTrim(const Value& field) { return allTrim(fieldGetFormatted(field)); }

Value BufferServer::fieldGetOriginal(const Value& field) { return DbServer::fieldGet(field); }

Value BufferServer::noIvarGet(const core::Symbol& name) {
    int pos = fieldPos(Value(name));
    if (!validPosition(pos)) {
        reportMissingField(name.name(), false);
        return Value("");
    }
    return fieldGet(Value(pos));
}

Value BufferServer::noIvarPut(const core::Symbol& name, const Value& value) {
    int pos = fieldPos(Value(name));
    if (!validPosition(pos)) {
        reportMissingField(name.name(), false);
        return Value("");
    }
    return fieldPut(Value(pos), value);
}

Value BufferServer::fieldValues() {
    if (eof()) return Value::array();
    core::Array all;
    for (int i = 1; i <= fCount(); ++i) all.push_back(fieldGet(Value(i)));
    return Value::array(std::move(all));
}

void BufferServer::setFieldValues(const Value& values) {
    if (eof() || !values.isArray() || static_cast<int>(values.asArray()->size()) != fCount()) return;
    const core::Array& a = *values.asArray();
    for (int i = 0; i < static_cast<int>(a.size()); ++i) fieldPut(Value(i + 1), a[i]);
}

void BufferServer::fieldValuesSet(const Value& values, const Value& excludeFields) {
    if (eof() || !values.isArray()) return;
    std::vector<int> excluded;
    if (excludeFields.isArray())
        for (const Value& f : *excludeFields.asArray()) excluded.push_back(fieldPos(f));
    const core::Array& a = *values.asArray();
    for (int i = 0; i < static_cast<int>(a.size()); ++i)
        if (std::find(excluded.begin(), excluded.end(), i + 1) == excluded.end()) fieldPut(Value(i + 1), a[i]);
}

bool BufferServer::append(bool releaseLocks) {
    if (excludeBuffering_) return DbServer::append(releaseLocks);
    if (!used()) return false;
    returnRecord_ = recNo();
    if (!notify(kIntentToMove)) return false;
    DbServer::suspendNotification();
    DbServer::goBottom();
    DbServer::skip(1);
    DbServer::resetNotification();
    notify(kAppend);
    appendPending_ = true;
    return true;
}

bool BufferServer::commit(const Value& commitArg) {
    if (excludeBuffering_) return DbServer::commit();
    if (!open_ || !used()) return false;
    DbServer::suspendNotification();
    bool wasPending = appendPending_;
    if (wasPending) {
        suspendNotification();
        DbServer::append(true);
        resetNotification();
    }
    bool allWritten = true;
    int current = 0;
    bool completed = core::protect(
        [&] {
            for (current = 1; current <= static_cast<int>(flags_.size()); ++current) {
                if (!flags_[current - 1]) continue;
                // A write the error handler skips leaves the field changed: it was not written.
                if (DbServer::fieldPut(Value(current), values_[current - 1]).isNil() &&
                    !values_[current - 1].isNil())
                    allWritten = false;
                else
                    flags_[current - 1] = false;
            }
        },
        [&](const Value&) {});
    if (!completed) {
        allWritten = false;
        const Value& v = values_[current - 1];
        std::string text = "error at FieldPut for field " + fieldName(current) + " - ValType is " +
                           std::string(1, v.typeLetter()) + ", Value is " + v.toText() + "!";
        core::errBox(Value(core::ObjectPtr()), Value(text));
    }
    bool result = commitArg.isLogical() && !commitArg.asLogical() ? true : DbServer::commit();
    DbServer::resetNotification();
    notify(kCompletion);
    if (wasPending) {
        appendPending_ = false;
        notifyBrowsers(kFileChange);
        uint32_t target = recNo();
        repositioning_ = !allWritten;
        skip(0);
        if (recNo() != target) goTo(target);
        repositioning_ = false;
    }
    if (allWritten) {
        changed_ = false;
    } else {
        // The values that did not reach the record stay buffered for this record.
        changed_ = true;
        if (!wasPending || bufferedRecord_ == -1) {
            dbserver::AreaSelection area(*this);
            for (int i = 0; i < static_cast<int>(values_.size()); ++i)
                if (!flags_[i]) values_[i] = DbServer::fieldGet(Value(i + 1));
        }
        bufferedRecord_ = recNo();
    }
    return result && allWritten;
}

bool BufferServer::deleteRecord() {
    if (excludeBuffering_) return DbServer::deleteRecord();
    if (appendPending_) {
        goBottom();
        notify(kDelete);
        return true;
    }
    // The table's delete tells the clients itself (kind 6).
    return DbServer::deleteRecord();
}

bool BufferServer::refresh() {
    if (excludeBuffering_) return DbServer::refresh();
    if (appendPending_) {
        suspendNotification();
        goTo(returnRecord_);
        for (int i = 0; i < static_cast<int>(flags_.size()); ++i)
            if (flags_[i]) {
                values_[i] = DbServer::fieldGet(Value(i + 1));
                flags_[i] = false;
            }
        appendPending_ = false;
        changed_ = false;
        bufferedRecord_ = -1;
        resetNotification();
        notify(kFileChange);
        return true;
    }
    bool wasValid = !isDirty();
    if (changed_) {
        for (int i = 0; i < static_cast<int>(flags_.size()); ++i)
            if (flags_[i]) {
                values_[i] = DbServer::fieldGet(Value(i + 1));
                flags_[i] = false;
                notify(kFieldChange, Value(fieldSym(i + 1)));
            }
        changed_ = false;
    }
    // A buffer that held another record is loaded afresh at the next access.
    bufferedRecord_ = wasValid ? static_cast<int64_t>(recNo()) : -1;
    return true;
}

bool BufferServer::undoFieldChanges(const Value& field) {
    int pos = positionOf(field);
    if (validPosition(pos)) {
        fieldPut(Value(pos), DbServer::fieldGet(Value(pos)));
        flags_[pos - 1] = false;
    }
    return false;
}

bool BufferServer::isFieldChanged(const Value& field) {
    int pos = positionOf(field);
    return validPosition(pos) && flags_[pos - 1];
}

bool BufferServer::notify(int kind, const Value& description) {
    if (excludeBuffering_) return DbServer::notify(kind, description);
    if (suspend_ > 0) return true;
    dbserver::AreaSelection area(*this);
    bool result = DbServer::notify(kind, description);
    // A client that refused the move keeps its edits where they are.
    if (kind == kIntentToMove && result) moveDaemon();
    return result;
}

void BufferServer::notifyBrowsers(int kind, const Value& description) {
    for (const auto& client : clients())
        if (client->isInstanceOf("DATABROWSER")) client->send("NOTIFY", {Value(kind), description});
}

void BufferServer::suspendNotification() {
    if (excludeBuffering_) return DbServer::suspendNotification();
    if (suspend_ == 0) DbServer::suspendNotification();
    ++suspend_;
}

void BufferServer::resetNotification() {
    if (excludeBuffering_) return DbServer::resetNotification();
    if (suspend_ == 0) return;
    if (--suspend_ == 0) DbServer::resetNotification();
}

void BufferServer::moveDaemon() {
    if (repositioning_) return;
    if (changed_) refresh();
    appendPending_ = false;
    bufferedRecord_ = -1;
}

bool BufferServer::close() {
    if (!GeneralDbServer::close()) return false;
    values_.clear();
    flags_.clear();
    open_ = false;
    return true;
}

// --- method table

Value BufferServer::mFieldGet(Args a) { return fieldGet(core::argAt(a, 0)); }
Value BufferServer::mFieldPut(Args a) { return fieldPut(core::argAt(a, 0), core::argAt(a, 1)); }
Value BufferServer::mFgTrim(Args a) { return fgTrim(core::argAt(a, 0)); }
Value BufferServer::mFieldGetFormatted(Args a) { return Value(fieldGetFormatted(core::argAt(a, 0))); }
Value BufferServer::mFgfTrim(Args a) { return Value(fgfTrim(core::argAt(a, 0))); }
Value BufferServer::mFieldGetOriginal(Args a) { return fieldGetOriginal(core::argAt(a, 0)); }
Value BufferServer::mNoIvarGet(Args a) { return noIvarGet(core::Symbol(core::argAt(a, 0).toText())); }
Value BufferServer::mNoIvarPut(Args a) {
    const Value& n = core::argAt(a, 0);
    return noIvarPut(n.isSymbol() ? n.asSymbol() : core::Symbol(n.toText()), core::argAt(a, 1));
}
Value BufferServer::mFieldValues(Args a) {
    if (a.empty()) return fieldValues();
    setFieldValues(a[0]);
    return a[0];
}
Value BufferServer::mFieldValuesSet(Args a) {
    fieldValuesSet(core::argAt(a, 0), core::argAt(a, 1));
    return core::argAt(a, 0);
}
Value BufferServer::mCommit(Args a) { return commit(core::argAt(a, 0)); }
Value BufferServer::mUndoFieldChanges(Args a) { return undoFieldChanges(core::argAt(a, 0)); }
Value BufferServer::mIsFieldChanged(Args a) { return isFieldChanged(core::argAt(a, 0)); }
Value BufferServer::mExcludeBuffering(Args a) {
    if (!a.empty()) {
        if (a[0].isLogical()) excludeBuffering_ = a[0].asLogical();
        return a[0];
    }
    return excludeBuffering_;
}
Value BufferServer::mNotify(Args a) { return notify(static_cast<int>(core::argAt(a, 0).asNumber()), core::argAt(a, 1)); }
Value BufferServer::mNotifyBrowsers(Args a) {
    notifyBrowsers(static_cast<int>(core::argAt(a, 0).asNumber()), core::argAt(a, 1));
    return Value(std::static_pointer_cast<core::Object>(shared_from_this()));
}

}  // namespace kb::data
