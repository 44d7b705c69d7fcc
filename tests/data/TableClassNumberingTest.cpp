// The table classes as windows use them: a new machine gets its number from the counter table,
// a plan row moved to another position renumbers its plan, a plan counter for the next plan.
#include <gtest/gtest.h>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "data/CatalogueTables.h"
#include "data/DataRegistration.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;

class TableClassNumbering : public ::testing::Test {
  protected:
    TableClassNumbering() { registerDataClasses(); }
    DataFolder folder;
    AppStateGuard state;
    kb::test::ScopedRecordingServices boxes;
};

TEST_F(TableClassNumbering, ANewMachineIsNumberedPastTheNumbersInUse) {
    addRow(folder, "NUMMERN", {{"MASCHGERNR", Value(10)}, {"BAUSTNR", Value(999)}});
    addRow(folder, "MASCHGER", {{"MASCHGERNR", Value(11)}});
    MaschGer machines;
    ASSERT_TRUE(machines.used());
    EXPECT_TRUE(machines.append());
    machines.fieldPut(Value("BESCHRD"), Value("Kran"));
    // The new record is locked by the commit that appends it.
    EXPECT_TRUE(machines.commit());
    machines.unlock();
    EXPECT_EQ(machines.fieldGet(Value("MASCHGERNR")).asNumber(), 12);
    EXPECT_EQ(storedValue(folder, "NUMMERN", 1, "MASCHGERNR").asNumber(), 12);

    Pos plans;
    ASSERT_TRUE(plans.used());
    EXPECT_EQ(plans.send(core::Symbol("GETBAUSTNR")).asNumber(), 1000);
    EXPECT_TRUE(boxes->texts().empty());
}

TEST_F(TableClassNumbering, APlanRowMovedDownRenumbersItsPlan) {
    for (int p = 1; p <= 4; ++p)
        addRow(folder, "POSARB", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(p)}});
    PosArb rows;
    ASSERT_TRUE(rows.used());
    rows.setOrder(Value("BaustNr"));
    rows.goTop();  // position 1
    EXPECT_TRUE(rows.lockCurrentRecord());
    rows.fieldPut(Value("POSNR"), Value(3));
    EXPECT_TRUE(rows.commit());
    rows.unlock();
    std::vector<double> byRecord;
    for (uint32_t r = 1; r <= 4; ++r)
        byRecord.push_back(storedValue(folder, "POSARB", r, "POSNR").asNumber());
    EXPECT_EQ(byRecord, (std::vector<double>{3, 1, 2, 4}));

    // Deleting the row at position 1 closes the gap.
    rows.setOrder(Value("BaustNr"));
    rows.goTop();
    EXPECT_TRUE(rows.lockCurrentRecord());
    EXPECT_TRUE(rows.deleteRecord());
    rows.unlock();
    byRecord.clear();
    for (uint32_t r : {1u, 3u, 4u})
        byRecord.push_back(storedValue(folder, "POSARB", r, "POSNR").asNumber());
    EXPECT_EQ(byRecord, (std::vector<double>{2, 1, 3}));
}

}  // namespace
}  // namespace kb::data::test
