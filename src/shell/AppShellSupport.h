#pragma once
// What the main window's commands share: the reading of their optional logicals, the opening
// of a table by its class and the boxes they end with.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Services.h"

namespace kb::zip {
class ZipClass;
}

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
// The box that ends an import: "Der Import ist beendet!", or "Der Import wurde abgebrochen!"
// when it failed (the failure has said why).
void importEndBox(AppShellWindow& owner, bool imported);
// The most an update package may unpack to: the exchange tables take a few megabytes.
inline constexpr uint64_t kMaxPackageUnpacked = uint64_t{256} << 20;
// The text for an archive that did not unpack: the archive's own refusal when it is sound but
// not taken here (too large, an encryption variant not readable here), else text 1302.
std::string unpackFailureText(const zip::ZipClass& archive);
// The text for a folder of the exchange that could not be opened (errno code): a link or a
// file in its place is named (string 1993), any other failure gives the fallback.
std::string folderRefusedText(const std::string& folder, int code, const std::string& fallback);
// "Die Dateien können nicht geöffnet werden!" over the main window.
void cannotOpenBox(AppShellWindow& owner);

}  // namespace kb::shell
