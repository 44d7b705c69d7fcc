#pragma once
// The library's registration function: start-up calls it once so that dialog templates can
// place the grid by its class name (BBROWSER).

namespace kb::grid {
void registerGridClasses();
}
