#pragma once
// Standard dialogs: open and save file, folder, colour and font. Each runs through the modal
// hook (kinds "OPENFILE", "SAVEFILE", "FOLDER", "COLOR", "FONT") and uses the toolkit's own
// (non-native) dialogs, so a test hook can fill them in. The current folder is never changed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <functional>

#include "platform/gui/DrawObjects.h"

namespace kb::gui {

class Window;

struct FileDialogRequest {
    Window* owner = nullptr;
    std::string caption;
    std::string startName;    // a file name or a full path
    std::string startFolder;  // used when startName holds no folder
    // Filters as {description, patterns} ("Tabellen", "*.dbf;*.DBF").
    std::vector<std::pair<std::string, std::string>> filters;
};

// The chosen full name, empty when the user cancelled.
std::string openFileDialog(const FileDialogRequest& r);
// A save gives a name without extension the extension of the chosen filter's first pattern,
// without filters that of a start name that is a pattern ("*.htm").
// A save that names no folder of its own starts in the folder last saved into for the same kind
// of file (the extension of its first filter, else of its start name), else in the user's
// documents folder; never in the program's working folder.
std::string saveFileDialog(const FileDialogRequest& r);

// The kind of file a save dialog is for: the upper-case extension of the first filter's first
// pattern, else of the start name ("" when neither names one).
std::string saveKind(const FileDialogRequest& r);
// Where the last folder per kind is kept between runs: get answers "" for none. Without one
// the folders are kept for the run only.
struct SaveFolderMemory {
    std::function<std::string(const std::string& kind)> get;
    std::function<void(const std::string& kind, const std::string& folder)> put;
};
void setSaveFolderMemory(SaveFolderMemory memory);
// path with the extension of the first pattern ("*.SLK;*.slk" gives ".SLK") when its name has
// none and the pattern names one.
std::string withFilterExtension(const std::string& path, const std::string& patterns);
std::string folderDialog(Window* owner, const std::string& caption, const std::string& startFolder);
std::optional<Color> colorDialog(Window* owner, const Color& preset);
std::optional<Font> fontDialog(Window* owner, const Font& preset);

}  // namespace kb::gui
