#pragma once
// The library's registration function: start-up calls it once, so that dialog templates name
// the library's classes ("ENHANCEDSLE", "OKBUTTON", ...) and forms get them on their ids.

namespace kb::ui {
void registerControlClasses();
}
