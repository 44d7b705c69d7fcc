/*
 * Flattens menus into plain lists that tests can compare, and supplies the conditions that menus
 * read while being built.
 */
#include "MenuTestSupport.h"

namespace kb::shell::test {

std::vector<Entry> entries(const gui::Menu& m, const std::string& path) {
    std::vector<Entry> out;
    for (const gui::Menu::Item& i : m.items()) {
        if (i.sub) {
            out.push_back({path, "", i.caption, true});
            // The popup's own entry comes first, then its contents with the caption added to the
            // path, such as "&Datei/Hilfsmittel/".
            auto inner = entries(*i.sub, path + i.caption + "/");
            out.insert(out.end(), inner.begin(), inner.end());
        } else if (i.id == 0) {
            out.push_back({path, "-", "", true});
        } else {
            out.push_back({path, m.command(i.id).name(), i.caption, m.isItemEnabled(i.id)});
        }
    }
    return out;
}

gui::Menu* popup(const gui::Menu& m, const std::string& caption) {
    for (const gui::Menu::Item& i : m.items())
        if (i.sub && i.caption == caption) return i.sub.get();
    return nullptr;
}

std::vector<std::string> commands(const gui::Menu& m) {
    std::vector<std::string> out;
    for (const gui::Menu::Item& i : m.items())
        out.push_back(i.sub ? "[" + i.caption + "]" : i.id == 0 ? "-" : m.command(i.id).name());
    return out;
}

ScopedConditions::ScopedConditions(MenuConditions c) {
    // The lambda holds its own copy, so later changes to the caller's conditions have no effect.
    setMenuConditionsSource([c] { return c; });
}
ScopedConditions::~ScopedConditions() {
    // Clears the source without restoring an earlier one, so scopes must not overlap.
    setMenuConditionsSource({});
}

}  // namespace kb::shell::test
