// The machines of a machine list and of a machine choice read from MASCHGER: the list's own
// order without numbers that name no machine, the offer by category in number order with the
// current machines ticked, and a machine table that does not open.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "data/MachineLists.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;

class MachineLists : public ::testing::Test {
  protected:
    MachineLists() {
        // Out of number order in the file.
        machine(40, "", "Verdichter", "Rüttler");
        machine(12, "EL ", "  Erdbau ", "Bagger");
        machine(30, "HB", "Beton", "Mischer");
        machine(7, "", "Hebezeug", "Kran");
    }
    void machine(int nr, const char* cat, const char* gruppe, const char* beschr) {
        addRow(folder, "MASCHGER",
               {{"MASCHGERNR", Value(nr)},
                {"FIRMKAT", Value(cat)},
                {"GRUPPE", Value(gruppe)},
                {"BESCHRD", Value(beschr)},
                {"BESCHRI", Value(std::string(beschr) + " I")},
                {"VERWENDI", Value(std::string("Uso ") + beschr)}});
    }
    static std::vector<double> numbers(const std::vector<MachineItem>& items) {
        std::vector<double> out;
        for (const auto& m : items) out.push_back(m.nr);
        return out;
    }

    DataFolder folder{{"MASCHGER"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(MachineLists, TheListKeepsItsOrderAndSkipsNumbersWithoutAMachine) {
    const auto items = listedMachines(" 30 |99|x|12", "BESCHRI");
    ASSERT_TRUE(items);
    EXPECT_EQ(numbers(*items), (std::vector<double>{30, 12}));
    EXPECT_EQ((*items)[1].gruppe, "Erdbau");
    EXPECT_EQ((*items)[1].beschr, "Bagger I");
    EXPECT_TRUE(listedMachines("", "BESCHRD")->empty());
}

TEST_F(MachineLists, TheOfferHoldsTheCategorysAndTheGeneralMachinesInNumberOrder) {
    struct Case {
        std::optional<std::string> category;
        std::vector<double> offered;
    } cases[] = {
        {std::string("EL"), {7, 12, 40}}, {std::string(" EL "), {7, 12, 40}},
        {std::string(""), {7, 40}},  // a section without a category: the general ones
        {std::string("HB"), {7, 30, 40}}, {std::nullopt, {7, 12, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category ? "'" + *c.category + "'" : "every row");
        const auto items = machineOffer(c.category, "30|12", "I");
        ASSERT_TRUE(items);
        EXPECT_EQ(numbers(*items), c.offered);
        for (const auto& m : *items) EXPECT_EQ(m.ticked, m.nr == 12 || m.nr == 30) << m.nr;
    }
    const auto items = machineOffer(std::nullopt, "", "I");
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)[0].beschr, "Kran I");
    EXPECT_EQ((*items)[0].verwend, "Uso Kran");
    EXPECT_FALSE((*items)[0].ticked);
}

TEST(MachineListsWithoutTable, AMissingMachineTableGivesNothingAndItsMessage) {
    DataFolder folder{{"ARBAB"}};
    kb::test::ScopedRecordingServices rec;
    EXPECT_FALSE(listedMachines("1|2", "BESCHRD"));
    EXPECT_FALSE(machineOffer(std::string("EL"), "1", "D"));
    const std::vector<std::string> texts = rec->texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("MASCHGER"), std::string::npos) << texts[0];
}

}  // namespace
}  // namespace kb::data::test
