#pragma once
// The program's menu bar and its popups, all run-time menus (ui::DynMenu) filled in their
// constructors. Every window that shows a menu builds its own copy: the main window
// EmptyShellMenu, a list window BrowseMenu, an edit window EditMenu. The full bar is MainMenu;
// each variant greys what does not apply to its window (its commands' first key records go
// with them).
//
// The bar activates its keys (F2 EDITRECORD, Alt+Insert ADDRECORD) on its owner window before
// the variant greys anything, so the main window keeps both while their items are grey; a data
// window that receives the menu activates them again, without the greyed ones.
//
// The conditions (program type, switches, a start from the development environment) are read
// once, when a popup is built, through menuConditions(); tests replace the source.
//
// Captions of the bar and of these popups come from the interface texts (core::resString, the
// Italian module when it is loaded); the standard popups (StandardMenu.h) from the menu text
// module.
//
// Every class is created by name with (owner window[, extra popups]); registerMenuClasses().

#include <functional>
#include <string>

#include "platform/gui/Window.h"
#include "ui/framework/DynMenu.h"

namespace kb::shell {

struct MenuConditions {
    std::string cTyp;  // "E", "M" or "S"
    bool startedFromIde = false;
    bool lInformationenFreigeben = false;
    bool lKeinSysDbImport = false;
    bool lMitArbAbGruppen = false;
    bool lMitDokumentVerwaltung = false;
    bool isSystemVersion() const { return cTyp == "S"; }
};

// The conditions now: from the application state and the program file, unless a test set a
// source.
MenuConditions menuConditions();
// Replaces the source (an empty function puts the default back).
void setMenuConditionsSource(std::function<MenuConditions()> source);

// The owner window among creation arguments (the first), null when it is none.
gui::Window* menuOwner(core::Args args);
// The creation arguments up to the owner only.
core::Args menuOwnerArgs(core::Args args);
// Creation arguments as by name: {owner window, extra}. The owner must be held by a shared
// pointer (every window made with makeWindow is); otherwise the menu gets none.
template <class T>
std::shared_ptr<T> makeMenu(gui::Window* owner, core::Value extra = {}) {
    const core::Value args[] = {owner ? core::Value(owner->weak_from_this().lock()) : core::Value(),
                                std::move(extra)};
    return std::make_shared<T>(core::Args(args));
}

// Each class is made with (owner window[, extra]): the bars take the extra popups, an array
// of pairs {class symbol, caption}, each created by name with the owner and appended with its
// caption as it stands; EditMenu and KombiMenu pass on the owner only.
#define KB_SHELL_MENU(Cls, Base)       \
    class Cls : public Base {          \
        KB_OBJECT(Cls)                 \
      public:                          \
        explicit Cls(core::Args args); \
    };

// The bar: Datei, Bearbeiten, the extra popups, Ansicht, Listen, Fenster, Hilfe.
KB_SHELL_MENU(AppMenu, ui::DynMenu)

class MainMenu : public AppMenu {
    KB_OBJECT(MainMenu)
  public:
    explicit MainMenu(core::Args args) : AppMenu(args) {}

  protected:
    // Greys the commands in order (a command the bar lacks greys nothing).
    void disableCommands(std::initializer_list<const char*> commands);
};

// The variants: the main window while no child is open, list windows, edit windows, and one
// that no window creates.
KB_SHELL_MENU(EmptyShellMenu, MainMenu)
KB_SHELL_MENU(BrowseMenu, MainMenu)
KB_SHELL_MENU(EditMenu, MainMenu)
KB_SHELL_MENU(KombiMenu, MainMenu)

// The program's popups; each hands the owner to the popups it makes.
KB_SHELL_MENU(FileMenu, ui::DynMenu)
KB_SHELL_MENU(ToolsMenu, ui::DynMenu)
KB_SHELL_MENU(AnzeigeMenu, ui::DynMenu)
KB_SHELL_MENU(ListenMenu, ui::DynMenu)
KB_SHELL_MENU(HelpMenu, ui::DynMenu)

// Registers every menu class of this file and of StandardMenu.h for creation by name.
void registerMenuClasses();

}  // namespace kb::shell
