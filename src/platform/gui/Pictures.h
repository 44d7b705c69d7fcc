#pragma once
// Pictures of the program's folders (a firm's logo, a control's bitmap): the bytes are read
// through the guarded file layer (no link followed, regular files only, at most
// os::kPictureFileMax bytes) and decoded from memory, so that a FIFO or a sparse giant at the
// name never blocks or floods a reader.

#include <string>

#include <QImage>

namespace kb::gui {

// The picture in the file, turned as its own orientation says; a null image when the file
// cannot be read that way or holds no picture Qt decodes.
QImage readPicture(const std::string& path);

}  // namespace kb::gui
