#pragma once
// SAVEDIRDIALOG, a folder picker on the toolkit's own (non-native) file dialog in folder mode,
// with its file-name and file-type controls hidden: created with (owner, start folder); SHOW
// answers whether the user accepted; FILENAME is then the chosen folder with a trailing
// separator, and empty after a cancel. The dialog runs through the modal hook (kind
// "SAVEDIRDIALOG").

#include <string>

#include "platform/core/Object.h"

class QFileDialog;
class QWidget;

namespace kb::gui {
class Window;
}

namespace kb::ui {

// The class name of a widget as the toolkit reports it; empty for none.
std::string winClassName(const QWidget* w);

class SaveDirDialog : public core::Object {
    KB_OBJECT(SaveDirDialog)
  public:
    explicit SaveDirDialog(gui::Window* owner = nullptr, const core::Value& startFolder = {});
    explicit SaveDirDialog(core::Args args);

    bool show();
    const std::string& fileName() const { return cFileName; }
    void setParentHandle(QWidget* parent) { parent_ = parent; }
    const std::string& caption() const { return cCaption; }
    const std::string& startFolder() const { return cStart; }
    // Hides the file-name field, the file-type list and their labels of a built dialog.
    static void hideFileControls(QFileDialog& dialog);

  private:
    QWidget* parent_ = nullptr;
    std::string cStart;
    std::string cCaption;
    std::string cFileName;
};

}  // namespace kb::ui
