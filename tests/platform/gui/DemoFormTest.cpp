/*
 * Builds a form from DEMOFORM.dlg and checks what the template turns into: the class and place of
 * the controls, their styles and values, the tab order, and finally a filled form saved as a
 * picture. The template is loaded once and shared, while the fixture makes a new form for each
 * test, so changes to controls do not carry over. DemoForm hooks into the creation of the controls
 * to log its stages and to replace the class of one control.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/TabControl.h"
#include "support/TempDir.h"

namespace kb::gui {
namespace {

// Loaded on first use and kept for the whole run. A failed load is reported through EXPECT_TRUE,
// because ASSERT_TRUE cannot be used in a lambda that returns a value, and an empty template is
// returned so that the empty optional is not dereferenced.
const DialogTemplate& demoTemplate() {
    static DialogTemplate t = [] {
        std::string err;
        auto loaded = DialogTemplate::loadFile(test::dialogFolder() + "/DEMOFORM.dlg", &err);
        EXPECT_TRUE(loaded) << err;
        return loaded ? *loaded : DialogTemplate{};
    }();
    return t;
}

// A form class: a page class for the tab control, and its own edit class on id 101.
class UpperEdit : public SingleLineEdit {
    KB_OBJECT(UpperEdit)
  public:
    using SingleLineEdit::SingleLineEdit;
};
// The tests look this class up at run time as UPPEREDIT and also expect it to count as its parent,
// SINGLELINEEDIT.
KB_DEFINE_CLASS(UpperEdit, SingleLineEdit)

class DemoForm : public DialogWindow {
    KB_OBJECT(DemoForm)
  public:
    explicit DemoForm(Window* owner) : DialogWindow(owner, demoTemplate(), false) {}
    std::vector<std::string> calls;

  protected:
    // Both hooks log how many controls exist when they run. This proves the order: preInit sees 0,
    // and postInit sees as many as the template has items.
    void preInit() override { calls.push_back("preInit:" + std::to_string(controls().size())); }
    void postInit() override { calls.push_back("postInit:" + std::to_string(controls().size())); }
    // Replaces only the class for id 101; the id still comes from the template item, so lookups by
    // id work as before. Other items go to the base class.
    std::shared_ptr<Control> createControl(const TemplateItem& item) override {
        if (item.id == 101) return std::make_shared<UpperEdit>(this, item.id);
        return DialogWindow::createControl(item);
    }
};
KB_DEFINE_CLASS(DemoForm, DialogWindow)

class DemoFormTest : public ::testing::Test {
  protected:
    // The form is made by makeWindow and not by its constructor alone: a virtual call from the
    // DialogWindow constructor would not reach the overrides in DemoForm.
    void SetUp() override { form = makeWindow<DemoForm>(nullptr); }
    std::shared_ptr<DemoForm> form;
};

TEST_F(DemoFormTest, EveryControlKindStandsAtItsDialogUnitPosition) {
    const DialogTemplate& t = demoTemplate();
    // The loop pairs controls with template items by index, so unequal counts must end the test
    // before it reads past the end of the controls.
    ASSERT_EQ(form->controls().size(), t.items.size());
    EXPECT_EQ(form->caption(), "Demonstration");
    EXPECT_EQ(form->send("TOOLTIPTEXT").asString(), "Demonstration");  // every window's tip
    EXPECT_EQ(form->calls, (std::vector<std::string>{
                               "preInit:0", "postInit:" + std::to_string(t.items.size())}));
    BaseUnits u = form->baseUnits();
    for (size_t i = 0; i < t.items.size(); ++i) {
        const TemplateItem& item = t.items[i];
        Control* c = form->controls()[i].get();
        SCOPED_TRACE(item.className.name());
        EXPECT_TRUE(c->isInstanceOf(item.className) || item.id == 101) << c->className().name();
        QRect g = c->widget()->geometry();
        // Positions and sizes in the template are dialog units: a horizontal one is a quarter of
        // u.cx, a vertical one an eighth of u.cy. With base units of 6 x 13, 100 units across give
        // 150 pixels and 100 units down give 162.5, rounded to 163.
        QRect expected(dluToPixelsX(item.x, u), dluToPixelsY(item.y, u), dluToPixelsX(item.cx, u),
                       dluToPixelsY(item.cy, u));
        if (item.className == core::Symbol("COMBOBOX")) {
            // The template gives the dropped-down height; the closed box is one line high.
            EXPECT_LT(g.height(), expected.height());
            // Taking over the real height leaves the position and the width to be compared
            // exactly.
            expected.setHeight(g.height());
        }
        EXPECT_EQ(g, expected);
        EXPECT_EQ(c->controlId(), item.id);
    }
    EXPECT_TRUE(form->control(101)->isInstanceOf("UPPEREDIT"));
    EXPECT_TRUE(form->control(101)->isInstanceOf("SINGLELINEEDIT"));
    EXPECT_EQ(form->control(core::Symbol("name")), form->control(101));
    // ENABLED reads the style word: the widget may be disabled for other reasons.
    EXPECT_TRUE(form->control(101)->send("ENABLED").asLogical());
    form->control(101)->disable();
    EXPECT_FALSE(form->control(101)->send("ENABLED").asLogical());
    form->control(101)->enable();
    // The caption keeps the ampersand that marks the shortcut letter, while the label shows the
    // text without it.
    EXPECT_EQ(form->controls()[0]->caption(), "&Name:");
    EXPECT_EQ(static_cast<FixedText*>(form->controls()[0].get())->label()->text(),
              QStringLiteral("Name:"));
    // The two figures are written out here, so they must change together with the size in
    // DEMOFORM.dlg.
    EXPECT_EQ(form->widget()->size(), QSize(dluToPixelsX(330, u), dluToPixelsY(250, u)));
}

TEST_F(DemoFormTest, StylesTextsAndValues) {
    auto* name = form->controlAs<SingleLineEdit>(101);
    // The style must act on text set by code and not only on typed keys, and it must raise the
    // umlaut too.
    name->setTextValue("müller");
    EXPECT_EQ(name->textValue(), "MÜLLER");  // ES_UPPERCASE
    auto* pw = form->controlAs<SingleLineEdit>(102);
    EXPECT_EQ(pw->lineEdit()->echoMode(), QLineEdit::Password);
    // No value was set here, so the text comes from the template. The echo mode hides it only on
    // the screen.
    EXPECT_EQ(pw->textValue(), "geheim");
    auto* notes = form->controlAs<MultiLineEdit>(103);
    EXPECT_EQ(notes->textValue(), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(notes->lineCount(), 2);
    EXPECT_EQ(notes->lineIndex(1), 8);
    EXPECT_EQ(notes->lineIndex(5), -1);
    // Unlike the multi-line edit, the rich edit returns its line break as a single LF.
    EXPECT_EQ(form->controlAs<RichEdit>(132)->textValue(), "Reich fett\nzweite Zeile");
    auto* ok = form->controlAs<PushButton>(1);
    EXPECT_EQ(form->defaultButton(), ok);
    EXPECT_TRUE(ok->button()->isDefault());
    // Naming another default button by its id must also take the mark off the Qt button that had
    // it.
    form->setDefaultButton(2);
    EXPECT_EQ(form->defaultButton(), form->control(2));
    EXPECT_FALSE(ok->button()->isDefault());

    // Disabling through the style word and back.
    auto* active = form->controlAs<CheckBox>(104);
    // The style bit and the enabled state are kept in step in both directions: setting the bit
    // disables the control, and enable() clears the bit again.
    active->setStyle(WS_DISABLED);
    EXPECT_FALSE(active->isEnabled());
    active->enable();
    EXPECT_TRUE(active->isEnabled());
    EXPECT_FALSE(active->hasStyle(WS_DISABLED));
    active->setValue(true);
    EXPECT_EQ(active->value().asLogical(), true);

    // Radio buttons in one group: pressing one releases the other.
    auto* firm = form->controlAs<RadioButton>(111);
    auto* person = form->controlAs<RadioButton>(112);
    // The first button is pressed by code and the second by a click, so the release of the first
    // is checked along the path a user takes.
    firm->setPressed(true);
    person->button()->click();
    EXPECT_FALSE(firm->pressed());
    EXPECT_TRUE(person->pressed());
}

TEST_F(DemoFormTest, OriginIsTheLowerLeftCornerWithYUp) {
    Control* ok = form->control(1);
    int h = form->surface()->height();
    QRect g = ok->widget()->geometry();
    // Qt counts y downwards, and QRect::bottom() is the last row inside the rectangle, hence the
    // extra 1. On a surface 400 high, a button at y 350 with height 30 has bottom 379, and its
    // origin is 400 - 379 - 1 = 20.
    EXPECT_EQ(ok->origin(), (Point{g.x(), h - g.bottom() - 1}));
    ok->setOrigin({10, 0});
    EXPECT_EQ(ok->widget()->geometry().bottom(), h - 1);
    EXPECT_EQ(ok->widget()->x(), 10);
}

TEST_F(DemoFormTest, TabOrderIsCreationOrder) {
    form->show();
    // Qt gives the keyboard focus only to widgets of the active window, so the form is activated
    // before the focus is checked.
    QApplication::setActiveWindow(form->widget());
    // The first tab stop gets the focus, then the next ones in template order.
    EXPECT_EQ(form->currentControl(), form->control(101));
    form->focusNext();
    EXPECT_EQ(form->currentControl(), form->control(102));
    form->focusNext();
    EXPECT_EQ(form->currentControl(), form->control(103));
    form->focusPrevious();
    EXPECT_EQ(form->currentControl(), form->control(102));
    // A disabled control is passed over: the step from 102 now lands on 104.
    form->control(103)->disable();
    form->focusNext();
    EXPECT_EQ(form->currentControl(), form->control(104));
    // Queued: after the pending events.
    form->focusNext(true);
    EXPECT_EQ(form->currentControl(), form->control(104));
    QApplication::processEvents();
    EXPECT_EQ(form->currentControl(), form->control(111));
    form->hide();
}

TEST_F(DemoFormTest, FilledFormScreenshot) {
    auto* city = form->controlAs<ComboBox>(120);
    // Each entry pairs the shown text with the value it stands for. Setting the value ME therefore
    // selects Meran, and value() gives back ME and not the text.
    city->fillUsing({{"Bozen", core::Value("BZ")}, {"Meran", core::Value("ME")}});
    city->setValue(core::Value("ME"));
    EXPECT_EQ(city->textValue(), "Meran");
    EXPECT_EQ(city->value().asString(), "ME");
    // A value that no entry has leaves nothing selected, so value() is nil and not the earlier ME.
    city->setValue(core::Value("XX"));
    EXPECT_TRUE(city->value().isNil());
    city->setCurrentItemNo(1);

    auto* choice = form->controlAs<ListBox>(121);
    for (const char* s : {"Alpha", "Beta", "Betonbau"}) choice->addItem(s);
    // The search ignores case and takes the first item that begins with the text. A start of 2
    // looks behind item 2 and so reaches Betonbau at 3, and the exact flag asks for the whole
    // text. Items count from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(choice->findItem("bet"), 2);
    EXPECT_EQ(choice->findItem("bet", false, 2), 3);
    EXPECT_EQ(choice->findItem("beta", true), 2);
    EXPECT_EQ(choice->findItem("gamma"), 0);
    choice->setCurrentItemNo(3);
    EXPECT_EQ(choice->value().asString(), "Betonbau");

    auto* items = form->controlAs<ListView>(122);
    items->addColumn({"NR", "Nr.", 4, Qt::AlignRight});
    items->addColumn({"TEXT", "Text", 14, Qt::AlignLeft});
    {
        // Each column keeps the width given in characters, also the one added before the last.
        auto* tree = static_cast<QTreeWidget*>(items->widget());
        BaseUnits u = baseUnitsOf(tree->font());
        // The width is reckoned from the tree's own font and not from the form's units: with a cx
        // of 6, 4 characters give 4 * 6 + 12 = 36 pixels and 14 give 96.
        EXPECT_EQ(tree->columnWidth(0), 4 * u.cx + 12);
        EXPECT_EQ(tree->columnWidth(1), 14 * u.cx + 12);
    }
    items->enableCheckBoxes(true);
    items->addItem({{"3", core::Value(3)}, {"Gerüst", core::Value("G")}});
    items->addItem({{"1", core::Value(1)}, {"Aushub", core::Value("A")}});
    items->addItem({{"2", core::Value(2)}, {"Kran", core::Value("K")}});
    // The callback gets two item numbers and answers with a negative, zero or positive result. The
    // cast to int keeps the order because the numbers are whole. The rows 3, 1, 2 become Aushub,
    // Kran, Gerüst.
    items->sortItems([&](int a, int b) {
        return static_cast<int>(items->getValue(a, "NR").asNumber() -
                                items->getValue(b, "NR").asNumber());
    });
    EXPECT_EQ(items->getText(1, "TEXT"), "Aushub");
    {
        // An item filled by column names, as the table servers fill one.
        auto named = std::make_shared<ListViewItem>();
        // The text comes first and then the column, named by a symbol or a string. Text and value
        // are set separately: getValue returns what setValue stored, not the text.
        named->send("SETTEXT", {core::Value("Bagger"), core::Value(core::Symbol("TEXT"))});
        named->send("SETTEXT", {core::Value("4"), core::Value("nr")});
        named->setValue("NR", core::Value(4));
        // The result is the number of the new item, here 4 behind the three sorted ones. It is
        // deleted again so that the later checks and the picture see only those three.
        EXPECT_EQ(items->addItem(*named), 4);
        EXPECT_EQ(items->getText(4, "TEXT"), "Bagger");
        EXPECT_EQ(items->getValue(4, "NR").asNumber(), 4);
        items->deleteItem(4);
    }
    EXPECT_EQ(items->getValue(3, "TEXT").asString(), "G");
    items->setChecked(2, true);
    EXPECT_TRUE(items->checked(2));
    EXPECT_FALSE(items->checked(1));
    items->selectItem(2);
    EXPECT_EQ(items->selectedItem(), 2);
    EXPECT_EQ(items->value().asNumber(), 2);

    auto* tree = form->controlAs<TreeView>(123);
    // An empty parent makes a root item. A name already taken or an unknown parent is refused with
    // false; the list of children below shows that the second FALL added nothing.
    EXPECT_TRUE(tree->addItem({}, "ROOT", "Gefahren"));
    EXPECT_TRUE(tree->addItem("ROOT", "FALL", "Absturz"));
    EXPECT_TRUE(tree->addItem("ROOT", "STROM", "Strom"));
    EXPECT_FALSE(tree->addItem("ROOT", "FALL", "twice"));
    EXPECT_FALSE(tree->addItem("NOPARENT", "X", "x"));
    tree->expand("ROOT");
    tree->setChecked("STROM", true);
    EXPECT_TRUE(tree->checked("STROM"));
    EXPECT_EQ(tree->children("ROOT"), (std::vector<core::Symbol>{"FALL", "STROM"}));

    form->controlAs<DateTimePicker>(130)->setValue(core::Value(core::Date::fromYmd(2026, 12, 21)));
    EXPECT_EQ(form->controlAs<DateTimePicker>(130)->value().asDate(),
              core::Date::fromYmd(2026, 12, 21));
    form->controlAs<MonthCalendar>(131)->setValue(core::Value(core::Date::fromYmd(2026, 12, 21)));
    EXPECT_EQ(form->controlAs<MonthCalendar>(131)->value().asDate(),
              core::Date::fromYmd(2026, 12, 21));
    form->controlAs<ProgressBar>(133)->setPosition(60);
    // The range is set first, so that the position 4 already lies within it.
    form->controlAs<ScrollBar>(134)->setRange(0, 10);
    form->controlAs<ScrollBar>(134)->setPosition(4);
    EXPECT_EQ(form->controlAs<ScrollBar>(134)->value().asNumber(), 4);
    form->controlAs<SingleLineEdit>(101)->setTextValue("Baustelle Nord");
    form->controlAs<CheckBox>(104)->setChecked(true);
    form->controlAs<RadioButton>(112)->setPressed(true);
    kb::test::TempDir dir;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    for (int i = 0; i < 16; ++i) image.setPixelColor(i, i, Qt::white);
    QString bmp = QString::fromStdString(dir.file("KRAN.BMP"));
    // Without the file the next check would fail for the wrong reason, so the test stops here if
    // it cannot be written.
    ASSERT_TRUE(image.save(bmp, "BMP"));
    EXPECT_TRUE(form->controlAs<BitmapControl>(135)->setBitmapFile(bmp.toStdString()));
    EXPECT_FALSE(form->controlAs<BitmapControl>(135)->setBitmapFile(dir.file("NONE.BMP")));
    auto* tabs = form->controlAs<TabControl>(140);
    tabs->appendTab("ONE", "Eins", {});
    tabs->appendTab("TWO", "Zwei", {});

    form->show();
    QApplication::processEvents();
    std::string path = test::saveScreenshot(form->widget(), "gui-demo-form");
    // Reading the picture back proves that a usable image file was written; its content is not
    // compared.
    EXPECT_FALSE(QPixmap(QString::fromStdString(path)).isNull());
    form->hide();
}

}  // namespace
}  // namespace kb::gui
