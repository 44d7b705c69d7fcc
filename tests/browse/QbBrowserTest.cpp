// The program's grid on a window: key tables asked on release, keys handed to the owner by
// name, the paper rows, widths per caption in an INI section, the refresh past a deleted record.
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

#include <gtest/gtest.h>

#include "browse/QbBrowser.h"
#include "platform/dbserver/DbServer.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/DataWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::browse {
namespace {

using core::Value;
using dbserver::DbServer;

void runPostedEvents() {
    // One pass may leave behind events that a handler posted while it ran, so the queue is worked
    // through three times before a test looks at the result.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// sendEvent delivers at once, so the handlers have run when this returns and the event can live on
// the stack. The event carries no text, just the key and its modifiers.
void sendKey(QWidget* w, QEvent::Type type, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, gui::qtKeyFromVk(vk), mods);
    QApplication::sendEvent(w, &e);
}

// An owner window that notes the keys the grid hands on and may refuse paper rows.
class KeyWindow : public gui::DataWindow {
    KB_OBJECT(KeyWindow)
  public:
    using gui::DataWindow::DataWindow;
    // Only the key code is noted; the text and the flag are dropped.
    void browserKeyUp(int vk, std::string, bool) { up.push_back(vk); }
    void browserKeyDown(int vk) { down.push_back(vk); }
    std::vector<int> up, down;
};

}  // namespace

// The grid calls the owner's handlers by name, so both must be listed here; an ordinary member
// function alone would not be found.
KB_DEFINE_CLASS(KeyWindow, gui::DataWindow, KB_METHOD(KeyWindow, browserKeyUp),
                KB_METHOD(KeyWindow, browserKeyDown))

namespace {

class QbBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the dialog is loaded, since control 105 is cast to QbBrowser below.
        registerBrowseControls();
        path = tmp.file("PEOPLE.DBF");
        Value structure =
            Value::array({Value::array({"NAME", "C", 20, 0}), Value::array({"NUM", "N", 6, 0})});
        ASSERT_TRUE(DbServer::create(path, structure));
        server = std::make_shared<DbServer>(path, false);
        ASSERT_TRUE(server->used());
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(server->append());
            // Record n holds NUM n and the name NAME(9 + n): record 1 is NAME10, record 12 is
            // NAME21. Tests rely on these record numbers.
            server->fieldPut(Value("NAME"), Value("NAME" + std::to_string(10 + i)));
            server->fieldPut(Value("NUM"), Value(i + 1));
            ASSERT_TRUE(server->commit());
        }
        // Appending leaves the server on record 12; the tests expect to start on the first.
        server->goTop();
        auto t = gui::DialogTemplate::loadFile(std::string(KB_SOURCE_DIR) +
                                               "/tests/browse/dialogs/QBFORM.dlg");
        ASSERT_TRUE(t.has_value());
        std::shared_ptr<dbserver::BindableServer> bindable = server;
        window = gui::makeWindow<KeyWindow>(nullptr, *t, bindable,
                                            gui::DataWindow::Placement::ModelessDialog);
        control = dynamic_cast<QbBrowser*>(window->control(105));
        ASSERT_NE(control, nullptr);
        // Fixes the column order the width test counts on: NAME is column 1, NUM column 2.
        ASSERT_TRUE(control->use(bindable, std::vector<Value>{Value("NAME"), Value("NUM")}));
        window->show();
        runPostedEvents();
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so there may be no window yet.
        if (window) window->hide();
        window.reset();
    }
    grid::Grid& grid() const { return *control->grid(); }

    // Declared first and so destroyed last, after the server that has its table in this folder.
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::string path;
    std::shared_ptr<DbServer> server;
    std::shared_ptr<KeyWindow> window;
    // Borrowed from the window; not to be used once the window is reset.
    QbBrowser* control = nullptr;
};

TEST_F(QbBrowserTest, OwnKeysFirstThenTheWindowsWithAnyModifierAndTheOwnerHearsTheRest) {
    EXPECT_TRUE(control->isInstanceOf("QBBROWSER"));
    EXPECT_TRUE(control->isInstanceOf("BBROWSER"));
    std::vector<std::string> ran;
    control->appendKey(gui::VK_F3,
                       [&](QbBrowser& b) { ran.push_back(&b == control ? "F3 a" : "?"); });
    // A second entry for the same key: the first one appended wins, so "F3 b" must not show up in
    // the result.
    control->appendKey(gui::VK_F3, [&](QbBrowser&) { ran.push_back("F3 b"); });
    window->setKey(gui::VK_F3, [&](gui::Control*) { ran.push_back("window F3"); });
    // A window key handler is given the grid control that had the key, not the window.
    window->setKey(gui::VK_F5,
                   [&](gui::Control* c) { ran.push_back(c == control ? "window F5" : "?"); });
    QWidget* view = grid().view();
    for (auto [vk, mods] :
         std::vector<std::pair<int, Qt::KeyboardModifiers>>{{gui::VK_F3, Qt::NoModifier},
                                                            {gui::VK_F5, Qt::ControlModifier},
                                                            {gui::VK_F3, Qt::AltModifier},
                                                            {gui::VK_DOWN, Qt::NoModifier}}) {
        sendKey(view, QEvent::KeyPress, vk, mods);
        sendKey(view, QEvent::KeyRelease, vk, mods);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"F3 a", "window F5", "F3 a"}));
    // A consumed release reaches neither the grid nor the owner's BROWSERKEYUP; presses always
    // reach BROWSERKEYDOWN.
    EXPECT_EQ(window->up, (std::vector<int>{gui::VK_DOWN}));
    EXPECT_EQ(window->down, (std::vector<int>{gui::VK_F3, gui::VK_F5, gui::VK_F3, gui::VK_DOWN}));
    // Down, the one key nobody bound, moved the grid from row 1 to row 2.
    EXPECT_EQ(grid().currentRow(), 2);
}

TEST_F(QbBrowserTest, WidthsPerCaptionWithinTheGrid) {
    files::IniFileSpec ini(tmp.file("USER.INI"));
    grid::Grid& g = grid();
    auto name = g.getColumn(1);
    // Takes over the last place, so that NAME and NUM both count as columns whose width is saved.
    auto extra = control->addSimpleColumn(Value("NUM"), "Last");
    ASSERT_EQ(g.columnCount(), 3);
    g.resize(500, g.height());

    // Saving: limit 400 (four fifths of 500); the last column is never written.
    struct Save {
        int width;
        bool written;
    };
    for (Save c : {Save{399, true}, Save{400, false}, Save{120, true}}) {
        // Without this the 399 of the first pass would still be there when 400 is expected to
        // leave no key.
        ini.deleteSection("L");
        name->setWidth(c.width);
        control->saveSettings(ini, "L");
        EXPECT_EQ(ini.getInt("L", "NAME", -1), c.written ? c.width : -1) << c.width;
        EXPECT_EQ(ini.getInt("L", "Last", -1), -1);
    }

    // Restoring on 500 pixels.
    struct Restore {
        int stored;  // -1: no key
        int current;
        int expected;
    };
    // A stored 600 is cut to 492, 8 less than the grid. Stored widths below 7 count as none: the
    // current width then stays if usable (80), while 0 or 499 becomes half the grid, 250.
    for (Restore c :
         {Restore{600, 80, 492}, Restore{0, 80, 80}, Restore{-1, 80, 80}, Restore{0, 0, 250},
          Restore{0, 499, 250}, Restore{6, 80, 80}, Restore{7, 80, 7}, Restore{-20, 80, 80}}) {
        ini.deleteSection("L");
        // For -1 nothing is written, which tests the missing key; -20 is really written and is
        // ignored on reading.
        if (c.stored >= -20 && c.stored != -1) ini.writeInt("L", "NAME", c.stored);
        name->setWidth(c.current);
        control->restoreSettings(ini, "L");
        EXPECT_EQ(name->width(), c.expected) << c.stored << " " << c.current;
    }
    // Two columns of one caption share the key: the later wins when saving, both take it.
    g.getColumn(2)->setCaption("NAME");
    name->setWidth(100);
    g.getColumn(2)->setWidth(150);
    control->saveSettings(ini, "L");
    EXPECT_EQ(ini.getInt("L", "NAME", 0), 150);
    // Moved away from 150 so that the restore has something to change.
    name->setWidth(50);
    control->restoreSettings(ini, "L");
    EXPECT_EQ(name->width(), 150);
    EXPECT_EQ(g.getColumn(2)->width(), 150);
    (void)extra;
}

// Deleting leaves the server on the deleted record, here 5; the refresh has to move it to 4. A
// record must be locked before it can be deleted.
TEST_F(QbBrowserTest, RefreshStepsBackFromADeletedRecordAndUseWantsAnOpenTable) {
    server->goTo(5);
    ASSERT_TRUE(server->lockCurrentRecord());
    ASSERT_TRUE(server->deleteRecord());
    server->unlock(5);
    control->refresh();
    runPostedEvents();
    EXPECT_EQ(server->recNo(), 4u);
    server->goTo(7);
    ASSERT_TRUE(server->lockCurrentRecord());
    ASSERT_TRUE(server->deleteRecord());
    server->unlock(7);
    EXPECT_TRUE(control->xNotify(6));
    // Checks only that the server has left record 7, not where it went.
    EXPECT_FALSE(server->deleted());  // SKIP 0 leaves the deleted record

    auto closed = std::make_shared<DbServer>(path, false);
    closed->close();
    EXPECT_FALSE(control->use(closed));
    // Anything but a logical is refused, as the text "yes" shows.
    EXPECT_FALSE(control->setMouseLikeKeyScroll(Value("yes")));
    EXPECT_TRUE(control->setMouseLikeKeyScroll(Value(true)));
}

// The paper colour is a setting shared by all grids, so each browser is built after the setting it
// is to be tested with.
TEST_F(QbBrowserTest, PaperRowsUnlessTheCallerRefusesThem) {
    grid::setBrowserPaperBackground(QColor(255, 255, 128));
    QbBrowser paper(window.get(), 900);
    EXPECT_EQ(paper.grid()->rowBackgrounds().size(), 2u);
    // The third argument turns the paper rows off although a colour is set.
    QbBrowser plain(window.get(), 901, false);
    EXPECT_TRUE(plain.grid()->rowBackgrounds().empty());
    // Also keeps the colour from reaching tests that run later in the same process.
    grid::setBrowserPaperBackground(std::nullopt);
    QbBrowser after(window.get(), 902);
    EXPECT_TRUE(after.grid()->rowBackgrounds().empty());
}

}  // namespace
}  // namespace kb::browse
