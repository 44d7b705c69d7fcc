#include <filesystem>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/Menu.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/gui/TabControl.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;
using gui::Control;
using gui::DataWindow;
using Placement = gui::DataWindow::Placement;

// The keys of a key table in their order.
std::vector<int> keyCodes(const Value& table) {
    // An entry is an array with the key code first and its code block second; only the code is
    // taken here. An empty table gives an empty vector, which is what a closed window is expected
    // to answer.
    std::vector<int> codes;
    for (const Value& e : *table.asArray()) codes.push_back(int(e.asArray()->at(0).asNumber()));
    return codes;
}

// A printer set-up answered by printing into a PDF file; remembers the window it was shown for.
struct PdfPrinterHook {
    // The callback captures this object's address, so the hook must stay where it was built and
    // not be copied or moved. Answering Accepted stands for the user confirming the dialog after
    // the printer has been redirected to the file.
    explicit PdfPrinterHook(std::string file)
        : pdf(std::move(file)), hook([this](gui::ModalRequest& r) {
              EXPECT_EQ(r.kind, "PRINTSETUP");
              window = r.window;
              QPrinter* p = static_cast<QPrintDialog*>(r.dialog)->printer();
              p->setOutputFormat(QPrinter::PdfFormat);
              p->setOutputFileName(QString::fromStdString(pdf));
              return int(QDialog::Accepted);
          }) {}
    std::string pdf;
    core::Object* window = nullptr;
    // Declared last so that the file name and the window pointer exist before the callback is
    // installed, and so that the hook is taken away before they are destroyed.
    ScopedModalHook hook;
};

// Goes by size alone. The error code has to be checked as well: for a missing file file_size
// returns the largest unsigned value, which would pass the comparison with 100.
bool isPdf(const std::string& path) {
    std::error_code ec;
    return std::filesystem::file_size(path, ec) > 100 && !ec;
}

// Gives each test a visible shell of its own. Windows receive it as a plain pointer, so the
// fixture's shared pointer must keep it alive for as long as they are in use.
class InShell : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        shell = gui::makeWindow<ShellStandIn>();
        shell->widget()->resize(900, 700);
        shell->show();
    }
    // The window is built, created and shown in that order, and pending events run before it is
    // handed out, so a test can press keys at once. The optional caller is the window or control
    // from which it is said to be opened.
    std::shared_ptr<EditStandIn> edit(Value caller = {}) {
        auto w = std::make_shared<EditStandIn>(shell.get(), testTemplate("FWEDIT"), nullptr,
                                               Placement::Automatic, caller);
        w->create();
        w->show();
        QApplication::processEvents();
        return w;
    }
    // An edit window with one tab page of the class P.
    template <class P>
    std::shared_ptr<EditStandIn> withPage(P*& page) {
        // The tab control builds its page through the factory given to appendTab, with the owner
        // it passes in. The page is then looked up by its symbol and cast to P, giving null if it
        // is of another class. It comes back as a plain pointer, so the caller should hold the
        // returned window while using it.
        auto w = std::make_shared<EditStandIn>(shell.get(), testTemplate("FWTABS"));
        w->create();
        auto* tabs = w->controlAs<gui::TabControl>(101);
        tabs->appendTab(Symbol("PAGE1"), "Allgemein", [](gui::Window* owner) {
            return std::make_shared<P>(owner, testTemplate("FWPAGE"));
        });
        page = dynamic_cast<P*>(tabs->page(Symbol("PAGE1")));
        w->show();
        QApplication::processEvents();
        return w;
    }
    std::shared_ptr<ShellStandIn> shell;
};

TEST_F(InShell, CreationRegistersBindsTheKeysAndGreysTheCloseOfEditWindowsOnly) {
    auto w = edit();
    EXPECT_EQ(shell->added, std::vector<core::Object*>{w.get()});
    // The order matters as well as the content: F12 is bound before the print key, and later tests
    // index into the table on that basis.
    EXPECT_EQ(keyCodes(w->send("SETKEY")), (std::vector<int>{gui::VK_F12, gui::VK_SNAPSHOT}));
    EXPECT_FALSE(w->sysCloseEnabled());
    EXPECT_FALSE(w->widget()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->widget()->isVisible());

    // A list form has no OKBUTTON, so F12 is not bound; it keeps its Close.
    auto list = std::make_shared<ListFormStandIn>(shell.get(), testTemplate("FWPAGE"));
    list->create();
    EXPECT_EQ(keyCodes(list->send("SETKEY")), std::vector<int>{gui::VK_SNAPSHOT});
    EXPECT_TRUE(list->sysCloseEnabled());
    gui::test::pressKey(list->control(Symbol("FIRST"))->widget(), gui::VK_F12);  // nothing

    EXPECT_EQ(w->send("GETSHELL").asObject().get(), shell.get());
    w->send("DEACTIVATEALLOLEOBJECTS");
    // The active-window flag follows the frame's activation both ways.
    QEvent activate(QEvent::WindowActivate), deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers at once, so the flag can be read on the next line without running the
    // event loop. The test does not depend on the desktop really activating the frame.
    QCoreApplication::sendEvent(w->widget(), &activate);
    EXPECT_TRUE(w->send("HASFOCUS").asLogical());
    QCoreApplication::sendEvent(w->widget(), &deactivate);
    EXPECT_FALSE(w->send("HASFOCUS").asLogical());
    EXPECT_EQ(shell->adjustments, 1);
    // A Qt scroll area puts its content into a viewport, so the surface's parent is the viewport
    // and the grandparent is the scroll area itself.
    auto* scroll = qobject_cast<QAbstractScrollArea*>(w->surface()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    // Without an argument the message turns the bars off; passing true brings them back as needed.
    w->send("ENABLEWINDOWSCROLLBARS");
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    w->enableWindowScrollBars(true);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(w->surfaceObject().send("TOOLTIPTEXT").asString(), "Firma bearbeiten");
    // The tooltip text follows the caption, and the shell is told of the change. Its list holds
    // just this one entry, so the caption given at creation was not reported.
    w->send("CAPTION", {Value("Firma Huber")});
    EXPECT_EQ(w->send("TOOLTIPTEXT").asString(), "Firma Huber");
    EXPECT_EQ(shell->captions, std::vector<std::string>{"Firma Huber"});
}

TEST_F(InShell, EscRunsCancelButtonOnceInTheWindowAndOnItsTabPage) {
    auto w = edit();
    gui::test::pressKey(w->ctl("CITY")->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(w->cancels, 1);

    PageStandIn* page = nullptr;
    auto tabs = withPage(page);
    ASSERT_TRUE(page);
    // The page has its own cancel handler and also passes the call on, so both counters must read
    // one. A second count on the window would mean that the key had been handled twice.
    gui::test::pressKey(page->control(Symbol("FIRST"))->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(page->cancels, 1);
    EXPECT_EQ(tabs->cancels, 1);  // passed on by the page, once

    // A page without CANCELBUTTON hands Esc to the window that holds it.
    PlainPageStandIn* plain = nullptr;
    auto other = withPage(plain);
    gui::test::pressKey(plain->control(Symbol("FIRST"))->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(other->cancels, 1);

    // A binding of Esc takes Esc over.
    int bound = 0;
    // The window has already counted one cancel from the start of the test. After the new binding
    // the block runs and the count stays at one, so a bound Esc replaces the cancel instead of
    // adding to it.
    w->conventions().setKey(gui::VK_ESCAPE, makeBlock([&](core::Args) -> Value {
                                ++bound;
                                return {};
                            }));
    gui::test::pressKey(w->ctl("CITY")->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(w->cancels, 1);
}

TEST_F(InShell, F12RunsOkOnlyWhereTheClassHasOneAndTabPagesReachTheirOwner) {
    auto w = edit();
    gui::test::pressKey(w->ctl("NAME")->widget(), gui::VK_F12);
    EXPECT_EQ(w->oks, 1);
    // The surface passes OKBUTTON on.
    w->surfaceObject().send("OKBUTTON");
    EXPECT_EQ(w->oks, 2);

    // The key is pressed in a control of the page, but the count is read from the window that
    // holds the page: F12 has to travel up to the owner's OK handler.
    PageStandIn* page = nullptr;
    auto tabs = withPage(page);
    gui::test::pressKey(page->control(Symbol("FIRST"))->widget(), gui::VK_F12);
    EXPECT_EQ(tabs->oks, 1);
}

TEST_F(InShell, PrintScreenPrintsAPageToPdfAndATabPagePrintsItsOwner) {
    kb::test::TempDir dir;
    auto w = edit();
    {
        // The inner block limits this hook's life, so it is gone before the next one with another
        // file name is installed.
        PdfPrinterHook printer(dir.file("edit.pdf"));
        gui::test::pressKey(w->ctl("NAME")->widget(), gui::VK_SNAPSHOT);
        EXPECT_EQ(printer.hook.calls, 1);
        EXPECT_EQ(printer.window, w.get());
        EXPECT_TRUE(isPdf(printer.pdf));
        // A device given prints nothing.
        EXPECT_FALSE(w->printWindow(Value(std::make_shared<gui::PrintingDevice>())));
        EXPECT_EQ(printer.hook.calls, 1);
    }
    PageStandIn* page = nullptr;
    auto tabs = withPage(page);
    PdfPrinterHook printer(dir.file("page.pdf"));
    gui::test::pressKey(page->control(Symbol("FIRST"))->widget(), gui::VK_SNAPSHOT);
    EXPECT_EQ(printer.hook.calls, 1);
    // The page passes printing to its owner, so the set-up dialog is shown for the window with the
    // tabs and not for the page.
    EXPECT_EQ(printer.window, tabs.get());
    EXPECT_TRUE(isPdf(printer.pdf));

    // A cancelled set-up prints nothing.
    ScopedModalHook cancel([](gui::ModalRequest&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(w->send("PRINT").asLogical());
}

TEST_F(InShell, SetKeyAddsReplacesInPlaceAndRemoves) {
    auto w = edit();
    Value a = makeBlock([](core::Args) { return Value("a"); });
    Value b = makeBlock([](core::Args) { return Value("b"); });
    // One message serves four purposes: without arguments it reads the table, with a key and a
    // block it adds or replaces, and with a key alone it removes. A new key goes to the end, so F2
    // comes third.
    w->send("SETKEY", {Value(gui::VK_F2), a});
    EXPECT_EQ(keyCodes(w->send("SETKEY")),
              (std::vector<int>{gui::VK_F12, gui::VK_SNAPSHOT, gui::VK_F2}));
    // The answer is the table after the change. F12 keeps its first place although its block is
    // new, which is why the block can be fetched from entry 0, element 1.
    Value table = w->send("SETKEY", {Value(gui::VK_F12), b});
    EXPECT_EQ(keyCodes(table), (std::vector<int>{gui::VK_F12, gui::VK_SNAPSHOT, gui::VK_F2}));
    EXPECT_EQ(table.asArray()->at(0).asArray()->at(1).asBlock()->eval({}).asString(), "b");
    gui::test::pressKey(w->ctl("NAME")->widget(), gui::VK_F12);
    EXPECT_EQ(w->oks, 0);  // the new block runs

    EXPECT_EQ(keyCodes(w->send("SETKEY", {Value(gui::VK_SNAPSHOT)})),
              (std::vector<int>{gui::VK_F12, gui::VK_F2}));
    // F5 was not bound, so removing it leaves the table as it was and raises no error.
    EXPECT_EQ(keyCodes(w->send("SETKEY", {Value(gui::VK_F5)})),
              (std::vector<int>{gui::VK_F12, gui::VK_F2}));
    EXPECT_FALSE(w->key(gui::VK_SNAPSHOT));
}

// The key table, the Esc flag and the minimum size are the window's own: set through the
// platform's window, by the concrete type or by name, each way answers the same.
TEST_F(InShell, KeysEscAndMinimumSizeAgreeThroughTheBaseAndByName) {
    auto w = edit();
    gui::Window& base = *w;
    Value f3 = makeBlock([](core::Args) { return Value("f3"); });
    base.setKey(gui::VK_F3, f3);
    int handled = 0;
    // A plain C++ handler is accepted too and still appears in the table as a block, so code
    // reading the table by name can run it like the others.
    base.setKey(gui::VK_F4, [&handled](gui::Control*) { ++handled; });
    EXPECT_EQ(keyCodes(w->send("SETKEY")),
              (std::vector<int>{gui::VK_F12, gui::VK_SNAPSHOT, gui::VK_F3, gui::VK_F4}));
    const Value none;
    // Entry 3 is F4, after F12, the print key and F3. The block is evaluated with one empty value
    // in the place of the control, and the C++ handler behind it must run once.
    w->send("SETKEY").asArray()->at(3).asArray()->at(1).asBlock()->eval(core::Args(&none, 1));
    EXPECT_EQ(handled, 1);
    // An empty binding removes the key, just as the message with a key alone does, and the entries
    // behind it move up.
    base.setKey(gui::VK_F3, gui::KeyBinding{});
    EXPECT_EQ(keyCodes(w->send("SETKEY")),
              (std::vector<int>{gui::VK_F12, gui::VK_SNAPSHOT, gui::VK_F4}));

    EXPECT_TRUE(w->send("ESCKEYCLOSE").asLogical());
    EXPECT_FALSE(w->send("ESCKEYCLOSE", {Value(false)}).asLogical());
    EXPECT_FALSE(base.escKeyClose());
    gui::test::pressKey(w->ctl("NAME")->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(w->cancels, 0);  // Esc no longer cancels
    w->setEscKeyClose(true);
    EXPECT_TRUE(w->send("ESCKEYCLOSE").asLogical());

    // The frame is 120 - 40 = 80 wide, below the minimum of 100. The left edge is being dragged,
    // so the right edge stays at 120 and the left one moves to 120 - 100 = 20. The height of 90 is
    // enough and stays.
    base.setMinSize(gui::Dimension{100, 50});
    EXPECT_EQ(w->sizing(FrameRect{40, 10, 120, 100}, WMSZ_LEFT), (FrameRect{20, 10, 120, 100}));
    // An empty dimension lifts the limit again, so the same frame of 80 passes unchanged.
    base.setMinSize(gui::Dimension{});
    EXPECT_EQ(w->sizing(FrameRect{40, 10, 120, 100}, WMSZ_LEFT), (FrameRect{40, 10, 120, 100}));
}

TEST_F(InShell, ClosingDropsUnsavedEditsAndBringsTheCallerToTheFront) {
    kb::test::TempDir dir;
    ASSERT_TRUE(dbserver::DbServer::create(
        dir.file("FIRMA.DBF"), kb::test::structureOf({kb::test::row("NAME", "C", 20)})));
    // The record is committed with Huber before the window opens. That gives the later check a
    // stored value to return to when the unsaved edit is dropped.
    auto server = std::make_shared<dbserver::DbServer>(dir.file("FIRMA.DBF"));
    EXPECT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("Huber"));
    EXPECT_TRUE(server->commit());

    auto caller = edit();
    // The caller given here is a control, not a window. Both are derived from it: its window
    // becomes the caller window and the control itself the caller edit.
    auto w = std::make_shared<EditStandIn>(shell.get(), testTemplate("FWEDIT"), server,
                                           Placement::Automatic,
                                           Value(caller->ctl("CITY")->shared_from_this()));
    w->create();
    w->show();
    EXPECT_EQ(w->callerWindow(), caller.get());
    EXPECT_EQ(w->callerEdit(), caller->ctl("CITY"));

    // The value is set by code and not typed, so the modified mark is set explicitly before the
    // focus change hands the edit to the record buffer.
    w->ctl("NAME")->setValue(Value("Maier"));
    w->ctl("NAME")->setModified(true);
    // The edit goes to the record buffer, as when the control loses the focus.
    w->controlFocusChanged(*w->ctl("NAME"), false);
    ASSERT_TRUE(w->recordChanged());
    // Only the first five characters are compared because the field is 20 wide and its value may
    // carry trailing blanks.
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString().substr(0, 5), "Maier");

    // A refused close keeps everything.
    w->allowClose = false;
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->aboutToClose());
    EXPECT_TRUE(shell->deleted.empty());
    EXPECT_EQ(w->callerWindow(), caller.get());
    EXPECT_EQ(keyCodes(w->send("SETKEY")).size(), 2u);

    w->allowClose = true;
    EXPECT_TRUE(w->send("CLOSE").asLogical());
    // Closing puts the committed value back into the buffer, so Maier, which reached the record
    // but was not saved, is gone.
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString().substr(0, 5), "Huber");
    EXPECT_EQ(shell->deleted, std::vector<core::Object*>{w.get()});
    // Qt lists the subwindows from bottom to top in stacking order, so the last one is in front.
    EXPECT_EQ(shell->mdiArea()->subWindowList(QMdiArea::StackingOrder).back(), caller->widget());
    EXPECT_EQ(w->callerWindow(), nullptr);
    EXPECT_TRUE(w->send("SETKEY").asArray()->empty());
}

TEST_F(InShell, TheTitleBarsCloseIsTheWindowsOwnClose) {
    // Edit windows have no title-bar close; a list form keeps it.
    auto list = std::make_shared<ListFormStandIn>(shell.get(), testTemplate("FWPAGE"));
    list->create();
    list->show();
    // Closes the Qt frame as the title bar would, not through the window object's own close(). The
    // shell's list shows that the window's own close still ran.
    list->widget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(shell->deleted, std::vector<core::Object*>{list.get()}) << "left the shell's list";
}

TEST_F(InShell, MenuCommandsGoToTheWindowThenTheShellThenOpenTheNamedClass) {
    auto w = edit();
    auto menu = std::make_shared<gui::Menu>();
    auto next = std::make_shared<gui::Menu>();
    // The window ends the life of its menus: setting a second menu destroys the first, and closing
    // the window destroys the one in use, even though the test still holds shared pointers to
    // both.
    w->setMenu(menu);
    w->setMenu(next);
    EXPECT_TRUE(menu->destroyed());
    EXPECT_FALSE(next->destroyed());

    w->dispatchCommand(Symbol("OKBUTTON"));
    EXPECT_EQ(w->oks, 1);
    // The window has no handler of this name, so the shell's method runs. The shell's command list
    // stays empty because the command was settled before that later stage.
    w->dispatchCommand(Symbol("SHELLONLY"));
    EXPECT_EQ(shell->shellOnlyCalls, 1);
    EXPECT_TRUE(shell->commands.empty());

    size_t before = shell->ownedWindows().size();
    // Neither the window nor the shell has a method of this name, so the command gets as far as
    // the shell's list and is then taken as a class name. One new window of that class is added to
    // the shell.
    w->send("MENUCOMMAND", {Value(Symbol("FWOPENED"))});
    EXPECT_EQ(shell->commands, std::vector<Symbol>{Symbol("FWOPENED")});
    ASSERT_EQ(shell->ownedWindows().size(), before + 1);
    EXPECT_EQ(shell->ownedWindows().back()->className(), Symbol("FWOPENED"));

    EXPECT_TRUE(w->close());
    EXPECT_TRUE(next->destroyed());
}

TEST_F(InShell, TabPagesNameTheirWindowAsCallerAndShell) {
    PageStandIn* page = nullptr;
    auto tabs = withPage(page);
    auto opened = std::make_shared<EditStandIn>(shell.get(), testTemplate("FWEDIT"));
    // The caller is a control on a tab page. A page does not count as a calling window, so the
    // search goes on to the window that holds it.
    opened->send("CALLER", {Value(page->control(Symbol("FIRST"))->shared_from_this())});
    EXPECT_EQ(opened->callerWindow(), tabs.get());
    opened->send("CALLER", {Value(42)});  // no window: nothing changes
    EXPECT_EQ(opened->callerWindow(), tabs.get());
    EXPECT_EQ(page->getShell(), shell.get());
    EXPECT_TRUE(page->isSubForm());
    // The single entry is the window with the tabs. The one named opened is never created in this
    // test and so is not registered either.
    EXPECT_TRUE(shell->added.size() == 1);  // the page is no child of the shell
}

TEST(SizingRule, KeepsTheEdgeOppositeTheDraggedOne) {
    // A frame is left, top, right, bottom. For WMSZ_TOPRIGHT the input is 80 wide and 30 high: the
    // right edge moves to 40 + 100 = 140 and the top to 100 - 50 = 50, while the opposite corner
    // at 40, 100 stays put. A side that is already long enough is left alone, as the width of 160
    // in the WMSZ_TOP row shows.
    const gui::Dimension min{100, 50};
    struct Case {
        int edge;
        FrameRect in, out;
    } cases[] = {
        {WMSZ_LEFT, {40, 10, 120, 100}, {20, 10, 120, 100}},
        {WMSZ_RIGHT, {40, 10, 120, 100}, {40, 10, 140, 100}},
        {WMSZ_TOPRIGHT, {40, 70, 120, 100}, {40, 50, 140, 100}},
        {WMSZ_BOTTOMRIGHT, {40, 70, 120, 100}, {40, 70, 140, 120}},
        {WMSZ_TOP, {40, 70, 200, 100}, {40, 50, 200, 100}},
        {WMSZ_TOPLEFT, {40, 70, 120, 100}, {20, 50, 120, 100}},
        {WMSZ_BOTTOM, {40, 70, 200, 100}, {40, 70, 200, 120}},
        {WMSZ_BOTTOMLEFT, {40, 70, 120, 100}, {20, 70, 120, 120}},
        {WMSZ_LEFT, {0, 0, 100, 50}, {0, 0, 100, 50}},  // exactly the minimum
    };
    for (const Case& c : cases) EXPECT_EQ(keepMinimumSize(c.in, c.edge, min), c.out) << c.edge;

    // The same rule is now applied by a window, which takes the minimum from its own setting.
    // Setting it also passes the size on to the Qt widget.
    auto w = gui::makeWindow<GeneralDataWindow>(nullptr, testTemplate("FWPAGE"), nullptr,
                                                Placement::ModelessDialog);
    FrameRect r{40, 10, 120, 100};
    EXPECT_EQ(w->sizing(r, WMSZ_LEFT), r);  // no minimum: unchanged
    w->setMinSize(min);
    EXPECT_EQ(w->sizing(r, WMSZ_LEFT), (FrameRect{20, 10, 120, 100}));
    EXPECT_EQ(w->widget()->minimumSize(), QSize(100, 50));
}

// Focus on a window of its own (focus follows the active window).
class Focus : public ::testing::Test {
  protected:
    // With no owner and as a modeless dialog the window gets a frame of its own. The focus that it
    // receives on being shown is cleared from the record, so a test sees only the changes it
    // causes.
    void SetUp() override {
        registerStandIns();
        w = std::make_shared<EditStandIn>(nullptr, testTemplate("FWEDIT"), nullptr,
                                          Placement::ModelessDialog);
        w->create();
        w->show();
        QApplication::processEvents();
        w->gained.clear();
    }
    Control* ctl(const char* n) const { return w->ctl(n); }
    std::shared_ptr<EditStandIn> w;
};

TEST_F(Focus, TwoDelayedRequestsFocusTheSecondOnceAndAHiddenWindowWaitsForShow) {
    // The second request replaces the first before events run. Events are processed twice so that
    // a leftover first request would show up as another entry. The name is given in lower case and
    // still finds NOTES.
    w->send("SETFOCUSDELAYED", {Value(ctl("CITY")->shared_from_this())});
    w->setFocusToControl(Value("notes"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(w->gained, std::vector<std::string>{"NOTES"});

    // A hidden window cannot take the focus, so the request stays pending through the event run
    // and is carried out once the window is shown again.
    w->hide();
    w->setFocusToControl(Value(Symbol("DAY")));
    QApplication::processEvents();
    EXPECT_EQ(w->pendingFocus(), ctl("DAY"));
    EXPECT_TRUE(w->send("ISHIDDEN").asLogical());
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->currentControl(), ctl("DAY"));
    EXPECT_FALSE(w->send("ISHIDDEN").asLogical());
}

TEST(FirstFocus, EditsBoxesAndListsWithATabStopThatAreEnabled) {
    gui::Window host;
    struct Case {
        const char* kind;
        uint32_t style;
        bool takes;
    } cases[] = {
        {"SINGLELINEEDIT", gui::WS_TABSTOP, true},
        {"SINGLELINEEDIT", 0, false},
        {"SINGLELINEEDIT", gui::WS_TABSTOP | gui::WS_DISABLED, false},
        {"MULTILINEEDIT", gui::WS_TABSTOP, true},
        {"CHECKBOX", gui::WS_TABSTOP, true},
        {"RADIOBUTTON", gui::WS_TABSTOP, true},
        {"COMBOBOX", gui::WS_TABSTOP, true},
        {"LISTBOX", gui::WS_TABSTOP, true},
        {"PUSHBUTTON", gui::WS_TABSTOP, false},
        {"FIXEDTEXT", gui::WS_TABSTOP, false},
        {"LISTVIEW", gui::WS_TABSTOP, false},
    };
    registerStandIns();
    for (const Case& c : cases) {
        gui::TemplateItem item;
        item.id = 1;
        item.className = Symbol(c.kind);
        auto control = gui::ControlFactory::instance().create(host, item);
        ASSERT_TRUE(control) << c.kind;
        // The style is set after creation, so the answer depends on the control as it stands and
        // not on its template item. Class and style both count: a push button with a tab stop is
        // refused, and so is an edit without one or with the disabled bit.
        control->setStyleWord(c.style);
        EXPECT_EQ(takesFirstFocus(*control), c.takes) << c.kind << " " << c.style;
    }
}

TEST_F(Focus, FirstControlAndTheRulesForADisabledControl) {
    // Positions: 1 text, 2 NAME, 3 text, 4 CITY, 5 text, 6 DAY, 7 ACTIVE, 8 group, 9 NOTES,
    // 10 ITEMS, 11 OK, 12 CANCEL.
    EXPECT_EQ(w->send("GETFIRSTFOCUSCONTROL").asNumber(), 2);
    EXPECT_EQ(w->currentControl(), ctl("NAME"));
    // The number is the position at which the search starts. Position 3 is a text, which cannot
    // take the focus, so the search goes on to CITY at 4.
    w->setFocusToFirstControl(Value(3));
    EXPECT_EQ(w->currentControl(), ctl("CITY"));

    // In the second row NAME at position 2 is the first focusable control and had the focus last,
    // so disabling ACTIVE at 7 moves the focus past the group at 8 to NOTES at 9. In the third row
    // the last focus, DAY at 6, lies behind the first control and is not the one being disabled,
    // so it stays. No row disables a control itself, so the rows do not affect each other.
    struct Case {
        const char* last;      // the control that had the focus last
        const char* disabled;  // the control being disabled
        bool moved;            // the answer
        const char* focused;   // the focus afterwards
    } cases[] = {
        {"CITY", "CITY", true, "DAY"},      // the focused control moves it on
        {"NAME", "ACTIVE", true, "NOTES"},  // the last focus at or before the first
        {"DAY", "ACTIVE", false, "DAY"},    // the last focus elsewhere: nothing moves
        {"NAME", "NAME", true, "CITY"},
    };
    for (const Case& c : cases) {
        ctl(c.last)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(w->lastFocusControl(), ctl(c.last));
        EXPECT_EQ(w->checkFocusDisabled(Value(ctl(c.disabled)->shared_from_this())), c.moved)
            << c.last << " " << c.disabled;
        EXPECT_EQ(w->currentControl(), ctl(c.focused)) << c.last << " " << c.disabled;
    }
    // While a delayed focus waits nothing moves.
    ctl("CITY")->setFocus();
    // Events are deliberately not run after this request, so it is still waiting during the checks
    // below. Moving the focus now would compete with it, so both calls leave CITY as it is.
    w->setFocusDelayed(ctl("NOTES"));
    EXPECT_FALSE(w->checkFocusDisabled(Value(ctl("CITY")->shared_from_this())));
    EXPECT_EQ(w->currentControl(), ctl("CITY"));
    w->setFocusToFirstControl();
    EXPECT_EQ(w->currentControl(), ctl("CITY"));
}

// A table server with field specifications, and record rules answered by the test.
class RuledServer : public dbserver::DbServer {
    KB_OBJECT(RuledServer)
  public:
    using dbserver::DbServer::DbServer;
    // An empty answer means that the record is valid; otherwise the answer is the symbol of the
    // field that broke a rule. The owner is noted so that a test can see which window asked.
    Value checkValues(const Value& owner) {
        owners.push_back(owner.asObject().get());
        return failing.empty() ? Value() : Value(failing);
    }
    Symbol failing;
    std::vector<core::Object*> owners;
};
KB_DEFINE_CLASS(RuledServer, dbserver::DbServer, KB_METHOD(RuledServer, checkValues))

class Bound : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        using kb::test::row;
        ASSERT_TRUE(dbserver::DbServer::create(
            dir.file("FIRMA.DBF"),
            kb::test::structureOf({row("NAME", "C", 30), row("CITY", "C", 20), row("DAY", "D", 8),
                                   row("NOTES", "M", 10), row("ACTIVE", "L", 1)})));
        server = std::make_shared<RuledServer>(dir.file("FIRMA.DBF"));
        ASSERT_TRUE(server->used());
        // The rules are added after the specification has been attached to the server. This works
        // because the server's data field shares the same object. The description of a rule's
        // label is the message shown when the rule fails.
        auto name = spec("NAME", 'C', 30, "Name", "Der Name der Firma");
        name->setRequired(
            true, std::make_shared<dbserver::HyperLabel>(Symbol("NAMEREQ"), "", "Der Name fehlt"));
        auto city = spec("CITY", 'C', 20, "Ort", "");
        city->setPicture("@!");
        city->setMinLength(3, std::make_shared<dbserver::HyperLabel>(Symbol("CITYLEN"), "",
                                                                     "Der Ort ist zu kurz"));
        spec("DAY", 'D', 8, "Datum", "Der Stichtag");
        spec("NOTES", 'M', 10, "Notizen", "Freier Text");
        // A record has to exist before a window is bound, since the tests write into its fields.
        EXPECT_TRUE(server->append());
    }
    dbserver::FieldSpecPtr spec(const char* field, char type, int len, const char* caption,
                                const char* description) {
        // One label serves both the specification and the data field. Its help context is built
        // from the field name, so NAME gives H_NAME, the value expected later on the bound
        // control.
        auto label = std::make_shared<dbserver::HyperLabel>(Symbol(field), caption, description,
                                                            std::string("H_") + field);
        auto s = std::make_shared<dbserver::FieldSpec>(label, type, len, 0);
        EXPECT_TRUE(server->setDataField(server->fieldPos(Value(field)),
                                         std::make_shared<dbserver::DataField>(label, s)));
        return s;
    }
    // Returns the window without a server, so that the test decides when to bind. The labels are
    // set after create(), when the controls exist, and before binding, which is when missing parts
    // are filled in.
    std::shared_ptr<EditStandIn> window() {
        auto w = std::make_shared<EditStandIn>(nullptr, testTemplate("FWEDIT"), nullptr,
                                               Placement::ModelessDialog);
        w->create();
        // A control with its own full hyper label keeps it; one with a caption only.
        w->ctl("DAY")->setHyperLabel({Symbol("DAY"), "Tag", "Tag der Aufnahme", "H_OWN"});
        w->ctl("CITY")->setHyperLabel({Symbol("CITY"), "Wohnort", "", ""});
        w->show();
        return w;
    }
    kb::test::TempDir dir;
    std::shared_ptr<RuledServer> server;
};

TEST_F(Bound, UseCompletesLimitsModesAndHyperLabels) {
    auto w = window();
    // A value that is no server is refused with false, and the window remains free to be bound by
    // the next call.
    EXPECT_FALSE(w->send("USE", {Value(42)}).asLogical());
    EXPECT_TRUE(w->send("USE", {Value(server)}).asLogical());

    // The limit comes from the field length, here 30. A memo field is given 0 although its length
    // is 10, so that length is not used as a limit for its text.
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(w->ctl("NAME"))->textLimit(), 30);
    EXPECT_EQ(dynamic_cast<gui::MultiLineEdit*>(w->ctl("NOTES"))->textLimit(), 0);  // a memo
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(w->ctl("DAY"))->overwrite(), 2);
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(w->ctl("NAME"))->overwrite(), 0);

    // This control had no label of its own, so caption, description and help context come from the
    // field. Those already set are kept, as DAY shows. For CITY the empty description is filled
    // with the control's own caption Wohnort, not with the field's caption Ort.
    const gui::HyperLabel& name = w->ctl("NAME")->hyperLabel();
    EXPECT_EQ(name.caption, "Name");
    EXPECT_EQ(name.description, "Der Name der Firma");
    EXPECT_EQ(name.helpContext, "H_NAME");
    const gui::HyperLabel& day = w->ctl("DAY")->hyperLabel();
    EXPECT_EQ(day.caption, "Tag");
    EXPECT_EQ(day.description, "Tag der Aufnahme");
    EXPECT_EQ(day.helpContext, "H_OWN");
    const gui::HyperLabel& city = w->ctl("CITY")->hyperLabel();  // the field has no description
    EXPECT_EQ(city.caption, "Wohnort");
    EXPECT_EQ(city.description, "Wohnort");
    EXPECT_EQ(city.helpContext, "H_CITY");

    // A server that is not open binds nothing.
    auto closed = std::make_shared<RuledServer>(dir.file("FIRMA.DBF"));
    closed->close();
    // The refused call must also leave the present binding untouched, so the window still has its
    // first server.
    EXPECT_FALSE(w->use(closed));
    EXPECT_EQ(w->server(), server.get());
}

TEST_F(Bound, TheFirstInvalidControlWinsAndADictionaryRuleFocusesItsField) {
    kb::test::ScopedRecordingServices rec;
    auto w = window();
    ASSERT_TRUE(w->use(server));
    // Typed, not yet handed over to the record.
    w->ctl("NAME")->setTextValue("");
    w->ctl("CITY")->setTextValue("AB");
    w->ctl("CITY")->setFocus();
    EXPECT_FALSE(w->send("PERFORMVALIDATIONS").asLogical());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Der Name fehlt");
    EXPECT_EQ(rec->boxes[0].owner.get(), w.get());
    ASSERT_TRUE(w->status());
    EXPECT_EQ(w->status()->name(), Symbol("NAMEREQ"));
    EXPECT_EQ(w->currentControl(), w->ctl("NAME"));

    w->ctl("NAME")->setValue(Value("Huber"));
    // With NAME filled in the run gets as far as CITY, where AB has two characters and the minimum
    // is three. A second box appears and the focus moves there.
    EXPECT_FALSE(w->performValidations());
    ASSERT_EQ(rec->boxes.size(), 2u);
    EXPECT_EQ(rec->boxes[1].text, "Der Ort ist zu kurz");
    EXPECT_EQ(w->currentControl(), w->ctl("CITY"));
    w->ctl("CITY")->setValue(Value("Bozen"));
    EXPECT_TRUE(w->performValidations());
    EXPECT_TRUE(w->send("VALIDATERECORD").asLogical());

    EXPECT_TRUE(w->send("CHECKVALUES").asLogical());
    // The server names the field and the window looks for the control bound to it. With a name
    // that has no control the answer is still false, but the focus stays on DAY.
    server->failing = Symbol("DAY");
    EXPECT_FALSE(w->checkValues());
    EXPECT_EQ(w->currentControl(), w->ctl("DAY"));
    EXPECT_EQ(server->owners.back(), w.get());
    server->failing = Symbol("NOSUCHFIELD");
    EXPECT_FALSE(w->checkValues());
    EXPECT_EQ(w->currentControl(), w->ctl("DAY"));
}

TEST_F(Bound, DisableAllSparesTextsGroupsAndTabsAndTakesTheOkButton) {
    auto w = window();
    w->send("DISABLEALLCONTROLS");
    for (const auto& c : w->controls()) {
        // Texts and group boxes take no input and keep their state. The other controls, the OK
        // button among them, must be disabled.
        bool spared = c->isInstanceOf("FIXEDTEXT") || c->isInstanceOf("GROUPBOX");
        EXPECT_EQ(controlEnabled(*c), spared) << c->className().name();
    }
    EXPECT_FALSE(w->enableControlByName(Value("NOSUCH")));
    EXPECT_TRUE(w->enableControlByName(Value("okbutton")));
    EXPECT_TRUE(w->ctl("OKBUTTON")->isEnabled());

    // Pages follow; the tab control stays enabled.
    auto tabs = std::make_shared<EditStandIn>(nullptr, testTemplate("FWTABS"), nullptr,
                                              Placement::ModelessDialog);
    tabs->create();
    auto* tabControl = tabs->controlAs<gui::TabControl>(101);
    tabControl->appendTab(Symbol("PAGE1"), "Allgemein", [](gui::Window* owner) {
        return std::make_shared<PageStandIn>(owner, testTemplate("FWPAGE"));
    });
    gui::Window* page = tabControl->page(Symbol("PAGE1"));
    tabs->disableAllControls();
    EXPECT_TRUE(tabControl->isEnabled());
    EXPECT_FALSE(page->control(Symbol("FIRST"))->isEnabled());
    EXPECT_FALSE(tabs->ctl("OKBUTTON")->isEnabled());

    // A new window is needed because the first has had its controls disabled. The read-only mode
    // differs from disabling: edits only get the read-only style, the OK button is disabled and
    // Cancel stays usable so that the window can be left.
    auto again = window();
    again->send("SETREADONLYALLCONTROLS");
    EXPECT_TRUE(again->ctl("NAME")->hasStyle(gui::ES_READONLY));
    EXPECT_FALSE(again->ctl("OKBUTTON")->isEnabled());
    EXPECT_TRUE(again->ctl("CANCELBUTTON")->isEnabled());
}

TEST_F(Bound, BalloonsActOnceAndOnlyAListViewWithOrderColumnSorts) {
    auto w = window();
    EXPECT_TRUE(w->conventions().balloons());
    EXPECT_EQ(w->ctl("DAY")->widget()->toolTip().toStdString(), "Tag der Aufnahme");
    // The balloons were already turned on when the window was created. The later message therefore
    // does nothing and cannot undo the choice made here.
    w->enableToolTips(false);
    w->send("ENABLEBALLOONS");  // acts once: the tips stay off
    EXPECT_FALSE(w->toolTipsEnabled());
    EXPECT_EQ(w->ctl("DAY")->widget()->toolTip().toStdString(), "");

    auto fresh = std::make_shared<EditStandIn>(nullptr, testTemplate("FWEDIT"), nullptr,
                                               Placement::ModelessDialog);
    fresh->create();
    EXPECT_TRUE(fresh->conventions().balloons());
    EXPECT_EQ(fresh->getControls(Symbol("PUSHBUTTON")).size(), 2u);
    // The seven are two push buttons, the four edits NAME, CITY, DAY and NOTES, and the check box.
    // Texts, the group and the list view are left out when no class is given.
    EXPECT_EQ(fresh->getControls().size(), 7u);  // buttons, edits and the check box
    EXPECT_EQ(fresh->send("GETCONTROLBYNAME", {Value("city")}).asObject().get(),
              fresh->ctl("CITY"));

    // The plain list view has no ORDERCOLUMN: a click changes nothing.
    auto* plain = dynamic_cast<gui::ListView*>(w->ctl("ITEMS"));
    ASSERT_TRUE(plain);
    plain->addColumn({Symbol("FIRMA"), "Firma"});
    // The header's signal is emitted directly, which gives the same notice as a mouse click
    // without needing coordinates. The number is the column counted from zero.
    emit plain->view()->header()->sectionClicked(0);

    // Only the class name of the list item is changed, so the window is the same except that its
    // list is built as the class that can sort. A click on column 1 must then pass the symbol of
    // the second column, ORT.
    gui::DialogTemplate t = testTemplate("FWEDIT");
    for (auto& item : t.items)
        if (item.name == Symbol("ITEMS")) item.className = Symbol("ENHLISTVIEW");
    auto sorted = gui::makeWindow<EditStandIn>(nullptr, t, nullptr, Placement::ModelessDialog);
    auto* enh = dynamic_cast<EnhListViewStandIn*>(sorted->ctl("ITEMS"));
    ASSERT_TRUE(enh);
    enh->addColumn({Symbol("FIRMA"), "Firma"});
    enh->addColumn({Symbol("ORT"), "Ort"});
    emit enh->view()->header()->sectionClicked(1);
    EXPECT_EQ(enh->ordered, std::vector<Symbol>{Symbol("ORT")});
}

TEST_F(Bound, ScreenshotOfAnEditWindow) {
    auto w = window();
    ASSERT_TRUE(w->use(server));
    w->ctl("NAME")->setValue(Value("Baufirma Huber GmbH"));
    w->ctl("CITY")->setValue(Value("BOZEN"));
    auto* items = dynamic_cast<gui::ListView*>(w->ctl("ITEMS"));
    items->addColumn({Symbol("FIRMA"), "Auftrag"});
    QApplication::processEvents();
    // The server is bound before the values are set so that the picture shows the window in its
    // bound state. A non-empty result is taken as the sign that the picture was saved.
    EXPECT_FALSE(gui::test::saveScreenshot(w->widget(), "framework_datawindow").empty());
}

}  // namespace
}  // namespace kb::ui::test
