#pragma once
// The resources compiled into the program. The dialog templates of resources/dialogs are
// embedded by the build (one entry per .dlg file, its text unchanged); start-up registers them
// with the GUI layer's template registry before the first window opens.

#include <string_view>
#include <vector>

namespace kb::resources {

struct EmbeddedFile {
    std::string_view fileName;  // "_QERRORDIALOG.dlg"
    std::string_view text;
};

// Every embedded dialog template file, in file-name order.
std::vector<EmbeddedFile> dialogTemplateFiles();

// Adds every embedded template to gui::TemplateRegistry; the count added. A template that does
// not parse is left out with a debug line naming the file and the fault.
int registerDialogTemplates();

}  // namespace kb::resources
