/*
 * Keeps key bindings as a plain list of code and binding pairs searched from the front, and runs a
 * found binding as a native handler or, failing that, as a block.
 */
#include "platform/gui/KeyTable.h"

#include <algorithm>

#include "platform/gui/Control.h"

namespace kb::gui {

void KeyTable::set(int vk, KeyBinding binding) {
    if (!binding) {
        remove(vk);
        return;
    }
    auto it =
        std::find_if(pairs_.begin(), pairs_.end(), [vk](const auto& p) { return p.first == vk; });
    if (it != pairs_.end())
        it->second = std::move(binding);
    else
        pairs_.emplace_back(vk, std::move(binding));
}

// Does not look for an existing pair, so a code may occur twice; find answers with the earlier one
// until remove, which erases one pair at a time, uncovers the later.
void KeyTable::append(int vk, KeyBinding binding) {
    if (!binding) {
        remove(vk);
        return;
    }
    pairs_.emplace_back(vk, std::move(binding));
}

bool KeyTable::remove(int vk) {
    auto it =
        std::find_if(pairs_.begin(), pairs_.end(), [vk](const auto& p) { return p.first == vk; });
    if (it == pairs_.end()) return false;
    pairs_.erase(it);
    return true;
}

KeyBinding KeyTable::find(int vk) const {
    for (const auto& [key, binding] : pairs_)
        if (key == vk) return binding;
    return {};
}

bool runKeyBinding(const KeyBinding& binding, Control* control) {
    if (!binding) return false;
    if (binding.handler) {
        binding.handler(control);
    } else if (binding.block.isBlock()) {
        // A null control, or one not held by a shared_ptr, reaches the block as a default
        // core::Value.
        core::ObjectPtr self = control ? control->weak_from_this().lock() : nullptr;
        core::Value arg = self ? core::Value(self) : core::Value();
        binding.block.asBlock()->eval(core::Args(&arg, 1));
    }
    return true;
}

}  // namespace kb::gui
