#pragma once
// The data dictionary: the process-wide folder and the three dictionary tables ("TABLES.DBF",
// "FIELDSPC.DBF", "INDEXT.DBF"), opened once per run and kept open, and DictDbServer, the
// record buffer that takes captions, pictures, field specifications and record rules of its
// table from them.
//
// The tables are read in their controlling orders ("XTABLE", "XFIELDSPC", "XINDEXT") when
// their production index holds them; without that index the rows are walked in file order,
// in which the dictionary writer groups them by table in field and tag order.

#include <string>
#include <vector>

#include "data/BufferServer.h"
#include "data/DictFieldSpec.h"

namespace kb::data {

// A non-empty folder becomes the dictionary folder (trimmed; the letter case is kept, since
// file names on this system are case-sensitive). Answers the folder in every case.
std::string setDictionaryPath(const core::Value& folder = {});
// Puts a server on a dictionary table ("TABLES.DBF", "INDEXT.DBF", ...) on the first row of
// table t (given upper case and trimmed): a seek in its controlling order, or a walk in file
// order when it has no index. False when the table has no row or the server is not open.
bool seekDictRow(dbserver::DbServer& s, const std::string& t);
// The folder with a trailing separator.
std::string dictionaryFolder();
// Opens the three tables shared (closing any left from an earlier try); true when all three
// are open. A folder that lacks one of them: error box 5468 with the folder, then a break to
// the caller's recovery point (false where there is none).
bool dictOpen();
// Closes the three tables; the open flag stays as it is (this runs when the program ends).
void dictClose();
// Closes the tables and forgets that they were open, so that the next reader opens them
// again (after the dictionary folder changed).
void dictForget();
bool dictionaryIsOpen();
// The shared servers; open the dictionary first when it is not open.
dbserver::DbServerPtr getDictTables();
dbserver::DbServerPtr getDictIndexT();
dbserver::DbServerPtr getDictFieldSpecs();

class DictDbServer : public BufferServer {
    KB_OBJECT(DictDbServer)
  public:
    explicit DictDbServer(const core::Value& file, bool share = true, bool readOnly = false,
                          std::string driver = "DBFCDX");
    explicit DictDbServer(core::Args args);

    dbserver::DbServerPtr dictTables() const { return getDictTables(); }
    dbserver::DbServerPtr dictFieldSpecs() const { return getDictFieldSpecs(); }
    dbserver::DbServerPtr dictIndexT() const { return getDictIndexT(); }

    // Applies the dictionary rows of the table (tableName, else the file's base name) to the
    // open table, leaving out the fields named in exclude (an array of symbols). The server's
    // label takes the class name, or labelName when one is given (a constructor gives it: its
    // object does not yet answer the class it is being made for).
    DictDbServer& dict2Server(const core::Value& tableName = {}, const core::Value& exclude = {},
                              const core::Symbol& labelName = {});
    // {description, tag name} of every tag of the table that is not hidden, in build order.
    core::Value getOrderArray(const core::Value& tableName = {});
    // The dictionary picture of field n; "" for 0, beyond the field count, or none.
    std::string getPicture(int n) const;
    // Reports an order that could not be set (box 5385) unless it is in place already.
    bool setOrder(const core::Value& order, const core::Value& bag = {}) override;
    virtual void notifyAllFieldsChanged();
    bool close() override;
    // The field of the first rule that fails (after its message), or the empty symbol.
    core::Symbol checkValues(const core::ObjectPtr& owner = nullptr);
    // Appends the structure of the open table to "TABLES.DBF".
    void server2Dict();

    const std::vector<DictValidBlock>& validRules() const { return rules_; }

  private:
    // The dictionary's part of opening (the buffer has its own set-up).
    void setUpDictionary();
    std::string fileBaseName() const;

    std::vector<DictValidBlock> rules_;
    std::vector<std::string> pictures_;
};

}  // namespace kb::data
