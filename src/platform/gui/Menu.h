#pragma once
// Menus built at run time: items with command ids and hyper labels (whose name symbol is the
// command), captions with "&" mnemonics and "\t" key texts, separators, sub-menus, and a popup
// that lists the open child windows of a shell. Choosing an item sends its command symbol to
// the window the menu belongs to (Window::dispatchCommand), which hands it on to its owner
// when it does not answer it.
//
// Accelerator tables come from key records {flags, virtual key, command id} with the Windows
// flags FVIRTKEY, FSHIFT, FCONTROL, FALT.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/gui/Events.h"
#include "platform/gui/GuiTypes.h"

class QMenu;
class QAction;

namespace kb::gui {

class Window;

class Menu : public core::Object {
    KB_OBJECT(Menu)
  public:
    Menu();
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Gives an id its hyper label (the command symbol is its name).
    void registerItem(int id, const HyperLabel& label);
    void registerItem(int id, const core::Symbol& command) {
        registerItem(id, HyperLabel{command, {}, {}, {}});
    }
    // Appends an item; the caption may hold "&" (mnemonic) and "\t" followed by the key text.
    // The id -1 appends a separator.
    virtual void appendItem(int id, const std::string& caption);
    void appendSeparator();
    virtual void appendSubMenu(std::shared_ptr<Menu> sub, const std::string& caption);
    void enableItem(int id);
    virtual void disableItem(int id);
    bool isItemEnabled(int id) const;
    bool hasItem(int id) const;
    // The command symbol of an item (empty when it has none).
    core::Symbol command(int id) const;
    // The id of the first item, depth first, whose hyper label's name is the symbol; 0 when
    // none.
    int menuGetId(const core::Symbol& command) const;
    // Makes a sub-menu list the open child windows of the shell that shows this menu: by the
    // sub-menu, or by the zero-based position of its entry.
    void setAutoUpdate(const Menu* windowListPopup) { windowList_ = windowListPopup; }
    virtual void setAutoUpdate(int position);
    const Menu* windowListPopup() const { return windowList_; }
    // The hyper label registered for an id (an empty one when none is).
    HyperLabel hyperLabel(int id) const;

    // Chooses an item as the user would.
    bool trigger(int id);
    void setOwnerWindow(Window* w);
    Window* ownerWindow() const { return owner_; }
    QMenu* qmenu() const { return menu_; }

    // The items, for a menu bar that shows them.
    struct Item {
        int id = 0;  // 0 for separators and sub-menus
        std::string caption;
        std::shared_ptr<Menu> sub;
        QAction* action = nullptr;
    };
    const std::vector<Item>& items() const { return items_; }

  private:
    QAction* findAction(int id) const;
    const Item* findItem(int id) const;
    QMenu* menu_;
    std::vector<Item> items_;
    std::vector<std::pair<int, HyperLabel>> labels_;
    Window* owner_ = nullptr;
    const Menu* windowList_ = nullptr;
};

struct AcceleratorKey {
    int flags = FVIRTKEY;
    int vk = 0;
    int command = 0;
};

class Accelerator : public core::Object {
    KB_OBJECT(Accelerator)
  public:
    Accelerator() = default;
    explicit Accelerator(std::vector<AcceleratorKey> keys) : keys_(std::move(keys)) {}
    void add(const AcceleratorKey& k) { keys_.push_back(k); }
    void setKeys(std::vector<AcceleratorKey> keys) { keys_ = std::move(keys); }
    const std::vector<AcceleratorKey>& keys() const { return keys_; }
    // The command id of a key event, 0 when none matches.
    int match(const KeyEvent& e) const;
    // The key text for a menu caption ("Ctrl+F5").
    static std::string keyText(const AcceleratorKey& k);

  private:
    std::vector<AcceleratorKey> keys_;
};

}  // namespace kb::gui
