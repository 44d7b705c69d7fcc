// The document windows offscreen on a fresh data folder: the edit, new and copy windows, the
// owner document list, adding dropped files and the two plan dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "RecordLockHolder.h"
#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "documents/ClsAddDokumente.h"
#include "documents/DocumentRegistration.h"
#include "documents/DokumentEdit.h"
#include "documents/DokumenteLV.h"
#include "documents/PlanDocumentDialogs.h"
#include "files/IniFileSpec.h"
#include "platform/gui/Controls.h"
#include "platform/os/Process.h"
#include "resources/Resources.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/SpecialControl.h"
#include "ui/dialogs/AskDialog.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::documents {

// A list that counts its refills, registered with the edit windows.
class RefillCounter : public core::Object {
    KB_OBJECT(RefillCounter)
  public:
    // Called by name by the windows under test; the count shows how often a list was told to
    // refill.
    bool fillData() {
        ++fills;
        return true;
    }
    int fills = 0;
};
KB_DEFINE_CLASS(RefillCounter, core::Object, KB_METHOD(RefillCounter, fillData))

// The window that received a drop: it answers its documents list.
class DropTarget : public gui::Window {
    KB_OBJECT(DropTarget)
  public:
    using gui::Window::Window;
    // The windows ask the drop target for its list through this method, so a test can read the
    // refills from grid.
    core::Value getDokumenteGrid() { return core::Value(grid); }
    std::shared_ptr<RefillCounter> grid = std::make_shared<RefillCounter>();
};
KB_DEFINE_CLASS(DropTarget, gui::Window, KB_METHOD(DropTarget, getDokumenteGrid))

namespace {

using core::Symbol;
using core::Value;

class DocumentWindowsTest : public ::testing::Test {
  protected:
    // The class registrations and dialog templates must be in place before a window is created.
    // What the recording services logged up to then is turned into test failures, so a broken
    // template shows up here and not in a later test.
    void SetUp() override {
        data::registerDataClasses();
        ui::registerControlClasses();
        ui::registerDialogClasses();
        browse::registerBrowseClasses();
        registerDocumentClasses();
        ASSERT_GT(resources::registerDialogTemplates(), 0);
        for (const auto& line : rec->debugLines) ADD_FAILURE() << line;
        docs = data::openTable<data::Dokument>(false);
        ASSERT_TRUE(docs->used());
        // A file that really exists, since the edit windows refuse a path without one.
        file = files.put("Plan.pdf", "%PDF");
        // Person 1 gives links of kind PS to owner 1 a real record to resolve to.
        addPerson(1, "Huber Anton");
    }
    void TearDown() override {
        if (docs->used()) docs->close();
    }
    void addPerson(double nr, const std::string& name) {
        dbserver::DbServer t(folder.file("PERSONEN.DBF"));
        EXPECT_TRUE(t.append());
        t.fieldPut(Value("PERSONENNR"), Value(nr));
        t.fieldPut(Value("PNAME"), Value(name));
        EXPECT_TRUE(t.commit());
        t.close();
    }
    double addDoc(const std::string& path, double firm = 0, const char* flag = "PERSONEN") {
        EXPECT_TRUE(docs->append());
        docs->fieldPut(Value("DOKPFAD"), Value(path));
        docs->fieldPut(Value("DOKBESCHR"), Value("Doku " + fileNameFromPath(path)));
        docs->fieldPut(Value("FIRMENNR"), Value(firm));
        // Passing nullptr for the flag leaves the document allowed for no kind of owner.
        if (flag) docs->fieldPut(Value(flag), Value(true));
        EXPECT_TRUE(docs->commit());
        docs->unlock();
        return docs->fieldGet(Value("DOKNR")).asNumber();
    }
    void link(const char* kind, double owner, double docNr) {
        data::DokuLink l;
        appendLink(l, kind, owner, docNr);
        l.close();
    }
    uint32_t docCount() {
        // Counts through a fresh handle, so the result shows what reached the file and not what
        // the shared handle docs holds. Deleted rows are included.
        data::Dokument d;
        const uint32_t n = d.recCount();
        d.close();
        return n;
    }
    int linkCount() {
        data::DokuLink l;
        const int n = static_cast<int>(l.recCount());
        l.close();
        return n;
    }
    // Opens a window on the shared docs handle, so an edit window shows the record docs stands on:
    // place it first. The events are processed so that the starting focus has settled before a
    // test looks at it.
    template <class W>
    std::shared_ptr<W> open() {
        auto w = std::make_shared<W>(nullptr, docs);
        w->create();
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Compares the widget that has the application's focus with the one behind the named control;
    // a missing control or widget gives false.
    static bool focused(gui::Window& w, const char* name) {
        QApplication::processEvents();
        gui::Control* c = w.control(Symbol(name));
        return c && c->widget() && QApplication::focusWidget() == c->widget();
    }
    // Imitates typing. The focus moves first, so the field left behind gets its focus-out
    // handling, and the modified flag is set by hand because the text is put in by program and not
    // by key strokes.
    static void type(gui::Window& w, const char* field, const std::string& text) {
        gui::Control* c = w.control(Symbol(field));
        ASSERT_NE(c, nullptr) << field;
        c->setFocus();
        QApplication::processEvents();
        c->setTextValue(text);
        c->setModified(true);
    }

    // The folder is the first member and so the last destroyed, after docs and the recording
    // services. Message boxes land in rec->boxes, and their replies are scripted with rec->answer
    // before the step that asks.
    data::test::DataFolder folder{
        {"DOKUMENT", "DOKULINK", "NUMMERN", "PERSONEN", "POS", "FIRMA", "FIRMKAT"}};
    kb::test::TempDir files;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<data::Dokument> docs;
    std::string file;
};

TEST_F(DocumentWindowsTest, NewDocumentGetsItsNumberAndItsQueuedLinksCarryIt) {
    addDoc(file);  // number 1 is taken
    auto w = open<DokumentAdd>();
    EXPECT_EQ(w->caption(), "Dokument anlegen");
    ASSERT_NE(w->control(130), nullptr);
    ASSERT_NE(w->control(Symbol("DOKULINKLV")), nullptr);
    gui::test::saveScreenshot(w->widget(), "documents_edit_new");
    EXPECT_TRUE(focused(*w, "DOKPFAD")) << "a new document starts at its file";
    type(*w, "DOKPFAD", file);
    type(*w, "DOKBESCHR", "Plan der Baustelle");
    // Clicked through its Qt widget, so the button's signals fire as they do for a user.
    auto* box = qobject_cast<QAbstractButton*>(w->control(Symbol("GEFSTOFF"))->widget());
    ASSERT_NE(box, nullptr);
    box->click();
    // The answer is the length of the queue. The document has no number yet, so nothing is written
    // to the link table until the save.
    EXPECT_EQ(w->setLink(Value("PS"), Value(1)), 1);
    EXPECT_EQ(w->setLink(Value("PO"), Value(4)), 2);
    auto notified = std::make_shared<RefillCounter>();
    auto grid = std::make_shared<RefillCounter>();
    w->setNotify(Value(notified));
    EXPECT_EQ(w->setDokumenteGrid(Value(grid)), 1);
    ASSERT_TRUE(w->okButton());
    ASSERT_TRUE(rec->boxes.empty()) << rec->boxes[0].text;
    const double nr = docs->fieldGet(Value("DOKNR")).asNumber();
    // The document added at the start has number 1, so the counter gives 2 here.
    EXPECT_EQ(nr, 2);
    EXPECT_TRUE(docs->fieldGet(Value("GEFSTOFF")).asLogical());
    data::DokuLink l;
    ASSERT_EQ(l.recCount(), 2u);
    for (uint32_t r = 1; r <= 2; ++r) {
        l.goTo(r);
        EXPECT_EQ(l.fieldGet(Value("DOKNR")).asNumber(), nr);
    }
    l.close();
    // One save tells both lists, the one to notify and the owner's document list, and each of them
    // once.
    EXPECT_EQ(notified->fills, 1);
    EXPECT_EQ(grid->fills, 1);
}

TEST_F(DocumentWindowsTest, ValidationMessagesSaveNothing) {
    auto w = open<DokumentAdd>();
    struct Case {
        std::string path, text, message;
        const char* focus;
    };
    // The same window stays open for the three cases, because a refused save must not close it.
    // The checks run in this order: a path is given, the file exists, the description is filled.
    // The focus goes to the field at fault.
    const Case cases[] = {
        {"", "x", "Ein Dateiname muß angegeben werden!", "DOKPFAD"},
        {files.file("fehlt.pdf"), "x", "Die Datei muß vorhanden sein!", "DOKPFAD"},
        {file, "", "Das Feld muss eingegeben werden!", "DOKBESCHR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        type(*w, "DOKPFAD", c.path);
        type(*w, "DOKBESCHR", c.text);
        rec->boxes.clear();
        EXPECT_FALSE(w->okButton());
        ASSERT_EQ(rec->boxes.size(), 1u);
        EXPECT_EQ(rec->boxes[0].text, c.message);
        EXPECT_TRUE(focused(*w, c.focus));
    }
    // After the cancel the table must have no row at all, so the refused saves left nothing
    // behind.
    w->cancelButton();
    docs->goTop();
    EXPECT_TRUE(docs->eof());
}

TEST_F(DocumentWindowsTest, EditListsUsedByAndCopyHasANewNumberAndNoLinks) {
    addPerson(2, "Moser Berta");
    const double d = addDoc(file);
    link("PS", 1, d);
    link("PS", 2, d);
    link("XX", 1, d);
    link("PS", 9, d);  // a deleted owner
    docs->goTop();
    auto w = open<DokumentEdit>();
    EXPECT_EQ(w->caption(), "Dokument ändern");
    auto* lv = w->controlAs<ui::EnhListView>(130);
    ASSERT_NE(lv, nullptr);
    // Of four links two are listed: kind XX is unknown, and person 9 has no record.
    EXPECT_EQ(lv->itemCount(), 2);
    EXPECT_EQ(lv->getText(1, Symbol("ART")), "Mitarbeiter");
    gui::test::saveScreenshot(w->widget(), "documents_edit");
    EXPECT_TRUE(focused(*w, "OKBUTTON")) << "a registered document is confirmed with Enter";
    w->cancelButton();

    // The copy starts from the current record, so docs is put back on the original first.
    docs->goTop();
    auto c = open<DokumentDuplicate>();
    ASSERT_TRUE(c->okButton());
    EXPECT_EQ(docs->recCount(), 2u);
    docs->goTo(2);
    // The copy takes over path and flags but gets the next number. The four links stay with the
    // original, so the link count does not change.
    EXPECT_EQ(docs->fieldGet(Value("DOKNR")).asNumber(), d + 1);
    EXPECT_EQ(core::allTrim(docs->fieldGet(Value("DOKPFAD")).asString()), file);
    EXPECT_TRUE(docs->fieldGet(Value("PERSONEN")).asLogical());
    EXPECT_EQ(linkCount(), 4);
}

TEST_F(DocumentWindowsTest, TheCategoryShowsItsDescriptionInTheProgramLanguage) {
    {
        dbserver::DbServer k(folder.file("FIRMKAT.DBF"));
        EXPECT_TRUE(k.append());
        k.fieldPut(Value("FIRMKAT"), Value("EL"));
        k.fieldPut(Value("BESCHRD"), Value("Elektriker"));
        k.fieldPut(Value("BESCHRI"), Value("Elettricista"));
        EXPECT_TRUE(k.commit());
        k.close();
    }
    addDoc(file);
    docs->goTo(1);
    // addDoc released its lock, so the row is locked again before the category is written.
    EXPECT_TRUE(docs->lockCurrentRecord());
    docs->fieldPut(Value("FIRMKAT"), Value("EL"));
    EXPECT_TRUE(docs->commit());
    docs->unlock();
    auto w = open<DokumentEdit>();
    // Control 105 shows text looked up from FIRMKAT and is disabled: BESCHRD for the default
    // language, BESCHRI once the language is "I".
    EXPECT_EQ(w->control(105)->textValue(), "Elektriker");
    EXPECT_FALSE(w->control(105)->isEnabled());
    w->cancelButton();
    // The application state is shared by the tests of this process, so the old language is put
    // back at the end.
    const std::string old = appstate::appState().cLanguage;
    appstate::appState().cLanguage = "I";
    auto i = open<DokumentEdit>();
    EXPECT_EQ(i->control(105)->textValue(), "Elettricista");
    i->cancelButton();
    appstate::appState().cLanguage = old;
}

// The contractor's name stands beside a stored document's firm number as the window opens,
// before the number's edit ever had the focus.
TEST_F(DocumentWindowsTest, AStoredFirmNumberShowsTheFirmsName) {
    auto& state = appstate::appState();
    const auto firms = state.aFirmaArray;
    // Pairs of name and number. Firm number 2 of the document has to find the second pair, "Zwei
    // KG"; the former array is restored below because the state is global.
    state.aFirmaArray = appstate::ChoiceArray{{"Bau Eins GmbH", Value(1)}, {"Zwei KG", Value(2)}};
    addDoc(file, 2);
    docs->goTo(1);
    auto w = open<DokumentEdit>();
    EXPECT_EQ(w->control(101)->textValue(), "2");
    EXPECT_EQ(w->control(102)->textValue(), "Zwei KG");
    w->cancelButton();
    state.aFirmaArray = firms;
}

TEST_F(DocumentWindowsTest, CancelInTheNewWindowLeavesTheTableOnItsRecord) {
    addDoc(file);
    addDoc(file);
    docs->goTo(1);
    auto w = open<DokumentAdd>();
    type(*w, "DOKPFAD", file);
    type(*w, "DOKBESCHR", "verworfen");
    w->setLink(Value("PS"), Value(1));
    w->cancelButton();
    // The cancelled window must undo its own positioning too: docs is on record 1 again, there is
    // no third row, and the queued link was dropped.
    EXPECT_EQ(docs->recNo(), 1u);
    EXPECT_EQ(docs->recCount(), 2u);
    EXPECT_EQ(linkCount(), 0);
}

TEST_F(DocumentWindowsTest, ALockHeldElsewhereRefusesTheSave) {
    addDoc(file);
    // Record 1 is the document to be edited, so the save meets a lock held elsewhere.
    test::RecordLockHolder holder(folder.file("DOKUMENT.DBF"), 1);
    docs->goTo(1);
    auto w = open<DokumentEdit>();
    type(*w, "DOKBESCHR", "geändert");
    w->setLink(Value("PS"), Value(1));
    // A refused save keeps the window open with its entry and its queue. The link is not written
    // ahead of the document, otherwise the count would already be 1.
    EXPECT_FALSE(w->okButton());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Kann Satz nicht sperren!");
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(linkCount(), 0);
    holder.release();
    // The same window saves once the lock is gone, and the queued link is written a single time.
    EXPECT_TRUE(w->okButton());
    EXPECT_EQ(linkCount(), 1);
}

// Another workstation (a process of its own) deletes the document while its window is open
// here: "Ja" stores the entry as a new document with the next number, and the links chosen here
// carry that number; "Nein" drops the edit, closes the window and writes no link. The deleted
// record stays as the other workstation left it.
TEST_F(DocumentWindowsTest, ADocumentDeletedElsewhereIsStoredAnewOrDropped) {
    for (const int reply : {core::kReplyYes, core::kReplyNo}) {
        SCOPED_TRACE(reply);
        rec->boxes.clear();
        const double nr = addDoc(file);
        // Noted while docs still stands on the new row, since the other process needs the record
        // number and a later step may move the table.
        const uint32_t record = docs->recNo();
        auto w = open<DokumentEdit>();
        // Runs in a child process with its own handle, which locks, deletes and commits the
        // record. The exit code tells whether that worked, and waiting for it makes sure the
        // deletion is on disk before the save here.
        kb::test::Child other([&] {
            dbserver::DbServer s(folder.file("DOKUMENT.DBF"), true, false);
            if (!s.goTo(record) || !s.lockCurrentRecord()) return 1;
            EXPECT_TRUE(s.deleteRecord());
            const bool ok = s.commit();
            s.unlock();
            return ok ? 0 : 1;
        });
        ASSERT_EQ(other.wait(), 0);
        type(*w, "DOKBESCHR", "Lageplan Erdgeschoß mit Zufahrt über die Brennerstraße");
        w->setLink(Value("PS"), Value(1));
        // Both counts are taken after the other process is done. The deleted document still
        // counts, so a newly stored one must become record docs0 + 1.
        const int links = linkCount();
        const uint32_t docs0 = docCount();
        rec->answer(reply);
        // okButton answers true when the entry was stored and false when it was dropped, but the
        // window is hidden in both cases.
        EXPECT_EQ(w->okButton(), reply == core::kReplyYes);
        ASSERT_EQ(rec->boxes.size(), 1u);
        EXPECT_EQ(rec->boxes[0].caption, "Datensatz gelöscht");
        EXPECT_TRUE(w->isHidden());
        data::Dokument d;
        // Order 0 is the record order without an index, in which the deleted record can still be
        // reached by its number.
        d.setOrder(Value(0));
        d.goTo(record);
        EXPECT_TRUE(d.deleted());
        // Still the old description: the typed text must not land in the record the other
        // workstation deleted.
        EXPECT_EQ(core::allTrim(d.fieldGet(Value("DOKBESCHR")).asString()),
                  "Doku " + fileNameFromPath(file));
        if (reply == core::kReplyYes) {
            ASSERT_EQ(docCount(), docs0 + 1);
            d.goTo(docs0 + 1);
            EXPECT_FALSE(d.deleted());
            EXPECT_EQ(core::allTrim(d.fieldGet(Value("DOKBESCHR")).asString()),
                      "Lageplan Erdgeschoß mit Zufahrt über die Brennerstraße");
            const double anew = d.fieldGet(Value("DOKNR")).asNumber();
            // The entry gets a fresh number and not the one of the deleted document.
            EXPECT_GT(anew, nr);
            ASSERT_EQ(linkCount(), links + 1);
            data::DokuLink l;
            // New rows go to the end of the table, so the link chosen in this window is record
            // links + 1.
            l.goTo(static_cast<uint32_t>(links + 1));
            EXPECT_EQ(l.fieldGet(Value("DOKNR")).asNumber(), anew);
            l.close();
        } else {
            EXPECT_EQ(docCount(), docs0);
            EXPECT_EQ(linkCount(), links);
        }
        d.close();
    }
}

TEST_F(DocumentWindowsTest, BrowserDeletesWithTheLinksOrNothing) {
    const double d = addDoc(file);
    // Three owners use this document, while the next one has no links: the two get different
    // questions.
    for (double owner : {1, 2, 3}) link("PS", owner, d);
    const double alone = addDoc(files.put("a.pdf", "a"));
    auto b = std::make_shared<DokumentBrowser>(nullptr, docs);
    b->create();
    b->show();
    QApplication::processEvents();
    EXPECT_EQ(b->caption(), "Dokumente");
    gui::test::saveScreenshot(b->widget(), "documents_browser");
    EXPECT_TRUE(focused(*b, "SEARCH"));
    docs->setOrder(Value("DOKNR"));
    // The browser deletes the current row of the shared docs, so the document is sought by its
    // number key before the delete.
    docs->seek(Value(docNrKey(d)));
    rec->answer(core::kReplyNo);
    // A "no" is not a failure, so the answer is still true; false is kept for the lock that cannot
    // be had.
    EXPECT_TRUE(b->deleteRecord());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text,
              "Dokument wird an 3 Stellen verwendet - soll es wirklich gelöscht werden?");
    EXPECT_EQ(linkCount(), 3);
    {
        // Another workstation holds one link: nothing is deleted.
        test::RecordLockHolder holder(folder.file("DOKULINK.DBF"), 2);
        rec->answer(core::kReplyYes);
        EXPECT_FALSE(b->deleteRecord());
        EXPECT_EQ(rec->boxes.back().text, "Kann Satz nicht sperren!");
        holder.release();
    }
    EXPECT_EQ(linkCount(), 3);
    // The refused delete may have moved the table, so the document is sought again. That it is
    // found shows it was kept.
    docs->seek(Value(docNrKey(d)));
    ASSERT_FALSE(docs->eof());
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(b->deleteRecord());
    // No scripted reply is left over, so as many questions came up as replies were given.
    EXPECT_EQ(rec->unansweredScript(), 0u);
    docs->setOrder(Value("DOKNR"));
    EXPECT_FALSE(docs->seek(Value(docNrKey(d))));
    {
        data::DokuLink l;
        EXPECT_TRUE(linkRecords(l, d).empty());
        l.close();
    }
    // Without links: the list window's own question.
    ASSERT_TRUE(docs->seek(Value(docNrKey(alone))));
    // Remembered so that the check below proves a single further box for the document without
    // links.
    const size_t before = rec->boxes.size();
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(b->deleteRecord());
    ASSERT_EQ(rec->boxes.size(), before + 1);
    EXPECT_EQ(rec->boxes.back().text, "Soll dieser Satz wirklich gelöscht werden??");
    b->close();
}

// --- the owner document list

class OwnerListTest : public DocumentWindowsTest {
  protected:
    // The base class registers the classes and opens docs before the list is built on its page.
    // The list then belongs to person 1 of firm 3; tests change the owner through the same
    // setters.
    void SetUp() override {
        DocumentWindowsTest::SetUp();
        page = std::make_shared<DropTarget>(nullptr);
        page->create();
        lv = ui::makeControl<DokumenteLV>(page.get(), 100);
        lv->setArtLink(Value("PS"));
        lv->setFirmenNr(Value(3));
        lv->setDokLinkNr(Value(1));
    }
    void TearDown() override {
        // The list lets go of its tables before the base class closes docs.
        lv->cleanup();
        DocumentWindowsTest::TearDown();
    }
    // The question of the add button answered with button n (0: cancelled).
    static int answerAsk(gui::ModalRequest& r, int n) {
        // Runs from the modal hook in place of a user. Button 1 leads to the file dialog and
        // button 2 to the registered documents; the answer is the dialog's own result, as if it
        // had been closed by hand.
        auto* d = dynamic_cast<ui::AskDialog*>(r.window);
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        if (n == 1) d->button1();
        if (n == 2) d->button2();
        if (n == 0) d->cancelButton();
        return d->result();
    }
    std::shared_ptr<DropTarget> page;
    std::shared_ptr<DokumenteLV> lv;
};

TEST_F(OwnerListTest, RowsTextsAndTheReaders) {
    const double a = addDoc(file, 3);
    const double root = addDoc("C:\\Plan.pdf", 3);
    const double bare = addDoc("ohne.pdf", 3);
    link("PS", 1, a);
    link("PS", 1, root);
    link("PS", 1, bare);
    link("PS", 1, 77);  // no such document
    ASSERT_TRUE(lv->fillData());
    // Four links but three rows, since document 77 does not exist.
    ASSERT_EQ(lv->itemCount(), 3);
    EXPECT_EQ(lv->getText(1, Symbol("DOKNAME")), "Plan.pdf");
    EXPECT_EQ(lv->getText(1, Symbol("DOKPFAD")), files.str());
    EXPECT_EQ(lv->getText(2, Symbol("DOKPFAD")), "C:\\");
    EXPECT_EQ(lv->getText(3, Symbol("DOKNAME")), "ohne.pdf");
    EXPECT_EQ(lv->getText(3, Symbol("DOKPFAD")), "");
    EXPECT_EQ(lv->listedNumbers(), (std::vector<double>{a, root, bare}));
    // True means that the number may still be added: a is listed already, while 77 is not, in
    // spite of its link.
    EXPECT_FALSE(lv->checkDuplicateDokument(Value(a)));
    EXPECT_TRUE(lv->checkDuplicateDokument(Value(77)));
    const Value rows = lv->getDokumente();
    ASSERT_EQ(rows.asArray()->size(), 3u);
    const auto& first = *rows.asArray()->front().asArray();
    // Seven entries to a row, with the full path at index 4 and the document number at index 5.
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[4].asString(), file);
    EXPECT_EQ(first[5].asNumber(), a);
    const Value missing = lv->getMissing();
    // Plan.pdf in the test folder exists; the drive path and the bare name lead to no file here,
    // so root and bare are reported in list order.
    ASSERT_EQ(missing.asArray()->size(), 2u);
    EXPECT_EQ(missing.asArray()->at(0).asNumber(), root);
    // Person 2 has no links. The list is not refilled in between, so getMissing must follow the
    // new owner by itself.
    lv->setDokLinkNr(Value(2));
    EXPECT_TRUE(lv->getMissing().asArray()->empty());
}

TEST_F(OwnerListTest, AddingNeedsASavedOwnerAndAnAnswer) {
    // Number 0 stands for an owner that is not stored yet; a link to it would belong to nobody, so
    // the step is refused before any question.
    lv->setDokLinkNr(Value(0));
    EXPECT_FALSE(lv->neuesDokument(Value(page)));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text,
              "übergeordneter Satz ist noch nicht gespeichert - kann kein Dokument zuordnen");
    lv->setDokLinkNr(Value(1));
    // The cancelled question ends the step with false and without a link.
    kb::test::ScopedModalHook hook([](gui::ModalRequest& r) { return answerAsk(r, 0); });
    EXPECT_FALSE(lv->neuesDokument(Value(page)));
    EXPECT_EQ(linkCount(), 0);
}

TEST_F(OwnerListTest, NewFileRegistersOrReusesAndRemembersItsFolder) {
    // A settings file of the test's own, so the remembered folder starts out unknown. The former
    // one is restored at the end because the state is global.
    auto ini = std::make_shared<files::IniFileSpec>(files.file("user.ini"));
    auto old = appstate::appState().oAppIni;
    appstate::appState().oAppIni = ini;
    std::vector<std::string> starts;
    std::string choose = file;
    // Adding a file raises up to three modal windows, told apart here: the file dialog is recorded
    // and accepted, the edit window is left with 0, and the question is answered with button 1.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (r.kind == "OPENFILE") {
            auto* d = static_cast<QFileDialog*>(r.dialog);
            starts.push_back(d->directory().absolutePath().toStdString());
            d->selectFile(QString::fromStdString(choose));
            return static_cast<int>(QDialog::Accepted);
        }
        if (dynamic_cast<DokumentEdit*>(r.window)) return 0;
        return answerAsk(r, 1);
    });
    lv->fillData();
    lv->neuesDokument(Value(page));
    // A new row with the file name as description, the flag and the firm; one link.
    ASSERT_EQ(docCount(), 1u);
    docs->goTo(1);
    EXPECT_EQ(core::allTrim(docs->fieldGet(Value("DOKBESCHR")).asString()), "Plan.pdf");
    // The flag follows from the list's kind PS, and the firm from setFirmenNr(3) in SetUp.
    EXPECT_TRUE(docs->fieldGet(Value("PERSONEN")).asLogical());
    EXPECT_EQ(docs->fieldGet(Value("FIRMENNR")).asNumber(), 3);
    EXPECT_EQ(linkCount(), 1);
    EXPECT_EQ(lv->itemCount(), 1);
    EXPECT_EQ(ini->getString("Dokumente", "LastPath"), files.str());
    // Again, in other letters: the same document, already listed.
    choose = files.file("PLAN.PDF");
    // The second path differs only in case, so it must lead to record 1 again: neither a new
    // document nor a second link.
    lv->neuesDokument(Value(page));
    EXPECT_EQ(docCount(), 1u) << "the path key is upper case";
    EXPECT_EQ(linkCount(), 1);
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().text, "Dokument ist bereits vorhanden!");
    ASSERT_EQ(starts.size(), 2u);
    // The second file dialog starts in the folder of the first choice, as stored under LastPath.
    EXPECT_EQ(starts[1], files.str());
    appstate::appState().oAppIni = old;
}

TEST_F(OwnerListTest, RegisteredDocumentsOfferedByFlagAndFirm) {
    const double mine = addDoc(file, 3);
    const double common = addDoc(files.put("b.pdf", "b"), 0);
    addDoc(files.put("c.pdf", "c"), 4);           // another firm
    addDoc(files.put("d.pdf", "d"), 0, "ARBAB");  // not allowed for persons
    const double listed = addDoc(files.put("e.pdf", "e"), 3);
    link("PS", 1, listed);
    lv->fillData();
    std::vector<std::string> offered;
    // Notes what the choice dialog offers, ticks it all and confirms; the question before it is
    // answered with button 2.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window)) {
            auto* grid = d->listView();
            for (int i = 1; i <= grid->itemCount(); ++i) {
                offered.push_back(grid->getText(i, Symbol("DOKNAME")));
                grid->setChecked(i, true);
            }
            d->okButton();
            return d->result();
        }
        return answerAsk(r, 2);
    });
    lv->neuesDokument(Value(page));
    // Two of five remain: c belongs to firm 4, d lacks the PERSONEN flag and e is in the list
    // already. Firm 0 counts as common to all firms, so b is offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"Plan.pdf", "b.pdf"}));
    // The list is in number order, so the document linked first stands last.
    EXPECT_EQ(lv->listedNumbers(), (std::vector<double>{mine, common, listed}));
    // Nothing left to offer.
    lv->neuesDokument(Value(page));
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().text, "keine passenden Dokumente vorhanden!");
}

TEST_F(OwnerListTest, RemovingTheLastLinkAsksAgainAndNeverTouchesTheFile) {
    const double d = addDoc(file, 3);
    const double shared = addDoc(files.put("s.pdf", "s"), 3);
    link("PS", 1, d);
    link("PS", 1, shared);
    link("PS", 2, shared);
    lv->fillData();
    // No to the second question: the register row stays.
    lv->selectItem(1);
    // The first reply confirms removing the link. As that was the document's last link, a second
    // question asks whether to delete the register row too.
    rec->answer(core::kReplyYes);
    rec->answer(core::kReplyNo);
    lv->dokumentLoeschen(Value(page));
    EXPECT_EQ(lv->itemCount(), 1);
    EXPECT_EQ(docs->recCount(), 2u);
    // The shared one: only the first question.
    lv->selectItem(1);
    rec->answer(core::kReplyYes);
    lv->dokumentLoeschen(Value(page));
    // Person 2 still uses the shared document, so the one scripted reply is enough and none is
    // left over.
    EXPECT_EQ(rec->unansweredScript(), 0u);
    EXPECT_EQ(lv->itemCount(), 0);
    EXPECT_EQ(linkCount(), 3) << "deleted rows stay counted";
    // Yes to both: the row goes, the file stays.
    link("PS", 1, d);
    lv->fillData();
    lv->selectItem(1);
    rec->answer(core::kReplyYes);
    rec->answer(core::kReplyYes);
    lv->dokumentLoeschen(Value(page));
    docs->setOrder(Value("DOKNR"));
    // With both questions confirmed the number can no longer be found, yet the file on disk is
    // still there.
    EXPECT_FALSE(docs->seek(Value(docNrKey(d))));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(OwnerListTest, DetailsOpenTheDocumentWithItsMenuAndASaveRefillsTheList) {
    const double d = addDoc(file, 3);
    link("PS", 1, d);
    lv->fillData();
    auto& reg = core::ClassRegistry::instance();
    std::shared_ptr<gui::Menu> menu;
    // The list creates menu and window by class name through the registry, so replacing the two
    // factories lets the test get hold of the objects.
    reg.replace(Symbol("EDITMENU"), [&](core::Args) -> core::ObjectPtr {
        menu = std::make_shared<gui::Menu>();
        return menu;
    });
    std::shared_ptr<DokumentEdit> opened;
    reg.replace(Symbol("DOKUMENTEDIT"), [&](core::Args args) -> core::ObjectPtr {
        // The arguments are passed on unchanged, so the window is built just as the list asked for
        // it.
        opened = std::make_shared<DokumentEdit>(args);
        opened->create();
        return opened;
    });
    lv->selectItem(1);
    lv->dokumentDetails(Value(page));
    // Registers the document classes anew, which replaces the capturing factory before later tests
    // use the name.
    registerDocumentClasses();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->menu(), menu.get());
    EXPECT_EQ(opened->caption(), "Dokument ändern");
    opened->widget()->window()->activateWindow();  // the window the user types in
    QApplication::processEvents();
    type(*opened, "DOKBESCHR", "Neue Beschreibung");
    ASSERT_TRUE(opened->okButton());
    // The save refills the list: still one row, now with the new text.
    ASSERT_EQ(lv->itemCount(), 1);
    EXPECT_EQ(core::allTrim(lv->getText(1, Symbol("DOKBESCHR"))), "Neue Beschreibung");
    opened->endWindow();
}

TEST_F(OwnerListTest, OpeningHandsThePathToTheDesktopAsOneArgument) {
    const std::string spaced = files.put("mit Leer; zeichen.pdf", "x");
    link("PS", 1, addDoc(spaced, 3));
    lv->fillData();
    std::vector<std::vector<std::string>> calls;
    bool answer = true;
    // The replacement records the call instead of starting a program, and returns the value of
    // answer so that a failure can be played as well. The former opener is kept and put back at
    // the end.
    auto previous = os::setDesktopOpener(
        [&](const std::string& program, const std::vector<std::string>& args, const std::string&) {
            calls.push_back(args);
            // The program goes in front of its arguments, so one comparison covers the whole call.
            calls.back().insert(calls.back().begin(), program);
            return answer;
        });
    lv->dokumentAnzeigen(Value(page));
    EXPECT_TRUE(calls.empty()) << "nothing selected";
    lv->selectItem(1);
    lv->dokumentAnzeigen(Value(page));
    ASSERT_EQ(calls.size(), 1u);
    // Two entries in all: the blanks and the semicolon in the name must not split the path.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", spaced}));
    EXPECT_TRUE(rec->boxes.empty());
    // From now on the opener reports failure, which must bring up a box that names the file.
    answer = false;
    lv->dokumentAnzeigen(Value(page));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_NE(rec->boxes[0].text.find(spaced), std::string::npos);
    os::setDesktopOpener(previous);
}

// --- files dropped on an owner

TEST_F(DocumentWindowsTest, AddFileReusesOrOpensThePresetWindow) {
    auto drop = std::make_shared<DropTarget>(nullptr);
    drop->create();
    // Registered without a flag, so a set PERSONEN further down comes from addFile.
    const double d = addDoc(file, 3, nullptr);
    {
        ClsAddDokumente add(drop.get(), "", 3, "PS", 1);
        // Upper case and outer blanks must still find the registered document. It is then linked
        // to person 1 and allowed for persons, and no window opens.
        EXPECT_TRUE(add.addFile(Value("  " + core::asciiUpper(file) + " ")));
        EXPECT_TRUE(add.addFile(Value(file)));  // a repeat changes nothing
        EXPECT_TRUE(add.openedWindows().empty());
        add.cleanup();
    }
    EXPECT_EQ(linkCount(), 1);
    docs->goTo(1);
    EXPECT_TRUE(docs->fieldGet(Value("PERSONEN")).asLogical());
    (void)d;

    // Firm 0: by category only; a file of another category opens the preset window.
    EXPECT_TRUE(docs->append());
    docs->fieldPut(Value("DOKPFAD"), Value(file));
    docs->fieldPut(Value("DOKBESCHR"), Value("Kat"));
    // The same path is now registered twice: for firm 3, and here for category EL without a firm.
    docs->fieldPut(Value("FIRMKAT"), Value("EL"));
    EXPECT_TRUE(docs->commit());
    docs->unlock();
    ClsAddDokumente byCat(drop.get(), "EL", 0, "AA", 5);
    // Firm 0 searches by category: EL finds the second row and adds a link, while ME below finds
    // none and has to ask through a new window.
    byCat.addFile(Value(file));
    EXPECT_EQ(linkCount(), 2);
    ClsAddDokumente other(drop.get(), "ME", 0, "AA", 5);
    other.addFile(Value(file));
    ASSERT_EQ(other.openedWindows().size(), 1u);
    // The opened windows are held weakly, so the pointer is locked before use.
    auto w = std::dynamic_pointer_cast<DokumentAdd>(other.openedWindows()[0].lock());
    ASSERT_NE(w, nullptr);
    // The file and the firm are given by the drop and therefore cannot be edited.
    EXPECT_FALSE(w->control(107)->isEnabled());
    EXPECT_FALSE(w->control(101)->isEnabled());
    EXPECT_EQ(core::allTrim(w->control(107)->textValue()), file);
    // The link waits in the window's queue until the save, which brings the count from 2 to 3.
    ASSERT_EQ(w->linkQueue().size(), 1u);
    type(*w, "DOKBESCHR", "neu");
    ASSERT_TRUE(w->okButton());
    EXPECT_EQ(linkCount(), 3);
    // One refill in the whole test: the reused documents above did not cause one.
    EXPECT_EQ(drop->grid->fills, 1);
    other.cleanup();
    byCat.cleanup();
}

// --- the plan dialogs

TEST_F(DocumentWindowsTest, DocumentListAnswersTheTickedNumbers) {
    const double a = addDoc(file);
    const double b = addDoc("C:\\Plan.pdf");
    auto make = [&] {
        // An entry may be a plain number or a row that begins with the number; 99 is not
        // registered and drops out, which leaves two items.
        auto d = gui::makeWindow<DokumenteListeDialog>(
            nullptr, Value::array({Value(a), Value::array({Value(b), Value("x")}), Value(99)}));
        d->setDokText(Value("Diese Dokumente fehlen"));
        return d;
    };
    auto d = make();
    ASSERT_EQ(d->listView()->itemCount(), 2);
    EXPECT_TRUE(d->listView()->checked(1));
    // The drive root appears here as "C:", without the separator that the owner list adds.
    EXPECT_EQ(d->listView()->getText(2, Symbol("DOKPFAD")), "C:");
    {
        // The hook runs while show waits for the modal result: it unticks the first row and
        // confirms.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest&) {
            gui::test::saveScreenshot(d->widget(), "documents_list_dialog");
            d->listView()->setChecked(1, false);
            d->okButton();
            return d->result();
        });
        d->show();
    }
    EXPECT_EQ(d->result(), 1);
    ASSERT_TRUE(d->chosen());
    EXPECT_EQ(*d->chosen(), (std::vector<double>{b}));
    d->cleanup();
    // The choice lives as long as the dialog's data: after the cleanup it is nil again.
    EXPECT_TRUE(d->selected().isNil());

    d = make();
    d->listView()->setChecked(1, false);
    d->listView()->setChecked(2, false);
    d->okButton();
    ASSERT_TRUE(d->chosen());
    // Confirming with nothing ticked gives an empty choice, which is different from the nil after
    // a cancel.
    EXPECT_TRUE(d->chosen()->empty());

    d = make();
    d->cancelButton();
    EXPECT_EQ(d->result(), 2);
    EXPECT_TRUE(d->selected().isNil());
}

TEST_F(DocumentWindowsTest, OrderDialogNumbersMovesAndWrites) {
    const double a = addDoc(file);
    for (double owner : {1, 2, 3}) link("PO", owner, a);
    auto links = data::openTable<data::DokuLink>(false);
    // Record order, so goTo(r) and the stored numbers below go together.
    links->setOrder(Value(0));
    const int stored[] = {1, 0, 3};
    for (uint32_t r = 1; r <= 3; ++r) {
        links->goTo(r);
        EXPECT_TRUE(links->lockCurrentRecord());
        links->fieldPut(Value("REIHENF"), Value(stored[r - 1]));
        EXPECT_TRUE(links->commit());
        links->unlock();
    }
    // Each row names its link record, the description and the file name; the order numbers are
    // read by the dialog from the link table.
    auto rows = Value::array({Value::array({Value(1), Value("Eins"), Value("1.pdf")}),
                              Value::array({Value(2), Value("Zwei"), Value("2.pdf")}),
                              Value::array({Value(3), Value("Drei"), Value("3.pdf")})});
    auto d = gui::makeWindow<DokumenteOrdnenDialog>(nullptr, links, rows);
    auto* lv = d->listView();
    ASSERT_EQ(lv->itemCount(), 3);
    // 1, 0, 3: the zero after the highest.
    EXPECT_EQ(lv->getText(1, Symbol("DOKBESCHR")), "Eins");
    EXPECT_EQ(lv->getText(2, Symbol("DOKBESCHR")), "Drei");
    // Record 2 had no number and gets 3 + 1 = 4. The number is right-aligned in five columns.
    EXPECT_EQ(lv->getText(3, Symbol("REIHENF")), "    4");
    gui::test::saveScreenshot(d->widget(), "documents_order_dialog");
    // Gapped 1 and 3: the move up exchanges them.
    lv->selectItem(2);
    d->obenButton();
    EXPECT_EQ(lv->getText(1, Symbol("DOKBESCHR")), "Drei");
    EXPECT_EQ(lv->getText(1, Symbol("REIHENF")), "    1");
    EXPECT_EQ(lv->getText(2, Symbol("REIHENF")), "    3");
    // The selection moves along with the row, so repeated clicks go on moving the same document.
    EXPECT_EQ(lv->selectedItem(), 1);
    d->obenButton();  // the first row up: nothing
    EXPECT_EQ(lv->getText(1, Symbol("DOKBESCHR")), "Drei");
    lv->selectItem(1, false);
    const int beeps = rec->beeps;
    // With nothing selected the button moves no row and beeps once.
    d->untenButton();
    EXPECT_EQ(rec->beeps, beeps + 1);
    d->okButton();
    EXPECT_EQ(d->result(), 1);
    // By record number: Eins was moved down to 3, Zwei keeps the 4 it was given, and Drei came up
    // to 1.
    const int expected[] = {3, 4, 1};
    for (uint32_t r = 1; r <= 3; ++r) {
        links->goTo(r);
        EXPECT_EQ(links->fieldGet(Value("REIHENF")).asNumber(), expected[r - 1]) << r;
    }
    // Cancel writes nothing.
    auto c = gui::makeWindow<DokumenteOrdnenDialog>(nullptr, links, rows);
    c->listView()->selectItem(3);
    // Moves the last row up in the dialog alone; the numbers in the table must still be the
    // expected ones after the cancel.
    c->obenButton();
    c->cancelButton();
    EXPECT_EQ(c->result(), 2);
    for (uint32_t r = 1; r <= 3; ++r) {
        links->goTo(r);
        EXPECT_EQ(links->fieldGet(Value("REIHENF")).asNumber(), expected[r - 1]) << r;
    }
    links->close();
}

TEST_F(DocumentWindowsTest, LockedLinkRowsAreNamedNotSkippedSilently) {
    const double a = addDoc(file);
    for (double owner : {1, 2}) link("PO", owner, a);
    // Record 2 is the link of "Zwei", so the dialog can store one of its two rows.
    test::RecordLockHolder holder(folder.file("DOKULINK.DBF"), 2);
    auto links = data::openTable<data::DokuLink>(false);
    auto rows = Value::array({Value::array({Value(1), Value("Eins"), Value("1.pdf")}),
                              Value::array({Value(2), Value("Zwei"), Value("2.pdf")})});
    auto d = gui::makeWindow<DokumenteOrdnenDialog>(nullptr, links, rows);
    d->okButton();
    // The dialog still ends as confirmed. The free row is written with 1, the locked one keeps its
    // 0, and the box names just the row that failed.
    EXPECT_EQ(d->result(), 1);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_NE(rec->boxes[0].text.find("Zwei (2.pdf)"), std::string::npos) << rec->boxes[0].text;
    EXPECT_EQ(rec->boxes[0].text.find("Eins"), std::string::npos);
    links->goTo(1);
    EXPECT_EQ(links->fieldGet(Value("REIHENF")).asNumber(), 1);
    links->goTo(2);
    EXPECT_EQ(links->fieldGet(Value("REIHENF")).asNumber(), 0);

    // Removing the locked link from the owner's list says so and keeps the row.
    auto page = std::make_shared<DropTarget>(nullptr);
    page->create();
    auto lv = ui::makeControl<DokumenteLV>(page.get(), 100);
    lv->setArtLink(Value("PO"));
    // Owner 2 has the locked link as its single row.
    lv->setDokLinkNr(Value(2));
    lv->fillData();
    lv->selectItem(1);
    rec->answer(core::kReplyYes);
    lv->dokumentLoeschen(Value(page));
    // The question was confirmed, but without the lock the link stays, and so does its row in the
    // list.
    EXPECT_EQ(rec->boxes.back().text, "Kann Satz nicht sperren!");
    EXPECT_EQ(lv->itemCount(), 1);
    lv->cleanup();
    holder.release();
    links->close();
}

}  // namespace
}  // namespace kb::documents
