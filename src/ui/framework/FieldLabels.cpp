/*
 * Finds the fixed text that labels a field in one pass over the window's controls and strips it to
 * plain words.
 */
#include "ui/framework/FieldLabels.h"

#include "platform/core/StringFunctions.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Window.h"

namespace kb::ui {

std::string fieldLabelIn(const gui::Window& window, const core::Symbol& field) {
    const core::Symbol own("SC_" + field.name());
    const gui::Control* before = nullptr;
    const gui::Control* label = nullptr;
    for (const auto& c : window.controls()) {
        if (!dynamic_cast<const gui::FixedText*>(c.get())) {
            // A dialog's controls go by their names, a data window's by their bound fields.
            const bool shows =
                c->fieldSym() == field || (c->fieldSym().empty() && c->nameSym() == field);
            // Only the first control that shows the field sets this; the loop goes on because an
            // "SC_" text further down still wins.
            if (!label && before && shows) label = before;
            continue;
        }
        if (c->nameSym() == own) {
            label = c.get();
            break;
        }
        before = c.get();
    }
    if (!label) return {};
    std::string text;
    for (char ch : label->caption())
        if (ch != '&') text += ch;
    text = core::allTrim(text);
    // "&Name :" ends as "Name": the colon goes first, then the blank before it.
    if (!text.empty() && text.back() == ':') text.pop_back();
    return core::allTrim(text);
}

}  // namespace kb::ui
