/*
 * Exercises focus requests that a window holds back until its pending events have run. A test
 * issues requests with setFocusDelayed, pumps the event queue, then compares the log in gained
 * with currentControl and pendingFocus. The cases cover repeated requests, a hidden window, a
 * control or window that is destroyed, and a request made before a modal dialog runs.
 */
#include <algorithm>

#include <QApplication>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/DialogWindow.h"

namespace kb::gui {
namespace {

DialogTemplate threeEdits() {
    return *DialogTemplate::parse(
        "DIALOG THREE 0 0 120 60\nCAPTION \"Fokus\"\n"
        "CONTROL 101 SINGLELINEEDIT 5 5 100 12 WS_TABSTOP \"\" A\n"
        "CONTROL 102 SINGLELINEEDIT 5 20 100 12 WS_TABSTOP \"\" B\n"
        "CONTROL 103 SINGLELINEEDIT 5 35 100 12 WS_TABSTOP \"\" C\n");
}

// Logs every control that gains the focus.
template <class Base>
class Logged : public Base {
  public:
    using Base::Base;
    std::vector<std::string> gained;
    void controlFocusChanged(Control& c, bool gotFocus) override {
        Base::controlFocusChanged(c, gotFocus);
        // The name is copied into the log, so an entry stays readable after its control is
        // destroyed.
        if (gotFocus) gained.push_back(c.nameSym().name());
    }
};
using LoggedDataWindow = Logged<DataWindow>;
using LoggedDialog = Logged<DialogWindow>;

class DelayedFocus : public ::testing::Test {
  protected:
    void SetUp() override {
        w = makeWindow<LoggedDataWindow>(nullptr, threeEdits(), nullptr,
                                         DataWindow::Placement::ModelessDialog);
        w->show();
        // Runs whatever showing the window has queued, so the focus it gives on its own lands
        // before the log is cleared.
        QApplication::processEvents();
        w->gained.clear();
    }
    Control* ctl(const char* name) const { return w->control(core::Symbol(name)); }
    std::shared_ptr<LoggedDataWindow> w;
};

TEST_F(DelayedFocus, WaitsForThePendingEventsAndTheLaterRequestWins) {
    w->setFocusDelayed(ctl("B"));
    w->setFocusDelayed(ctl("C"));
    // The second request has already replaced the first, so B never gets the focus and the log
    // ends as C alone.
    EXPECT_EQ(w->pendingFocus(), ctl("C"));
    EXPECT_TRUE(w->gained.empty());
    QApplication::processEvents();
    EXPECT_EQ(w->gained, std::vector<std::string>{"C"});
    EXPECT_EQ(w->currentControl(), ctl("C"));
    EXPECT_EQ(w->pendingFocus(), nullptr);
    // Nothing waits any more: a direct check does nothing.
    EXPECT_FALSE(w->checkFocusControl());
    // A null request leaves the focus where it is: the log still holds the single C.
    w->setFocusDelayed(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->gained, std::vector<std::string>{"C"});
}

TEST_F(DelayedFocus, ARequestWhileHiddenIsAppliedWhenShownAgain) {
    w->hide();
    EXPECT_TRUE(w->hiddenByHide());
    w->setFocusDelayed(ctl("A"));
    w->setFocusDelayed(ctl("B"));
    // Running the events must not deliver the request while the window is hidden; it stays pending
    // until show().
    QApplication::processEvents();
    EXPECT_TRUE(w->gained.empty());
    EXPECT_EQ(w->pendingFocus(), ctl("B"));
    // Showing may first give the focus back to the control that had it; the waiting one
    // takes it at once, and once.
    w->show();
    EXPECT_FALSE(w->hiddenByHide());
    ASSERT_FALSE(w->gained.empty());
    EXPECT_EQ(w->gained.back(), "B");
    EXPECT_EQ(w->pendingFocus(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(std::count(w->gained.begin(), w->gained.end(), "B"), 1);
    EXPECT_EQ(w->currentControl(), ctl("B"));
}

TEST_F(DelayedFocus, AControlThatIsGoneIsDropped) {
    ctl("A")->setFocus();
    w->gained.clear();
    ctl("C")->destroy();
    w->setFocusDelayed(ctl("C"));
    EXPECT_EQ(w->pendingFocus(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(w->gained.empty());
    EXPECT_EQ(w->currentControl(), ctl("A"));

    // One that goes after the request, while the window is hidden.
    auto loose = std::make_shared<SingleLineEdit>(w.get(), 200);
    w->hide();
    w->setFocusDelayed(loose.get());
    EXPECT_EQ(w->pendingFocus(), loose.get());
    // The control dies while its request waits. The window must notice this and not use the old
    // pointer, so the focus stays on A.
    loose.reset();
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->currentControl(), ctl("A"));
    EXPECT_FALSE(w->checkFocusControl());
}

TEST_F(DelayedFocus, AMessageForAWindowThatIsGoneDoesNothing) {
    w->setFocusDelayed(ctl("B"));
    w.reset();
    QApplication::processEvents();
    SUCCEED();
}

TEST(DelayedFocusModal, ARequestBeforeTheDialogRunsFocusesOnlyThatControl) {
    auto d = makeWindow<LoggedDialog>(nullptr, threeEdits(), true);
    d->setFocusDelayed(d->control(core::Symbol("B")));
    std::vector<std::string> inLoop;
    // The hook stands in for the modal loop: it runs the queued events, copies the log while the
    // dialog is up, and returns a result so that show() can come back.
    test::ScopedModalHook hook([&](ModalRequest&) {
        QApplication::processEvents();
        inLoop = d->gained;
        return 1;
    });
    d->show();
    // The log was not cleared beforehand, so a focus on A, the first tab stop, would show up as an
    // extra entry.
    EXPECT_EQ(inLoop, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace kb::gui
