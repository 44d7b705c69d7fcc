#pragma once
// The process entry and the application object.
//
// start() installs the default error handler before anything else, makes the GUI layer's
// application, registers the dialog templates, the error dialog and the classes created by
// name, creates and registers the application object (EnhancedApp) and runs its start-up
// (EnhancedAppState::start): the steps without a window, then the main window and the message
// loop. Afterwards it shuts down in a fixed order: the global value registry is cleared, the
// pending events run once, the shutdown flag silences the error handler, the application object
// quits and goes, and when the run did not unwind completely the exit diagnostics are written.

#include <functional>
#include <memory>
#include <string>

#include "appstate/EnhancedAppState.h"

namespace kb::gui {
class Application;
}

namespace kb::shell {
class AppShellWindow;
}

namespace kb::app {

// The main window, which the start-up makes and hands to its hooks.
using shell::AppShellWindow;

// The application object of the run: the state every part of the program reads (appState()),
// on the GUI layer's application with its message loop.
class EnhancedApp : public appstate::EnhancedAppState {
  public:
    EnhancedApp(gui::Application& application, appstate::StartUpOptions options);
    ~EnhancedApp() override;

    gui::Application& application() const { return application_; }
    // The main window, null before it is made and after destroy().
    AppShellWindow* shell() const;

    // Creates and shows the main window with the caption text and runs the message loop until
    // the main window closes (not at all when it closed during its set-up). Called by the
    // start-up through StartUpOptions::runMainWindow.
    void runMainWindow(const std::string& captionText);
    // Called once the main window is shown, before the loop runs.
    std::function<void(AppShellWindow&)> mainWindowShown;

    // The message loop; its exit code.
    int exec();
    void quit(int code = 0);
    // Takes the main window down with everything it owns.
    void destroy();
    // The message loop's exit code (0 while it never ran).
    int exitCode() const { return exitCode_; }

  private:
    gui::Application& application_;
    int exitCode_ = 0;
};

// What the process entry takes beside the command line; the defaults are the real program's.
struct StartHooks {
    // The program folder; empty: the folder of the running program file.
    std::string programFolder;
    // Where the layers beside the start-up install their parts of the start-up's hooks (the
    // data layer: dictionary folder, default table folder, own firm's name, lookup tables).
    std::function<void(appstate::StartUpOptions& options)> connectLayers;
    // Called once the main window is shown, before the message loop runs.
    std::function<void(AppShellWindow& shell)> mainWindowShown;
};

// Registers every class the program creates by name (start() does it first). False when two
// different classes were registered under one name: registrationConflictText() names them, and
// the start ends with it.
bool registerProgramClasses();
std::string registrationConflictText();

// The process entry: argv[1..] are the program's arguments, each taken whole. 0 when the
// message loop ended normally (its exit code), 1 when the start was abandoned by the
// environment check or by two classes registered under one name.
int start(int argc, char** argv);
int start(int argc, char** argv, const StartHooks& hooks);

}  // namespace kb::app
