/*
 * Copies the embedded dialog entries into a list and offers their texts to the GUI template
 * registry, where a text that fails costs a debug line but does not stop the ones after it.
 */
#include "resources/Resources.h"

#include <string>

#include "platform/core/Services.h"
#include "platform/gui/DialogTemplate.h"

namespace kb::resources {

namespace detail {
extern const EmbeddedFile kDialogFiles[];
extern const int kDialogFileCount;
}  // namespace detail

std::vector<EmbeddedFile> dialogTemplateFiles() {
    std::vector<EmbeddedFile> files;
    // An entry with an empty file name is skipped, so the list can be shorter than
    // kDialogFileCount.
    for (int i = 0; i < detail::kDialogFileCount; ++i)
        if (!detail::kDialogFiles[i].fileName.empty()) files.push_back(detail::kDialogFiles[i]);
    return files;
}

int registerDialogTemplates() {
    int added = 0;
    for (const EmbeddedFile& f : dialogTemplateFiles()) {
        std::string error;
        if (gui::TemplateRegistry::instance().add(f.text, &error))
            ++added;
        else
            core::services().debugOutput("dialog template " + std::string(f.fileName) + ": " +
                                         error);
    }
    return added;
}

}  // namespace kb::resources
