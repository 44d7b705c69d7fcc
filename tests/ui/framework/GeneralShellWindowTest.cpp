// The shell window base: its geometry from and into [Window], the child list with the start
// panel, the broadcast, the three ways to end and the print previews.
#include <QApplication>
#include <QMdiArea>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/print/VpeInfo.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/framework/GeneralShellWindow.h"

namespace kb::ui::test {
namespace {

using core::Value;

// The shell as the main window makes it: with a start panel.
class TestShell : public GeneralShellWindow {
    KB_OBJECT(TestShell)
  public:
    void usePanel(std::shared_ptr<gui::Window> p) { setStartPanel(std::move(p)); }
};

// A child that closes on its CANCELBUTTON and records the broadcasts it receives; with
// closeOnBroadcast it closes on receiving one.
class ClosingChild : public GeneralDataWindow {
    KB_OBJECT(ClosingChild)
  public:
    using GeneralDataWindow::GeneralDataWindow;
    void cancelButton() { close(); }
    void receiveBroadcastMessage(const Value& u1, const Value&, const Value&) {
        received.push_back(u1.toText());
        if (closeOnBroadcast) close();
    }
    std::vector<std::string> received;
    bool closeOnBroadcast = false;
};

}  // namespace

KB_DEFINE_CLASS(TestShell, GeneralShellWindow)
KB_DEFINE_CLASS(ClosingChild, GeneralDataWindow, KB_METHOD(ClosingChild, cancelButton),
                KB_METHOD(ClosingChild, receiveBroadcastMessage))

namespace {

TEST(ShellGeometry, StoredValuesAreClampedToTheWorkArea) {
    // A screen of 1280 x 1024 whose task bar takes the lowest 40 pixels.
    const FrameRect work{0, 0, 1280, 984};
    struct Case {
        StoredShellGeometry stored;
        gui::Dimension size;
        gui::Point origin;
    } cases[] = {
        {{450, 600, 10, 100}, {1280, 600}, {10, 100}},    // too narrow: the full width
        {{0, 600, 10, 100}, {1280, 600}, {10, 100}},      // missing width
        {{800, 349, 10, 100}, {800, 984}, {10, 100}},     // too low: the full height
        {{1400, 1000, 10, 100}, {1280, 984}, {10, 100}},  // larger than the work area
        {{800, 600, 1300, 100}, {800, 600}, {240, 100}},  // x beyond: centred
        {{800, 600, 10, -5}, {800, 600}, {10, 232}},      // y negative: centred above the bar
        {{800, 600, 0, 0}, {800, 600}, {0, 0}},           // the screen's lower-left corner
    };
    for (const Case& c : cases) {
        const ShellGeometry g = shellGeometry(c.stored, 1024, work);
        EXPECT_EQ(g.size, c.size) << c.stored.width << "x" << c.stored.height;
        EXPECT_EQ(g.origin, c.origin) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(g.top, 1024 - g.origin.y - g.size.height);
    }
}

TEST(ShellGeometry, CloseWritesOnlyTheValuesThatPassTheirTest) {
    using Writes = std::vector<std::pair<std::string, int>>;
    const gui::Dimension screen{1280, 1024};
    EXPECT_EQ(closeGeometryWrites({10, 20}, {600, 400}, screen),
              (Writes{{"x-Position", 10}, {"y-Position", 20}}));
    EXPECT_EQ(closeGeometryWrites({1300, 20}, {601, 401}, screen),
              (Writes{{"y-Position", 20}, {"Height", 401}, {"Width", 601}}));
    EXPECT_EQ(closeGeometryWrites({-8, 1100}, {1024, 768}, screen),
              (Writes{{"x-Position", 0}, {"Height", 768}, {"Width", 1024}}));
}

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        shell = gui::makeWindow<TestShell>();
        shell->widget()->resize(900, 700);
    }
    template <class W = ClosingChild>
    std::shared_ptr<W> child(const char* caption) {
        auto w = std::make_shared<W>(shell.get(), testTemplate("FWPAGE"));
        w->create();
        w->setCaption(caption);
        w->show();
        QApplication::processEvents();
        return w;
    }
    std::shared_ptr<GeneralDialogWindow> panel() {
        auto p =
            std::make_shared<GeneralDialogWindow>(shell.get(), testTemplate("FWDIALOG"), false);
        p->create();
        p->show();
        shell->usePanel(p);
        return p;
    }
    kb::test::ScopedRecordingServices services;
    std::shared_ptr<TestShell> shell;
};

TEST_F(Shell, TheStartPanelShowsOnlyWhileNoChildIsOpenAndEachChildIsListedOnce) {
    shell->show();
    auto p = panel();
    auto a = child("Erstes");
    EXPECT_TRUE(p->isHidden());
    auto b = child("Zweites");
    shell->addChildWindow(Value(core::ObjectPtr(b)));  // a second registration
    EXPECT_EQ(shell->children().size(), 2u);
    EXPECT_TRUE(shell->send("DBSERVERS").isNil());

    // Two children in the frame: see the screenshot.
    shell->mdiArea()->tileSubWindows();
    QApplication::processEvents();
    gui::test::saveScreenshot(shell->widget(), "shell_two_children");

    a->close();
    EXPECT_TRUE(p->isHidden());
    b->close();
    EXPECT_TRUE(shell->children().empty());
    EXPECT_FALSE(p->isHidden());

    // While the shell closes the last child's end does not bring the panel back.
    auto c = child("Drittes");
    EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(shell->close());
    EXPECT_EQ(shell->startPanel(), nullptr);
    EXPECT_TRUE(p->isHidden());
}

TEST_F(Shell, ABroadcastReachesOnlyTheOtherChildrenThatReceiveIt) {
    auto a = child("A");
    auto b = child("B");
    auto silent = child<ListFormStandIn>("Liste");
    auto c = child("C");
    shell->send("BROADCASTMESSAGE",
                {Value(core::ObjectPtr(a)), Value(core::Symbol("FIRMA")), Value(7)});
    EXPECT_TRUE(a->received.empty());
    EXPECT_EQ(b->received, std::vector<std::string>{"FIRMA"});
    EXPECT_EQ(c->received, std::vector<std::string>{"FIRMA"});
}

// A child that closes on the message leaves the list while the broadcast runs: the sibling
// after it still gets the message.
TEST_F(Shell, AChildThatClosesOnABroadcastMakesNoSiblingMissIt) {
    auto a = child("A");
    auto b = child("B");
    auto c = child("C");
    a->closeOnBroadcast = true;
    b->closeOnBroadcast = true;
    shell->send("BROADCASTMESSAGE", {Value(), Value(core::Symbol("FIRMA")), Value()});
    for (const auto& w : {a, b, c}) EXPECT_EQ(w->received, std::vector<std::string>{"FIRMA"});
    EXPECT_EQ(shell->children().size(), 1u);
}

TEST_F(Shell, AChildThatStaysOpenEndsTheCloseAtOnceWithNothingWritten) {
    ScopedIni ini;
    shell->show();
    auto stays = child<EditStandIn>("Bleibt");
    auto goes = child("Geht");
    EXPECT_FALSE(shell->close());
    EXPECT_EQ(stays->cancels, 1) << "asked once, not in a loop";
    EXPECT_FALSE(shell->closing());
    EXPECT_EQ(shell->children().size(), 1u);
    EXPECT_TRUE(ini.ini->getSection("Window").empty());

    // Once it lets go the shell closes and keeps its size and place.
    stays->allowClose = true;
    stays->close();
    shell->setSize({1000, 700});
    shell->setOrigin({30, 40});
    EXPECT_TRUE(shell->close());
    EXPECT_EQ(ini.ini->getInt("Window", "Width"), 1000);
    EXPECT_EQ(ini.ini->getInt("Window", "Height"), 700);
    EXPECT_EQ(ini.ini->getInt("Window", "x-Position"), 30);
    EXPECT_EQ(ini.ini->getInt("Window", "y-Position"), 40);
}

TEST_F(Shell, TheStoredGeometryIsAppliedAtCreation) {
    ScopedIni ini;
    ini.ini->writeInt("Window", "Width", 700);
    ini.ini->writeInt("Window", "Height", 500);
    ini.ini->writeInt("Window", "x-Position", 12);
    ini.ini->writeInt("Window", "y-Position", 0);
    auto s = gui::makeWindow<TestShell>();
    EXPECT_EQ(s->size(), (gui::Dimension{700, 500}));
    EXPECT_EQ(s->origin(), (gui::Point{12, 0}));
}

TEST_F(Shell, TheExitQuestionOnlyWhenSwitchedOnAndNeverAtTheSessionEnd) {
    shell->show();
    shell->fileExit();  // not switched on: ends without asking
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_TRUE(shell->isHidden());

    auto asking = gui::makeWindow<TestShell>();
    asking->show();
    asking->send("ASKBEFORCLOSE", {Value(true)});
    services->answer(core::kReplyNo);
    asking->fileExit();
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_EQ(services->boxes[0].caption, "Programm beenden");
    EXPECT_EQ(services->boxes[0].text, "Das Programm wirklich beenden?");
    EXPECT_FALSE(asking->closing());
    EXPECT_FALSE(asking->isHidden());

    // Closing the frame asks the same.
    services->answer(core::kReplyNo);
    EXPECT_FALSE(asking->close());
    EXPECT_EQ(services->boxes.size(), 2u);

    // The session ends: no question.
    EXPECT_TRUE(asking->queryEndSession());
    EXPECT_EQ(services->boxes.size(), 2u);
    EXPECT_TRUE(asking->endSession());
}

TEST_F(Shell, APreviewThatTheEngineReportsClosedLeavesTheList) {
    EXPECT_FALSE(shell->isVpePreviewOpen(Value(5)));
    EXPECT_EQ(shell->send("ADDVPEPREVIEW", {Value(5)}).asNumber(), 1);
    EXPECT_EQ(shell->addVpePreview(9), 2);
    EXPECT_TRUE(shell->isVpePreviewOpen(Value(9)));
    // The engine's notice arrives from the event loop.
    print::vpePostNotification(print::kVpePreviewClosed, 5);
    QApplication::processEvents();
    EXPECT_FALSE(shell->isVpePreviewOpen(Value(5)));
    EXPECT_FALSE(shell->previewsNone());
    EXPECT_TRUE(shell->vpeNotification(print::kVpePreviewDestroyed, 9));
    EXPECT_TRUE(shell->previewsNone());
    EXPECT_FALSE(shell->isVpePreviewOpen(Value(9)));
}

TEST_F(Shell, TheDefaultReorgSaysItIsNotDefined) {
    EXPECT_FALSE(shell->send("REORG").asLogical());
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_EQ(services->boxes[0].text, "Reorg-Methode nicht definiert!");
    EXPECT_EQ(shell->send("CLEANOLDRUNTIMEFILES").asNumber(), 0);
    EXPECT_EQ(shell->send("BACKUPFILE").asString(), "DBBackup.ZIP");
    EXPECT_EQ(shell->send("BACKUPFILE", {Value(3)}).asNumber(), 3);
    EXPECT_EQ(shell->backupFile(), "DBBackup.ZIP") << "not a string: ignored";
}

}  // namespace
}  // namespace kb::ui::test
