/*
 * Checks that an edit window takes text limits, descriptions and record rules from the data
 * dictionary. The fixture loads a one-table dictionary, creates the matching DBF file and opens it
 * through a DictDbServer, which the window then uses.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "TestDictionary.h"
#include "data/DictDbServer.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;

// A table of the data dictionary with a record rule on CITY.
const char* kFirms =
    "table FWFIRMA\ncaption 1 Firmen\n"
    "field NAME C 30\n caption Name\n descript Der Name der Firma\n"
    "field CITY C 20\n caption Ort\n valid !EMPTY(CITY)\n validdiag Der Ort fehlt\n"
    "field NOTES M 10\n caption Notizen\n"
    "tag NAME\n key NAME\n";

class DictionaryBound : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        // The dictionary must be in place before the server is opened and dict2Server applies it.
        kb::test::useDictionary({kFirms}, dict.path().string());
        using kb::test::row;
        ASSERT_TRUE(dbserver::DbServer::create(
            data.file("FWFIRMA.DBF"),
            kb::test::structureOf(
                {row("NAME", "C", 30), row("CITY", "C", 20), row("NOTES", "M", 10)})));
        server = std::make_shared<data::DictDbServer>(Value(data.file("FWFIRMA.DBF")));
        ASSERT_TRUE(server->used());
        server->dict2Server();
        EXPECT_TRUE(server->append());
    }
    void TearDown() override {
        // Closes the table before the dictionary it was opened with is forgotten.
        server->close();
        data::dictForget();
    }
    kb::test::TempDir dict, data;
    std::shared_ptr<data::DictDbServer> server;
};

TEST_F(DictionaryBound, LimitsLabelsAndTheRuleOfTheDictionary) {
    kb::test::ScopedRecordingServices rec;
    auto w = std::make_shared<EditStandIn>(nullptr, testTemplate("FWEDIT"), nullptr,
                                           gui::DataWindow::Placement::ModelessDialog);
    w->create();
    w->show();
    ASSERT_TRUE(w->use(server));
    EXPECT_EQ(dynamic_cast<gui::SingleLineEdit*>(w->ctl("NAME"))->textLimit(), 30);
    EXPECT_EQ(dynamic_cast<gui::MultiLineEdit*>(w->ctl("NOTES"))->textLimit(), 0);
    EXPECT_EQ(w->ctl("NAME")->hyperLabel().description, "Der Name der Firma");
    // CITY has no descript line, so its caption serves as the description.
    EXPECT_EQ(w->ctl("CITY")->hyperLabel().description, "Ort");

    server->fieldPut(Value("NAME"), Value("Huber"));
    w->ctl("NAME")->setFocus();
    // CITY is still empty, so its rule fails: the current control moves from NAME to CITY, and one
    // box shows the rule's own text. Once CITY is filled, the check passes without another box.
    EXPECT_FALSE(w->checkValues());
    EXPECT_EQ(w->currentControl(), w->ctl("CITY"));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Der Ort fehlt");

    server->fieldPut(Value("CITY"), Value("Bozen"));
    EXPECT_TRUE(w->checkValues());
    EXPECT_EQ(rec->boxes.size(), 1u);
}

}  // namespace
}  // namespace kb::ui::test
