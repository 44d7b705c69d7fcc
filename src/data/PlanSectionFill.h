#pragma once
// What the work-section row dialog reads from the catalogues and writes into a work section:
// the machine list of a row (MASCHINENM, machine numbers joined by "|"), the hazards of the
// catalogue GEFAHR offered to a plan, and the join of a catalogue text with the text of an
// edit. Nothing here shows a window; the servers are the caller's.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace kb::data {

class BufferServer;
class Pos;

// The numbers of a machine list: split at "|", each part's numeric value (VAL of the part
// without trailing blanks), in the stored order; an empty list has none.
std::vector<double> machineNumbers(const std::string& list);
// The stored form: the numbers as decimal digits without blanks, joined by "|".
std::string machineList(const std::vector<double>& numbers);

// A hazard of the catalogue as the row dialog offers it: the assignment text as stored, the
// description with every CR LF as one blank, the record number.
struct HazardEntry {
    std::string zuordnung;
    std::string beschr;
    uint32_t recNo = 0;
};
// The hazards whose trimmed FIRMKAT is empty or one of the plan's categories, in the language
// columns "Zuordnung" and "Beschr" + spr, sorted by the assignment text (equal ones keep the
// table's order).
std::vector<HazardEntry> hazardOffer(BufferServer& gefahr, Pos& plan, const std::string& spr);
// The entry of the hazard on which the GEFAHR server stands, in the language columns
// "Zuordnung" and "Beschr" + spr.
HazardEntry hazardEntry(BufferServer& gefahr, const std::string& spr);
// Sorts stably by the assignment text (CP1252 byte order): equal ones keep their order.
void sortHazards(std::vector<HazardEntry>& entries);

// A catalogue text joined to the text of an edit: at the front the added text, CR LF and the
// current text, else the current text, CR LF and the added one; both without leading and
// trailing blanks (line ends stay).
std::string joinHazardText(const std::string& current, const std::string& added, bool front);

// A catalogue text as the dates and hazards page puts it at the top of a row's text: "* " in
// front unless it starts with "*", then without blanks at both ends.
std::string starredLine(const std::string& text);

// The plan's work section with the highest position (rows on a POSARB server; its order
// becomes "BaustNr"): that position (0 without rows) and its dates and staff count (empty
// dates and 0 without rows).
struct LastSection {
    double posNr = 0;
    core::Value beginn;
    core::Value ende;
    double anzMa = 0;
};
LastSection lastSection(BufferServer& rows, double baustNr);

// A work section of the catalogue ARBAB as the choice offers it: the record number, the
// catalogue position, the trimmed name and the first line of the trimmed description in the
// plan's language. Offered: rows without FIRMKAT or of one of the plan's categories whose name
// or text is filled; read in order "ArbAb", sorted by position (equal ones keep that order).
struct SectionEntry {
    uint32_t recNo = 0;
    double posNr = 0;
    std::string name;
    std::string text;
};
std::vector<SectionEntry> sectionOffer(BufferServer& arbab, Pos& plan, const std::string& spr);

// Copies the catalogue row into the work section on which rows stands: ARBABNR, GEFDRITTE and
// the texts of the language spr as stored; the catalogue's machine list into MASCHINENM only
// when withMachines.
void copySection(BufferServer& rows, BufferServer& arbab, const std::string& spr,
                 bool withMachines);

// The members of a group's INHALT: the numeric values of its "|"-separated parts, in order,
// duplicates kept; none when the trimmed text is empty.
std::vector<double> groupMembers(const std::string& inhalt);

}  // namespace kb::data
