/*
 * Drives the dialog controls through real Qt widgets and checks what text, values and events come
 * out. Most tests share a fixture that builds a fresh form from template text, in which edit 101
 * records its events and the form logs the notices, resizes and drops it gets. Input is typed,
 * pasted or sent as Qt events, and results are read back through the control classes. List view,
 * tab, drop and custom control tests also cover the change between Qt's counting and coordinates
 * and the platform's own. The clipboard is shared by all tests, so a test that depends on it sets
 * or clears it first.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TabControl.h"
#include "support/RecordingServices.h"

namespace kb::gui {
namespace {

// The tests find controls by these ids, so an id changed here must change there too. The two radio
// buttons lie inside the rectangle of group 110, which spans x 110 to 195 and y 5 to 55. The
// dereference needs text that parses.
DialogTemplate formTemplate() {
    return *DialogTemplate::parse(
        "DIALOG CTLFORM 0 0 200 150\n"
        "CAPTION \"Controls\"\n"
        "CONTROL 101 SINGLELINEEDIT 5 5 100 12 WS_TABSTOP \"\" CODE\n"
        "CONTROL 102 SINGLELINEEDIT 5 20 100 12 WS_TABSTOP \"\" AMOUNT\n"
        "CONTROL 110 RADIOBUTTONGROUP 110 5 85 50 0 \"Art\" KIND\n"
        "CONTROL 111 RADIOBUTTON 115 15 60 10 WS_TABSTOP|WS_GROUP \"A\" KINDA\n"
        "CONTROL 112 RADIOBUTTON 115 27 60 10 0 \"B\" KINDB\n"
        "CONTROL 120 LISTVIEW 5 60 190 60 WS_TABSTOP \"\" LIST\n"
        "CONTROL 130 TABCONTROL 5 125 190 20 0 \"\" TABS\n");
}

// Records the events that reach it and consumes the letter Q.
class EventEdit : public SingleLineEdit {
    KB_OBJECT(EventEdit)
  public:
    using SingleLineEdit::SingleLineEdit;
    std::vector<std::string> log;
    // The entry is written before the key is judged, so a consumed Q still leaves "down 81" in the
    // log. Returning true ends the key's handling, and no character event follows; other keys go
    // on to the base edit.
    bool keyDown(KeyEvent& e) override {
        log.push_back("down " + std::to_string(e.vk) + (e.modifiers.shift ? " shift" : ""));
        if (e.vk == 'Q') return true;
        return SingleLineEdit::keyDown(e);
    }
    bool charEvent(CharEvent& e) override {
        log.push_back("char " + std::to_string(e.code));
        return SingleLineEdit::charEvent(e);
    }
    void focusChange(FocusEvent& e) override {
        log.push_back(e.gotFocus ? "got focus" : "lost focus");
    }
    bool mouseButtonDown(MouseEvent& e) override {
        // The button is logged as its number, 1 for the left one, with only the x position.
        // Returning true keeps the press from the base edit.
        log.push_back("mouse " + std::to_string(static_cast<int>(e.button)) + " at " +
                      std::to_string(e.position.x));
        return true;
    }
    bool mouseWheel(WheelEvent& e) override {
        log.push_back("wheel " + std::to_string(e.delta));
        return true;
    }
};
KB_DEFINE_CLASS(EventEdit, SingleLineEdit)

class CtlForm : public DialogWindow {
    KB_OBJECT(CtlForm)
  public:
    // Takes no arguments so that the fixture can make the form without an owner.
    CtlForm() : DialogWindow(nullptr, formTemplate(), false) {}
    bool allowClose = true;
    std::vector<std::string> log;
    // The answer decides whether close() goes through; a test sets the flag to false to keep the
    // window open.
    bool queryClose() override { return allowClose; }
    void drop(const std::vector<std::string>& files) override {
        log.insert(log.end(), files.begin(), files.end());
    }
    void resized(ResizeEvent& e) override {
        log.push_back("resize " + std::to_string(e.newSize.width));
    }
    // The second argument carries the name of the clicked column, not its number, so the entry
    // stays the same when columns move.
    void listViewColumnClick(core::Args a) { log.push_back("column " + a[1].asSymbol().name()); }
    void tabSelect(core::Args a) { log.push_back("tab " + a[1].asSymbol().name()); }

  protected:
    // Swaps in the recording edit for id 101 and leaves the other items to the base class. A
    // virtual call from the DialogWindow constructor would not reach this override, so the
    // controls have to be created after that constructor has finished.
    std::shared_ptr<Control> createControl(const TemplateItem& item) override {
        if (item.id == 101) return std::make_shared<EventEdit>(this, item.id);
        return DialogWindow::createControl(item);
    }
};
// Nothing here calls the two handlers directly. They are registered under their names, and the
// list view and the tab control reach them that way.
KB_DEFINE_CLASS(CtlForm, DialogWindow, KB_METHOD(CtlForm, listViewColumnClick),
                KB_METHOD(CtlForm, tabSelect))

class Page : public Window {
    KB_OBJECT(Page)
  public:
    // A page made by its class name gets its owner as the first entry of an argument list. An
    // empty list or an object that is not a Window gives a page without an owner.
    explicit Page(core::Args args)
        : Window(args.empty() ? nullptr : dynamic_cast<Window*>(args[0].asObject().get())) {}
};
KB_DEFINE_CLASS(Page, Window)

class ControlsTest : public ::testing::Test {
  protected:
    // Each test gets its own form, so pictures, styles and log entries do not carry over from one
    // test to the next.
    void SetUp() override { form = makeWindow<CtlForm>(); }
    std::shared_ptr<CtlForm> form;
};

TEST_F(ControlsTest, PictureTemplateUpperCaseAndTextLimit) {
    auto* e = form->controlAs<SingleLineEdit>(102);
    // "@!" upper-cases the whole text and the part after the blank is the template. "99-XX!" has
    // six positions, hence the limit of 6 checked next.
    e->setPicture("@! 99-XX!");
    EXPECT_EQ(e->textLimit(), 6);
    QLineEdit* le = e->lineEdit();
    test::typeText(le, "1a2-bc");  // "a" refused at a digit position
    EXPECT_EQ(e->textValue(), "12-BC");
    // Without the "@" the "!" stands for one position only, so just the first letter is raised and
    // "abcd" becomes "Abcd".
    e->setPicture("!XXX");
    le->clear();
    test::typeText(le, "abcd");
    EXPECT_EQ(e->textValue(), "Abcd");
    e->setPicture("");
    e->setTextLimit(3);
    le->clear();
    test::typeText(le, "abcdef");
    EXPECT_EQ(e->textValue(), "abc");
    // The style also changes text that is already in the edit, not only what is typed later.
    e->setStyle(ES_UPPERCASE);
    EXPECT_EQ(e->textValue(), "ABC");
}

TEST_F(ControlsTest, NumberAndDateEditsRefuseLettersAndTakeEitherDecimalPoint) {
    auto* e = form->controlAs<SingleLineEdit>(102);
    QLineEdit* le = e->lineEdit();
    struct Case {
        char type;
        int decimals;
        const char* picture;
        const char* typed;
        const char* shown;
    };
    // The interface writes the decimal comma (the runtime default of the suite).
    const Case cases[] = {
        {'N', 0, "", "4x", "4"},                // a letter has no place in a number
        {'N', 0, "", "4.5", "45"},              // nor a decimal point without decimals
        {'N', 2, "", "12.5", "12,5"},           // a point is the decimal point
        {'N', 2, "", "49,5", "49,5"},           // and so is a comma
        {'N', 2, "", "1,2.3", "1,23"},          // one of them only
        {'C', 0, "9999.99", "12.5", "12,5"},    // a numeric picture takes it too
        {'C', 0, "9999999999", "12.5", "125"},  // unless it has no decimals
        {'D', 0, "", "abc", ""},                // a date takes no letters
        {'D', 0, "", "1x2/0a3/2020", "12/03/2020"},
    };
    // The picture is set before the field type and the edit is cleared before typing, so nothing
    // from the previous row is left. In the row "1,2.3" the comma is taken, the later point is
    // dropped and the 3 still follows, which gives "1,23".
    for (const Case& c : cases) {
        e->setPicture(c.picture);
        e->setFieldType(c.type, 10, c.decimals);
        le->clear();
        test::typeText(le, c.typed);
        EXPECT_EQ(e->textValue(), c.shown) << c.typed;
    }
    // What typing cannot keep out (a paste, a set text) the data windows refuse to write.
    const struct {
        // Here the text is set whole, past the filter for typed keys, and inputError has to judge
        // it. 31 February is wrong, while a date of blanks and an empty number count as not filled
        // in. A minus sign is good only in front, and the same "20x6" is fine in a character
        // field.
        char type;
        int length;
        const char* text;
        bool wrong;
    } inputs[] = {{'D', 8, "31/02/2026", true},  {'D', 8, "12/03/2026", false},
                  {'D', 8, "  /  /    ", false}, {'D', 8, "abc", true},
                  {'N', 4, "20x6", true},        {'N', 4, "1-2", true},
                  {'N', 4, "-123", false},       {'N', 7, "49,5", false},
                  {'N', 4, "", false},           {'C', 4, "20x6", false}};
    e->setPicture("");
    for (const auto& in : inputs) {
        // Only the row of length 7 gets decimals, because "49,5" needs them to be a correct
        // number.
        e->setFieldType(in.type, in.length, in.length == 7 ? 2 : 0);
        e->setTextValue(in.text);
        EXPECT_EQ(!e->inputError().empty(), in.wrong) << in.text;
    }
    e->setTextLimit(0);
    e->setFieldType('N', 10, 2);
    // A point alone is the decimal point, so "12.5" is 12.5. Where a comma follows it, the point
    // groups thousands, so "1.234,5" is 1234.5.
    for (const char* text : {"12.5", "12,5", "1.234,5"}) {
        e->setTextValue(text);
        EXPECT_DOUBLE_EQ(e->value().asNumber(), std::string(text) == "1.234,5" ? 1234.5 : 12.5);
    }
}

TEST_F(ControlsTest, EditsHoldOnlyStorableTextAsItIsTypedPastedOrSet) {
    // A letter CP1252 lacks becomes its nearest letter; CJK and emoji are not taken, with a
    // beep; umlauts, "ß" and "€" stay. Typing, pasting and the upper-case picture alike.
    kb::test::ScopedRecordingServices rec;
    auto* e = form->controlAs<SingleLineEdit>(102);
    QLineEdit* le = e->lineEdit();
    test::typeText(le, QStringLiteral("Dvořák Łukasz"));
    // The "ř" and "Ł" are mapped, but "á" stays because CP1252 has it. The mapping alone must not
    // beep, as the next check shows.
    EXPECT_EQ(e->textValue(), "Dvorák Lukasz");
    EXPECT_EQ(rec->beeps, 0);
    test::typeText(le, QStringLiteral("日"));
    EXPECT_EQ(e->textValue(), "Dvorák Lukasz");
    EXPECT_EQ(rec->beepKinds, std::vector<int>{-1});
    le->clear();
    QApplication::clipboard()->setText(QStringLiteral("Kovačević Größe 5€ 张伟😀 Ştefan"));
    e->paste();
    // The two Chinese letters and the emoji vanish, but the blanks on both sides of them stay,
    // hence the double blank before "Stefan".
    EXPECT_EQ(e->textValue(), "Kovacevic Größe 5€  Stefan");
    // The caret has to count the text as it was stored. The clipboard text is four UTF-16 units
    // longer, one for each Chinese letter and two for the emoji.
    EXPECT_EQ(le->cursorPosition(), static_cast<int>(le->text().size()));
    // The caret stays behind the pasted text.
    le->setCursorPosition(0);
    QApplication::clipboard()->setText(QStringLiteral("Đorđe "));
    e->paste();
    EXPECT_EQ(e->textValue(), "Dorde Kovacevic Größe 5€  Stefan");
    // "Đorđe " was put in front and is six characters long with its blank, so the caret stands at
    // 6 and not at the end of the whole text.
    EXPECT_EQ(le->cursorPosition(), 6);
    le->clear();
    e->setPicture("@!");
    // Mapping and upper-casing work together: "č" and "ő" lose their accents and "ä" keeps its
    // umlaut, all raised to capitals.
    test::typeText(le, QStringLiteral("čäő"));
    EXPECT_EQ(e->textValue(), "CÄO");

    MultiLineEdit memo(form.get(), 300);
    QPlainTextEdit* editor = memo.editor();
    test::typeText(editor, QStringLiteral("Šťastný ğ"));
    EXPECT_EQ(memo.textValue(), "Štastný g");
    QApplication::clipboard()->setText(QStringLiteral("\nŁódź 日 Ärger\nzweite Zeile"));
    editor->paste();
    // The editor keeps plain line feeds inside, while textValue gives each line break as a
    // carriage return and a line feed.
    EXPECT_EQ(memo.textValue(), "Štastný g\r\nLódz  Ärger\r\nzweite Zeile");
    // One undo takes the paste back, mapped letters and all.
    editor->undo();
    EXPECT_EQ(memo.textValue(), "Štastný g");

    ComboBox combo(form.get(), 301);
    // Only a combo box with an editable field has a line edit to type into, so the style comes
    // before the check for it.
    combo.setStyle(CBS_DROPDOWN);
    ASSERT_NE(combo.combo()->lineEdit(), nullptr);
    test::typeText(combo.combo()->lineEdit(), QStringLiteral("Bucureşti"));
    EXPECT_EQ(combo.textValue(), "Bucuresti");
}

// A text longer than its edit (a firm's name at its field's width) shows its beginning when it is
// set, unless the user is in the edit, where the caret stays behind it.
TEST_F(ControlsTest, ALongTextSetShowsItsBeginningOutsideTheEdit) {
    auto* e = form->controlAs<SingleLineEdit>(102);
    const std::string name = "Bauunternehmung Oberhofer & Söhne Hoch- und Tiefbau GmbH & Co. KG";
    e->setTextValue(name);
    EXPECT_EQ(e->lineEdit()->cursorPosition(), 0);
    // The trailing blanks stand for a padded field value, which must show its beginning just as a
    // plain text does.
    e->setValue(core::Value(name + "   "));
    EXPECT_EQ(e->lineEdit()->cursorPosition(), 0);
    form->show();
    e->setFocus();
    // The focus settles through the event loop. Without this step the edit might not have it yet,
    // and the caret rule for a focused edit would not be tested.
    QApplication::processEvents();
    ASSERT_TRUE(e->lineEdit()->hasFocus());
    e->setTextValue(name);
    EXPECT_EQ(e->lineEdit()->cursorPosition(), e->lineEdit()->text().size());
}

TEST_F(ControlsTest, OverwriteModeAndSelection) {
    auto* e = form->controlAs<SingleLineEdit>(102);
    e->setTextValue("12345");
    e->setOverwrite(SingleLineEdit::kOverwriteAlways);
    // Typing starts behind the "1", so "ab" takes the places of "2" and "3" and the length stays
    // 5.
    e->lineEdit()->setCursorPosition(1);
    test::typeText(e->lineEdit(), "ab");
    EXPECT_EQ(e->textValue(), "1ab45");
    // On key: Insert switches between inserting and overwriting.
    e->setOverwrite(SingleLineEdit::kOverwriteOnKey);
    // This mode starts by inserting, so "x" lengthens the text to "x1ab45". After the Insert key,
    // "y" at position 1 replaces the "1".
    e->lineEdit()->setCursorPosition(0);
    test::typeText(e->lineEdit(), "x");
    EXPECT_EQ(e->textValue(), "x1ab45");
    test::pressKey(e->lineEdit(), VK_INSERT);
    test::typeText(e->lineEdit(), "y");
    EXPECT_EQ(e->textValue(), "xyab45");
    // An end of -1 means the end of the text. Limits outside the text are clamped, so -5 and 99
    // select all six characters.
    e->setSelection(2, -1);
    EXPECT_EQ(e->selection(), (std::pair<int, int>{2, 6}));
    EXPECT_EQ(e->selectedText(), "ab45");
    e->setSelection(-5, 99);
    EXPECT_EQ(e->selection(), (std::pair<int, int>{0, 6}));
    e->setStyle(ES_PASSWORD);
    EXPECT_EQ(e->lineEdit()->echoMode(), QLineEdit::Password);
    e->setStyle(ES_PASSWORD, false);
    EXPECT_EQ(e->lineEdit()->echoMode(), QLineEdit::Normal);
}

TEST_F(ControlsTest, EventsReachTheHandlersWhichMayConsumeThem) {
    auto* e = form->controlAs<EventEdit>(101);
    QApplication::clipboard()->clear();  // Ctrl+V below pastes nothing, whatever ran before
    test::keyDown(e->widget(), 'A', Qt::ShiftModifier, "A");
    test::keyDown(e->widget(), 'Q', Qt::NoModifier, "q");  // consumed: no character, no text
    test::keyDown(e->widget(), 'V', Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(e->textValue(), "A");
    // Mouse and wheel events are built by hand and delivered by sendEvent, which returns only
    // after they were handled, so the log is complete when it is compared.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 3), QPointF(7, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e->widget(), &press);
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e->widget(), &wheel);
    test::loseFocus(e->widget());
    // Q leaves no character entry because it was consumed. Ctrl+V still arrives as the control
    // character 22, although it puts no text into the edit.
    EXPECT_EQ(e->log,
              (std::vector<std::string>{"down 65 shift", "char 65", "down 81", "down 86", "char 22",
                                        "mouse 1 at 7", "wheel -120", "lost focus"}));
}

TEST_F(ControlsTest, RadioButtonGroupGivesTheValueOfThePressedButton) {
    auto* group = form->controlAs<RadioButtonGroup>(110);
    // Ties each button's name to the value the group gives while that button is pressed. With none
    // pressed the value is nil, and setting a value presses the matching button.
    group->fillUsing({{"KINDA", core::Value("A")}, {"KINDB", core::Value("B")}});
    EXPECT_TRUE(group->value().isNil());
    group->setValue(core::Value("B"));
    EXPECT_EQ(group->value().asString(), "B");
    // Pressing the first button has to release the second, because the group holds one value at a
    // time.
    form->controlAs<RadioButton>(111)->button()->click();
    EXPECT_EQ(group->value().asString(), "A");
    EXPECT_FALSE(form->controlAs<RadioButton>(112)->pressed());
}

TEST_F(ControlsTest, ListViewHitTestAndColumnClick) {
    form->show();
    auto* list = form->controlAs<ListView>(120);
    list->addColumn({"NAME", "Name", 10});
    list->addColumn({"CITY", "Ort", 8});
    list->addItem({{"Huber", core::Value(1)}, {"Bozen", core::Value("BZ")}});
    list->addItem({{"Mair", core::Value(2)}, {"Meran", core::Value("ME")}});
    // Lets the layout settle, since the hit tests below measure real item rectangles and column
    // widths.
    QApplication::processEvents();
    QRect second = list->view()->visualItemRect(list->view()->topLevelItem(1));
    // Three pixels into the second column. Qt counts rows and columns from 0, but the list view
    // counts from 1, so Qt's row 1 is reported as row 2, and a miss gives 0 and 0.
    int x = list->columnWidth(1) + 3;
    EXPECT_EQ(list->hitTest({x, second.center().y()}), (std::pair<int, int>{2, 2}));
    EXPECT_EQ(list->hitTest({3, 1000}), (std::pair<int, int>{0, 0}));
    emit list->view()->header()->sectionClicked(1);
    EXPECT_EQ(form->log.back(), "column CITY");
    // Platform coordinates: y up from the bottom of the item area.
    int h = list->view()->viewport()->height();
    EXPECT_EQ(list->itemAtPosition({x, h - second.center().y()}), 2);
    BoundingBox cell = list->subItemBoundingBox(2, "CITY");
    // QRect's bottom() is the last pixel row inside, hence the extra 1. In an area 100 high, a
    // cell with top 20 and height 18 has bottom 37, and its origin lies at 100 - 37 - 1 = 62.
    EXPECT_EQ(cell.origin, (Point{list->columnWidth(1), h - second.bottom() - 1}));
    EXPECT_EQ(cell.extent, (Dimension{list->columnWidth(2), second.height()}));
    EXPECT_EQ(list->subItemBoundingBox(9, "CITY"), BoundingBox{});

    // A column inserted in front moves the cells; the user's order is kept apart.
    list->insertColumn(1, {"NR", "Nr.", 3, Qt::AlignRight});
    EXPECT_EQ(list->columnName(1), core::Symbol("NR"));
    EXPECT_EQ(list->getText(2, "NAME"), "Mair");
    EXPECT_EQ(list->getValue(2, "CITY").asString(), "ME");
    EXPECT_EQ(list->getText(2, "NR"), "");
    // The list names column numbers from left to right, so CITY is shown first, then NR and NAME.
    // Column numbers used in other calls do not change with it.
    list->setColumnOrder({3, 1, 2});
    EXPECT_EQ(list->columnOrder(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(list->columnName(1), core::Symbol("NR")) << "numbers stay in adding order";

    list->setText(1, "CITY", "Brixen");
    EXPECT_EQ(list->getText(1, "CITY"), "Brixen");
    EXPECT_EQ(list->getText(1, "NOSUCH"), "");
    list->deleteItem(1);
    EXPECT_EQ(list->itemCount(), 1);
    list->deleteAll();
    EXPECT_EQ(list->itemCount(), 0);
    form->hide();
}

TEST_F(ControlsTest, TabPagesByClassNameWithTheOwnersMenu) {
    // The class has to be registered before a tab can make its page by name. The name is matched
    // without regard to case, as "PAGE" finds Page.
    registerWindowClass<Page>();
    auto* tabs = form->controlAs<TabControl>(130);
    tabs->appendDynamicTab("PAGE", "Seite");
    tabs->appendDynamicTab("NOSUCHPAGE", "Fehlt");
    Window* page = tabs->page("PAGE");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->owner(), form.get());
    EXPECT_EQ(tabs->page("NOSUCHPAGE"), nullptr);
    EXPECT_TRUE(tabs->selectTab("NOSUCHPAGE"));  // the tab exists even without its page
    EXPECT_EQ(form->log.back(), "tab NOSUCHPAGE");
}

TEST_F(ControlsTest, WindowGeometryPointerCloseAndDrops) {
    form->show();
    form->setSize({300, 200});
    Dimension d = form->size();
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.height, 200);
    // The logged width is that of the Qt widget, so it is compared with the widget and not with
    // the 300 that was set.
    EXPECT_EQ(form->log.back(), "resize " + std::to_string(form->widget()->width()));
    BoundingBox canvas = form->canvasArea();
    EXPECT_EQ(canvas.extent.width, form->surface()->width());
    form->setOrigin({40, 100});
    EXPECT_EQ(form->origin(), (Point{40, 100}));

    form->setPointer(POINTER_HOURGLASS);
    EXPECT_EQ(form->widget()->cursor().shape(), Qt::WaitCursor);
    form->setPointer(POINTER_ARROW);
    EXPECT_EQ(form->widget()->cursor().shape(), Qt::ArrowCursor);

    form->enableDragDropClient();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b c.doc")});
    // As a drag does it: the window accepts the entering drag, then gets the drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->widget(), &drop);
    // Only the last two entries are compared, because earlier steps have already logged resizes.
    EXPECT_EQ(std::vector<std::string>(form->log.end() - 2, form->log.end()),
              (std::vector<std::string>{"/tmp/a.pdf", "/tmp/b c.doc"}));

    form->allowClose = false;
    // A refused close must leave the window as it was, so both the result and the visibility are
    // checked.
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isHidden());
    form->allowClose = true;
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(form->isHidden());
}

// A control that draws itself and records clicks in platform coordinates. Its key handler consumes
// Tab alone.
class Swatch : public CustomControl {
    KB_OBJECT(Swatch)
  public:
    using CustomControl::CustomControl;
    int paints = 0;
    std::vector<Point> clicks;
    void paint(QPainter& p) override {
        ++paints;
        p.fillRect(widget()->rect(), QColor(255, 255, 0));
        p.setPen(Pen(Color(128, 128, 128)).qpen());
        // A thin pen draws the right and bottom edges at x plus width and y plus height, so both
        // are reduced by 1 to keep the frame inside the widget.
        p.drawRect(0, 0, widget()->width() - 1, widget()->height() - 1);
    }
    bool mouseButtonUp(MouseEvent& e) override {
        clicks.push_back(toPlatform(e.position));
        return true;
    }
    bool keyDown(KeyEvent& e) override { return e.vk == VK_TAB; }
};
KB_DEFINE_CLASS(Swatch, CustomControl)

TEST_F(ControlsTest, CustomControlsPaintThemselvesAndMayTakeAllKeys) {
    auto swatch = std::make_shared<Swatch>(form.get(), 140);
    form->addControl(swatch);
    swatch->setTemplateGeometry(QRect(10, 10, 40, 20));
    // grab() renders the widget into an image without the form being shown, and that calls paint.
    // The pixel at (20, 10) is inside the yellow area, the one at (0, 0) on the grey frame.
    QImage image = swatch->widget()->grab().toImage();
    EXPECT_GE(swatch->paints, 1);
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(128, 128, 128));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 15), QPointF(5, 15), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(swatch->widget(), &up);
    // The release came at y 15 from the top of a control 20 high, which is 5 from the bottom in
    // platform coordinates.
    EXPECT_EQ(swatch->clicks, (std::vector<Point>{{5, 5}}));
    swatch->setWantAllKeys(true);
    EXPECT_TRUE(swatch->wantAllKeys());
    EXPECT_EQ(form->control(140), swatch.get());
}

class ToolShell : public ShellWindow {
    KB_OBJECT(ToolShell)
  public:
    int saves = 0;
    void save() { ++saves; }
};
KB_DEFINE_CLASS(ToolShell, ShellWindow, KB_METHOD(ToolShell, save))

TEST(ToolBar, ButtonsSendTheirCommandToTheWindow) {
    auto shell = makeWindow<ToolShell>();
    auto bar = std::make_shared<ToolBar>();
    bar->appendItem("SAVE", "Speichern", "Satz speichern");
    bar->appendSeparator();
    shell->setToolBar(bar);
    // SAVE was appended first, so it is the front action of the Qt bar. Triggering it has to reach
    // save() through the window the bar was set on.
    bar->qbar()->actions().front()->trigger();
    EXPECT_EQ(shell->saves, 1);
    bar->enableItem("SAVE", false);
    EXPECT_FALSE(bar->qbar()->actions().front()->isEnabled());
}

}  // namespace
}  // namespace kb::gui
