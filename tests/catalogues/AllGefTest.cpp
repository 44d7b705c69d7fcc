// The general hazards: the list (language columns, check boxes, start key, the shipped row's
// delete), the edit window's three states, the category check and description, F12 and Cancel
// over several pages, the numbered first save on the real counter table (also under a helper
// process's locks), the copies, the documents page and dropped files, and the main window's
// command that opens the list by name.
#include <QAbstractButton>

#include <gtest/gtest.h>

#include "FamilyTestSupport.h"
#include "data/KeyNumbering.h"
#include "platform/gui/ModalHook.h"
#include "shell/AppShellWindow.h"
#include "support/gui/ModalGuard.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

class AllGefTest : public FamilyTest {
  protected:
    uint32_t hazard(const char* cat, const char* text, bool system = false, int nr = 0) {
        static int next = 100;
        return addRow("ALLGEF", {{"ALLGEFNR", Value(nr ? nr : ++next)},
                                 {"FIRMKAT", Value(cat)},
                                 {"SYSTEM", Value(system)},
                                 {"BESCHRD", Value(text)}});
    }
    std::string beschrD(uint32_t rec) { return text("ALLGEF", rec, "BESCHRD"); }
};

TEST_F(AllGefTest, TheListShowsTheProgramLanguagesColumnsWithCheckBoxesAndItsCaption) {
    hazard("EL", "Stromschlag", true);
    for (const auto& [language, letter] : std::vector<std::pair<const char*, std::string>>{
             {"D", "D"}, {"I", "I"}, {"E", "E"}, {"X", "D"}}) {
        SCOPED_TRACE(language);
        appstate::appState().cLanguage = language;
        auto list = openList("ALLGEFBROWSER", openServer("ALLGEF"));
        EXPECT_EQ(columnFields(*list),
                  (std::vector<std::string>{"FIRMKAT", "SYSTEM", "BESCHR" + letter,
                                            "SCHUTZM" + letter, "BEMERK" + letter}));
        std::vector<std::string> captions;
        for (const auto& col : list->browser()->grid()->columns())
            captions.push_back(col->caption());
        EXPECT_EQ(captions, (std::vector<std::string>{"Firmen-Kategorie", "System", "Gefährdung",
                                                      "Schutzmassnahme", "Bemerkung"}));
        EXPECT_TRUE(list->browser()->grid()->viewLogicAsCheckBox());
        EXPECT_EQ(list->caption(), "Allgemeine Gefahren");
        if (*language == 'D') shoot(*list, "catalogues_allgef_list");
        list->close();
    }
}

TEST_F(AllGefTest, AStartKeyIsTakenOnlyWhenFound) {
    const uint32_t el = hazard("EL", "Elektro");
    const uint32_t hb = hazard("HB", "Hochbau");
    struct Case {
        Value start;
        uint32_t record;
    } cases[] = {{Value("HB"), hb}, {Value("GX"), el}, {Value(""), el}, {Value(), el}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toText());
        // The list opens its own server, on the category order; "GX" soft-seeks onto "HB".
        auto list = openList("ALLGEFBROWSER", nullptr, Value(), Value(), c.start);
        EXPECT_EQ(list->dbServer()->recNo(), c.record);
        list->close();
    }
}

TEST_F(AllGefTest, AShippedRowsDeleteIsRefusedBeforeAnyQuestionOutsideTypeS) {
    const uint32_t shipped = hazard("EL", "Geliefert", true);
    const uint32_t own = hazard("EL", "Eigene");
    auto server = openServer("ALLGEF");
    auto list = openList("ALLGEFBROWSER", server);
    for (const char* type : {"E", "M"}) {
        appstate::appState().cTyp = type;
        ASSERT_TRUE(server->goTo(shipped));
        EXPECT_FALSE(list->deleteRecord());
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"System-Satz darf nicht gelöscht werden!"});
    }
    // In type "S" the question comes, and No keeps the row.
    appstate::appState().cTyp = "S";
    ASSERT_TRUE(server->goTo(shipped));
    rec->answer(core::kReplyNo);
    list->deleteRecord();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Soll dieser Satz wirklich gelöscht werden??"});
    EXPECT_EQ(liveRows("ALLGEF"), 2u);
    // An own row goes after the question in type "E".
    appstate::appState().cTyp = "E";
    ASSERT_TRUE(server->goTo(own));
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->deleteRecord());
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_EQ(liveRows("ALLGEF"), 1u);
}

TEST_F(AllGefTest, TheThreeEditStatesWithAndWithoutTheDocumentsTab) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t shipped = hazard("EL", "Geliefert", true);
    const uint32_t own = hazard("EL", "Eigene");
    auto server = openServer("ALLGEF");

    // Editable: an own row in type "E", the System box disabled and unticked, documents.
    ASSERT_TRUE(server->goTo(own));
    auto w = openEditor("ALLGEFEDIT", server);
    EXPECT_EQ(w->caption(), "Änderung Allgemeine Gefahr");
    EXPECT_TRUE(w->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_FALSE(w->control(Symbol("SYSTEM"))->isEnabled());
    EXPECT_FALSE(w->control(Symbol("SYSTEM"))->value().asLogical());
    EXPECT_FALSE(w->control(Symbol("FKBESCHR"))->isEnabled());
    EXPECT_TRUE(hasTab(*w, "ALLGEFDOKUMENTE"));
    EXPECT_EQ(currentTab(*w), Symbol("ALLGEFPAGE1"));
    for (const char* p : {"ALLGEFPAGE1", "ALLGEFPAGE2", "ALLGEFPAGE3"}) {
        page(*w, p);
        shoot(*w, std::string("catalogues_allgef_") + p);
    }
    w->cancelButton();

    // Read-only: the shipped row outside type "S": every control off, on the pages too, no
    // documents and no drop; Esc still closes it and nothing is written.
    registerDocuments("doc", 1, 0, "EL");
    ASSERT_TRUE(server->goTo(shipped));
    w = openEditor("ALLGEFEDIT", server);
    for (const char* c : {"OKBUTTON", "CANCELBUTTON", "FIRMKAT", "SYSTEM"})
        EXPECT_FALSE(w->control(Symbol(c))->isEnabled()) << c;
    const std::pair<const char*, const char*> pages[] = {
        {"ALLGEFPAGE1", "BESCHRD"}, {"ALLGEFPAGE2", "SCHUTZMI"}, {"ALLGEFPAGE3", "BEMERKE"}};
    for (const auto& [p, field] : pages) {
        gui::Window* pg = w->getTabPage(Symbol(p));
        ASSERT_NE(pg, nullptr) << p;
        EXPECT_FALSE(pg->control(Symbol(field))->isEnabled()) << field;
    }
    EXPECT_FALSE(hasTab(*w, "ALLGEFDOKUMENTE"));
    EXPECT_FALSE(w->hasDocumentsTab());
    shoot(*w, "catalogues_allgef_readonly");
    w->drop({tmp.file("doc1.pdf")});
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(liveRows("DOKULINK"), 0u);
    gui::test::pressKey(w->surface(), gui::VK_ESCAPE);
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(beschrD(shipped), "Geliefert");

    // In type "S" the same row is editable with its System box, still without documents.
    appstate::appState().cTyp = "S";
    ASSERT_TRUE(server->goTo(shipped));
    w = openEditor("ALLGEFEDIT", server);
    EXPECT_TRUE(w->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_TRUE(w->control(Symbol("SYSTEM"))->isEnabled());
    EXPECT_FALSE(hasTab(*w, "ALLGEFDOKUMENTE"));
    w->cancelButton();

    // New: a pending append, the category focused, documents offered.
    appstate::appState().cTyp = "E";
    w = openEditor("ALLGEFADD", server);
    runPostedEvents();
    EXPECT_TRUE(server->appendPending());
    EXPECT_EQ(w->caption(), "Allgemeine Gefahr anlegen");
    EXPECT_EQ(focusName(*w), "FIRMKAT");
    EXPECT_TRUE(hasTab(*w, "ALLGEFDOKUMENTE"));
    w->cancelButton();
    EXPECT_EQ(liveRows("ALLGEF"), 2u);
}

TEST_F(AllGefTest, OkWithAnEmptyAnUnknownAndAValidCategoryAskingEveryPage) {
    auto server = openServer("ALLGEF");
    struct Case {
        const char* category;
        const char* box;  // empty: saved
    } cases[] = {{"", ""}, {"XX", "Ungültiger Feld-Wert!"}, {"EL", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const size_t before = liveRows("ALLGEF");
        const double count = counter("ALLGEFNR");
        auto w = openEditor("ALLGEFADD", server);
        type(*w, "FIRMKAT", c.category);
        type(*page(*w, "ALLGEFPAGE1"), "BESCHRD", std::string("Gefahr ") + c.category);
        w->okButton();
        runPostedEvents();
        if (*c.box) {
            EXPECT_EQ(takeBoxes(),
                      std::vector<std::string>{std::string(c.box) + "\r\n(Firmen-Kategorie)"});
            EXPECT_TRUE(isOpen(*w));
            EXPECT_EQ(focusName(*w), "FIRMKAT");
            EXPECT_EQ(liveRows("ALLGEF"), before);
            EXPECT_EQ(counter("ALLGEFNR"), count);
            w->cancelButton();
        } else {
            EXPECT_TRUE(takeBoxes().empty());
            EXPECT_FALSE(isOpen(*w));
            EXPECT_EQ(liveRows("ALLGEF"), before + 1);
            // The pages never shown were asked too.
            for (const char* p : {"ALLGEFPAGE2", "ALLGEFPAGE3"})
                EXPECT_TRUE(w->tabControl()->isCreated(Symbol(p))) << p;
        }
        runPostedEvents();
    }
    EXPECT_EQ(text("ALLGEF", 2, "FIRMKAT"), "EL");
}

TEST_F(AllGefTest, F12OnAPageSavesAndCancelAfterEditsOnTwoPagesDropsBoth) {
    const uint32_t row = hazard("EL", "Sturz");
    auto server = openServer("ALLGEF");
    auto list = openList("ALLGEFBROWSER", server);
    ASSERT_TRUE(server->goTo(row));
    auto w = openEditor("ALLGEFEDIT", server, Value(list));
    gui::Window* p2 = page(*w, "ALLGEFPAGE2");
    type(*p2, "SCHUTZMI", "Casco");
    gui::test::keyUp(p2->control(Symbol("SCHUTZMI"))->widget(), gui::VK_F12);
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(text("ALLGEF", row, "SCHUTZMI"), "Casco");

    w = openEditor("ALLGEFEDIT", server, Value(list));
    type(*page(*w, "ALLGEFPAGE1"), "BESCHRD", "verworfen");
    type(*page(*w, "ALLGEFPAGE3"), "BEMERKE", "discarded");
    w->cancelButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(beschrD(row), "Sturz");
    EXPECT_EQ(text("ALLGEF", row, "BEMERKE"), "");
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("BESCHRD")).toText()), "Sturz");
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("BEMERKE")).toText()), "");
}

TEST_F(AllGefTest, TheCategoryTextIsInTheProgramLanguageAndEmptyForAVanishedCategory) {
    hazard("EL", "Elektro");
    const uint32_t gone = hazard("ZZ", "Verschwunden");
    auto server = openServer("ALLGEF");
    for (const auto& [language, expected] : std::vector<std::pair<const char*, const char*>>{
             {"D", "Elektro"}, {"I", "Elettrico"}, {"E", "Electrical"}}) {
        appstate::appState().cLanguage = language;
        server->goTop();
        auto w = openEditor("ALLGEFEDIT", server);
        EXPECT_EQ(w->control(Symbol("FKBESCHR"))->textValue(), expected) << language;
        w->cancelButton();
    }
    ASSERT_TRUE(server->goTo(gone));
    auto w = openEditor("ALLGEFEDIT", server);
    EXPECT_EQ(w->control(Symbol("FKBESCHR"))->textValue(), "");
    EXPECT_TRUE(takeBoxes().empty());
    w->cancelButton();
}

TEST_F(AllGefTest, NumbersComeFromTheCounterPastRowsInUseAndOnlyOnceAWindow) {
    auto server = openServer("ALLGEF");
    // An empty NUMMERN: its record is made, the first row gets 1, every other counter is 0.
    auto w = openEditor("ALLGEFADD", server);
    type(*w, "FIRMKAT", "EL");
    w->okButton();
    runPostedEvents();
    ASSERT_EQ(liveRows("NUMMERN"), 1u);
    EXPECT_EQ(number("ALLGEF", 1, "ALLGEFNR"), 1);
    EXPECT_EQ(counter("ALLGEFNR"), 1);
    for (const char* other : {"SCHUTZANR", "ARBABNR", "GEFSTOFFNR", "LAERMESSNR", "MASCHGERNR"})
        EXPECT_EQ(counter(other), 0) << other;

    // A counter behind rows in use: 41 with rows 42 and 43 gives 44.
    auto nummern = openServer("NUMMERN");
    ASSERT_TRUE(nummern->lockCurrentRecord());
    nummern->fieldPut(Value("ALLGEFNR"), Value(41));
    ASSERT_TRUE(nummern->commit());
    nummern->unlock();
    nummern->close();
    hazard("EL", "42", false, 42);
    hazard("EL", "43", false, 43);
    server->goTop();
    const uint32_t shown = server->recNo();
    w = openEditor("ALLGEFADD", server);
    type(*w, "FIRMKAT", "HB");
    // OK that keeps the window open, then a second OK: the same number.
    EXPECT_TRUE(w->okButton(Value(false)));
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(number("ALLGEF", 4, "ALLGEFNR"), 44);
    EXPECT_EQ(counter("ALLGEFNR"), 44);
    type(*page(*w, "ALLGEFPAGE1"), "BESCHRD", "zweites OK");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(liveRows("ALLGEF"), 4u);
    EXPECT_EQ(number("ALLGEF", 4, "ALLGEFNR"), 44);
    EXPECT_EQ(beschrD(4), "zweites OK");
    EXPECT_EQ(counter("ALLGEFNR"), 44);

    // Cancel leaves the table and the counter alone and goes back to the record shown.
    ASSERT_TRUE(server->goTo(shown));
    w = openEditor("ALLGEFADD", server);
    type(*w, "FIRMKAT", "EL");
    w->cancelButton();
    EXPECT_EQ(liveRows("ALLGEF"), 4u);
    EXPECT_EQ(counter("ALLGEFNR"), 44);
    EXPECT_EQ(server->recNo(), shown);
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(AllGefTest, CopiesAreNumberedAnewAndKeepTheSystemMarkOnlyInTypeS) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t source = hazard("EL", "Vorlage", true, 7);
    auto server = openServer("ALLGEF");
    struct Case {
        const char* type;
        bool system;
    } cases[] = {{"E", false}, {"M", false}, {"S", true}};
    uint32_t rows = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        appstate::appState().cTyp = c.type;
        ASSERT_TRUE(server->goTo(source));
        auto w = openEditor("ALLGEFDUPLICATE", server);
        EXPECT_EQ(w->control(Symbol("FKBESCHR"))->textValue(), "Elektro");
        EXPECT_TRUE(w->control(Symbol("OKBUTTON"))->isEnabled());
        // Decided as on the new record: documents also for the shipped copy of type "S".
        EXPECT_TRUE(hasTab(*w, "ALLGEFDOKUMENTE"));
        w->okButton();
        runPostedEvents();
        ASSERT_EQ(liveRows("ALLGEF"), ++rows);
        EXPECT_EQ(stored("ALLGEF", rows, "SYSTEM").asLogical(), c.system);
        EXPECT_EQ(beschrD(rows), "Vorlage");
        EXPECT_NE(number("ALLGEF", rows, "ALLGEFNR"), 7);
    }
    EXPECT_EQ(number("ALLGEF", source, "ALLGEFNR"), 7);
    EXPECT_TRUE(stored("ALLGEF", source, "SYSTEM").asLogical());

    // The preset of type "S": a new row is shipped unless the box is unticked.
    for (bool untick : {false, true}) {
        auto w = openEditor("ALLGEFADD", server);
        EXPECT_TRUE(w->control(Symbol("SYSTEM"))->value().asLogical());
        if (untick) {
            gui::Control* box = w->control(Symbol("SYSTEM"));
            // As a click does it.
            qobject_cast<QAbstractButton*>(box->widget())->click();
        }
        w->okButton();
        runPostedEvents();
        ASSERT_EQ(liveRows("ALLGEF"), ++rows);
        EXPECT_EQ(stored("ALLGEF", rows, "SYSTEM").asLogical(), !untick);
    }
}

TEST_F(AllGefTest, LocksHeldByAHelperProcessWriteNothingAndDrawNoNumber) {
    const uint32_t row = hazard("EL", "Gesperrt", false, 5);
    addRow("NUMMERN", {{"ALLGEFNR", Value(5)}});
    auto server = openServer("ALLGEF");

    // The stored row held elsewhere: the edit stays in the window and reaches the file later.
    {
        LockHolder holder(folder.file("ALLGEF.DBF"), row);
        ASSERT_TRUE(holder.held());
        ASSERT_TRUE(server->goTo(row));
        auto w = openEditor("ALLGEFEDIT", server);
        type(*page(*w, "ALLGEFPAGE1"), "BESCHRD", "Geändert");
        w->okButton();
        runPostedEvents();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Kann Satz nicht sperren!"});
        EXPECT_TRUE(isOpen(*w));
        EXPECT_EQ(beschrD(row), "Gesperrt");
        EXPECT_EQ(holder.release(), 0);
        w->okButton();
        runPostedEvents();
        EXPECT_FALSE(isOpen(*w));
        EXPECT_EQ(beschrD(row), "Geändert");
    }

    // The counter held elsewhere: no number drawn, no row, the window open until it saves.
    const auto timeout = data::counterLockTimeout();
    data::setCounterLockTimeout(std::chrono::milliseconds(100));
    {
        LockHolder holder(folder.file("NUMMERN.DBF"), 1);
        ASSERT_TRUE(holder.held());
        auto w = openEditor("ALLGEFADD", server);
        type(*w, "FIRMKAT", "HB");
        w->okButton();
        runPostedEvents();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"kann Nummerntabelle nicht sperren!"});
        EXPECT_TRUE(isOpen(*w));
        EXPECT_TRUE(server->appendPending());
        EXPECT_EQ(liveRows("ALLGEF"), 1u);
        EXPECT_EQ(counter("ALLGEFNR"), 5);
        EXPECT_EQ(holder.release(), 0);
        w->okButton();
        runPostedEvents();
        EXPECT_FALSE(isOpen(*w));
        EXPECT_EQ(number("ALLGEF", 2, "ALLGEFNR"), 6);
    }
    data::setCounterLockTimeout(timeout);
}

TEST_F(AllGefTest, DroppedFilesAreLinkedToTheSavedRowAfterTheQuestionOnANewOne) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const std::vector<std::string> files = registerDocuments("doc", 12, 0, "EL");
    auto server = openServer("ALLGEF");

    // A new row, No: nothing stored, nothing linked.
    auto w = openEditor("ALLGEFADD", server);
    type(*w, "FIRMKAT", "EL");
    rec->answer(core::kReplyNo);
    w->drop({files[0]});
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                               "Allgemeine Gefahr ist noch nicht gespeichert - jetzt speichern?"});
    EXPECT_TRUE(server->appendPending());
    EXPECT_EQ(liveRows("ALLGEF"), 0u);
    EXPECT_EQ(liveRows("DOKULINK"), 0u);

    // Yes with an unknown category: the category's message, nothing stored or linked.
    type(*w, "FIRMKAT", "XX");
    rec->answer(core::kReplyYes);
    w->drop({files[0]});
    EXPECT_EQ(takeBoxes().back(), "Ungültiger Feld-Wert!\r\n(Firmen-Kategorie)");
    EXPECT_EQ(liveRows("ALLGEF"), 0u);
    EXPECT_EQ(liveRows("DOKULINK"), 0u);
    // (NUMMERN holds the documents' counter; no general-hazard number was taken.)
    EXPECT_EQ(counter("ALLGEFNR"), 0);

    // Yes: the row gets its number, the window stays open, the file is linked to it.
    type(*w, "FIRMKAT", "EL");
    rec->answer(core::kReplyYes);
    w->drop({files[0]});
    runPostedEvents();
    EXPECT_TRUE(isOpen(*w));
    ASSERT_EQ(liveRows("ALLGEF"), 1u);
    EXPECT_EQ(number("ALLGEF", 1, "ALLGEFNR"), 1);
    expectLinks(1, "AG", 1);
    EXPECT_EQ(currentTab(*w), Symbol("ALLGEFDOKUMENTE"));
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));

    // Twelve files on the saved row: 1444, then the first ten linked, the tab to the front.
    ASSERT_TRUE(server->goTo(1));
    w = openEditor("ALLGEFEDIT", server);
    takeBoxes();
    w->drop(files);
    runPostedEvents();
    EXPECT_EQ(takeBoxes(),
              std::vector<std::string>{"maximal 10 Dokumente können auf einmal eingefügt werden!"});
    expectLinks(10, "AG", 1);
    EXPECT_EQ(currentTab(*w), Symbol("ALLGEFDOKUMENTE"));
    auto* grid = w->getDokumenteGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->artLink(), "AG");
    EXPECT_EQ(grid->dokLinkNr(), 1);
    EXPECT_EQ(grid->firmenNr(), 0);
    shoot(*w, "catalogues_allgef_documents");
    w->cancelButton();
}

TEST_F(AllGefTest, TheDocumentsPageAddsAtOnceOnASavedRowAndItsCancelCancelsTheEdit) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t row = hazard("EL", "Mit Dokumenten", false, 3);
    auto server = openServer("ALLGEF");
    ASSERT_TRUE(server->goTo(row));
    auto w = openEditor("ALLGEFEDIT", server);
    // The list is reached through the edit window before the page was ever shown.
    auto* grid = w->getDokumenteGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->dokLinkNr(), 3);
    std::vector<std::string> shown;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            shown.push_back(r.kind);
            return 2;
        });
        page(*w, "ALLGEFDOKUMENTE")->send("NEUBUTTON");
    }
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(takeBoxes().empty());

    type(*page(*w, "ALLGEFPAGE1"), "BESCHRD", "verworfen");
    page(*w, "ALLGEFDOKUMENTE")->send("CANCELBUTTON");
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(beschrD(row), "Mit Dokumenten");
}

TEST_F(AllGefTest, TheFormClassesAreFoundByNameWithTheirTemplatesControlsAndTexts) {
    auto server = openServer("ALLGEF");
    struct Case {
        const char* form;
        const char* control;
        int label;
        const char* text;
    } cases[] = {
        {"_ALLGEFEDIT", "FIRMKAT", 101, "Firmen-Kategorie"},
        {"_ALLGEFPAGE3", "BEMERKE", 103, "Schutzmassnahme"},
        {"_ALLGEFDOKUMENTE", "DOKUMENTEGRID", 104, "Dokument entfernen"},
        {"_SCHUTZAEDIT", "FKBESCHR", 105, "Firmen-Kategorie"},
        {"_SCHUTZAPAGE2", "SCHUTZAI", 101, "Schutzausrüstung"},
        {"_SCHUTZADOKUMENTE", "NEUBUTTON", 102, "Dokument anzeigen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const Value args[] = {Value(shell), Value(), Value(server)};
        auto form = std::dynamic_pointer_cast<EntityForm>(
            core::ClassRegistry::instance().create(Symbol(c.form), core::Args(args)));
        ASSERT_NE(form, nullptr);
        windows.push_back(form);
        EXPECT_NE(form->control(Symbol(c.control)), nullptr);
        ASSERT_NE(form->control(c.label), nullptr);
        EXPECT_EQ(form->control(c.label)->caption(), c.text);
    }
}

TEST_F(AllGefTest, TheMainWindowsCommandsFindBothListsByName) {
    // The command's table and the class it creates by name with the main window's arguments.
    for (const auto& [command, table] : std::vector<std::pair<const char*, const char*>>{
             {"ALLGEFBROWSER", "ALLGEF"}, {"SCHUTZABROWSER", "SCHUTZA"}}) {
        SCOPED_TRACE(command);
        const shell::ListCommand* row = nullptr;
        for (const shell::ListCommand& r : shell::listCommands())
            if (std::string(r.command) == command) row = &r;
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->table, table);
        auto server = openServer(table);
        const Value args[] = {Value(shell), Value(), Value(server)};
        auto list = std::dynamic_pointer_cast<EntityBrowser>(
            core::ClassRegistry::instance().create(Symbol(command), core::Args(args)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->dbServer(), server);
        list->close();
    }
    EXPECT_TRUE(takeBoxes().empty());
}

// The main window keeps the lists it opens as its children until they close.
TEST_F(AllGefTest, ListsOpenedByTheMainWindowCloseAndLeaveIt) {
    auto mainWin = gui::makeWindow<shell::AppShellWindow>(appstate::appState(), std::string());
    for (const char* command : {"ALLGEFBROWSER", "SCHUTZABROWSER", "ARBABBROWSER"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(mainWin->send(command).asLogical());
        ASSERT_EQ(mainWin->children().size(), 1u);
        auto list = std::dynamic_pointer_cast<gui::Window>(mainWin->children().back());
        ASSERT_NE(list, nullptr);
        list->close();
        EXPECT_TRUE(mainWin->children().empty());
    }
    mainWin->close();
}

// A list in the main window fills its frame, and follows it as the user sizes the window.
TEST_F(AllGefTest, AListInTheMainWindowFillsItsFrameAsItIsSized) {
    hazard("EL", "Stromschlag", true);
    auto mainWin = gui::makeWindow<shell::AppShellWindow>(appstate::appState(), std::string());
    mainWin->show();
    mainWin->widget()->resize(1000, 700);
    runPostedEvents();
    ASSERT_TRUE(mainWin->send("ALLGEFBROWSER").asLogical());
    auto list = std::dynamic_pointer_cast<EntityBrowser>(mainWin->children().back());
    ASSERT_NE(list, nullptr);
    QWidget* grid = list->browser()->widget();
    QWidget* frame = list->widget();
    // The grab delivers the resizes that a widget offscreen only keeps pending.
    gui::test::saveScreenshot(mainWin->widget(), "catalogues_list_in_main_window");
    const int wide = grid->width();
    EXPECT_GT(wide, frame->width() - 60);
    EXPECT_GT(grid->height(), frame->height() / 2);
    frame->resize(frame->width() - 200, frame->height() - 200);
    gui::test::saveScreenshot(mainWin->widget(), "catalogues_list_in_main_window_smaller");
    EXPECT_LT(grid->width(), wide);
    EXPECT_GT(grid->width(), frame->width() - 60);
    list->close();
    mainWin->close();
}

}  // namespace
}  // namespace kb::catalogues::test
