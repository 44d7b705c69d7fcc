// The array choice dialog as its callers use it, created by name and shown modally: the
// preselections of the three modes, OK with and without empty answers, the search-word filter
// and its map back to the whole array, the double click, the layout and the end geometry; the
// small popup variant.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ChoiceTestSupport.h"
#include "browse/ChoiceDialog.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"

namespace kb::browse {
namespace {

using core::Value;
using test::runChoice;

Value texts(std::initializer_list<const char*> items) {
    core::Array a;
    for (const char* t : items) a.push_back(Value(t));
    return Value::array(std::move(a));
}

Value cities() {
    return texts({"Berlin", "Bern", "Rom"});
}

Value numbers(std::initializer_list<int> n) {
    core::Array a;
    for (int i : n) a.push_back(Value(i));
    return Value::array(std::move(a));
}

// Creates the dialog through the class registry, as its callers do, so the classes must be
// registered first. The first argument stays empty, and arguments left out are passed as empty
// values, which the dialog has to treat as not given. The result is null if the registry delivers
// another class.
std::shared_ptr<ChoiceDialog> choice(const Value& items, const Value& pre = {},
                                     const Value& multi = {}, const Value& multiEx = {}) {
    test::registerChoiceTestClasses();
    const Value args[] = {Value(), items, pre, multi, multiEx};
    return std::dynamic_pointer_cast<ChoiceDialog>(
        core::ClassRegistry::instance().create("CHOICEDIALOG", core::Args(args, 5)));
}

void click(gui::Control* button) {
    static_cast<gui::PushButton*>(button)->button()->click();
    QApplication::processEvents();
}

// List entries count from 1, while the vector returned counts from 0.
std::vector<std::string> shownTexts(const gui::ListBox& list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.itemCount(); ++i) out.push_back(list.item(i));
    return out;
}

// Anything but an array gives an empty vector; numbers are cut to int.
std::vector<int> numbersOf(const Value& v) {
    std::vector<int> out;
    if (v.isArray())
        for (const Value& n : *v.asArray()) out.push_back(static_cast<int>(n.asNumber()));
    return out;
}

TEST(ChoiceDialog, PreselectionsAndOkInEachMode) {
    struct Case {
        const char* what;
        Value pre, multi, multiEx;
        bool permitEmpty;
        int result;  // after one OK: 0 when it beeped and stayed open
        // What SELECTED must answer at the end: a number in single mode, an array in the multi
        // modes. For the cases that beep it is the value after Abbrechen.
        Value selected;
    };
    // The list has three entries, so 3 is the last number in range, and 5 and 9 lie outside. An
    // empty preselection and 0 differ: the first makes entry 1 current, the second leaves none
    // current.
    const Case cases[] = {
        {"no preselection: the first entry", {}, {}, {}, false, 1, Value(1)},
        {"a number in range", Value(3), Value(false), Value(false), false, 1, Value(3)},
        {"a number out of range leaves none current", Value(5), {}, {}, false, 0, Value(0)},
        {"0 leaves none current", Value(0), {}, {}, false, 0, Value(0)},
        {"out of range with empty answers permitted", Value(5), {}, {}, true, 1, Value(0)},
        {"an array selects the numbers in range",
         numbers({2, 9}),
         Value(true),
         {},
         false,
         1,
         numbers({2, 3})},
        {"0 deselects every entry", Value(0), Value(true), {}, false, 0, numbers({})},
        {"a number only puts the focus on the entry",
         Value(1),
         Value(true),
         {},
         false,
         0,
         numbers({})},
        {"nothing selected, empty answers permitted",
         Value(0),
         Value(true),
         {},
         true,
         1,
         numbers({})},
        {"extended mode takes the array too", numbers({1, 3}), Value(true), Value(true), false, 1,
         numbers({1, 3})},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the beep count below starts at 0.
        kb::test::ScopedRecordingServices services;
        Value pre = c.pre;
        // The multi-mode array also holds a text, which is skipped.
        if (pre.isArray() && c.multi.isLogical() && !c.multiEx.isLogical())
            pre = Value::array({Value(2), Value(9), Value("a"), Value(3)});
        auto d = choice(cities(), pre, c.multi, c.multiEx);
        ASSERT_TRUE(d) << c.what;
        // Has to be sent before the dialog runs, as the answer clicks OK straight away.
        if (c.permitEmpty) d->send("PERMITEMPTY", {Value(true)});
        const int result = runChoice(*d, [&] {
            click(d->okControl());
            // A result of 0 means that OK was refused and the dialog is still open. Abbrechen then
            // has to end it, after the beep and the focus have been checked.
            if (d->result() == 0) {
                EXPECT_EQ(services->beeps, 1) << c.what;
                EXPECT_EQ(services->beepKinds.front(), -1) << c.what;
                EXPECT_TRUE(d->visibleList()->hasFocus()) << c.what;
                click(d->cancelControl());
            }
        });
        // The dialog ends with 1 for OK and 2 for Abbrechen, so a table result of 0 appears here
        // as 2.
        EXPECT_EQ(result, c.result == 0 ? 2 : 1) << c.what;
        EXPECT_TRUE(services->boxes.empty()) << c.what << ": a beep, never a message box";
        const Value selected = d->send("SELECTED");
        if (c.selected.isArray()) {
            EXPECT_EQ(numbersOf(selected), numbersOf(c.selected)) << c.what;
        } else {
            EXPECT_EQ(selected.asNumber(), c.selected.asNumber()) << c.what;
        }
    }
}

TEST(ChoiceDialog, TheModeDecidesTheVisibleListAndTheFilter) {
    auto single = choice(cities());
    // Qt reports a child as not visible while its window is off screen. isHidden tells whether the
    // list itself was hidden, and that is what the mode decides.
    EXPECT_TRUE(single->grid()->isVisible() || !single->grid()->widget()->isHidden());
    EXPECT_TRUE(single->gridMulti()->widget()->isHidden());
    EXPECT_TRUE(single->gridMultiEx()->widget()->isHidden());
    EXPECT_TRUE(single->filterControl()->isEnabled());
    EXPECT_EQ(single->filterControl()->caption(), "&Filter");
    EXPECT_EQ(single->caption(), "") << "empty until the caller sets it";
    EXPECT_EQ(single->cancelControl()->caption(), "A&bbrechen");

    auto multi = choice(cities(), {}, Value(true));
    EXPECT_EQ(multi->visibleList(), multi->gridMulti());
    EXPECT_TRUE(multi->grid()->widget()->isHidden());
    EXPECT_FALSE(multi->filterControl()->isEnabled()) << "no filter in the multi modes";
    EXPECT_EQ(multi->visibleList()->list()->selectionMode(), QAbstractItemView::MultiSelection);

    auto ex = choice(cities(), {}, Value(true), Value(true));
    // The two flags exclude each other: extended mode sets multiEx and leaves multi false,
    // although the caller passed TRUE for both.
    EXPECT_TRUE(ex->multiEx());
    EXPECT_FALSE(ex->multi());
    EXPECT_EQ(ex->visibleList(), ex->gridMultiEx());
    EXPECT_EQ(ex->visibleList()->list()->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Items that are no array: an empty list; a text as multi flag counts as FALSE.
    auto none = choice(Value("Berlin"), {}, Value("ja"));
    EXPECT_FALSE(none->multi());
    EXPECT_EQ(none->visibleList()->itemCount(), 0);
}

TEST(ChoiceDialog, TheFilterAnswersNumbersOfTheWholeArray) {
    kb::test::ScopedRecordingServices services;
    auto d = choice(cities());
    d->setCaption("Stadt");
    test::FilterAnswers filters;
    // The answers are used in turn: a search word, nullopt for Abbrechen in the filter dialog, and
    // a blank text that lifts the filter.
    filters.texts = {std::string("ber"), std::nullopt, std::string("  ")};
    int result = runChoice(
        *d,
        [&] {
            // F3 opens the filter just as the button does. The search ignores case: "ber" finds
            // "Berlin" and "Bern".
            gui::test::pressKey(d->grid()->widget(), gui::VK_F3);
            EXPECT_EQ(shownTexts(*d->grid()), (std::vector<std::string>{"Berlin", "Bern"}));
            EXPECT_EQ(d->filterText(), "ber");
            // The map holds, for each shown entry, its position in the whole array, counted from
            // 1.
            EXPECT_EQ(d->filterMap(), (std::vector<int>{1, 2}));
            EXPECT_EQ(choicelist::currentEntry(*d->grid()), 0) << "no entry current after a filter";
            // Abbrechen in the filter dialog changes nothing.
            click(d->filterControl());
            EXPECT_EQ(d->filterText(), "ber");
            EXPECT_EQ(d->grid()->itemCount(), 2);
            // After filtering no entry is current, so one must be chosen before OK is accepted.
            // Entry 2 of the short list is looked up in the map, which gives 2.
            d->grid()->setCurrentItemNo(2);
            click(d->okControl());
        },
        &filters);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("SELECTED").asNumber(), 2) << "Bern is item 2 of the whole array";
    ASSERT_EQ(filters.shown.size(), 2u);
    EXPECT_EQ(filters.shown[1], "BER") << "the filter in force is offered (shown upper-case)";

    // A blank filter shows all three again; OK then answers list numbers directly.
    filters.next = 2;
    filters.shown.clear();
    // The same dialog is run a second time; it still carries the filter "ber", which the filter
    // dialog offers again.
    result = runChoice(
        *d,
        [&] {
            click(d->filterControl());
            EXPECT_EQ(shownTexts(*d->grid()), (std::vector<std::string>{"Berlin", "Bern", "Rom"}));
            EXPECT_EQ(d->filterText(), "");
            d->grid()->setCurrentItemNo(3);
            click(d->okControl());
        },
        &filters);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("SELECTED").asNumber(), 3);
    EXPECT_EQ(filters.shown.front(), "BER") << "the previous filter is offered";
}

TEST(ChoiceDialog, PairsAreFilteredByTheirTextAndAnswerPositions) {
    kb::test::ScopedRecordingServices services;
    // The second elements, 17 and 4, differ from the positions 1 and 2, so a mix-up of value and
    // position would show.
    const Value pairs = Value::array(
        {Value::array({Value("Berlin"), Value(17)}), Value::array({Value("Rom"), Value(4)})});
    auto d = choice(pairs, Value(1), Value(false), Value(false));
    EXPECT_EQ(shownTexts(*d->grid()), (std::vector<std::string>{"Berlin", "Rom"}));
    test::FilterAnswers filters;
    filters.texts = {std::string("17"), std::string("rom")};
    const int result = runChoice(
        *d,
        [&] {
            click(d->filterControl());
            // "17" appears only as the value of a pair, so no text matches and the list is empty.
            EXPECT_EQ(d->grid()->itemCount(), 0) << "the numbers are not searched";
            click(d->okControl());
            EXPECT_EQ(d->result(), 0) << "an empty list beeps";
            EXPECT_EQ(services->beeps, 1);
            click(d->filterControl());
            ASSERT_EQ(shownTexts(*d->grid()), (std::vector<std::string>{"Rom"}));
            // Here list number and position differ: "Rom" is entry 1 of the filtered list, the map
            // holds 2 for it, and SELECTED answers 2.
            d->grid()->setCurrentItemNo(1);
            click(d->okControl());
        },
        &filters);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("SELECTED").asNumber(), 2) << "the pair's position, never 4";
    // The dialog kept its own copy: the caller's array is untouched.
    EXPECT_EQ(pairs.asArray()->at(1).asArray()->at(1).asNumber(), 4);
    // CLEANUP drops the dialog's items, so the selection has to be read before it is sent.
    d->send("CLEANUP");
    EXPECT_TRUE(d->items().empty());
}

// A layout that asks for a second pass while it runs.
class NestingChoice : public ChoiceDialog {
  public:
    using ChoiceDialog::ChoiceDialog;
    int passes = 0;

  protected:
    // The call to resizeWindow arrives while a pass is running and must return without laying out.
    // If it did not, it would come back here and recurse without end. The count goes up first, so
    // a nested pass would be counted.
    void layOut(gui::Dimension canvas) override {
        ++passes;
        resizeWindow();
        ChoiceDialog::layOut(canvas);
    }
};

TEST(ChoiceDialog, ALayoutPassDoesNotNestAndAbbrechenKeepsTheStartValue) {
    test::registerChoiceTestClasses();
    auto d = gui::makeWindow<NestingChoice>(nullptr, cities(), Value(1));
    d->setDialogSize({500, 300});
    // One change of size gives one pass, although layOut asked for another.
    EXPECT_EQ(d->passes, 1);
    EXPECT_FALSE(d->resizeModel().lInResize);
    // A later request must get through again: the guard blocks only while a pass is running.
    d->resizeWindow();
    EXPECT_EQ(d->passes, 2);
    const int result = runChoice(*d, [&] {
        // Preselected is 1 and the current entry moves to 3; after Abbrechen SELECTED answers
        // neither of them but 0.
        d->grid()->setCurrentItemNo(3);
        click(d->cancelControl());
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(d->send("SELECTED").asNumber(), 0) << "the start value, not the moved entry";
}

TEST(ChoiceDialog, F3AndTheFilterButtonDoNothingInMultiMode) {
    auto d = choice(cities(), Value(1), Value(true));
    const int result = runChoice(*d, [&] {
        gui::test::pressKey(d->visibleList()->widget(), gui::VK_F3);
        // Called directly, because a click on the disabled button would never reach the method;
        // the method itself must ignore the call in multi mode.
        d->filterButton();
        EXPECT_EQ(d->visibleList()->itemCount(), 3);
        click(d->cancelControl());
    });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(numbersOf(d->send("SELECTED")).empty()) << "the start value after Abbrechen";
}

TEST(ChoiceDialog, ADoubleClickConfirmsOnlyInSingleMode) {
    // Preselection 0 leaves no entry current, so the answer 2 can only come from the double click
    // on row 1, counted from 0.
    auto d = choice(cities(), Value(0));
    int result = runChoice(*d, [&] {
        QListWidget* l = d->grid()->list();
        test::doubleClick(l, test::rowPoint(l, 1));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("SELECTED").asNumber(), 2);

    auto m = choice(cities(), Value(0), Value(true));
    result = runChoice(*m, [&] {
        QListWidget* l = m->gridMulti()->list();
        test::doubleClick(l, test::rowPoint(l, 2));
        // The double click must leave the dialog open, so OK is still needed to end it.
        EXPECT_EQ(m->result(), 0) << "only the selection changes";
        click(m->okControl());
    });
    EXPECT_EQ(result, 1);
    // Two presses on one entry could toggle it on and off again; one selected entry shows that the
    // pair counts as a single toggle.
    EXPECT_EQ(m->send("SELECTED").asArray()->size(), 1u) << "the entry toggled on, not off";
}

TEST(ChoiceDialog, TheLayoutFollowsTheSizeAndTheEndGeometryIsKept) {
    auto d = choice(cities());
    EXPECT_GE(d->widget()->minimumWidth(), 200);
    EXPECT_GE(d->widget()->minimumHeight(), 200);
    // Sent before the dialog opens; the layout measured below follows from this size.
    d->send("SIZE", {Value::array({Value(600), Value(400)})});
    // Filled while the dialog is still open and compared after it has closed.
    gui::Dimension end;
    gui::Point origin;
    const int result = runChoice(*d, [&] {
        const QSize canvas = d->surface()->size();
        QWidget* ok = d->okControl()->widget();
        const int bw = ok->width(), bh = ok->height();
        // All three lists get the same place, although only one is shown. The 15 is the left
        // margin, the gap and the right margin, 5 each. On a canvas of 600 by 400 with a button 80
        // wide, the list is 505 by 390 and ends at x 510, and the buttons start at 515.
        for (gui::ListBox* l : {d->grid(), d->gridMulti(), d->gridMultiEx()}) {
            EXPECT_EQ(l->widget()->geometry(),
                      QRect(5, 5, canvas.width() - bw - 15, canvas.height() - 10));
        }
        EXPECT_EQ(ok->pos(), QPoint(canvas.width() - bw - 5, 5));
        // The buttons stand below each other with gaps of 5: at a height of 25 their tops are at
        // 5, 35 and 65.
        EXPECT_EQ(d->filterControl()->widget()->pos(), QPoint(canvas.width() - bw - 5, bh + 10));
        EXPECT_EQ(d->cancelControl()->widget()->pos(),
                  QPoint(canvas.width() - bw - 5, 2 * bh + 15));
        // Dragging the border lays it out again; the guard is released after the pass.
        d->widget()->resize(700, 450);
        // The resize event has to be handled before the new positions can be read.
        QApplication::processEvents();
        EXPECT_EQ(ok->x(), d->surface()->width() - bw - 5);
        EXPECT_EQ(d->grid()->widget()->height(), d->surface()->height() - 10);
        EXPECT_FALSE(d->send("LINRESIZE").asLogical()) << "the guard is released";
        d->setCaption("Stadt wählen");
        d->grid()->setCurrentItemNo(2);
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "choice-dialog-single").empty());
        // Read just before OK, so these are the last values the dialog has on screen and the ones
        // it must record.
        end = d->size();
        origin = d->origin();
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("WIDTH").asNumber(), end.width) << "the outer size it ended with";
    EXPECT_EQ(d->send("HEIGHT").asNumber(), end.height);
    EXPECT_EQ(d->send("X").asNumber(), origin.x);
    EXPECT_EQ(d->send("Y").asNumber(), origin.y);
    // The border was dragged to a width of 700, and the outer size cannot be smaller than that.
    EXPECT_GE(d->width(), 700);

    auto m = choice(cities(), numbers({1, 3}), Value(true));
    runChoice(*m, [&] {
        m->setCaption("Städte wählen");
        EXPECT_FALSE(gui::test::saveScreenshot(m->widget(), "choice-dialog-multi").empty());
        click(m->cancelControl());
    });
    EXPECT_GT(m->width(), 0) << "Abbrechen records the end geometry too";
}

// The popup takes only three arguments, the first one left empty; it has no multi modes to ask
// for.
std::shared_ptr<SmallChoiceDialog> small(const Value& items, const Value& pre = {}) {
    test::registerChoiceTestClasses();
    const Value args[] = {Value(), items, pre};
    return std::dynamic_pointer_cast<SmallChoiceDialog>(
        core::ClassRegistry::instance().create("SMALLCHOICEDIALOG", core::Args(args, 3)));
}

TEST(SmallChoiceDialog, ReturnF12AndADoubleClickConfirm) {
    kb::test::ScopedRecordingServices services;
    auto d = small(cities(), Value(2));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->grid()->className().name(), "LISTBOXRETURNSELECT");
    EXPECT_TRUE(d->widget()->windowFlags() & Qt::FramelessWindowHint) << "no caption bar";
    int result = runChoice(*d, [&] {
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "choice-dialog-small").empty());
        // Return in the list confirms the preselected entry 2 without any button.
        gui::test::pressKey(d->grid()->widget(), gui::VK_RETURN);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("SELECTED").asNumber(), 2);

    d = small(cities());
    result = runChoice(*d, [&] { gui::test::pressKey(d->grid()->widget(), gui::VK_F12); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->selected(), 1) << "no preselection: the first entry";

    d = small(cities(), Value(0));
    result = runChoice(*d, [&] {
        // Without a current entry neither key may close the popup, so both can be tried in the
        // same opening.
        gui::test::pressKey(d->grid()->widget(), gui::VK_RETURN);
        gui::test::pressKey(d->grid()->widget(), gui::VK_F12);
        EXPECT_EQ(d->result(), 0) << "no current entry: both beep";
        // The count covers the whole test, so it also shows that the two earlier runs did not
        // beep.
        EXPECT_EQ(services->beeps, 2);
        QListWidget* l = d->grid()->list();
        // Row 2 counted from 0 is entry 3. The double click makes the entry current and confirms
        // it in one step, which the keys could not do here.
        test::doubleClick(l, test::rowPoint(l, 2));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->selected(), 3);
    EXPECT_GT(d->width(), 0);
}

}  // namespace
}  // namespace kb::browse
