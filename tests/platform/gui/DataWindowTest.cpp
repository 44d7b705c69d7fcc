/*
 * Checks how a data window ties its controls to a record server, in both directions. The fake
 * server keeps records, one edit buffer and a notification for each change; the window registers
 * as its client, shows the buffer and writes edits back after the field check. The tests change
 * one side and look at the other, and count clients to see that windows let go. Dates are typed in
 * a format that the fixture sets globally and puts back afterwards. The last test opens the same
 * window class as a dialog, an MDI child and a tab page.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <map>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/TabControl.h"
#include "support/RecordingServices.h"

namespace kb::gui {
namespace {

using dbserver::BindableServer;
using dbserver::FieldInfo;

// An in-memory table with a record buffer: fieldPut changes the buffer, commit copies it to
// the table; the field check refuses an empty NAME and a negative SALARY.
class FakeServer : public BindableServer {
    KB_OBJECT(FakeServer)
  public:
    struct Field {
        core::Symbol name;
        FieldInfo info;
    };
    std::vector<Field> fields;
    std::vector<std::map<core::Symbol, core::Value>> records;
    std::map<core::Symbol, core::Value> buffer;
    size_t recno = 0;
    int commits = 0;
    std::vector<int> notified;

    // The field list covers a type for each kind of control in the dialog. The second record has
    // an empty date, a zero and an empty note, so moving to it shows how blank values look.
    FakeServer() {
        fields = {{"NAME", {'C', 20, 0, "@!", "Name", "Name der Person"}},
                  {"CITY", {'C', 2, 0, "", "Ort", ""}},
                  {"SINCE", {'D', 8, 0, "", "Seit", ""}},
                  {"ACTIVE", {'L', 1, 0, "", "Aktiv", ""}},
                  {"SALARY", {'N', 10, 2, "", "Lohn", ""}},
                  {"NOTES", {'M', 10, 0, "", "Notizen", ""}}};
        records.push_back({{"NAME", core::Value("HUBER               ")},
                           {"CITY", core::Value("BZ")},
                           {"SINCE", core::Value(core::Date::fromYmd(2020, 3, 1))},
                           {"ACTIVE", core::Value(true)},
                           {"SALARY", core::Value::number(1250.5, 10, 2)},
                           {"NOTES", core::Value("erste Zeile\r\nzweite Zeile")}});
        records.push_back({{"NAME", core::Value("PICHLER             ")},
                           {"CITY", core::Value("ME")},
                           {"SINCE", core::Value(core::Date())},
                           {"ACTIVE", core::Value(false)},
                           {"SALARY", core::Value::number(0, 10, 2)},
                           {"NOTES", core::Value("")}});
        buffer = records[0];
    }
    static core::Symbol sym(const core::Value& field) {
        return field.isSymbol() ? field.asSymbol() : core::Symbol(field.asString());
    }
    int fCount() const override { return static_cast<int>(fields.size()); }
    // Positions count from 1, and one outside the range gives the empty symbol.
    core::Symbol fieldSym(int pos) const override {
        return pos >= 1 && pos <= fCount() ? fields[static_cast<size_t>(pos - 1)].name
                                           : core::Symbol();
    }
    FieldInfo fieldInfo(const core::Value& field) const override {
        for (const auto& f : fields)
            if (f.name == sym(field)) return f.info;
        return {};
    }
    // The map's index operator adds a default value for a name it does not hold, so asking for an
    // unknown field never fails but leaves an entry in the buffer.
    core::Value fieldGet(const core::Value& field) override { return buffer[sym(field)]; }
    core::Value fieldPut(const core::Value& field, const core::Value& v) override {
        buffer[sym(field)] = v;
        // The notification comes after the buffer has changed, because a client that reads the
        // field in its handler must find the new value. The value is not checked here; that is the
        // job of fieldValidate.
        notify(kFieldChange, core::Value(sym(field)));
        return v;
    }
    // An empty text means the value is accepted, any other text is the message for the user.
    std::string fieldValidate(const core::Value& field, const core::Value& v) override {
        const core::Symbol name = sym(field);
        if (name == core::Symbol("NAME") && v.empty()) return "Der Name muß angegeben werden!";
        if (name == core::Symbol("SALARY") && v.asNumber() < 0)
            return "Der Lohn darf nicht negativ sein!";
        return {};
    }
    bool commit() override {
        records[recno] = buffer;
        ++commits;
        notify(kCompletion);
        return true;
    }
    // The order matters. Clients hear of the move while the buffer still holds the old record, so
    // pending edits land there. The buffer is then replaced without a commit, and only afterwards
    // are clients told to show the new record. n counts from 0 and must be below the number of
    // records.
    void goTo(size_t n) {
        notify(kIntentToMove);
        recno = n;
        buffer = records[n];
        notify(kRecordChange);
    }
    void close() { notify(kClose); }
};
KB_DEFINE_CLASS(FakeServer, BindableServer)

const DialogTemplate& personTemplate() {
    // Loaded on first use and kept for later windows. The dialog file has to be in the test
    // folder, and its ids 101 to 106 are the ones the tests ask for.
    static DialogTemplate t = *DialogTemplate::loadFile(test::dialogFolder() + "/PERSONEDIT.dlg");
    return t;
}

class PersonEdit : public DataWindow {
    KB_OBJECT(PersonEdit)
  public:
    PersonEdit(Window* owner, std::shared_ptr<BindableServer> server,
               Placement p = Placement::ModelessDialog)
        : DataWindow(owner, personTemplate(), std::move(server), p) {}
    // Keeps the result of commit() so that a test can tell a refused save from a successful one
    // after the button's command has run.
    void okButton() { committed = commit(); }
    bool committed = false;

  protected:
    void postInit() override {
        // The record holds a short code and the combo box shows the town, so "BZ" appears as
        // "Bozen". Without these pairs the box could not turn one into the other.
        controlAs<ComboBox>(102)->fillUsing(
            {{"Bozen", core::Value("BZ")}, {"Meran", core::Value("ME")}});
    }
};
KB_DEFINE_CLASS(PersonEdit, DataWindow, KB_METHOD(PersonEdit, okButton))

class DataWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The date format belongs to the whole runtime, so it is set before a window shows a date
        // and put back in TearDown, where later tests expect slashes.
        core::runtime().dateFormat = "DD.MM.YYYY";
        server = std::make_shared<FakeServer>();
    }
    void TearDown() override { core::runtime().dateFormat = "DD/MM/YYYY"; }
    SingleLineEdit* edit(PersonEdit& w, int id) { return w.controlAs<SingleLineEdit>(id); }
    std::shared_ptr<FakeServer> server;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(DataWindowTest, ShowsTheCurrentRecordInTheLinkedControls) {
    auto w = makeWindow<PersonEdit>(nullptr, server);
    EXPECT_EQ(server->clientCount(), 1u);
    EXPECT_EQ(edit(*w, 101)->fieldSym(), core::Symbol("NAME"));
    EXPECT_EQ(edit(*w, 101)->textValue(), "HUBER");  // padding dropped
    EXPECT_EQ(edit(*w, 101)->hyperLabel().description, "Name der Person");
    EXPECT_EQ(w->controlAs<ComboBox>(102)->textValue(), "Bozen");
    EXPECT_EQ(edit(*w, 103)->textValue(), "01.03.2020");
    EXPECT_TRUE(w->controlAs<CheckBox>(104)->checked());
    // The number is shown with the field's two decimals and a decimal comma.
    EXPECT_EQ(edit(*w, 105)->textValue(), "1250,50");
    EXPECT_EQ(w->controlAs<MultiLineEdit>(106)->textValue(), "erste Zeile\r\nzweite Zeile");
    EXPECT_TRUE(w->control(1)->fieldSym().empty());  // no such field
    w->show();
    QApplication::processEvents();
    std::string path = test::saveScreenshot(w->widget(), "gui-data-window");
    EXPECT_FALSE(QPixmap(QString::fromStdString(path)).isNull());
    w->hide();
}

TEST_F(DataWindowTest, EditsGoIntoTheBufferTypedAndValidated) {
    auto w = makeWindow<PersonEdit>(nullptr, server);
    w->show();
    // Typing into NAME: the picture "@!" upper-cases; written when the edit loses the focus.
    QLineEdit* name = edit(*w, 101)->lineEdit();
    name->selectAll();
    test::typeText(name, "Gruber");
    EXPECT_EQ(edit(*w, 101)->textValue(), "GRUBER");
    // While the user types, only the control changes. The buffer keeps the old name until the edit
    // loses the focus.
    EXPECT_EQ(server->buffer["NAME"].asString(), "HUBER               ");
    test::loseFocus(name);
    EXPECT_EQ(server->buffer["NAME"].asString(), "GRUBER");
    EXPECT_TRUE(w->recordChanged());

    // Typed values: date and number from their texts.
    edit(*w, 103)->setTextValue("15.07.2024");
    // Setting a text from code is followed by this mark so that the window treats it as an edit by
    // the user and writes it back.
    edit(*w, 103)->setModified(true);
    edit(*w, 105)->setTextValue("1.999,25");
    edit(*w, 105)->setModified(true);
    EXPECT_TRUE(w->performValidations());
    EXPECT_EQ(server->buffer["SINCE"].asDate(), core::Date::fromYmd(2024, 7, 15));
    // The point groups thousands and the comma is the decimal sign, so "1.999,25" becomes 1999.25.
    EXPECT_DOUBLE_EQ(server->buffer["SALARY"].asNumber(), 1999.25);

    // Check box and combo box write at once.
    w->controlAs<CheckBox>(104)->widget()->setFocus();
    static_cast<QCheckBox*>(w->control(104)->widget())->click();
    EXPECT_FALSE(server->buffer["ACTIVE"].asLogical());
    QComboBox* city = w->controlAs<ComboBox>(102)->combo();
    city->setCurrentIndex(1);
    // Qt sends activated only when the user picks an entry, not when the index is set from code,
    // so the test sends it itself.
    emit city->activated(1);
    EXPECT_EQ(server->buffer["CITY"].asString(), "ME");

    // A value the field check refuses stays in the control, the buffer keeps the old one, and
    // the diagnostic is shown.
    edit(*w, 101)->setFocus();
    name->setText("");
    edit(*w, 101)->setModified(true);
    // Losing the focus starts the write, and the field check refuses the empty name before it
    // reaches the buffer.
    test::loseFocus(name);
    EXPECT_EQ(server->buffer["NAME"].asString(), "GRUBER");
    EXPECT_EQ(w->lastDiagnostic(), "Der Name muß angegeben werden!");
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Der Name muß angegeben werden!");
    EXPECT_EQ(rec->boxes[0].icon, core::BoxIcon::Stop);
    // The edit stays marked as modified, so the next commit checks it again instead of passing
    // over it.
    EXPECT_TRUE(edit(*w, 101)->modified());

    // Commit refuses while a field fails, then succeeds.
    w->send("OKBUTTON");
    EXPECT_FALSE(w->committed);
    EXPECT_EQ(server->commits, 0);
    name->setText("Gruber Anna");
    edit(*w, 101)->setModified(true);
    w->send("OKBUTTON");
    EXPECT_TRUE(w->committed);
    EXPECT_EQ(server->commits, 1);
    // The text was set directly instead of typed, so the picture did not raise it to capitals as
    // it did with "GRUBER".
    EXPECT_EQ(server->records[0]["NAME"].asString(), "Gruber Anna");
    EXPECT_FALSE(w->recordChanged());
    w->hide();
}

TEST_F(DataWindowTest, FollowsTheServersNotifications) {
    auto w = makeWindow<PersonEdit>(nullptr, server);
    // A field changed by someone else.
    server->fieldPut("NAME", core::Value("MAIR"));
    EXPECT_EQ(edit(*w, 101)->textValue(), "MAIR");
    // Moving: a pending edit is saved first (intent to move), then the new record is shown.
    edit(*w, 105)->setTextValue("99");
    edit(*w, 105)->setModified(true);
    edit(*w, 105)->setFocus();
    server->goTo(1);
    // The pending 99 can have reached the buffer at most. goTo replaces the buffer without a
    // commit, so the stored record still holds 1250.5.
    EXPECT_DOUBLE_EQ(server->records[0]["SALARY"].asNumber(), 1250.5) << "not committed";
    EXPECT_EQ(edit(*w, 101)->textValue(), "PICHLER");
    EXPECT_EQ(edit(*w, 103)->textValue(), "");
    EXPECT_EQ(w->controlAs<ComboBox>(102)->textValue(), "Meran");
    // The server closes: the window lets go.
    server->close();
    // Closing unties everything: the window has no server, the server has no client and the edit
    // no longer names a field.
    EXPECT_EQ(w->server(), nullptr);
    EXPECT_TRUE(server->clientCount() == 0);
    EXPECT_TRUE(edit(*w, 101)->fieldSym().empty());
    // Binding again.
    w->use(server);
    EXPECT_EQ(server->clientCount(), 1u);
    // Destroying the window must also remove it from the server's clients, or later notifications
    // would go to an object that is gone.
    w.reset();
    EXPECT_TRUE(server->clientCount() == 0);
}

TEST_F(DataWindowTest, AWindowWhoseWidgetsAreGoneIgnoresTheServerUntilItCloses) {
    auto w = makeWindow<PersonEdit>(nullptr, server);
    delete w->widget();  // as when the window holding it as a page went
    ASSERT_EQ(w->widget(), nullptr);
    // Both calls notify a window that has no controls left to update. It must get through them and
    // stay registered, since only the server's close ends the tie.
    server->fieldPut("NAME", core::Value("MAIR"));
    server->goTo(1);
    EXPECT_EQ(server->clientCount(), 1u);
    server->close();
    EXPECT_EQ(w->server(), nullptr);
}

TEST_F(DataWindowTest, ModalDataDialogAndMdiChildAndTabPages) {
    // As a modal dialog.
    auto dlg = makeWindow<PersonEdit>(nullptr, server, DataWindow::Placement::Dialog);
    {
        // The hook runs where the dialog would wait for the user, so show() returns once it is
        // done. Return pressed in the first edit triggers the default button, which commits.
        test::ScopedModalHook hook([&](ModalRequest&) {
            test::pressKey(dlg->control(101)->widget(), VK_RETURN, Qt::NoModifier,
                           "\r");  // default button
            dlg->endDialog(IDOK);
            return IDOK;
        });
        dlg->show();
    }
    EXPECT_TRUE(dlg->committed);
    EXPECT_EQ(dlg->result(), IDOK);

    // As an MDI child.
    auto shell = makeWindow<ShellWindow>();
    auto child = makeWindow<PersonEdit>(shell.get(), server, DataWindow::Placement::Automatic);
    // With a shell as its owner, automatic placement turns the window into an MDI child.
    EXPECT_EQ(child->placement(), DataWindow::Placement::Child);
    child->show();
    EXPECT_EQ(shell->childWindows().size(), 1u);
    EXPECT_EQ(child->controlAs<SingleLineEdit>(101)->textValue(), "HUBER");

    // As tab pages, made on first selection.
    DialogTemplate outer = *DialogTemplate::parse(
        "DIALOG OUTER 0 0 260 160\nCONTROL 50 TABCONTROL 5 5 250 150 WS_TABSTOP \"\" TABS\n");
    auto host =
        makeWindow<DataWindow>(nullptr, outer, server, DataWindow::Placement::ModelessDialog);
    auto* tabs = host->controlAs<TabControl>(50);
    int made = 0;
    for (const char* name : {"PAGE1", "PAGE2", "PAGE3"})
        tabs->appendTab(name, name, [&, this](Window* owner) {
            // Counts how often a page is really built, which shows that a page waits for its tab
            // to be selected.
            ++made;
            return std::make_shared<PersonEdit>(owner, server, DataWindow::Placement::Page);
        });
    EXPECT_EQ(made, 1);  // the first tab is selected, so its page exists
    EXPECT_FALSE(tabs->pageCreated("PAGE2"));
    EXPECT_TRUE(tabs->selectTab("PAGE2"));
    EXPECT_EQ(made, 2);
    auto* page = dynamic_cast<PersonEdit*>(tabs->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->placement(), DataWindow::Placement::Page);
    EXPECT_EQ(page->owner(), host.get());
    EXPECT_EQ(page->controlAs<SingleLineEdit>(101)->textValue(), "HUBER");
    tabs->disableTab("PAGE2");
    // Disabling the selected tab has to move the selection elsewhere, here to the first tab.
    EXPECT_EQ(tabs->selectedTab(), core::Symbol("PAGE1"));
    // Going back from PAGE1 wraps round to PAGE3, which is selected for the first time and so gets
    // its page built.
    tabs->selectPreviousTab();  // wraps, skipping the disabled tab
    EXPECT_EQ(tabs->selectedTab(), core::Symbol("PAGE3"));
    tabs->selectNextTab();
    EXPECT_EQ(tabs->selectedTab(), core::Symbol("PAGE1"));
    EXPECT_FALSE(tabs->selectTab("PAGE2"));
    EXPECT_EQ(tabs->page("NOPE"), nullptr);
    auto created = tabs->createdPages();
    ASSERT_EQ(created.size(), 3u);  // PAGE3 was made when it was selected
    EXPECT_EQ(created[1].symbol, core::Symbol("PAGE2"));
    // Positions count from 1, while the Qt tab bar used for the tips below counts from 0.
    EXPECT_EQ(created[1].position, 2);
    tabs->addTipText("PAGE1", "Erste Seite");
    EXPECT_EQ(tabs->tabs()->tabToolTip(0), QStringLiteral("Erste Seite"));
    tabs->removeTipText("PAGE1");
    EXPECT_TRUE(tabs->tabs()->tabToolTip(0).isEmpty());
    tabs->focusPage();
    // The focus goes to a control inside the page, here the name edit, and not to the tab bar.
    EXPECT_EQ(tabs->currentPage()->currentControl(), tabs->currentPage()->control(101));
    size_t clients = server->clientCount();
    EXPECT_TRUE(tabs->deleteTab("PAGE2"));
    EXPECT_FALSE(tabs->deleteTab("PAGE2"));
    // Each page that was built is a client of the server, so deleting one tab with its page lowers
    // the count by exactly one. A second delete finds nothing and returns false.
    EXPECT_EQ(server->clientCount(), clients - 1) << "the page went with its tab";
    // The tabs behind a deleted one move up, so PAGE3 goes from position 3 to 2.
    EXPECT_EQ(tabs->tabIndex("PAGE3"), 2);
    EXPECT_TRUE(tabs->deleteAllTabs());
    EXPECT_EQ(tabs->tabCount(), 0);
}

}  // namespace
}  // namespace kb::gui
