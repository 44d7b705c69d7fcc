#pragma once
// Menus built at run time. Every menu bar, popup and context menu of the program is a DynMenu
// filled in its subclass's constructor: an item gets its command number from the program-wide
// menu counter (getNextMenuId), a hyper label named by its command symbol (the name by which
// the chosen item reaches a method or a class), the pair {number, symbol} and, when it has a
// key, a key record. Appending a sub-menu copies the sub-menu's pairs and key records into this
// menu once, at that moment; so a bar holds those of every level.
//
// activateAcceleratorKeys(window) builds an accelerator table from the key records held at
// that moment and attaches it to the window; disableItem drops the item's first key record,
// so a table built afterwards lacks the key while one built before keeps it.
//
// An entry whose caption contains "FENSTER" or "WINDOW" (any case) becomes the popup that
// lists the open child windows (the last such entry counts).
//
// Captions: the library's standard popups read theirs from the menu text module
// (menuResString), the module of the library's texts, and the program's popups theirs through
// core::resString: both follow the Italian module when it is loaded, so an Italian user meets
// no German item in the bar's popups.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/StringTable.h"
#include "platform/gui/Menu.h"
#include "ui/framework/DynMenuAccelerator.h"
#include "ui/framework/DynMenuAcceleratorKeys.h"

namespace kb::ui {

inline constexpr uint32_t kFirstMenuId = 5100;
inline constexpr uint32_t kLastMenuId = 25500;

// GETNEXTMENUID: the counter plus one, back to 5100 after 25500. The counter holds 5100 when
// the program starts; nothing else changes it.
int getNextMenuId();
// For tests: the counter's value now, and setting it.
uint32_t menuIdCounter();
void setMenuIdCounter(uint32_t value);

// CHECKMENULANGHANDLE: the menu text module (the library texts' module) becomes the program's
// own German table when no module is set.
void checkMenuLangHandle();
// The menu text module.
const std::shared_ptr<const core::StringModule>& menuTextModule();
// A caption of the library's standard popups: the menu text module's text, else the default.
std::string menuResString(int id, std::string_view defaultText);

class DynMenu : public gui::Menu {
    KB_OBJECT(DynMenu)
  public:
    DynMenu();
    explicit DynMenu(core::Args) : DynMenu() {}

    // ADDITEM: an empty description becomes the caption without "&"; vk 0 adds no key.
    void addItem(const core::Symbol& command, const std::string& caption,
                 const std::string& description = {}, int vk = 0, bool shift = false,
                 bool ctrl = false, bool alt = false);
    // APPENDITEM: -1 a separator, a command number an item, a menu a popup.
    void appendItem(int item, const std::string& caption = {}) override;
    void appendItem(std::shared_ptr<gui::Menu> sub, const std::string& caption) {
        appendSubMenu(std::move(sub), caption);
    }
    // A popup: its pairs and key records are copied into this menu.
    void appendSubMenu(std::shared_ptr<gui::Menu> sub, const std::string& caption) override;
    // By name: the item as a number or a menu object, the caption when it is a text.
    core::Value appendItemValue(const core::Value& item, const core::Value& caption);
    const std::vector<std::pair<int, core::Symbol>>& addMethodId(int command,
                                                                 const core::Symbol& symbol);
    const std::vector<MenuKeyRecord>& addAcceleratorKey(int vk, int command, bool shift, bool ctrl,
                                                        bool alt);
    // DISABLEITEM: a number drops the first key record of that command, then greys the item.
    void disableItem(int command) override;
    void disableItemValue(const core::Value& command);
    // ACTIVATEACCELERATORKEYS: a new accelerator from the key records, the menu's from now on;
    // attached to the argument when it is a window.
    std::shared_ptr<DynMenuAccelerator> activateAcceleratorKeys(const core::Value& window);
    std::shared_ptr<DynMenuAccelerator> activateAcceleratorKeys(gui::Window* window);
    int getIdByMethod(const core::Symbol& command) const;
    core::Symbol getMethodById(int command) const;
    void extraMenuItems(const core::Value&) {}

    const std::vector<MenuKeyRecord>& acceleratorKeys() const { return keys_; }
    const std::vector<std::pair<int, core::Symbol>>& methodIds() const { return methodIds_; }
    size_t entryCount() const { return entries_; }
    // The position given to the window-list popup last (-1 when none).
    int autoUpdatePosition() const { return autoUpdate_; }
    using gui::Menu::setAutoUpdate;
    void setAutoUpdate(int position) override;
    const std::shared_ptr<DynMenuAccelerator>& accelerator() const { return accelerator_; }

  private:
    // The window-list rule for an entry about to take the next position.
    bool namesWindowList(const std::string& caption) const;

    size_t entries_ = 0;
    std::vector<MenuKeyRecord> keys_;
    std::vector<std::pair<int, core::Symbol>> methodIds_;
    std::shared_ptr<DynMenuAccelerator> accelerator_;
    int autoUpdate_ = -1;
};

}  // namespace kb::ui
