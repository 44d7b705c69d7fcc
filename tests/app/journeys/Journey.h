#pragma once
// Journeys: the real program, started in this process on the offscreen platform with a fresh
// program, settings and data folder, and driven as a person drives it: key clicks and mouse
// clicks sent to the widget that has the focus (or to the one a person would click), through
// the application, so that focus, accelerators, the MDI order and modal windows act as they do
// on a desktop. Modal windows run their own modal loop; the test's handler for each one drives
// it from inside that loop with the same input events.

#include <QPoint>
#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/ModalHook.h"
#include "support/TempDir.h"

class QWidget;
class QMdiSubWindow;

namespace kb::gui {
class Control;
class Window;
}  // namespace kb::gui
namespace kb::shell {
class AppShellWindow;
}

namespace kb::test {

class Journey : public ::testing::Test {
  protected:
    Journey();
    ~Journey() override;

    // Starts the program (argv[1..] = args) and runs the steps inside its message loop once the
    // main window is shown; the steps end the program as a person does. The program's exit code.
    int runProgram(const std::function<void()>& steps, std::vector<std::string> args = {});
    shell::AppShellWindow& shell() const;

    // ---- input
    // The widget that has the keyboard focus (else the active window).
    QWidget* focused() const;
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const std::string& text);
    void click(QWidget* w, QPoint at = QPoint(-1, -1));
    // A double click as a desktop delivers it: press, release, then the double click in place of
    // the second press, and its release. QTest's double click alone is the bare double-click
    // event, which an item view takes for a first press and so never reports as a double click.
    void doubleClick(QWidget* w, QPoint at = QPoint(-1, -1));
    // Opens the row dialog of the active child's grid row (0-based) by a double click on its
    // column col.
    void doubleClickRow(int row, int col);
    // A control of a window or of one of its pages, by its template name; null when none.
    gui::Control* findControl(gui::Window& w, const char* name);
    // The trimmed text a control of a window or of its pages shows.
    std::string shown(gui::Window& w, const char* name);
    // Clicks into a control of a window, found by its template name (FNAME), and selects its text
    // (a line edit's or a multi-line edit's).
    QWidget* clickField(gui::Window& w, const char* name);
    // Clicks into a field and types; the focus stays in the field.
    void typeInto(gui::Window& w, const char* name, const std::string& text);
    // A new plan from the plan list, its client and description typed; the plan's editor, or
    // null (a failure) when it did not open.
    gui::Window* newPlan(const std::string& client, const std::string& description);
    // Selects a tab of the active child by a click on its caption.
    void selectTab(const std::string& caption);
    // Clicks the visible push button of the active window (or of w) whose caption, without its
    // "&" mark, is text.
    void pressButton(const std::string& text, QWidget* in = nullptr);
    // Opens the menu bar's item and the items below it by mouse clicks ("Datei", "Programm-Ende").
    void menu(std::initializer_list<std::string> path);
    // "Programm-Ende" from the file menu, as a person ends the program.
    void endProgram() { menu({"Datei", "Programm-Ende"}); }
    // The MDI child's title-bar close button, clicked with the mouse.
    void clickTitleBarClose(QMdiSubWindow* sub);
    // Lets pending events run for a while.
    void settle(int ms = 30);

    // ---- windows
    gui::Window* activeChild() const;
    // The window object of the active MDI child, its class name, or "" when none.
    std::string activeChildClass() const;
    std::vector<std::string> childClasses() const;
    QMdiSubWindow* activeSub() const;

    // ---- modal windows
    // The next modal window must be of this kind (its class name, or "MESSAGEBOX"); the handler
    // drives it from inside its modal loop (by input events). Unexpected ones fail the test and
    // are answered with Esc.
    void expectModal(const std::string& kind, std::function<void(gui::ModalRequest&)> drive);
    // The next message box is answered by its button as on a desktop: the box has taken the
    // activation (the control with the focus saw it leave for another window, which hands
    // nothing over), and what the answer sets off runs before the window system's activation
    // of the window behind the box arrives, so that no focus change within that window comes
    // between.
    void expectQuestionAnsweredBeforeTheWindowIsBack(const std::string& button);
    // Message boxes whose text starts with prefix are answered with Enter whenever they come.
    void answerBoxesStartingWith(const std::string& prefix);
    // The message box texts and modal kinds seen, in order.
    std::vector<std::string> modalsSeen;
    size_t pendingModals() const { return expected_.size(); }

    // ---- the first start
    // The boxes of the tables created and of the reorganisation that follows are answered.
    void answerFirstStartBoxes();
    // A data folder made by a first start: its boxes answered, the settings typed in, the
    // firm editor left by F12, the program ended.
    void makeDataFolder();
    // The settings of the first run: the firm's names and its category typed in, then OK.
    void expectFirstRunSettings(const std::string& category = "BAU");
    // The live rows of a table of the data folder: the trimmed fields joined by "|".
    std::vector<std::string> storedRows(const std::string& table,
                                        std::initializer_list<const char*> fields);

    // ---- folders
    void presetLanguage(const std::string& language = "D") const;
    void installProgramFolder() const;
    std::string userIni() const;

    TempDir tmp;
    ScopedEnv xdg{"XDG_CONFIG_HOME", tmp.file("config")};
    ScopedEnv temp{"TEMP", tmp.file("temp")};
    std::string prg = tmp.file("prg") + "/";
    std::string data = prg + "DBF/";

  private:
    struct Expected {
        std::string kind;
        std::function<void(gui::ModalRequest&)> drive;
    };
    int onModal(gui::ModalRequest& r);
    std::deque<Expected> expected_;
    std::vector<std::string> autoAnswered_;
    shell::AppShellWindow* shell_ = nullptr;
    gui::ModalHook previousHook_;
};

// The caption without its "&" mark.
std::string plainCaption(const QString& text);

}  // namespace kb::test
