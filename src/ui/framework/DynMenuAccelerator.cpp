/*
 * Keeps the menu's built key table and mirrors it into the base accelerator's key list, so both
 * are replaced together and cleared together.
 */
#include "ui/framework/DynMenuAccelerator.h"

namespace kb::ui {

KB_DEFINE_CLASS(DynMenuAccelerator, gui::Accelerator)

DynMenuAccelerator::DynMenuAccelerator(int resourceId, AcceleratorTable table)
    : resourceId_(resourceId) {
    attach(std::move(table));
}

const AcceleratorTable& DynMenuAccelerator::attach(AcceleratorTable table) {
    // A null table changes nothing: the table and keys already held stay.
    if (table) {
        table_ = std::move(table);
        std::vector<gui::AcceleratorKey> keys;
        keys.reserve(table_->size());
        for (const AccelRecord& r : *table_) keys.push_back({r.flags, r.key, r.command});
        setKeys(std::move(keys));
    }
    return table_;
}

void DynMenuAccelerator::destroy() {
    table_.reset();
    setKeys({});
    gui::Accelerator::destroy();
}

}  // namespace kb::ui
