#pragma once
// What the main window's commands share: the reading of their optional logicals, the opening
// of a table by its class and the boxes they end with.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Services.h"

namespace kb::shell {

class AppShellWindow;

// Only an explicit FALSE switches a question off.
bool askedFor(const core::Value& v);
// TRUE only for an explicit TRUE.
bool explicitTrue(const core::Value& v);
// A table through its server class, shared and read-write; null (closed again) when it did not
// open.
core::ObjectPtr openTableShared(const char* table);
// A window class by name with the main window as owner and further arguments; null when no
// class of that name is registered.
core::ObjectPtr makeOwned(AppShellWindow& owner, const char* cls,
                          std::vector<core::Value> more = {});
// A box over the main window with a caption and a text of the string table.
void shellBox(AppShellWindow& owner, int captionId, const char* caption, int textId,
              const char* text, core::BoxIcon icon);
// "Die Dateien können nicht geöffnet werden!" over the main window.
void cannotOpenBox(AppShellWindow& owner);

}  // namespace kb::shell
