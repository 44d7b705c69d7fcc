#pragma once
// The menu tests' view of a menu: its entries flattened with their commands, captions and
// states, and the conditions the bar reads, set for one test.

#include <string>
#include <vector>

#include "shell/Menu.h"

namespace kb::shell::test {

struct Entry {
    std::string path;     // popup captions down to the entry, joined by "/"
    std::string command;  // "-" for a separator, "" for a popup
    std::string caption;
    bool enabled = true;
};

// Every entry of the menu, depth first.
std::vector<Entry> entries(const gui::Menu& m, const std::string& path = {});
// The sub-menu with that caption among the menu's own entries, or null.
gui::Menu* popup(const gui::Menu& m, const std::string& caption);
// The commands of one popup's own entries, in order ("-" for separators).
std::vector<std::string> commands(const gui::Menu& m);

// The conditions of every menu built in the scope.
class ScopedConditions {
  public:
    explicit ScopedConditions(MenuConditions c);
    ~ScopedConditions();
    ScopedConditions(const ScopedConditions&) = delete;
    ScopedConditions& operator=(const ScopedConditions&) = delete;
};

}  // namespace kb::shell::test
