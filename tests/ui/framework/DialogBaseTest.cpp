/*
 * Drives the framework's dialogs as a user or a caller would, through key presses, messages sent
 * by name and direct calls, then checks the controls, the ini file, the tables or the recorded
 * calls. Each window is built from a template after registerStandIns has run. Modal requests are
 * answered by a ScopedModalHook, whose callback runs while the dialog waits. The ini and record
 * fixtures keep their files in a temporary directory and prepare fields or controls before the
 * dialog reads them.
 */
#include <filesystem>
#include <tuple>

#include <QApplication>
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/Error.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "ui/framework/GeneralDataDialogWindow.h"
#include "ui/framework/QzDataDialog.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;
using gui::Control;

// A dialog with OKBUTTON that counts, and a CANCELBUTTON of its own that leaves it open.
class OwnCancelDialog : public GeneralDialogWindow {
    KB_OBJECT(OwnCancelDialog)
  public:
    using GeneralDialogWindow::GeneralDialogWindow;
    void okButton() { ++oks; }
    // Counts the call and does not end the dialog, so after Escape the window stays visible and
    // its result stays 0.
    void cancelButton() override { ++cancels; }
    int oks = 0, cancels = 0;
};
KB_DEFINE_CLASS(OwnCancelDialog, GeneralDialogWindow, KB_METHOD(OwnCancelDialog, okButton),
                KB_METHOD(OwnCancelDialog, cancelButton))

// The proxy of a proxy dialog: records what reaches it.
class ProxyStandIn : public core::Object {
    KB_OBJECT(ProxyStandIn)
  public:
    void okButton() { calls.push_back("OK"); }
    void cancelButton() { calls.push_back("CANCEL"); }
    // An event arrives as an array whose first element is the symbol naming its kind. That name is
    // what gets recorded, so one key stroke leaves KEYDOWN and then KEYUP.
    void dispatch(const Value& event) { calls.push_back(event.asArray()->at(0).asSymbol().name()); }
    void editFocusChange(const Value& control, bool gained) {
        // The value must hold a Control: the cast gives null for another object, and the next line
        // dereferences the result.
        auto c = std::dynamic_pointer_cast<Control>(control.asObject());
        calls.push_back((gained ? "GOT " : "LOST ") + c->nameSym().name());
    }
    // Entries stand in order of arrival. The test clears the list between its phases so that each
    // comparison covers one phase.
    std::vector<std::string> calls;
};
KB_DEFINE_CLASS(ProxyStandIn, core::Object, KB_METHOD(ProxyStandIn, okButton),
                KB_METHOD(ProxyStandIn, cancelButton), KB_METHOD(ProxyStandIn, dispatch),
                KB_METHOD(ProxyStandIn, editFocusChange))

template <class D = GeneralDialogWindow>
std::shared_ptr<D> modeless() {
    registerStandIns();
    // The false makes the dialog modeless, so show returns and the test can go on pressing keys.
    // The Escape test leaves it out and needs a modal hook.
    auto d = std::make_shared<D>(nullptr, testTemplate("FWDIALOG"), false);
    d->create();
    d->show();
    // Lets the queued show and focus events run, so that the caller gets a dialog in its settled
    // state.
    QApplication::processEvents();
    return d;
}

// Gives a borrowed pointer to a control that belongs to the window. Tests must hold the dialog in
// its shared pointer for as long as they use it.
Control* ctl(const gui::Window& w, const char* name) {
    return w.control(Symbol(name));
}

// Covers both ways Escape can go: the default ending of a modal dialog with result 2, and a class
// whose own cancelButton keeps the window open.
TEST(DialogBase, EscEndsWithTwoUnlessTheClassDecidesItself) {
    registerStandIns();
    auto d = std::make_shared<GeneralDialogWindow>(nullptr, testTemplate("FWDIALOG"));
    // The callback runs inside the show call below. It returns 0, yet the result is 2, so the
    // value comes from the Escape handling and not from the hook.
    ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.window, d.get());
        gui::test::pressKey(ctl(*d, "TEXT")->widget(), gui::VK_ESCAPE);
        return 0;
    });
    d->show();
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_TRUE(d->send("SETKEY").asArray()->empty());  // released by ENDDIALOG

    auto own = modeless<OwnCancelDialog>();
    gui::test::pressKey(ctl(*own, "TEXT")->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(own->cancels, 1);
    EXPECT_TRUE(own->widget()->isVisible());
    EXPECT_EQ(own->result(), 0);
}

// The key table depends on the class: the plain dialog holds one key, and F12 has an effect only
// where an okButton exists.
TEST(DialogBase, F12OnlyWithAnOkButtonAndPrintScreenPrintsTheDialog) {
    auto plain = modeless();
    ASSERT_EQ(plain->send("SETKEY").asArray()->size(), 1u);  // PrintScreen only
    gui::test::pressKey(ctl(*plain, "TEXT")->widget(), gui::VK_F12);
    EXPECT_TRUE(plain->widget()->isVisible());

    auto own = modeless<OwnCancelDialog>();
    gui::test::pressKey(ctl(*own, "TEXT")->widget(), gui::VK_F12);
    EXPECT_EQ(own->oks, 1);

    kb::test::TempDir dir;
    std::string pdf = dir.file("dialog.pdf");
    // Stands in for the user in the print setup. Sending the output to a PDF in the temporary
    // directory makes the test independent of an installed printer.
    ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.kind, "PRINTSETUP");
        QPrinter* p = static_cast<QPrintDialog*>(r.dialog)->printer();
        // The dialog has chosen landscape before the setup opens, so the callback checks it before
        // changing anything.
        EXPECT_EQ(p->pageLayout().orientation(), QPageLayout::Landscape);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf));
        // Accepted lets the printing go ahead once the hook has returned.
        return int(QDialog::Accepted);
    });
    gui::test::pressKey(ctl(*own, "COUNT")->widget(), gui::VK_SNAPSHOT);
    EXPECT_EQ(hook.calls, 1);
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(pdf, ec), 100u);
}

// The focus request is queued, not carried out at once. Hiding the dialog first shows that the
// queued request is still consumed when the events are processed.
TEST(DialogBase, DelayedFocusIsHandledEvenWhileHidden) {
    auto d = modeless();
    d->hide();
    d->send("SETFOCUSDELAYED", {Value(ctl(*d, "COUNT")->shared_from_this())});
    QApplication::processEvents();
    // No control may be left waiting. With nothing pending, CHECKFOCUSCONTROL then answers false.
    EXPECT_EQ(d->pendingFocus(), nullptr);
    EXPECT_FALSE(d->send("CHECKFOCUSCONTROL").asLogical());
}

TEST(DialogBase, BalloonsOnceAndOffForGood) {
    auto d = modeless();
    // The third text of the hyper label is what appears as the tool tip; the caption before it is
    // not shown there.
    ctl(*d, "TEXT")->setHyperLabel({Symbol("TEXT"), "Bezeichnung", "Die Bezeichnung", ""});
    EXPECT_EQ(ctl(*d, "TEXT")->widget()->toolTip().toStdString(), "Die Bezeichnung");
    d->disableBalloons();
    EXPECT_EQ(ctl(*d, "TEXT")->widget()->toolTip().toStdString(), "");
    EXPECT_FALSE(d->toolTipsEnabled());
    // Switching off is final for this dialog: the later request to enable balloons leaves
    // toolTipsEnabled false.
    d->send("ENABLEBALLOONS");
    EXPECT_FALSE(d->toolTipsEnabled());
    EXPECT_EQ(d->send("TOOLTIPTEXT").asString(), "Einstellungen");
    EXPECT_EQ(d->getControls().size(), 6u);
}

TEST(DialogBase, AColumnClickSortsOnlyAListViewWithOrderColumn) {
    registerStandIns();
    gui::DialogTemplate t = testTemplate("FWDIALOG");
    // The class name has to be changed before makeWindow, since the controls are created from the
    // template at that point.
    for (auto& item : t.items)
        if (item.name == Symbol("ITEMS")) item.className = Symbol("ENHLISTVIEW");
    auto d = gui::makeWindow<GeneralDialogWindow>(nullptr, t, false);
    auto* lv = dynamic_cast<EnhListViewStandIn*>(ctl(*d, "ITEMS"));
    ASSERT_TRUE(lv);
    d->send("LISTVIEWCOLUMNCLICK", {Value(lv->shared_from_this()), Value(Symbol("ORT"))});
    EXPECT_EQ(lv->ordered, std::vector<Symbol>{Symbol("ORT")});
    // The same handler with a text control is ignored, so the list keeps the single entry from the
    // first click.
    d->listViewColumnClick(Value(ctl(*d, "TEXT")->shared_from_this()), Symbol("ORT"));
    EXPECT_EQ(lv->ordered.size(), 1u);
}

// Holds a modeless dialog with one control for each kind of value, and an ini file to save to and
// restore from. The control pointers are borrowed from the dialog.
class IniRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        d = modeless();
        text = dynamic_cast<gui::SingleLineEdit*>(ctl(*d, "TEXT"));
        count = dynamic_cast<gui::SingleLineEdit*>(ctl(*d, "COUNT"));
        day = dynamic_cast<gui::SingleLineEdit*>(ctl(*d, "DAY"));
        flag = dynamic_cast<gui::CheckBox*>(ctl(*d, "FLAG"));
        // Gives the two edits their numeric and date types before a test fills them, so that their
        // values can be read back as a number and a date.
        count->setFieldType('N', 5);
        day->setFieldType('D', 8);
        ini = std::make_shared<files::IniFileSpec>(dir.file("user.ini"));
    }
    void fill(const char* t, int n, core::Date dt, bool f) {
        text->setValue(Value(t));
        count->setValue(Value(n));
        day->setValue(Value(dt));
        flag->setValue(Value(f));
    }
    // Falls back to the sentinel when the key is missing, which lets a test tell a key that was
    // not written from one written with an empty text.
    std::string stored(const char* key) { return ini->getString("Dialog", key, Value("?$?")); }
    // Declared first and therefore destroyed last, so the directory outlives the ini object that
    // works in it.
    kb::test::TempDir dir;
    std::shared_ptr<GeneralDialogWindow> d;
    std::shared_ptr<files::IniFileSpec> ini;
    gui::SingleLineEdit *text = nullptr, *count = nullptr, *day = nullptr;
    gui::CheckBox* flag = nullptr;
};

TEST_F(IniRoundTrip, EmptyValuesAreSkippedUnlessAskedAndNoButtonIsWritten) {
    // Each control holds the empty value of its type: no text, zero, an empty date and an
    // unchecked box.
    fill("", 0, core::Date(), false);
    d->saveControlValuesToIni(*ini, "Dialog");
    EXPECT_TRUE(ini->getSection("Dialog").empty());
    // The third argument asks for empty values too. The same four controls now write keys: an
    // empty text for TEXT and 0 for the other three.
    d->send("SAVECONTROLVALUESTOINI", {Value(ini), Value("Dialog"), Value(true)});
    EXPECT_EQ(stored("TEXT"), "");
    EXPECT_EQ(stored("COUNT"), "0");
    EXPECT_EQ(stored("DAY"), "0");
    EXPECT_EQ(stored("FLAG"), "0");
    // The sentinel comes back, so the button has no key even when empty values are requested.
    EXPECT_EQ(stored("OKBUTTON"), "?$?");

    const core::Date stichtag = core::Date::fromYmd(2026, 3, 1);
    fill("Wert ", 12, stichtag, true);
    d->saveControlValuesToIni(*ini, "Dialog");
    // Overwrites each control with something else, so that the checks below can pass only through
    // the restore.
    fill("anders", 1, core::Date(), false);
    d->send("RESTORECONTROLVALUESFROMINI", {Value(ini), Value("Dialog")});
    EXPECT_EQ(text->value().asString(), "Wert");  // the trailing blank is lost
    EXPECT_EQ(count->value().asNumber(), 12);
    EXPECT_EQ(day->value().asDate(), stichtag);
    EXPECT_TRUE(flag->checked());
}

TEST_F(IniRoundTrip, TheSentinelRestoresNothingAndAnEmptyKeyRestoresEmpty) {
    ini->writeString("Dialog", "TEXT", "?$?");
    // These values must survive the restore, because neither the sentinel nor a missing key may
    // touch a control.
    fill("bleibt", 7, core::Date::fromYmd(2026, 1, 2), true);
    d->restoreControlValuesFromIni(*ini, "Dialog");  // TEXT "?$?", the others missing
    EXPECT_EQ(text->value().asString(), "bleibt");
    EXPECT_EQ(count->value().asNumber(), 7);
    EXPECT_TRUE(flag->checked());

    // A key that exists but is empty counts as a stored value, unlike a missing one, and resets
    // its control to the empty value of its type.
    for (const char* key : {"TEXT", "COUNT", "DAY", "FLAG"}) ini->writeString("Dialog", key, "");
    d->restoreControlValuesFromIni(*ini, "Dialog");
    EXPECT_EQ(text->value().asString(), "");
    EXPECT_EQ(count->value().asNumber(), 0);
    EXPECT_TRUE(day->value().asDate().empty());
    EXPECT_FALSE(flag->checked());
}

TEST(ProxyDialog, HandsOkCancelFocusAndEventsToItsProxy) {
    auto d = modeless<ProxyDialogWindow>();
    auto proxy = std::make_shared<ProxyStandIn>();
    // With an argument the message sets the proxy; without one, as on the next line, it answers
    // the current proxy.
    d->send("PROXY", {Value(proxy)});
    EXPECT_EQ(d->send("PROXY").asObject(), proxy);
    gui::test::pressKey(ctl(*d, "TEXT")->widget(), gui::VK_F12);
    gui::test::pressKey(ctl(*d, "TEXT")->widget(), gui::VK_ESCAPE);
    // Dispatch is still off here, so the key strokes themselves are not in the list, just the two
    // button calls they led to.
    EXPECT_EQ(proxy->calls, (std::vector<std::string>{"OK", "CANCEL"}));
    EXPECT_TRUE(d->widget()->isVisible());  // the proxy did not end it

    proxy->calls.clear();
    // Without an argument the message answers the current state, which starts as false. The call
    // with true answers the new state.
    EXPECT_FALSE(d->send("ENABLEDISPATCH").asLogical());
    EXPECT_TRUE(d->enableDispatch(Value(true)));
    gui::test::pressKey(ctl(*d, "TEXT")->widget(), gui::VK_F2);
    EXPECT_EQ(proxy->calls, (std::vector<std::string>{"KEYDOWN", "KEYUP"}));

    proxy->calls.clear();
    // Focus changes reach the proxy through editFocusChange as their own call. The flag true is
    // recorded as GOT, followed by the control's name.
    d->editFocusChange(*ctl(*d, "DAY"), true);
    EXPECT_EQ(proxy->calls, std::vector<std::string>{"GOT DAY"});
}

TEST(DialogBase, ScreenshotOfADialog) {
    auto d = modeless();
    ctl(*d, "TEXT")->setValue(Value("Baustelle Bozen Süd"));
    ctl(*d, "FLAG")->setValue(Value(true));
    // Processes the pending paint events before the picture is taken, so that it shows the values
    // just set.
    QApplication::processEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "framework_dialog").empty());
}

// A server whose CITY refuses every value with a run-time error.
class RefusingServer : public dbserver::DbServer {
    KB_OBJECT(RefusingServer)
  public:
    using dbserver::DbServer::DbServer;
    Value fieldPut(const Value& field, const Value& value) override {
        // Compares positions instead of spellings, so CITY is refused however the caller names it,
        // as long as fieldPos resolves it to the same field. The other fields take the normal
        // path.
        if (fieldPos(field) != fieldPos(Value("CITY"))) return DbServer::fieldPut(field, value);
        core::Error e;
        e.genCode = core::kGenArg;
        e.description = "refused";
        core::raiseError(e);
        return {};
    }
};
KB_DEFINE_CLASS(RefusingServer, dbserver::DbServer)

class RecordDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        using kb::test::row;
        // Both tables get the same structure, so one template fits either server and a test can
        // switch between them.
        for (const char* name : {"A.DBF", "B.DBF"}) {
            ASSERT_TRUE(dbserver::DbServer::create(
                dir.file(name), kb::test::structureOf({row("NAME", "C", 30), row("CITY", "C", 20),
                                                       row("DAY", "D", 8), row("NOTES", "M", 10),
                                                       row("COUNT", "N", 5)})));
        }
        first = std::make_shared<RefusingServer>(dir.file("A.DBF"));
        second = std::make_shared<dbserver::DbServer>(dir.file("B.DBF"));
        EXPECT_TRUE(first->append());
        // The blanks around the texts let the tests see whether a dialog trims what it shows.
        first->fieldPut(Value("NAME"), Value("  Wort  "));
        first->fieldPut(Value("NOTES"), Value(" Notiz "));
        EXPECT_TRUE(second->append());
        second->fieldPut(Value("NAME"), Value("Zweiter"));
        // Two controls named NAME: the first in window order is bound.
        t = testTemplate("FWDIALOG");
        // The twin is a copy of the edit with id 101. It differs in its id 150 and comes later in
        // window order, so it must stay unbound.
        t.items.push_back(t.items[1]);
        t.items.back().id = 150;
        t.items.back().name = Symbol("NAME");
        t.items[1].name = Symbol("NAME");
        t.items[3].name = Symbol("CITY");
        // Adds a multi-line edit for the memo field NOTES; the other controls come from the base
        // template.
        t.items.push_back({});
        t.items.back().id = 151;
        t.items.back().className = Symbol("MULTILINEEDIT");
        t.items.back().name = Symbol("NOTES");
        t.items.back().style = gui::WS_TABSTOP;
        t.items.back().cx = 50;
        t.items.back().cy = 20;
    }
    kb::test::TempDir dir;
    std::shared_ptr<RefusingServer> first;
    std::shared_ptr<dbserver::DbServer> second;
    gui::DialogTemplate t;
};

TEST_F(RecordDialog, BindsTheFirstControlOfANameTrimsAndKeepsTheFirstServer) {
    // The server given at creation is the one the controls are bound to, and server keeps
    // answering it throughout the test.
    auto d = gui::makeWindow<GeneralDataDialogWindow>(nullptr, t, first, false);
    EXPECT_EQ(d->server(), first.get());
    auto* name = dynamic_cast<gui::SingleLineEdit*>(d->control(101));
    auto* twin = dynamic_cast<gui::SingleLineEdit*>(d->control(150));
    auto* day = dynamic_cast<gui::SingleLineEdit*>(d->control(103));
    auto* notes = dynamic_cast<gui::MultiLineEdit*>(d->control(151));
    EXPECT_EQ(name->value().asString(), "Wort");
    EXPECT_EQ(twin->value().asString(), "");
    // The limit follows the width of the character field, 30 for NAME. The memo's declared length
    // of 10 is not taken over, so its limit stays 0.
    EXPECT_EQ(name->textLimit(), 30);
    EXPECT_EQ(notes->textLimit(), 0);
    EXPECT_EQ(notes->textValue(), "Notiz");
    EXPECT_EQ(day->overwrite(), 2);

    // USE with another server refills the controls from its record but leaves the bound server
    // unchanged.
    EXPECT_TRUE(d->send("USE", {Value(second)}).asLogical());
    EXPECT_EQ(d->server(), first.get());
    EXPECT_EQ(name->value().asString(), "Zweiter");
    EXPECT_TRUE(d->fillValues(first));
    EXPECT_EQ(name->value().asString(), "Wort");
}

TEST_F(RecordDialog, SaveDataPutsTrimmedTextsAndAnswersFalseWhenAFieldRefuses) {
    kb::test::ScopedRecordingServices rec;
    auto d = gui::makeWindow<GeneralDataDialogWindow>(nullptr, t, first, false);
    d->control(101)->setValue(Value("  neu  "));
    // The twin's text must not reach the table: NAME holds the text of control 101 afterwards.
    d->control(150)->setValue(Value("Zwilling"));
    d->control(102)->setValue(Value("Bozen"));  // CITY refuses
    d->control(151)->setValue(Value(" neue Notiz "));
    // One refused field makes the answer false but does not stop the save: NAME and NOTES are
    // stored all the same. The refusal goes to the debug lines and opens no box.
    EXPECT_FALSE(d->send("SAVEDATA", {Value(first)}).asLogical());
    // The text is stored without its outer blanks, and the C field pads it to 30 characters, hence
    // the blank after neu.
    EXPECT_EQ(first->fieldGet(Value("NAME")).asString().substr(0, 4), "neu ");
    EXPECT_EQ(first->fieldGet(Value("NOTES")).asString(), "neue Notiz");
    EXPECT_EQ(rec->debugLines, std::vector<std::string>{"Error at fieldput for field CITY"});
    EXPECT_TRUE(rec->boxes.empty());

    d->control(102)->setValue(Value(""));
    // Changes the template for the dialog created next; the first one has already been built from
    // it.
    t.items[3].name = Symbol("OTHER");  // no control for CITY: every field is put
    auto clean = gui::makeWindow<GeneralDataDialogWindow>(nullptr, t, second, false);
    clean->control(101)->setValue(Value(" x "));
    EXPECT_TRUE(clean->saveData(second));
    EXPECT_EQ(second->fieldGet(Value("NAME")).asString().substr(0, 2), "x ");
}

TEST_F(RecordDialog, QzDataDialogBindsOnlyTheServerItIsCreatedWith) {
    // A label and a list view named like fields are never bound.
    for (auto [id, kind, field] :
         {std::tuple{160, "FIXEDTEXT", "COUNT"}, std::tuple{161, "LISTVIEW", "DAY"}}) {
        t.items.push_back({});
        t.items.back().id = id;
        t.items.back().className = Symbol(kind);
        t.items.back().name = Symbol(field);
        t.items.back().text = "Etikett";
        t.items.back().cx = 40;
        t.items.back().cy = 10;
    }
    // Written before the dialog exists: if the label named COUNT were bound, it would show 7
    // instead of its own text.
    first->fieldPut(Value("COUNT"), Value(7));
    auto d = gui::makeWindow<QzDataDialog>(nullptr, t, first, false);
    EXPECT_EQ(d->control(160)->caption(), "Etikett");
    EXPECT_EQ(d->boundServer().get(), first.get());
    EXPECT_EQ(d->control(101)->value().asString(), "Wort");
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(d->control(101))->textLimit(), 30);
    EXPECT_EQ(dynamic_cast<gui::MultiLineEdit*>(d->control(151))->textLimit(), 0);
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(d->control(103))->overwrite(), 2);
    // The controls show the second table's record, while boundServer still answers the server
    // given at creation.
    EXPECT_TRUE(d->send("USE", {Value(second)}).asLogical());
    EXPECT_EQ(d->control(101)->value().asString(), "Zweiter");
    EXPECT_EQ(d->boundServer().get(), first.get());

    // Without a server it is a plain dialog: a later USE fills but binds nothing.
    auto plain = gui::makeWindow<QzDataDialog>(nullptr, t, nullptr, false);
    EXPECT_EQ(plain->boundServer(), nullptr);
    EXPECT_EQ(plain->control(101)->value().asString(), "");
    EXPECT_TRUE(plain->use(second));
    EXPECT_EQ(plain->boundServer(), nullptr);
    // Saving with no bound server has nothing to put and answers true.
    EXPECT_TRUE(plain->saveData());
}

TEST_F(RecordDialog, QzDataDialogSavesValuesAsTheControlsHoldThemAndNamesARefusingField) {
    kb::test::ScopedRecordingServices rec;
    auto d = gui::makeWindow<QzDataDialog>(nullptr, t, first, false);
    // The leading blanks are kept here, whereas GeneralDataDialogWindow trims them. With the
    // padding of the C field the first six characters are two blanks, neu and one blank.
    d->control(101)->setValue(Value("  neu"));
    d->control(102)->setValue(Value("Bozen"));  // CITY refuses
    d->control(151)->setValue(Value("neue Notiz"));
    // Answers true although CITY refuses its value. The refusal appears as one message box naming
    // the field, and NOTES is still stored.
    EXPECT_TRUE(d->send("SAVEDATA").asLogical());
    EXPECT_EQ(first->fieldGet(Value("NAME")).asString().substr(0, 6), "  neu ");
    EXPECT_EQ(first->fieldGet(Value("NOTES")).asString(), "neue Notiz");
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Fehler bei Feld #CITY");
}

}  // namespace
}  // namespace kb::ui::test
