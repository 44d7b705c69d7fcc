/*
 * Builds popup menus on QMenu and matches key events against accelerator tables. A menu keeps its
 * entries in items_ and its command labels apart in labels_, joined only by the id. A click runs
 * trigger(), which looks up the command symbol and hands it to the owner window. Lookups by id
 * search a menu and then its sub-menus, and the owner window is passed down the same tree.
 */
#include "platform/gui/Menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "platform/gui/Window.h"

namespace kb::gui {

KB_DEFINE_CLASS(Menu, core::Object)
KB_DEFINE_CLASS(Accelerator, core::Object)

Menu::Menu() : menu_(new QMenu()) {}

Menu::~Menu() {
    // The menu may go while its popup handles the click that chose a command (the program's
    // end): the popup goes once that event is over.
    if (!menu_) return;
    menu_->hide();
    // Nothing reaches this object from the popup any more.
    for (QAction* a : menu_->actions()) QObject::disconnect(a, nullptr, menu_, nullptr);
    // deleteLater() needs the application's event loop, so without an application object the popup
    // is deleted at once.
    if (QCoreApplication::instance())
        menu_->deleteLater();
    else
        delete menu_;
}

// A second label for an id replaces the first, so labels_ holds at most one entry per id.
void Menu::registerItem(int id, const HyperLabel& label) {
    for (auto& [i, l] : labels_)
        if (i == id) {
            l = label;
            return;
        }
    labels_.emplace_back(id, label);
    if (QAction* a = findAction(id)) a->setToolTip(QString::fromStdString(label.description));
}

void Menu::appendItem(int id, const std::string& caption) {
    if (id == -1) {
        appendSeparator();
        return;
    }
    QAction* a = menu_->addAction(QString::fromStdString(caption));
    a->setData(id);
    // menu_ is the connection's context object, which lets the destructor cut this lambda, and the
    // pointer it captures, by disconnecting from menu_.
    QObject::connect(a, &QAction::triggered, menu_, [this, id] { trigger(id); });
    items_.push_back(Item{id, caption, nullptr, a});
}

// Positions count separators too: with a sub-menu, a separator and another sub-menu, the last is
// position 2. A position out of range, or an entry that is no sub-menu, leaves no window list.
void Menu::setAutoUpdate(int position) {
    windowList_ = position >= 0 && position < static_cast<int>(items_.size())
                      ? items_[static_cast<size_t>(position)].sub.get()
                      : nullptr;
}

HyperLabel Menu::hyperLabel(int id) const {
    for (const auto& [i, l] : labels_)
        if (i == id) return l;
    for (const Item& i : items_)
        if (i.sub) {
            HyperLabel h = i.sub->hyperLabel(id);
            if (!h.name.empty()) return h;
        }
    return {};
}

void Menu::appendSeparator() {
    items_.push_back(Item{0, {}, nullptr, menu_->addSeparator()});
}

// QMenu does not take ownership of an added menu, so the shared pointer in items_ keeps the
// sub-menu alive. An owner set later reaches it through setOwnerWindow().
void Menu::appendSubMenu(std::shared_ptr<Menu> sub, const std::string& caption) {
    sub->qmenu()->setTitle(QString::fromStdString(caption));
    QAction* a = menu_->addMenu(sub->qmenu());
    if (owner_) sub->setOwnerWindow(owner_);
    items_.push_back(Item{0, caption, std::move(sub), a});
}

// Searches depth first in entry order, so with duplicate ids only the first item is enabled,
// disabled or tested. Id 0 marks separators and sub-menus and is never found.
const Menu::Item* Menu::findItem(int id) const {
    for (const Item& i : items_) {
        if (i.id == id && id != 0) return &i;
        if (i.sub)
            if (const Item* f = i.sub->findItem(id)) return f;
    }
    return nullptr;
}

QAction* Menu::findAction(int id) const {
    const Item* i = findItem(id);
    return i ? i->action : nullptr;
}

void Menu::enableItem(int id) {
    if (QAction* a = findAction(id)) a->setEnabled(true);
}
void Menu::disableItem(int id) {
    if (QAction* a = findAction(id)) a->setEnabled(false);
}
bool Menu::isItemEnabled(int id) const {
    QAction* a = findAction(id);
    return a && a->isEnabled();
}
bool Menu::hasItem(int id) const {
    return findItem(id) != nullptr;
}

// The menu's own label wins over those of its sub-menus; an empty name from one sub-menu lets the
// search go on to the next.
core::Symbol Menu::command(int id) const {
    for (const auto& [i, l] : labels_)
        if (i == id) return l.name;
    for (const Item& i : items_)
        if (i.sub) {
            core::Symbol s = i.sub->command(id);
            if (!s.empty()) return s;
        }
    return {};
}

// An id counts only when its item and its label are in the same menu.
int Menu::menuGetId(const core::Symbol& cmd) const {
    for (const Item& i : items_) {
        if (i.id != 0) {
            for (const auto& [id, l] : labels_)
                if (id == i.id && l.name == cmd) return id;
        }
        if (i.sub)
            if (int id = i.sub->menuGetId(cmd)) return id;
    }
    return 0;
}

// Answers false without dispatching when the item is absent or disabled, no owner is set or no
// command is known. A click in a sub-menu calls that sub-menu's trigger(), so the label must be
// registered there or below it, not just in the parent.
bool Menu::trigger(int id) {
    if (!isItemEnabled(id) || !owner_) return false;
    core::Symbol cmd = command(id);
    if (cmd.empty()) return false;
    return owner_->dispatchCommand(cmd);
}

void Menu::setOwnerWindow(Window* w) {
    owner_ = w;
    for (Item& i : items_)
        if (i.sub) i.sub->setOwnerWindow(w);
}

// Modifiers must agree exactly: an entry with FCONTROL alone does not match Ctrl+Shift with the
// same key. The first matching entry wins.
int Accelerator::match(const KeyEvent& e) const {
    for (const AcceleratorKey& k : keys_) {
        if (k.vk != e.vk) continue;
        if (((k.flags & FSHIFT) != 0) != e.modifiers.shift) continue;
        if (((k.flags & FCONTROL) != 0) != e.modifiers.control) continue;
        if (((k.flags & FALT) != 0) != e.modifiers.alt) continue;
        return k.command;
    }
    return 0;
}

// FCONTROL with VK_F1 + 4 gives "Ctrl+F5"; a key without a name here appears as "#" and its code.
std::string Accelerator::keyText(const AcceleratorKey& k) {
    std::string t;
    if (k.flags & FCONTROL) t += "Ctrl+";
    if (k.flags & FALT) t += "Alt+";
    if (k.flags & FSHIFT) t += "Shift+";
    if (k.vk >= VK_F1 && k.vk <= VK_F1 + 23)
        t += "F" + std::to_string(k.vk - VK_F1 + 1);
    else if ((k.vk >= 'A' && k.vk <= 'Z') || (k.vk >= '0' && k.vk <= '9'))
        t += static_cast<char>(k.vk);
    else if (k.vk == VK_DELETE)
        t += "Del";
    else if (k.vk == VK_INSERT)
        t += "Ins";
    else if (k.vk == VK_RETURN)
        t += "Enter";
    else if (k.vk == VK_ESCAPE)
        t += "Esc";
    else
        t += "#" + std::to_string(k.vk);
    return t;
}

}  // namespace kb::gui
