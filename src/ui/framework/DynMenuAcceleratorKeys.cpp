/*
 * Codes a menu's keys as flagged 16-bit records and, on request, copies them into an immutable
 * table shared with whoever asked.
 */
#include "ui/framework/DynMenuAcceleratorKeys.h"

#include "platform/gui/GuiTypes.h"

namespace kb::ui {

KB_DEFINE_CLASS(DynMenuAcceleratorKeys, core::Object,
                KB_METHOD(DynMenuAcceleratorKeys, addAccelerator),
                KB_METHOD(DynMenuAcceleratorKeys, count))

DynMenuAcceleratorKeys::DynMenuAcceleratorKeys(const std::vector<MenuKeyRecord>& keys) {
    for (const MenuKeyRecord& k : keys) addAccelerator(k.vk, k.command, k.shift, k.ctrl, k.alt);
}

void DynMenuAcceleratorKeys::addAccelerator(int vk, int command, bool shift, bool ctrl, bool alt) {
    AccelRecord r;
    r.flags = gui::FVIRTKEY;
    r.key = static_cast<uint16_t>(vk);
    // Only the low 16 bits are kept; the menu counter's numbers end at 25500 and fit.
    r.command = static_cast<uint16_t>(command);
    if (shift) r.flags |= gui::FSHIFT;
    if (alt) r.flags |= gui::FALT;
    if (ctrl) r.flags |= gui::FCONTROL;
    records_.push_back(r);
}

AcceleratorTable DynMenuAcceleratorKeys::getAcceleratorHandle() {
    // The table is a copy, so a record added later leaves it as it is and appears in the next one
    // built.
    table_ =
        records_.empty() ? nullptr : std::make_shared<const std::vector<AccelRecord>>(records_);
    return table_;
}

void DynMenuAcceleratorKeys::destroy() {
    table_.reset();
    core::Object::destroy();
}

}  // namespace kb::ui
