#pragma once
// The base of every table server of the program. On top of the platform's table server it
// tests that the table file exists before it opens it (and tells the user when it does not),
// retries a failing open, remembers the scopes set on each named order so that switching back
// to an order restores them, owns the filter object it was given, and offers a few record
// utilities (captions, copying a record by field name, a raw word search over the file).
//
// Callers test used() after construction: a missing table leaves the server closed after one
// error box, any other open failure leaves it closed silently after kOpenAttempts attempts.

#include <string>
#include <vector>

#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::data {

class GeneralDbServer : public dbserver::DbServer {
    KB_OBJECT(GeneralDbServer)
  public:
    static constexpr int kOpenAttempts = 99;

    // file: a path (".DBF" is assumed for the existence test when it has no extension) or an
    // object answering FIND and FULLPATH. Other values open nothing.
    explicit GeneralDbServer(const core::Value& file, bool share = true, bool readOnly = false,
                             std::string driver = "DBFCDX");
    explicit GeneralDbServer(core::Args args);

    // The path the existence test looks at: ".DBF" appended when the name has no extension
    // (no dot, or the last dot stands in a folder name).
    static std::string testPath(const std::string& file);

    bool used() const override;
    // Its fieldGet is the platform's.
    bool fieldsReadAsStored() const override;
    bool tableMissing() const { return tableMissing_; }
    // How many opens were tried (0 when the table was missing).
    int openAttempts() const { return attempts_; }

    bool autoClose() const { return autoClose_; }
    void setAutoClose(bool on) { autoClose_ = on; }

    // Clients: the server keeps its own list beside the platform's so that it can reach its
    // grids (notifyBrowsers of the record buffer).
    bool registerClient(const core::ObjectPtr& client) override;
    // Passes allowClose on only while autoClose is on.
    bool unregisterClient(const core::ObjectPtr& client, bool allowClose = true) override;
    std::vector<core::ObjectPtr> clients() const;

    // Items 39 and 40 on a named order are remembered (NIL removes the value).
    core::Value orderInfo(int item, const core::Value& bag = {}, const core::Value& order = {},
                          const core::Value& newValue = {}, bool setValue = false) override;
    // Re-applies the remembered scopes of a named order after switching to it.
    bool setOrder(const core::Value& order, const core::Value& bag = {}) override;
    void limitToScope(const core::Value& order, const core::Value& top, const core::Value& bottom);
    // The controlling order's name; "" without one. Never raises an error.
    std::string currentOrder();
    // Scope memory as {order, top, bottom}, for tests and diagnostics.
    struct ScopeEntry {
        std::string order;
        core::Value top;
        core::Value bottom;
    };
    const std::vector<ScopeEntry>& scopes() const { return scopes_; }

    bool setFilter(const core::Value& filter, const std::string& text = {}) override;
    bool clearFilter() override;
    bool close() override;

    // 0 for an empty argument (NIL, "", blanks, 0, .F.) without asking the table.
    int fieldPos(const core::Value& field) const override;
    std::string fieldCaption(const core::Value& field) const;
    // nRecord NIL: the current record.
    bool isRecordLocked(const core::Value& record = {}) const;
    // Puts every field of this record into the same-named field of target; answers fCount().
    int copyRecordToServer(dbserver::DbServer& target);
    // The live records whose raw bytes (or the bytes of the named fields) contain any of the
    // blank-separated words of text, upper case. Record numbers in file order, or in the
    // order's sequence when the controlling order has both scopes set.
    std::vector<uint32_t> wildSeek(const std::string& text, const core::Value& fields = {});
    // When the item is a list-view item (class LISTVIEWITEM), sets the text of its column named
    // after each field to the field's formatted value, trimmed. Answers the server.
    GeneralDbServer& setListViewItem(const core::Value& item);

  protected:
    // Opens with the existence test and the retries; used by the constructors.
    void init(const core::Value& file, bool share, bool readOnly, const std::string& driver);

  private:
    ScopeEntry* findScope(const std::string& order);

    bool autoClose_ = false;
    bool tableMissing_ = false;
    int attempts_ = 0;
    core::ObjectPtr filterObject_;
    std::vector<ScopeEntry> scopes_;
    std::vector<std::weak_ptr<core::Object>> clients_;
};

// Proper case: the first letter of each word upper case, the rest lower case.
std::string properCase(std::string_view text);
// The text of the named field in the current record, trimmed of blanks; "" when the server has
// no such field or the value is no text.
std::string fieldText(dbserver::DbServer& server, const std::string& name);
// The xBase trimming of platform/core (blanks only), by its short name in this layer.
using core::allTrim;
using core::rTrim;

}  // namespace kb::data
