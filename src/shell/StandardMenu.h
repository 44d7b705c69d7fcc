#pragma once
// The library's standard popups and bar. The bar uses StdModifyMenu ("&Bearbeiten") and
// StdWindowMenu ("&Fenster"); StdMainMenu, StdFileMenu, StdToolsMenu and StdHelpMenu are
// offered but used by no window. Their captions come from the menu text module
// (ui::menuResString), which follows the interface language as the program's popups do.

#include "shell/Menu.h"

namespace kb::shell {

KB_SHELL_MENU(StdModifyMenu, ui::DynMenu)
KB_SHELL_MENU(StdWindowMenu, ui::DynMenu)
// The extra: the report switch; EDITREPORT only when it is the logical TRUE.
KB_SHELL_MENU(StdToolsMenu, ui::DynMenu)
// The extra: the popup for "Hilfsmittel"; a new StdToolsMenu when it is none.
KB_SHELL_MENU(StdFileMenu, ui::DynMenu)
KB_SHELL_MENU(StdHelpMenu, ui::DynMenu)
// The standard bar; it activates no keys.
KB_SHELL_MENU(StdMainMenu, ui::DynMenu)

}  // namespace kb::shell
