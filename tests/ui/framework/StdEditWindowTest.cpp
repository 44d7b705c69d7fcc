/*
 * Runs a standard edit window against a real two-record DBF file in a temporary directory. The
 * fixture seeds the file, opens it through a BufferServer shared by the windows, and creates an
 * owner and a caller that record what they are told. Tests position the server, open a window,
 * type into its controls and press OK or Cancel. They then compare three places: the control's
 * text, the server's buffer and the file as a freshly opened server reads it. A child process
 * supplies the competing record lock.
 */
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "data/BufferServer.h"
#include "platform/gui/FrameSwitches.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/framework/StdEditWindow.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;
using Placement = gui::DataWindow::Placement;

// The owner: records the change notices its BROADCASTMESSAGE gets.
class BroadcastOwner : public gui::Window {
    KB_OBJECT(BroadcastOwner)
  public:
    void broadcastMessage(const Value& sender, const Value& table, const Value& recNo) {
        notices.push_back(
            {sender.asObject().get(), table.asSymbol(), static_cast<int>(recNo.asNumber())});
    }
    struct Notice {
        // Not owned: the tests use it only to compare identity with the window that sent the
        // notice.
        core::Object* sender;
        Symbol table;
        int recNo;
    };
    std::vector<Notice> notices;
};
KB_DEFINE_CLASS(BroadcastOwner, gui::Window, KB_METHOD(BroadcastOwner, broadcastMessage))

// The caller: its callback method counts the saves.
class CallerWindow : public gui::Window {
    KB_OBJECT(CallerWindow)
  public:
    void saved(const Value& server) {
        ++saves;
        last = server.asObject().get();
    }
    int saves = 0;
    core::Object* last = nullptr;
};
// Registering the method lets the window call it by name; open() passes that name as "SAVED".
KB_DEFINE_CLASS(CallerWindow, gui::Window, KB_METHOD(CallerWindow, saved))

class PersonAdd : public StdEditWindow {
    // The body is the same as PersonEdit's and open() passes both the same arguments, yet
    // appended() is expected true here and false there. The class itself therefore selects add or
    // edit mode.
    KB_OBJECT(PersonAdd)
  public:
    using StdEditWindow::StdEditWindow;
};
KB_DEFINE_CLASS(PersonAdd, StdEditWindow)

class PersonEdit : public StdEditWindow {
    KB_OBJECT(PersonEdit)
  public:
    using StdEditWindow::StdEditWindow;
};
KB_DEFINE_CLASS(PersonEdit, StdEditWindow)

// A table of two people on a record buffer, as the program's edit windows use it.
class StdEditWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        path = tmp.file("PERSON.DBF");
        ASSERT_TRUE(
            dbserver::DbServer::create(path, Value::array({Value::array({"NAME", "C", 20, 0}),
                                                           Value::array({"CITY", "C", 10, 0})})));
        {
            // The inner scope closes the seeding server before the BufferServer opens the same
            // file.
            dbserver::DbServer seed(path);
            for (const char* name : {"HUBER", "PICHLER"}) {
                ASSERT_TRUE(seed.append());
                // HUBER becomes record 1 and PICHLER record 2, numbers the tests rely on. CITY is
                // left blank, which the empty-field test needs.
                seed.fieldPut(Value("NAME"), Value(name));
                ASSERT_TRUE(seed.commit());
                seed.unlock();
            }
        }
        server = std::make_shared<data::BufferServer>(Value(path));
        ASSERT_TRUE(server->used());
        owner = std::make_shared<BroadcastOwner>();
        owner->create();
        caller = std::make_shared<CallerWindow>();
        caller->create();
    }
    template <class W>
    std::shared_ptr<W> open() {
        // The window works on the server's current record, so a test that depends on a certain
        // record moves the server before calling open(). The owner receives the broadcasts, the
        // caller the callback.
        auto w = std::make_shared<W>(owner.get(), testTemplate("FWSTDEDIT"), server,
                                     Placement::ModelessDialog, Value(caller));
        w->create();
        w->setCallbackMethod("SAVED");
        w->show();
        return w;
    }
    // The user types into the control (which has the focus; moving it on writes the edit).
    static void type(gui::Window& w, const char* field, const char* text) {
        gui::Control* c = w.control(Symbol(field));
        c->setFocus();
        // Lets pending focus events run before the text is replaced.
        QApplication::processEvents();
        c->setTextValue(text);
        // The text was set by code, so the flag is set by hand to make it count as a user's edit.
        c->setModified(true);
    }
    // The name of a record as the file holds it.
    std::string nameInFile(uint32_t recNo) {
        // A separate server sees only what has been written to the file, not edits still held in
        // the fixture's buffer.
        dbserver::DbServer other(path, true, true);
        other.goTo(recNo);
        std::string s = other.fieldGet(Value("NAME")).asString();
        // Character fields come back padded to their width: "NEU" in the 20-wide NAME has 17
        // trailing blanks to cut. For an all-blank field the search gives npos, npos + 1 wraps to
        // 0, and the result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    uint32_t recordsInFile() {
        dbserver::DbServer other(path, true, true);
        return other.recCount();
    }
    // Declared first, so destroyed last: the server member is released before the directory is
    // removed.
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::string path;
    std::shared_ptr<data::BufferServer> server;
    std::shared_ptr<BroadcastOwner> owner;
    std::shared_ptr<CallerWindow> caller;
};

TEST_F(StdEditWindowTest, AnAddWindowAppendsAndOkWithoutClosingSavesAsAppendThenEdit) {
    server->goBottom();
    auto w = open<PersonAdd>();
    EXPECT_TRUE(w->appended());
    // The record the server stood on before the append, here the last of two.
    EXPECT_EQ(w->savedRecNo(), 2u);
    type(*w, "NAME", "NEU");
    EXPECT_TRUE(w->okButton(Value(false)));
    EXPECT_EQ(recordsInFile(), 3u);
    EXPECT_EQ(nameInFile(3), "NEU");
    // The first save ends the append state, so the next OK must update record 3 instead of adding
    // a fourth.
    EXPECT_FALSE(w->appended());
    EXPECT_FALSE(w->isHidden());
    ASSERT_EQ(owner->notices.size(), 1u);
    EXPECT_EQ(owner->notices[0].sender, w.get());
    EXPECT_EQ(owner->notices[0].table, server->nameSym());
    EXPECT_EQ(owner->notices[0].recNo, 3);
    EXPECT_EQ(caller->saves, 1);
    EXPECT_EQ(caller->last, server.get());

    // The second OK saves the same record as an edited one and closes.
    type(*w, "NAME", "NEUER");
    EXPECT_TRUE(w->okButton());
    EXPECT_EQ(recordsInFile(), 3u);
    EXPECT_EQ(nameInFile(3), "NEUER");
    ASSERT_EQ(owner->notices.size(), 2u);
    EXPECT_EQ(owner->notices[1].recNo, 3);
    EXPECT_EQ(caller->saves, 2);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(rec->boxes.empty());
}

// A list hides itself while its editor is open: OK and Cancel bring it back.
TEST_F(StdEditWindowTest, OkAndCancelBringTheHiddenCallerBack) {
    caller->show();
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto w = open<PersonEdit>();
        // Hidden again in each round, because the round before has brought the caller back.
        caller->hide();
        type(*w, "NAME", "WIEDER");
        if (ok) {
            EXPECT_TRUE(w->okButton());
        } else {
            w->cancelButton();
        }
        EXPECT_TRUE(w->isHidden());
        EXPECT_FALSE(caller->isHidden());
    }
}

TEST_F(StdEditWindowTest, CancelReturnsToTheSavedRecordOrDropsTheEdits) {
    server->goTop();
    auto add = open<PersonAdd>();
    type(*add, "NAME", "VERWORFEN");
    add->cancelButton();
    EXPECT_TRUE(add->cancelled());
    EXPECT_TRUE(add->checkStatus());
    // Cancel leaves the appended record and returns to record 1, where goTop() had put the server;
    // the file still has two records.
    EXPECT_EQ(server->recNo(), 1u);
    EXPECT_EQ(recordsInFile(), 2u);

    auto edit = open<PersonEdit>();
    EXPECT_FALSE(edit->appended());
    // Nothing was appended, so there is no earlier record to return to and the value stays 0.
    EXPECT_EQ(edit->savedRecNo(), 0u);
    type(*edit, "NAME", "VERWORFEN");
    // Moves the typed text from the control into the server's buffer. Without this step, finding
    // HUBER after Cancel would not prove that buffered edits are dropped.
    edit->updateCurrentControl();
    ASSERT_EQ(server->fieldGet(Value("NAME")).asString().substr(0, 9), "VERWORFEN");
    edit->cancelButton();
    EXPECT_EQ(server->recNo(), 1u);
    std::string name = server->fieldGet(Value("NAME")).asString();
    EXPECT_EQ(name.substr(0, 5), "HUBER");
    EXPECT_EQ(nameInFile(1), "HUBER");
    EXPECT_TRUE(owner->notices.empty());

    // Without a server nothing is appended.
    auto none = std::make_shared<PersonAdd>(owner.get(), testTemplate("FWSTDEDIT"), nullptr,
                                            Placement::ModelessDialog);
    none->create();
    EXPECT_FALSE(none->appended());
    none->cancelButton();
}

TEST_F(StdEditWindowTest, ARecordLockedByAnotherProcessIsNotWrittenAndTheWindowStaysOpen) {
    // The pipes order the two processes: 'L' reports that the lock is held, and the child then
    // keeps it until 'Q' arrives.
    kb::test::Pipe locked, release;
    kb::test::Child holder([&] {
        dbserver::DbServer other(path);
        other.goTo(1);
        if (!other.lockCurrentRecord()) return 1;
        locked.send('L');
        release.receive();
        other.unlock();
        return 0;
    });
    // OK must not be pressed before the lock exists, or the save could succeed.
    ASSERT_EQ(locked.receive(), 'L');

    server->goTop();
    auto w = open<PersonEdit>();
    type(*w, "NAME", "GEAENDERT");
    EXPECT_FALSE(w->okButton());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_NE(rec->boxes[0].text.find("konnte nicht gespeichert werden"), std::string::npos);
    EXPECT_EQ(rec->boxes[0].owner.get(), w.get());
    EXPECT_FALSE(w->isHidden());
    // A failed save keeps the typed text in the control, leaves the file alone and notifies
    // neither owner nor caller, so the user can simply try again.
    EXPECT_EQ(w->control(Symbol("NAME"))->textValue(), "GEAENDERT");
    EXPECT_EQ(nameInFile(1), "HUBER");
    EXPECT_TRUE(owner->notices.empty());
    EXPECT_EQ(caller->saves, 0);

    // Once the other process lets go, the same edits are saved.
    release.send('Q');
    // Waiting for the child's exit ensures the lock is gone before the retry; code 0 means it had
    // obtained the lock.
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_TRUE(w->okButton());
    EXPECT_EQ(nameInFile(1), "GEAENDERT");
    // One notice in total, from the successful retry.
    EXPECT_EQ(owner->notices.size(), 1u);
}

TEST_F(StdEditWindowTest, CheckFieldsNotEmptyReportsTheFirstEmptyControl) {
    server->goTop();
    auto w = open<PersonEdit>();
    gui::Control* name = w->control(Symbol("NAME"));
    gui::Control* city = w->control(Symbol("CITY"));
    // The second entry, "Ort", is the name the message shows in parentheses.
    city->setHyperLabel({"CITY", "Ort", "", ""});
    // NAME holds HUBER and passes, so CITY, second in the list, is the first empty control and
    // gets the pending focus.
    EXPECT_FALSE(w->checkFieldsNotEmpty({name, city}));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Dieses Feld darf nicht leer sein! (Ort)");
    EXPECT_EQ(w->pendingFocus(), city);
    type(*w, "CITY", "Linz");
    EXPECT_TRUE(w->checkFieldsNotEmpty({name, city}));
    EXPECT_TRUE(w->autoLayout().isNil());
    w->cancelButton();
}

}  // namespace
}  // namespace kb::ui::test
