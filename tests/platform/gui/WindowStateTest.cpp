/*
 * Follows windows through their life: closing, destroying, cancelling edits, focus, menu commands
 * and actions posted for later. The tests act on the Qt widgets as a user would and then look at
 * the window object around them. Part of the work is put off to the event loop, so the order of an
 * action, the processing of events and the check matters. Small classes stand in for a data
 * source, a menu's owner and a window that logs its focus changes.
 */
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/Menu.h"

namespace kb::gui {
namespace {

// Each call parses the text anew and returns its own template. The result of parse is used
// unchecked, so the text has to stay valid.
DialogTemplate smallTemplate() {
    return *DialogTemplate::parse(
        "DIALOG SMALL 0 0 120 60\nCAPTION \"Klein\"\nSTYLE WS_THICKFRAME\n"
        "CONTROL 101 SINGLELINEEDIT 5 5 100 12 WS_TABSTOP \"\" NAME\n"
        "CONTROL 102 EMBEDDINGCONTAINER 5 20 100 30 0 \"\" IE\n");
}

// A data source with one field held in memory. Reads and writes ignore which field is asked for,
// which is enough as long as NAME is the sole field.
class Server : public dbserver::BindableServer {
    KB_OBJECT(Server)
  public:
    core::Value name = core::Value("ALT");
    int fCount() const override { return 1; }
    // Positions count from 1; any other position gives an empty symbol.
    core::Symbol fieldSym(int pos) const override {
        return pos == 1 ? core::Symbol("NAME") : core::Symbol();
    }
    dbserver::FieldInfo fieldInfo(const core::Value&) const override { return {}; }
    core::Value fieldGet(const core::Value&) override { return name; }
    core::Value fieldPut(const core::Value&, const core::Value& v) override {
        name = v;
        return v;
    }
    bool commit() override { return true; }
};
KB_DEFINE_CLASS(Server, dbserver::BindableServer)

TEST(WindowState, SystemCloseMinimumSizeAndDestroy) {
    auto w = makeWindow<DataWindow>(nullptr, smallTemplate(), nullptr,
                                    DataWindow::Placement::ModelessDialog);
    w->show();
    w->enableSysClose(false);
    EXPECT_FALSE(w->sysCloseEnabled());
    // The user's close (the title bar's) is refused; the program can still close the window.
    EXPECT_FALSE(w->widget()->close());
    EXPECT_FALSE(w->isHidden());
    // Closing hides the window but does not destroy it, which is why the same object can be shown
    // again below.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->isHidden());
    w->enableSysClose(true);
    w->show();
    // The user's close runs the window's own close, right after the event.
    w->widget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(w->isHidden());

    w->setMinSize({200, 100});
    EXPECT_EQ(w->widget()->minimumSize(), QSize(200, 100));

    EXPECT_FALSE(w->controlAs<EmbeddingContainer>(102)->createEmbedding("Shell.Explorer"));

    EXPECT_FALSE(w->destroyed());
    // destroy() marks the window and empties its list of controls at once, while the Qt widget
    // lives on until its deferred deletion.
    w->destroy();
    EXPECT_TRUE(w->destroyed());
    EXPECT_TRUE(w->controls().empty());
    // The widgets go once the event loop deletes them (destroy may run inside their events).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->widget(), nullptr);
}

TEST(WindowState, EscOnADataWindowDropsItsEditsThroughCancel) {
    auto server = std::make_shared<Server>();
    auto w = makeWindow<DataWindow>(nullptr, smallTemplate(), server,
                                    DataWindow::Placement::ModelessDialog);
    w->show();
    auto* e = w->controlAs<SingleLineEdit>(101);
    EXPECT_EQ(e->textValue(), "ALT");
    e->lineEdit()->setText("NEU");
    // QLineEdit::setText counts as a change by the program and not as typing, so the control is
    // marked as modified by hand; otherwise there would be no edit to drop.
    e->setModified(true);
    test::pressKey(e->widget(), VK_ESCAPE);
    EXPECT_TRUE(w->isHidden());
    // The control can still be read because Esc hid the window without destroying it. It shows the
    // server's value again, and "NEU" never reached the server.
    EXPECT_EQ(e->textValue(), "ALT");
    EXPECT_EQ(server->name.asString(), "ALT");
}

// The method is entered in the class table by KB_METHOD below, so that a menu command can find it
// by name; the counter shows how often it ran.
class Owner : public Window {
    KB_OBJECT(Owner)
  public:
    int prints = 0;
    void print() { ++prints; }
};
KB_DEFINE_CLASS(Owner, Window, KB_METHOD(Owner, print))

TEST(WindowState, MenusByPositionHyperLabelsAndTheOwnersAccelerator) {
    auto owner = makeWindow<Owner>();
    auto menu = std::make_shared<Menu>();
    auto file = std::make_shared<Menu>();
    file->appendItem(10, "&Drucken\tStrg+P");
    // The first text of the label names the method to run, so choosing item 10 calls print() of
    // the window that owns the menu.
    file->registerItem(10, HyperLabel{"PRINT", "", "Druckt die Liste", ""});
    file->appendItem(-1, "");
    auto windows = std::make_shared<Menu>();
    menu->appendSubMenu(file, "&Datei");
    menu->appendSubMenu(windows, "&Fenster");
    // Positions count from 0: 1 is the second popup, windows. A position past the end, such as 7,
    // leaves no popup for the window list.
    menu->setAutoUpdate(1);
    EXPECT_EQ(menu->windowListPopup(), windows.get());
    menu->setAutoUpdate(7);
    EXPECT_EQ(menu->windowListPopup(), nullptr);
    EXPECT_EQ(file->items().size(), 2u);
    // The search goes down into the popups, since item 10 sits in file and not in the bar itself.
    // An unknown id gives an empty label.
    EXPECT_EQ(menu->hyperLabel(10).description, "Druckt die Liste");
    EXPECT_TRUE(menu->hyperLabel(11).name.empty());
    owner->setMenu(menu);

    // A child without a menu: its accelerator finds the command in the owner's menu.
    auto child = makeWindow<DataWindow>(owner.get(), smallTemplate(), nullptr,
                                        DataWindow::Placement::ModelessDialog);
    // The entry ties Ctrl+P to command 10. The child has no menu of its own, so the command must
    // be looked up in the owner.
    child->setAccelerator(
        std::make_shared<Accelerator>(std::vector<AcceleratorKey>{{FVIRTKEY | FCONTROL, 'P', 10}}));
    child->show();
    test::pressKey(child->control(101)->widget(), 'P', Qt::ControlModifier);
    EXPECT_EQ(owner->prints, 1);
    // The modifiers must match exactly: with Shift added the key is a different one and the count
    // stays at 1.
    test::pressKey(child->control(101)->widget(), 'P', Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(owner->prints, 1);
    // Disabling through the bar reaches the item inside the popup, and a disabled item does not
    // run by its accelerator either.
    menu->disableItem(10);
    test::pressKey(child->control(101)->widget(), 'P', Qt::ControlModifier);
    EXPECT_EQ(owner->prints, 1);
    child->hide();
}

class FocusLog : public DataWindow {
    KB_OBJECT(FocusLog)
  public:
    // The arguments are fixed here so that makeWindow can create the window without any.
    FocusLog() : DataWindow(nullptr, smallTemplate(), nullptr, Placement::ModelessDialog) {}
    std::vector<std::string> log;
    void editFocusChange(Control& c, bool got) override {
        log.push_back(c.nameSym().name() + (got ? " in" : " out"));
    }
};
KB_DEFINE_CLASS(FocusLog, DataWindow)

TEST(WindowState, EditFocusChangesToolTipsAndImage) {
    auto w = makeWindow<FocusLog>();
    w->show();
    Control* e = w->control(101);
    e->setFocus();
    test::loseFocus(e->widget());
    EXPECT_EQ(w->log, (std::vector<std::string>{"NAME in", "NAME out"}));
    // The third text, the description, becomes the tool tip; the control keeps the label, so
    // switching tips off and on again restores it.
    e->setHyperLabel({"NAME", "Name", "Name der Firma", ""});
    EXPECT_EQ(e->widget()->toolTip(), QStringLiteral("Name der Firma"));
    w->enableToolTips(false);
    EXPECT_TRUE(e->widget()->toolTip().isEmpty());
    w->enableToolTips(true);
    EXPECT_EQ(e->widget()->toolTip(), QStringLiteral("Name der Firma"));
    EXPECT_EQ(w->image().size(), w->widget()->size());
    w->hide();
}

TEST(WindowState, PostedActionsRunAfterThePendingEventsWhileTheWindowLives) {
    int runs = 0;
    auto w = makeWindow<DataWindow>(nullptr, smallTemplate(), nullptr,
                                    DataWindow::Placement::ModelessDialog);
    w->post([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    w->post([&] { ++runs; });
    // The second action is still waiting when the window goes. It has to be dropped with it, so
    // runs stays at 1 although events are processed afterwards.
    w.reset();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(WindowState, TheMessageLoopRunsUntilQuit) {
    int argc = 0;
    Application app(argc, nullptr);
    // The call is queued because no loop is running yet; it is carried out once exec() processes
    // events, and its argument 3 becomes exec()'s result.
    QMetaObject::invokeMethod(
        qApp, [&] { app.quit(3); }, Qt::QueuedConnection);
    EXPECT_EQ(app.exec(), 3);
}

}  // namespace
}  // namespace kb::gui
