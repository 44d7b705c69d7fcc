/*
 * Reads a picture file into a label that scales it to the control's size, and reports whether the
 * file gave a picture.
 */
#include "platform/gui/BitmapControl.h"

#include <QLabel>
#include <QPixmap>

#include "platform/gui/Pictures.h"
#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS_NAMED(BitmapControl, "BITMAP", Control)

using qtext::q;

BitmapControl::BitmapControl(Window* owner, int id) : Control(owner, id) {
    auto* l = new QLabel();
    l->setScaledContents(true);
    l->setFocusPolicy(Qt::NoFocus);
    setWidget(l);
}
bool BitmapControl::setBitmapFile(const std::string& path) {
    const QImage picture = readPicture(path);
    // An unreadable file leaves the picture shown before in place.
    if (picture.isNull()) return false;
    static_cast<QLabel*>(widget())->setPixmap(QPixmap::fromImage(picture));
    return true;
}

}  // namespace kb::gui
