/*
 * Loads a picture file into memory and lets Qt recognise its format from the bytes, with a null
 * image for an empty path or a failed read.
 */
#include "platform/gui/Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/os/FileOps.h"

namespace kb::gui {

QImage readPicture(const std::string& path) {
    std::string bytes;
    if (path.empty() || !os::readWholeFile(path, bytes, os::kPictureFileMax)) return {};
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace kb::gui
