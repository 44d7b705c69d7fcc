#pragma once
// The machines of a machine list (a work section's MASCHINEN, a plan row's MASCHINENM: machine
// numbers joined by "|", see machineNumbers and machineList) as the windows show and offer
// them, read from the machine table MASCHGER. Each function opens its own shared, read-only
// MASCHGER in the order "MASCHGERNR" and closes it again; nothing here shows a window.

#include <optional>
#include <string>
#include <vector>

namespace kb::data {

// One machine of a list or an offer: its number, the trimmed group text, description and use.
struct MachineItem {
    double nr = 0;
    std::string gruppe;
    std::string beschr;
    std::string verwend;
    // In an offer: the machine is in the current list.
    bool ticked = false;
};

// Whether a machine list is shown as a list instead of the free text: only with document
// management and while the free text is empty (blanks, tabs and line breaks only).
bool machineListForm(bool documentManagement, const std::string& freeText);

// The machines that the list names, in its order: each number is sought as the key of
// "MASCHGERNR"; a number without a machine row is skipped. The description comes from the
// field beschrField (use is left empty). Nothing when MASCHGER does not open.
std::optional<std::vector<MachineItem>> listedMachines(const std::string& list,
                                                       const std::string& beschrField);

// The machines offered for a choice, in ascending number: every row, or with a category only
// the rows whose trimmed FIRMKAT is empty or equals the trimmed category; description and use
// from "BESCHR" and "VERWEND" + lang; ticked when the current list names the machine. Nothing
// when MASCHGER does not open.
std::optional<std::vector<MachineItem>> machineOffer(const std::optional<std::string>& category,
                                                     const std::string& list,
                                                     const std::string& lang);

}  // namespace kb::data
