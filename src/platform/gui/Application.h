#pragma once
// The application object: the toolkit application, the message loop, the active window and
// the real implementation of the core services (message boxes, wait box, beep, pending
// events), which it installs when it is made and takes back when it goes.

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/gui/GuiTypes.h"

class QApplication;
class QWidget;

namespace kb::gui {

class Window;

class Application : public core::Object {
    KB_OBJECT(Application)
  public:
    // Uses the running QApplication when there is one, else makes it from argc/argv (which must
    // outlive the object).
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    // Runs the message loop until quit(); its exit code.
    int exec();
    void quit(int code = 0);
    // Lets the pending events run once.
    static void processEvents();
    // The program's window that has the focus, or null.
    static Window* activeWindow();
    // The shell window start-up registers (null until then).
    void setShell(std::shared_ptr<Window> shell) { shell_ = std::move(shell); }
    Window* shell() const { return shell_.get(); }

  private:
    std::unique_ptr<QApplication> ownApp_;
    std::shared_ptr<core::Services> previous_;
    std::shared_ptr<Window> shell_;
};

// The core services on the toolkit: boxes run through the modal hook ("MESSAGEBOX").
class GuiServices : public core::Services {
  public:
    int messageBox(const core::BoxRequest& request) override;
    bool beep(int sound) override;
    core::ObjectPtr activeWindow() override;
    bool hasVisibleWindow() override;
    void processEvents() override;
    std::unique_ptr<core::WaitBox> openWaitBox(const core::ObjectPtr& owner,
                                               std::string_view caption,
                                               std::string_view text) override;
};

// The width a window's title bar needs for the whole title (its icon and buttons beside it);
// message boxes are at least this wide.
int titleBarWidth(const QWidget& window);

// Loads the toolkit's own translations for the program language ("D" German, "I" Italian), so
// that its standard dialogs and buttons speak it; any other language or missing translation
// files leave the toolkit's English. Answers whether a translation was loaded.
bool loadToolkitTranslations(const std::string& language);

// Desktop facts and services.
std::string clipboardText();
void setClipboardText(const std::string& text);
Dimension screenSize();
// The work area (the screen without task bars).
BoundingBox desktopWorkArea();

}  // namespace kb::gui
