// Every control kind changes its state alike through gui::Control&, on its own type and by
// name: enabled, shown, moved and resized, and a lookup edit's "..." button follows its edit
// on every path.

#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "ui/controls/LookupControl.h"

namespace kb::ui {
namespace {

using core::Value;

// The state a change can touch, the companion button's included.
struct State {
    bool enabled = false;
    bool visible = false;
    gui::Point origin;
    gui::Dimension size;
    bool hasButton = false;
    bool buttonEnabled = false;
    bool buttonVisible = false;
    gui::Point buttonOrigin;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    os << "{enabled " << s.enabled << ", visible " << s.visible << ", at " << s.origin.x << ","
       << s.origin.y << ", " << s.size.width << "x" << s.size.height;
    if (s.hasButton)
        os << ", button enabled " << s.buttonEnabled << " visible " << s.buttonVisible << " at "
           << s.buttonOrigin.x << "," << s.buttonOrigin.y;
    return os << "}";
}

State stateOf(gui::Control& c) {
    State s;
    s.enabled = c.isEnabled();
    s.visible = c.isVisible();
    s.origin = c.origin();
    s.size = c.size();
    if (auto* lookup = dynamic_cast<LookupSLE*>(&c); lookup && lookup->lookupButton()) {
        LookupPB* b = lookup->lookupButton();
        s.hasButton = true;
        s.buttonEnabled = b->isEnabled();
        s.buttonVisible = b->isVisible();
        s.buttonOrigin = b->origin();
    }
    return s;
}

// One change, once through the base and once by name.
struct Change {
    const char* what;
    void (*base)(gui::Control&);
    const char* method;
    std::vector<Value> args;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> list{
        {"disable", [](gui::Control& c) { c.disable(); }, "DISABLE", {}},
        {"enable", [](gui::Control& c) { c.enable(); }, "ENABLE", {}},
        {"hide", [](gui::Control& c) { c.hide(); }, "HIDE", {}},
        {"show", [](gui::Control& c) { c.show(); }, "SHOW", {}},
        {"move",
         [](gui::Control& c) {
             c.setOrigin({40, 30});
         },
         "SETORIGIN",
         {Value(40), Value(30)}},
        {"resize",
         [](gui::Control& c) {
             c.setSize({70, 25});
         },
         "SETSIZE",
         {Value(70), Value(25)}},
    };
    return list;
}

class ControlKindsStateTest : public ::testing::TestWithParam<int> {
  protected:
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<test::HookOwner> form = test::showForm<test::HookOwner>("KINDSFORM");
};

TEST_P(ControlKindsStateTest, TheBaseAndTheNameChangeTheSameState) {
    gui::Control* c = form->control(GetParam());
    ASSERT_TRUE(c);
    SCOPED_TRACE(c->classInfo().name.name());
    // Each change through the base, then undone, then the same change by name.
    for (const Change& change : changes()) {
        const State before = stateOf(*c);
        change.base(*c);
        QApplication::processEvents();
        const State viaBase = stateOf(*c);
        // Back to the state before, then the same change by name.
        if (viaBase.enabled != before.enabled) before.enabled ? c->enable() : c->disable();
        if (viaBase.visible != before.visible) before.visible ? c->show() : c->hide();
        c->setSize(before.size);
        c->setOrigin(before.origin);
        QApplication::processEvents();
        ASSERT_EQ(stateOf(*c), before) << change.what;
        ASSERT_TRUE(c->respondsTo(change.method)) << change.method;
        c->send(change.method, change.args);
        QApplication::processEvents();
        EXPECT_EQ(stateOf(*c), viaBase) << change.what;
    }
}

TEST_P(ControlKindsStateTest, EachChangeDoesWhatItSays) {
    gui::Control* c = form->control(GetParam());
    ASSERT_TRUE(c);
    SCOPED_TRACE(c->classInfo().name.name());
    gui::Control& base = *c;
    // A picture is never input: it stays disabled whatever it is told.
    const bool everEnabled = !c->isInstanceOf("BITMAPCONTROL");
    base.disable();
    EXPECT_FALSE(c->isEnabled());
    base.enable();
    EXPECT_EQ(c->isEnabled(), everEnabled);
    base.hide();
    EXPECT_FALSE(c->isVisible());
    base.show();
    EXPECT_TRUE(c->isVisible());
    base.setSize({70, 25});
    base.setOrigin({40, 30});
    EXPECT_EQ(c->origin().x, 40);
    EXPECT_EQ(c->origin().y, 30);
    EXPECT_EQ(c->size().width, 70);
}

// The lookup edits' button follows the edit through the base as it does on the edit's type.
using LookupKindsStateTest = ControlKindsStateTest;
TEST_P(LookupKindsStateTest, TheButtonFollowsItsEditThroughTheBase) {
    auto* lookup = dynamic_cast<LookupSLE*>(form->control(GetParam()));
    ASSERT_TRUE(lookup);
    LookupPB* b = lookup->lookupButton();
    ASSERT_TRUE(b);
    gui::Control& base = *lookup;
    base.disable();
    EXPECT_FALSE(b->isEnabled());
    base.enable();
    EXPECT_TRUE(b->isEnabled());
    base.hide();
    EXPECT_FALSE(b->isVisible());
    base.show();
    EXPECT_TRUE(b->isVisible());
    base.setSize({lookup->size().width + 20, lookup->size().height});
    EXPECT_EQ(b->origin().x, lookup->origin().x + lookup->size().width);
    base.setOrigin({lookup->origin().x + 7, lookup->origin().y + 3});
    EXPECT_EQ(b->origin().x, lookup->origin().x + lookup->size().width);
    EXPECT_EQ(b->origin().y, lookup->origin().y);
}

std::vector<int> kindIds() {
    std::vector<int> ids;
    for (int id = 101; id <= 132; ++id) ids.push_back(id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ControlKindsStateTest, ::testing::ValuesIn(kindIds()));
// LOOKUPSLE, DATESLE, SELECTFILESLE, SELECTPATHSLE and DBLOOKUPSLE.
INSTANTIATE_TEST_SUITE_P(EveryLookup, LookupKindsStateTest, ::testing::Range(116, 121));

}  // namespace
}  // namespace kb::ui
