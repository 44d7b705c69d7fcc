/*
 * Turns machine records into list-view rows, either for a plain list or for a modal choice with
 * check boxes, and turns the ticked rows back into machine numbers. Both directions meet in the
 * group column: machineRow stores the machine's number as the column's value behind the visible
 * group text, and tickedMachines reads it from the caller's own items, which the choice hands back
 * unchanged.
 */
#include "browse/MachineChoice.h"

#include "platform/core/StringTable.h"
#include "platform/core/Symbol.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {
const Symbol kGruppe("GRUPPE");
const Symbol kBeschr("BESCHR");
const Symbol kVerwend("VERWEND");
}  // namespace

gui::ListViewItem machineRow(const data::MachineItem& machine) {
    gui::ListViewItem item;
    item.setText(kGruppe, machine.gruppe);
    // Text and value of one column differ on purpose: two machines of the same group look alike
    // here and are told apart by the number alone.
    item.setValue(kGruppe, Value(machine.nr));
    item.setText(kBeschr, machine.beschr);
    return item;
}

void addMachineColumns(ui::EnhListView& list) {
    list.addCol(kGruppe, core::resString(1549, "Gruppe"), Value(10));
    list.addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(35));
}

void showMachines(ui::EnhListView& list, const std::vector<data::MachineItem>& machines) {
    list.deleteAll();
    for (const data::MachineItem& m : machines) list.addItem(machineRow(m));
}

std::shared_ptr<LvChoiceDialog> machineChoice(gui::Window* owner,
                                              const std::vector<data::MachineItem>& offer) {
    auto choice = gui::makeWindow<LvChoiceDialog>(owner, Value(true), Value(false), Value(false));
    choice->setCaption(core::resString(1550, "Maschinen und Geräte wählen"));
    choice->addCol(kGruppe, core::resString(1549, "Gruppe"), Value(10));
    choice->addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(35));
    choice->addCol(kVerwend, core::resString(1493, "Verwendung"), Value(35));
    for (const data::MachineItem& m : offer) {
        // The choice keeps shared items, so the plain row is copied into one; the usage text is
        // added here because the plain list has no such column.
        auto item = std::make_shared<gui::ListViewItem>(machineRow(m));
        item->setText(kVerwend, m.verwend);
        item->setChecked(m.ticked);
        choice->addItem(item);
    }
    return choice;
}

std::vector<double> tickedMachines(LvChoiceDialog& choice) {
    std::vector<double> numbers;
    for (const LvItemPtr& item : choice.tickedItems()) {
        // A null item yields NIL, which the number test drops, so the result can be shorter than
        // the ticked list.
        const Value n = item ? item->getValue(kGruppe) : Value();
        if (n.isNumber()) numbers.push_back(n.asNumber());
    }
    return numbers;
}

}  // namespace kb::browse
