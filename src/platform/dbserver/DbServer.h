#pragma once
// The table server: one open DBF table in a work area of its own, with navigation (through the
// controlling order when one is set; a table opens on the first tag of its production index, its
// default order), filters evaluated for every record it would show,
// field access by name, symbol or position, formatted values, data fields with their
// specifications, record and file locks, seeks and scopes, relations to child servers, and the
// notification of its clients.
//
// Notification protocol: the server is a BindableServer (BindableServer.h: the kinds of its
// Notification enum and the client registration). Clients (windows and grids, any core::Object
// answering NOTIFY) register with the server and receive NOTIFY(kind, description).
// Every movement (goTop, goBottom, skip, goTo, seek, append) first calls notify(2) on the
// server itself, a virtual call, so that a derived record buffer can commit or drop its edits
// before the pointer moves. Operation -> kinds:
//   goTop 2,5   goBottom 2,4   skip/goTo/seek 2,3   append 2,7   delete 6   recall 1
//   fieldPut -1   commit 1   refresh 3   setOrder/setFilter/clearFilter/scope change 10
//   appendFrom 10   close 0   a relation's child when its parent moves 2,10
// (delete, recall and fieldPut notify only when they succeeded.)
// While suspendNotification() is in force (it nests) notify() reaches no client.
//
// Concurrency control: only 0 (the driver never locks or unlocks records by itself) is
// offered; callers lock the record around a commit.
//
// Work areas are process-wide (workAreas()); each server opens its table into a new area
// under an alias (default: the file's base name, made unique with a suffix when taken).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/dbserver/DataField.h"
#include "platform/dbserver/DataServer.h"
#include "platform/macro/EvalContext.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/WorkAreas.h"

namespace kb::dbserver {

class DbServer;

// The expression context over a server's current record: bare field names and the server's
// alias read its table; other aliases read the tables of the other work areas.
class ServerContext : public macro::EvalContext {
  public:
    explicit ServerContext(DbServer& server) : server_(server) {}
    int fieldHandle(const core::Symbol& alias, const core::Symbol& name) override;
    core::Value fieldValue(int handle) override;
    char fieldType(int handle) override;
    bool hasAlias(const core::Symbol& alias) override;
    bool deleted() override;
    int64_t recNo() override;

  private:
    DbServer& server_;
};

class DbServer : public DataServer {
    KB_OBJECT(DbServer)
  public:
    DbServer();
    // Opens at once (see open); test used().
    explicit DbServer(const std::string& file, bool share = true, bool readOnly = false,
                      std::string_view driver = "DBFCDX", std::string_view alias = {});
    // From arguments: file (a path, or an object answering FULLPATH), share, read-only,
    // driver, alias.
    explicit DbServer(core::Args args);
    ~DbServer() override;
    DbServer(const DbServer&) = delete;
    DbServer& operator=(const DbServer&) = delete;

    static rdd::WorkAreas& workAreas();

    // Opens the table in a new work area: shared or exclusive, read-only or not; driver
    // "DBFCDX" (also "", "DBFNTX", "DBFFPT" are taken as the one driver of the platform).
    // A table that another process holds exclusively fails with the driver's sharing error
    // (GENCODE 21, OSCODE 32, CANRETRY), raised to the installed handler; a retry answer
    // tries again. False when the table did not open.
    bool open(const std::string& file, bool share = true, bool readOnly = false,
              std::string_view driver = "DBFCDX", std::string_view alias = {});
    virtual bool used() const;
    // Notifies kind 0, drops relations and filter, closes the work area.
    virtual bool close();

    int workArea() const { return ownsArea() ? area_ : 0; }
    const std::string& alias() const { return alias_; }
    core::Symbol nameSym() const { return core::Symbol(alias_); }
    std::string fileName() const;
    const std::string& driver() const { return driver_; }
    rdd::DbfTable* table() const;
    macro::EvalContext& context() { return context_; }
    int header() const;  // HEADER: the length of the table file's header
    // Selects the server's work area; answers the area selected before.
    int select();
    // The server's own label: named after the table's alias at open.
    const HyperLabelPtr& hyperLabel() const { return label_; }
    void setHyperLabel(HyperLabelPtr label) { label_ = std::move(label); }

    // --- fields: a position, a symbol or a name (trimmed, any case)
    int fCount() const override;
    std::string fieldName(int pos) const;  // upper case, "" out of range
    core::Symbol fieldSym(int pos) const override { return core::Symbol(fieldName(pos)); }
    int fieldPos(const core::Value& field) const override;  // 0 when there is no such field
    // Raises a NOVAR error (and answers NIL) for a field that does not exist.
    core::Value fieldGet(const core::Value& field) override;
    // True when fieldGet of a field of the table answers the driver's current record as it
    // stands, so that a scan may read the record's bytes itself. A class says so for itself
    // only: a class derived from it answers false until it says so too, so that a fieldGet
    // of its own is never read past.
    virtual bool fieldsReadAsStored() const;
    // True while the server holds edits of its own that reading the table again would drop
    // (a changed record, an append not yet committed).
    virtual bool holdsEdits() const { return false; }
    // Answers the value, NIL when it could not be written; notifies -1 with the field symbol.
    core::Value fieldPut(const core::Value& field, const core::Value& value) override;
    // The value formatted by the field's specification (its picture).
    virtual std::string fieldGetFormatted(const core::Value& field);
    core::Value dbStruct() const;
    DataFieldPtr dataField(const core::Value& field) const;
    virtual FieldSpecPtr fieldSpec(const core::Value& field) const;
    // Type, length, decimals and picture of the field's specification; caption and
    // description of its data field's hyper label.
    FieldInfo fieldInfo(const core::Value& field) const override;
    // The description (else the caption) of the first check of the field's specification that
    // the value fails.
    std::string fieldValidate(const core::Value& field, const core::Value& value) override;
    // False when the position is invalid, the data field has no specification or its value
    // type differs from the field's.
    bool setDataField(int pos, DataFieldPtr field);

    // --- navigation
    bool goTop();
    bool goBottom();
    bool skip(int64_t n = 1);
    bool goTo(uint32_t recNo);
    // To the phantom record after the last, where a new record waits for its append (whatever
    // another workstation appends meanwhile); notifies as a skip does.
    bool goPastEnd();
    uint32_t recNo() const;
    uint32_t recCount() const;
    uint32_t lastRec() const { return recCount(); }
    virtual bool eof() const;
    bool bof() const;
    bool found() const { return found_; }
    bool deleted() const;

    // --- writes
    [[nodiscard]] virtual bool append(bool releaseLocks = true);
    // An append whose values fill puts (with fieldPut) before the record is written, so the
    // record reaches the file with them in one write (rdd::DbfTable::append).
    [[nodiscard]] bool appendFilled(bool releaseLocks, const std::function<void()>& fill);
    [[nodiscard]] virtual bool deleteRecord();  // DELETE
    [[nodiscard]] bool recall();
    [[nodiscard]] bool commit() override;
    virtual bool refresh();
    int concurrencyControl() const { return 0; }
    void setConcurrencyControl(int) {}

    // --- locks
    // False without a message when another workstation holds the record.
    [[nodiscard]] bool lockCurrentRecord();
    [[nodiscard]] bool rLock(uint32_t recNo);
    bool unlock(uint32_t recNo = 0);  // 0: every lock
    [[nodiscard]] bool fLock();
    core::Value rLockList() const;

    // --- clients and notifications (the rest is BindableServer's)
    // Closes the server when the last client leaves and allowClose is true.
    bool unregisterClient(const core::ObjectPtr& client, bool allowClose = true) override;

    // --- information: INFO 7 record length, 23 OS handle of the data file, 25 ANSI flag
    core::Value info(int item, const core::Value& newValue = {});
    // ORDERINFO items of the controlling order or of the order named or numbered by `order`:
    // 1 FOR text, 2 key expression, 3 key position, 5 name, 6 number, 22 descending, 23 has FOR,
    // 24 key type, 25 key size, 26 key count, 38 key value, 39/40 top/bottom scope (answers the
    // old scope; sets a newValue that is not NIL, or NIL too when setValue), 41/42 clear the
    // top/bottom scope, 43 unique. A scope change notifies 10. NIL for an unknown item or
    // order, and for every item but 5 and 6 when there is no controlling order.
    virtual core::Value orderInfo(int item, const core::Value& bag = {},
                                  const core::Value& order = {}, const core::Value& newValue = {},
                                  bool setValue = false);
    // By name (case-insensitive; "" = natural order) or number; notifies 10.
    virtual bool setOrder(const core::Value& order, const core::Value& bag = {});
    // Seeks in the controlling order; the record found must pass the filter.
    bool seek(const core::Value& key, bool soft = false, bool last = false);

    // --- filter: a code block (a macro block is evaluated over this server's record), an
    // object answering EVAL, or a text compiled over this server's record. Notifies 10.
    virtual bool setFilter(const core::Value& filter, const std::string& text = {});
    virtual bool clearFilter();
    const std::string& filterText() const { return filterText_; }
    const core::Value& filterValue() const { return filter_; }

    // --- relations: the child shows only the rows whose key begins with the parent's key
    // value (keyBlock evaluated on the parent's record, or keyText when no block), and follows
    // the parent whenever it moves; while the parent stands at EOF the child shows no row. The
    // child's key is its controlling order's key (the order's scopes then limit it), else keyText
    // evaluated on the child's record.
    bool setSelectiveRelation(const std::shared_ptr<DbServer>& child, core::BlockPtr keyBlock,
                              const std::string& keyText);
    void clearRelation();

    // --- structure, create, copy
    static bool create(const std::string& path, const core::Value& structure);
    // Copies the visible records into a new table of the same structure.
    bool copyTo(const std::string& path);
    // Appends every visible record of the DBF file `path`, field by field by name (fields of
    // another type are converted where a text, number, date or logical can be read; otherwise
    // left empty); answers the count appended, -1 when the source did not open or a record
    // could not be written (the driver raised the error; the records committed before it stay
    // and a half-written one is deleted). Notifies 10.
    int64_t appendFrom(const std::string& path);
    int64_t appendFrom(DbServer& source);

  protected:
    // Moves without the kind-2 question: used by the movements after it was asked.
    bool settleForward();
    bool settleBackward();
    bool accept();             // the current record passes the filter and the relation condition
    bool conditioned() const;  // a filter or a relation condition is in force
    void afterMove(int kind);
    void followParent(const core::Value& keyValue, bool parentAtEof);

  private:
    friend class ServerContext;
    struct Relation {
        std::weak_ptr<DbServer> child;
        core::BlockPtr keyBlock;
        std::string keyText;
        core::BlockPtr compiledKey;
    };
    void makeDataFields();
    bool raiseNoField(const core::Value& field, const char* operation);
    int64_t appendFromTable(rdd::DbfTable& src, const std::function<bool()>& next);
    bool restrictByOrder(const core::Value& keyValue);  // with a controlling order
    core::Value orderInfoImpl(int item, const core::Value& order, const core::Value& newValue,
                              bool setValue);
    bool setOrderImpl(const core::Value& order);
    bool seekImpl(const core::Value& key, bool soft, bool last);

    // APPENDFROM by name: a path or a server.
    int64_t mAppendFrom(const core::Value& source);

    bool ownsArea() const;
    int area_ = 0;
    uint64_t areaSerial_ = 0;
    std::string alias_;
    std::string driver_ = "DBFCDX";
    std::vector<DataFieldPtr> fields_;
    bool found_ = false;
    bool bofHit_ = false;  // a backward skip ran past the first record shown
    core::Value filter_;
    std::string filterText_;
    core::BlockPtr compiledFilter_;  // bound to this server's context
    std::vector<Relation> relations_;
    // As a child of a relation: the parent's key value and the key text.
    bool related_ = false;
    bool relationEmpty_ = false;  // the parent stands at EOF
    bool relatedByOrder_ = false;
    core::Value relationValue_;
    core::BlockPtr relationKey_;  // keyText over this server's record
    HyperLabelPtr label_;
    ServerContext context_;
};

using DbServerPtr = std::shared_ptr<DbServer>;

// Registers DBSERVER, FIELDSPEC, HYPERLABEL and DATAFIELD for creation by name.
void registerDbServerClasses();

// Selects a server's work area for the life of the scope and then the one selected before.
class AreaSelection {
  public:
    explicit AreaSelection(DbServer& s) : previous_(s.select()) {}
    ~AreaSelection() {
        if (previous_) DbServer::workAreas().select(previous_);
    }
    AreaSelection(const AreaSelection&) = delete;
    AreaSelection& operator=(const AreaSelection&) = delete;

  private:
    int previous_;
};

}  // namespace kb::dbserver
