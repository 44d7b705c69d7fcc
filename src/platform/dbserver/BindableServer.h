#pragma once
// What a server offers the windows and grids bound to it: its fields by position and name, the
// current record's buffer (read, written, checked, committed), and its clients with the one
// set of notifications. The table server implements it; tests use small in-memory servers.
//
// Clients are objects answering NOTIFY(kind, description); the server holds them weakly, so a
// client that went is passed over. A window or a grid, owned elsewhere, registers a
// ServerClient that hands each notification to it while it lives.
//
// Notification kinds (Notification), each sent to every client:
//   kFieldChange  -1  one field changed (its symbol)    kClose        0  the server closes
//   kCompletion    1  an operation completed            kIntentToMove 2  the server intends to
//   kRecordChange  3  the record pointer moved                            move; a client answering
//   kGoBottom      4  moved to the last record                            false keeps the pointer
//   kGoTop         5  moved to the first record                           where it is
//   kDelete        6  a record was deleted              kAppend       7  a record was appended
//   kFileChange   10  the whole table changed (order, filter, scope)
// While suspendNotification() is in force (it nests) notify() reaches no client.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::dbserver {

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
    enum Notification : int {
        kFieldChange = -1,
        kClose = 0,
        kCompletion = 1,
        kIntentToMove = 2,
        kRecordChange = 3,
        kGoBottom = 4,
        kGoTop = 5,
        kDelete = 6,
        kAppend = 7,
        kFileChange = 10,
    };

    // --- fields: a field is given by position, symbol or name
    virtual int fCount() const = 0;
    // The field's symbol, 1-based; empty out of range.
    virtual core::Symbol fieldSym(int pos) const = 0;
    // 0 when there is no such field. The default compares the symbols of the positions.
    virtual int fieldPos(const core::Value& field) const;
    virtual FieldInfo fieldInfo(const core::Value& field) const = 0;
    // The current record's value in the buffer.
    virtual core::Value fieldGet(const core::Value& field) = 0;
    // Writes into the record buffer; answers the value, NIL when it was not written.
    virtual core::Value fieldPut(const core::Value& field, const core::Value& value) = 0;
    // The diagnostic text when the value does not satisfy the field's checks, empty when it
    // does.
    virtual std::string fieldValidate(const core::Value& field, const core::Value& value);
    [[nodiscard]] virtual bool commit() = 0;
    // A counter that moves with every change the record buffer takes (a value that differs from
    // the one buffered); a server without a buffer of its own answers 0. Windows compare it
    // with the count they saw as they were shown.
    virtual uint64_t editCount() const { return 0; }

    // --- clients and notifications
    virtual bool registerClient(const core::ObjectPtr& client);
    // False when the object is no client. A server that can close itself closes when the last
    // client leaves and allowClose is true.
    virtual bool unregisterClient(const core::ObjectPtr& client, bool allowClose = true);
    size_t clientCount() const;
    // Passes the notification to every client unless suspended; false when a client answered
    // false (for kIntentToMove: do not move).
    virtual bool notify(int kind, const core::Value& description = {});
    virtual void suspendNotification() { ++suspended_; }
    virtual void resetNotification() {
        if (suspended_ > 0) --suspended_;
    }
    int notificationsSuspended() const { return suspended_; }

  private:
    std::vector<std::weak_ptr<core::Object>> clients_;
    int suspended_ = 0;
};

// The client of an object that the server cannot hold (a window, a grid): NOTIFY calls the
// handler while the object lives; the object detaches it when it goes.
class ServerClient : public core::Object {
    KB_OBJECT(ServerClient)
  public:
    using Handler = std::function<bool(int kind, const core::Value& description)>;
    explicit ServerClient(Handler handler) : handler_(std::move(handler)) {}
    void detach() { handler_ = nullptr; }
    // True when nobody listens any more.
    bool notify(int kind, const core::Value& description) const {
        return !handler_ || handler_(kind, description);
    }

  private:
    Handler handler_;
};

}  // namespace kb::dbserver
