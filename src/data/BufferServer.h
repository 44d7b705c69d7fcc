#pragma once
// The record edit buffer: every field read and write by position or name goes to a private
// copy of the current record, and nothing reaches the table until commit(). An append is
// deferred the same way: the server moves to the empty end-of-file position and the record is
// created only by its commit. Edits that were not committed are dropped when the record
// pointer moves, after the clients were told (kind 2) and had their chance to commit.
//
// The caller locks the record around commit(); the server never locks by itself.
//
// commit() answers false when a changed field could not be written; that field and the later
// ones keep their buffered values and changed flags (also for a new record, which then stays
// current), so the caller can retry or report the failure.
//
// Other workstations. commit() compares the record under the caller's lock with what it read:
// a record deleted there meanwhile is never written into: the user chooses between storing the
// entry as a new record (every field as buffered, a new key through the key drawer) and
// dropping the edits; fields changed both there and here are asked about by the labels that
// the windows on the server give them (FIELDLABEL), the field names where none does.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/GeneralDbServer.h"

namespace kb::data {

class BufferServer : public GeneralDbServer {
    KB_OBJECT(BufferServer)
  public:
    explicit BufferServer(const core::Value& file, bool share = true, bool readOnly = false,
                          std::string driver = "DBFCDX");
    explicit BufferServer(core::Args args);

    // NIL (after asking the user) for a field that does not exist.
    core::Value fieldGet(const core::Value& field) override;
    // Answers the value; NIL for a field that does not exist.
    core::Value fieldPut(const core::Value& field, const core::Value& value) override;
    core::Value fgTrim(const core::Value& field);
    std::string fieldGetFormatted(const core::Value& field) override;
    std::string fgfTrim(const core::Value& field);
    // The value in the table's record, past the buffer.
    core::Value fieldGetOriginal(const core::Value& field);
    // A member that the server does not have, read or assigned by name: the buffered field.
    core::Value noIvarGet(const core::Symbol& name);
    core::Value noIvarPut(const core::Symbol& name, const core::Value& value);

    // Empty at end of file.
    core::Value fieldValues();
    // Puts each element only when not at end of file and the array has exactly fCount()
    // elements.
    void setFieldValues(const core::Value& values);
    void fieldValuesSet(const core::Value& values, const core::Value& excludeFields);

    [[nodiscard]] bool append(bool releaseLocks = true) override;
    [[nodiscard]] bool commit() override { return commit(core::Value()); }
    // commitArg .F.: the fields are put into the driver's record without the table's commit.
    [[nodiscard]] virtual bool commit(const core::Value& commitArg);
    [[nodiscard]] bool deleteRecord() override;
    bool refresh() override;
    bool undoFieldChanges(const core::Value& field);
    bool isFieldChanged(const core::Value& field);
    bool changed() const { return changed_; }
    uint64_t editCount() const override { return editCount_; }
    bool appendPending() const { return appendPending_; }
    // A changed record or a pending append.
    bool holdsEdits() const override { return changed_ || appendPending_; }
    bool isDirty() const;
    bool eof() const override;
    // True when the last commit() found that another workstation had changed a field that this
    // buffer changed too, and the user chose to load the record as it is now: the edits are
    // gone and nothing was written.
    bool conflictReloaded() const { return conflictReloaded_; }
    // True when the last commit() found the record deleted at another workstation since it was
    // read, and the user chose to drop the edits: nothing was written.
    bool droppedAfterDeletion() const { return droppedAfterDeletion_; }
    // How a record stored anew in the place of one deleted meanwhile gets its key: called on
    // the pending new record, false when no key could be drawn (it has said why). Unset, the
    // record keeps the values it had.
    using KeyDrawer = std::function<bool(BufferServer&)>;
    void setKeyDrawer(KeyDrawer drawer) { keyDrawer_ = std::move(drawer); }
    // A window that shows this server's fields and answers FIELDLABEL (field symbol) with the
    // text by which it shows one; kept only while it lives. A fallback (a list's columns) is
    // asked only when no other source names the field.
    void addLabelSource(const core::ObjectPtr& window, bool fallback = false);
    bool excludeBuffering() const { return excludeBuffering_; }
    void setExcludeBuffering(bool on) { excludeBuffering_ = on; }

    bool notify(int kind, const core::Value& description = {}) override;
    // Sends the notification to every client that is a data grid (DATABROWSER).
    void notifyBrowsers(int kind, const core::Value& description = {});
    void suspendNotification() override;
    void resetNotification() override;
    int suspendCount() const { return suspend_; }
    void moveDaemon();
    bool close() override;

  protected:
    int positionOf(const core::Value& field);
    bool validPosition(int pos) const { return pos > 0 && pos <= static_cast<int>(values_.size()); }
    void load();
    // The box for a field that does not exist; breaks off the operation on Cancel.
    void reportMissingField(const std::string& fieldText, bool withStar);

  private:
    void setUp();
    // The changed fields whose value in the file is neither the one read nor the one buffered.
    std::vector<int> conflictingFields();
    // Asks about conflicting fields; false when the user keeps the file's record.
    bool resolveConflicts();
    // Asks about a record that another workstation deleted since it was read: true when the
    // commit goes on (as the append of a new record), false when nothing is written.
    bool resolveDeletion();
    // The label by which the windows on the server show a field (its name when none does).
    std::string fieldLabel(int pos);
    std::string fieldTextOf(const core::Value& field, const char* operation) const;

    std::vector<core::Value> values_;
    // The record's values as they were read (and as this buffer last wrote them).
    std::vector<core::Value> loaded_;
    std::vector<bool> flags_;
    bool open_ = false;  // false once closed: commit() then answers false
    int fieldCount_ = 0;
    bool appendPending_ = false;
    uint16_t suspend_ = 0;
    bool changed_ = false;
    uint64_t editCount_ = 0;
    int64_t bufferedRecord_ = -1;
    uint32_t returnRecord_ = 0;
    bool excludeBuffering_ = false;
    bool repositioning_ = false;  // commit moves onto its new record: keep what is buffered
    bool conflictReloaded_ = false;
    bool droppedAfterDeletion_ = false;
    // The record was deleted when it was read, or by this server: no other workstation did.
    bool deletedWhenRead_ = false;
    KeyDrawer keyDrawer_;
    struct LabelSource {
        std::weak_ptr<core::Object> window;
        bool fallback = false;
    };
    std::vector<LabelSource> labelSources_;
};

// True when the server's last commit did not write because the user chose so in its question
// (the record another workstation changed loaded as it is now, or the edits of a record it
// deleted dropped): no error box follows.
bool declinedByUser(const dbserver::DbServer* server);
// True when the server's last commit dropped the edits of a record that another workstation
// deleted meanwhile: the window on it has nothing left to edit.
bool droppedAfterDeletion(const dbserver::DbServer* server);
// Commits the record the caller locked (or the new record whose commit appends and locks it)
// and releases the locks of the save: the record's own and, when the commit stored the entry
// anew as a record of its own, that record's, so that no other workstation finds it held. The
// commit's answer.
bool commitAndRelease(dbserver::DbServer& server);

}  // namespace kb::data
