// The record list window on a table of a fresh data folder: editors found by name, the list
// hidden meanwhile, the delete sequence, the change broadcast, select mode, the layout, the
// orders and the quick search, the saved order, the filter and the access rights.
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include "BrowseTestSupport.h"
#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "browse/StdBrowser.h"
#include "browse/StdBrowserFilterDialog.h"
#include "data/CatalogueTables.h"
#include "data/DataRegistration.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ScreenUnits.h"
#include "platform/gui/ShellWindow.h"
#include "resources/Resources.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/LookupControl.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

using test::runPostedEvents;

// The main window as far as the lists use it: the change broadcast to every other list.
class ShellStandIn : public gui::ShellWindow {
    KB_OBJECT(ShellStandIn)
  public:
    ShellStandIn() : gui::ShellWindow(nullptr) {}
    void broadcastMessage(const Value& sender, const Value& table) {
        for (StdBrowser* b : lists)
            if (sender.asObject().get() != b) b->receiveBroadcastMessage(table);
    }
    std::vector<StdBrowser*> lists;
};

// A window that asked for a record: <NAME>SELECT answers as told.
class CallerStandIn : public gui::Window {
    KB_OBJECT(CallerStandIn)
  public:
    CallerStandIn() : gui::Window(nullptr) {}
    Value artTaetSelect(const Value& server, const Value& caller) {
        ++calls;
        chosen = server.isObject()
                     ? static_cast<int>(
                           dynamic_cast<dbserver::DbServer*>(server.asObject().get())->recNo())
                     : 0;
        (void)caller;
        return Value(answer);
    }
    int calls = 0;
    int chosen = 0;
    bool answer = true;
};

// An editor stand-in, registered by name: notes what it was created with.
struct EditorCall {
    std::string kind;
    std::vector<Value> args;
};
std::vector<EditorCall>& editorCalls() {
    static std::vector<EditorCall> calls;
    return calls;
}
class EditorStandIn : public gui::Window {
  public:
    explicit EditorStandIn(gui::Window* owner) : gui::Window(owner) {}
};
void registerEditor(const std::string& name) {
    core::ClassRegistry::instance().replace(
        Symbol(name), [name](core::Args args) -> core::ObjectPtr {
            editorCalls().push_back({name, std::vector<Value>(args.begin(), args.end())});
            auto w = std::make_shared<EditorStandIn>(nullptr);
            w->create();
            return w;
        });
}

}  // namespace

KB_DEFINE_CLASS(ShellStandIn, gui::ShellWindow, KB_METHOD(ShellStandIn, broadcastMessage))
KB_DEFINE_CLASS(CallerStandIn, gui::Window,
                KB_METHOD_AS(CallerStandIn, "ARTTAETSELECT", artTaetSelect))

namespace {

const char* kNames[] = {"Abbruch", "Bagger", "Dach", "Maurer", "Mulden", "Muster", "Putz", "Zaun"};

class StdBrowserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::registerListClasses();
        registerEditor("ARTTAETEDIT");
        registerEditor("ARTTAETADD");
    }
    void SetUp() override {
        editorCalls().clear();
        ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
        core::setGlobal(Symbol("INIFILE"), Value(ini));
        server = openTable();
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(server->append());
            server->fieldPut(Value("ARTTAET"), Value("T" + std::to_string(i + 1)));
            server->fieldPut(Value("BESCHRD"), Value(std::string(kNames[7 - i])));
            server->fieldPut(Value("SYSTEM"), Value(i % 2 == 0));
            ASSERT_TRUE(server->commit());
        }
        // A table opened by its class has no controlling order: the lists name theirs.
        server->setOrder(Value("BESCHRD"));
        server->goTop();
        shell = std::make_shared<ShellStandIn>();
        shell->create();
    }
    void TearDown() override {
        editorCalls().clear();  // it holds the windows the editors were given
        for (auto& l : lists) l->close();
        lists.clear();
        shell.reset();
        core::setGlobal(Symbol("INIFILE"), Value());
    }
    std::shared_ptr<data::ArtTaet> openTable() {
        auto s = std::make_shared<data::ArtTaet>();
        EXPECT_TRUE(s->used());
        return s;
    }
    std::shared_ptr<StdBrowser> open(Value caller = {}, Value select = {},
                                     std::shared_ptr<dbserver::DbServer> s = nullptr) {
        auto b = gui::makeWindow<StdBrowser>(shell.get(), s ? s : server, caller, select);
        b->browser()->use(b->dbServer(), std::vector<Value>{});
        b->addColumn("Art", Value("ARTTAET"));
        b->addColumn("Beschreibung", Value("BESCHRD"), grid::ColumnKind::Field, 200);
        b->addColumn("System", Value("SYSTEM"));
        b->setupSearchOrders();
        b->restoreSettings();
        b->show();
        runPostedEvents();
        shell->lists.push_back(b.get());
        lists.push_back(b);
        return b;
    }
    std::string name() const { return core::Value(server->fieldGet(Value("BESCHRD"))).toText(); }
    std::string trimmedName() const {
        std::string n = name();
        return n.substr(0, n.find_last_not_of(' ') + 1);
    }
    gui::Control* ctl(StdBrowser& b, int id) { return b.control(id); }

    data::test::DataFolder folder{{"ARTTAET"}};
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini;
    std::shared_ptr<data::ArtTaet> server;
    std::shared_ptr<ShellStandIn> shell;
    std::vector<std::shared_ptr<StdBrowser>> lists;
};

TEST_F(StdBrowserTest, ModesButtonsAndEditorsFoundByName) {
    struct Case {
        Value select;
        const char* first;
    };
    for (Case c : {Case{Value(), "Drucken"}, Case{Value(false), "Drucken"},
                   Case{Value(true), "Auswählen"}}) {
        auto b = open(Value(), c.select);
        EXPECT_EQ(ctl(*b, 106)->caption(), c.first);
        EXPECT_TRUE(ctl(*b, 106)->isEnabled());
        EXPECT_EQ(b->isSelectEnabled(), c.select.isLogical() && c.select.asLogical());
    }
    auto& b = *lists.front();
    EXPECT_EQ(ctl(b, 102)->caption(), "&Filter (F3)");
    EXPECT_EQ(b.tableName(), "ARTTAET");
    EXPECT_EQ(b.editClass(), Symbol("ARTTAETEDIT"));
    EXPECT_EQ(b.addClass(), Symbol("ARTTAETADD"));
    EXPECT_TRUE(b.copyClass().empty());
    EXPECT_FALSE(ctl(b, 109)->isEnabled());  // no copy class: "Duplizieren" stays off
    b.duplicateRecord();
    EXPECT_TRUE(editorCalls().empty());

    // With a copy class, and a server whose name begins with "DB".
    registerEditor("PEOPLEDUPLICATE");
    registerEditor("PEOPLEEDIT");
    const std::string path = tmp.file("DBPEOPLE.DBF");
    ASSERT_TRUE(
        dbserver::DbServer::create(path, Value::array({Value::array({"NAME", "C", 20, 0})})));
    auto people = std::make_shared<dbserver::DbServer>(path, false);
    ASSERT_TRUE(people->append());
    people->fieldPut(Value("NAME"), Value("Anna"));
    ASSERT_TRUE(people->commit());
    auto p = open(Value(), Value(), people);
    EXPECT_EQ(p->tableName(), "PEOPLE");
    EXPECT_EQ(p->editClass(), Symbol("PEOPLEEDIT"));
    EXPECT_TRUE(ctl(*p, 109)->isEnabled());

    // The editor gets (owner, NIL, server, list) while the list is hidden; showing the list
    // again brings the grid back to following its server.
    p->duplicateRecord();
    ASSERT_EQ(editorCalls().size(), 1u);
    const EditorCall& call = editorCalls().front();
    EXPECT_EQ(call.kind, "PEOPLEDUPLICATE");
    ASSERT_EQ(call.args.size(), 4u);
    EXPECT_EQ(call.args[0].asObject().get(), shell.get());
    EXPECT_TRUE(call.args[1].isNil());
    EXPECT_EQ(call.args[2].asObject().get(), people.get());
    EXPECT_EQ(call.args[3].asObject().get(), p.get());
    EXPECT_TRUE(p->isHiddenByHide());
    EXPECT_EQ(p->suspendBrowserNotification(), 2);
    p->show();
    EXPECT_FALSE(p->isHiddenByHide());
    EXPECT_EQ(p->suspendBrowserNotification(), 1);
    EXPECT_EQ(p->resetBrowserNotification(), 0);
    EXPECT_EQ(p->resetBrowserNotification(), 0);
}

TEST_F(StdBrowserTest, DeleteAskedOrNotStandsOnTheFollowingRecord) {
    auto b = open();
    // Asked and refused: nothing happens.
    server->goTop();
    rec->answer(core::kReplyNo);
    EXPECT_TRUE(b->deleteRecord());
    EXPECT_EQ(trimmedName(), "Abbruch");
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().caption, "Satz löschen");
    EXPECT_EQ(rec->boxes.back().text, "Soll dieser Satz wirklich gelöscht werden??");
    EXPECT_EQ(rec->boxes.back().icon, core::BoxIcon::Stop);
    // Asked and confirmed: the list stands on the next name, not on the first record.
    server->seek(Value("MAURER"), true);
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(b->deleteRecord());
    EXPECT_EQ(trimmedName(), "Mulden");
    // Unasked, at the end: the new last record.
    const size_t boxes = rec->boxes.size();
    server->goBottom();
    EXPECT_TRUE(b->deleteRecord(Value(false)));
    EXPECT_EQ(rec->boxes.size(), boxes);
    EXPECT_EQ(trimmedName(), "Putz");
    EXPECT_FALSE(server->eof());
}

TEST_F(StdBrowserTest, DeleteRefusedWhileAnotherProcessHoldsTheLock) {
    auto b = open();
    server->seek(Value("DACH"), true);
    const uint32_t target = server->recNo();
    kb::test::Pipe locked, release;
    kb::test::Child holder([&] {
        data::ArtTaet other;
        if (!other.used() || !other.goTo(target) || !other.lockCurrentRecord()) return 1;
        locked.send('L');
        release.receive();
        return 0;
    });
    ASSERT_TRUE(locked.receive().has_value());
    EXPECT_FALSE(b->deleteRecord(Value(false)));
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_EQ(server->recNo(), target);
    EXPECT_FALSE(server->deleted());
    release.send('R');
    EXPECT_EQ(holder.wait(), 0);
}

TEST_F(StdBrowserTest, BroadcastRefreshesOtherVisibleUnchangedLists) {
    auto first = open();
    auto secondServer = openTable();
    secondServer->setOrder(Value("BESCHRD"));
    secondServer->goTop();
    auto second = open(Value(), Value(), secondServer);
    auto thirdServer = openTable();
    thirdServer->setOrder(Value("BESCHRD"));
    auto third = open(Value(), Value(), thirdServer);
    auto fourthServer = openTable();
    fourthServer->setOrder(Value("BESCHRD"));
    auto fourth = open(Value(), Value(), fourthServer);
    third->hide();
    fourthServer->fieldPut(Value("BESCHRI"), Value("geändert"));  // an unsaved change
    auto shown = [](StdBrowser& l) {
        return l.browser()->grid()->cellText(1, 2).trimmed().toStdString();
    };
    EXPECT_EQ(shown(*second), "Abbruch");
    server->goTop();
    EXPECT_TRUE(first->deleteRecord(Value(false)));
    runPostedEvents();
    EXPECT_EQ(shown(*second), "Bagger");
    // The list with an unsaved change was left alone: it is not refreshed, its edit stays pending.
    EXPECT_TRUE(fourthServer->changed());
    EXPECT_EQ(third->browser()->grid()->cellText(1, 2).trimmed().toStdString(), "Abbruch");
    third->show();
    runPostedEvents();
    EXPECT_EQ(shown(*third), "Bagger");
}

TEST_F(StdBrowserTest, SelectModeCallsTheCallerAndFalseKeepsTheListOpen) {
    auto caller = std::make_shared<CallerStandIn>();
    caller->create();
    caller->answer = false;
    auto b = open(Value(caller), Value(true));
    server->seek(Value("DACH"), true);
    b->selectRecord();
    EXPECT_EQ(caller->calls, 1);
    EXPECT_EQ(caller->chosen, static_cast<int>(server->recNo()));
    EXPECT_FALSE(b->isHidden());
    caller->answer = true;
    b->selectRecord();
    EXPECT_EQ(caller->calls, 2);
    runPostedEvents();
    EXPECT_TRUE(b->isHidden());
    // Browse mode opens the print dialog by name instead.
    int printed = 0;
    core::ClassRegistry::instance().replace(Symbol("DATAPRINTERCONFIGDIALOG"),
                                            [&](core::Args args) -> core::ObjectPtr {
                                                ++printed;
                                                EXPECT_EQ(args.size(), 2u);
                                                return std::make_shared<core::Object>();
                                            });
    auto p = open();
    p->selectRecord();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(caller->calls, 2);
}

// A lookup edit that opened the list waits for a record: its INLOOKUP is cleared by a select
// that keeps the list open and by a close without a choice.
TEST_F(StdBrowserTest, TheCallerEditsLookupFlagIsClearedBySelectAndClose) {
    auto caller = std::make_shared<CallerStandIn>();
    caller->create();
    caller->answer = false;
    auto edit = ui::makeControl<ui::LookupSLE>(caller.get(), 120);
    edit->setInLookup(true);
    auto b = open(Value(edit), Value(true));
    EXPECT_EQ(b->callerWindow(), caller.get());
    EXPECT_EQ(b->callerEdit(), edit.get());
    b->selectRecord();
    EXPECT_EQ(caller->calls, 1);
    EXPECT_FALSE(b->isHidden());
    EXPECT_FALSE(edit->inLookup());
    edit->setInLookup(true);
    caller->widget()->hide();
    b->closeButton();
    runPostedEvents();
    EXPECT_FALSE(edit->inLookup());
    EXPECT_EQ(caller->calls, 1);
    EXPECT_TRUE(caller->widget()->isVisible());  // the caller window is shown again
}

TEST_F(StdBrowserTest, TheSearchFieldLosesItsTextWithTheFocusAndActivationFocusesIt) {
    auto b = open();
    QWidget* search = ctl(*b, 101)->widget();
    gui::test::typeText(search, "MU");
    runPostedEvents();
    EXPECT_EQ(b->searchText(), "MU");
    EXPECT_EQ(trimmedName(), "Mulden");
    server->skip(1);
    const uint32_t rec = server->recNo();
    gui::test::loseFocus(search);
    EXPECT_EQ(b->searchText(), "");
    EXPECT_EQ(server->recNo(), rec);  // cleared without a seek

    // Coming to the front gives the search field the focus once the current event is handled;
    // a list without orders gives it to the grid. The main window's activation, which the
    // toolkit passes on to every child, does not count: the child in front keeps its control.
    auto other = open();
    auto front = [&](StdBrowser& w) {
        shell->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w.widget()));
        EXPECT_EQ(shell->activeChild(), &w);
    };
    front(*b);
    EXPECT_EQ(b->pendingFocus(), ctl(*b, 101));
    runPostedEvents();
    b->setKeyArray({});
    front(*other);
    runPostedEvents();
    front(*b);
    EXPECT_EQ(b->pendingFocus(), b->browser());
    runPostedEvents();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(shell->widget(), &activate);
    EXPECT_EQ(other->pendingFocus(), nullptr);
    EXPECT_EQ(b->pendingFocus(), nullptr);
}

TEST_F(StdBrowserTest, TheControlsCarryTheirToolTipsAndTheGridKeepsItsSelectionColours) {
    auto b = open();
    const std::pair<int, const char*> tips[] = {
        {101, "Bitte zu suchende Zeichenfolge eingeben"},
        {102, "Erlaubt das Setzen eines Filters auf den Suchbegriff"},
        {104, "Auswählen der Sortier- und Suchreihenfolge"},
        {106, "Wählt den aktuellen Satz aus und kehrt in die Ausgangsmaske zurück"},
        {107, "Bietet den aktuellen Satz zur Änderung an"},
        {108, "Legt einen neuen Satz an"},
        {109, "Dupliziert den aktuellen Satz"},
        {110, "Löscht den aktuellen Satz"},
        {111, "Schließt den Browser"},
    };
    for (const auto& [id, tip] : tips) {
        EXPECT_EQ(ctl(*b, id)->hyperLabel().description, tip) << id;
        EXPECT_EQ(ctl(*b, id)->widget()->toolTip().toStdString(), tip) << id;
    }
    const QPalette p = b->browser()->grid()->view()->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
              p.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(StdBrowserTest, EnterInTheFilterComboSetsOrDeletesTheFilter) {
    auto b = open();
    for (const char* text : {"maurer", ""}) {
        auto d = gui::makeWindow<StdBrowserFilterDialog>(b.get(), "alt", true,
                                                         std::vector<std::string>{});
        if (auto* q = qobject_cast<QDialog*>(d->widget()->window())) q->setModal(false);
        auto* combo = d->controlAs<gui::ComboBox>(101);
        ASSERT_NE(combo, nullptr);
        combo->setTextValue(text);
        gui::test::keyUp(combo->widget(), gui::VK_RETURN);
        EXPECT_EQ(d->result(), 1) << text;
        EXPECT_EQ(d->filter(), text);
    }
}

TEST_F(StdBrowserTest, LayoutOfTheButtonRow) {
    auto b = open();
    auto s = [](int n) { return gui::adjustScreenPixel(n); };
    for (int W : {800, 2000, 600}) {
        b->resizeWindow(gui::Dimension{W, 300});
        const int w = W - s(10);
        const int bw = std::min(w / 6 - s(10), s(160));
        const int g = (w - 6 * bw) / 5;
        for (int k = 0; k < 6; ++k) {
            QWidget* button = ctl(*b, 106 + k)->widget();
            EXPECT_EQ(button->x(), s(5) + k * (bw + g)) << W << " " << k;
            EXPECT_EQ(button->width(), bw);
            EXPECT_EQ(button->y() + button->height(), 300 - s(5));
        }
        QWidget* grid = ctl(*b, 105)->widget();
        EXPECT_EQ(grid->geometry(), QRect(s(5), 300 - s(34) - (300 - s(70)), w, 300 - s(70)));
    }
    // On a standard screen, 600 pixels: buttons 88 wide at 5, 105, 205, 305, 405, 505.
    if (s(10) == 10) {
        EXPECT_EQ(ctl(*b, 111)->widget()->x(), 505);
    }
}

TEST_F(StdBrowserTest, OrdersCycleAndKeepTheirScopes) {
    auto b = open();
    ASSERT_EQ(b->keyArray().size(), 3u);
    EXPECT_EQ(b->keyArray()[0].order, "ARTTAET");
    // The combo shows the order in use: the server's own one when it is listed.
    EXPECT_EQ(b->currentOrderPosition(), 2);
    EXPECT_TRUE(ctl(*b, 104)->isEnabled());
    b->orderDown();
    EXPECT_EQ(b->currentOrderPosition(), 3);
    EXPECT_EQ(server->orderInfo(5).toText(), "BESCHRI");
    b->orderDown();
    EXPECT_EQ(b->currentOrderPosition(), 1);
    b->orderUp();
    EXPECT_EQ(b->currentOrderPosition(), 3);
    b->changeOrder("BESCHRD");
    EXPECT_EQ(server->orderInfo(5).toText(), "BESCHRD");
    EXPECT_EQ(static_cast<gui::ComboBox*>(ctl(*b, 104))->currentItemNo(), 2);

    // Leaving one order out.
    auto other = open();
    other->setupSearchOrders(Value("BESCHRI"));
    EXPECT_EQ(other->keyArray().size(), 2u);

    // Scopes found at creation survive an order change.
    server->orderInfo(39, {}, {}, Value("M"));
    server->orderInfo(40, {}, {}, Value("MZ"));
    auto scoped = open();
    scoped->changeOrder("ARTTAET");
    scoped->changeOrder("BESCHRD");
    server->goTop();
    int n = 0;
    while (!server->eof()) {
        ++n;
        server->skip(1);
    }
    EXPECT_EQ(n, 3);
}

TEST_F(StdBrowserTest, TypingInTheGridSeeksAndBackspaceSeeksAgain) {
    auto b = open();
    b->browserKeyUp('M', "M");
    EXPECT_EQ(b->searchText(), "M");
    EXPECT_EQ(trimmedName(), "Maurer");
    b->browserKeyUp('U', "U");
    EXPECT_EQ(b->searchText(), "MU");
    EXPECT_EQ(trimmedName(), "Mulden");
    EXPECT_TRUE(b->searchEnterAccepted());
    b->browserKeyUp('S', "S");
    EXPECT_EQ(trimmedName(), "Muster");
    b->browserKeyUp(gui::VK_BACK, "\b");
    EXPECT_EQ(b->searchText(), "MU");
    EXPECT_EQ(trimmedName(), "Mulden");
    // Past every key: the status message, the list stays.
    b->browserKeyUp(gui::VK_BACK, "\b");
    b->browserKeyUp(gui::VK_BACK, "\b");
    b->browserKeyUp('Z', "Z");
    EXPECT_EQ(trimmedName(), "Zaun");
    b->browserKeyUp('B', "B");
    EXPECT_EQ(trimmedName(), "Zaun");
    // A bound key does nothing here; a control key clears the text without a seek.
    b->browserKeyUp(gui::VK_F2, "");
    EXPECT_EQ(b->searchText(), "ZB");
    // Enter in the search field on a text the current key does not begin with: a beep, the
    // field keeps it.
    EXPECT_TRUE(b->control(101)->isInstanceOf("STDBROWSERSEARCHSLE"));
    int before = rec->beeps;
    EXPECT_FALSE(b->searchEnterAccepted());
    EXPECT_EQ(rec->beeps, before + 1);
    b->browserKeyUp(gui::VK_DOWN, "");
    EXPECT_EQ(b->searchText(), "");
    EXPECT_EQ(trimmedName(), "Zaun");
    const int beeps = rec->beeps;
    b->browserKeyUp(gui::VK_BACK, "\b");
    EXPECT_EQ(rec->beeps, beeps + 1);
    // Alt held: ignored.
    b->browserKeyUp('A', "a", true);
    EXPECT_EQ(b->searchText(), "");
}

TEST_F(StdBrowserTest, SaveOrderOnlyOutsideSelectModeAndRestoredInStep) {
    auto b = open();
    b->changeOrder("BESCHRI");
    b->close();
    EXPECT_EQ(ini->getString("STDBROWSER", "SaveOrder", ""), "BESCHRI");
    auto s = open(Value(), Value(true));
    EXPECT_EQ(s->currentOrderPosition(), 3);
    EXPECT_EQ(server->orderInfo(5).toText(), "BESCHRI");
    s->changeOrder("ARTTAET");
    s->close();
    EXPECT_EQ(ini->getString("STDBROWSER", "SaveOrder", ""), "BESCHRI");
    // A saved order that vanished puts the server on entry 1.
    ini->writeString("STDBROWSER", "SaveOrder", "GONE");
    auto v = open();
    EXPECT_EQ(v->currentOrderPosition(), 1);
    EXPECT_EQ(server->orderInfo(5).toText(), "ARTTAET");
}

TEST_F(StdBrowserTest, RightsOnlyDisable) {
    auto b = open();
    EXPECT_TRUE(b->setAcl(Value(std::make_shared<ClsAcl>(Value("arttaet"), "va"))));
    EXPECT_EQ(ctl(*b, 107)->caption(), "Anzeige");
    EXPECT_TRUE(ctl(*b, 108)->isEnabled());
    EXPECT_FALSE(ctl(*b, 110)->isEnabled());
    // More rights later enable nothing again; an array without this table changes nothing.
    EXPECT_TRUE(b->setAcl(Value(std::make_shared<ClsAcl>(Value("ARTTAET"), "S"))));
    EXPECT_FALSE(ctl(*b, 110)->isEnabled());
    EXPECT_TRUE(b->setAcl(Value::array({Value(std::make_shared<ClsAcl>(Value("FIRMA"), ""))})));
    EXPECT_TRUE(b->acl()->lView);
    EXPECT_FALSE(b->setAcl(Value()));
    ClsAcl none(Value("X"), "xyz");
    EXPECT_TRUE(none.lDenied);
    auto d = open();
    d->setAcl(Value(std::make_shared<ClsAcl>(Value("ARTTAET"), "")));
    for (int id : {107, 108, 109, 110}) EXPECT_FALSE(ctl(*d, id)->isEnabled()) << id;
    const int beeps = rec->beeps;
    d->deleteRecord(Value(false));
    d->editRecord();
    EXPECT_EQ(rec->beeps, beeps + 2);
    EXPECT_TRUE(editorCalls().empty());
    // The read-only list.
    auto r = gui::makeWindow<StdBrowserReadOnly>(shell.get(), server);
    EXPECT_TRUE(r->isReadOnly());
    EXPECT_FALSE(r->control(108)->isEnabled());
    r->hide();
}

// Runs the filter dialog from the list: the dialog is answered by typing (or choosing) a text
// and pressing a button; the offered texts are noted.
struct FilterAnswer {
    std::string text;
    const char* button = "OKBUTTON";  // or "DELETEFILTER", "CANCELBUTTON"
    std::vector<std::string> offered = {};
};
void runFilter(StdBrowser& b, FilterAnswer& a) {
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* d = dynamic_cast<StdBrowserFilterDialog*>(r.window);
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        auto* combo = d->controlAs<gui::ComboBox>(101);
        a.offered.clear();
        for (int i = 1; i <= combo->itemCount(); ++i) {
            combo->setCurrentItemNo(i);
            a.offered.push_back(combo->textValue());
        }
        combo->setTextValue(a.text);
        d->send(Symbol(a.button));
        return d->result();
    });
    b.filterButton();
}

TEST_F(StdBrowserTest, AnAmpersandOfTheFilterTextShowsOnTheButtonAsItStands) {
    auto b = open();
    FilterAnswer a{"Bau & Co"};
    runFilter(*b, a);
    EXPECT_EQ(b->filterText(), "bau & co");
    // Doubled, the "&" is no mnemonic mark: the button shows "Filter:bau & co", Alt+I its key.
    EXPECT_EQ(ctl(*b, 102)->caption(), "F&ilter:bau && co");
}

TEST_F(StdBrowserTest, FilterHistoryPresetsAndCase) {
    auto b = open();
    // A typed word with capitals is applied and stored in lower case.
    FilterAnswer a{"MAurer"};
    runFilter(*b, a);
    EXPECT_EQ(b->filterText(), "maurer");
    EXPECT_EQ(ctl(*b, 102)->caption(), "F&ilter:maurer");
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp1", ""), "maurer");
    server->goTop();
    int n = 0;
    for (; !server->eof(); server->skip(1)) ++n;
    EXPECT_EQ(n, 1);
    // History a, b: choosing B writes b first.
    ini->writeString("STDBROWSER", "FilterExp1", "a");
    ini->writeString("STDBROWSER", "FilterExp2", "b");
    FilterAnswer c{"B"};
    runFilter(*b, c);
    EXPECT_EQ(c.offered, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp1", ""), "b");
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp2", ""), "a");
    // Ten texts and a new one: eleven written, ten offered next time.
    for (int i = 1; i <= 10; ++i)
        ini->writeString("STDBROWSER", "FilterExp" + std::to_string(i), "t" + std::to_string(i));
    FilterAnswer d{"neu"};
    runFilter(*b, d);
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp11", ""), "t10");
    FilterAnswer e{"", "CANCELBUTTON"};
    runFilter(*b, e);
    EXPECT_EQ(e.offered.size(), 10u);
    EXPECT_EQ(e.offered.front(), "neu");
    EXPECT_EQ(b->filterText(), "neu");  // cancelled: nothing changed

    // A preset in braces keeps its case, and the history stays as it was.
    b->addFilter("{SYSTEM}", "System");
    FilterAnswer f{"System [{SYSTEM}]"};
    runFilter(*b, f);
    EXPECT_EQ(f.offered.front(), "System [{SYSTEM}]");
    EXPECT_EQ(b->filterText(), "{SYSTEM}");
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp1", ""), "neu");
    // "Löschen": cleared, the caption back; an empty filter is no history entry, so the
    // history keeps all its ten texts.
    FilterAnswer g{"", "DELETEFILTER"};
    runFilter(*b, g);
    EXPECT_FALSE(b->filterSet());
    EXPECT_EQ(ctl(*b, 102)->caption(), "&Filter (F3)");
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp1", "x"), "neu");
    EXPECT_EQ(ini->getString("STDBROWSER", "FilterExp10", ""), "t9");
    FilterAnswer h{"", "CANCELBUTTON"};
    runFilter(*b, h);
    ASSERT_EQ(h.offered.size(), 11u);  // the preset and the ten texts
    EXPECT_EQ(h.offered[1], "neu");
    EXPECT_EQ(h.offered.back(), "t9");
}

TEST_F(StdBrowserTest, TextShapesAndClearFilterKeepsTheRecord) {
    EXPECT_EQ(filterTextCase("Haus"), "haus");
    EXPECT_EQ(filterTextCase("{AKTIV}"), "{AKTIV}");
    EXPECT_EQ(filterTextCase("Aktiv [{AKTIV}]"), "Aktiv [{AKTIV}]");
    EXPECT_EQ(filterTextCase("ÄRGER"), "ärger");
    EXPECT_EQ(presetExpression("x [y]"), "y");
    EXPECT_EQ(presetExpression("plain"), "plain");
    EXPECT_EQ(filterHistoryWith({"a", "B ", "c"}, "b"), (std::vector<std::string>{"b", "a", "c"}));

    auto b = open();
    b->setFilter("mu", true);
    server->goTop();
    EXPECT_EQ(trimmedName(), "Mulden");
    server->skip(1);
    EXPECT_EQ(trimmedName(), "Muster");
    b->clearFilter();
    EXPECT_EQ(trimmedName(), "Muster");
    EXPECT_EQ(b->filterText(), "");
    // At the end of the table before: the first record.
    b->setFilter("mu", true);
    server->goBottom();
    server->skip(1);
    ASSERT_TRUE(server->eof());
    b->clearFilter();
    EXPECT_EQ(trimmedName(), "Abbruch");
}

TEST_F(StdBrowserTest, Screenshots) {
    grid::setBrowserPaperBackground(QColor(255, 255, 128));
    auto b = open();
    b->widget()->resize(740, 420);
    b->surface()->resize(720, 360);
    runPostedEvents();
    b->resizeWindow();
    b->setFilter("m", true);
    server->goTop();
    runPostedEvents();
    EXPECT_EQ(b->browser()->grid()->rowBackgrounds().size(), 2u);
    EXPECT_TRUE(b->browser()->grid()->viewLogicAsCheckBox());
    EXPECT_EQ(b->control(105)->widget()->width(),
              b->canvasArea().extent.width - gui::adjustScreenPixel(10));
    EXPECT_FALSE(gui::test::saveScreenshot(b->widget(), "browse-list").empty());
    grid::setBrowserPaperBackground(std::nullopt);

    auto d = gui::makeWindow<StdBrowserFilterDialog>(
        b.get(), "maurer", true, std::vector<std::string>{"System [{SYSTEM}]", "maurer"});
    // Shown modeless, only to take its picture.
    if (auto* q = qobject_cast<QDialog*>(d->widget()->window())) q->setModal(false);
    d->widget()->window()->show();
    runPostedEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "browse-filter-dialog").empty());
    d->widget()->hide();
}

// The filter dialog with the shipped Italian table: a picture to look at for German left, and
// no text cut off.
TEST_F(StdBrowserTest, TheFilterDialogInItalian) {
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    auto b = open();
    auto d = gui::makeWindow<StdBrowserFilterDialog>(b.get(), "maurer", true,
                                                     std::vector<std::string>{"maurer"});
    if (auto* q = qobject_cast<QDialog*>(d->widget()->window())) q->setModal(false);
    d->widget()->window()->show();
    runPostedEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "italian_browse_filter_dialog").empty());
    std::string clipped;
    for (const std::string& c : kb::test::clippedTexts(d->widget())) clipped += "\n  " + c;
    EXPECT_EQ(clipped, "");
    d->widget()->hide();
}

}  // namespace
}  // namespace kb::browse
