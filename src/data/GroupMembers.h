#pragma once
// The member lists of the work-section groups (ARBABGR) and person groups (PERSONGR), built
// without windows. A group's INHALT holds its members' numbers (ARBABNR or PERSONENNR) in
// decimal digits joined by "|" (12|7|305), in the order of the choice list when they were last
// chosen; groupMembers (PlanSectionFill.h) reads it and machineList writes it.
//
// Each function opens its own shared read-only instance of the catalogue it reads and closes
// it before it returns; a catalogue that does not open gives an empty list (its open has said
// why).

#include <cstdint>
#include <string>
#include <vector>

namespace kb::data {

// A member that still exists: its record number in its table and the text the group's list
// shows.
struct GroupMember {
    uint32_t recNo = 0;
    std::string text;
};

// The work sections of INHALT that ARBAB still has (sought by ARBABNR, the found row's number
// equal to the piece's), in INHALT's order, with the trimmed name field (ARBABD, ARBABI,
// ARBABE); other pieces are left out.
std::vector<GroupMember> workSectionMembers(const std::string& inhalt,
                                            const std::string& nameField);
// The persons of INHALT that PERSONEN still has, with their trimmed PNAME.
std::vector<GroupMember> personMembers(const std::string& inhalt);

// A row that the member choice offers: the member's number, the texts of the columns and
// whether it comes ticked (its number is in INHALT).
struct GroupOffer {
    double number = 0;
    std::string position;
    std::string name;
    bool ticked = false;
};

// The work sections without category or of exactly that category (both trimmed, compared
// with case), in category-then-position order: the position as its field picture shows it,
// the trimmed name field.
std::vector<GroupOffer> workSectionOffer(const std::string& category, const std::string& inhalt,
                                         const std::string& nameField);
// The persons of no firm (0) or of that firm, in name order, with PNAME as stored.
std::vector<GroupOffer> personOffer(double firm, const std::string& inhalt);

}  // namespace kb::data
