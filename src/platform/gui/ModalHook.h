#pragma once
// Every modal loop of this layer (dialog windows shown modally, message boxes, standard
// dialogs) runs through one hook, so that no test can hang on a modal window. The default hook
// runs the toolkit's modal loop (QDialog::exec). A test installs its own hook (ScopedModalHook)
// that answers the dialogs it expects, by ending them or by setting their answer, and fails on
// any other; the hook gets the dialog before it is shown and returns the dialog's result.

#include <functional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

class QDialog;
class QMdiSubWindow;

namespace kb::core {
class Object;
}

namespace kb::gui {

struct ModalRequest {
    QDialog* dialog = nullptr;       // the toolkit dialog, already built
    core::Object* window = nullptr;  // the window object that runs it, when there is one
    std::string kind;                // "DIALOGWINDOW", "MESSAGEBOX", "OPENFILE", "SAVEFILE",
                                     // "FOLDER", "COLOR", "FONT", or the window's class name
    std::string caption;
    std::string text;  // a message box's text
};
using ModalHook = std::function<int(ModalRequest&)>;

// For the time of a modal window: remembers the active window, its active MDI child and the
// focused widget, and gives them back when it goes (unless they went meanwhile). behind: the
// modal window's parent, whose window counts when no window is active yet.
class FocusReturn {
  public:
    explicit FocusReturn(QWidget* behind = nullptr);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    // The nearest widget around the focused one that takes the focus: the focused one may go
    // while the modal window is up (a grid's cell editor closes), and the keys must then stay
    // in the same MDI child rather than go to the first control of the main window.
    QPointer<QWidget> holder_;
    QPointer<QMdiSubWindow> sub_;
};

// Installs a hook; an empty one puts back the default. Returns the previous hook.
ModalHook setModalHook(ModalHook hook);
// Runs a modal dialog through the current hook and answers its result.
int runModal(QDialog& dialog, core::Object* window, std::string_view kind);
// True while a modal loop runs (nested loops count once each).
int modalDepth();

}  // namespace kb::gui
