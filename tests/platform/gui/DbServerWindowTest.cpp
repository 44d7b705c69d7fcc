#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::gui {
namespace {

using core::Value;

// A data window bound to a real table server: it shows the record, writes an edit into the
// server, refuses what the field's specification refuses, and follows the server's moves.
class DbServerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = tmp.file("PERSON.DBF");
        Value structure = Value::array(
            {Value::array({"NAME", "C", 20, 0}), Value::array({"CITY", "C", 2, 0}),
             Value::array({"SINCE", "D", 8, 0}), Value::array({"ACTIVE", "L", 1, 0}),
             Value::array({"SALARY", "N", 10, 2}), Value::array({"NOTES", "M", 10, 0})});
        ASSERT_TRUE(dbserver::DbServer::create(path, structure));
        server = std::make_shared<dbserver::DbServer>(path);
        ASSERT_TRUE(server->used());
        for (const char* name : {"HUBER", "PICHLER"}) {
            ASSERT_TRUE(server->append());
            server->fieldPut(Value("NAME"), Value(name));
            server->fieldPut(Value("SINCE"), Value(core::Date::fromYmd(2020, 3, 1)));
            server->fieldPut(Value("SALARY"), Value(1250.5));
            ASSERT_TRUE(server->commit());
            server->unlock();
        }
        server->goTop();
        server->fieldSpec(Value("NAME"))->setRequired(true);
    }
    kb::test::TempDir tmp;
    std::string path;
    std::shared_ptr<dbserver::DbServer> server;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(DbServerWindowTest, ShowsEditsValidatesAndFollows) {
    auto t = DialogTemplate::loadFile(test::dialogFolder() + "/PERSONEDIT.dlg");
    ASSERT_TRUE(t.has_value());
    auto w = makeWindow<DataWindow>(nullptr, *t, server, DataWindow::Placement::ModelessDialog);
    EXPECT_EQ(server->clientCount(), 1u);
    auto* name = w->controlAs<SingleLineEdit>(101);
    EXPECT_EQ(name->textValue(), "HUBER");
    EXPECT_EQ(w->controlAs<SingleLineEdit>(103)->textValue(), "01/03/2020");
    EXPECT_EQ(w->controlAs<SingleLineEdit>(105)->textValue(), "1250,50");
    EXPECT_EQ(server->fieldInfo(Value("SALARY")).decimals, 2);

    // The required check of the field's specification refuses an empty name.
    EXPECT_FALSE(server->fieldValidate(Value("NAME"), Value("")).empty());
    EXPECT_TRUE(server->fieldValidate(Value("NAME"), Value("X")).empty());

    // An edit goes into the server's record; the commit writes it to the file. A plain server
    // on a shared table takes changes only under a lock (the record buffer above it does not).
    w->show();
    ASSERT_TRUE(server->lockCurrentRecord());
    name->setTextValue("GRUBER");
    name->setModified(true);
    ASSERT_TRUE(w->performValidations());
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "GRUBER              ");
    ASSERT_TRUE(w->commit());
    server->unlock();
    dbserver::DbServer other(path);
    other.goTop();
    EXPECT_EQ(other.fieldGet(Value("NAME")).asString(), "GRUBER              ");

    // The window follows the server when it moves.
    server->skip(1);
    EXPECT_EQ(name->textValue(), "PICHLER");
    w->hide();
    w.reset();
    EXPECT_EQ(server->clientCount(), 0u);
    EXPECT_TRUE(server->used()) << "the window lets go without closing the server";
    server->skip(-1);  // the expired client is passed over
    EXPECT_EQ(server->fieldGet(Value("NAME")).asString(), "GRUBER              ");
}

}  // namespace
}  // namespace kb::gui
