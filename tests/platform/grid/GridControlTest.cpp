// The grid on a form: placed from a template line, bound to the table server the data window
// binds, following the window's key chain and focus, and in step with the window through the
// server's notifications.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/dbserver/DbServer.h"
#include "platform/grid/GridControl.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::grid {
namespace {

using core::Value;
using dbserver::DbServer;

// The queued reading of the grid's rows runs.
void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void sendKey(QWidget* w, QEvent::Type type, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, gui::qtKeyFromVk(vk), mods);
    QApplication::sendEvent(w, &e);
}

struct KeyOwner : GridOwner {
    std::vector<int> down, up;
    bool keyDown(Grid&, int vk, Qt::KeyboardModifiers) override {
        down.push_back(vk);
        return false;
    }
    bool keyUp(Grid&, int vk, Qt::KeyboardModifiers) override {
        up.push_back(vk);
        return false;
    }
};

class GridControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerGridClasses();
        path = tmp.file("PEOPLE.DBF");
        Value structure =
            Value::array({Value::array({"NAME", "C", 20, 0}), Value::array({"NUM", "N", 6, 0})});
        ASSERT_TRUE(DbServer::create(path, structure));
        server = std::make_shared<DbServer>(path, false);
        ASSERT_TRUE(server->used());
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(server->append());
            server->fieldPut(Value("NAME"), Value("NAME" + std::to_string(10 + i)));
            server->fieldPut(Value("NUM"), Value(i + 1));
            ASSERT_TRUE(server->commit());
        }
        server->fieldSpec(Value("NAME"))->setRequired(true);
        server->goTop();
        auto t = gui::DialogTemplate::loadFile(std::string(KB_SOURCE_DIR) +
                                               "/tests/platform/grid/dialogs/GRIDFORM.dlg");
        ASSERT_TRUE(t.has_value());
        std::shared_ptr<dbserver::BindableServer> bindable = server;
        window = gui::makeWindow<gui::DataWindow>(nullptr, *t, bindable,
                                                  gui::DataWindow::Placement::ModelessDialog);
        control = dynamic_cast<GridControl*>(window->control(105));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->use(bindable, std::vector<Value>{Value("NAME"), Value("NUM")}));
        window->show();
        runPostedEvents();
    }
    void TearDown() override {
        if (window) window->hide();
        window.reset();
    }
    Grid& grid() const { return *control->grid(); }
    std::string shownName() const {
        return window->controlAs<gui::SingleLineEdit>(101)->textValue();
    }
    std::string gridName() const {
        return grid().cellText(grid().currentRow(), 1).trimmed().toStdString();
    }

    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::string path;
    std::shared_ptr<DbServer> server;
    std::shared_ptr<gui::DataWindow> window;
    GridControl* control = nullptr;
};

TEST_F(GridControlTest, PlacedFromTheTemplateOnTheWindowsKeyChainAndFocus) {
    EXPECT_TRUE(control->isInstanceOf("BBROWSER"));
    EXPECT_EQ(control->nameSym(), core::Symbol("GRID"));
    EXPECT_EQ(grid().columnCount(), 2);
    EXPECT_EQ(grid().rowCount(), std::min(12, grid().pageSize()));
    EXPECT_EQ(server->clientCount(), 2u);  // the window and the grid
    // The template's rectangle in dialog units.
    const QRect area = window->dluToPixels(7, 40, 246, 103);
    EXPECT_EQ(grid().geometry(), area);

    // The focus the window gives the control goes to the grid's view; the window knows it.
    window->widget()->activateWindow();
    control->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid().view());
    EXPECT_TRUE(control->hasFocus());
    EXPECT_EQ(window->currentControl(), control);

    // Keys: the owner's hooks and the navigation on the press, then on the release the
    // control's key table, the window's; each key once.
    KeyOwner owner;
    grid().setOwner(&owner);
    std::vector<std::string> ran;
    auto note = [&](const std::string& what) {
        return [&ran, this, what](gui::Control* c) { ran.push_back(c == control ? what : "?"); };
    };
    control->setKey(gui::VK_F3, gui::KeyBinding{{}, note("control F3")});
    window->setKey(gui::VK_F5, note("window F5"));
    window->setKey(gui::VK_F3, note("window F3"));
    QWidget* view = grid().view();
    for (int vk : {gui::VK_DOWN, gui::VK_F3, gui::VK_F5}) {
        sendKey(view, QEvent::KeyPress, vk);
        sendKey(view, QEvent::KeyRelease, vk);
    }
    EXPECT_EQ(owner.down, (std::vector<int>{gui::VK_DOWN, gui::VK_F3, gui::VK_F5}));
    EXPECT_EQ(owner.up, (std::vector<int>{gui::VK_DOWN, gui::VK_F3, gui::VK_F5}));
    EXPECT_EQ(ran, (std::vector<std::string>{"control F3", "window F5"}));
    EXPECT_EQ(grid().currentRow(), 2);
    EXPECT_EQ(shownName(), "NAME11");
    // Ctrl+End goes to the last record; a key table does not act with Ctrl.
    sendKey(view, QEvent::KeyPress, gui::VK_END, Qt::ControlModifier);
    sendKey(view, QEvent::KeyRelease, gui::VK_END, Qt::ControlModifier);
    EXPECT_EQ(gridName(), "NAME21");
    EXPECT_EQ(shownName(), "NAME21");
    grid().setOwner(nullptr);

    QApplication::processEvents();
    const std::string file = std::string(KB_TEST_BIN_DIR) + "/grid-form.png";
    EXPECT_TRUE(window->widget()->grab().save(QString::fromStdString(file)));
}

TEST_F(GridControlTest, WindowAndGridStayInStepThroughTheServersNotifications) {
    auto* name = window->controlAs<gui::SingleLineEdit>(101);
    ASSERT_EQ(shownName(), "NAME10");
    ASSERT_EQ(gridName(), "NAME10");

    // A field put through the window shows in the grid.
    name->setTextValue("GRUBER");
    name->setModified(true);
    ASSERT_TRUE(window->updateCurrent());
    runPostedEvents();
    EXPECT_EQ(gridName(), "GRUBER");

    // A move of the grid moves the window's record.
    ASSERT_TRUE(grid().skip(2));
    EXPECT_EQ(shownName(), "NAME12");
    EXPECT_EQ(server->recNo(), 3u);

    // A value the field's check refuses: the window refuses the move, the grid stays.
    name->setTextValue("");
    name->setModified(true);
    EXPECT_FALSE(grid().skip(1));
    EXPECT_EQ(server->recNo(), 3u);
    EXPECT_EQ(grid().currentRow(), 3);
    EXPECT_EQ(rec->boxes.size(), 1u);
    name->setTextValue("NAME12");
    name->setModified(true);

    // The grid's delete: both stand on the next record.
    ASSERT_TRUE(grid().deleteRecord());
    runPostedEvents();
    EXPECT_EQ(gridName(), "NAME13");
    EXPECT_EQ(shownName(), "NAME13");

    // An append through the server: both show the new record.
    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("NEU"));
    ASSERT_TRUE(server->commit());
    runPostedEvents();
    EXPECT_EQ(shownName(), "NEU");
    EXPECT_EQ(gridName(), "NEU");
    EXPECT_EQ(grid().rowRecNo(grid().currentRow()), server->recNo());

    // The window goes with its grid (the recorded box held it too): the server loses both
    // clients and stays open.
    window->hide();
    rec->boxes.clear();
    window.reset();
    EXPECT_TRUE(server->used());
    EXPECT_EQ(server->clientCount(), 0u);
}

}  // namespace
}  // namespace kb::grid
