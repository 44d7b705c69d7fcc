// The master-data windows and the document windows as an Italian start shows them: each list,
// each editor page, the member choices of the groups and the document list and editor, as
// pictures to look at for German left and texts cut off, each checked for clipped texts.
#include "MasterDataTestSupport.h"
#include "browse/LvChoiceDialog.h"
#include "documents/DocumentRegister.h"
#include "documents/DokumentEdit.h"
#include "platform/core/CodePage.h"
#include "platform/gui/Controls.h"
#include "support/gui/TextFit.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

// Opens the master-data and document windows with the program language set to "I", writes a
// picture of each one and checks that its texts fit. SetUp stores one row in each table the
// windows read, in most cases with a German and an Italian description that differ, so a German
// text left over stands out in a picture. Both tests pass their windows through look, the document
// windows by way of show. The settings are made in the shared appState before any window opens,
// because the windows take their language and pages from it.
class ItalianMasterDataTest : public MasterDataTest {
  protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        appstate::appState().cLanguage = "I";
        appstate::appState().cTyp = "M";
        // The FIRMADOKUMENTE, PERSONENDOKUMENTE and SUBUNTERDOKUMENTE pages are there only with
        // document management on. MasterDataTest::TearDown switches it off again.
        appstate::appState().lMitDokumentVerwaltung = true;
        addRow("FIRMKAT", {{"FIRMKAT", Value("EL")},
                           {"BESCHRD", Value("Elektro")},
                           {"BESCHRI", Value("Elettricisti")}});
        addRow("FIRMA", {{"FIRMENNR", Value(1)},
                         {"FNAME", Value("Costruzioni Alpi Srl")},
                         {"FIRMKAT", Value("EL")},
                         {"ORT", Value("Bolzano")}});
        addRow("PERSONEN", {{"PERSONENNR", Value(1)},
                            {"PNAME", Value("Rossi Mario")},
                            {"FIRMENNR", Value(1)},
                            {"FUNKTION", Value("Capocantiere")}});
        addRow("SUBUNTER", {{"SUBUNTERNR", Value(1)}, {"FNAME", Value("Impianti Nord")}});
        addRow("KUNDEN", {{"KUNDENNR", Value(1)}, {"KNAME", Value("Comune di Bressanone")}});
        addRow(
            "BAUSTELL",
            {{"BAUSTELLNR", Value(1)}, {"BAUSTELLE", Value("Scuola Varna")}, {"SPR", Value("I")}});
        addRow("ARBAB", {{"ARBABNR", Value(1)},
                         {"FIRMKAT", Value("EL")},
                         {"POSNR", Value(100)},
                         {"ARBABD", Value("Leitungen")},
                         {"ARBABI", Value("Linee")}});
        addRow("ARBABGR", {{"ARBABGRNR", Value(1)},
                           {"FIRMKAT", Value("EL")},
                           {"BESCHRD", Value("Rohbau")},
                           {"BESCHRI", Value("Rustico")},
                           {"INHALT", Value("1")}});
        addRow("PERSONGR", {{"PERSONGRNR", Value(1)},
                            {"FIRMENNR", Value(1)},
                            {"BESCHRD", Value("Kolonne")},
                            {"BESCHRI", Value("Squadra")},
                            {"INHALT", Value("1")}});
        // Two documents of the firm, the first linked to the firm and to the person.
        registerDocuments("doc", 2, 1, "EL");
        // The links need the firm and the person numbered 1 above and the documents just
        // registered; without them the document pages would have no linked row to show.
        data::DokuLink links;
        documents::appendLink(links, "FA", 1, 1);
        documents::appendLink(links, "PS", 1, 1);
        links.close();
    }
    // The window's picture and its texts that do not show whole.
    void look(gui::Window& w, const std::string& name) {
        // The picture is written before the check, so a window that fails can still be looked at.
        // The check is an EXPECT, so one cut-off text does not keep the remaining windows from
        // being looked at.
        shoot(w, "italian_masterdata_" + name);
        EXPECT_TRUE(kb::test::showsItsTextsWhole(w.widget())) << name;
    }
    // A document window on the table, shown and looked at.
    template <class W>
    std::shared_ptr<W> show(std::shared_ptr<data::Dokument> docs, const std::string& name) {
        // The window has no owner, and the list and the editor are given the same docs server. The
        // copy in windows keeps it alive beyond the caller's own pointer.
        auto w = std::make_shared<W>(nullptr, docs);
        w->create();
        w->show();
        windows.push_back(w);
        look(*w, name);
        return w;
    }
};

TEST_F(ItalianMasterDataTest, ListsEditorPagesAndMemberChoices) {
    const kb::test::ShippedItalianTexts italian;
    // Without the Italian texts the pictures would say nothing about the translation, so the test
    // stops here.
    ASSERT_TRUE(italian.loaded());
    struct Case {
        const char* table;
        std::vector<const char*> pages;  // none: the editor is one form
        bool members;                    // MODIFYBUTTON opens the member choice
    };
    const std::vector<Case> cases = {
        {"FIRMA", {"FIRMAPAGE1", "FIRMAPAGE2", "FIRMAPAGE3", "FIRMADOKUMENTE"}, false},
        {"PERSONEN", {"PERSONENPAGE1", "PERSONENDOKUMENTE"}, false},
        {"SUBUNTER", {"SUBUNTERPAGE1", "SUBUNTERDOKUMENTE"}, false},
        {"KUNDEN", {}, false},
        {"BAUSTELL", {}, false},
        {"ARBABGR", {}, true},
        {"PERSONGR", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string name = core::lowerAnsi(c.table);
        auto rows = openServer(c.table);
        auto list = openList(std::string(c.table) + "BROWSER", rows);
        ASSERT_NE(list, nullptr);
        look(*list, name + "_list");
        // EDITRECORD opens the list's current row, so the server is first put on record 1, the row
        // that SetUp stored.
        ASSERT_TRUE(rows->goTo(1));
        EntityEdit* w = command(*list, "EDITRECORD");
        ASSERT_NE(w, nullptr);
        // Only an editor with a SPR combo box is checked here; for the others the cast gives null.
        // The site stored with "I" must show the language's name, not its code.
        if (auto* spr = dynamic_cast<gui::ComboBox*>(w->control(Symbol("SPR")))) {
            EXPECT_EQ(spr->textValue(), "Italiano") << "the stored language, in Italian";
        }
        if (c.pages.empty()) look(*w, name + "_edit");
        for (const char* p : c.pages) {
            ASSERT_NE(page(*w, p), nullptr);
            // The page name loses its leading table name: "firmapage1" without the five characters
            // of "firma" gives "page1", and the picture is italian_masterdata_firma_edit_page1.
            // This needs page names that begin with the table's name.
            look(*w, name + "_edit_" + core::lowerAnsi(p).substr(name.size()));
        }
        if (c.members) {
            int shown = 0;
            // The hook answers the modal dialog that would otherwise wait for a user. It returns
            // 2, the cancel answer that ScriptedChoice also uses, so the group keeps its members.
            // Counting the calls matters: if no dialog opened, the checks inside the hook would
            // not run and nothing would fail.
            kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
                auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
                EXPECT_NE(d, nullptr) << r.kind;
                if (!d) return 0;
                ++shown;
                look(*d, name + "_choice");
                return 2;
            });
            w->send(Symbol("MODIFYBUTTON"));
            EXPECT_EQ(shown, 1);
        }
        w->cancelButton();
        // The editor closes through posted events, so these run before its list and server are
        // closed.
        runPostedEvents();
        list->close();
        rows->close();
    }
}

TEST_F(ItalianMasterDataTest, TheDocumentListAndEditor) {
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    auto docs = data::openTable<data::Dokument>(false);
    ASSERT_TRUE(docs->used());
    auto list = show<documents::DokumentBrowser>(docs, "dokument_list");
    // The editor shows the server's current row, so the server is put back on the first document
    // after the list has used it.
    docs->goTop();
    auto edit = show<documents::DokumentEdit>(docs, "dokument_edit");
    edit->cancelButton();
    list->close();
    docs->close();
}

}  // namespace
}  // namespace kb::masterdata::test
