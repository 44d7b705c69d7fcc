/*
 * Holds the fields of the current record in memory, so that edits reach the table only on commit.
 * fieldGet and fieldPut load the record at first access; fieldPut changes values_ and marks the
 * field in flags_, and commit writes just the marked fields, after resolveDeletion and
 * resolveConflicts have compared the record with what load found. append only moves past the end
 * and raises appendPending_; the row itself is created by commit. A move the clients agree to runs
 * through notify to moveDaemon, which drops unsaved edits. With excludeBuffering_ set, reads,
 * writes and commits go straight to DbServer.
 */
#include "data/BufferServer.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Args;
using core::Value;

// By name FIELDVALUES reads the values without an argument and puts them with one (answering
// it); FIELDVALUESSET answers its first argument; NOTIFYBROWSERS answers the server;
// EXCLUDEBUFFERING assigns a logical and answers its argument, without one the flag.
KB_DEFINE_CLASS(
    BufferServer, GeneralDbServer, KB_METHOD(BufferServer, fieldGet),
    KB_METHOD(BufferServer, fieldPut), KB_METHOD(BufferServer, fgTrim),
    KB_METHOD(BufferServer, fieldGetFormatted), KB_METHOD(BufferServer, fgfTrim),
    KB_METHOD(BufferServer, fieldGetOriginal), KB_METHOD(BufferServer, noIvarGet),
    KB_METHOD(BufferServer, noIvarPut),
    KB_METHOD_FN(BufferServer, "FIELDVALUES",
                 [](BufferServer& s, const Value& values) {
                     if (values.isNil()) return s.fieldValues();
                     s.setFieldValues(values);
                     return values;
                 }),
    KB_METHOD_FN(BufferServer, "FIELDVALUESSET",
                 [](BufferServer& s, const Value& values, const Value& exclude) {
                     s.fieldValuesSet(values, exclude);
                     return values;
                 }),
    KB_METHOD(BufferServer, append, true),
    KB_METHOD_FN(BufferServer, "COMMIT", core::memberOf<bool(const Value&)>(&BufferServer::commit)),
    KB_METHOD_AS(BufferServer, "DELETE", deleteRecord), KB_METHOD(BufferServer, refresh),
    KB_METHOD(BufferServer, undoFieldChanges), KB_METHOD(BufferServer, isFieldChanged),
    KB_METHOD(BufferServer, changed), KB_METHOD(BufferServer, appendPending),
    KB_METHOD(BufferServer, isDirty), KB_METHOD(BufferServer, eof),
    KB_METHOD_FN(BufferServer, "EXCLUDEBUFFERING",
                 [](BufferServer& s, const Value& on) {
                     if (on.isLogical()) s.setExcludeBuffering(on.asLogical());
                     return on.isNil() ? Value(s.excludeBuffering()) : on;
                 }),
    KB_METHOD(BufferServer, notify),
    KB_METHOD_FN(BufferServer, "NOTIFYBROWSERS",
                 [](BufferServer& s, int kind, const Value& description) {
                     s.notifyBrowsers(kind, description);
                     return s.weak_from_this().lock();
                 }),
    KB_METHOD(BufferServer, suspendNotification), KB_METHOD(BufferServer, resetNotification),
    KB_METHOD(BufferServer, moveDaemon), KB_METHOD(BufferServer, close))

namespace {

// Two values that cannot be compared count as different, so a change of type is treated as an
// edit.
bool sameValue(const Value& a, const Value& b) {
    auto eq = core::valuesExactlyEqual(a, b);
    return eq && *eq;
}

// An array gets a copy of its own, so that a caller who later changes his array does not alter the
// buffer without a mark in flags_.
Value copyOf(const Value& v) {
    return v.isArray() ? Value::array(*v.asArray()) : v;
}

// Two field values that the table stores alike (texts without their trailing blanks).
bool sameStored(const Value& a, const Value& b) {
    if (a.isString() && b.isString()) return rTrim(a.asString()) == rTrim(b.asString());
    return sameValue(a, b);
}

}  // namespace

BufferServer::BufferServer(const Value& file, bool share, bool readOnly, std::string driver)
    : GeneralDbServer(file, share, readOnly, std::move(driver)) {
    setUp();
}

BufferServer::BufferServer(Args args) : GeneralDbServer(args) {
    setUp();
}

// Both constructors end here. The field at position p, counted from 1, has its value and its mark
// at index p - 1.
void BufferServer::setUp() {
    setConcurrencyControl(0);
    fieldCount_ = fCount();
    values_.assign(static_cast<size_t>(fieldCount_), Value());
    flags_.assign(static_cast<size_t>(fieldCount_), false);
    open_ = true;
    if (used()) goTop();
    // -1 stands for "no record buffered". No record number equals it, so isDirty answers true and
    // the next field access loads the record.
    bufferedRecord_ = -1;
    appendPending_ = false;
    changed_ = false;
    suspend_ = 0;
}

// This tells whether the buffer belongs to a record other than the current one, not whether there
// are unsaved edits; those are shown by changed_.
bool BufferServer::isDirty() const {
    return bufferedRecord_ != static_cast<int64_t>(recNo());
}

// During a pending append the table's pointer stands past the end, yet the new record can be read
// and filled. Without this, fieldValues and setFieldValues would treat it as no record.
bool BufferServer::eof() const {
    return appendPending_ && !excludeBuffering_ ? false : DbServer::eof();
}

// A number is passed on unchecked, so callers test the result with validPosition before they use
// it as an index.
int BufferServer::positionOf(const Value& field) {
    return field.isNumber() ? static_cast<int>(field.asNumber()) : fieldPos(field);
}

// flags_ is not touched here, so edits must have been written or dropped before.
void BufferServer::load() {
    dbserver::AreaSelection area(*this);
    for (int i = 0; i < static_cast<int>(values_.size()); ++i)
        values_[i] = DbServer::fieldGet(Value(i + 1));
    // This copy stays as read while values_ takes the edits; conflictingFields later compares the
    // table with it.
    loaded_ = values_;
    bufferedRecord_ = recNo();
    deletedWhenRead_ = DbServer::deleted();
}

// Answers the positions of edited fields that someone else has changed to something different.
// With "A" read and "B" typed, a record that still holds "A" is no conflict, nor is one that
// already holds "B"; "C" is one. Unedited fields are not tested, because commit does not write
// them.
std::vector<int> BufferServer::conflictingFields() {
    std::vector<int> conflicts;
    if (appendPending_ || bufferedRecord_ != static_cast<int64_t>(recNo()) ||
        loaded_.size() != values_.size())
        return conflicts;
    dbserver::AreaSelection area(*this);
    for (int i = 0; i < static_cast<int>(flags_.size()); ++i) {
        if (!flags_[i]) continue;
        // The record as the caller's lock read it again from the file.
        const Value now = DbServer::fieldGet(Value(i + 1));
        if (!sameStored(now, loaded_[i]) && !sameStored(now, values_[i]))
            conflicts.push_back(i + 1);
    }
    return conflicts;
}

// Windows that no longer exist are removed on the way. A window added again loses its old entry,
// so it moves to the end of the list and takes the new fallback setting.
void BufferServer::addLabelSource(const core::ObjectPtr& window, bool fallback) {
    std::erase_if(labelSources_, [&](const LabelSource& s) {
        const auto o = s.window.lock();
        return !o || o == window;
    });
    if (window) labelSources_.push_back({window, fallback});
}

// The ordinary sources are asked first, in the order they were added, then the fallback ones. The
// first label that is not blank is taken; if there is none, the field's name serves.
std::string BufferServer::fieldLabel(int pos) {
    const Value field(fieldSym(pos));
    for (const bool fallback : {false, true})
        for (const LabelSource& s : labelSources_) {
            const core::ObjectPtr source = s.window.lock();
            if (s.fallback != fallback || !source) continue;
            const Value label = source->sendIfDefined("FIELDLABEL", {field});
            if (label.isString() && !allTrim(label.asString()).empty())
                return allTrim(label.asString());
        }
    return fieldName(pos);
}

// True means that commit may go on, either because there is nothing to settle or because the edits
// now stand as a pending new record. A record that was already deleted when it was read is written
// without a question.
bool BufferServer::resolveDeletion() {
    droppedAfterDeletion_ = false;
    if (appendPending_ || !changed_ || bufferedRecord_ != static_cast<int64_t>(recNo()) ||
        deletedWhenRead_ || !DbServer::deleted())
        return true;
    if (!core::yesNoBox(nullptr, core::resString(1925, "Datensatz gelöscht"),
                        core::resString(1926,
                                        "Dieser Datensatz wurde an einem anderen Arbeitsplatz "
                                        "gelöscht, seit Sie ihn geöffnet haben.\r\n\r\nJa: "
                                        "Ihre Eingaben als neuen Datensatz speichern.\r\nNein: "
                                        "Ihre Eingaben verwerfen."))) {
        refresh();
        droppedAfterDeletion_ = true;
        notify(kRecordChange);
        return false;
    }
    // The entry becomes a new record at the end of the table, with every field as this buffer
    // holds it; the deleted record stays as the other workstation left it.
    const uint32_t deleted = recNo();
    // The key drawer may change values and marks, so both are kept for the way back when no key
    // can be drawn.
    const std::vector<bool> flags = flags_;
    const std::vector<Value> values = values_;
    // While notifications are suspended, notify returns before it reaches moveDaemon. Otherwise
    // the move past the end could drop the very edits that are to be saved.
    suspendNotification();
    DbServer::goPastEnd();
    resetNotification();
    // If the new record is given up later, refresh goes back to this one.
    returnRecord_ = deleted;
    appendPending_ = true;
    // The buffer now counts as loaded for the new record; otherwise the next field access would
    // read the empty record over it.
    bufferedRecord_ = recNo();
    // The new row starts empty, so fields the user did not edit have to be written too.
    for (size_t i = 0; i < values_.size(); ++i) flags_[i] = !values_[i].isNil();
    if (!keyDrawer_ || keyDrawer_(*this)) return true;
    // No key: the edits stay on the deleted record, unwritten, for another try.
    suspendNotification();
    DbServer::goTo(deleted);
    resetNotification();
    appendPending_ = false;
    bufferedRecord_ = deleted;
    flags_ = flags;
    values_ = values;
    return false;
}

// Yes lets commit replace the other workstation's values, though only in the edited fields. No
// throws the edits away and makes commit answer false.
bool BufferServer::resolveConflicts() {
    conflictReloaded_ = false;
    const std::vector<int> conflicts = conflictingFields();
    if (conflicts.empty()) return true;
    std::string names;
    for (int pos : conflicts) names += (names.empty() ? "" : ", ") + fieldLabel(pos);
    if (core::yesNoBox(
            nullptr, core::resString(1921, "Datensatz geändert"),
            core::parmSubst(core::resString(1922,
                                            "Dieser Datensatz wurde an einem anderen "
                                            "Arbeitsplatz geändert, seit Sie ihn geöffnet "
                                            "haben (%1).\r\n\r\nJa: Ihre Eingaben speichern "
                                            "und die des anderen Arbeitsplatzes in diesen "
                                            "Feldern ersetzen.\r\nNein: nicht speichern und "
                                            "den Datensatz, wie er jetzt ist, neu laden."),
                            names)))
        return true;
    // The other workstation's record wins: the edits go, the record is read afresh and the
    // windows on it show it.
    refresh();
    // refresh has read only the edited fields again. load takes in the others, which may have
    // changed as well, and renews loaded_ for the next comparison.
    load();
    conflictReloaded_ = true;
    notify(kRecordChange);
    return false;
}

// commit answers false both for a failed write and for a No of the user; this tells the two apart.
// A null server, or one without a buffer, gives false.
bool declinedByUser(const dbserver::DbServer* server) {
    const auto* b = dynamic_cast<const BufferServer*>(server);
    return b && (b->conflictReloaded() || b->droppedAfterDeletion());
}

bool droppedAfterDeletion(const dbserver::DbServer* server) {
    const auto* b = dynamic_cast<const BufferServer*>(server);
    return b && b->droppedAfterDeletion();
}

// The number is taken before the commit, because saving a new record can end on another one. Both
// are then unlocked, whether the commit worked or not.
bool commitAndRelease(dbserver::DbServer& server) {
    const uint32_t rec = server.recNo();
    const bool ok = server.commit();
    server.unlock(rec);
    if (server.recNo() != rec) server.unlock(server.recNo());
    return ok;
}

std::string BufferServer::fieldTextOf(const Value& field, const char* operation) const {
    if (field.isSymbol()) return "#" + field.asSymbol().name();
    if (field.isNumber()) return allTrim(field.toText());
    if (field.isString()) return field.asString();
    return core::resString(5520, "Falscher Datentyp bei Feld-Angabe!") + " (" + operation + ")";
}

// The list of callers ends at the first one without a line number. Cancel leaves through breakTo;
// Retry does not repeat the access but returns, and the caller goes on with an empty value.
void BufferServer::reportMissingField(const std::string& fieldText, bool withStar) {
    std::string text = core::resString(5521, "Nicht existierendes Feld:") + fieldText;
    for (const core::CallFrame& f : core::callChain()) {
        if (f.line <= 0) break;
        text += "\r\n" + core::resString(5519, "Aufgerufen von") + " " + f.name + "(" +
                std::to_string(f.line) + (withStar ? ")*" : ")");
    }
    if (!core::retryCancelBox(nullptr, core::resString(5120, "Fehler"), text))
        core::breakTo(Value());
}

Value BufferServer::fieldGet(const Value& field) {
    if (excludeBuffering_) return DbServer::fieldGet(field);
    int pos = positionOf(field);
    if (!validPosition(pos)) {
        reportMissingField(fieldTextOf(field, "FieldGet"), true);
        return Value();
    }
    if (isDirty()) {
        // A quiet walk over other records (a grid reading its rows, notifications suspended)
        // must not replace the edits of the buffered record: those records are read past the
        // buffer, and the edits are there again when the walk comes back.
        if (changed_ && bufferedRecord_ >= 0) return DbServer::fieldGet(Value(pos));
        load();
    }
    return values_[pos - 1];
}

Value BufferServer::fieldPut(const Value& field, const Value& value) {
    if (excludeBuffering_) return DbServer::fieldPut(field, value);
    int pos = positionOf(field);
    if (!validPosition(pos)) {
        reportMissingField(fieldTextOf(field, "FieldPut"), true);
        return Value();
    }
    if (isDirty()) {
        // Edits still buffered for another record (the pointer moved without telling the
        // clients) are dropped, never carried over to this one.
        if (changed_) {
            std::fill(flags_.begin(), flags_.end(), false);
            changed_ = false;
        }
        load();
    }
    Value& buffered = values_[pos - 1];
    if (value.isString()) {
        // Texts that differ only in trailing blanks are no edit: "Rossi" put over "Rossi   " sets
        // no mark and sends no notice. A control that hands back its text trimmed therefore does
        // not make the record changed.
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
    ++editCount_;
    // The clients are told last, so that one that reads the field in answer finds the new value
    // and the mark.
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

std::string BufferServer::fgfTrim(const Value& field) {
    return allTrim(fieldGetFormatted(field));
}

// Reads past the buffer and so gives the value in the table even while an edit is waiting.
// schutzACategoryRule uses this to see whether the category was changed.
Value BufferServer::fieldGetOriginal(const Value& field) {
    return DbServer::fieldGet(field);
}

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

// The values come through fieldGet, so unsaved edits are included.
Value BufferServer::fieldValues() {
    if (eof()) return Value::array();
    core::Array all;
    for (int i = 1; i <= fCount(); ++i) all.push_back(fieldGet(Value(i)));
    return Value::array(std::move(all));
}

// An array whose length differs from the number of fields is ignored as a whole, so values cannot
// land in the wrong fields.
void BufferServer::setFieldValues(const Value& values) {
    if (eof() || !values.isArray() || static_cast<int>(values.asArray()->size()) != fCount())
        return;
    const core::Array& a = *values.asArray();
    for (int i = 0; i < static_cast<int>(a.size()); ++i) fieldPut(Value(i + 1), a[i]);
}

// Here the length need not match: a shorter array leaves the remaining fields as they are.
void BufferServer::fieldValuesSet(const Value& values, const Value& excludeFields) {
    if (eof() || !values.isArray()) return;
    std::vector<int> excluded;
    if (excludeFields.isArray())
        for (const Value& f : *excludeFields.asArray()) excluded.push_back(fieldPos(f));
    const core::Array& a = *values.asArray();
    for (int i = 0; i < static_cast<int>(a.size()); ++i)
        if (std::find(excluded.begin(), excluded.end(), i + 1) == excluded.end())
            fieldPut(Value(i + 1), a[i]);
}

bool BufferServer::append(bool releaseLocks) {
    if (excludeBuffering_) return DbServer::append(releaseLocks);
    if (!used()) return false;
    returnRecord_ = recNo();
    // This comes before the move, so a client that refuses leaves everything as it was. If all
    // agree, moveDaemon has emptied the buffer.
    if (!notify(kIntentToMove)) return false;
    DbServer::suspendNotification();
    DbServer::goPastEnd();
    DbServer::resetNotification();
    notify(kAppend);
    // Raised only now, because moveDaemon clears it during the notice of the move above.
    appendPending_ = true;
    return true;
}

bool BufferServer::commit(const Value& commitArg) {
    if (excludeBuffering_) return DbServer::commit();
    if (!open_ || !used()) return false;
    // Another workstation may have deleted or written this record since it was read: nothing
    // is written into a deleted record, and its values are not replaced unseen.
    conflictReloaded_ = false;
    // The deletion is settled first: it can turn the entry into a pending new record, for which
    // conflictingFields finds nothing to compare.
    if (!resolveDeletion() || !resolveConflicts()) return false;
    DbServer::suspendNotification();
    // Read after resolveDeletion, so that an entry saved anew takes the path of an append.
    bool wasPending = appendPending_;
    // The changed fields, put into the record; a new record gets them before it is written, so
    // that it reaches the file whole. The buffer learns what was written once the record is.
    std::vector<int> written;
    bool allWritten = true;
    int current = 0;
    bool completed = true;
    const auto putFields = [&] {
        // Both results start afresh, so that a repeated run does not count a field twice.
        written.clear();
        allWritten = true;
        completed = core::protect(
            [&] {
                // current is declared outside so that, when a write breaks off, it still names the
                // field for the message below.
                for (current = 1; current <= static_cast<int>(flags_.size()); ++current) {
                    if (!flags_[current - 1]) continue;
                    // A write the error handler skips leaves the field changed: not written.
                    if (DbServer::fieldPut(Value(current), values_[current - 1]).isNil() &&
                        !values_[current - 1].isNil())
                        allWritten = false;
                    else
                        written.push_back(current);
                }
            },
            [&](const Value&) {});
    };
    if (wasPending) {
        // Keeps moveDaemon from emptying the buffer while the row is created and filled from it.
        suspendNotification();
        const bool appended = DbServer::appendFilled(true, putFields);
        resetNotification();
        if (!appended) {
            // The driver said why; the entry stays buffered as a new record for a retry.
            DbServer::resetNotification();
            return false;
        }
    } else {
        putFields();
    }
    // loaded_ has to follow what was written. With "A" read and "B" saved, a later edit to "C"
    // would otherwise find "B" in the table and report the user's own value as a conflict.
    for (int pos : written) {
        flags_[pos - 1] = false;
        if (pos <= static_cast<int>(loaded_.size())) loaded_[pos - 1] = values_[pos - 1];
    }
    if (!completed) {
        allWritten = false;
        const Value& v = values_[current - 1];
        std::string text = "error at FieldPut for field " + fieldName(current) + " - ValType is " +
                           std::string(1, v.typeLetter()) + ", Value is " + v.toText() + "!";
        core::errBox(Value(core::ObjectPtr()), Value(text));
    }
    // Only a logical false leaves out the table's own commit, and that counts as success.
    bool result = commitArg.isLogical() && !commitArg.asLogical() ? true : DbServer::commit();
    DbServer::resetNotification();
    notify(kCompletion);
    if (wasPending) {
        appendPending_ = false;
        notifyBrowsers(kFileChange);
        uint32_t target = recNo();
        // If some values were not written, the moves below must not drop them, so moveDaemon is
        // held off until the pointer is back on the new record.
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
        // The fields without a mark are read from the record again, so that the buffer holds its
        // stored values beside the edits still to be written.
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
    // A pending record has no row to delete. The server goes to the last record and tells the
    // clients of a deletion.
    if (appendPending_) {
        goBottom();
        notify(kDelete);
        return true;
    }
    // The table's delete tells the clients itself (kind 6).
    const bool deleted = DbServer::deleteRecord();
    // Without this, resolveDeletion would take the user's own deletion for one made at another
    // workstation.
    if (deleted && bufferedRecord_ == static_cast<int64_t>(recNo())) deletedWhenRead_ = true;
    return deleted;
}

bool BufferServer::refresh() {
    if (excludeBuffering_) return DbServer::refresh();
    // Giving up a new record leads back to where append or resolveDeletion started. The buffer is
    // then marked as empty, so the next access loads that record in full.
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
    // Asked before anything changes, because it decides whether the unedited fields in the buffer
    // belong to the current record and may stay.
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
        // fieldPut brings the stored value back and informs the clients, but also sets the mark,
        // which is therefore removed afterwards. changed_ stays as it is, since other fields may
        // still hold edits.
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
    // Suspended notices answer true, so a move made meanwhile counts as agreed to.
    if (suspend_ > 0) return true;
    dbserver::AreaSelection area(*this);
    bool result = DbServer::notify(kind, description);
    // A client that refused the move keeps its edits where they are.
    if (kind == kIntentToMove && result) moveDaemon();
    return result;
}

// These go directly to the browsers and are sent even while notifications are suspended.
void BufferServer::notifyBrowsers(int kind, const Value& description) {
    for (const auto& client : clients())
        if (client->isInstanceOf("DATABROWSER")) client->send("NOTIFY", {Value(kind), description});
}

// Calls may be nested: only the first suspend and the last reset reach DbServer, and a reset
// without a suspend is ignored.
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
    // refresh must run while appendPending_ is still set, since that tells it to return to the
    // earlier record.
    if (changed_) refresh();
    appendPending_ = false;
    bufferedRecord_ = -1;
}

bool BufferServer::close() {
    // If the table does not close, the buffer stays usable. Once it has closed, open_ makes commit
    // answer false.
    if (!GeneralDbServer::close()) return false;
    values_.clear();
    flags_.clear();
    open_ = false;
    return true;
}

}  // namespace kb::data
