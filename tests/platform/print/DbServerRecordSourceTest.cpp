// The engine's list printer over a real table server: fields by name, headings from the
// hyper labels, the key range of the controlling order.
#include "platform/print/DbServerRecordSource.h"

#include <gtest/gtest.h>

#include "platform/print/VpeDataPrinter.h"
#include "platform/rdd/DbfTable.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::print {
namespace {

using kb::test::row;

TEST(DbServerRecordSource, ListsTheRecordsOfAKeyRangeWithTheirSum) {
    kb::test::TempDir dir;
    const std::string path = dir.file("FIRMEN.DBF");
    ASSERT_TRUE(rdd::DbfTable::create(
        path, core::Value::array({row("NAME", "C", 20), row("BETRAG", "N", 10, 2)})));
    {
        // The inner block ends before the server opens the same path, so the writing handle is
        // gone by then.
        auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (const char* n : {"Maier", "Huber", "Auer", "Zach", "Kofler"}) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NAME", core::Value(n)));
            // The amount is the length of the name (Maier 5, Huber 5, Auer 4, Zach 4, Kofler 6),
            // so the sum checked below depends on which records were listed.
            EXPECT_TRUE(
                t->fieldPut("BETRAG", core::Value(static_cast<double>(std::string(n).size()))));
            EXPECT_TRUE(t->commit());
        }
        rdd::OrderSpec byName;
        byName.tag = "NAME";
        // Keys are upper case while the field keeps its spelling, hence "AUER" from currentKey()
        // and "Auer" from fieldValue().
        byName.keyExpr = "UPPER(NAME)";
        ASSERT_TRUE(t->createOrder(byName));
    }
    dbserver::DbServer server(path);
    ASSERT_TRUE(server.used());
    server.dataField(core::Value("BETRAG"))->hyperLabel()->setCaption("Betrag");
    server.setOrder(core::Value("NAME"));
    server.goTop();

    DbServerRecordSource source(server);
    EXPECT_EQ(source.fieldCaption("BETRAG"), "Betrag");
    EXPECT_EQ(source.fieldValue("NAME").asString().substr(0, 4), "Auer");
    EXPECT_TRUE(source.fieldValue("NOSUCHFIELD").isNil());
    EXPECT_EQ(source.currentKey().substr(0, 4), "AUER");

    VpeDataPrinter printer(source, "Firmen");
    auto amount = std::make_shared<VpeDataPrinterColumn>(source, "BETRAG");
    amount->lToSum = true;
    printer.addColumn(std::make_shared<VpeDataPrinterColumn>(source, "NAME"));
    printer.addColumn(amount);
    // In key order the table runs AUER, HUBER, KOFLER, MAIER, ZACH. MAIER sorts after a plain "M"
    // and is still expected, so the lower bound has to take in keys that begin with it.
    printer.scopeTop = "H";
    printer.scopeBottom = "M";
    ASSERT_TRUE(printer.start());
    EXPECT_EQ(printer.recordsListed(), 3);  // Huber, Kofler, Maier
    EXPECT_DOUBLE_EQ(amount->nSum, 5 + 6 + 5);

    // Without an order there is no key and no range.
    server.setOrder(core::Value(0));
    // The source reads through the server it was built on, so it follows the change of order
    // without being rebuilt.
    EXPECT_EQ(source.currentKey(), "");
    EXPECT_FALSE(source.seekKey("H"));
}

}  // namespace
}  // namespace kb::print
