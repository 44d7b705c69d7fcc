// The contractor firms through their list: numbering from NUMMERN past numbers in use, the
// pages with their choices, the plan guard of the delete, the documents page and the drop.
#include <QFileDialog>

#include "MasterDataTestSupport.h"
#include "browse/CbLookupSle.h"
#include "data/DocumentTables.h"
#include "data/MasterTables.h"
#include "documents/DokumenteLV.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

// Helpers for the contractor windows, on top of the tables, shell and message recording of the
// base fixture.
class FirmaTest : public MasterDataTest {
  protected:
    // Fills the two fields that a new firm cannot be saved without, the name on the window and the
    // first category on page 1, and leaves the OK to the caller. Returns null if no edit window
    // opened, so callers assert on the result before using it.
    EntityEdit* newFirm(EntityBrowser& list, const std::string& name) {
        EntityEdit* w = command(list, "ADDRECORD");
        if (!w) return nullptr;
        type(*w, "FNAME", name);
        gui::Window* p = page(*w, "FIRMAPAGE1");
        if (p) type(*p, "FIRMKAT", "EL");
        return w;
    }
    // A window without a tab control gives -1, which cannot be mistaken for a real number of
    // pages.
    int tabCount(EntityEdit& w) { return w.tabControl() ? w.tabControl()->tabCount() : -1; }
};

// One long run whose steps build on each other. Record 1 is the firm made first, record 2 the row
// added by hand and record 3 the second new firm; the later reads and moves count on these record
// numbers, so a row added in between would shift them.
TEST_F(FirmaTest, FirmsAreNumberedPastNumbersInUseEditedOnEveryPageAndGuardedByPlans) {
    auto firms = openServer("FIRMA");
    auto list = openList("FIRMABROWSER", firms);
    EXPECT_EQ(list->caption(), "Auftragnehmer");
    EXPECT_TRUE(list->copyClass().empty()) << "no copy window: no duplicate";
    EXPECT_FALSE(list->control(109)->isEnabled());

    // The first firm on an empty NUMMERN: number 1 and the counter record 1, 999, 0.
    EntityEdit* w = newFirm(*list, "Bau AG");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Auftragnehmer anlegen");
    EXPECT_FALSE(w->control(Symbol("FIRMENNR"))->isEnabled());
    shoot(*w, "masterdata_firma_edit_page1");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("FIRMA", 1, "FIRMENNR"), 1);
    EXPECT_EQ(number("NUMMERN", 1, "FIRMENNR"), 1);
    EXPECT_EQ(number("NUMMERN", 1, "BAUSTNR"), 999);
    EXPECT_EQ(number("NUMMERN", 1, "SBAUSTNR"), 0);
    EXPECT_EQ(shell->broadcasts.back(), "FIRMA");

    // A number that a firm holds already is skipped.
    addRow("FIRMA", {{"FIRMENNR", Value(2)}, {"FNAME", Value("Alt")}, {"FIRMKAT", Value("EL")}});
    // The row was added past this server and past NUMMERN, whose counter still says 1. The next
    // draw therefore meets 2, finds it taken and goes on to 3.
    firms->refresh();
    w = newFirm(*list, "Neu GmbH");
    ASSERT_NE(w, nullptr);
    // A name is required in a new firm (1109), the first category on page 1 (1080).
    type(*w, "FNAME", "");
    // A refused OK leaves the window open with its values, so the same w is corrected and tried
    // again, one missing field at a time.
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Ein Schlüssel muß angegeben werden!");
    type(*w, "FNAME", "Neu GmbH");
    type(*page(*w, "FIRMAPAGE1"), "FIRMKAT", "");
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Das Feld muss eingegeben werden!");
    type(*page(*w, "FIRMAPAGE1"), "FIRMKAT", "HB");
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(number("FIRMA", 3, "FIRMENNR"), 3);
    // The counter ends on the number really given, 3, and not on the skipped 2.
    EXPECT_EQ(number("NUMMERN", 1, "FIRMENNR"), 3);

    // Editing firm 1 on every page; page 2 takes a role holder from the firm's persons and
    // those of no firm.
    addRow("PERSONEN", {{"PERSONENNR", Value(1)},
                        {"PNAME", Value("Zeno")},
                        {"FIRMENNR", Value(1)},
                        {"TELEFON", Value("111")},
                        {"TELEFON2", Value("112")}});
    addRow("PERSONEN",
           {{"PERSONENNR", Value(2)}, {"PNAME", Value("Anna")}, {"TELEFON", Value("2")}});
    addRow("PERSONEN",
           {{"PERSONENNR", Value(3)}, {"PNAME", Value("Fremd")}, {"FIRMENNR", Value(3)}});
    firms->setOrder(Value(0));
    // EDITRECORD opens the row on which the server stands, so the server has to be on firm 1
    // before the command is sent.
    ASSERT_TRUE(firms->goTo(1));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Änderung Auftragnehmer");
    EXPECT_EQ(tabCount(*w), 3) << "no documents tab without document management";
    type(*page(*w, "FIRMAPAGE1"), "ORT", "Bozen");
    auto* p2 = page(*w, "FIRMAPAGE2");
    // This typed text is there to be overwritten: the choice below must replace it with the chosen
    // person's name.
    type(*p2, "ARBEITGEBE", "getippt");
    {
        // Row 2 is Zeno, as the rows come sorted by name although Zeno was added first. Person 3
        // belongs to firm 3 and must not be offered. The pick is checked after the save: number 1,
        // the name and both telephone numbers land in the fields of this role.
        ScriptedChoice choice(2, "masterdata_firma_person_choice");
        p2->send("SEARCHPERSON", {Value(Symbol("ARBEITGEBE"))});
        EXPECT_EQ(choice.shown, 1);
        EXPECT_EQ(choice.caption, "Personen");
        EXPECT_EQ(choice.texts, (std::vector<std::string>{"Anna\t2", "Zeno\t111"}));
    }
    {
        // The 0 cancels the choice. The field for this second role must then still be empty after
        // the save.
        ScriptedChoice cancelled(0);
        p2->send("SEARCHPERSON", {Value(Symbol("SICHERSPR"))});
        EXPECT_EQ(cancelled.shown, 1);
    }
    shoot(*w, "masterdata_firma_edit_page2");
    type(*page(*w, "FIRMAPAGE3"), "INAILNR2", "778");
    shoot(*w, "masterdata_firma_edit_page3");
    // The array is set, though empty, so that the check after the save can tell that it was really
    // reset.
    appstate::appState().aFirmaArray = appstate::ChoiceArray{};
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_FALSE(appstate::appState().aFirmaArray.has_value()) << "a save empties the lookup array";
    EXPECT_EQ(text("FIRMA", 1, "ORT"), "Bozen");
    EXPECT_EQ(number("FIRMA", 1, "NRARBEITGE"), 1);
    EXPECT_EQ(text("FIRMA", 1, "ARBEITGEBE"), "Zeno");
    EXPECT_EQ(text("FIRMA", 1, "ARBGEBTEL"), "111");
    EXPECT_EQ(text("FIRMA", 1, "ARBGEBTEL2"), "112");
    EXPECT_EQ(text("FIRMA", 1, "SICHERSPR"), "");
    EXPECT_EQ(text("FIRMA", 1, "INAILNR2"), "778");

    // The delete is refused while a plan names the firm, then allowed.
    const uint32_t plan = addRow("POS", {{"BAUSTNR", Value(1000)}, {"FIRMENNR", Value(1)}});
    ASSERT_TRUE(firms->goTo(1));
    // The guard looks for plan rows with this firm number; the one in POS carries FIRMENNR 1. The
    // three live firms counted below show that nothing was deleted.
    EXPECT_FALSE(list->deleteRecord());
    EXPECT_EQ(takeBoxes().back(), "Auf diesen Auftragnehmer sind Sicherheitspläne erfasst!");
    EXPECT_EQ(liveRows("FIRMA"), 3u);
    {
        auto pos = openServer("POS");
        ASSERT_TRUE(pos->goTo(plan));
        // The plan row is locked for the delete and released afterwards. Once it is deleted it no
        // longer counts for the guard, and the firm can go.
        ASSERT_TRUE(pos->lockCurrentRecord());
        EXPECT_TRUE(pos->deleteRecord());
        pos->unlock();
        pos->close();
    }
    ASSERT_TRUE(firms->goTo(1));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("FIRMA"), 2u);
    shoot(*list, "masterdata_firma_list");
    // The list closes before the server it shows, and both before the other reader opens the same
    // tables.
    list->close();
    firms->close();

    // The skip leaves the test here, so without the Python module only the read-back is lost; the
    // checks above have already run.
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    // The field text has quotes between the names but none at its ends; a further field has to be
    // added in the same form. Firm 1 is gone from the result, while the counter stays at 3: a
    // delete gives no number back.
    EXPECT_EQ(readBack({{"FIRMA", "firmennr', 'fname', 'firmkat"},
                        {"NUMMERN", "firmennr', 'baustnr', 'sbaustnr"}}),
              "FIRMA 2|Alt|EL\n"
              "FIRMA 3|Neu GmbH|HB\n"
              "NUMMERN 3|999|0\n");
}

TEST_F(FirmaTest, TheCategoryListShowsCodeTabAndTheProgramLanguagesDescription) {
    addRow(
        "FIRMKAT",
        {{"FIRMKAT", Value("EL")}, {"BESCHRD", Value("Elektro")}, {"BESCHRI", Value("Elettrico")}});
    for (const char* language : {"D", "I"}) {
        SCOPED_TRACE(language);
        // The language is set before the editor is opened, and each round opens a new one, so the
        // lists are built afresh in that language.
        appstate::appState().cLanguage = language;
        auto firms = openServer("FIRMA");
        auto w = openEditor("FIRMAADD", firms);
        gui::Window* p = page(*w, "FIRMAPAGE1");
        for (const char* f : {"FIRMKAT", "FIRMKAT2", "FIRMKAT3", "FIRMKAT4"}) {
            auto* c = dynamic_cast<browse::CbLookupSle*>(p->control(Symbol(f)));
            ASSERT_NE(c, nullptr) << f;
            ASSERT_TRUE(c->valueList().isArray());
            ASSERT_EQ(c->valueList().asArray()->size(), 1u);
            // A row of the value list is itself an array: the text to show comes first, the code
            // to store second.
            const core::Array& row = *(*c->valueList().asArray())[0].asArray();
            EXPECT_EQ(row[0].toText(),
                      std::string("EL\t") + (language[0] == 'I' ? "Elettrico" : "Elektro"));
            EXPECT_EQ(core::allTrim(row[1].toText()), "EL");
        }
        // The cancel ends the new record before the server closes, so the second round starts with
        // an empty FIRMA again.
        w->cancelButton();
        firms->close();
    }
}

TEST_F(FirmaTest, ASearchWithoutPersonsShowsNoDialog) {
    auto firms = openServer("FIRMA");
    auto w = openEditor("FIRMAADD", firms);
    // The only person belongs to firm 7. The firm being created is not that one, and no person
    // without a firm exists, so there is nobody to offer.
    addRow("PERSONEN",
           {{"PERSONENNR", Value(1)}, {"PNAME", Value("Fremd")}, {"FIRMENNR", Value(7)}});
    // Had a dialog come up, row 1 would have been picked and counted; shown staying 0 proves that
    // none did.
    ScriptedChoice choice(1);
    page(*w, "FIRMAPAGE2")->send("SEARCHPERSON", {Value(Symbol("ERSTHILFEB"))});
    EXPECT_EQ(choice.shown, 0);
    w->cancelButton();
    EXPECT_EQ(liveRows("FIRMA"), 0u);
}

TEST_F(FirmaTest, ThePictureDialogStartsInTheDataFolderAndACancelKeepsTheField) {
    auto firms = openServer("FIRMA");
    auto w = openEditor("FIRMAADD", firms);
    gui::Window* p = page(*w, "FIRMAPAGE1");
    const std::string picture = tmp.file("logo.bmp");
    // Declared outside the block because the hook fills it by reference and it is compared after
    // the hook is gone.
    std::vector<std::string> seen;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = qobject_cast<QFileDialog*>(r.dialog);
            // ASSERT_NE returns without a value and cannot stand in a lambda that returns int,
            // hence the EXPECT_NE followed by a check of its own.
            EXPECT_NE(d, nullptr);
            if (!d) return 0;
            seen.push_back(r.kind + "|" + d->windowTitle().toStdString() + "|" +
                           d->directory().absolutePath().toStdString() + "|" +
                           d->nameFilters().join(";").toStdString());
            d->selectFile(QString::fromStdString(picture));
            return int(QDialog::Accepted);
        });
        p->send("SEARCHLOGO");
    }
    std::string dataFolder = folder.folder();
    // The folder text ends in a separator while absolutePath gives none, so the last character is
    // dropped before the two are compared.
    dataFolder.pop_back();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0],
              "OPENFILE|Auswahl Bitmap-Datei für Logo|" + dataFolder +
                  "|Windows Metafile (WMF) (*.WMF *.wmf);Bitmap-Datei (BMP) (*.BMP *.bmp)");
    // No save has run yet, so this reads the record being edited. Only the length of the path is
    // compared, since a character field comes back padded with blanks.
    EXPECT_EQ(firms->fieldGet(Value("LOGO")).toText().substr(0, picture.size()), picture);
    {
        // Both cases of a cancel: LOGO already holds a path and must keep it, UNTERSCHR is empty
        // and must stay so.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest&) { return int(QDialog::Rejected); });
        p->send("SEARCHLOGO");
        p->send("SEARCHUNTERSCHR");
    }
    EXPECT_EQ(core::allTrim(firms->fieldGet(Value("LOGO")).toText()), picture);
    EXPECT_EQ(core::allTrim(firms->fieldGet(Value("UNTERSCHR")).toText()), "");
    w->cancelButton();
}

TEST_F(FirmaTest, DroppedFilesBecomeDocumentsOfTheFirmAndANewFirmIsStoredOnceFirst) {
    // Set before the windows open, since this switch gives the editor its fourth tab, the
    // documents page.
    appstate::appState().lMitDokumentVerwaltung = true;
    auto firms = openServer("FIRMA");
    auto list = openList("FIRMABROWSER", firms);
    EntityEdit* w = newFirm(*list, "Bau AG");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tabCount(*w), 4);
    // No: nothing is stored and nothing added.
    rec->answer(core::kReplyNo);
    // A document is linked by the firm's number, which a new firm does not have before it is
    // stored. Hence the question first; after a No both tables are still empty.
    w->drop({tmp.file("a.pdf")});
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(liveRows("FIRMA"), 0u);
    EXPECT_EQ(liveRows("DOKULINK"), 0u);
    // "Dokument hinzufügen" on the new firm, Yes: stored once and the window stays open.
    gui::Window* docs = page(*w, "FIRMADOKUMENTE");
    ASSERT_NE(docs, nullptr);
    shoot(*w, "masterdata_firma_edit_documents");
    rec->answer(core::kReplyYes);
    {
        // Two answers are ready at the same time: the Yes for the question about storing, and this
        // hook for the modal dialog.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest&) { return 2; });
        docs->send("NEUBUTTON");
    }
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(liveRows("FIRMA"), 1u);
    EXPECT_EQ(number("FIRMA", 1, "FIRMENNR"), 1);
    auto* grid =
        dynamic_cast<documents::DokumenteLV*>(w->send("GETDOKUMENTEGRID").asObject().get());
    ASSERT_NE(grid, nullptr);
    // After the store the grid carries the firm's own key, kind FA and number 1. The links made by
    // the drop below are checked against the same values.
    EXPECT_EQ(grid->artLink(), "FA");
    EXPECT_EQ(grid->dokLinkNr(), 1);
    EXPECT_EQ(grid->firmenNr(), 1);

    // Twelve registered files dropped: 1444 and the first ten linked with owner and firm.
    const std::vector<std::string> files = registerDocuments("doc", 12, 1);
    // Empties the recorded boxes, as the next check compares the whole list and not just the last
    // entry.
    takeBoxes();
    w->drop(files);
    runPostedEvents();
    EXPECT_EQ(
        takeBoxes(),
        (std::vector<std::string>{"maximal 10 Dokumente können auf einmal eingefügt werden!"}));
    expectLinks(10, "FA", 1);
    // The drop also brings the documents page to the front.
    EXPECT_EQ(w->tabControl()->currentPage(), docs);
    // A later OK is the edit window's: it closes, and no second record or number appears.
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(liveRows("FIRMA"), 1u);
    // The counter still at 1 shows that the later OK drew no second number.
    EXPECT_EQ(number("NUMMERN", 1, "FIRMENNR"), 1);
}

TEST_F(FirmaTest, ANumberingThatCannotLockTheCounterStoresNothingAndKeepsTheWindow) {
    // The counter stands at 4, so the first successful save must give 5.
    addRow("NUMMERN", {{"FIRMENNR", Value(4)}});
    auto firms = openServer("FIRMA");
    auto w = openEditor("FIRMAADD", firms);
    type(*w, "FNAME", "Bau AG");
    type(*page(*w, "FIRMAPAGE1"), "FIRMKAT", "EL");
    auto nummern = openServer("NUMMERN");
    ASSERT_TRUE(nummern->goTo(1));
    // A second server on NUMMERN holds the record lock, as another user of the table would, so the
    // numbering cannot get it.
    ASSERT_TRUE(nummern->lockCurrentRecord());
    const auto before = data::counterLockTimeout();
    // A short wait keeps the expected failure quick. The setting outlives this test, so the old
    // value is kept and put back after the OK.
    data::setCounterLockTimeout(std::chrono::milliseconds(20));
    EXPECT_FALSE(w->okButton());
    data::setCounterLockTimeout(before);
    nummern->unlock();
    nummern->close();
    EXPECT_EQ(takeBoxes().back(), "kann Nummerntabelle nicht sperren!");
    EXPECT_TRUE(isOpen(*w));
    // The new record is still being appended, so the second OK saves this same record and does not
    // need the fields typed again.
    EXPECT_TRUE(firms->appendPending());
    EXPECT_EQ(liveRows("FIRMA"), 0u);
    EXPECT_TRUE(w->okButton());
    // 4 plus 1: the failed attempt used up no number.
    EXPECT_EQ(number("FIRMA", 1, "FIRMENNR"), 5);
}

}  // namespace
}  // namespace kb::masterdata::test
