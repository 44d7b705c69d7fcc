// The list-view choice dialog as its callers use it, created by name and shown modally: OK
// without a click, nothing chosen, ticks and the context menu, the filter over every column,
// the owner's veto, double click and Return, the modify and "Alle" modes and the layout.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ChoiceTestSupport.h"
#include "browse/LvChoiceDialog.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"
#include "support/gui/TextFit.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

// The window that opens the dialog: its before-select method answers as told.
class OwnerStandIn : public gui::Window {
    // KB_OBJECT pairs with the KB_DEFINE_CLASS entry after this anonymous namespace; that entry
    // exposes mayChoose by name, which is how the veto test refers to it, as MAYCHOOSE.
    KB_OBJECT(OwnerStandIn)
  public:
    OwnerStandIn() : gui::Window(nullptr) {}
    // Records the offer before answering, so a test can count the calls and see what was offered
    // even when the answer refuses it. The answer is read at call time and can be changed between
    // two clicks.
    Value mayChoose(const Value& choice) {
        offered.push_back(choice);
        return answer;
    }
    std::vector<Value> offered;
    // Nil until a test sets it. A logical false keeps the dialog open; true and nil both let it
    // close.
    Value answer;
};

// A subclass with a modify action and one with its own SELECTITEM.
class ModifyingChoice : public LvChoiceDialog {
    KB_OBJECT(ModifyingChoice)
  public:
    using LvChoiceDialog::LvChoiceDialog;
    std::vector<LvItemPtr> modified;

  protected:
    // Records the item in place of the base's action, which does nothing, so the test can tell
    // which row each way of modifying passed on. It leaves the dialog open.
    void modifyItem(const LvItemPtr& item) override { modified.push_back(item); }
};

class SelectingChoice : public LvChoiceDialog {
    KB_OBJECT(SelectingChoice)
  public:
    using LvChoiceDialog::LvChoiceDialog;
    // Takes the item without ending the dialog, so the result is still 0 after a double click. The
    // KB_METHOD entry below makes it callable by name as SELECTITEM.
    void selectItem(const Value& item) { chosen.push_back(item); }
    std::vector<Value> chosen;
};

}  // namespace

// These entries stand between two anonymous namespaces, directly in kb::browse, where the unnamed
// classes are still visible. ModifyingChoice lists no method because modifyItem is reached as a
// C++ virtual, while the other two have a method to be called by name.
KB_DEFINE_CLASS(OwnerStandIn, gui::Window, KB_METHOD(OwnerStandIn, mayChoose))
KB_DEFINE_CLASS(ModifyingChoice, LvChoiceDialog)
KB_DEFINE_CLASS(SelectingChoice, LvChoiceDialog, KB_METHOD(SelectingChoice, selectItem))

namespace {

// One test row: geraet and farbe become the column texts, and nr becomes the value stored behind
// the geraet text.
struct Row {
    const char* geraet;
    const char* farbe;
    int nr;
};
// The order is not alphabetical, so a sorted list (Bagger, Kran, Leiter) can be told from the
// added one. The filter test also relies on the words: "eit" occurs in Leiter alone and "ot" in
// rot alone. Changing a row means checking both.
const Row kRows[] = {{"Kran", "rot", 17}, {"Leiter", "blau", 4}, {"Bagger", "gelb", 9}};

// GERAET gets a text and a separate value, for example "Kran" with 17, so a test can tell what is
// shown from what the caller stored. Each call makes a new item; two items of the same row differ
// by address.
LvItemPtr itemOf(const Row& r) {
    auto item = std::make_shared<gui::ListViewItem>();
    item->setText(Symbol("GERAET"), r.geraet);
    item->setValue(Symbol("GERAET"), Value(r.nr));
    item->setText(Symbol("FARBE"), r.farbe);
    return item;
}

// The items the last lvChoice added, as the caller keeps them.
std::vector<LvItemPtr> added;

// Created by name as the callers do, with the columns and the rows (count of kRows) added.
std::shared_ptr<LvChoiceDialog> lvChoice(const Value& multi, const Value& modify = {},
                                         const Value& filter = {}, size_t rows = 3,
                                         gui::Window* owner = nullptr) {
    // Has to come before the create call below, which looks the class up by its name.
    test::registerChoiceTestClasses();
    // The constructor takes its arguments by position: owner, one left nil here, multi, modify,
    // filter. The count of 5 passed to Args must match this array. A parameter the caller omits
    // arrives as nil, not as false.
    const Value args[] = {owner ? Value(owner->shared_from_this()) : Value(), Value(), multi,
                          modify, filter};
    // Null when the registry yields no object or one of another type; the caller then gets the
    // null pointer back before any message is sent to it.
    auto d = std::dynamic_pointer_cast<LvChoiceDialog>(
        core::ClassRegistry::instance().create("LVCHOICEDIALOG", core::Args(args, 5)));
    if (!d) return d;
    d->send("ADDCOL", {Value(Symbol("GERAET")), Value("Gerät"), Value(15)});
    d->send("ADDCOL", {Value(Symbol("FARBE")), Value("Farbe"), Value(10), Value(Symbol("RIGHT"))});
    // Holds the items of the latest dialog alone, so comparisons by address must be made before
    // lvChoice is called again.
    added.clear();
    for (size_t i = 0; i < rows; ++i) {
        added.push_back(itemOf(kRows[i]));
        // The dialog gets the same shared object that stays in added; that lets a test compare
        // SELECTED with added[i] by pointer.
        d->send("ADDITEM", {Value(core::ObjectPtr(added.back()))});
    }
    d->send("CAPTION", {Value("Gerät wählen")});
    return d;
}

// Builds the subclass directly instead of by name, so create() has to be called here before the
// column and the rows go in. It gives a single column and all of kRows, and the items are not kept
// in added.
template <class T>
std::shared_ptr<T> subclassed(const Value& multi, const Value& modify) {
    test::registerChoiceTestClasses();
    const Value args[] = {Value(), Value(), multi, modify, Value()};
    auto d = std::make_shared<T>(core::Args(args, 5));
    d->create();
    d->addCol(Symbol("GERAET"), "Gerät");
    for (const Row& r : kRows) d->addItem(itemOf(r));
    return d;
}

// The cast is unchecked, so the control must really be a push button. Events are processed
// afterwards so that anything the click posted has run before the test looks at the dialog.
void click(gui::Control* button) {
    static_cast<gui::PushButton*>(button)->button()->click();
    QApplication::processEvents();
}

QTreeWidget* view(const LvChoiceDialog& d) {
    return d.listView()->view();
}

// Reads the rows in display order, so it follows sorting and filtering. Row numbers here start at
// 1, as in setChecked and selectItem; selectItemAt, selectItemByIndex and test::rowPoint count
// from 0.
std::vector<std::string> shownRows(const LvChoiceDialog& d) {
    std::vector<std::string> out;
    for (int i = 1; i <= d.listView()->itemCount(); ++i)
        out.push_back(d.listView()->getText(i, Symbol("GERAET")));
    return out;
}

// The state image is 1 for an unticked row and 2 for a ticked one: with the second of three rows
// ticked the answer is {1, 2, 1}.
std::vector<int> ticks(const LvChoiceDialog& d) {
    std::vector<int> out;
    for (int i = 1; i <= d.listView()->itemCount(); ++i)
        out.push_back(d.listView()->stateImageIndex(i));
    return out;
}

std::string textOf(const Value& item, const char* column = "GERAET") {
    auto i =
        item.isObject() ? std::dynamic_pointer_cast<gui::ListViewItem>(item.asObject()) : nullptr;
    return i ? i->getText(Symbol(column)) : std::string("<none>");
}

TEST(LvChoiceDialog, OkWithoutAClickAnswersTheFirstRowItself) {
    auto d = lvChoice(Value(false), Value(false));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption(), "Gerät wählen");
    EXPECT_TRUE(d->modifyControl()->widget()->isHidden()) << "neither modify nor filter";
    EXPECT_EQ(d->okControl()->caption(), "&OK");
    EXPECT_EQ(d->cancelControl()->caption(), "&Schließen");
    EXPECT_FALSE(d->listView()->checkBoxes());
    EXPECT_FALSE(d->gridContextMenu()) << "the menu belongs to multi mode";
    // The lambda drives the dialog while it is shown, and runChoice returns how it ended: 1 for
    // OK, 2 for Schließen. While it is open, result() is 0.
    const int result = test::runChoice(*d, [&] {
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "choice-lv-single").empty());
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->send("RESULT").asNumber(), 1);
    const Value chosen = d->send("SELECTED");
    EXPECT_EQ(textOf(chosen), "Kran");
    EXPECT_EQ(chosen.asObject().get(), added[0].get()) << "the caller's own item";
    auto item = std::dynamic_pointer_cast<gui::ListViewItem>(chosen.asObject());
    EXPECT_EQ(item->getValue(Symbol("GERAET")).asNumber(), 17) << "the caller's value";

    // A header click sorts; the rows still answer their own items.
    d = lvChoice(Value(false));
    EXPECT_EQ(
        test::runChoice(
            *d,
            [&] {
                // The column number starts at 1, so this sorts by Gerät; sorting by Farbe would
                // give Leiter, Bagger, Kran.
                d->listView()->columnClick(1);
                EXPECT_EQ(shownRows(*d), (std::vector<std::string>{"Bagger", "Kran", "Leiter"}));
                // Row 0 is now Bagger, which was added third, hence added[2] below. An answer
                // taken by position from the unsorted items would be Kran.
                d->listView()->selectItemAt(0);
                click(d->okControl());
            }),
        1);
    EXPECT_EQ(d->send("SELECTED").asObject().get(), added[2].get());

    // Schließen: result 2, the end geometry recorded.
    d = lvChoice(Value(false));
    gui::Dimension end;
    EXPECT_EQ(test::runChoice(*d,
                              [&] {
                                  // The size is read while the window is still open, just before
                                  // the click that ends it, and compared with the recorded WIDTH
                                  // and HEIGHT afterwards.
                                  end = d->size();
                                  click(d->cancelControl());
                              }),
              2);
    EXPECT_TRUE(d->send("SELECTED").isNil());
    EXPECT_EQ(d->send("WIDTH").asNumber(), end.width);
    EXPECT_EQ(d->send("HEIGHT").asNumber(), end.height);
}

TEST(LvChoiceDialog, NothingChosenShowsTheErrorAndStays) {
    // Captures the message boxes, so the error appears as an entry in boxes that the test can
    // count and read.
    kb::test::ScopedRecordingServices services;
    // Single mode with the highlight taken away.
    auto d = lvChoice(Value(false));
    int result = test::runChoice(*d, [&] {
        // The dialog opens with its first row highlighted, which OK would accept; without this
        // line the error would not appear.
        view(*d)->clearSelection();
        click(d->okControl());
        EXPECT_EQ(d->result(), 0);
        ASSERT_EQ(services->boxes.size(), 1u);
        EXPECT_EQ(services->boxes[0].text, "ein Satz muß gewählt werden!");
        EXPECT_EQ(services->boxes[0].caption, "Fehler");
        EXPECT_TRUE(d->listView()->hasFocus());
        click(d->cancelControl());
    });
    EXPECT_EQ(result, 2);

    // Multi mode with nothing ticked: the highlighted first row does not count ...
    services->boxes.clear();
    d = lvChoice(Value(true));
    result = test::runChoice(*d, [&] {
        EXPECT_EQ(ticks(*d), (std::vector<int>{1, 1, 1}));
        click(d->okControl());
        EXPECT_EQ(services->boxes.size(), 1u);
        click(d->cancelControl());
    });
    EXPECT_EQ(result, 2);
    // ... unless MULTISELECT lets highlighted rows count when none is ticked.
    d = lvChoice(Value(true));
    d->send("MULTISELECT", {Value(true)});
    result = test::runChoice(*d, [&] {
        // Rows 1 and 3 are highlighted and none is ticked; the answer is an array in list order,
        // Kran then Bagger.
        d->listView()->selectItem(1, true);
        d->listView()->selectItem(3, true);
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    const Value chosen = d->send("SELECTED");
    ASSERT_TRUE(chosen.isArray());
    ASSERT_EQ(chosen.asArray()->size(), 2u);
    EXPECT_EQ(textOf(chosen.asArray()->at(0)), "Kran");
    EXPECT_EQ(textOf(chosen.asArray()->at(1)), "Bagger");
}

TEST(LvChoiceDialog, TheContextMenuTicksUnticksAndInverts) {
    auto d = lvChoice(Value(true));
    auto* menu = dynamic_cast<LvChoiceDialogContextMenu*>(d->gridContextMenu().get());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items().size(), 1u);
    EXPECT_EQ(menu->items()[0].caption, "Grid");
    QMenu* popup = menu->grid()->qmenu();
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_EQ(popup->actions()[0]->text().toStdString(), "Alle wählen");
    EXPECT_EQ(popup->actions()[1]->text().toStdString(), "Keines wählen");
    EXPECT_EQ(popup->actions()[2]->text().toStdString(), "Auswahl umkehren");
    // A right click shows the popup; the chosen item runs on the dialog.
    auto choose = [&](int action) {
        // The event goes to the viewport, the widget that receives mouse input in a Qt scroll
        // area, with the same point given in its own and in global coordinates.
        QWidget* vp = view(*d)->viewport();
        const QPoint at = test::rowPoint(view(*d), 0);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
        EXPECT_TRUE(popup->isVisible());
        // Triggering the action from code does not close the popup as a mouse click would, so it
        // is hidden by hand before the next round.
        popup->actions()[action]->trigger();
        popup->hide();
        QApplication::processEvents();
    };
    const int result = test::runChoice(*d, [&] {
        choose(0);
        EXPECT_EQ(ticks(*d), (std::vector<int>{2, 2, 2}));
        choose(1);
        EXPECT_EQ(ticks(*d), (std::vector<int>{1, 1, 1}));
        // After "Keines wählen" this makes the ticks {1, 2, 1}, which the inversion turns into {2,
        // 1, 2}. Starting from a mixed state tells inverting apart from ticking all.
        d->listView()->setChecked(2, true);
        choose(2);
        EXPECT_EQ(ticks(*d), (std::vector<int>{2, 1, 2}));
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "choice-lv-multi").empty());
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    const Value chosen = d->send("SELECTED");
    ASSERT_EQ(chosen.asArray()->size(), 2u);
    EXPECT_EQ(textOf(chosen.asArray()->at(0)), "Kran");
    EXPECT_EQ(textOf(chosen.asArray()->at(1)), "Bagger");
    // By name too, answering the dialog.
    EXPECT_EQ(d->send("SELECTALL").asObject().get(), d.get());
    EXPECT_EQ(ticks(*d), (std::vector<int>{2, 2, 2}));
}

TEST(LvChoiceDialog, TheFilterSearchesEveryColumnAndKeepsTheTicks) {
    // Two rows, Kran/rot and Leiter/blau, with multi and filter on and modify off, so the extra
    // button opens the filter.
    auto d = lvChoice(Value(true), Value(false), Value(true), 2);
    EXPECT_FALSE(d->modifyControl()->widget()->isHidden());
    EXPECT_EQ(d->modifyControl()->caption(), "Filter");
    test::FilterAnswers filters;
    // One answer for each filter prompt, in order: F3 takes the first and the four button clicks
    // the rest. std::nullopt stands for a cancelled prompt, so adding or removing a prompt shifts
    // all later answers.
    filters.texts = {std::string("EIT"), std::string("ot"), std::nullopt, std::string("zzz"),
                     std::string(" ")};
    const int result = test::runChoice(
        *d,
        [&] {
            d->listView()->setChecked(1, true);  // Kran ticked, then hidden by the filter
            gui::test::pressKey(d->listView()->widget(), gui::VK_F3);
            EXPECT_EQ(shownRows(*d), (std::vector<std::string>{"Leiter"})) << "case ignored";
            // "ot" is searched in all the items, not in the rows left by "EIT": Kran was hidden
            // and comes back through its colour, rot.
            click(d->modifyControl());
            EXPECT_EQ(shownRows(*d), (std::vector<std::string>{"Kran"})) << "the second column";
            EXPECT_EQ(ticks(*d), (std::vector<int>{2})) << "the tick came back with the row";
            EXPECT_TRUE(view(*d)->selectedItems().isEmpty()) << "re-adding selects nothing";
            click(d->modifyControl());  // Abbrechen: unchanged
            EXPECT_EQ(shownRows(*d), (std::vector<std::string>{"Kran"}));
            click(d->modifyControl());
            // "zzz" matches nothing, so the list is empty. Kran's tick must survive this as well,
            // which the blank filter afterwards shows.
            EXPECT_TRUE(shownRows(*d).empty());
            click(d->modifyControl());
            EXPECT_EQ(shownRows(*d), (std::vector<std::string>{"Kran", "Leiter"}))
                << "a blank filter: all, in the order added";
            EXPECT_EQ(ticks(*d), (std::vector<int>{2, 1}));
            click(d->okControl());
        },
        &filters);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(filters.shown, (std::vector<std::string>{"", "", "", "", ""}))
        << "the previous text is not offered again";
    ASSERT_EQ(d->send("SELECTED").asArray()->size(), 1u);
    EXPECT_EQ(textOf(d->send("SELECTED").asArray()->at(0)), "Kran");
}

TEST(LvChoiceDialog, TheOwnersVetoKeepsTheDialogOpen) {
    auto owner = gui::makeWindow<OwnerStandIn>();
    auto d = lvChoice(Value(false), {}, {}, 3, owner.get());
    d->send("BEFORESELECT", {Value(Symbol("MAYCHOOSE"))});
    // Set before the dialog runs, since the owner is asked at the first OK. The refusals come from
    // the OK button and from a double click, and each one adds to offered.
    owner->answer = Value(false);
    int result = test::runChoice(*d, [&] {
        click(d->okControl());
        test::doubleClick(view(*d), test::rowPoint(view(*d), 1));
        EXPECT_EQ(d->result(), 0) << "FALSE keeps it open, without a message";
        owner->answer = Value();  // no logical: closes
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(owner->offered.size(), 3u);
    EXPECT_EQ(textOf(owner->offered[0]), "Kran");
    EXPECT_EQ(textOf(owner->offered[1]), "Leiter") << "the double-clicked row";

    // Multi mode offers the array; TRUE closes; a method the owner lacks is skipped.
    owner->offered.clear();
    owner->answer = Value(true);
    d = lvChoice(Value(true), {}, {}, 3, owner.get());
    // The method name belongs to the dialog, not to the owner, so it is set again on each new
    // dialog.
    d->send("BEFORESELECT", {Value(Symbol("MAYCHOOSE"))});
    result = test::runChoice(*d, [&] {
        d->listView()->setChecked(2, true);
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(owner->offered.size(), 1u);
    EXPECT_TRUE(owner->offered[0].isArray());
    d = lvChoice(Value(false), {}, {}, 3, owner.get());
    d->send("BEFORESELECT", {Value(Symbol("NOSUCHMETHOD"))});
    EXPECT_EQ(test::runChoice(*d, [&] { click(d->okControl()); }), 1);
}

TEST(LvChoiceDialog, DoubleClickAndReturn) {
    kb::test::ScopedRecordingServices services;
    auto d = lvChoice(Value(false));
    int result = test::runChoice(*d, [&] {
        // Outside every row: the beep only.
        test::doubleClick(view(*d), QPoint(5, view(*d)->viewport()->height() - 3));
        EXPECT_EQ(services->beeps, 1);
        EXPECT_EQ(d->result(), 0);
        test::doubleClick(view(*d), test::rowPoint(view(*d), 2));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(textOf(d->send("SELECTED")), "Bagger");

    // The first Return in the list takes the highlighted row, as OK does; in multi mode the
    // highlighted rows count when none is ticked.
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi" : "single");
        d = lvChoice(Value(multi));
        // Also set in the single-mode round, where the answer must still be the highlighted item.
        d->setMultiSelect(true);
        result = test::runChoice(*d, [&] {
            d->listView()->setFocus();
            QApplication::processEvents();
            d->selectItemByIndex(2);  // the last row, not the first one
            gui::test::pressKey(d->listView()->widget(), gui::VK_RETURN);
        });
        EXPECT_EQ(result, 1);
        const Value chosen = d->send("SELECTED");
        EXPECT_EQ(
            textOf(multi && chosen.isArray() && !chosen.asArray()->empty() ? (*chosen.asArray())[0]
                                                                           : chosen),
            "Bagger");
    }

    // Multi mode: a double click does not end the dialog.
    d = lvChoice(Value(true));
    result = test::runChoice(*d, [&] {
        test::doubleClick(view(*d), test::rowPoint(view(*d), 1));
        EXPECT_EQ(d->result(), 0);
        click(d->cancelControl());
    });
    EXPECT_EQ(result, 2);

    // A subclass's SELECTITEM takes the double click and Return.
    auto s = subclassed<SelectingChoice>(Value(false), Value(false));
    // SELECTITEM replaces closing here: the double click on Leiter and the Return after it each
    // record an item, the result stays 0, and the dialog needs the cancel button to end.
    result = test::runChoice(*s, [&] {
        test::doubleClick(view(*s), test::rowPoint(view(*s), 1));
        s->listView()->setFocus();
        gui::test::pressKey(s->listView()->widget(), gui::VK_RETURN);
        EXPECT_EQ(s->result(), 0);
        click(s->cancelControl());
    });
    ASSERT_EQ(s->chosen.size(), 2u);
    EXPECT_EQ(textOf(s->chosen[0]), "Leiter");
}

TEST(LvChoiceDialog, ModifyModeAndAlle) {
    // The base's modify action does nothing, from the button, a double click or Return.
    auto base = lvChoice(Value(false), Value(true));
    EXPECT_FALSE(base->modifyControl()->widget()->isHidden());
    EXPECT_EQ(base->modifyControl()->caption(), "&Ändern");
    int result = test::runChoice(*base, [&] {
        click(base->modifyControl());
        // The message can also carry an item of its own, here a new one that is not in the list.
        base->send("MODIFYBUTTON", {Value(core::ObjectPtr(itemOf(kRows[0])))});
        // In modify mode a double click asks for the modify action instead of accepting the row;
        // OK still closes the dialog.
        test::doubleClick(view(*base), test::rowPoint(view(*base), 1));
        EXPECT_EQ(base->result(), 0);
        click(base->okControl());
    });
    EXPECT_EQ(result, 1);

    auto m = subclassed<ModifyingChoice>(Value(false), Value(true));
    result = test::runChoice(*m, [&] {
        // Three ways to modify, each on a different row so that the order in modified identifies
        // them: the button on Kran, the double click on Bagger, Return on Leiter.
        click(m->modifyControl());  // the highlighted row: the first
        test::doubleClick(view(*m), test::rowPoint(view(*m), 2));
        m->listView()->selectItemAt(1);
        m->listView()->setFocus();
        gui::test::pressKey(m->listView()->widget(), gui::VK_RETURN);
        EXPECT_EQ(m->result(), 0) << "modify actions do not end the dialog";
        click(m->cancelControl());
    });
    ASSERT_EQ(m->modified.size(), 3u);
    EXPECT_EQ(m->modified[0]->getText(Symbol("GERAET")), "Kran");
    EXPECT_EQ(m->modified[1]->getText(Symbol("GERAET")), "Bagger");
    EXPECT_EQ(m->modified[2]->getText(Symbol("GERAET")), "Leiter");

    // Modify and filter: the button reads "Filter" but modifies.
    auto both = std::make_shared<ModifyingChoice>(
        core::Args(std::vector<Value>{Value(), Value(), Value(false), Value(true), Value(true)}));
    // Built by hand because subclassed passes nil for the filter argument, and this case needs
    // modify and filter both true.
    both->create();
    both->addCol(Symbol("GERAET"), "Gerät");
    both->addItem(itemOf(kRows[0]));
    EXPECT_EQ(both->modifyControl()->caption(), "Filter");
    // Called without showing the dialog. The one recorded item proves that modify wins over the
    // filter when both are on.
    both->modifyButton();
    EXPECT_EQ(both->modified.size(), 1u);

    // "Alle" ticks every row.
    auto alle = lvChoice(Value(true));
    // Gives the extra button a third use, next to modify and filter, in a dialog created with
    // neither of them.
    alle->send("ENABLEALLE");
    EXPECT_EQ(alle->modifyControl()->caption(), "Alle");
    result = test::runChoice(*alle, [&] {
        EXPECT_TRUE(alle->modifyControl()->isVisible());
        click(alle->modifyControl());
        EXPECT_EQ(ticks(*alle), (std::vector<int>{2, 2, 2}));
        click(alle->okControl());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(alle->send("SELECTED").asArray()->size(), 3u);
}

TEST(LvChoiceDialog, SettingTheSizeMovesTheButtonsIntoAColumn) {
    auto d = lvChoice(Value(false));
    // Taken before SIZE is sent, to show that the buttons start out below the list.
    const QPoint templateOk = d->okControl()->widget()->pos();
    EXPECT_GT(templateOk.y(), d->listView()->widget()->geometry().bottom()) << "a row below";
    d->send("SIZE", {Value::array({Value(700), Value(420)})});
    const int result = test::runChoice(*d, [&] {
        const QSize canvas = d->surface()->size();
        QWidget* ok = d->okControl()->widget();
        // The expected layout is computed from the real button size, so it holds for any font. All
        // margins and gaps are 5: with a canvas 700 wide and buttons 80 wide the list is 605 wide,
        // ends at 610, and the buttons start at 615.
        const int bw = ok->width(), bh = ok->height();
        EXPECT_EQ(d->listView()->widget()->geometry(),
                  QRect(5, 5, canvas.width() - bw - 15, canvas.height() - 10));
        EXPECT_EQ(ok->pos(), QPoint(canvas.width() - bw - 5, 5));
        // Schließen takes the third place in the column: with buttons 25 high the places start at
        // 5, 35 and 65, and 2 * 25 + 15 is 65. The second place stays free between the two.
        EXPECT_EQ(d->cancelControl()->widget()->pos(),
                  QPoint(canvas.width() - bw - 5, 2 * bh + 15));
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "choice-lv-sized").empty());
        click(d->okControl());
    });
    EXPECT_EQ(result, 1);
    EXPECT_GE(d->send("HEIGHT").asNumber(), 420);
}

// The multi-mode dialog and its context menu with the shipped Italian table: pictures to look
// at for German left (the rows and columns here are the test's own), and no text cut off.
TEST(LvChoiceDialog, TheDialogAndItsContextMenuInItalian) {
    // Must exist before the dialog is created, so that its captions and menu texts are looked up
    // in the Italian table.
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    auto d = lvChoice(Value(true), Value(false), Value(true));
    auto* menu = dynamic_cast<LvChoiceDialogContextMenu*>(d->gridContextMenu().get());
    ASSERT_NE(menu, nullptr);
    QMenu* popup = menu->grid()->qmenu();
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_EQ(popup->actions()[0]->text().toStdString(),
              core::resString(5759, "Alle w\xC3\xA4hlen"));
    // The check above would also pass if the lookup fell back to the German text given as its
    // default; this one makes sure a translation was found.
    EXPECT_NE(popup->actions()[0]->text().toStdString(), "Alle w\xC3\xA4hlen");
    // The popup is not shown in this test, so it is given its proper size here before the picture
    // is taken.
    popup->adjustSize();
    EXPECT_TRUE(popup->grab().save(QString::fromStdString(std::string(KB_TEST_BIN_DIR) +
                                                          "/italian_menu_lvchoice_context.png")));
    // Collects every cut-off text while the dialog is open and is compared after it has closed, so
    // one failure lists them all.
    std::string clipped;
    test::runChoice(*d, [&] {
        EXPECT_FALSE(
            gui::test::saveScreenshot(d->widget(), "italian_browse_lvchoicedialog").empty());
        for (const std::string& c : kb::test::clippedTexts(d->widget())) clipped += "\n  " + c;
        click(d->cancelControl());
    });
    EXPECT_EQ(clipped, "");
}

}  // namespace
}  // namespace kb::browse
