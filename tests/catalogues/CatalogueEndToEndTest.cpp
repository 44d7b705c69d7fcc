// The four editors driven through their list windows on a fresh data folder (add, edit, copy,
// delete, and a cancel that writes nothing), with a screenshot of each list, edit window and
// page; then an independent xBase reader (python3-dbf) reads the tables and memos back.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "platform/core/Services.h"
#include "support/Python.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

using kb::test::pythonDbfAvailable;

class CatalogueEndToEndTest : public CatalogueTest {
  protected:
    // Opens the list's editor for a command and answers it.
    EntityEdit* command(EntityBrowser& list, const char* cmd) {
        list.send(Symbol(cmd));
        runPostedEvents();
        EntityEdit* w = newestEditor();
        EXPECT_NE(w, nullptr) << cmd;
        return w;
    }
    void ok(EntityEdit& w) {
        w.okButton();
        runPostedEvents();
        EXPECT_FALSE(isOpen(w)) << w.className().name();
    }
    void deleteCurrent(EntityBrowser& list) {
        rec->answer(core::kReplyYes);
        EXPECT_TRUE(list.deleteRecord());
        runPostedEvents();
    }
};

TEST_F(CatalogueEndToEndTest, FourEditorsThroughTheirListsAsAnotherReaderSeesThem) {
    // --- firm categories
    auto cats = openServer("FIRMKAT");
    auto catList = openList("FIRMKATBROWSER", cats);
    EntityEdit* w = command(*catList, "ADDRECORD");
    type(*w, "FIRMKAT", "EL");
    type(*w, "BESCHRD", "Elektro");
    type(*w, "BESCHRI", "Elettrico");
    shoot(*w, "catalogues_firmkat_edit");
    ok(*w);
    w = command(*catList, "ADDRECORD");
    type(*w, "FIRMKAT", "HB");
    type(*w, "BESCHRD", "Hochbau");
    ok(*w);
    w = command(*catList, "DUPLICATERECORD");
    type(*w, "FIRMKAT", "TB");
    ok(*w);
    cats->setOrder(Value("FIRMKAT"));
    ASSERT_TRUE(cats->seek(Value("EL")));
    w = command(*catList, "EDITRECORD");
    type(*w, "BESCHRE", "Electrical");
    ok(*w);
    w = command(*catList, "EDITRECORD");
    type(*w, "BESCHRD", "verworfen");
    w->cancelButton();
    runPostedEvents();
    ASSERT_TRUE(cats->seek(Value("TB")));
    deleteCurrent(*catList);
    EXPECT_EQ(takeBoxes().back(), "0 Sätze wurden gelöscht");
    shoot(*catList, "catalogues_firmkat_list");

    // --- hazards
    auto hazards = openServer("GEFAHR");
    auto hazList = openList("GEFAHRBROWSER", hazards);
    w = command(*hazList, "ADDRECORD");
    type(*w, "FIRMKAT", "EL");
    gui::Window* p = page(*w, "GEFAHRPAGE1");
    type(*p, "ZUORDNUNGD", "Stromschlag");
    type(*p, "BESCHRD", "Arbeiten an\r\nLeitungen");
    type(*p, "SCHUTZMD", "Freischalten");
    shoot(*w, "catalogues_gefahr_edit_page1");
    p = page(*w, "GEFAHRPAGE2");
    type(*p, "ZUORDNUNGI", "Folgorazione");
    shoot(*w, "catalogues_gefahr_edit_page2");
    page(*w, "GEFAHRPAGE3");
    shoot(*w, "catalogues_gefahr_edit_page3");
    ok(*w);
    hazards->goTop();
    w = command(*hazList, "DUPLICATERECORD");
    p = page(*w, "GEFAHRPAGE1");
    type(*p, "ZUORDNUNGD", "Kurzschluss");
    ok(*w);
    hazards->setOrder(Value(0));
    ASSERT_TRUE(hazards->goTo(2));
    w = command(*hazList, "EDITRECORD");
    p = page(*w, "GEFAHRPAGE1");
    type(*p, "SCHUTZMD", "Abdecken");
    ok(*w);
    ASSERT_TRUE(hazards->goTo(1));
    w = command(*hazList, "EDITRECORD");
    p = page(*w, "GEFAHRPAGE1");
    type(*p, "ZUORDNUNGD", "verworfen");
    w->cancelButton();
    runPostedEvents();
    ASSERT_TRUE(hazards->goTo(1));
    deleteCurrent(*hazList);
    shoot(*hazList, "catalogues_gefahr_list");

    // --- information texts
    auto infos = openServer("INFORM");
    auto infoList = openList("INFORMBROWSER", infos);
    w = command(*infoList, "ADDRECORD");
    type(*w, "TYP", "ALLG");
    type(*w, "PUNKT", "1");
    p = page(*w, "INFORMPAGE1");
    type(*p, "BESCHRD", "Baustelle");
    type(*p, "TEXTD", "Zugang nur\r\nmit Helm");
    shoot(*w, "catalogues_inform_edit_page1");
    page(*w, "INFORMPAGE2");
    shoot(*w, "catalogues_inform_edit_page2");
    page(*w, "INFORMPAGE3");
    shoot(*w, "catalogues_inform_edit_page3");
    ok(*w);
    infos->goTop();
    w = command(*infoList, "DUPLICATERECORD");
    type(*w, "PUNKT", "2");
    ok(*w);
    infos->setOrder(Value(0));
    ASSERT_TRUE(infos->goTo(2));
    w = command(*infoList, "EDITRECORD");
    p = page(*w, "INFORMPAGE3");
    type(*p, "BESCHRE", "Site");
    ok(*w);
    ASSERT_TRUE(infos->goTo(1));
    deleteCurrent(*infoList);
    shoot(*infoList, "catalogues_inform_list");

    // --- miscellaneous texts
    auto misc = openServer("VERSCH");
    auto miscList = openList("VERSCHBROWSER", misc);
    w = command(*miscList, "ADDRECORD");
    type(*w, "TYP", "FUNK");
    type(*w, "FIRMKAT", "HB");
    type(*w, "BESCHRD", "Polier");
    shoot(*w, "catalogues_versch_edit");
    ok(*w);
    misc->goTop();
    w = command(*miscList, "DUPLICATERECORD");
    type(*w, "BESCHRD", "Vorarbeiter");
    ok(*w);
    misc->setOrder(Value(0));
    ASSERT_TRUE(misc->goTo(1));
    w = command(*miscList, "EDITRECORD");
    type(*w, "BESCHRI", "Capo squadra");
    ok(*w);
    ASSERT_TRUE(misc->goTo(2));
    w = command(*miscList, "ADDRECORD");
    type(*w, "TYP", "XYZ");
    w->okButton();  // refused
    w->cancelButton();
    runPostedEvents();
    ASSERT_TRUE(misc->goTo(2));
    deleteCurrent(*miscList);
    shoot(*miscList, "catalogues_versch_list");

    for (auto& l : {catList, hazList, infoList, miscList}) l->close();
    cats->close();
    hazards->close();
    infos->close();
    misc->close();

    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    const std::string script = R"(import dbf, sys
folder = sys.argv[1]
def text(v):
    # A logical field never written reads as None: a row that is not shipped.
    return str(bool(v)) if v is None or isinstance(v, bool) else str(v).strip().replace('\r\n', '/')
def dump(name, fields):
    t = dbf.Table(folder + name + '.DBF')
    t.open(dbf.READ_ONLY)
    for r in t:
        if dbf.is_deleted(r):
            continue
        print(name, '|'.join(text(r[f]) for f in fields))
    t.close()
dump('FIRMKAT', ['firmkat', 'beschrd', 'beschri', 'beschre'])
dump('GEFAHR', ['firmkat', 'system', 'zuordnungd', 'zuordnungi', 'beschrd', 'schutzmd'])
dump('INFORM', ['typ', 'punkt', 'beschrd', 'beschre', 'textd'])
dump('VERSCH', ['typ', 'firmkat', 'system', 'beschrd', 'beschri'])
)";
    const std::string out = runPython(script);
    EXPECT_EQ(out,
              "FIRMKAT EL|Elektro|Elettrico|Electrical\n"
              "FIRMKAT HB|Hochbau||\n"
              "GEFAHR EL|False|Kurzschluss|Folgorazione|Arbeiten an/Leitungen|Abdecken\n"
              "INFORM ALLG|2|Baustelle|Site|Zugang nur/mit Helm\n"
              "VERSCH FUNK|HB|False|Polier|Capo squadra\n");
}

}  // namespace
}  // namespace kb::catalogues::test
