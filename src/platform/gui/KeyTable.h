#pragma once
// A key binding table: {virtual-key code, binding} pairs in the order they were bound. set()
// keeps one pair per key (a second binding replaces the first); append() keeps every pair, so
// that the first binding of a key stays in force until it is removed. An empty binding removes
// the first pair of its key. find() answers the first pair of a key.

#include <utility>
#include <vector>

#include "platform/gui/Window.h"

namespace kb::gui {

class Control;

class KeyTable {
  public:
    // Replaces the binding of a bound key, else appends; an empty binding removes the key.
    void set(int vk, KeyBinding binding);
    // Appends a pair even when the key is bound; an empty binding removes the first pair.
    void append(int vk, KeyBinding binding);
    // Removes the first pair of the key; false when there was none.
    bool remove(int vk);
    // The binding of the first pair of the key (empty when there is none).
    KeyBinding find(int vk) const;
    bool empty() const { return pairs_.empty(); }
    size_t size() const { return pairs_.size(); }
    const std::vector<std::pair<int, KeyBinding>>& pairs() const { return pairs_; }
    void clear() { pairs_.clear(); }

  private:
    std::vector<std::pair<int, KeyBinding>> pairs_;
};

// Runs a binding: its C++ handler, or its code block evaluated with the control (NIL when
// null). False when the binding is empty.
bool runKeyBinding(const KeyBinding& binding, Control* control);

}  // namespace kb::gui
