#pragma once
// What the plan's person and subcontractor pages read from the master tables and write into
// a plan's rows: the persons a plan is offered (those of its contractor firm and those of no
// firm) in the two forms the pages list them, the values a worker or subcontractor row takes
// in the plan's language, the next position of a plan's rows, the members of a person group
// that a plan still lacks, and the function texts of a language. Nothing here shows a window;
// the servers are the caller's, opened and closed by it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace kb::data {

class BufferServer;

// A person of firm personFirm (0, empty or no number: of no firm) is offered to a plan of the
// contractor planFirm.
bool personOfferedTo(const core::Value& personFirm, double planFirm);

// The roles page's entries: PNAME, a tab and TELEFON as stored (trailing blanks kept), with
// the record number; sorted by that text, ascending (equal texts keep the table's order).
struct RolePersonEntry {
    std::string text;
    uint32_t recNo = 0;
};
std::vector<RolePersonEntry> rolePersonOffer(BufferServer& personen, double planFirm);

// The workers page's entries: trimmed name, function and phone with the record number, sorted
// by the trimmed name (equal names keep the table's order).
struct WorkerPersonEntry {
    std::string name;
    std::string funktion;
    std::string telefon;
    uint32_t recNo = 0;
};
std::vector<WorkerPersonEntry> workerPersonOffer(BufferServer& personen, double planFirm);

// The function a worker takes in a plan of language spr: the trimmed FUNKTIONI in an Italian
// plan when it is filled, else the trimmed FUNKTION (German and English plans).
std::string workerFunction(BufferServer& person, const std::string& spr);
// Fills the worker row on which rows stands (usually just appended) from the person:
// PERSONENNR, BAUSTNR, FUNKTION by workerFunction, PNAME, TELEFON and TELEFON2; STNR stays
// as the row holds it (empty in a new row).
void fillWorkerRow(BufferServer& rows, BufferServer& person, double baustNr,
                   const std::string& spr);
// Puts the person into a worker row, the function kept: PERSONENNR, PNAME, TELEFON, TELEFON2
// and STNR.
void replaceWorkerPerson(BufferServer& rows, BufferServer& person);

// Fills the subcontractor row on which rows stands from the SUBUNTER record: POSNR, BAUSTNR,
// SUBUNTERNR; FNAME, STR, ORT and BESCHR from their Italian variants (trimmed) in an Italian
// plan when those are filled, else the German ones (trimmed); ANSPRPER, TELEFON and PLZ as
// stored.
void fillSubcontractorRow(BufferServer& rows, BufferServer& sub, double baustNr, double posNr,
                          const std::string& spr);

// The position after the highest POSNR of the plan's rows on a server of a plan-row table
// (its order "BaustNr" is set and the rows are found by Str(BAUSTNR, 10)); 1 for a plan
// without rows.
double nextPlanPosition(BufferServer& rows, double baustNr);

// The person numbers (texts) of a group's INHALT ("|"-separated) that a plan still needs: for
// each POSPERS row of the plan on planRows, the first text equal to its PERSONENNR without
// blanks is dropped; the others stay in their order, duplicates included.
std::vector<std::string> groupPersonsToAdd(const std::string& inhalt, BufferServer& planRows,
                                           double baustNr);

// The function texts (VERSCH rows of TYP "FUNK") in the language column "Beschr" + spr,
// trimmed, empty ones included, sorted ascending.
std::vector<std::string> functionTexts(BufferServer& versch, const std::string& spr);

}  // namespace kb::data
