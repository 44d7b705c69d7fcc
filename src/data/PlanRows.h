#pragma once
// The rows that belong to one plan as a whole: removed with a deleted plan, copied into a
// duplicated one, and the standard texts that a new plan takes from the catalogues of its firm
// category. Every operation opens its own table instances and closes them before it returns;
// nothing here shows a window.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace kb::data {

class BufferServer;

// The plan number BAUSTNR of the server's record (0 when it is no number).
double planOf(BufferServer& row);

// The row tables a deleted plan takes along, in the order they are walked: POSALLG, POSARB,
// POSPERS, POSSUB (POSGEFST keeps its rows: plan numbers are never given twice).
const std::vector<std::string>& deletedRowTables();
// The row tables a copy takes: POSALLG, POSARB, POSPERS, POSGEFST, POSSUB.
const std::vector<std::string>& copiedRowTables();

// Deletes the rows of the plan from the open row table, each under its record lock (without
// renumbering: every row of the plan goes). False when a row stayed (its lock was refused).
bool deleteRowsOfPlan(BufferServer& rows, double baustNr);
// Deletes the rows of the plan from the tables of deletedRowTables(), each under its record
// lock; onTable (when given) is told each table before it is walked. A row that cannot be
// locked or deleted stays for the reorganisation; the answer names the tables where one stayed
// (also a table that did not open), empty when every row went.
std::vector<std::string> deletePlanRows(
    double baustNr, const std::function<void(const std::string&)>& onTable = {});

// Where the plans name a master record by its number: one text per use, "Plan n: what" with
// what the role (persons in the plan's role fields), or the page whose row names it (workers,
// subcontractors, work sections). table is PERSONEN, SUBUNTER or ARBAB; key 0 names nothing.
std::vector<std::string> planUses(const std::string& table, double key);

// Copies every row of the plan source in the tables of copiedRowTables() to the plan target,
// with all its fields (its position included) but the plan number. Answers the rows copied;
// nothing is copied into the plan itself.
int copyPlanRows(double source, double target);

// The rows of one plan as this workstation last saw them alive, so that a plan stored anew after
// another workstation deleted it (its rows with it) takes its rows along under its new number.
// A deleted row is taken when it was alive at the last look or was appended since, unless this
// workstation deleted it itself; a row deleted before the last look stays deleted.
class PlanRowsSeen {
  public:
    // Notes the plan's live rows and each table's record count (tables of copiedRowTables()).
    void take(double baustNr);
    // A row that this workstation deleted: it is never taken along.
    void dropped(const std::string& table, uint32_t recNo);
    // Appends the rows of the plan source that are taken (see above) and every live one under
    // the plan number target, with all their fields, their positions included. Answers the rows
    // written.
    int storeAnew(double source, double target) const;

  private:
    struct Table {
        std::set<uint32_t> alive;
        uint32_t count = 0;
        std::set<uint32_t> dropped;
    };
    std::map<std::string, Table> tables_;
};

// The description of a firm category in the program language (FIRMKAT, "Beschr" + language),
// the code itself when the table has no row for it.
std::string firmKatDescription(const std::string& code);

// The question of a copy whose category differs from its contractor's.
std::string firmKatQuestion(const std::string& planKat, const std::string& firmKat);

// The standard texts of a new plan of category kat in language spr: SCHUTZA and BEMERK of the
// category's SCHUTZA row go into the plan's buffer (as stored), and one POSALLG row per ALLGEF
// row of the category, in the order of its "FirmKat" index, is written under the plan number
// with the positions 1, 2, 3 ... An empty spr means the program language. Answers the hazard
// rows written.
int copyStandardTexts(BufferServer& pos, const std::string& kat, const std::string& spr,
                      double baustNr);
// The protective equipment of category kat (trimmed, exact) in language spr: SCHUTZA and
// BEMERK of the first SCHUTZA row of that category, as stored. False when there is none.
bool standardProtection(const std::string& kat, const std::string& spr, core::Value& schutzA,
                        core::Value& bemerk);
// Appends one row per ALLGEF row of category kat (trimmed, exact; in the order of the "FirmKat"
// index) to rows with the plan number and the positions 1, 2, 3 ..., its texts in language spr
// as stored and ALLGEFNR empty. Answers the rows written.
int copyStandardHazards(BufferServer& rows, const std::string& kat, const std::string& spr,
                        double baustNr);

}  // namespace kb::data
