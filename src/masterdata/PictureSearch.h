#pragma once
// The picture-file search of the firm and person pages (logo, signature): the open-file dialog
// in the data folder with the field's text proposed, the metafile filter first, then bitmaps.
// A chosen file's full path goes into the field as the dialog gives it (the file stays where it
// is and is not opened); a cancelled dialog leaves the field as it was.

#include <string>

#include "platform/gui/StdDialogs.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::masterdata {

// The dialog's request for that field's text.
gui::FileDialogRequest pictureRequest(gui::Window& page, const std::string& current,
                                      const std::string& caption);
// True when a file was chosen.
bool searchPicture(ui::GeneralDataWindow& page, const char* field, const std::string& caption);

}  // namespace kb::masterdata
