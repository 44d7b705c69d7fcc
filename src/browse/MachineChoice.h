#pragma once
// The choice of machines that a work section of the catalogue and a work section of a plan
// both offer: several machines ticked in a list-view choice over an offer of the machine table;
// and the list in which both show a work section's machines.

#include <memory>
#include <vector>

#include "browse/LvChoiceDialog.h"
#include "data/MachineLists.h"

namespace kb::browse {

// "Maschinen und Geräte wählen" with the columns Gruppe, Beschreibung and Verwendung, one item
// per machine of the offer (its number the value of the group column), ticked as the offer
// says; made, not shown.
std::shared_ptr<LvChoiceDialog> machineChoice(gui::Window* owner,
                                              const std::vector<data::MachineItem>& offer);

// A machine as a row of a machine list: its group (with the machine's number as the group
// column's value) and its description, in the columns GRUPPE and BESCHR.
gui::ListViewItem machineRow(const data::MachineItem& machine);
// The list's columns Gruppe and Beschreibung.
void addMachineColumns(ui::EnhListView& list);
// The list's rows replaced by one row per machine.
void showMachines(ui::EnhListView& list, const std::vector<data::MachineItem>& machines);

// The numbers of the machines ticked in a machine choice, in list order.
std::vector<double> tickedMachines(LvChoiceDialog& choice);

}  // namespace kb::browse
