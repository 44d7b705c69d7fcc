#pragma once
// What a data window needs of the table server it is bound to. The table-server class
// implements it; tests use a small in-memory table.
//
// Notification kinds that the server sends its clients (notify(kind, description)):
//   -1 one field changed (the field's symbol)   0 the server closes
//    1 an operation completed                   2 the server intends to move the record pointer
//    3 the record pointer moved                 4 moved to the last record
//    5 moved to the first record                6 a record was deleted
//    7 a record was appended                   10 the whole table changed

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::gui {

enum NotifyKind : int {
    kNotifyFieldChange = -1, kNotifyClose = 0, kNotifyCompletion = 1, kNotifyIntentToMove = 2,
    kNotifyRecordChange = 3, kNotifyGoBottom = 4, kNotifyGoTop = 5, kNotifyDelete = 6,
    kNotifyAppend = 7, kNotifyFileChange = 10,
};

class ServerClient {
public:
    virtual ~ServerClient() = default;
    // The client's answer; for kind 2 false asks the server not to move.
    virtual bool notify(int kind, const core::Value& description) = 0;
};

// The description of a field, as far as a window needs it.
struct FieldInfo {
    char type = 'C';  // C N D L M
    int length = 0;
    int decimals = 0;
    std::string picture;
    std::string caption;
    std::string description;
};

class BindableServer : public core::Object {
    KB_OBJECT(BindableServer)
public:
    virtual int fieldCount() const = 0;
    // Field names, 1-based.
    virtual core::Symbol fieldName(int pos) const = 0;
    // 0 when the server has no such field.
    int fieldPos(const core::Symbol& name) const;
    virtual FieldInfo fieldInfo(const core::Symbol& name) const = 0;
    // The current record's value in the buffer.
    virtual core::Value fieldGet(const core::Symbol& name) = 0;
    // Writes into the record buffer; false when the value is refused.
    virtual bool fieldPut(const core::Symbol& name, const core::Value& v) = 0;
    // The diagnostic text when the value does not satisfy the field's specification, empty
    // when it does.
    virtual std::string fieldValidate(const core::Symbol& name, const core::Value& v) {
        (void)name;
        (void)v;
        return {};
    }
    virtual bool commit() = 0;

    void registerClient(ServerClient* c);
    void unregisterClient(ServerClient* c);
    const std::vector<ServerClient*>& clients() const { return clients_; }
    // Passes a notification to every client; false when one of them answers false.
    virtual bool notifyClients(int kind, const core::Value& description = {});

private:
    std::vector<ServerClient*> clients_;
};

}  // namespace kb::gui
