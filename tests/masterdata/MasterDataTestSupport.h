#pragma once
// The master-data editor tests: the catalogue editors' fixture with the document windows and
// the master-data editors registered, and helpers that drive a list's editors.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "browse/ChoiceDialog.h"
#include "data/DocumentTables.h"
#include "documents/DocumentRegistration.h"
#include "masterdata/MasterDataRegistration.h"
#include "support/Python.h"

namespace kb::masterdata::test {

using catalogues::EntityBrowser;
using catalogues::EntityEdit;
using catalogues::test::isOpen;
using catalogues::test::runPostedEvents;

class MasterDataTest : public catalogues::test::CatalogueTest {
  protected:
    static void SetUpTestSuite() {
        CatalogueTest::SetUpTestSuite();
        documents::registerDocumentClasses();
        registerMasterDataClasses();
    }
    void SetUp() override {
        CatalogueTest::SetUp();
        appstate::appState().cDataPath = folder.folder();
        appstate::appState().aFirmaArray.reset();
    }
    void TearDown() override {
        appstate::appState().lMitDokumentVerwaltung = false;
        appstate::appState().aFirmaArray.reset();
        CatalogueTest::TearDown();
    }
    EntityEdit* command(EntityBrowser& list, const char* cmd) {
        list.send(core::Symbol(cmd));
        runPostedEvents();
        EntityEdit* w = newestEditor();
        EXPECT_NE(w, nullptr) << cmd;
        return w;
    }
    // Sends PERFORMVALIDATIONS to w and expects it to pass when message is empty, else to fail
    // with that one box.
    void expectValidation(gui::Window& w, const std::string& message) {
        takeBoxes();
        const bool ok = w.send("PERFORMVALIDATIONS").asLogical();
        EXPECT_EQ(ok, message.empty());
        const auto boxes = takeBoxes();
        if (!ok) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], message);
        }
    }
    // The list's delete of its current row, answered Yes.
    bool deleteCurrent(EntityBrowser& list) {
        rec->answer(core::kReplyYes);
        const bool ok = list.deleteRecord();
        runPostedEvents();
        return ok;
    }
    static bool pythonDbfAvailable() { return kb::test::pythonDbfAvailable(); }
    // The live rows of the tables as an independent reader (python3-dbf) sees them: one line
    // per row, the table's name and the trimmed fields joined by "|"; each entry of dumps is
    // {table, "field1', 'field2"}.
    std::string readBack(const std::vector<std::pair<std::string, std::string>>& dumps) {
        std::string script = R"(import dbf, sys
folder = sys.argv[1]
def dump(name, fields):
    t = dbf.Table(folder + name + '.DBF')
    t.open(dbf.READ_ONLY)
    for r in t:
        if not dbf.is_deleted(r):
            print(name, '|'.join(str(r[f]).strip() for f in fields))
    t.close()
)";
        for (const auto& [table, fields] : dumps)
            script += "dump('" + table + "', ['" + fields + "'])\n";
        return runPython(script);
    }
};

// Answers the next choice dialog with item n (0: cancel); counts the dialogs and keeps their
// items' texts; with a name it writes a screenshot of the dialog.
struct ScriptedChoice {
    explicit ScriptedChoice(int n, std::string screenshot = {})
        : hook([this, n, screenshot](gui::ModalRequest& r) {
              auto* d = dynamic_cast<browse::ChoiceDialog*>(r.window);
              EXPECT_NE(d, nullptr) << r.kind;
              if (!d) return 0;
              ++shown;
              caption = d->caption();
              for (const core::Value& item : d->items())
                  texts.push_back(item.isArray() ? (*item.asArray())[0].toText() : item.toText());
              if (!screenshot.empty()) gui::test::saveScreenshot(d->widget(), screenshot);
              if (n == 0) return 2;
              d->visibleList()->setCurrentItemNo(n);
              d->okButton();
              return 1;
          }) {}
    int shown = 0;
    std::string caption;
    std::vector<std::string> texts;
    kb::test::ScopedModalHook hook;
};

}  // namespace kb::masterdata::test
