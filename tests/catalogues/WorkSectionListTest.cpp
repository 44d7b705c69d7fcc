// The work-section catalogue through its list window: a stored row edited on its three pages,
// moved onto a taken position (No writes nothing, Yes moves the following rows up to the first
// gap), copied and deleted, as another reader sees the files; and twelve files dropped on a
// stored row.

#include <gtest/gtest.h>

#include "WorkSectionFixture.h"
#include "appstate/EnhancedAppState.h"
#include "browse/QbBrowser.h"
#include "data/DocumentTables.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/Grid.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

class WorkSectionListTest : public WorkSectionFixture {
  protected:
    // The list's command on the row; the editor it opened.
    EntityEdit* command(EntityBrowser& list, uint32_t rec, const char* cmd) {
        EXPECT_TRUE(server->goTo(rec));
        list.send(Symbol(cmd));
        runPostedEvents();
        EntityEdit* w = newestEditor();
        EXPECT_NE(w, nullptr) << cmd;
        return w;
    }
    std::shared_ptr<data::BufferServer> server;
};

TEST_F(WorkSectionListTest, EditMoveCopyAndDeleteThroughTheList) {
    const uint32_t a = section("EL", 105, "A");
    const uint32_t b = section("EL", 106, "B");
    const uint32_t c = section("EL", 108, "C");
    server = openServer("ARBAB");
    auto list = openList("ARBABBROWSER", server);
    // The System column shows a check box, as the hazard list does.
    EXPECT_TRUE(list->browser()->grid()->viewLogicAsCheckBox());

    // A stored row on its three pages.
    EntityEdit* w = command(*list, a, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Änderung Arbeitsabschnitt");
    EXPECT_FALSE(w->control(Symbol("FIRMKAT"))->isEnabled());
    EXPECT_EQ(focusName(*w), "POSNR");
    const std::pair<const char*, const char*> edits[] = {
        {"ARBABPAGE2", "ARBABI"}, {"ARBABPAGE3", "BEMERKE"}, {"ARBABPAGE1", "BESCHRD"}};
    for (const auto& [p, field] : edits) {
        w->selectTab(Symbol(p));
        runPostedEvents();
        type(*w->getTabPage(Symbol(p)), field, std::string("neu ") + field);
    }
    shoot(*w, "catalogues_arbab_stored_edit");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"ARBAB"});

    // C onto the taken 105: No writes nothing, Yes moves A and B on, C's old 108 is free.
    w = command(*list, c, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    type(*w, "POSNR", "105");
    rec->answer(core::kReplyNo);
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Nachfolgende Positionen neu numerieren ?"});
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ((std::vector<double>{pos(a), pos(b), pos(c)}), (std::vector<double>{105, 106, 108}));
    rec->answer(core::kReplyYes);
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ((std::vector<double>{pos(a), pos(b), pos(c)}), (std::vector<double>{106, 107, 105}));

    // A copy of A: position 0 at first, a new number, the texts along.
    w = command(*list, a, "DUPLICATERECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Arbeitsabschnitt anlegen");
    EXPECT_EQ(server->fieldGet(Value("POSNR")).asNumber(), 0);
    type(*w, "POSNR", "109");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(liveRows("ARBAB"), 4u);
    const uint32_t copy = 4;
    EXPECT_NE(stored("ARBAB", copy, "ARBABNR").asNumber(),
              stored("ARBAB", a, "ARBABNR").asNumber());
    EXPECT_EQ(core::allTrim(text(copy, "BEMERKE")), "neu BEMERKE");

    // ... and deleted through the list after its question.
    ASSERT_TRUE(server->goTo(copy));
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->deleteRecord());
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Soll dieser Satz wirklich gelöscht werden??"});
    EXPECT_EQ(liveRows("ARBAB"), 3u);
    list->close();
    server->close();

    const auto out = readBack("ARBAB", "r.posnr, r.arbabd, r.beschrd, r.arbabi, r.bemerke");
    if (!out) GTEST_SKIP() << "python3-dbf is not installed";
    EXPECT_EQ(*out,
              "106|A|neu BESCHRD|neu ARBABI|neu BEMERKE\n"
              "107|B|||\n"
              "105|C|||\n");
}

TEST_F(WorkSectionListTest, TwelveFilesDroppedOnAStoredRowLinkTheFirstTen) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t a = section("EL", 105, "A");
    std::vector<std::string> files;
    {
        auto docs = data::openTable<data::Dokument>(false);
        for (int i = 1; i <= 12; ++i) {
            files.push_back(tmp.put("aa" + std::to_string(i) + ".pdf", "x"));
            EXPECT_TRUE(docs->append());
            docs->fieldPut(Value("DOKPFAD"), Value(files.back()));
            docs->fieldPut(Value("DOKBESCHR"), Value("Doku " + std::to_string(i)));
            docs->fieldPut(Value("FIRMKAT"), Value("EL"));
            EXPECT_TRUE(docs->commit());
            docs->unlock();
        }
        docs->close();
    }
    server = openServer("ARBAB");
    auto list = openList("ARBABBROWSER", server);
    EntityEdit* w = command(*list, a, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    takeBoxes();
    w->drop(files);
    runPostedEvents();
    EXPECT_EQ(takeBoxes(),
              std::vector<std::string>{"maximal 10 Dokumente können auf einmal eingefügt werden!"});
    EXPECT_EQ(liveRows("DOKULINK"), 10u);
    const double nr = stored("ARBAB", a, "ARBABNR").asNumber();
    for (uint32_t r = 1; r <= 10; ++r) {
        EXPECT_EQ(core::allTrim(stored("DOKULINK", r, "ARTLINK").asString()), "AA") << r;
        EXPECT_EQ(stored("DOKULINK", r, "DOKLINKNR").asNumber(), nr) << r;
        EXPECT_EQ(stored("DOKULINK", r, "DOKNR").asNumber(),
                  stored("DOKUMENT", r, "DOKNR").asNumber())
            << r;
    }
    EXPECT_EQ(w->tabControl()->selectedTab(), Symbol("ARBABDOKUMENTE"));
    w->cancelButton();
}

}  // namespace
}  // namespace kb::catalogues::test
