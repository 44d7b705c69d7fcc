#pragma once
// The descriptor of one table of the data folder (ServerInfo) with the descriptors of its
// index tags (OrderInfo) as the data dictionary lists them. The main window keeps one per
// table; with them it checks the tables against the dictionary at start (check) and
// reorganises the data folder (reorg): live records copied into a fresh file, the fresh file
// put in place, every tag of the dictionary built anew.
//
// reorg puts the fresh files in place through the journalled swap (SwapJournal.h): the old
// table and memo file are renamed aside (".DBP", ".FPP"), the copy renamed into place, and only
// when both new files stand in place is the old production index erased and are the old files
// removed. When a step fails every file goes back under its old name and the result is false;
// when the run is interrupted the next start completes or undoes the swap. check and reorg hold
// the folder lock (DataFolderLock) while they work on the table.
//
// Damaged files: the table check asks for the reorganisation when the table's header claims
// records the file does not hold (dbfCheck sets an unreadable index aside). reorg opens the
// table exclusively without its index (an unreadable one is first set aside), sets such a
// header to the whole records (box 1652), copies a memo that cannot be read as an empty one
// (box 1651 names the records), and erases its copy files when the copy fails.
//
// By name: a ServerInfo is created with (name, caption, description, folder, driver) and
// answers ADDORDER, FULLPATH, FULLPATHMEMO, CHECK, REORG (owner; the wait box cannot be passed
// by name), COPYDB, FILEEXIST, FILERENAME, FILEERASE and its members (NAME, NAMESYM, CAPTION,
// DESCRIPTION, PATHNAME, CDRIVER, ORDERS). An OrderInfo is created with (tag, key expression,
// descending, for-condition) and answers CHECK (alias, order bag).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/dbserver/DbServer.h"

namespace kb::data {

class OrderInfo : public core::Object {
    KB_OBJECT(OrderInfo)
  public:
    // Texts are stored trimmed and upper case; descending only when a logical is given, the
    // condition only when a text is given.
    OrderInfo(const core::Value& tag, const core::Value& expression,
              const core::Value& descending = {}, const core::Value& condition = {});
    explicit OrderInfo(core::Args args);

    // True when the tag exists in the production index of the table open under `alias` with
    // this key expression, direction and condition. Each difference writes a debug line.
    bool check(const std::string& alias, const std::string& bag) const;

    std::string tagName;
    std::string indexExpr;
    bool descending = false;
    std::string forCondition;
};

using OrderInfoPtr = std::shared_ptr<OrderInfo>;

class ServerInfo : public core::Object {
    KB_OBJECT(ServerInfo)
  public:
    // folder: NIL or "" for the global DBFPATH; driver: NIL or "" for "DBFCDX". The tags are
    // read from the dictionary's "INDEXT.DBF".
    ServerInfo(const std::string& name, const std::string& caption,
               const core::Value& description = {}, const core::Value& folder = {},
               const core::Value& driver = {});
    explicit ServerInfo(core::Args args);

    // One OrderInfo, or an array of them.
    void addOrder(const core::Value& orders);
    void addOrder(OrderInfoPtr order) { orders.push_back(std::move(order)); }

    std::string fullPath() const;      // FULLPATH: the table file
    std::string fullPathMemo() const;  // FULLPATHMEMO: ".FPT" for the CDX drivers, else ".DBT"

    // True when the table needs no reorganisation: it exists, equals the dictionary and has
    // every tag of the dictionary (also true when the check failed; its message was shown).
    bool check(const core::Value& owner);
    // Reorganises the table; the wait box (or null) shows the progress.
    bool reorg(const core::Value& owner, core::WaitBox* waitBox = nullptr);
    // Copies every record the source shows into a new table of the same structure. Failures
    // are shown (owned by the errorOwner's OWNER) only when errorOwner is an object. A copy
    // that could not write a value, a record, its commit or its close answers false and is
    // erased.
    bool copyDb(dbserver::DbServer& source, const std::string& target, const std::string& driver,
                const core::Value& errorOwner = {});

    bool fileExist(const std::string& file) const;
    // Retrying erase and rename: true when the file does not exist; else up to 10 passes of
    // 20 attempts with pauses between them.
    bool fileRename(const std::string& from, const std::string& to) const;
    bool fileErase(const std::string& file) const;

    core::Symbol nameSym;
    std::string caption;
    std::string description;
    std::vector<OrderInfoPtr> orders;
    std::string pathName;  // with a trailing separator
    std::string name;
    std::string cDriver = "DBFCDX";
    bool lMemo = false;
    std::vector<core::Symbol> aExcluded;  // fields left out of the structure check

    // Erases the copy files of an earlier reorganisation of this table (ZZPACZZ_<name> with
    // ".DBF", ".FPT", ".CDX"); false when one stays (its box was shown).
    bool removeCopyLeftovers(const core::Value& owner) const;

  private:
    void init(const std::string& name, const std::string& caption, const core::Value& description,
              const core::Value& folder, const core::Value& driver);
    void readOrders();

    // COPYDB by name: false unless the source is a server and the target a text; the driver
    // defaults to the table's.
    bool mCopyDb(const dbserver::DbServerPtr& source, const core::Value& target,
                 const std::string& driver, const core::Value& errorOwner);
};

using ServerInfoPtr = std::shared_ptr<ServerInfo>;

}  // namespace kb::data
