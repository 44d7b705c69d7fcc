#pragma once
// Rows taken over from another data folder: a plan with its rows, chosen catalogue rows, one
// contractor firm with its persons, and the data of the program's first version. Every target
// row is appended, filled field by field by name from its source row, saved and unlocked
// before the next one; source tables are opened shared and read-only, targets through their
// table classes on the data folder. Nothing here shows a window; there is no rollback.
//
// Numbers of imported rows: a key number that is free in the target is kept; a taken one (and
// 0) is replaced by the number a new row of that table gets (the counter of NUMMERN, for firms
// GETFIRMENNR). Imports that copy rows referring to rows renumbered before them map those
// references through an old-to-new map per table.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace kb::data {

class BufferServer;

// The file of the table (table + ".DBF", or another extension) in the folder whatever the case
// of its name on disk; "" when it is not there.
std::string tableFileIn(const std::string& folder, const std::string& table,
                        const std::string& extension = ".DBF");

// The table of the data folder through its class (made by name), shared and read-write; and a
// source table through its class on a full file name, shared and read-only. Null when the class
// is not registered or the table did not open (its open has said why).
std::shared_ptr<BufferServer> openTargetTable(const std::string& table);
std::shared_ptr<BufferServer> openSourceTable(const std::string& table, const std::string& file);

// Old number -> new number of one table's rows taken over in a run.
using NumberMap = std::map<double, double>;

// How one source row becomes a target row.
struct CopyRules {
    // The row's key number (null: the table has none). Kept when free in the target and
    // renumber is off, else the next number of the table.
    const char* keyField = nullptr;
    bool renumber = false;
    // Fields whose value goes through a map (a value without a pair stays as it is).
    std::vector<std::pair<std::string, const NumberMap*>> mapped;
    // Fields set to a value after the copy.
    std::vector<std::pair<std::string, core::Value>> fixed;
    // Plan rows: the record is written without the table's own commit and the file is flushed
    // once after the last row (dbserver::DbServer::commit). A new plan row's commit would only
    // write it: positions are taken over as they are.
    bool flushAtEnd = false;
};

// Appends a copy of the source's current row to the target by the rules (every field the
// target also has, through the source's copyRecordToServer), saves and unlocks it.
// Answers the row's key number in the target (0 for a table without key); none when the row
// was not written (the counter could not be had, the commit failed: their boxes have said so).
// The target's controlling order may change (to the key's tag).
std::optional<double> appendCopy(BufferServer& target, BufferServer& source,
                                 const CopyRules& rules);

// The plan at record recNo of POS in the folder, with its rows of POSALLG, POSARB, POSPERS and
// POSSUB (a table whose file the folder lacks is skipped), under a new plan number (POS's
// GETBAUSTNR). Every other value is copied as it is, the rows' positions included; the plan's
// hazardous substances and document links are not. The new plan number, 0 when no plan was
// written.
double importPlan(const std::string& folder, uint32_t recNo);

// Copies the rows at the record numbers (in that order) of the source table file into the data
// folder's table of that name, key numbers by keyField as above (null: none); afterRow runs
// after each row. The rows written.
int importRows(const std::string& table, const std::string& file,
               const std::vector<uint32_t>& records, const char* keyField,
               const std::function<void()>& afterRow = {});

// The five fields of a firm that name its role holders among the persons.
const std::vector<std::string>& firmRoleFields();

// The firm at record recNo of FIRMA in the folder under a new firm number, its persons of
// "PERSONEN.DBF" of the folder (when it is there) under new person numbers, and the new firm's
// role fields mapped to them. The new firm number, 0 when no firm was written.
double importContractor(const std::string& folder, uint32_t recNo);

// The first version's data: the master tables ARBAB, FIRMA (only withFirms), GEFAHR, PERSONEN,
// SUBUNTER, VERSCH without their system rows, the plans that are no system plans under new
// numbers, and their rows of POSALLG, POSARB, POSPERS, POSSUB; a table whose file the folder
// lacks is skipped. References follow through the maps of the run (persons' and plans'
// FIRMENNR, the firms' role fields, the plan rows' BAUSTNR, ARBABNR, PERSONENNR, SUBUNTERNR).
// onTable is told each table before it is copied (planRows true for the plan-row tables).
// Answers the records written.
int64_t importFirstVersion(
    const std::string& folder, bool withFirms,
    const std::function<void(const std::string& table, bool planRows)>& onTable = {});
// The tables of the first version in the order they are taken over.
const std::vector<std::string>& firstVersionMasterTables();
const std::vector<std::string>& firstVersionPlanRowTables();

}  // namespace kb::data
