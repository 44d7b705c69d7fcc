/*
 * Runs the program inside the test process and drives it with synthesized Qt events. runProgram
 * hands the test's steps to the main window; each step finds its target by focus, control name or
 * caption, sends the event and then calls settle so that its effects are delivered. Modal windows
 * arrive through the hook the constructor installs: onModal picks a handler from the standing
 * answers or the front of expected_, schedules it and blocks in exec. An input call that opens a
 * dialog therefore returns only after that dialog has closed, and its handler must be registered
 * before that call. shell_ points to the main window only while runProgram is under way.
 */
#include "Journey.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>

#include "app/Start.h"
#include "appstate/ErrorLog.h"
#include "appstate/ErrorSys.h"
#include "platform/core/Globals.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Control.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/Window.h"
#include "shell/AppShellWindow.h"

namespace kb::test {

namespace fs = std::filesystem;

// Drops each "&" and then everything from the first tab on, where a Qt menu text keeps its
// shortcut: "&Datei\tCtrl+D" becomes "Datei\tCtrl+D", the tab is found at index 5, and "Datei" is
// left. Buttons, tabs and menu items are all matched through this form, so tests pass bare
// captions.
std::string plainCaption(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('&'));
    const qsizetype tab = t.indexOf(QLatin1Char('\t'));
    if (tab >= 0) t.truncate(tab);
    return t.trimmed().toStdString();
}

Journey::Journey() {
    fs::create_directories(prg);
    fs::create_directories(tmp.file("temp"));
    appstate::errorLogSettings().folder = prg;
    // The hook captures this, so it must not outlive the fixture; the destructor puts
    // previousHook_ back.
    previousHook_ = gui::setModalHook([this](gui::ModalRequest& r) { return onModal(r); });
}

// Puts back state that belongs to the process and would otherwise reach the next test. The check
// on expected_ turns a modal window that was announced but never came into a failure, even if the
// steps themselves passed.
Journey::~Journey() {
    gui::setModalHook(previousHook_);
    appstate::setShutdown(false);
    core::stringTable().setProgramModule(core::germanModule());
    core::stringTable().setLibraryModule(core::germanModule());
    core::axitGlobal();
    EXPECT_TRUE(expected_.empty()) << expected_.size() << " modal windows did not come, first "
                                   << (expected_.empty() ? "" : expected_.front().kind);
}

// Has to run before runProgram if the program is to find the language setting at its start.
void Journey::presetLanguage(const std::string& language) const {
    fs::create_directories(tmp.file("config") + "/Kerbato2");
    spit(userIni(), "[Misc]\r\nLanguage=" + language + "\r\n");
}

// Lies under the same folder the xdg member puts into XDG_CONFIG_HOME; the two paths have to stay
// in agreement.
std::string Journey::userIni() const {
    return tmp.file("config") + "/Kerbato2/Kerbato2.INI";
}

void Journey::installProgramFolder() const {
    // What the build puts into the program folder, without the program itself and what its
    // runs leave there.
    const fs::path bin = fs::path(KB_TEST_BIN_DIR) / ".." / "bin";
    for (const auto& e : fs::directory_iterator(bin)) {
        const std::string name = e.path().filename().string();
        if (name == "Kerbato2" || name == "DBF" || name == "KerbatoT.ini" ||
            name == "RTERROR.LOG" || name == "Kerbato2.ini")
            continue;
        // No overwrite option is given, so a file already present in prg makes the copy throw.
        // Install once per fixture.
        fs::copy(e.path(), prg + name, fs::copy_options::recursive);
    }
}

// Blocks until app::start returns, which is why the hooks may refer to steps, ran and other
// locals. An ASSERT that fails in steps leaves only that function and does not end the program;
// the watchdog then does. May be called several times in one test, as makeDataFolder followed by
// the test's own run does.
int Journey::runProgram(const std::function<void()>& steps, std::vector<std::string> args) {
    app::StartHooks hooks;
    hooks.programFolder = prg;
    bool ran = false;
    hooks.mainWindowShown = [&](shell::AppShellWindow& w) {
        // Set before the steps are posted, because menu, activeSub and the methods built on them
        // go through shell_.
        shell_ = &w;
        w.post([&] {
            settle();
            ran = true;
            steps();
        });
    };
    // A journey that does not end the program fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        // Visible dialogs are rejected first so that the exec calls waiting in onModal can return.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        QApplication::exit(99);
    });
    watchdog.start(60000);
    args.insert(args.begin(), prg + "Kerbato2");
    // The pointers refer into the strings of args, so args must not change from here until start
    // returns. One extra argument gives an argc of 2 and an argv of three pointers, the last being
    // the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = app::start(static_cast<int>(args.size()), argv.data(), hooks);
    watchdog.stop();
    // From here on activeSub returns null and childClasses an empty list instead of reaching for
    // the window of a finished run.
    shell_ = nullptr;
    EXPECT_TRUE(ran) << "the main window never showed";
    // What the run left for later (deferred deletes) goes now, as the loop would have done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared here as well as in the destructor, since another run may follow within the same
    // test.
    appstate::setShutdown(false);
    return rc;
}

// Valid only inside the steps of runProgram; there is no null check.
shell::AppShellWindow& Journey::shell() const {
    return *shell_;
}

// ---- input

QWidget* Journey::focused() const {
    // An open popup comes before everything else because it grabs the keyboard, then the modal
    // window, then the plain focus. The result can be null when nothing is active.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QWidget* f = QApplication::focusWidget();
        // A focus widget outside the modal window would not get a person's keys, so the modal
        // window itself stands in for it.
        return f && modal->isAncestorOf(f) ? f : modal;
    }
    if (QWidget* f = QApplication::focusWidget()) return f;
    return QApplication::activeWindow();
}

void Journey::key(int qtKey, Qt::KeyboardModifiers modifiers) {
    QWidget* target = focused();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    // The key may close the target's window, so target is not touched after this call.
    QTest::keyClick(target, static_cast<Qt::Key>(qtKey), modifiers);
    settle();
}

// The target is looked up again for each character, as a key may move the focus. For "ä" (U+00E4,
// above 0x80) the key sent is that of "Ä" (0xC4) with the text "ä". Events settle once, after the
// last character.
void Journey::type(const std::string& text) {
    for (QChar c : QString::fromStdString(text)) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        // One character a key click, each to the widget that has the focus then; a letter past
        // ASCII comes as a keyboard of its language gives it, the key of its capital with its
        // text.
        if (c.unicode() >= 0x80)
            QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
        else
            QTest::keyClicks(target, QString(c));
    }
    settle();
}

void Journey::click(QWidget* w, QPoint at) {
    ASSERT_NE(w, nullptr);
    // A negative x, as in the default point, stands for the centre of the widget.
    if (at.x() < 0) at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

void Journey::doubleClick(QWidget* w, QPoint at) {
    ASSERT_NE(w, nullptr);
    if (at.x() < 0) at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

void Journey::doubleClickRow(int row, int col) {
    QWidget* sub = activeSub();
    ASSERT_NE(sub, nullptr);
    for (QAbstractItemView* view : sub->findChildren<QAbstractItemView*>()) {
        // A header view is an item view too, so without this test the click could land on a grid's
        // header.
        if (!view->isVisible() || qobject_cast<QHeaderView*>(view)) continue;
        const QRect cell = view->visualRect(view->model()->index(row, col));
        ASSERT_TRUE(cell.isValid()) << "no cell " << row << "," << col;
        // visualRect gives viewport coordinates, and an item view takes its mouse events there, so
        // the click goes to the viewport and not to the view.
        doubleClick(view->viewport(), cell.center());
        return;
    }
    ADD_FAILURE() << "no grid";
}

// Searches depth first and returns the first control that has a widget. Owned windows that are
// windows of their own on screen are skipped, so a name is not found in a separate dialog.
gui::Control* Journey::findControl(gui::Window& w, const char* name) {
    // The window's own controls first, then those of its pages.
    if (gui::Control* c = w.control(core::Symbol(name)); c && c->widget()) return c;
    for (gui::Window* page : w.ownedWindows())
        if (page && !page->destroyed() && page->widget() && !page->widget()->isWindow())
            if (gui::Control* c = findControl(*page, name)) return c;
    return nullptr;
}

// A missing control fails the test but returns "", so the caller goes on.
std::string Journey::shown(gui::Window& w, const char* name) {
    gui::Control* c = findControl(w, name);
    EXPECT_NE(c, nullptr) << name;
    return c ? core::allTrim(c->textValue()) : std::string();
}

// Leaves the old text selected, so that a following type replaces it instead of adding to it.
// Returns null, with a failure, when the control is missing.
QWidget* Journey::clickField(gui::Window& w, const char* name) {
    gui::Control* c = findControl(w, name);
    if (!c || !c->widget()) {
        ADD_FAILURE() << w.className().name() << " has no control " << name;
        return nullptr;
    }
    click(c->widget());
    // Goes by the widget that has the focus after the click, which need not be the control's own
    // widget. Any other kind of widget is clicked only, with nothing selected.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        // Selects the whole text, as a double click or Home and Shift+End do.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    } else if (QWidget* f = QApplication::focusWidget();
               qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QTextEdit*>(f)) {
        // The whole text of a multi-line edit.
        QTest::keyClick(f, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    }
    return c->widget();
}

// Looks in the given widget, else in the active modal window, else in the active MDI child, else
// in the active window. Within a modal handler it thus finds the dialog's buttons without being
// told where.
void Journey::pressButton(const std::string& text, QWidget* in) {
    QWidget* root = in ? in : QApplication::activeModalWidget();
    if (!root) {
        QMdiSubWindow* sub = activeSub();
        root = sub ? static_cast<QWidget*>(sub) : QApplication::activeWindow();
    }
    ASSERT_NE(root, nullptr);
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && plainCaption(b->text()) == text) {
            // The click may destroy the window and its buttons, so the loop must not go on after
            // it.
            click(b);
            return;
        }
    ADD_FAILURE() << "no button \"" << text << "\" in " << root->windowTitle().toStdString();
}

// Goes through every tab bar below the active child and clicks the first tab with this caption.
void Journey::selectTab(const std::string& caption) {
    QWidget* sub = activeSub();
    ASSERT_NE(sub, nullptr);
    for (QTabBar* bar : sub->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (plainCaption(bar->tabText(i)) == caption) {
                click(bar, bar->tabRect(i).center());
                return;
            }
    ADD_FAILURE() << "no tab " << caption;
}

// Walks down one level per item: {"Datei", "Programm-Ende"} clicks the bar's entry, takes its
// popup as open, then clicks the entry in that popup. A missing item fails with the list of
// captions found there.
void Journey::menu(std::initializer_list<std::string> path) {
    QMenuBar* bar = shell().mainWindow()->menuBar();
    ASSERT_NE(bar, nullptr);
    QMenu* open = nullptr;
    bool first = true;
    for (const std::string& item : path) {
        const QList<QAction*> actions = first ? bar->actions() : open->actions();
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (a->isVisible() && plainCaption(a->text()) == item) found = a;
        if (!found) {
            std::string there;
            for (QAction* a : actions) there += " [" + plainCaption(a->text()) + "]";
            FAIL() << "no menu item \"" << item << "\" among" << there << " (active "
                   << activeChildClass() << ")";
        }
        ASSERT_TRUE(found->isEnabled()) << "menu item \"" << item << "\" is disabled";
        // The item's popup, taken before the click: a command may end the program and its menus.
        QPointer<QMenu> below = found->menu();
        if (first) {
            click(bar, bar->actionGeometry(found).center());
        } else {
            // A popup opens at its place once it is shown.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(open)) << "a popup did not open";
            click(open, open->actionGeometry(found).center());
        }
        settle();
        open = below;
        first = false;
        // Null when the item was a command without a submenu, or when its menu was destroyed by
        // the click; either way there is nothing further to open.
        if (!open) break;
        if (!open->isVisible()) QTest::qWait(50);
    }
}

void Journey::clickTitleBarClose(QMdiSubWindow* sub) {
    ASSERT_NE(sub, nullptr);
    // Where the style draws the title bar's close button.
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    // The title bar lies inside the frame on both sides: with a width of 400 and a frame of 4 it
    // starts at x 4 and is 392 wide. The button's place comes out in the subwindow's own
    // coordinates, which the mouse events below use as well.
    option.rect = QRect(frame, frame, sub->width() - 2 * frame, height);
    const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                      QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_TRUE(button.isValid()) << "the title bar has no close button";
    // The pointer comes over the button first: the title bar follows what it hovers.
    QMouseEvent move(QEvent::MouseMove, QPointF(button.center()),
                     sub->mapToGlobal(QPointF(button.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(sub, &move);
    QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, button.center());
    QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, button.center());
    settle();
}

// Runs the event loop for this time, so timers, such as the one that starts a modal handler, fire
// in here. If a dialog opens meanwhile, the call returns only after the dialog has closed.
void Journey::settle(int ms) {
    QTest::qWait(ms);
}

// ---- windows

QMdiSubWindow* Journey::activeSub() const {
    if (!shell_ || !shell_->mdiArea()) return nullptr;
    return shell_->mdiArea()->activeSubWindow();
}

gui::Window* Journey::activeChild() const {
    QMdiSubWindow* sub = activeSub();
    return sub ? gui::windowOf(sub) : nullptr;
}

std::string Journey::activeChildClass() const {
    gui::Window* w = activeChild();
    return w ? w->className().name() : "";
}

// Hidden children are left out, so an empty result means that no child window is visible, or that
// no run is under way.
std::vector<std::string> Journey::childClasses() const {
    std::vector<std::string> r;
    if (!shell_) return r;
    for (gui::Window* w : shell_->childWindows())
        if (w->widget() && w->widget()->isVisible()) r.push_back(w->className().name());
    return r;
}

// ---- the first start

void Journey::makeDataFolder() {
    // Everything the start depends on has to be in place before runProgram: the files, the
    // language and the answers to the boxes that come up.
    installProgramFolder();
    presetLanguage();
    answerFirstStartBoxes();
    expectFirstRunSettings();
    ASSERT_EQ(runProgram([&] {
                  ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
                  key(Qt::Key_F12);
                  menu({"Datei", "Programm-Ende"});
              }),
              0);
    // A test that looks at modalsSeen then sees only the windows of its own runs.
    modalsSeen.clear();
}

void Journey::answerFirstStartBoxes() {
    answerBoxesStartingWith("Datenbank erfolgreich angelegt:");
    answerBoxesStartingWith("Die Reorganisation der Daten ist beendet!");
}

void Journey::expectFirstRunSettings(const std::string& category) {
    // The category is captured by value because the handler runs long after this method has
    // returned.
    expectModal("SETUPDIALOG", [this, category](gui::ModalRequest& r) {
        auto* w = dynamic_cast<gui::Window*>(r.window);
        ASSERT_NE(w, nullptr);
        clickField(*w, "FNAME");
        type("Muster Bau");
        clickField(*w, "FNAMEI");
        type("Muster Costruzioni");
        clickField(*w, "FIRMKAT");
        type(category);
        pressButton("OK");
    });
}

std::vector<std::string> Journey::storedRows(const std::string& table,
                                             std::initializer_list<const char*> fields) {
    std::vector<std::string> rows;
    dbserver::DbServer t(data + table + ".DBF", true, true);
    EXPECT_TRUE(t.used()) << table;
    // A table that could not be opened gives no rows, in addition to the failure above.
    for (t.goTop(); t.used() && !t.eof(); t.skip()) {
        std::string row;
        for (const char* f : fields) {
            if (!row.empty()) row += "|";
            // Empty fields keep their place after the first: "Mayr Josef" without a phone gives
            // "Mayr Josef|".
            row += core::allTrim(t.fieldGet(core::Value(f)).toText());
        }
        rows.push_back(row);
    }
    t.close();
    return rows;
}

// ---- modal windows

void Journey::expectModal(const std::string& kind, std::function<void(gui::ModalRequest&)> drive) {
    // Expectations are met in the order they are registered, and each one serves a single window.
    expected_.push_back({kind, std::move(drive)});
}

void Journey::answerBoxesStartingWith(const std::string& prefix) {
    // Stays in force for the life of the fixture, across several runs, and is not counted by
    // pendingModals.
    autoAnswered_.push_back(prefix);
}

void Journey::typeInto(gui::Window& w, const char* name, const std::string& text) {
    clickField(w, name);
    type(text);
}

// Both texts are typed but not saved, and the focus stays in the description. The pointer is good
// only as long as the program keeps the editor open.
gui::Window* Journey::newPlan(const std::string& client, const std::string& description) {
    menu({"Ansicht", "Sicherheits-Pläne"});
    pressButton("Anlegen");
    if (activeChildClass() != "POSADD") {
        ADD_FAILURE() << "the new plan's editor did not open: " << activeChildClass();
        return nullptr;
    }
    gui::Window* plan = activeChild();
    typeInto(*plan, "AUFGEBER", client);
    typeInto(*plan, "BBESCHR", description);
    return plan;
}

void Journey::expectQuestionAnsweredBeforeTheWindowIsBack(const std::string& button) {
    expectModal("MESSAGEBOX", [this, button](gui::ModalRequest& r) {
        EXPECT_EQ(QApplication::activeWindow(), r.dialog) << "the box did not take the activation";
        pressButton(button);
    });
}

// Takes the place of the program's own exec for a modal window. Standing answers are tried first,
// so a box they match does not use up an expectation. Otherwise only the front of expected_
// counts; if its kind differs, the window fails the test, gets Esc, and the queue stays as it was.
int Journey::onModal(gui::ModalRequest& r) {
    modalsSeen.push_back(r.kind == "MESSAGEBOX" ? r.kind + ":" + r.text : r.kind);
    std::function<void(gui::ModalRequest&)> drive;
    if (r.kind == "MESSAGEBOX")
        for (const std::string& p : autoAnswered_)
            if (r.text.rfind(p, 0) == 0)
                drive = [this](gui::ModalRequest&) { key(Qt::Key_Return); };
    if (!drive && !expected_.empty() && expected_.front().kind == r.kind) {
        drive = std::move(expected_.front().drive);
        // Removed before the handler runs, so a modal window that the handler itself opens is
        // matched against the next expectation.
        expected_.pop_front();
    }
    if (!drive) {
        ADD_FAILURE() << "unexpected modal window " << r.kind << " \"" << r.caption << "\" "
                      << r.text
                      << (expected_.empty() ? "" : " (expected " + expected_.front().kind + ")");
        drive = [this](gui::ModalRequest&) { key(Qt::Key_Escape); };
    }
    // The handler runs inside the dialog's own loop, once the dialog is on screen.
    QDialog* dialog = r.dialog;
    // Has to be scheduled before exec, which does not return until the dialog closes; the timer
    // fires once its loop runs. With the dialog as context the handler is dropped if the dialog is
    // destroyed first. The request is copied into the lambda, so the handler works on that copy.
    QTimer::singleShot(0, dialog, [this, dialog, drive, request = r]() mutable {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog)) << "a dialog did not show";
        settle();
        drive(request);
    });
    // The dialog's result goes back to the program as the person's answer. A handler that leaves
    // the dialog open keeps this call waiting until the watchdog rejects the dialog.
    return dialog->exec();
}

}  // namespace kb::test
