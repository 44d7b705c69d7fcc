/*
 * Builds menus whose items carry a command symbol and, if wanted, an accelerator key. addItem
 * draws an id from a counter shared by all menus, appends the item and records its symbol and key;
 * appendSubMenu copies the records of a submenu into its parent, so the top menu can resolve every
 * id gathered that way. activateAcceleratorKeys turns the collected keys into an accelerator, so
 * it belongs after the menu is complete.
 */
#include "ui/framework/DynMenu.h"

#include <algorithm>

#include "platform/core/Symbol.h"
#include "platform/gui/Window.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS(
    DynMenu, gui::Menu, KB_METHOD(DynMenu, addItem, std::string(), 0, false, false, false),
    KB_METHOD_AS(DynMenu, "APPENDITEM", appendItemValue),
    KB_METHOD_FN(DynMenu, "ADDMETHODID",
                 [](DynMenu& m, int id, const core::Symbol& s) { m.addMethodId(id, s); }),
    KB_METHOD_FN(DynMenu, "ADDACCELERATORKEY",
                 [](DynMenu& m, int vk, int id, bool shift, bool ctrl, bool alt) {
                     m.addAcceleratorKey(vk, id, shift, ctrl, alt);
                 }),
    KB_METHOD_AS(DynMenu, "DISABLEITEM", disableItemValue),
    KB_METHOD_FN(DynMenu, "ACTIVATEACCELERATORKEYS",
                 [](DynMenu& m, const Value& w) { return m.activateAcceleratorKeys(w); }),
    KB_METHOD(DynMenu, getIdByMethod), KB_METHOD(DynMenu, getMethodById),
    KB_METHOD(DynMenu, extraMenuItems))

namespace {
uint32_t counter = kFirstMenuId;
}  // namespace

int getNextMenuId() {
    // Counting comes before the range check: the first id given out is kFirstMenuId + 1, and
    // kFirstMenuId itself appears only after a wrap. From then on ids repeat.
    ++counter;
    if (counter > kLastMenuId) counter = kFirstMenuId;
    return static_cast<int>(counter);
}

uint32_t menuIdCounter() {
    return counter;
}
// The value is taken unchecked; the next id is one above it, or kFirstMenuId if that passes the
// last.
void setMenuIdCounter(uint32_t value) {
    counter = value;
}

// German is only the fallback: a module that is already set stays.
void checkMenuLangHandle() {
    core::StringTable& table = core::stringTable();
    if (!table.libraryModule()) table.setLibraryModule(core::germanModule());
}

const std::shared_ptr<const core::StringModule>& menuTextModule() {
    return core::stringTable().libraryModule();
}

std::string menuResString(int id, std::string_view defaultText) {
    return core::resString(id, defaultText);
}

DynMenu::DynMenu() {
    checkMenuLangHandle();
}

void DynMenu::addItem(const core::Symbol& command, const std::string& caption,
                      const std::string& description, int vk, bool shift, bool ctrl, bool alt) {
    // An empty description is filled from the caption without its "&" marks: "&Datei" gives
    // "Datei".
    std::string desc = description;
    if (desc.empty())
        std::remove_copy(caption.begin(), caption.end(), std::back_inserter(desc), '&');
    const int id = getNextMenuId();
    registerItem(id, gui::HyperLabel{command, {}, desc, {}});
    appendItem(id, caption);
    addMethodId(id, command);
    // A vk of 0 means the item has no key.
    if (vk != 0) addAcceleratorKey(vk, id, shift, ctrl, alt);
}

// The word may stand anywhere in the caption and in any case, so "&Fenster" and "New window" both
// match.
bool DynMenu::namesWindowList(const std::string& caption) const {
    const std::string upper = core::asciiUpper(caption);
    return upper.find("FENSTER") != std::string::npos || upper.find("WINDOW") != std::string::npos;
}

void DynMenu::appendItem(int item, const std::string& caption) {
    // The count before the increment is the new entry's position, starting at 0. Each appended
    // entry has to be counted, those with item -1 too, or later positions would point at the wrong
    // entry.
    const int position = static_cast<int>(entries_);
    const bool windowList = item != -1 && namesWindowList(caption);
    ++entries_;
    gui::Menu::appendItem(item, caption);
    // The position resolves to the entry that stands there, so it is given after the append.
    if (windowList) setAutoUpdate(position);
}

// A null submenu is ignored and not counted.
void DynMenu::appendSubMenu(std::shared_ptr<gui::Menu> sub, const std::string& caption) {
    if (!sub) return;
    const int position = static_cast<int>(entries_);
    const bool windowList = namesWindowList(caption);
    ++entries_;
    if (auto* dyn = dynamic_cast<DynMenu*>(sub.get())) {
        // The records are copied now, so a submenu must be filled before it is attached; what is
        // added to it later does not reach this menu. Nested submenus work from the inside out,
        // each handing up what it has already gathered.
        for (const auto& [id, symbol] : dyn->methodIds()) addMethodId(id, symbol);
        for (const MenuKeyRecord& k : dyn->acceleratorKeys())
            addAcceleratorKey(k.vk, k.command, k.shift, k.ctrl, k.alt);
    }
    gui::Menu::appendSubMenu(std::move(sub), caption);
    if (windowList) setAutoUpdate(position);
}

// Sorts the argument by type: an object is appended as a menu, a number as an item. Anything else
// adds nothing, and the result is TRUE in each case.
Value DynMenu::appendItemValue(const Value& item, const Value& caption) {
    const std::string text = caption.isString() ? caption.asString() : std::string();
    if (item.isObject()) {
        appendItem(std::dynamic_pointer_cast<gui::Menu>(item.asObject()), text);
    } else if (item.isNumber()) {
        if (!caption.isString() && item.asNumber() != -1) {
            // A caption that is no text takes part in no window-list test.
            ++entries_;
            gui::Menu::appendItem(static_cast<int>(item.asNumber()), text);
        } else {
            appendItem(static_cast<int>(item.asNumber()), text);
        }
    }
    return Value(true);
}

const std::vector<std::pair<int, core::Symbol>>& DynMenu::addMethodId(int command,
                                                                      const core::Symbol& symbol) {
    methodIds_.emplace_back(command, symbol);
    return methodIds_;
}

// The key is only recorded here and takes effect through activateAcceleratorKeys.
const std::vector<MenuKeyRecord>& DynMenu::addAcceleratorKey(int vk, int command, bool shift,
                                                             bool ctrl, bool alt) {
    keys_.push_back(MenuKeyRecord{vk, command, shift, ctrl, alt});
    return keys_;
}

// Drops the command's first key record before the item is disabled, so a table built afterwards no
// longer contains that key.
void DynMenu::disableItem(int command) {
    auto it = std::find_if(keys_.begin(), keys_.end(),
                           [command](const MenuKeyRecord& k) { return k.command == command; });
    if (it != keys_.end()) keys_.erase(it);
    gui::Menu::disableItem(command);
}

void DynMenu::disableItemValue(const Value& command) {
    if (command.isNumber()) disableItem(static_cast<int>(command.asNumber()));
}

// An argument that is no window becomes null: the accelerator is still built and returned, but
// attached to nothing.
std::shared_ptr<DynMenuAccelerator> DynMenu::activateAcceleratorKeys(const Value& window) {
    gui::Window* w =
        window.isObject() ? dynamic_cast<gui::Window*>(window.asObject().get()) : nullptr;
    return activateAcceleratorKeys(w);
}

std::shared_ptr<DynMenuAccelerator> DynMenu::activateAcceleratorKeys(gui::Window* window) {
    DynMenuAcceleratorKeys keys(keys_);
    // The accelerator takes its resource id from the same counter as the items, so activating uses
    // up one menu id.
    const int resource = getNextMenuId();
    accelerator_ = std::make_shared<DynMenuAccelerator>(resource, keys.getAcceleratorHandle());
    if (window) window->setAccelerator(accelerator_);
    return accelerator_;
}

// If several items share the command, the one recorded first is returned; 0 means the command is
// unknown.
int DynMenu::getIdByMethod(const core::Symbol& command) const {
    for (const auto& [id, symbol] : methodIds_)
        if (symbol == command) return id;
    return 0;
}

// The reverse lookup; an unknown id gives the empty symbol.
core::Symbol DynMenu::getMethodById(int command) const {
    for (const auto& [id, symbol] : methodIds_)
        if (id == command) return symbol;
    return {};
}

void DynMenu::setAutoUpdate(int position) {
    // Only one position is kept here, so a later window-list entry replaces an earlier one.
    autoUpdate_ = position;
    gui::Menu::setAutoUpdate(position);
}

}  // namespace kb::ui
