/*
 * Puts a whole form of controls into four states side by side and keeps a picture of the result.
 * For each row of ids the loop colours one control as normal, one as focused, one as invalid and
 * one as disabled. Combos and list boxes then get content, a real focus change follows, and the
 * checks compare two backgrounds with the shared state brushes before the screenshot is saved and
 * loaded again.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/gui/StateBrushes.h"
#include "ui/controls/EnhancedCombo.h"
#include "ui/controls/EnhancedLB.h"
#include "ui/controls/EnhancedMLE.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::ui {
namespace {

// Each class of the library in four columns: normal, focused, invalid, disabled. Classes with a
// validity flag show it; the others show the base control's colour rule with valid FALSE.
TEST(DemoForm, EachClassNormalFocusedInvalidDisabled) {
    kb::test::ScopedRecordingServices rec;
    auto w = test::showForm<test::HookOwner>("DEMOCONTROLS");
    // The ids follow the row: row 100 holds 101 normal, 102 focused, 103 invalid and 104 disabled.
    // A row whose first control is missing is skipped, but once it exists the other three must
    // exist too.
    for (int row = 100; row <= 190; row += 10) {
        gui::Control* n = w->control(row + 1);
        gui::Control* f = w->control(row + 2);
        gui::Control* i = w->control(row + 3);
        gui::Control* d = w->control(row + 4);
        if (!n) continue;
        ASSERT_TRUE(f && i && d) << row;
        n->setColor(false, true, false);
        f->setColor(true, true, false);
        if (auto* e = dynamic_cast<EnhancedSLE*>(i))
            e->setValid(core::Value(false));
        else if (auto* c = dynamic_cast<EnhancedCombo*>(i))
            c->setValid(core::Value(false));
        else if (auto* m = dynamic_cast<EnhancedMLE*>(i))
            m->setValid(core::Value(false));
        else
            i->setColor(false, false, false);
        if (auto* e = dynamic_cast<EnhancedSLE*>(d))
            e->disable();
        else
            d->disable(), d->setColor(false, true, true);
    }
    for (int id : {151, 152, 153, 154}) {
        auto* combo = static_cast<gui::ComboBox*>(w->control(id));
        // The entry has to be in the list before its value 1.0 is set below, so that the combo has
        // something to show for it.
        combo->fillUsing(
            std::vector<std::pair<std::string, core::Value>>{{"Eintrag", core::Value(1.0)}});
        combo->setValue(core::Value(1.0));
    }
    for (int id : {161, 162, 163, 164}) {
        auto* lb = static_cast<EnhancedLB*>(w->control(id));
        lb->addItem("Abbau");
        lb->addItem("Abbruch");
    }
    test::focus(w->control(102));
    w->control(102)->setColor(true);
    QApplication::processEvents();
    EXPECT_EQ(test::background(w->control(102)),
              gui::controlStateBrushes().focused.color().qcolor());
    EXPECT_EQ(test::background(w->control(103)),
              gui::controlStateBrushes().invalid.color().qcolor());
    EXPECT_FALSE(w->control(104)->isEnabled());
    std::string path = gui::test::saveScreenshot(w->widget(), "controls_demo");
    QImage shot(QString::fromStdString(path));
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(w->control(121)->caption(), "&OK");
    EXPECT_EQ(w->control(124)->caption(), "A&bbrechen");
}

}  // namespace
}  // namespace kb::ui
