/*
 * Builds the ground the selection tests stand on: an empty dictionary and a customer table with
 * one field of each kind, opened through a server class that adds computed values. The order in
 * the set-up matters: the dictionary path is set before a table is opened, and the tags are made
 * in an exclusive opening that ends before the shared server starts. Tests then append rows, build
 * a model over the server and walk it for the rows that pass.
 */
#include "SelectionTestSupport.h"

#include <QApplication>
#include <QDialog>

#include "GuiTestSupport.h"
#include "platform/core/StringFunctions.h"
#include "platform/rdd/DbfTable.h"

namespace kb::selection::test {

using core::Value;

// Trimmed because the field is padded to 20 characters: "Anton" gives "F-Anton".
core::Value Kunde::fName() {
    return Value("F-" + core::allTrim(fieldGet(Value("NAME")).toText()));
}
KB_DEFINE_CLASS(Kunde, data::VirtFieldDbServer, KB_METHOD(Kunde, fName), KB_METHOD(Kunde, ort))

SelLookup::SelLookup(core::Args) : dbserver::DbServer(file) {
    // Counts the constructions; the arguments passed in are ignored.
    ++opens;
}
KB_DEFINE_CLASS(SelLookup, dbserver::DbServer)

void SelectionTest::SetUp() {
    tools::mkdict::Dictionary empty;
    ASSERT_TRUE(tools::mkdict::writeDictionary(empty, dictDir.path().string()).ok);
    // Drops a dictionary loaded by an earlier test before the path changes.
    data::dictForget();
    data::setDictionaryPath(Value(dictDir.path().string()));
    const std::string path = dataDir.file("KUNDE.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(
        path,
        Value::array({Value::array({"NAME", "C", 20, 0}), Value::array({"ORT", "C", 20, 0}),
                      Value::array({"BETRAG", "N", 10, 2}), Value::array({"DATUM", "D", 8, 0}),
                      Value::array({"AKTIV", "L", 1, 0}), Value::array({"NOTIZ", "M", 10, 0}),
                      Value::array({"STICHW", "C", 40, 0})})));
    // The tags that the dialog's orders name, as the program's tables have them.
    {
        dbserver::DbServer exclusive(path, false);
        ASSERT_TRUE(exclusive.used());
        for (const char* tag : {"NAME", "ORT"}) {
            rdd::OrderSpec spec;
            spec.tag = tag;
            spec.keyExpr = tag;
            ASSERT_TRUE(exclusive.table()->createOrder(spec));
        }
    }
    server = std::make_shared<Kunde>(Value(path));
    ASSERT_TRUE(server->used());
    server->dict2Server();
    // Order 0 is the record order, so rows are listed as they were appended in spite of the tags.
    server->setOrder(Value(0));
    core::registerClass<SelLookup>();
}

void SelectionTest::TearDown() {
    // The server may be missing if the set-up stopped early, or already closed by the test.
    if (server && server->used()) server->close();
    data::dictForget();
}

void SelectionTest::add(const Row& r) {
    // A failing ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value(r.name));
    server->fieldPut(Value("ORT"), Value(r.ort));
    server->fieldPut(Value("BETRAG"), Value(r.betrag));
    server->fieldPut(Value("DATUM"), Value(r.datum));
    server->fieldPut(Value("AKTIV"), Value(r.aktiv));
    server->fieldPut(Value("NOTIZ"), Value(r.notiz));
    server->fieldPut(Value("STICHW"), Value(r.stichw));
    ASSERT_TRUE(server->commit());
}

DataSelectionPtr SelectionTest::model(const Value& excluded) {
    auto v = std::make_shared<DataSelectionVirtualField>(core::Symbol("FNAME"), "Firmenname",
                                                         Value("@!"));
    return std::make_shared<DataSelection>(nullptr, server, Value::array({Value(v), Value(3)}),
                                           excluded);
}

std::vector<std::string> SelectionTest::passing(DataSelection& s) {
    std::vector<std::string> names;
    // Overwrites the caller's selected columns.
    s.aSelected = {{"Name", "NAME"}};
    s.walk([&](const std::vector<Value>* row) {
        if (row) names.push_back(core::allTrim((*row)[0].toText()));
        return true;
    });
    return names;
}

void screenshotModal(core::Object& dialog, const std::string& name,
                     const std::function<void()>& inside) {
    // Has to be in place before SHOW is sent, since it stands in for the modal loop.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        r.dialog->show();
        QApplication::processEvents();
        if (inside) inside();
        QApplication::processEvents();
        EXPECT_FALSE(gui::test::saveScreenshot(r.dialog, name).empty()) << name;
        r.dialog->hide();
        return 2;
    });
    dialog.send("SHOW", {Value(3)});
}

}  // namespace kb::selection::test
