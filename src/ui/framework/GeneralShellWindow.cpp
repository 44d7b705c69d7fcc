/*
 * Runs the main frame from creation to exit. Creation hooks the session end and the preview
 * notices, starts a status-bar clock and restores the stored geometry. The child list steers the
 * rest: an empty list brings the start panel forward, and whether a child is still listed after
 * being asked tells the closing code if it agreed. Menu exit, window close and session end share
 * the flags lClosing_, lEndSession_ and closedDone_, which keep the question, the visits to the
 * children and the final writing from being repeated. Child visits let events run, so state is
 * read again after them.
 */
#include "ui/framework/GeneralShellWindow.h"

#include "ui/framework/GeneralDataWindow.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSessionManager>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "appstate/RuntimeLibraries.h"
#include "data/DataFolderRestore.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/StatusBar.h"
#include "platform/os/Folders.h"
#include "platform/print/VpeInfo.h"
#include "ui/framework/Placement.h"

namespace kb::ui {

using core::Value;

// Table of the names callable at run time. In the entries that both read and set, nil means read.
KB_DEFINE_CLASS(
    GeneralShellWindow, gui::ShellWindow, KB_METHOD(GeneralShellWindow, addChildWindow),
    KB_METHOD(GeneralShellWindow, deleteChildWindow), KB_METHOD(GeneralShellWindow, removeChild),
    KB_METHOD(GeneralShellWindow, closeAllChildren),
    KB_METHOD(GeneralShellWindow, broadcastMessage, Value(), Value(), Value(), Value()),
    KB_METHOD_FN(GeneralShellWindow, "DBSERVERS",
                 [](GeneralShellWindow& w) -> Value {
                     // No descriptors gives nil here, while OPENSERVERS below answers an empty
                     // array, so callers must test the two differently.
                     if (w.dbServers().empty()) return {};
                     core::Array a;
                     for (const auto& s : w.dbServers()) a.push_back(Value(core::ObjectPtr(s)));
                     return Value::array(std::move(a));
                 }),
    KB_METHOD_FN(GeneralShellWindow, "OPENSERVERS",
                 [](GeneralShellWindow& w) {
                     core::Array a;
                     for (const std::string& f : w.openServers()) a.push_back(Value(f));
                     return Value::array(std::move(a));
                 }),
    KB_METHOD_FN(GeneralShellWindow, "APPNAME",
                 [](GeneralShellWindow& w, const Value& v) -> Value {
                     // The comma expression answers the argument, not the stored name. setAppName
                     // ignores anything but a string, so passing 5 answers 5 and leaves the name
                     // as it was. BACKUPFILE and BACKUPPATH work the same way.
                     if (!v.isNil()) return w.setAppName(v), v;
                     return w.appName();
                 }),
    KB_METHOD_FN(GeneralShellWindow, "BACKUPFILE",
                 [](GeneralShellWindow& w, const Value& v) -> Value {
                     if (!v.isNil()) return w.setBackupFile(v), v;
                     return w.backupFile();
                 }),
    KB_METHOD_FN(GeneralShellWindow, "BACKUPPATH",
                 [](GeneralShellWindow& w, const Value& v) -> Value {
                     if (!v.isNil()) return w.setBackupPath(v), v;
                     return w.backupPath();
                 }),
    KB_METHOD_FN(GeneralShellWindow, "ASKBEFORCLOSE",
                 [](GeneralShellWindow& w, const Value& v) {
                     w.setAskBeforeClose(v);
                     return v;
                 }),
    KB_METHOD_FN(GeneralShellWindow, "ALIGNCHILDX",
                 [](GeneralShellWindow& w, const Value& v) {
                     // A value that is no number changes nothing, so the same call also serves to
                     // read the setting.
                     if (v.isNumber()) w.setAlignChildX(static_cast<int>(v.asNumber()));
                     return w.alignChildX();
                 }),
    KB_METHOD_FN(GeneralShellWindow, "ENDSESSION",
                 [](GeneralShellWindow& w) { return w.endSession(); }),
    KB_METHOD_FN(GeneralShellWindow, "ADDVPEPREVIEW",
                 [](GeneralShellWindow& w, const Value& h) {
                     return w.addVpePreview(static_cast<long>(h.asNumber()));
                 }),
    KB_METHOD_FN(GeneralShellWindow, "ISVPEPREVIEWOPEN",
                 [](GeneralShellWindow& w, const Value& u) { return w.isVpePreviewOpen(u); }),
    KB_METHOD(GeneralShellWindow, fileExit), KB_METHOD(GeneralShellWindow, windowCascade),
    KB_METHOD(GeneralShellWindow, windowTile), KB_METHOD(GeneralShellWindow, windowIcon),
    KB_METHOD(GeneralShellWindow, dim640x480), KB_METHOD(GeneralShellWindow, dim800x600),
    KB_METHOD(GeneralShellWindow, dim1024x768), KB_METHOD(GeneralShellWindow, loadCPPlusDll),
    KB_METHOD_FN(GeneralShellWindow, "REORG", [](GeneralShellWindow& w) { return w.reorg(); }),
    KB_METHOD_FN(GeneralShellWindow, "CHECKDBF",
                 [](GeneralShellWindow& w) { return w.checkDbf(); }),
    KB_METHOD(GeneralShellWindow, saveDb), KB_METHOD(GeneralShellWindow, restoreDb),
    KB_METHOD(GeneralShellWindow, importTabelle), KB_METHOD(GeneralShellWindow, executeScript),
    KB_METHOD(GeneralShellWindow, deleteVpeSettings),
    KB_METHOD(GeneralShellWindow, cleanOldRuntimeFiles))

namespace {

// Shared by applyStoredGeometry and writeGeometry; both must use the same section or the saved
// place is not found again.
constexpr const char* kSection = "Window";

}  // namespace

// Size is settled before position because both centrings use the corrected w and h. Example:
// screen height 1080, work area 1920 x 1040 above a 40 pixel task bar, stored 450 x 700 at x 2000,
// y -1. The width becomes 1920, the height stays 700, x becomes (1920 - 1920) / 2 = 0, y becomes
// 170 + 40 = 210, and top is 1080 - 210 - 700 = 170.
ShellGeometry shellGeometry(const StoredShellGeometry& s, int screenHeight, const FrameRect& work) {
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    ShellGeometry g;
    int w = s.width, h = s.height, x = s.x, y = s.y;
    if (w < 500 || w > workWidth) w = workWidth;
    if (h < 350 || h > workHeight) h = workHeight;
    if (x > workWidth) x = (workWidth - w) / 2;
    if (y < 0) y = (workHeight - h) / 2 + (screenHeight - workHeight);
    g.size = {w, h};
    g.origin = {x, y};
    g.top = screenHeight - y - h;
    return g;
}

// A value that fails its test is left out, so the INI file keeps the one from an earlier close.
// Example: origin (-8, 30), size 1000 x 400, screen 1920 x 1080 gives x-Position 0, y-Position 30
// and Width 1000; Height is missing because 400 is not above 400.
std::vector<std::pair<std::string, int>> closeGeometryWrites(gui::Point origin, gui::Dimension size,
                                                             gui::Dimension screen) {
    std::vector<std::pair<std::string, int>> writes;
    if (origin.x < screen.width) writes.emplace_back("x-Position", std::max(origin.x, 0));
    if (origin.y < screen.height) writes.emplace_back("y-Position", std::max(origin.y, 0));
    if (size.height > 400) writes.emplace_back("Height", size.height);
    if (size.width > 600) writes.emplace_back("Width", size.width);
    return writes;
}

GeneralShellWindow::GeneralShellWindow(gui::Window* owner)
    : gui::ShellWindow(owner), cBackupPath_(os::documentPath()) {
    // Deleted records are hidden in every table from now on.
    core::runtime().deletedHidden = true;
}

GeneralShellWindow::~GeneralShellWindow() = default;

void GeneralShellWindow::createWidgets() {
    // Must come first: the connections, the status bar and the geometry below work on the window
    // it creates.
    gui::ShellWindow::createWidgets();
    // The session end runs FILEEXIT without the question (in place of the layer's plain
    // query); the shell refuses only when a child stays open.
    QObject::disconnect(qApp, &QGuiApplication::commitDataRequest, mainWindow(), nullptr);
    // mainWindow() is the context object, so Qt drops this connection when that window is
    // destroyed and the captured this is not used afterwards.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, mainWindow(),
                     [this](QSessionManager& m) {
                         if (!queryEndSession()) m.cancel();
                     });
    enableStatusBar(true);
    // The status bar shows the time of day.
    if (gui::StatusBar* bar = statusBar(); bar && bar->qbar()) {
        // The label belongs to the status bar and the timer to the label, so Qt deletes both with
        // the bar and no tick reaches a dead label.
        auto* clock = new QLabel(bar->qbar());
        bar->qbar()->addPermanentWidget(clock);
        auto tick = [clock] { clock->setText(QTime::currentTime().toString("HH:mm:ss")); };
        // Called once by hand, as the timer's first tick comes a second later and the label would
        // be blank until then.
        tick();
        auto* timer = new QTimer(clock);
        QObject::connect(timer, &QTimer::timeout, clock, tick);
        timer->start(1000);
    }
    applyStoredGeometry();
    // The print engine's notices of closed previews.
    std::weak_ptr<core::Object> weak = weak_from_this();
    // The receiver holds a weak reference: it does not keep the shell alive, and a notice that
    // arrives after the shell is gone finds nothing to lock and is dropped.
    print::setVpeNotificationReceiver([weak](const print::VpeNotification& n) {
        if (auto s = std::dynamic_pointer_cast<GeneralShellWindow>(weak.lock()))
            s->vpeNotification(n.code, n.docHandle);
    });
}

void GeneralShellWindow::applyStoredGeometry() {
    files::IniFileSpec* ini = files::userIniFile().get();
    // Without a user INI file the window keeps the size and place it was created with.
    if (!ini) return;
    StoredShellGeometry s;
    s.width = static_cast<int>(ini->getInt(kSection, "Width"));
    s.height = static_cast<int>(ini->getInt(kSection, "Height"));
    s.x = static_cast<int>(ini->getInt(kSection, "x-Position"));
    s.y = static_cast<int>(ini->getInt(kSection, "y-Position"));
    const ShellGeometry g = shellGeometry(s, getScreenY(), getScreenArea());
    setSize(g.size);
    setOrigin(g.origin);
}

// ---- child windows ----

void GeneralShellWindow::addChildWindow(const Value& w) {
    if (!w.isObject() || !w.asObject()) return;
    // Tested before the insertion, so the panel is hidden on the change from no child to one.
    if (oStartPanel_ && aChildWindows_.empty()) oStartPanel_->hide();
    // A window that registers twice is listed once and so is asked and notified once.
    if (!isChild(w.asObject())) aChildWindows_.push_back(w.asObject());
}

bool GeneralShellWindow::isChild(const core::ObjectPtr& w) const {
    return std::find(aChildWindows_.begin(), aChildWindows_.end(), w) != aChildWindows_.end();
}

// Takes the window off the list and nothing more; deleteChildWindow adds the return of the start
// panel. An unlisted window is no error.
void GeneralShellWindow::removeChild(const Value& w) {
    if (w.isObject()) std::erase(aChildWindows_, w.asObject());
}

void GeneralShellWindow::deleteChildWindow(const Value& w) {
    removeChild(w);
    // During the shell's own close the panel must not flash up between one child and the next.
    if (lClosing_) return;
    core::services().processEvents();
    // The events just processed may have opened another child or begun the shell's close, so both
    // conditions are read after them.
    if (!panelWanted() || lClosing_) return;
    oStartPanel_->show();
    if (widget()) widget()->setFocus();
    core::services().processEvents();
    // Focus is set a second time because the events handled after showing the panel can move it.
    if (widget()) widget()->setFocus();
    // The panel is tested again, since a close handled in those events releases it through
    // endStartPanel.
    if (oStartPanel_ && oStartPanel_->widget()) oStartPanel_->widget()->repaint();
}

// Reports its outcome through the child list: a child still registered on return counts as having
// stayed open. The caller must hold a reference to the child, as w is a plain pointer used after
// events and after the child's own code have run.
void GeneralShellWindow::askChildToClose(const core::ObjectPtr& child) {
    auto* w = dynamic_cast<gui::Window*>(child.get());
    if (!w || w->destroyed()) {
        removeChild(Value(child));
        return;
    }
    // The checks below take an invisible window for an ended one, so a child that was merely
    // hidden has to be shown before it is asked.
    w->show();
    // A child that its answer ended without leaving the list itself (a plan window ends by
    // hiding, without its close) is gone all the same.
    auto dropWhenEnded = [&] {
        // Lets a pending hide or close take effect before visibility is read.
        core::services().processEvents();
        if (!w->destroyed() && (!w->widget() || !w->widget()->isVisible()))
            removeChild(Value(child));
    };
    // An editor with unsaved changes asks as it does for Esc; "Cancel" or a save that was
    // refused keeps it (and the program) open. "Yes" saves as OK does: an editor that stays
    // open after its save (a new plan, numbered by its first save) closes now as the others do.
    if (auto* editor = dynamic_cast<GeneralDataWindow*>(w); editor && !editor->mayDropChanges()) {
        // mayDropChanges can have closed the editor by itself, so it is looked at afresh before
        // anything more is sent to it.
        core::services().processEvents();
        if (w->destroyed() || !isChild(child) || !w->widget() || !w->widget()->isVisible()) {
            removeChild(Value(child));
            return;
        }
        // Still unsaved means cancelled or refused: the editor stays registered, which stops the
        // caller's round. Otherwise it goes on to the normal close below.
        if (editor->hasUnsavedChanges()) return;
    }
    if (w->respondsTo("CANCELBUTTON")) {
        // The child may ask its own questions and close.
        w->send("CANCELBUTTON");
        dropWhenEnded();
    } else {
        w->endWindow();
        // Ended without leaving the list itself: it is gone all the same.
        if (!w->widget() || !w->widget()->isVisible()) removeChild(Value(child));
    }
}

bool GeneralShellWindow::closeAllChildren() {
    // Children unregister while they are being asked, which would upset a loop over the list
    // itself. The copy also keeps each object alive during its visit. With A, B, C registered, C
    // is asked first; if B then stays open, A is not asked and the result is false.
    const std::vector<core::ObjectPtr> copy = aChildWindows_;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        askChildToClose(*it);
        // A child that stays open (its user chose Cancel) ends the round: the windows it
        // works with (the list whose server an editor uses) stay as they are.
        if (isChild(*it)) break;
    }
    // Reads the live list, so a child registered during the round also makes the answer false.
    return aChildWindows_.empty();
}

void GeneralShellWindow::broadcastMessage(const Value& sender, const Value& u1, const Value& u2,
                                          const Value& u3) {
    // Over a copy: a child that closes in its handler leaves the list, and every other child
    // still gets the message; one that closed before its turn does not.
    const std::vector<core::ObjectPtr> copy = aChildWindows_;
    for (const core::ObjectPtr& child : copy) {
        // A sender that is not an object excludes nobody.
        if (!child || (sender.isObject() && child == sender.asObject())) continue;
        if (!isChild(child)) continue;
        child->sendIfDefined("RECEIVEBROADCASTMESSAGE", {u1, u2, u3});
    }
}

// ---- members ----

std::vector<std::string> GeneralShellWindow::openServers() const {
    return data::busyTableFiles(aDbServers_);
}

void GeneralShellWindow::setAppName(const Value& v) {
    // Values of another type are ignored without notice, here and in the three setters below.
    if (v.isString()) cAppName_ = v.asString();
}
void GeneralShellWindow::setBackupFile(const Value& v) {
    if (v.isString()) cBackupFile_ = v.asString();
}
void GeneralShellWindow::setBackupPath(const Value& v) {
    if (v.isString()) cBackupPath_ = v.asString();
}
void GeneralShellWindow::setAskBeforeClose(const Value& v) {
    if (v.isLogical()) lAskBeforeClose_ = v.asLogical();
}

// ---- print previews ----

int GeneralShellWindow::addVpePreview(long handle) {
    // The list exists only while it has entries, since vpeNotification drops it with the last one;
    // previewsNone relies on this.
    if (!aPreviews_) aPreviews_.emplace();
    aPreviews_->push_back(handle);
    return static_cast<int>(aPreviews_->size());
}

bool GeneralShellWindow::isVpePreviewOpen(const Value& u) const {
    if (!aPreviews_) return false;
    // Stays 0 when the argument is neither a number nor an object with DOCHANDLE or HANDLE; the
    // search below then looks for 0.
    long h = 0;
    if (u.isNumber())
        h = static_cast<long>(u.asNumber());
    else if (u.isObject() && u.asObject()) {
        const core::ObjectPtr& o = u.asObject();
        if (o->respondsTo("DOCHANDLE"))
            h = static_cast<long>(o->send("DOCHANDLE").asNumber());
        else if (o->respondsTo("HANDLE"))
            h = static_cast<long>(o->send("HANDLE").asNumber());
    }
    return std::find(aPreviews_->begin(), aPreviews_->end(), h) != aPreviews_->end();
}

// True means the notice concerned a closed or destroyed preview, not that an entry was removed.
// With 11 and 12 listed, the close of 11 leaves 12 and answers true; a later destroy notice for 11
// removes nothing and still answers true. Once 12 closes the list is gone, and further notices
// answer false.
bool GeneralShellWindow::vpeNotification(int code, long docHandle) {
    if (!aPreviews_ || !print::vpeClassExists("VPEINFO")) return false;
    const int mapped = print::VpeInfo().vpeMapMessage(code);
    if (mapped != print::kVpePreviewClosed && mapped != print::kVpePreviewDestroyed) return false;
    std::erase(*aPreviews_, docHandle);
    if (aPreviews_->empty()) aPreviews_.reset();
    return true;
}

// ---- start panel ----

void GeneralShellWindow::centerStartPanel(bool inShellSize) {
    if (!panelWanted() || !oStartPanel_->widget()) return;
    std::optional<gui::Dimension> area;
    // Left empty, the area lets centerDialog choose its own reference; expose passes the shell's
    // current size instead.
    if (inShellSize) area = size();
    centerDialog(*oStartPanel_, false, area);
}

void GeneralShellWindow::show(int showState) {
    gui::ShellWindow::show(showState);
    if (showState != gui::SHOW_MINIMIZED) centerStartPanel(false);
}

void GeneralShellWindow::expose() {
    gui::ShellWindow::expose();
    centerStartPanel(true);
}

void GeneralShellWindow::moved() {
    gui::ShellWindow::moved();
    centerStartPanel(false);
}

void GeneralShellWindow::activated() {
    gui::ShellWindow::activated();
    // Remembers that the shell was minimised, so the first activation after it is restored gives
    // it the focus once, and only while the start panel is due.
    if (widget() && widget()->isMinimized()) {
        lIconic_ = true;
    } else if (lIconic_) {
        lIconic_ = false;
        if (panelWanted() && widget()) widget()->setFocus();
    }
}

// ---- ending ----

void GeneralShellWindow::fileExit() {
    if (lAskBeforeClose_ && !lEndSession_) {
        if (!core::yesNoBox(self(), core::resString(2040, "Programm beenden"),
                            core::resString(2041, "Das Programm wirklich beenden?")))
            return;
    }
    // Set before the children are asked: queryClose then does not put the exit question again, and
    // deleteChildWindow does not bring the panel back.
    lClosing_ = true;
    // A child that stays open keeps the program running; it is not asked a second time.
    if (closeAllChildren() && close()) {
        if (gui::Application* application = gui::Application::instance()) application->quit(0);
    } else {
        // Cleared when the exit fails, so that later child closes show the panel again and the
        // next attempt can ask its question.
        lClosing_ = false;
    }
}

bool GeneralShellWindow::queryEndSession() {
    lEndSession_ = true;
    fileExit();
    // fileExit returns nothing; closedDone_, set in closed(), shows whether the shell really
    // ended.
    return closedDone_;
}

bool GeneralShellWindow::queryClose() {
    // A refusal by the base ends the attempt before the user is asked or a child is touched.
    if (!gui::ShellWindow::queryClose()) return false;
    if (!lClosing_ && lAskBeforeClose_ && !lEndSession_ &&
        !core::yesNoBox(self(), core::resString(2040, "Programm beenden"),
                        core::resString(2041, "Das Programm wirklich beenden?")))
        return false;
    // The close itself: every child asked once; one that stays open keeps the shell open.
    return closeChildrenOnce();
}

// After fileExit the list is already empty, so this succeeds at once. On success lClosing_ stays
// set for the closed() that follows; on failure it is cleared because the shell goes on working.
bool GeneralShellWindow::closeChildrenOnce() {
    lClosing_ = true;
    // Newest first, as the program's end asks: an editor before the list it works on.
    if (!closeAllChildren()) {
        lClosing_ = false;
        return false;
    }
    return true;
}

void GeneralShellWindow::endStartPanel() {
    if (!oStartPanel_) return;
    if (!oStartPanel_->destroyed()) {
        // A dialog has to end with a result, and 2 is the one the dialog base's own cancelButton
        // gives; other windows simply end. A panel already destroyed just loses its reference.
        if (auto* d = dynamic_cast<gui::DialogWindow*>(oStartPanel_.get()))
            d->endDialog(2);
        else
            oStartPanel_->endWindow();
    }
    oStartPanel_.reset();
}

void GeneralShellWindow::writeGeometry() {
    files::IniFileSpec* ini = files::userIniFile().get();
    // Place and size are read from the live window, so this must run before the base's closed().
    if (!ini || !widget()) return;
    for (const auto& [key, value] :
         closeGeometryWrites(origin(), size(), {getScreenX(), getScreenY()}))
        ini->writeInt(kSection, key, value);
}

void GeneralShellWindow::closed() {
    // The final work runs once however often closed() is called, and not at all after destroy(),
    // which sets the flag itself.
    if (!closedDone_) {
        closedDone_ = true;
        lClosing_ = true;
        endStartPanel();
        writeGeometry();
        aDbServers_.clear();
        // An empty receiver unhooks the shell from further preview notices.
        print::setVpeNotificationReceiver({});
    }
    gui::ShellWindow::closed();
}

void GeneralShellWindow::destroy() {
    if (destroyed()) return;
    lClosing_ = true;
    // The answer is ignored: a child that refuses cannot stop the shell from being taken down, and
    // the list is cleared below.
    closeAllChildren();
    // Taken down, not closed: nothing is written.
    closedDone_ = true;
    print::setVpeNotificationReceiver({});
    gui::ShellWindow::destroy();
    aChildWindows_.clear();
    endStartPanel();
    aDbServers_.clear();
}

// ---- commands ----

void GeneralShellWindow::dimTo(int width, int height) {
    // The tray's height comes off the named screen size: dim800x600 with a 40 pixel tray gives 800
    // x 560.
    setSize({width, height - getTrayHeight()});
}

bool GeneralShellWindow::loadCPPlusDll() {
    // Loading alone is not enough: the answer is true when ZIPCLASS is registered as well, and a
    // failed load skips that lookup.
    return appstate::loadCPPlusDll(Value(self())) &&
           core::ClassRegistry::instance().has(core::Symbol("ZIPCLASS"));
}

bool GeneralShellWindow::reorg() {
    core::errBox(Value(self()), Value(core::resString(2042, "Reorg-Methode nicht definiert!")));
    return false;
}

}  // namespace kb::ui
