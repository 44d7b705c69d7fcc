#pragma once
// The key records of a menu turned into an accelerator table: one record per key, with the
// Windows flag byte (FVIRTKEY always, FSHIFT, FCONTROL, FALT), the virtual key and the command
// number as 16-bit values. There is no fixed capacity: every record added is kept.
//
// getAcceleratorHandle() builds a new table from the records each time it is asked (none when
// there is no record, as the platform gives no table for an empty block) and keeps the last.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace kb::ui {

// One key record of a menu: {virtual key, command number, Shift, Ctrl, Alt}.
struct MenuKeyRecord {
    int vk = 0;
    int command = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const MenuKeyRecord&) const = default;
};

// One record of a built table.
struct AccelRecord {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
    bool operator==(const AccelRecord&) const = default;
};

// A built accelerator table (the platform's table handle); null stands for no table.
using AcceleratorTable = std::shared_ptr<const std::vector<AccelRecord>>;

class DynMenuAcceleratorKeys : public core::Object {
    KB_OBJECT(DynMenuAcceleratorKeys)
  public:
    explicit DynMenuAcceleratorKeys(const std::vector<MenuKeyRecord>& keys = {});

    void addAccelerator(int vk, int command, bool shift, bool ctrl, bool alt);
    const std::vector<AccelRecord>& records() const { return records_; }
    size_t count() const { return records_.size(); }
    // GETACCELERATORHANDLE: a new table of the records, kept as the last one built.
    AcceleratorTable getAcceleratorHandle();
    const AcceleratorTable& lastTable() const { return table_; }
    void destroy() override;

  private:
    std::vector<AccelRecord> records_;
    AcceleratorTable table_;
};

}  // namespace kb::ui
