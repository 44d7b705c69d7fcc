#pragma once
// BITMAPCONTROL, a picture on a data window: by default a bitmap whose bytes are the text of the
// memo field named like the control in the window's server, written into a private temporary
// ".BMP" file that the control owns (one at a time, deleted at each rebuild and when the control
// goes); in by-name mode the value is the path of a ".BMP" file, which the control never
// deletes. The control is a single-line edit that stays disabled and draws the picture
// stretched over its client area; without a picture the edit shows alone.

#include <string>

#include <QPixmap>
#include <QPointer>

#include "ui/controls/EnhancedSLE.h"

namespace kb::ui {

// The bitmap file held in a memo text: its CP1252 bytes from the first "BM" on; empty when the
// text holds no "BM".
std::string bitmapBytesFromMemo(const std::string& memoText);

class BitmapControl : public EnhancedSLE {
    KB_OBJECT(BitmapControl)
  public:
    BitmapControl(gui::Window* owner, int id);
    ~BitmapControl() override;
    void destroy() override;

    bool byName() const { return byName_; }
    // Does not rebuild the picture.
    void setByName(bool on) { byName_ = on; }
    // In by-name mode a text is the file's path; then the picture is rebuilt.
    void setValue(const core::Value& v) override;
    // Rebuilds the picture: by name, a new painting; in data mode the previous temporary file
    // goes and, when the field holds a bitmap, a new one is written.
    void initBitmap();
    // The file the control draws; empty when none.
    const std::string& shownFile() const { return shownFile_; }

  protected:
    // The control stays disabled whatever style a form gives it.
    void applyStyle() override;

  private:
    friend class BitmapPainter;
    void paintPicture();
    void dropTempFile();
    bool byName_ = false;
    std::string shownFile_;
    QPixmap picture_;
    std::string pictureOf_;      // the file the cached picture was read from
    QPointer<QObject> painter_;  // a child of the widget
};

}  // namespace kb::ui
