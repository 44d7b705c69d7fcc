// The record choice dialog and window on the client table of a fresh data folder: the quick
// search in the caption, the filter and its button, OK with the filter gone, the start position
// and the order after it, SEEKACTUAL, the geometry over a data window, the layout, the column
// widths, CLEANUP and the window's own end.
#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ChoiceTestSupport.h"
#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "browse/DbChoiceDialog.h"
#include "browse/DbChoiceWindow.h"
#include "browse/QbBrowser.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "data/GeneralDbServer.h"
#include "data/MasterTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/ShellWindow.h"
#include "resources/Resources.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The input dialog as the filter uses it: what it was given, and the scripted answer.
class InputStandIn : public core::Object {
    KB_OBJECT(InputStandIn)
  public:
    explicit InputStandIn(core::Args args) : given(args.begin(), args.end()) {}
    void caption(const Value& c) { shownCaption = c.toText(); }
    Value show(const Value&) { return Value(answerResult); }
    Value input() const { return Value(answerText); }
    std::vector<Value> given;
    std::string shownCaption;
    static inline int answerResult = 1;
    static inline std::string answerText;
    static inline std::shared_ptr<InputStandIn> last;
};

class ShellStandIn : public gui::ShellWindow {
    KB_OBJECT(ShellStandIn)
  public:
    ShellStandIn() : gui::ShellWindow(nullptr) {}
};

}  // namespace

KB_DEFINE_CLASS_NAMED(InputStandIn, "INPUTSTANDIN", core::Object, KB_METHOD(InputStandIn, caption),
                      KB_METHOD(InputStandIn, show), KB_METHOD(InputStandIn, input))
KB_DEFINE_CLASS(ShellStandIn, gui::ShellWindow)

namespace {

struct Client {
    int nr;
    const char* name;
    const char* ort;
};
// In name order: ABEL, MABUSE, MAIER, MAINZ BAU, MAURER, ZANDER.
const Client kClients[] = {{4, "Maurer", "Bozen"},  {1, "Abel", "Meran"},
                           {6, "Maier", "Brixen"},  {3, "Zander", "Maierhofen"},
                           {2, "Mabuse", "Trient"}, {5, "Mainz Bau", "Bozen"}};

class DbChoiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        resources::registerDialogTemplates();
        ui::registerControlClasses();
        grid::registerGridClasses();
        registerBrowseClasses();
        data::registerDataClasses();
        core::ClassRegistry::instance().replace(Symbol("INPUTDIALOG"), [](core::Args a) {
            InputStandIn::last = std::make_shared<InputStandIn>(a);
            return InputStandIn::last;
        });
    }
    void SetUp() override {
        ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
        core::setGlobal(Symbol("INIFILE"), Value(ini));
        data::Kunden k;
        ASSERT_TRUE(k.used());
        for (const Client& c : kClients) {
            ASSERT_TRUE(k.append());
            k.fieldPut(Value("KUNDENNR"), Value(c.nr));
            k.fieldPut(Value("KNAME"), Value(std::string(c.name)));
            k.fieldPut(Value("ORT"), Value(std::string(c.ort)));
            ASSERT_TRUE(k.commit());
        }
        k.close();
        InputStandIn::answerResult = 1;
        InputStandIn::answerText.clear();
        InputStandIn::last.reset();
    }
    void TearDown() override { core::setGlobal(Symbol("INIFILE"), Value()); }

    std::shared_ptr<DbChoiceDialog> dialog(gui::Window* owner, Value server, Value fields,
                                           Value order = {}, Value seek = {},
                                           Value orderAfter = {}) {
        return gui::makeWindow<DbChoiceDialog>(
            owner, DbChoiceArgs{server, fields, order, seek, orderAfter});
    }
    static std::string name(dbserver::DbServer& s) {
        return core::allTrim(s.fieldGet(Value("KNAME")).asString());
    }
    static Value padded(int n) { return Value(std::string(9 - (n > 9), ' ') + std::to_string(n)); }
    static Value padBlock() {
        return ui::makeBlock(
            [](core::Args a) { return padded(static_cast<int>(core::argAt(a, 0).asNumber())); });
    }
    // The names the server passes, in its order.
    static std::vector<std::string> names(dbserver::DbServer& s) {
        std::vector<std::string> out;
        for (s.goTop(); !s.eof(); s.skip()) out.push_back(name(s));
        return out;
    }

    kb::test::TempDir tmp;
    data::test::DataFolder folder{{"KUNDEN"}};
    std::shared_ptr<files::IniFileSpec> ini;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(DbChoiceTest, QuickSearchInTheCaptionWithBackspaceAndAMiss) {
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")), Value(Symbol("KNAME")), Value("KNAME"));
    auto s = d->server();
    ASSERT_TRUE(s && s->used());
    EXPECT_EQ(d->caption(), "Auswählen");
    EXPECT_EQ(name(*s), "Abel");
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        r.dialog->show();
        runPostedEvents();
        QWidget* view = d->choice().grid()->grid()->view();
        for (const char* c : {"m", "a", "i"}) gui::test::keyDown(view, c[0] - 'a' + 'A', {}, c);
        EXPECT_EQ(name(*s), "Maier");
        EXPECT_EQ(d->caption(), "Auswählen [MAI]");
        gui::test::keyDown(view, gui::VK_BACK, {}, "\b");
        EXPECT_EQ(name(*s), "Mabuse");
        EXPECT_EQ(d->caption(), "Auswählen [MA]");
        // No key begins with MAX: a beep, the record stays, the caption keeps the longer text.
        const int beeps = rec->beeps;
        gui::test::keyDown(view, 'X', {}, "x");
        EXPECT_EQ(rec->beeps, beeps + 1);
        EXPECT_EQ(name(*s), "Mabuse");
        EXPECT_EQ(d->caption(), "Auswählen [MAX]");
        // A bound key leaves the text alone; an arrow key empties it.
        EXPECT_TRUE(
            d->send("BROWSERKEYDOWN", {Value(gui::VK_F12), Value(""), Value(false)}).asLogical());
        EXPECT_EQ(d->caption(), "Auswählen [MAX]");
        gui::test::keyDown(view, gui::VK_DOWN);
        EXPECT_EQ(d->caption(), "Auswählen");
        EXPECT_EQ(d->choice().quickSearchText(), "");
        // Backspace on an empty text only beeps.
        gui::test::keyDown(view, gui::VK_BACK, {}, "\b");
        EXPECT_EQ(rec->beeps, beeps + 2);
        // A double click on a record confirms it.
        const uint32_t current = s->recNo();
        d->cellDoubleClickRecord();
        EXPECT_EQ(d->selected(), current);
        return d->result();
    });
    EXPECT_EQ(d->send("SHOW").asNumber(), 1);
    EXPECT_EQ(hook.calls, 1);
    d->cleanup();
}

TEST_F(DbChoiceTest, FilterItsCaptionsAndOkWithTheFilterGone) {
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")),
                    Value::array({Value(Symbol("KNAME")), Value(Symbol("ORT"))}), Value("KNAME"));
    auto s = d->server();
    auto* button = d->controlAs<gui::PushButton>(101);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->caption(), "&Filter");

    InputStandIn::answerText = " maier ";
    EXPECT_TRUE(d->filterButton().asLogical());
    ASSERT_TRUE(InputStandIn::last);
    EXPECT_EQ(InputStandIn::last->given.at(1).asString(), "Bitte Such-Wert eingeben:");
    EXPECT_EQ(InputStandIn::last->given.at(2).asString(), "");
    EXPECT_EQ(InputStandIn::last->given.at(3).asString(), "@! ");
    EXPECT_EQ(InputStandIn::last->shownCaption, "Filter setzen");
    EXPECT_EQ(button->caption(), "&Filter:MAIER");
    EXPECT_EQ(d->choice().filterText(), "MAIER");
    // The name and the place are searched, in any case.
    EXPECT_EQ(names(*s), (std::vector<std::string>{"Maier", "Zander"}));

    // The same text again changes nothing; the text in force is offered trimmed.
    InputStandIn::answerText = "MAIER";
    EXPECT_TRUE(d->filterButton().isNil());
    EXPECT_EQ(InputStandIn::last->given.at(2).asString(), "MAIER");
    EXPECT_EQ(button->caption(), "&Filter:MAIER");
    // Cancelled: nothing changes.
    InputStandIn::answerResult = 2;
    EXPECT_FALSE(d->filterButton().asLogical());
    EXPECT_EQ(button->caption(), "&Filter:MAIER");
    InputStandIn::answerResult = 1;
    // An "&" typed shows as it stands, no mnemonic mark.
    InputStandIn::answerText = "M&M";
    EXPECT_TRUE(d->filterButton().asLogical());
    EXPECT_EQ(button->caption(), "&Filter:M&&M");
    InputStandIn::answerText = "MAIER";
    EXPECT_TRUE(d->filterButton().asLogical());

    s->goTop();
    s->skip();
    const uint32_t zander = s->recNo();
    d->okButton();
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(d->selected(), zander);
    EXPECT_EQ(s->recNo(), zander);
    EXPECT_TRUE(s->filterValue().isNil());
    EXPECT_EQ(button->caption(), "&Filter");
    EXPECT_EQ(names(*s).size(), 6u);
    d->cleanup();
    EXPECT_FALSE(s->used());
}

TEST_F(DbChoiceTest, AnEmptyFilterTextRemovesTheFilterAndOkAtTheEndAnswersNothing) {
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")), Value(Symbol("KNAME")), Value("KNAME"));
    auto s = d->server();
    auto* button = d->controlAs<gui::PushButton>(101);
    // An empty text without a filter: nothing happens.
    EXPECT_TRUE(d->filterButton().isNil());
    InputStandIn::answerText = "nobody";
    EXPECT_TRUE(d->filterButton().asLogical());
    EXPECT_TRUE(s->eof());
    InputStandIn::answerText = "";
    d->filterButton();
    EXPECT_EQ(button->caption(), "&Filter");
    EXPECT_EQ(names(*s).size(), 6u);
    // OK is never refused: at the end of the table it answers record 0.
    InputStandIn::answerText = "nobody";
    d->filterButton();
    d->okButton();
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(d->selected(), 0u);
    d->cleanup();
}

TEST_F(DbChoiceTest, StartSeekAndTheOrderAfterIt) {
    struct Case {
        Value seek;
        std::string name;  // the current record after creation
    };
    // Found: the found record stays current in the new order; not found, or no start value: the
    // first record of the new order.
    for (const Case& c :
         {Case{padded(3), "Zander"}, Case{padded(9), "Abel"}, Case{Value(), "Abel"}}) {
        auto d = dialog(nullptr, Value(Symbol("KUNDEN")), Value(), Value("KUNDENNR"), c.seek,
                        Value("KNAME"));
        auto s = d->server();
        EXPECT_EQ(name(*s), c.name) << c.seek.toText();
        EXPECT_EQ(core::allTrim(s->orderInfo(5).asString()), "KNAME");
        // No field list: one column per field, in field order.
        EXPECT_EQ(d->choice().grid()->grid()->columnCount(), s->fCount());
        d->cleanup();
    }
    // Without the order after it, a start value that is not found gives the first record.
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")), Value("KNAME"), Value("KUNDENNR"), padded(9));
    EXPECT_EQ(name(*d->server()), "Abel");
    EXPECT_EQ(d->choice().grid()->grid()->columnCount(), 1);
    d->cleanup();
}

TEST_F(DbChoiceTest, SeekActualFindsAndAMissGoesBackToTheStartRecord) {
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")), Value(Symbol("KNAME")), Value("KNAME"),
                    Value("MAURER"));
    auto s = d->server();
    ASSERT_EQ(name(*s), "Maurer");
    EXPECT_TRUE(d->send("SEEKACTUAL", {Value(6), Value("KUNDENNR"), padBlock()}).asLogical());
    EXPECT_EQ(name(*s), "Maier");
    EXPECT_EQ(core::allTrim(s->orderInfo(5).asString()), "KNAME");
    // A miss answers FALSE, restores the order and leaves the list on the start record, not at
    // the end of the table.
    EXPECT_FALSE(d->send("SEEKACTUAL", {Value(99), Value("KUNDENNR"), padBlock()}).asLogical());
    EXPECT_FALSE(s->eof());
    EXPECT_EQ(name(*s), "Maurer");
    EXPECT_EQ(core::allTrim(s->orderInfo(5).asString()), "KNAME");
    // Without a block the value is sought exactly in the order given.
    EXPECT_TRUE(d->choice().seekActual(Value("ZANDER"), Value("KNAME"), Value()));
    EXPECT_EQ(name(*s), "Zander");
    d->cleanup();
}

TEST_F(DbChoiceTest, CleanupClosesOnlyAServerTheDialogOpened) {
    auto own = dialog(nullptr, Value(Symbol("KUNDEN")), Value(Symbol("KNAME")));
    auto ownServer = std::dynamic_pointer_cast<data::GeneralDbServer>(own->server());
    ASSERT_TRUE(ownServer);
    EXPECT_FALSE(ownServer->autoClose());
    own->cancelButton();
    EXPECT_EQ(own->result(), 2);
    EXPECT_EQ(own->selected(), 0u);
    EXPECT_TRUE(ownServer->used());
    own->cleanup();
    EXPECT_FALSE(ownServer->used());
    EXPECT_EQ(own->server(), nullptr);

    auto handed = std::make_shared<data::Kunden>();
    handed->setOrder(Value("KNAME"));
    auto d =
        dialog(nullptr, Value(core::ObjectPtr(handed)), Value(Symbol("KNAME")), Value("KUNDENNR"));
    EXPECT_EQ(core::allTrim(handed->orderInfo(5).asString()), "KNAME");
    d->okButton();
    d->cleanup();
    EXPECT_TRUE(handed->used());
    EXPECT_EQ(d->server(), nullptr);
    handed->close();
}

TEST_F(DbChoiceTest, GeometryOverADataWindowAndTheLayout) {
    auto owner = gui::makeWindow<ui::GeneralDataWindow>(nullptr, Symbol("_STDBROWSER"), nullptr,
                                                        gui::DataWindow::Placement::ModelessDialog);
    owner->show();
    auto fitCanvas = [&](gui::Dimension want) {
        const gui::Dimension outer = owner->size();
        const gui::Dimension canvas = owner->canvasArea().extent;
        owner->setSize(
            {want.width + outer.width - canvas.width, want.height + outer.height - canvas.height});
        runPostedEvents();
        ASSERT_EQ(owner->canvasArea().extent, want);
    };
    fitCanvas({800, 600});
    auto d = dialog(owner.get(), Value(Symbol("KUNDEN")), Value(Symbol("KNAME")));
    EXPECT_EQ(d->size(), (gui::Dimension{780, 580}));
    EXPECT_EQ(d->origin(), (gui::Point{10, 10}));
    // The end geometry stays readable after the end.
    d->cancelButton();
    EXPECT_EQ(d->send("WIDTH").asNumber(), 780);
    EXPECT_EQ(d->send("HEIGHT").asNumber(), 580);
    EXPECT_EQ(d->send("X").asNumber(), d->origin().x);
    EXPECT_EQ(d->send("Y").asNumber(), d->origin().y);
    d->cleanup();
    // The window over a data window covers its canvas the same way.
    auto w = gui::makeWindow<DbChoiceWindow>(
        owner.get(), DbChoiceArgs{Value(Symbol("KUNDEN")), Value(), Value(), Value(), Value()});
    EXPECT_EQ(w->size(), (gui::Dimension{780, 580}));
    EXPECT_EQ(w->origin(), (gui::Point{10, 10}));
    w->cancelButton();
    EXPECT_EQ(w->selected(), 0u);
    EXPECT_EQ(w->choice().server(), nullptr);

    // A dialog wider than the canvas less the margin keeps its width.
    fitCanvas({400, 300});
    auto narrow = dialog(owner.get(), Value(Symbol("KUNDEN")), Value(Symbol("KNAME")));
    const int templateWidth = dialog(nullptr, Value(Symbol("KUNDEN")), Value())->size().width;
    EXPECT_EQ(narrow->size(), (gui::Dimension{templateWidth, 280}));
    narrow->cleanup();
    owner->close();

    // The layout: buttons 5 pixels from the right, stacked from 5 pixels below the top with
    // 5 pixels between; the grid fills the rest with 5-pixel margins.
    auto l = dialog(nullptr, Value(Symbol("KUNDEN")), Value(Symbol("KNAME")));
    l->resizeWindow(gui::Dimension{600, 400});
    gui::Control* ok = l->control(100);
    const int bw = ok->size().width, bh = ok->size().height;
    gui::Control* grid = l->choice().gridControl();
    EXPECT_EQ(grid->size(), (gui::Dimension{600 - bw - 15, 390}));
    EXPECT_EQ(grid->origin(), (gui::Point{5, 5}));
    EXPECT_EQ(ok->origin(), (gui::Point{600 - bw - 5, 400 - 5 - bh}));
    gui::Control* filter = l->control(101);
    EXPECT_EQ(filter->origin(),
              (gui::Point{600 - bw - 5, 400 - (bh + 10) - filter->size().height}));
    gui::Control* cancel = l->control(102);
    EXPECT_EQ(cancel->origin(),
              (gui::Point{600 - bw - 5, 400 - (2 * bh + 15) - cancel->size().height}));
    EXPECT_EQ(l->minSize(), (gui::Dimension{200, 200}));
    l->cleanup();
}

TEST_F(DbChoiceTest, ColumnWidthsOnlyUnderAWindowName) {
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")),
                    Value::array({Value(Symbol("KNAME")), Value(Symbol("ORT"))}));
    d->okButton();
    EXPECT_TRUE(ini->getSectionNames().empty());
    d->cleanup();
    auto n = dialog(nullptr, Value(Symbol("KUNDEN")),
                    Value::array({Value(Symbol("KNAME")), Value(Symbol("ORT"))}));
    n->send("WINDOWNAME", {Value("KUNDENWAHL")});
    n->choice().grid()->grid()->getColumn(1)->setWidth(123);
    n->cancelButton();
    EXPECT_EQ(ini->getInt("KUNDENWAHL", "Name Kunde/Firma", 0), 123);
    n->cleanup();
}

TEST_F(DbChoiceTest, ArrayElementsAndAccessColumns) {
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")),
                    Value::array({Value::array({Value("KNAME"), Value("Firma"), Value(150)}),
                                  Value::array({Value(Symbol("NOSUCHFIELD")), Value("Nix")}),
                                  Value(Symbol("ORT")), Value(3.5)}));
    grid::Grid& g = *d->choice().grid()->grid();
    // The unknown name without an access gives no column; a number names a field by position.
    ASSERT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.getColumn(1)->caption(), "Firma");
    EXPECT_EQ(g.getColumn(1)->width(), 150);
    EXPECT_EQ(g.getColumn(2)->caption(), "Ort");
    d->cleanup();
}

TEST_F(DbChoiceTest, TheFirstMemoColumnTakesTheSpareWidth) {
    folder.createTable("VERSCH");
    auto d = dialog(nullptr, Value(Symbol("VERSCH")),
                    Value::array({Value(Symbol("TYP")), Value(Symbol("BESCHRD"))}));
    d->widget()->resize(700, 400);
    d->resizeWindow(gui::Dimension{700, 400});
    runPostedEvents();
    grid::Grid& g = *d->choice().grid()->grid();
    ASSERT_EQ(g.columnCount(), 2);
    const int viewport = g.view()->viewport()->width();
    EXPECT_EQ(g.getColumn(1)->width() + g.getColumn(2)->width(), viewport);
    // More than the 300 pixels a memo column gets by default.
    EXPECT_GT(g.getColumn(2)->width(), 300);
    d->cleanup();
}

TEST_F(DbChoiceTest, ScreenshotOfTheDialog) {
    auto d = dialog(
        nullptr, Value(Symbol("KUNDEN")),
        Value::array({Value(Symbol("KUNDENNR")), Value(Symbol("KNAME")), Value(Symbol("ORT"))}),
        Value("KNAME"));
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        r.dialog->show();
        runPostedEvents();
        QWidget* view = d->choice().grid()->grid()->view();
        for (const char* c : {"m", "a"}) gui::test::keyDown(view, c[0] - 'a' + 'A', {}, c);
        runPostedEvents();
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "dbchoicedialog").empty());
        d->cancelButton();
        return d->result();
    });
    EXPECT_EQ(d->send("SHOW").asNumber(), 2);
    d->cleanup();
}

// --- the window -------------------------------------------------------------------------------

TEST_F(DbChoiceTest, WindowOnTheShellClosesItsServerAtTheEnd) {
    auto shell = gui::makeWindow<ShellStandIn>();
    shell->show();
    runPostedEvents();
    const Value args[] = {Value(core::ObjectPtr(shell)), Value(Symbol("KUNDEN")),
                          Value::array({Value(Symbol("KUNDENNR")), Value(Symbol("KNAME"))}),
                          Value("KNAME")};
    auto o = core::ClassRegistry::instance().create(Symbol("DBCHOICEWINDOW"), core::Args(args, 4));
    auto w = std::dynamic_pointer_cast<DbChoiceWindow>(o);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->owner(), shell.get());
    EXPECT_EQ(w->size(), (gui::Dimension{500, 350}));
    EXPECT_EQ(w->caption(), "Auswählen");
    EXPECT_FALSE(w->conventions().hasKey(gui::VK_F3));
    EXPECT_TRUE(w->conventions().hasKey(gui::VK_F12));
    w->show();
    runPostedEvents();
    const std::string path = gui::test::saveScreenshot(w->widget(), "dbchoicewindow");
    EXPECT_FALSE(path.empty());
    auto s = w->choice().server();
    s->skip();
    const uint32_t chosen = s->recNo();
    w->okButton();
    EXPECT_EQ(w->selected(), chosen);
    EXPECT_FALSE(s->used());
    EXPECT_EQ(w->choice().server(), nullptr);
    EXPECT_EQ(w->send("WIDTH").asNumber(), 500);
    EXPECT_NE(std::find(rec->debugLines.begin(), rec->debugLines.end(), "_cleanup was called"),
              rec->debugLines.end());
    shell->close();
}

TEST_F(DbChoiceTest, WindowWithTheListViewAndItsSizeBeforeShow) {
    auto w = gui::makeWindow<DbChoiceWindow>(
        nullptr, DbChoiceArgs{Value(Symbol("KUNDEN")), Value(), Value("KNAME"), Value(), Value()},
        Value(false));
    gui::ListView* lv = w->choice().listView();
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->nameSym(), Symbol("GRID"));
    EXPECT_EQ(lv->itemCount(), 6);
    EXPECT_EQ(lv->columnCount(), w->choice().server()->fCount());
    EXPECT_FALSE(w->control(101)->isEnabled());
    // Typing a letter seeks without a beep.
    w->send("LISTVIEWKEYDOWN", {Value('Z'), Value("Z")});
    EXPECT_EQ(name(*w->choice().server()), "Zander");
    EXPECT_EQ(lv->selectedItem(), 6);

    w->assignSize({600, 400});
    gui::Control* ok = w->control(100);
    EXPECT_EQ(lv->size(), (gui::Dimension{595 - ok->size().width - 15, 365}));
    // A double click on the list named GRID confirms.
    auto s = w->choice().server();
    w->send("LISTVIEWMOUSEBUTTONDOUBLECLICK", {Value(lv->weak_from_this().lock())});
    EXPECT_FALSE(s->used());
    EXPECT_GT(w->selected(), 0u);

    // So does a real double click on a row of the list.
    auto v = gui::makeWindow<DbChoiceWindow>(
        nullptr, DbChoiceArgs{Value(Symbol("KUNDEN")), Value(), Value("KNAME"), Value(), Value()},
        Value(false));
    gui::ListView* list = v->choice().listView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(v->selected(), 0u);
    test::doubleClick(list->view(), test::rowPoint(list->view(), 1));
    EXPECT_GT(v->selected(), 0u);
}

// The choice dialog and window on the client table with the shipped Italian table, its
// dictionary captions in the headers: pictures to look at for German left, and no text cut off.
TEST_F(DbChoiceTest, TheDialogAndTheWindowInItalian) {
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    const auto clipped = [](QWidget* w) {
        std::string out;
        for (const std::string& c : kb::test::clippedTexts(w)) out += "\n  " + c;
        return out;
    };
    const Value fields =
        Value::array({Value(Symbol("KUNDENNR")), Value(Symbol("KNAME")), Value(Symbol("ORT"))});
    auto d = dialog(nullptr, Value(Symbol("KUNDEN")), fields, Value("KNAME"));
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        r.dialog->show();
        runPostedEvents();
        EXPECT_FALSE(
            gui::test::saveScreenshot(d->widget(), "italian_browse_dbchoicedialog").empty());
        EXPECT_EQ(clipped(d->widget()), "");
        d->cancelButton();
        return d->result();
    });
    d->send("SHOW");
    d->cleanup();

    auto shell = gui::makeWindow<ShellStandIn>();
    shell->show();
    runPostedEvents();
    const Value args[] = {Value(core::ObjectPtr(shell)), Value(Symbol("KUNDEN")), fields,
                          Value("KNAME")};
    auto w = std::dynamic_pointer_cast<DbChoiceWindow>(
        core::ClassRegistry::instance().create(Symbol("DBCHOICEWINDOW"), core::Args(args, 4)));
    ASSERT_TRUE(w);
    EXPECT_NE(w->caption(), "Ausw\xC3\xA4hlen");
    w->show();
    runPostedEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(w->widget(), "italian_browse_dbchoicewindow").empty());
    EXPECT_EQ(clipped(w->widget()), "");
    w->cancelButton();
    shell->close();
}

}  // namespace
}  // namespace kb::browse
