/*
 * Shows a picture on top of a disabled edit. An event filter on the widget lets the edit paint
 * itself and then calls paintPicture, which draws the file named by shownFile_. That path comes
 * either from setValue in by-name mode or from initBitmap, which copies the memo field's bytes
 * into a temporary file. paintPicture may itself call initBitmap when the file is missing, so
 * initBitmap must request a new painting only when something changed.
 */
#include "ui/controls/BitmapControl.h"

#include <filesystem>

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "platform/core/CodePage.h"
#include "platform/dbserver/BindableServer.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/Pictures.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::ui {

std::string bitmapBytesFromMemo(const std::string& memoText) {
    std::string bytes = core::utf8ToCp1252(memoText);
    size_t at = bytes.find("BM");
    return at == std::string::npos ? std::string() : bytes.substr(at);
}

KB_DEFINE_CLASS(BitmapControl, EnhancedSLE,
                KB_METHOD_FN(BitmapControl, "BYNAME",
                             [](BitmapControl& c, const core::Value& on) {
                                 // Any argument that is not a logical leaves the mode alone, so
                                 // the call then only reads it.
                                 if (on.isLogical()) c.setByName(on.asLogical());
                                 return c.byName();
                             }),
                KB_METHOD(BitmapControl, initBitmap))

// Draws the picture over the edit once the edit has painted itself.
class BitmapPainter : public QObject {
  public:
    BitmapPainter(BitmapControl* c, QWidget* w) : QObject(w), c_(c), w_(w) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != w_ || e->type() != QEvent::Paint) return false;
        // Called through QObject because event() is protected in QWidget; being virtual, it still
        // reaches the widget's own handler. Returning true afterwards keeps Qt from delivering the
        // same paint event a second time.
        static_cast<QObject*>(w_)->event(e);
        c_->paintPicture();
        return true;
    }

  private:
    BitmapControl* c_;
    QWidget* w_;
};

BitmapControl::BitmapControl(gui::Window* owner, int id) : EnhancedSLE(owner, id) {
    setStyle(gui::WS_DISABLED, true);
    painter_ = new BitmapPainter(this, widget());
    widget()->installEventFilter(painter_);
    widget()->update();
}

BitmapControl::~BitmapControl() {
    dropTempFile();
    // The widget may outlive the control on its window's surface.
    if (widget()) widget()->removeEventFilter(painter_);
    // painter_ is a QPointer: if the widget went first, it deleted its child and the pointer is
    // null, which makes this delete harmless.
    delete painter_;
}

void BitmapControl::destroy() {
    dropTempFile();
    EnhancedSLE::destroy();
}

void BitmapControl::applyStyle() {
    if (!hasStyle(gui::WS_DISABLED))
        setStyle(gui::WS_DISABLED, true);  // applies the style again, with the bit
    else
        EnhancedSLE::applyStyle();
}

void BitmapControl::dropTempFile() {
    // A named file belongs to whoever named it.
    if (byName_ || shownFile_.empty()) return;
    os::removeTree(shownFile_);
    shownFile_.clear();
}

void BitmapControl::setValue(const core::Value& v) {
    EnhancedSLE::setValue(v);
    // In by-name mode a value that is not a string keeps the previous path.
    if (byName_ && v.isString()) shownFile_ = v.asString();
    initBitmap();
}

void BitmapControl::initBitmap() {
    if (byName_) {
        widget()->update();
        return;
    }
    // Must be read before dropTempFile, which clears shownFile_.
    bool hadPicture = !shownFile_.empty();
    dropTempFile();
    std::string text;
    auto* window = dynamic_cast<gui::DataWindow*>(owner());
    dbserver::BindableServer* server = window ? window->server() : nullptr;
    // The field is read only when the owner is a data window with a server that has a field of the
    // control's name; otherwise text stays empty and the control ends up without a picture.
    if (server && !nameSym().empty() && server->fieldPos(core::Value(nameSym())) > 0) {
        core::Value v = server->fieldGet(core::Value(nameSym()));
        if (v.isString()) text = v.asString();
    }
    std::string bytes = text.empty() ? std::string() : bitmapBytesFromMemo(text);
    if (bytes.empty()) {
        // Without this condition a control with no bitmap would paint forever: paintPicture calls
        // initBitmap, which would ask for the next painting.
        if (hadPicture) widget()->update();
        return;
    }
    std::string path = os::createTempFile(".BMP");
    if (path.empty()) return;
    if (!os::writeFileAtomically(path, bytes)) {
        // createTempFile has already handed out the path, so a failed write must not leave a file
        // there; shownFile_ stays empty.
        os::removeTree(path);
        return;
    }
    shownFile_ = path;
    widget()->update();
}

void BitmapControl::paintPicture() {
    std::error_code ec;
    if (shownFile_.empty() || !std::filesystem::exists(shownFile_, ec)) {
        // A named file that is missing shows the edit alone; in data mode the file is written
        // again from the field (which asks for one more painting only when it succeeds).
        picture_ = QPixmap();
        // Forgetting the path makes a file that reappears under the same name be read anew.
        pictureOf_.clear();
        if (!byName_) initBitmap();
        return;
    }
    // The picture is decoded once per path, not at each painting. A file that could not be read
    // gives a null pixmap, which is remembered too, and the edit then shows alone.
    if (pictureOf_ != shownFile_) {
        picture_ = QPixmap::fromImage(gui::readPicture(shownFile_));
        pictureOf_ = shownFile_;
    }
    if (picture_.isNull()) return;
    QPainter p(widget());
    p.drawPixmap(widget()->rect(), picture_);
}

}  // namespace kb::ui
