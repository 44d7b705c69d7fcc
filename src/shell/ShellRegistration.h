#pragma once
// The main-window layer's classes created by name: the menu bar with its variants and popups,
// the library's standard popups, and IMPEXP. Start-up calls it once; calling it again does no
// harm.

namespace kb::shell {

void registerShellClasses();

}  // namespace kb::shell
