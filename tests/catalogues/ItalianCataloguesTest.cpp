// The catalogue windows as an Italian user sees them: each list and each editor page built with
// the shipped Italian table, written as a screenshot and measured for texts that do not show
// whole; the work sections' hazard and machine choices and both machine forms too.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "WorkSectionFixture.h"
#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "platform/core/CodePage.h"
#include "platform/core/Date.h"
#include "support/gui/ModalGuard.h"
#include "support/gui/TextFit.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// One catalogue: its table (the list and editor classes are named after it), the editor's pages
// (none: the editor has no tab control) and its documents tab (empty: none).
struct Catalogue {
    // The list's class is this name plus "BROWSER" and the editor's this name plus "EDIT":
    // "GEFAHR" opens GEFAHRBROWSER and GEFAHREDIT, and its list is shot under the name
    // gefahr_list.
    const char* table;
    std::vector<const char*> pages;
    // Tested by its first character, so a catalogue without the tab needs "" here and never a null
    // pointer.
    const char* documents;
};

// Each table needs a record 1, because editFirst goes there. SetUp below adds no FIRMKAT row of
// its own, so that one has to come from the base fixture.
const Catalogue kCatalogues[] = {
    {"ALLGEF", {"ALLGEFPAGE1", "ALLGEFPAGE2", "ALLGEFPAGE3"}, "ALLGEFDOKUMENTE"},
    {"SCHUTZA", {"SCHUTZAPAGE1", "SCHUTZAPAGE2", "SCHUTZAPAGE3"}, "SCHUTZADOKUMENTE"},
    {"GEFAHR", {"GEFAHRPAGE1", "GEFAHRPAGE2", "GEFAHRPAGE3"}, ""},
    {"FIRMKAT", {}, ""},
    {"ARBAB", {"ARBABPAGE1", "ARBABPAGE2", "ARBABPAGE3"}, "ARBABDOKUMENTE"},
    {"GEFSTOFF", {"GEFSTOFFPAGE1"}, "GEFSTOFFDOKUMENTE"},
    {"MASCHGER", {"MASCHGERPAGE1"}, "MASCHGERDOKUMENTE"},
    {"LAERMESS", {"LAERMESSPAGE1"}, "LAERMESSDOKUMENTE"},
    {"ARTTAET", {}, ""},
    {"INFORM", {"INFORMPAGE1", "INFORMPAGE2", "INFORMPAGE3"}, ""},
    {"VERSCH", {}, ""},
};

class ItalianCataloguesTest : public WorkSectionFixture {
  protected:
    // The base comes first, since the folder and the row helpers used here are its own. The three
    // values kept in the application state are dropped before the rows are written, so that
    // nothing read in an earlier test stands in for these rows.
    void SetUp() override {
        WorkSectionFixture::SetUp();
        auto& state = appstate::appState();
        state.cDataPath = folder.folder();
        state.cLanguage = "I";
        state.lMitDokumentVerwaltung = true;
        state.aFirmaArray.reset();
        state.aArtTaetArray.reset();
        state.oMaschGer.reset();
        // Firm 3 is the number that the GEFSTOFF, MASCHGER and LAERMESS rows below refer to, just
        // as the noise row refers to the activity PER.
        addRow("FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Impresa Edile Srl")}});
        addRow("ARTTAET", {{"ARTTAET", Value("PER")},
                           {"BESCHRD", Value("Bohren")},
                           {"BESCHRI", Value("Perforazione")}});
        addRow("ALLGEF", {{"ALLGEFNR", Value(1)},
                          {"FIRMKAT", Value("EL")},
                          {"BESCHRD", Value("Stromschlag")},
                          {"BESCHRI", Value("Folgorazione")}});
        addRow("SCHUTZA", {{"SCHUTZANR", Value(1)},
                           {"FIRMKAT", Value("EL")},
                           {"SCHUTZAD", Value("Helm")},
                           {"SCHUTZAI", Value("Casco")}});
        addRow("GEFAHR", {{"FIRMKAT", Value("EL")},
                          {"ZUORDNUNGD", Value("Stromschlag")},
                          {"ZUORDNUNGI", Value("Folgorazione")},
                          {"SCHUTZMI", Value("Sezionare la linea")}});
        addRow("GEFAHR", {{"FIRMKAT", Value("")},
                          {"ZUORDNUNGD", Value("Absturz")},
                          {"ZUORDNUNGI", Value("Caduta dall'alto")},
                          {"SCHUTZMI", Value("Imbracatura")}});
        addRow("GEFSTOFF", {{"GEFSTOFFNR", Value(12)},
                            {"FIRMKAT", Value("EL")},
                            {"FIRMENNR", Value(3)},
                            {"BESCHRD", Value("Zement")},
                            {"BESCHRI", Value("Cemento")},
                            {"VERWENDI", Value("Getti")}});
        // Number 12 is the link to the work section added last: its MASCHINEN text "12" names this
        // machine, so the section's machine displays have an entry to show.
        addRow("MASCHGER", {{"MASCHGERNR", Value(12)},
                            {"FIRMKAT", Value("EL")},
                            {"FIRMENNR", Value(3)},
                            {"BESCHRD", Value("Bagger")},
                            {"BESCHRI", Value("Escavatore")},
                            {"VERWENDI", Value("Scavo")}});
        addRow("INFORM", {{"TYP", Value("ALLG")},
                          {"PUNKT", Value(3)},
                          {"BESCHRI", Value("Generalità")},
                          {"TEXTI", Value("Primo testo")}});
        addRow("VERSCH", {{"TYP", Value("FUNK")},
                          {"BESCHRD", Value("Polier")},
                          {"BESCHRI", Value("Capocantiere")}});
        addRow("LAERMESS", {{"LAERMESSNR", Value(1)},
                            {"FIRMENNR", Value(3)},
                            {"ARTTAET", Value("PER")},
                            {"DATUM", Value(core::Date::fromYmd(2026, 3, 1))},
                            {"ERGEBNIS", Value(87.5)},
                            {"DURCHGEF", Value("Rossi")}});
        section("EL", 105, "Leitungen", false,
                {{"ARBABI", Value("Linee elettriche")}, {"MASCHINEN", Value("12")}});
    }
    // The application state outlives the fixture. Language and document management go back to "D"
    // and off, and the kept values are dropped again, so that the next test does not inherit
    // Italian settings or these rows.
    void TearDown() override {
        WorkSectionFixture::TearDown();
        auto& state = appstate::appState();
        state.cLanguage = "D";
        state.lMitDokumentVerwaltung = false;
        state.aFirmaArray.reset();
        state.aArtTaetArray.reset();
        state.oMaschGer.reset();
    }
    // The window's screenshot, and every text of it that does not show whole.
    void look(gui::Window& w, const std::string& name) {
        shoot(w, "italian_catalogues_" + name);
        // An expectation and not an assertion: a cut text in one window is reported under its name
        // and the remaining windows are still looked at.
        EXPECT_TRUE(kb::test::showsItsTextsWhole(w.widget())) << name;
    }
    // Opens the editor on record 1 of a server of its own. The check of goTo can only be an
    // EXPECT, because an ASSERT does not compile in a function that returns a value. Posted events
    // run before the return, so that callers see the window after its delayed work.
    std::shared_ptr<EntityEdit> editFirst(const std::string& table) {
        auto server = openServer(table);
        EXPECT_TRUE(server->goTo(1));
        auto w = openEditor(table + "EDIT", server);
        runPostedEvents();
        return w;
    }
    // Shows the modal choice that the message opens from the window, looked at, cancelled.
    void lookAtChoice(gui::Window& w, const char* message, const std::string& name) {
        // Counts the choice dialogs that came up: 0 would mean that the message opened none, 2
        // that it opened another one.
        int seen = 0;
        // The hook has to stand before the message is sent, because the dialog is run and answered
        // inside send.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
            // Another modal window is reported as a failure but still gets an answer, so the test
            // goes on to its end.
            if (!d) {
                ADD_FAILURE() << "unexpected " << r.caption;
                return 0;
            }
            ++seen;
            look(*d, name);
            // Cancelled first, then asked for its result: the hook hands back the answer that the
            // dialog itself has set.
            d->cancelButton();
            return d->result();
        });
        w.send(Symbol(message));
        EXPECT_EQ(seen, 1) << name;
    }
};

TEST_F(ItalianCataloguesTest, EveryListAndEditorPageShowsItsTextsWhole) {
    // Loaded before the first window is built. Without the table the measuring would say nothing
    // about the Italian texts, so the test ends at once if loading fails.
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    for (const Catalogue& c : kCatalogues) {
        SCOPED_TRACE(c.table);
        const std::string name = core::lowerAnsi(c.table);
        auto list = openList(std::string(c.table) + "BROWSER", openServer(c.table));
        look(*list, name + "_list");
        // The list is closed before the editor opens; the editor works on another server, which
        // editFirst opens.
        list->close();

        auto w = editFirst(c.table);
        // ALLGEF is looked at five times: the list, three pages and the documents. FIRMKAT has
        // neither pages nor documents, so it is looked at twice: the list and the editor as it
        // opens.
        if (c.pages.empty()) look(*w, name + "_edit");
        for (const char* p : c.pages) {
            page(*w, p);
            look(*w, name + "_" + core::lowerAnsi(p));
        }
        if (*c.documents) {
            page(*w, c.documents);
            look(*w, name + "_documents");
        }
        // Cancelled so that nothing is saved, and the posted events run so that the closing is
        // done before the next catalogue opens.
        w->cancelButton();
        runPostedEvents();
    }
}

TEST_F(ItalianCataloguesTest, TheWorkSectionsChoicesAndMachineFormsShowTheirTextsWhole) {
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    // The choices take the width of the main window's canvas.
    shell->widget()->resize(900, 600);
    // Shown and given its events before any choice opens, so that the new size is in force when a
    // dialog takes its width from it.
    shell->widget()->show();
    runPostedEvents();

    auto w = editFirst("ARBAB");
    // The hazard choice is asked of the editor itself, the machine choice further down of its
    // first page; each message goes to the window that handles it.
    lookAtChoice(*w, "SEARCHGEFAHR", "arbab_hazard_choice");
    gui::Window* p1 = page(*w, "ARBABPAGE1");
    // An assertion, since the page is dereferenced below.
    ASSERT_NE(p1, nullptr);
    look(*w, "arbab_machines_list");
    lookAtChoice(*p1, "SEARCHMASCHINEN", "arbab_machine_choice");
    w->cancelButton();
    runPostedEvents();

    // Without document management the machines are a text on each page.
    appstate::appState().lMitDokumentVerwaltung = false;
    // A new editor is needed: the setting was changed after the first one had been built and
    // cancelled.
    w = editFirst("ARBAB");
    page(*w, "ARBABPAGE1");
    look(*w, "arbab_machines_text");
    w->cancelButton();
    runPostedEvents();
}

}  // namespace
}  // namespace kb::catalogues::test
