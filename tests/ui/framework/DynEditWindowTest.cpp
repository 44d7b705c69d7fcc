/*
 * Checks the window that lays out its own rows of labels and controls from a list of fields or
 * from a table. Fields are added first, setup turns them into controls, and the tests compare
 * positions, sizes and classes with values worked out from the row count and the caption width.
 * Vertical positions count from the bottom edge, so later rows have smaller values. Lookups by
 * number, symbol or name and their messages are covered at the end.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/FrameSwitches.h"
#include "platform/gui/ScreenUnits.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/framework/StdEditWindow.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;
using gui::Dimension;
using gui::Point;
using Placement = gui::DataWindow::Placement;

class DynEditWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { registerStandIns(); }
    std::shared_ptr<DynEditWindow> make(gui::Window* owner = nullptr,
                                        std::shared_ptr<dbserver::BindableServer> s = nullptr) {
        // The window is created but not laid out; each test calls setup or show after it has added
        // its fields.
        auto w = std::make_shared<DynEditWindow>(owner, Value(), std::move(s),
                                                 Placement::ModelessDialog);
        w->create();
        return w;
    }
    // Offers one field for each kind of row: short and long texts, a logical and a memo. ORT has
    // 31 characters, just past the width boundary at 30.
    std::shared_ptr<dbserver::DbServer> table() {
        path = tmp.file("FIRMA.DBF");
        EXPECT_TRUE(dbserver::DbServer::create(
            path,
            Value::array({Value::array({"FIRMA", "C", 30, 0}), Value::array({"PLZ", "C", 5, 0}),
                          Value::array({"AKTIV", "L", 1, 0}), Value::array({"NOTIZ", "M", 10, 0}),
                          Value::array({"ORT", "C", 31, 0})})));
        auto s = std::make_shared<dbserver::DbServer>(path);
        EXPECT_TRUE(s->used());
        return s;
    }
    // Measures with the window's own font, so the expected positions hold whatever font the
    // machine provides.
    static int labelWidth(const DynEditWindow& w, const std::string& caption) {
        return QFontMetrics(w.surface()->font()).horizontalAdvance(QString::fromStdString(caption));
    }
    static int count(const DynEditWindow& w, const char* kind) {
        return static_cast<int>(w.getControls(kind).size());
    }
    // Fixes the dialog base units while the fixture lives, so that sizes do not vary with the
    // system font.
    gui::ScopedDialogBaseUnits units{{8, 16}};
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::string path;
};

TEST_F(DynEditWindowTest, EditWidthsByFieldLengthAtTheBoundaries) {
    // The values fit 11 per character plus 5 up to length 10, 9 per character up to 30, and 7 at
    // 31. An edit of 11 characters is therefore narrower than one of 10, 99 against 115.
    for (auto [length, width] : {std::pair{1u, 16}, {10u, 115}, {11u, 99}, {30u, 270}, {31u, 217}})
        EXPECT_EQ(dynamicEditWidth(length), width) << length;
    auto w = make();
    for (uint32_t length : {10u, 11u, 30u, 31u})
        w->addField(Value("F" + std::to_string(length)), Value("Feld"), Value(),
                    Value(static_cast<int64_t>(length)));
    w->setup();
    // Each row takes 22, and 75 is left for the margins and buttons. Four rows give a height of
    // 163, with the first label at 163 - 25 - 22 = 116 and its edit 7 lower at 109.
    const int n = 4, H = n * 22 + 75;
    const int WL = labelWidth(*w, "Feld");
    for (int i = 1; i <= n; ++i) {
        gui::Control* c = w->getControl(Value(i));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->size(), (Dimension{dynamicEditWidth(w->fields()[i - 1]->nLen), 21}));
        EXPECT_EQ(c->origin(), (Point{WL + 30, H - 25 - 22 * i - 7}));
        EXPECT_EQ(c->controlId(), 200 + i);
        EXPECT_EQ(w->control(100 + i)->origin(), (Point{20, H - 25 - 22 * i}));
    }
    // The widest edit here is 270, for length 30 and not for 31. The window does not get narrower
    // than 320.
    EXPECT_EQ(w->size(), (Dimension{std::max(WL + 270 + 60, 320), H}));
    // The buttons: centred, below the rows, with the standard hyper labels.
    const int bx = (w->size().width - 205) / 2, by = H - 63 - n * 22;
    // Two buttons of 95 with a gap of 15 make the 205 that is centred, which puts the second one
    // 110 to the right. Their height above the bottom edge works out to 12 for any row count.
    EXPECT_EQ(w->okControl()->origin(), (Point{bx, by}));
    EXPECT_EQ(w->cancelControl()->origin(), (Point{bx + 110, by}));
    EXPECT_EQ(w->okControl()->size(), (Dimension{95, 24}));
    EXPECT_EQ(w->okControl()->hyperLabel().description,
              "Speichert die Änderungen und schließt das Fenster (F12)");
    EXPECT_EQ(w->cancelControl()->hyperLabel().caption, "A&bbrechen");
    EXPECT_EQ(gui::borderKind(*w), gui::BORDER_FIXED);
    EXPECT_FALSE(gui::maxBoxEnabled(*w));
}

TEST_F(DynEditWindowTest, FromATableMemoAndLogicalRowsAndAScreenshot) {
    auto s = table();
    auto w = make(nullptr, s);
    w->setup(s);
    ASSERT_EQ(w->numFields(), 5);
    EXPECT_EQ(w->getField(Value(3))->cType, "L");
    EXPECT_EQ(w->getField(Value(4))->cType, "M");
    // The memo takes three rows more than a text field, and 3 * 22 gives the extra 66. The height
    // is 110 + 75 + 66 = 251.
    const int n = 5, H = n * 22 + 75 + 66;
    EXPECT_EQ(w->size().height, H);
    int WL = 0;
    for (const auto& f : w->fields()) WL = std::max(WL, labelWidth(*w, f->cCaption));
    // The logical field: a check box on the left with its caption; its label hidden.
    gui::Control* flag = w->getControl(Value("aktiv "));
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->isInstanceOf("CHECKBOX"));
    EXPECT_EQ(flag->origin(), (Point{20, H - 25 - 22 * 3 - 7}));
    EXPECT_EQ(flag->size(), (Dimension{WL + 30, 21}));
    EXPECT_EQ(flag->caption(), "AKTIV");
    EXPECT_TRUE(flag->hasStyle(gui::BS_LEFTTEXT));
    EXPECT_FALSE(w->control(103)->widget()->isVisibleTo(w->surface()));
    // The memo: four rows, 500 wide; the rows after it start three rows lower.
    gui::Control* memo = w->getControl(Value(Symbol("NOTIZ")));
    EXPECT_TRUE(memo->isInstanceOf("MULTILINEEDIT"));
    // With the height of 251 the memo starts at 65. Its 87 are one edit height of 21 plus the 66
    // of the extra rows, so it ends at 152, just below the check box at 153.
    EXPECT_EQ(memo->origin(), (Point{WL + 30, H - 25 - 22 * 4 - 66 - 7}));
    EXPECT_EQ(memo->size(), (Dimension{500, 87}));
    EXPECT_EQ(w->getControl(Value(5))->origin().y, H - 25 - 22 * 5 - 66 - 7);
    EXPECT_EQ(w->control(105)->origin().y, H - 25 - 22 * 5 - 66);
    EXPECT_GE(w->size().width, WL + 560);
    EXPECT_EQ(w->okControl()->origin().y, H - 63 - (n + 3) * 22);
    w->show();
    QApplication::processEvents();
    kb::gui::test::saveScreenshot(w->widget(), "dynedit_from_table");
    w->cancelButton();
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(DynEditWindowTest, EverythingExcludedEmbeddedAndASecondLayout) {
    auto s = table();
    const std::vector<Symbol> all = {"FIRMA", "PLZ", "AKTIV", "NOTIZ", "ORT"};
    auto w = make(nullptr, s);
    // Excluding each field of the table leaves no rows, so the window shrinks to its minimum width
    // and the bare 75 for margins and buttons.
    w->setup(s, all);
    EXPECT_EQ(w->size(), (Dimension{320, 75}));
    EXPECT_EQ(w->okControl()->origin().y, 12);
    EXPECT_EQ(w->lastFocus(), nullptr);

    // Embedded in a data window: no buttons, smaller margins; OK does nothing.
    auto owner = std::make_shared<EditStandIn>(nullptr, testTemplate("FWPAGE"), nullptr,
                                               Placement::ModelessDialog);
    owner->create();
    // The window counts as embedded because its owner is a data window. The owner must outlive it,
    // as it is passed as a plain pointer.
    auto embedded = make(owner.get(), s);
    EXPECT_TRUE(embedded->embedded());
    embedded->setup(s, all);
    EXPECT_EQ(embedded->size(), (Dimension{320, 25}));
    EXPECT_EQ(embedded->okControl(), nullptr);
    EXPECT_EQ(count(*embedded, "PUSHBUTTON"), 0);
    EXPECT_FALSE(embedded->okButton());

    // A second layout removes the labels and buttons of the first as well; "B" rows take one
    // row like a text field.
    auto again = make();
    again->addField(Value("NAME"), Value("Name"));
    again->setup();
    // Adding a field after a layout makes that layout stale: setupDone turns false, and show
    // carries out the new one.
    auto pic = again->addField(Value("GRAFIK"), Value("Bild"));
    pic->cType = "B";
    again->addField(Value("ORT"), Value("Ort"));
    EXPECT_FALSE(again->setupDone());
    again->show();
    EXPECT_TRUE(again->setupDone());
    QApplication::processEvents();
    // Three fields give three labels and three edits. Leftovers of the first layout would make it
    // four of each, and four buttons instead of two.
    EXPECT_EQ(count(*again, "FIXEDTEXT"), 3);
    EXPECT_EQ(count(*again, "PUSHBUTTON"), 2);
    EXPECT_EQ(count(*again, "SINGLELINEEDIT"), 3);
    const int H = 3 * 22 + 75;
    EXPECT_EQ(again->control(103)->origin().y, H - 25 - 66);
    EXPECT_EQ(again->getControl(Value(3))->origin().y, H - 25 - 66 - 7);
    again->cancelButton();
    EXPECT_TRUE(rec->boxes.empty());
}

// A control class that a library adds to the factory: ADDSPECIALFIELD names it for a field.
class SpecialEdit : public gui::SingleLineEdit {
    KB_OBJECT(SpecialEdit)
  public:
    using gui::SingleLineEdit::SingleLineEdit;
};
KB_DEFINE_CLASS(SpecialEdit, gui::SingleLineEdit)

TEST_F(DynEditWindowTest, ControlsAreMadeByClassNameWithTheLayersStandingIn) {
    // Registered before setup, which is when the controls are made. The factory is a shared
    // instance, so the entry stays after this test.
    gui::ControlFactory::instance().add("FWSPECIALEDIT",
                                        [](gui::Window& owner, const gui::TemplateItem& item) {
                                            return std::make_shared<SpecialEdit>(&owner, item.id);
                                        });
    auto w = make();
    w->addField(Value("PLZ"), Value("PLZ"), Value(), Value(int64_t{5}));
    w->addField(Value("ORT"), Value("Ort"));
    w->addField(Value("LAND"), Value("Land"))->lLookup = true;
    w->addSpecialField("PLZ", "FWSPECIALEDIT");
    w->addSpecialField("ORT", "FWNOSUCHEDIT");
    w->setup();
    EXPECT_TRUE(w->getControl(Value(1))->isInstanceOf("SPECIALEDIT"));
    // A class no library added, and the lookup edit until its library comes: the layer's edit.
    EXPECT_TRUE(w->getControl(Value(2))->isInstanceOf("SINGLELINEEDIT"));
    EXPECT_FALSE(w->getControl(Value(2))->isInstanceOf("SPECIALEDIT"));
    EXPECT_TRUE(w->getControl(Value(3))->isInstanceOf("SINGLELINEEDIT"));
    // The length given to addField limits the special control as well, not just the standard edit.
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(w->getControl(Value(1)))->textLimit(), 5);
    EXPECT_EQ(w->getControl(Value(2))->hyperLabel().name, Symbol("ORT"));
    EXPECT_TRUE(w->okControl()->isInstanceOf("PUSHBUTTON"));
}

TEST_F(DynEditWindowTest, GetFieldByNumberSymbolAndNameWithItsMessages) {
    auto w = make();
    w->addField(Value("Name "), Value("Name"));
    auto ort = w->addField(Value("ORT"), Value("Ort"), Value("Wohnort"), Value(int64_t{12}));
    EXPECT_EQ(ort->cDescription, "Wohnort");
    EXPECT_EQ(ort->nLen, 12u);
    // Numbers count from 1, so 2 is the second field, while the fields list itself counts from 0.
    EXPECT_EQ(w->getField(Value(2)), ort);
    EXPECT_EQ(w->getField(Value(Symbol("ORT"))), ort);
    EXPECT_EQ(w->getField(Value("  ort  ")), ort);
    EXPECT_EQ(w->getField(Value("name")), w->fields()[0]);
    EXPECT_TRUE(rec->boxes.empty());
    // A symbol matches the name in upper case, untrimmed.
    EXPECT_EQ(w->getField(Value(Symbol("NAME"))), nullptr);
    EXPECT_EQ(w->getField(Value(3)), nullptr);
    EXPECT_EQ(w->getField(Value(" plz ")), nullptr);
    EXPECT_EQ(w->getField(Value(true)), nullptr);
    // Each of the four failed lookups above answered null and left one box, in the order of the
    // calls.
    ASSERT_EQ(rec->boxes.size(), 4u);
    EXPECT_EQ(rec->boxes[0].text, "Ungültiges Feld angegeben:NAME");
    EXPECT_EQ(rec->boxes[1].text, "Ungültige Feld-Nummer:3");
    EXPECT_EQ(rec->boxes[2].text, "Ungültiges Feld angegeben:PLZ");
    EXPECT_EQ(rec->boxes[3].text, "Feld muß als Nummer, Symbol oder Zeichen angegeben werden!");
    // SETVALUE reaches the control at the next layout only.
    w->setValue(Value(2), Value("Linz"));
    w->setup();
    EXPECT_EQ(w->getValue(Value(2)).asString(), "Linz");
    // No layout follows this call, so the control still holds Linz.
    w->setValue(Value(2), Value("Graz"));
    EXPECT_EQ(w->getValue(Value(2)).asString(), "Linz");
    // The creation rule of the picture memo.
    const Value args[] = {Value("LOGOBITMAP"), Value(), Value(), Value(), Value(), Value("M")};
    EXPECT_EQ(DynamicField(core::Args(args, 6)).cType, "B");
    EXPECT_EQ(DynamicField(core::Args(args, 6)).cDescription, "LOGOBITMAP");
    EXPECT_EQ(w->send("__AUTOLAYOUT").asObject().get(), w.get());
}

}  // namespace
}  // namespace kb::ui::test
