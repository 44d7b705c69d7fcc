// The lookup edits: the button beside the edit, the lookup by button and F5, the browser found
// by name, the date keys and the file and folder choices.

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "platform/core/Date.h"
#include "support/TempDir.h"

namespace kb::ui {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

// Press and release go straight to the widget at its centre, so the test needs no real pointer.
// The release reports no button as held, because the left one is already up by then. Both events
// are handled before sendEvent returns; processEvents then runs whatever the click has queued.
void click(QWidget* w) {
    QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override { test::registerStandIns(); }
    template <class T>
    T* edit(int id) {
        return form->controlAs<T>(id);
    }
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<test::LookupForm> form = [] {
        test::registerStandIns();
        return test::showLookupForm();
    }();
};

TEST_F(LookupTest, ButtonBesideTheEditAndFollowingIt) {
    auto* e = edit<LookupSLE>(120);
    ASSERT_TRUE(e);
    LookupPB* b = e->lookupButton();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->controlId(), 420);
    EXPECT_EQ(form->control(420), b);
    EXPECT_EQ(b->nameSym(), Symbol("KAT_LOOKUP"));
    EXPECT_EQ(b->caption(), "...");
    // The button is a square with the edit's height as its side, joined to the edit's right edge
    // without a gap.
    EXPECT_EQ(b->size().width, e->size().height);
    EXPECT_EQ(b->size().height, e->size().height);
    EXPECT_EQ(b->origin().x, e->origin().x + e->size().width);
    EXPECT_EQ(b->origin().y, e->origin().y);
    EXPECT_FALSE(b->hasStyle(gui::WS_TABSTOP));
    EXPECT_TRUE(b->isVisible());
    // Tab goes from the edit to the next edit, never to the button.
    test::focus(e);
    gui::test::pressKey(e->widget(), gui::VK_TAB, Qt::NoModifier, "\t");
    QApplication::processEvents();
    EXPECT_EQ(gui::Control::of(QApplication::focusWidget()), form->control(121));

    // The start position is read once for both size changes: 20 wider moves the button 20 to the
    // right, 4 higher must leave its x alone.
    gui::Point o = b->origin();
    e->setSize({e->size().width + 20, e->size().height});
    EXPECT_EQ(b->origin().x, o.x + 20);
    e->setSize({e->size().width, e->size().height + 4});
    EXPECT_EQ(b->origin().x, o.x + 20);
    e->setOrigin({e->origin().x + 7, e->origin().y + 3});
    EXPECT_EQ(b->origin().x, e->origin().x + e->size().width);
    EXPECT_EQ(b->origin().y, e->origin().y);

    // Calling disable() takes the button along, while DISABLE sent by name with true greys only
    // the edit and leaves the lookup usable.
    e->disable();
    EXPECT_FALSE(b->isEnabled());
    e->enable();
    EXPECT_TRUE(b->isEnabled());
    e->send("DISABLE", {Value(true)});
    EXPECT_FALSE(e->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    e->enable();
    e->hide();
    EXPECT_FALSE(b->isVisible());
    e->show();
    EXPECT_TRUE(b->isVisible());

    // After hidePB the button no longer follows: the edit grows by 20 and moves by 5, yet the
    // button keeps its x, and show() on the edit does not bring it back. The position is read
    // again because the earlier steps have moved it.
    e->hidePB();
    EXPECT_FALSE(b->isVisible());
    o = b->origin();
    e->setSize({e->size().width + 20, e->size().height});
    e->setOrigin({e->origin().x + 5, e->origin().y});
    e->show();
    EXPECT_EQ(b->origin().x, o.x);
    EXPECT_FALSE(b->isVisible());
}

TEST_F(LookupTest, OneLookupByButtonOrF5WithTheFocusBack) {
    auto* e = edit<LookupSLE>(120);
    // The lookup block holds this vector by reference, and the edit keeps the block until the form
    // goes, after the test body. No lookup may run once the body has ended.
    std::vector<gui::Control*> calls;
    e->setLookup(test::block([&](core::Args a) {
        calls.push_back(dynamic_cast<gui::Control*>(a[0].asObject().get()));
        return Value();
    }));
    // The focus starts on another control, so the check below proves that the lookup brought it to
    // the edit and not that it had been there all along.
    test::focus(form->control(126));
    click(e->lookupButton()->widget());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], e);
    EXPECT_TRUE(e->inLookup());
    EXPECT_EQ(form->currentControl(), e);

    // The block does not clear INLOOKUP, so the test resets it. Otherwise the later check would
    // pass on the flag left by the first lookup.
    e->setInLookup(false);
    test::focus(e);
    gui::test::pressKey(e->widget(), gui::VK_F5);
    QApplication::processEvents();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(e->inLookup());
    EXPECT_EQ(form->delayedFocus.back(), "KAT");

    // By name: LOOKUP with an argument assigns, without one runs the lookup.
    e->setInLookup(false);
    e->send("LOOKUP");
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(e->send("INLOOKUP").asLogical());
    // An empty lookup does nothing but set INLOOKUP and hand the focus back.
    e->send("LOOKUP", {Value()});
    EXPECT_TRUE(e->lookupValue().isNil());
    e->setInLookup(false);
    test::focus(form->control(126));
    e->lookup();
    QApplication::processEvents();
    EXPECT_TRUE(e->inLookup());
    EXPECT_EQ(form->currentControl(), e);
}

// The table name is given as "firmkat ", in lower case with a trailing blank, and must still lead
// to the class registered as FIRMKATBROWSER.
TEST_F(LookupTest, BrowserByNameHidesTheWindowUntilItCloses) {
    auto* e = edit<LookupSLE>(120);
    e->setValue(Value("A1"));
    auto block = std::make_shared<LookupSLEBlock>("firmkat ", "BESCHRD");
    e->setLookup(Value(core::ObjectPtr(block)));
    test::focus(e);
    gui::test::pressKey(e->widget(), gui::VK_F5);
    auto browser = test::StandInBrowser::last.lock();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(form->hiddenByHide());
    ASSERT_EQ(browser->args.size(), 6u);
    EXPECT_TRUE(browser->args[0].isNil());
    EXPECT_TRUE(browser->args[2].isNil());
    EXPECT_EQ(browser->args[3].asObject().get(), e);
    EXPECT_TRUE(browser->args[4].asLogical());
    EXPECT_EQ(browser->args[5].asString(), "A1");
    // The whole list is compared, so an additional SETORDER call would fail the test too.
    EXPECT_EQ(browser->orders, (std::vector<std::string>{"CHANGEORDER BESCHRD"}));
    EXPECT_EQ(browser->shows, 1);
    browser->close();
    QApplication::processEvents();
    EXPECT_FALSE(form->hiddenByHide());
    EXPECT_FALSE(e->inLookup());
    EXPECT_EQ(form->currentControl(), e);

    // No browser class: nothing is hidden.
    e->setLookup(Value(core::ObjectPtr(std::make_shared<LookupSLEBlock>("NOSUCHTABLE", ""))));
    // If the form were hidden here it would stay so, since it is the browser's close() that shows
    // it again.
    e->lookup();
    EXPECT_FALSE(form->hiddenByHide());
}

TEST_F(LookupTest, DateKeysAndAValueThatIsAlwaysADate) {
    auto* d = edit<DateSLE>(121);
    ASSERT_TRUE(d);
    struct Case {
        int vk;
        Qt::KeyboardModifiers mods;
        Date expected;
    };
    // Each case starts from 28 February 2012, in a leap year. Page Down adds seven days: 28 + 7 =
    // 35, less the 29 days of February, gives 6 March. Page Up gives 21 February, and the keypad
    // keys move one day, so plus lands on the 29th.
    const Case cases[] = {
        {gui::VK_NEXT, Qt::NoModifier, Date::fromYmd(2012, 3, 6)},
        {gui::VK_PRIOR, Qt::NoModifier, Date::fromYmd(2012, 2, 21)},
        {gui::VK_SUBTRACT, Qt::KeypadModifier, Date::fromYmd(2012, 2, 27)},
        {gui::VK_ADD, Qt::KeypadModifier, Date::fromYmd(2012, 2, 29)},
    };
    test::focus(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // The date is set anew for every key, so the steps do not add up from case to case.
        d->setValue(Value(Date::fromYmd(2012, 2, 28)));
        gui::test::keyUp(d->widget(), c.vk, c.mods);
        EXPECT_EQ(d->value().asDate(), c.expected);
    }
    // An empty date stays empty under Page Down: there is no day to count from, and the value is
    // still of date type, not nil.
    d->setValue(Value(Date()));
    gui::test::keyUp(d->widget(), gui::VK_NEXT);
    EXPECT_TRUE(d->value().isDate());
    EXPECT_TRUE(d->value().asDate().empty());
    EXPECT_EQ(d->textValue(), "");
    gui::test::pressKey(d->widget(), gui::VK_F4);
    EXPECT_EQ(d->value().asDate(), Date::today());
    // Letters are refused as they are typed, in a date edit bound to no field as well.
    d->setValue(Value(Date()));
    // The a, b and x drop out while digits and slashes stay. Nothing is padded, so the day remains
    // a single digit.
    gui::test::typeText(d->widget(), "1a/b03/x2012");
    EXPECT_EQ(d->textValue(), "1/03/2012");
    // 31 February is no calendar day, so the value reads as an empty date while the typed text
    // stays. Page Down must not overwrite that text either.
    d->setTextValue("31/02/2012");
    EXPECT_TRUE(d->value().isDate());
    EXPECT_TRUE(d->value().asDate().empty());
    gui::test::keyUp(d->widget(), gui::VK_NEXT);
    EXPECT_EQ(d->textValue(), "31/02/2012");

    // F5 opens the calendar dialog for the edit.
    gui::test::pressKey(d->widget(), gui::VK_F5);
    auto dialog = test::StandInDateDialog::last.lock();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->shows, 1);
    EXPECT_EQ(dialog->args[0].asObject().get(), form.get());
    EXPECT_EQ(dialog->args[1].asObject().get(), d);
}

TEST_F(LookupTest, FolderAndFileDialogsAnsweredByTheModalHook) {
    kb::test::TempDir dir;
    auto* p = edit<SelectPathSLE>(123);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->dialogCaption(), "Pfad wählen");
    std::string chosen = dir.str();
    std::vector<std::string> starts;
    {
        // The hook answers in the user's place: it picks the folder in the dialog and returns the
        // dialog code. The braces end it before the next hook is set.
        gui::test::ScopedModalHook hook([&](gui::ModalRequest& m) {
            EXPECT_EQ(m.kind, "FOLDER");
            auto* d = static_cast<QFileDialog*>(m.dialog);
            starts.push_back(d->directory().absolutePath().toStdString());
            d->selectFile(QString::fromStdString(chosen));
            return static_cast<int>(QDialog::Accepted);
        });
        // The blanks around the path are dropped and the dialog starts in the folder itself. The
        // trailing slash of the old text is carried over to the chosen path; the second run starts
        // without one and gets none.
        p->setValue(Value(" " + dir.str() + "/ "));
        p->lookup();
        EXPECT_EQ(p->textValue(), chosen + "/");
        p->setValue(Value(dir.str()));
        gui::test::pressKey(p->widget(), gui::VK_F5);
        EXPECT_EQ(p->textValue(), chosen);
    }
    EXPECT_EQ(starts, (std::vector<std::string>{dir.str(), dir.str()}));
    // The chooser is asked with "/a/b", without the slash. Its answer "/c" becomes "/c/" because
    // the start had a slash, while an empty answer counts as no choice.
    EXPECT_EQ(folderChoice("/a/b/", [](const std::string& s) { return s == "/a/b" ? "/c" : ""; }),
              std::optional<std::string>("/c/"));
    EXPECT_EQ(folderChoice("/a/b/", [](const std::string&) { return ""; }), std::nullopt);
    {
        gui::test::ScopedModalHook hook(
            [&](gui::ModalRequest&) { return static_cast<int>(QDialog::Rejected); });
        // A rejected dialog must leave the old text as it was, slash included.
        p->setValue(Value("/x/"));
        p->lookup();
        EXPECT_EQ(p->textValue(), "/x/");
    }

    auto* f = edit<SelectFileSLE>(122);
    ASSERT_TRUE(f);
    std::vector<std::string> kinds;
    QStringList filters;
    std::string target = dir.file("Plan.pdf");
    // This hook lives to the end of the test and writes to the locals above it, so they must be
    // declared first. The filters are overwritten by each dialog, so the last check sees those of
    // the open dialog.
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& m) {
        kinds.push_back(m.kind);
        auto* d = static_cast<QFileDialog*>(m.dialog);
        filters = d->nameFilters();
        EXPECT_EQ(d->windowTitle().toStdString(), "Datei");
        d->selectFile(QString::fromStdString(target));
        return static_cast<int>(QDialog::Accepted);
    });
    f->setDialogCaption("Datei");
    f->setSaveAs(true);
    f->lookup();
    gui::test::pressKey(f->widget(), gui::VK_F5);
    EXPECT_EQ(kinds, (std::vector<std::string>{"SAVEFILE", "SAVEFILE"}));
    EXPECT_EQ(f->textValue(), target);
    f->setSaveAs(false);
    // Masks and labels are passed as two lists and come out joined as one Qt name filter.
    f->setFilter({"*.pdf"}, {"PDF-Dateien"});
    f->lookup();
    EXPECT_EQ(kinds.back(), "OPENFILE");
    EXPECT_EQ(filters, QStringList{"PDF-Dateien (*.pdf)"});
}

}  // namespace
}  // namespace kb::ui

namespace kb::ui {
namespace {

// The form with a sorted list with check boxes and the lookup edits, as the user sees it.
TEST(LookupFormScreenshot, SortedCheckBoxListAndLookupEdits) {
    kb::test::ScopedRecordingServices rec;
    test::registerStandIns();
    auto form = test::showLookupForm();
    EnhListView* list = form->list();
    list->setXlvStyle(kLvsCheckBoxes, true);
    list->setXlvStyle(kLvsGridLines, true);
    list->addCol("FIRMKAT", "Kategorie", Value(8));
    list->addCol("BESCHR", "Beschreibung", Value(20));
    for (auto [k, b] :
         std::vector<std::pair<const char*, const char*>>{{"HOLZ", "Holzbau"},
                                                          {"ELEK", "Elektro"},
                                                          {"ÄRZT", "Ärztlicher Dienst"},
                                                          {"BAU", "Bauunternehmen"},
                                                          {"STAT", "Statik"}})
        list->addItem({{k, Value(k)}, {b, Value(b)}});
    list->enableSort();
    // The rows were added unsorted; the click orders them by description. "Ärztlicher Dienst" must
    // come before "Bauunternehmen", which a plain comparison of UTF-8 bytes would not give, as Ä
    // lies above all ASCII letters there.
    list->columnClick(2);
    // Boxes are ticked after the sort, so these positions refer to the sorted rows.
    list->setChecked(2, true);
    list->setChecked(4, true);
    list->selectItemAt(0);
    form->control(120)->setValue(Value("HOLZ"));
    form->control(121)->setValue(Value(Date::fromYmd(2012, 2, 28)));
    form->control(122)->setValue(Value("/home/plan/Plan.pdf"));
    form->control(123)->setValue(Value("/home/plan/"));
    form->control(124)->setValue(Value("STAT"));
    form->control(125)->setValue(Value("Statik"));
    QApplication::processEvents();
    EXPECT_EQ(list->getText(1, "BESCHR"), "Ärztlicher Dienst");
    EXPECT_EQ(list->getCheckedItems().size(), 2u);
    // The picture is not compared with a reference; the test only requires that the saved file
    // loads as an image.
    std::string path = gui::test::saveScreenshot(form->widget(), "controls_lookup_form");
    QImage shot(QString::fromStdString(path));
    EXPECT_FALSE(shot.isNull());
}

}  // namespace
}  // namespace kb::ui
