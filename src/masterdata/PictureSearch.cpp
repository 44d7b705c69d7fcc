/*
 * Lets the user pick a picture file for one field of a data page. searchPicture reads the field's
 * present text, pictureRequest turns it into a dialog request, and the chosen path goes to both
 * server and control.
 */
#include "masterdata/PictureSearch.h"

#include "appstate/EnhancedAppState.h"
#include "platform/core/StringTable.h"

namespace kb::masterdata {

using core::Symbol;
using core::Value;

gui::FileDialogRequest pictureRequest(gui::Window& page, const std::string& current,
                                      const std::string& caption) {
    gui::FileDialogRequest r;
    r.owner = &page;
    r.caption = caption;
    r.startName = current;
    // Trailing separators are cut, so "data/" becomes "data". The size test leaves a lone "/"
    // standing, as the root folder would otherwise become empty.
    std::string folder = appstate::appState().cDataPath;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    r.startFolder = folder;
    r.filters = {{core::resString(1331, "Windows Metafile (WMF)"), "*.WMF *.wmf"},
                 {core::resString(1329, "Bitmap-Datei (BMP)"), "*.BMP *.bmp"}};
    return r;
}

bool searchPicture(ui::GeneralDataWindow& page, const char* field, const std::string& caption) {
    gui::Control* c = page.control(Symbol(field));
    Value v = c ? c->value() : Value();
    if (!v.isString() && page.server()) v = page.server()->fieldGet(Value(field));
    const std::string current = v.isString() ? v.asString() : std::string();
    const std::string chosen = gui::openFileDialog(pictureRequest(page, current, caption));
    // An empty answer means no choice, so this return must stay ahead of both writes.
    if (chosen.empty()) return false;
    if (page.server()) page.server()->fieldPut(Value(field), Value(chosen));
    if (c) c->setValue(Value(chosen));
    return true;
}

}  // namespace kb::masterdata
