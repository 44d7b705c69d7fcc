#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"
#include "ui/dialogs/DynDialog.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;

DynFieldGeometry field(DynControlKind kind, const std::string& type, int labelWidth,
                       uint32_t length = 20) {
    DynFieldGeometry g;
    g.kind = kind;
    g.type = type;
    g.length = length;
    g.label = {labelWidth, 13};
    return g;
}

TEST(DynDialogLayout, ThreeOneLineFieldsAndTheStandardButtons) {
    const std::vector<DynFieldGeometry> fields = {field(DynControlKind::Line, "C", 40),
                                                  field(DynControlKind::Line, "C", 60),
                                                  field(DynControlKind::Line, "N", 50, 5)};
    const DynLayout l = dynDialogLayout(fields, 768, 2);
    EXPECT_EQ(l.height, 141);
    EXPECT_EQ(l.labelWidth, 60);
    ASSERT_EQ(l.labels.size(), 3u);
    EXPECT_EQ(l.labels[0], (DynRect{{20, 94}, {40, 13}}));
    EXPECT_EQ(l.labels[1].origin.y, 72);
    EXPECT_EQ(l.labels[2].origin.y, 50);
    EXPECT_EQ(l.controls[0], (DynRect{{90, 87}, {180, 21}}));
    EXPECT_EQ(l.controls[1].origin.y, 65);
    EXPECT_EQ(l.controls[2], (DynRect{{90, 43}, {60, 21}})) << "W(5) = 5 x 11 + 5";
    EXPECT_EQ(l.width, 320) << "60 + 180 + 60 is less than 320";
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0], (DynRect{{57, 10}, {95, 24}}));
    EXPECT_EQ(l.buttons[1], (DynRect{{167, 10}, {95, 24}}));
    EXPECT_EQ(dynDialogLayout(fields, 200, 2).height, 100) << "the screen less 100";
}

TEST(DynDialogLayout, WidthRuleMemoLogicalAndImageRows) {
    struct Case {
        uint32_t n;
        int width;
    };
    for (const Case& c : {Case{10, 115}, Case{11, 99}, Case{30, 270}, Case{31, 217}})
        EXPECT_EQ(dynamicEditWidth(c.n), c.width) << c.n;

    const std::vector<DynFieldGeometry> fields = {
        field(DynControlKind::Line, "C", 30), field(DynControlKind::Memo, "M", 50),
        field(DynControlKind::CheckBox, "L", 80), field(DynControlKind::Line, "B", 20),
        field(DynControlKind::Line, "C", 20)};
    const DynLayout l = dynDialogLayout(fields, 1000, 3);
    EXPECT_EQ(l.height, 22 * 5 + 75 + 66 + 22);
    const int memoLabel = l.labels[1].origin.y;
    EXPECT_EQ(memoLabel, l.height - 25 - 44);
    EXPECT_EQ(l.controls[1], (DynRect{{110, memoLabel - 73}, {500, 87}}))
        << "from y - 73 to y + 14";
    EXPECT_EQ(l.labels[2].origin.y, memoLabel - 88);
    EXPECT_EQ(l.controls[2], (DynRect{{20, memoLabel - 88 - 7}, {110, 21}}))
        << "the check box at the label column, L + 30 wide";
    EXPECT_EQ(l.labelWidth, 80) << "the hidden label of the logical counts";
    // The image row takes one row more for its label and its control alike.
    EXPECT_EQ(l.labels[4].origin.y, l.labels[3].origin.y - 44);
    EXPECT_EQ(l.controls[4].origin.y, l.labels[4].origin.y - 7);
    EXPECT_EQ(l.controls[3].origin.y, l.labels[3].origin.y - 7);
    EXPECT_EQ(l.width, 80 + 500 + 60);
    EXPECT_EQ(l.buttons[0].origin.x, (640 - (95 * 3 + 30)) / 2);
    EXPECT_EQ(l.buttons[2].origin.x, l.buttons[0].origin.x + 220);
}

std::shared_ptr<DynDialog> optionsDialog() {
    registerDialogTestClasses();
    auto d = gui::makeWindow<DynDialog>(nullptr);
    d->send("ADDFIELD", {Value("NAME"), Value("Name"), Value(), Value(30), Value("Meier")});
    d->send("ADDFIELD",
            {Value("BEMERKUNG"), Value("Bemerkung"), Value(), Value(), Value("Zeile"), Value("M")});
    d->send("ADDFIELD",
            {Value("KOPIE"), Value("Mit Kopie"), Value(), Value(), Value(true), Value("L")});
    return d;
}

void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

TEST(DynDialog, LaysOutTheFieldsAndReadsTheValuesWhileOpenAfterOkAndAfterAbbrechen) {
    auto d = optionsDialog();
    EXPECT_EQ(d->caption(), "Dynamischer Dialog");
    EXPECT_EQ(d->numFields(), 3);
    EXPECT_TRUE(d->send("GETCONTROL", {Value(1)}).isNil()) << "before the first layout";
    d->setup();
    EXPECT_EQ(d->size(), (gui::Dimension{d->layout().width, d->layout().height}));
    const int result = runDialog(*d, [&] {
        ASSERT_TRUE(d->laidOut());
        gui::Control* name = d->getControl(Value(1));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->isInstanceOf("ENHANCEDSLE"));
        EXPECT_TRUE(d->getControl(Value(2))->isInstanceOf("ENHANCEDMLE"));
        EXPECT_TRUE(d->getControl(Value(3))->isInstanceOf("ENHANCEDCB"));
        EXPECT_EQ(name->origin(), d->layout().controls[0].origin);
        EXPECT_EQ(d->getControl(Value(2))->size(), (gui::Dimension{500, 87}));
        EXPECT_FALSE(d->label(3)->isVisible()) << "a logical shows its check box only";
        EXPECT_EQ(d->button(1)->caption(), "&OK");
        EXPECT_EQ(d->button(2)->caption(), "A&bbrechen");
        EXPECT_TRUE(name->hasFocus());
        gui::test::saveScreenshot(d->widget(), "dialogs_dyndialog");
        name->setTextValue("Schulze");
        EXPECT_EQ(d->getValue(Value(" name ")).asString(), "Schulze") << "the control's value";
        EXPECT_TRUE(d->getValue(Value(3)).asLogical());
        click(d->button(1));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->getValue(Value("name")).asString(), "Schulze");
    EXPECT_TRUE(d->getValue(Value(" name ")).isNil()) << "no trimming after the end";
    EXPECT_EQ(d->getValue(Value(Symbol("BEMERKUNG"))).asString(), "Zeile");
    EXPECT_TRUE(d->getValue(Value(3)).asLogical());
    EXPECT_TRUE(d->getValue(Value(4)).isNil());

    d = optionsDialog();
    EXPECT_EQ(
        runDialog(*d,
                  [&] { gui::test::pressKey(d->getControl(Value(1))->widget(), gui::VK_ESCAPE); }),
        2);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(d->getValue(Value(i)).isNil()) << i;
}

TEST(DynDialog, GetFieldNamesWhatItCannotFind) {
    kb::test::ScopedRecordingServices services;
    auto& rec = static_cast<kb::test::RecordingServices&>(core::services());
    auto d = optionsDialog();
    EXPECT_EQ(d->getField(Value(" name ")), d->fields()[0]);
    EXPECT_EQ(d->getField(Value(Symbol("kopie"))), d->fields()[2]);
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(d->getField(Value(0)), nullptr);
    EXPECT_EQ(d->getField(Value(4)), nullptr);
    EXPECT_EQ(d->getField(Value(Symbol("ORT"))), nullptr);
    EXPECT_EQ(d->getField(Value(" ort ")), nullptr);
    EXPECT_EQ(d->getField(Value(true)), nullptr);
    EXPECT_TRUE(d->send("GETCONTROL", {Value(Symbol("ORT"))}).isNil());
    const std::vector<std::string> expected = {
        "Ungültige Feld-Nummer:0",
        "Ungültige Feld-Nummer:4",
        "Ungültiges Feld angegeben:ORT",
        "Ungültiges Feld angegeben:ORT",
        "Feld muß als Nummer, Symbol oder Zeichen angegeben werden!",
        "Ungültiges Feld angegeben:ORT"};
    EXPECT_EQ(rec.texts(), expected);
}

TEST(DynDialog, ASecondLayoutReplacesLabelsControlsAndButtons) {
    auto d = optionsDialog();
    d->setup();
    const size_t controls = d->controls().size();
    d->send("SETVALUE", {Value(1), Value("Neu")});
    d->setup();
    EXPECT_EQ(d->controls().size(), controls);
    EXPECT_EQ(d->getControl(Value(1))->textValue(), "Neu");
    d->send("ADDFIELD", {Value("ORT"), Value("Ort")});
    EXPECT_FALSE(d->laidOut());
}

TEST(DynDruckDialog, AnzeigenSetsView) {
    registerDialogTestClasses();
    for (int pressed : {1, 2}) {
        auto d = gui::makeWindow<DynDruckDialog>(nullptr);
        d->send("ADDFIELD", {Value("KOPIEN"), Value("Kopien"), Value(), Value(3), Value("1")});
        const int result = runDialog(*d, [&] {
            ASSERT_EQ(d->buttons().size(), 3u);
            EXPECT_EQ(d->button(2)->caption(), "Anzeigen");
            click(d->button(pressed));
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(d->view(), pressed == 2);
        EXPECT_EQ(d->getValue(Value("KOPIEN")).asString(), "1");
    }
}

}  // namespace
}  // namespace kb::ui::test
