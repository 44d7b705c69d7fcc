#pragma once
// The library's registration function: start-up calls it once so that the window classes can
// be created by name.

namespace kb::gui {
void registerGuiClasses();
}
