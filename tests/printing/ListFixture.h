#pragma once
// A small table for the list tests: NAME (C 20), BETRAG (N 8.2), AKTIV (L), DATUM (D), with an
// order by name, opened in a table server on record-number order.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ui/controls/ControlsTestSupport.h"
#include "platform/core/Date.h"
#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::test {

using ui::test::block;

struct ListRow {
    std::string name;
    double betrag;
    bool aktiv;
    core::Date datum;
};

class ListFixture : public ::testing::Test {
  protected:
    // Makes the table with the rows and opens it; the server stands on record 1.
    std::shared_ptr<dbserver::DbServer> table(const std::vector<ListRow>& rows) {
        // Each table of a test in a folder of its own, all named FIRMEN.
        const std::string folder = dir.file("t" + std::to_string(++tables_));
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/FIRMEN.DBF";
        EXPECT_TRUE(rdd::DbfTable::create(
            path, core::Value::array({row("NAME", "C", 20), row("BETRAG", "N", 8, 2),
                                      row("AKTIV", "L", 1), row("DATUM", "D", 8)})));
        {
            auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
            EXPECT_TRUE(t);
            for (const ListRow& r : rows) {
                EXPECT_TRUE(t->append());
                EXPECT_TRUE(t->fieldPut("NAME", core::Value(r.name)));
                EXPECT_TRUE(t->fieldPut("BETRAG", core::Value(r.betrag)));
                EXPECT_TRUE(t->fieldPut("AKTIV", core::Value(r.aktiv)));
                EXPECT_TRUE(t->fieldPut("DATUM", core::Value(r.datum)));
                EXPECT_TRUE(t->commit());
            }
            rdd::OrderSpec byName;
            byName.tag = "NAME";
            byName.keyExpr = "UPPER(NAME)";
            EXPECT_TRUE(t->createOrder(byName));
        }
        auto server = std::make_shared<dbserver::DbServer>(path);
        EXPECT_TRUE(server->used());
        server->setOrder(core::Value(0));
        server->goTop();
        return server;
    }
    // n rows "Firma 0001", ... with BETRAG 1.5 each.
    std::shared_ptr<dbserver::DbServer> numbered(int n) {
        std::vector<ListRow> rows;
        for (int i = 1; i <= n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Firma %04d", i);
            rows.push_back({name, 1.5, i % 2 == 0, core::Date::fromYmd(2026, 1, 1 + i % 28)});
        }
        return table(rows);
    }

    TempDir dir;
    ScopedRecordingServices rec;

  private:
    int tables_ = 0;
};

}  // namespace kb::test
