// The reorganisation of the data folder: plan rows without their plan, the tables of the
// descriptor list rebuilt, the key counters moved past the numbers in use, all in one wait box.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "data/DataFolderReorg.h"
#include "data/KeyNumbering.h"
#include "platform/core/Services.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;

// The plan tables and the numbered tables whose counters the reorganisation repairs.
const std::vector<std::string> kTables{"NUMMERN",  "POS",      "POSALLG",  "POSARB",  "POSPERS",
                                       "POSSUB",   "POSGEFST", "ALLGEF",   "ARBAB",   "GEFSTOFF",
                                       "LAERMESS", "MASCHGER", "PERSONEN", "SCHUTZA", "SUBUNTER"};

// Services that also keep the caption and the owner of every wait box.
class WaitBoxServices : public kb::test::RecordingServices {
  public:
    std::unique_ptr<core::WaitBox> openWaitBox(const core::ObjectPtr& owner,
                                               std::string_view caption,
                                               std::string_view text) override {
        owners.push_back(owner);
        captions.emplace_back(caption);
        return RecordingServices::openWaitBox(owner, caption, text);
    }
    std::vector<core::ObjectPtr> owners;
    std::vector<std::string> captions;
};

class DataFolderReorg : public ::testing::Test {
  protected:
    ~DataFolderReorg() override { setCounterLockTimeout(std::chrono::milliseconds(10000)); }

    void add(const std::string& table, const Fields& fields) { addRow(folder, table, fields); }
    // A field of the live records, in record order.
    std::vector<double> column(const std::string& table, const char* field) {
        dbserver::DbServer t(folder.file(table + ".DBF"), true, true);
        t.setOrder(Value(0));
        std::vector<double> values;
        for (t.goTop(); !t.eof(); t.skip()) values.push_back(t.fieldGet(Value(field)).asNumber());
        t.close();
        return values;
    }
    // Plan 1000 with rows in every plan table; rows of the plans 2000 and 3000, which are gone.
    void planRows() {
        add("POS", {{"BAUSTNR", Value(1000)}});
        add("POSARB", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(1)}});
        add("POSARB", {{"BAUSTNR", Value(2000)}, {"POSNR", Value(1)}});
        add("POSALLG", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(1)}});
        add("POSALLG", {{"BAUSTNR", Value(3000)}, {"POSNR", Value(1)}});
        add("POSPERS", {{"BAUSTNR", Value(2000)}});
        add("POSSUB", {{"BAUSTNR", Value(2000)}, {"POSNR", Value(1)}});
        add("POSGEFST", {{"BAUSTNR", Value(2000)}, {"POSNR", Value(1)}});
    }

    DataFolder folder{kTables};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(DataFolderReorg, PlanRowsWithoutTheirPlanAreDeleted) {
    planRows();
    // Another workstation holds the orphaned subcontractor row.
    dbserver::DbServer holder(folder.file("POSSUB.DBF"), true, false);
    ASSERT_TRUE(holder.rLock(1));

    EXPECT_TRUE(deleteOrphanPlanRows());
    holder.close();
    EXPECT_EQ(column("POSARB", "BAUSTNR"), std::vector<double>{1000});
    EXPECT_EQ(column("POSALLG", "BAUSTNR"), std::vector<double>{1000});
    EXPECT_EQ(column("POSPERS", "BAUSTNR"), std::vector<double>{});
    EXPECT_EQ(column("POSSUB", "BAUSTNR"), std::vector<double>{2000}) << "a locked row stays";
    EXPECT_EQ(column("POSGEFST", "BAUSTNR"), std::vector<double>{2000})
        << "hazardous substances keep their rows";
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(DataFolderReorg, WithoutThePlanTableNoRowIsDeleted) {
    planRows();
    std::filesystem::remove(folder.file("POS.DBF"));
    EXPECT_FALSE(deleteOrphanPlanRows());
    EXPECT_EQ(rec->boxes.size(), 1u) << "the missing table is reported";
    EXPECT_EQ(column("POSARB", "BAUSTNR"), (std::vector<double>{1000, 2000}));
    EXPECT_EQ(column("POSPERS", "BAUSTNR"), std::vector<double>{2000});
}

TEST_F(DataFolderReorg, CountersMovePastTheNumbersInUse) {
    struct Case {
        const char* name;
        bool counterRecord;
        int64_t counter;
        std::vector<int64_t> machines;  // MASCHGERNR in record order
        uint32_t lockedRecord;          // held by another workstation (0: none)
        std::vector<double> expect;
        int64_t expectCounter;
    };
    const Case cases[] = {
        {"numbers in use after the counter",
         true,
         10,
         {10, 11, 12, 0, 0},
         0,
         {10, 11, 12, 14, 15},
         15},
        {"counter above every number", true, 20, {5, 0}, 0, {5, 21}, 21},
        {"no machines", true, 7, {}, 0, {}, 7},
        {"a locked row keeps 0 and takes no number", true, 3, {3, 0, 0}, 2, {3, 0, 5}, 5},
        {"empty counter table", false, 0, {1, 2, 0}, 0, {1, 2, 4}, 4},
    };
    // The persons follow the same rule: their table class numbers nothing when it is opened.
    const std::pair<const char*, const char*> tables[] = {{"MASCHGER", "MASCHGERNR"},
                                                          {"PERSONEN", "PERSONENNR"}};
    for (const auto& [table, key] : tables)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(table) + ": " + c.name);
            DataFolder fresh{kTables};
            if (c.counterRecord)
                addRow(fresh, "NUMMERN", {{key, Value(c.counter)}, {"FIRMENNR", Value(4)}});
            for (int64_t n : c.machines) addRow(fresh, table, {{key, Value(n)}});
            dbserver::DbServer holder(fresh.file(std::string(table) + ".DBF"), true, false);
            if (c.lockedRecord) {
                ASSERT_TRUE(holder.rLock(c.lockedRecord));
            }

            EXPECT_TRUE(repairKeyCounters());
            holder.close();
            std::vector<double> got;
            for (uint32_t r = 1; r <= c.machines.size(); ++r)
                got.push_back(storedValue(fresh, table, r, key).asNumber());
            EXPECT_EQ(got, c.expect);
            EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, key).asNumber(), c.expectCounter);
            EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "FIRMENNR").asNumber(),
                      c.counterRecord ? 4 : 0);
            EXPECT_EQ(recordCount(fresh, "NUMMERN"), 1u);
        }
    EXPECT_TRUE(rec->boxes.empty());
}

// The counter record is held elsewhere: the message once, nothing numbered, no counter moved.
TEST_F(DataFolderReorg, ALockedCounterRecordStopsTheCounterRepair) {
    add("NUMMERN", {{"ALLGEFNR", Value(1)}, {"MASCHGERNR", Value(10)}});
    add("ALLGEF", {{"ALLGEFNR", Value(0)}});
    add("MASCHGER", {{"MASCHGERNR", Value(0)}});
    setCounterLockTimeout(std::chrono::milliseconds(100));
    dbserver::DbServer holder(folder.file("NUMMERN.DBF"), true, false);
    ASSERT_TRUE(holder.lockCurrentRecord());

    EXPECT_FALSE(repairKeyCounters());
    holder.close();
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"kann Nummerntabelle nicht sperren!"});
    EXPECT_EQ(column("ALLGEF", "ALLGEFNR"), std::vector<double>{0});
    EXPECT_EQ(column("MASCHGER", "MASCHGERNR"), std::vector<double>{0});
    EXPECT_EQ(column("NUMMERN", "ALLGEFNR"), std::vector<double>{1});
    EXPECT_EQ(column("NUMMERN", "MASCHGERNR"), std::vector<double>{10});
}

// The whole run: the phases in one wait box owned by the window, the tables of the list
// rebuilt, the machine cache dropped.
TEST_F(DataFolderReorg, TheReorganisationRunsItsPhasesInOneWaitBox) {
    planRows();
    for (int nr : {10, 11, 12, 0, 0}) add("MASCHGER", {{"MASCHGERNR", Value(nr)}});
    add("NUMMERN", {{"MASCHGERNR", Value(10)}});
    {
        dbserver::DbServer machines(folder.file("MASCHGER.DBF"), true, false);
        machines.goTo(2);
        ASSERT_TRUE(machines.lockCurrentRecord());
        EXPECT_TRUE(machines.deleteRecord());
        machines.close();
    }
    auto services = std::make_shared<WaitBoxServices>();
    auto previous = core::installServices(services);
    const auto window = std::make_shared<core::Object>();
    appstate::appState().oMaschGer = std::make_shared<core::Object>();

    const std::vector<ServerInfoPtr> tables{
        std::make_shared<ServerInfo>("MaschGer", "Maschinen und Geräte")};
    EXPECT_TRUE(reorgDataFolder(tables, window));
    core::installServices(previous);

    EXPECT_EQ(services->captions, std::vector<std::string>{"Reorganisation"});
    EXPECT_EQ(services->owners, std::vector<core::ObjectPtr>{window});
    // Beside the tag texts of each table.
    std::vector<std::string> phases;
    for (const std::string& t : services->waitTexts)
        if (t.rfind("Erstelle Index ", 0) != 0) phases.push_back(t);
    EXPECT_EQ(phases,
              (std::vector<std::string>{"", "verwaiste Sätze löschen", "Indexe werden aufgebaut",
                                        "Optimiere Maschinen und Geräte...",
                                        "fortlaufende Nummern werden kontrolliert"}));
    EXPECT_GT(services->waitTexts.size(), phases.size());
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_FALSE(appstate::appState().oMaschGer);

    EXPECT_EQ(column("POSARB", "BAUSTNR"), std::vector<double>{1000});
    EXPECT_EQ(column("POSPERS", "BAUSTNR"), std::vector<double>{});
    EXPECT_EQ(column("POSGEFST", "BAUSTNR"), std::vector<double>{2000});
    // The deleted machine 11 is gone from the rebuilt file; the counter goes on from 10 past
    // the numbers in use, and the machines without one get the next free numbers.
    EXPECT_EQ(recordCount(folder, "MASCHGER"), 4u);
    EXPECT_EQ(column("MASCHGER", "MASCHGERNR"), (std::vector<double>{10, 12, 13, 14}));
    EXPECT_EQ(column("NUMMERN", "MASCHGERNR"), std::vector<double>{14});
}

}  // namespace
}  // namespace kb::data::test
