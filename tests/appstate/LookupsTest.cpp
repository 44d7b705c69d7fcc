/*
 * Checks how the application state fills its choice arrays from lookup tables, caches them and
 * hands them out, and what a few fixed arrays contain. A fake table source behind
 * state.lookupTables serves prepared rows and logs the reads, so the length of the log tells a
 * cached answer from a fresh read. The log grows throughout a test, so the expected counts depend
 * on the order of the calls.
 */
#include <gtest/gtest.h>

#include <map>

#include "appstate/EnhancedAppState.h"
#include "appstate/Lookups.h"
#include "platform/core/StringTable.h"

namespace kb::appstate {
namespace {

// Tables as the data layer would hand them over: rows per table and order, already sorted.
class FakeTables : public LookupTables {
  public:
    struct Call {
        std::string table, order;
        std::vector<std::string> fields;
    };
    std::map<std::pair<std::string, std::string>, std::vector<std::vector<core::Value>>> rows;
    std::vector<Call> calls;

    // Passes whole rows on and only logs the field list, so the prepared rows must already hold
    // their values in the order the caller asks for: text first, then code or number.
    bool readAll(const std::string& table, const std::string& order,
                 const std::vector<std::string>& fields,
                 const std::function<void(const std::vector<core::Value>&)>& row) override {
        // Logged before the lookup, so a read that finds no table counts as well.
        calls.push_back({table, order, fields});
        auto it = rows.find({table, order});
        if (it == rows.end()) return false;
        for (const auto& r : it->second) row(r);
        return true;
    }
};

class LookupsTest : public ::testing::Test {
  protected:
    LookupsTest() {
        state.lookupTables = tables;
        // Blanks surround text and code here so that trimming shows: " MA" must come out as "MA".
        // The firm names below are padded too, but must keep their blanks.
        tables->rows[{"FIRMKAT", "BESCHRD"}] = {{core::Value("  Elektriker "), core::Value("EL  ")},
                                                {core::Value("Maurer"), core::Value(" MA")}};
        tables->rows[{"FIRMKAT", "BESCHRI"}] = {{core::Value("Elettricista "), core::Value("EL")},
                                                {core::Value("Muratore"), core::Value("MA")}};
        tables->rows[{"FIRMA", "FNAME"}] = {{core::Value("Bau Nord  "), core::Value(2)},
                                            {core::Value("Zimmerei "), core::Value(1)}};
    }
    // The default initialiser runs before the constructor body, which already uses the pointer.
    // Sharing it lets a test attach the same log to a second state.
    std::shared_ptr<FakeTables> tables = std::make_shared<FakeTables>();
    EnhancedAppState state;
};

TEST_F(LookupsTest, FirmCategoriesFollowTheProgramLanguage) {
    state.cLanguage = "D";
    const ChoiceArray german = state.getFirmKatArray();
    ASSERT_EQ(german.size(), 2u);
    EXPECT_EQ(german[0].first, "Elektriker");
    EXPECT_EQ(german[0].second.asString(), "EL");
    EXPECT_EQ(german[1].second.asString(), "MA");
    ASSERT_EQ(tables->calls.size(), 1u);
    EXPECT_EQ(tables->calls[0].table, "FIRMKAT");
    EXPECT_EQ(tables->calls[0].fields, (std::vector<std::string>{"BESCHRD", "FIRMKAT"}));

    // A second state is needed because the first one already holds its German array and would not
    // read again for another language.
    EnhancedAppState italian;
    italian.lookupTables = tables;
    italian.cLanguage = "I";
    const ChoiceArray it = italian.getFirmKatArray();
    ASSERT_EQ(it.size(), 2u);
    EXPECT_EQ(it[0].first, "Elettricista");
    EXPECT_EQ(tables->calls.back().order, "BESCHRI");
    EXPECT_EQ(tables->calls.back().fields, (std::vector<std::string>{"BESCHRI", "FIRMKAT"}));
}

TEST_F(LookupsTest, LoadedOnceAndHandedOutAsCopies) {
    ChoiceArray first = state.getFirmKatArray();
    first[0].first = "changed";
    first.pop_back();
    const ChoiceArray second = state.getFirmKatArray();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].first, "Elektriker");
    EXPECT_EQ(tables->calls.size(), 1u);
    // Filling again reads the table again.
    EXPECT_TRUE(state.fillFirmKat());
    EXPECT_EQ(tables->calls.size(), 2u);

    // A table that is empty or cannot be opened gives an empty array, which is not read again.
    EXPECT_TRUE(state.getArtTaetArray().empty());
    EXPECT_TRUE(state.getArtTaetArray().empty());
    // One read for the first array, one for the refill and one for the first of the two
    // getArtTaetArray calls make 3; the failed read is remembered too.
    ASSERT_EQ(tables->calls.size(), 3u);
    EXPECT_EQ(tables->calls[2].table, "ARTTAET");
    EXPECT_EQ(tables->calls[2].fields, (std::vector<std::string>{"BESCHRD", "ARTTAET"}));
}

TEST_F(LookupsTest, FirmsKeepTheirNameAsStoredAndTheirNumber) {
    const ChoiceArray firms = state.getFirmaArray();
    ASSERT_EQ(firms.size(), 2u);
    EXPECT_EQ(firms[0].first, "Bau Nord  ");
    EXPECT_TRUE(firms[0].second.isNumber());
    EXPECT_EQ(firms[0].second.asNumber(), 2);
    EXPECT_EQ(tables->calls[0].order, "FNAME");
    EXPECT_EQ(tables->calls[0].fields, (std::vector<std::string>{"FNAME", "FIRMENNR"}));
}

TEST_F(LookupsTest, WithoutTablesTheArraysAreEmpty) {
    EnhancedAppState bare;
    EXPECT_TRUE(bare.getFirmKatArray().empty());
    EXPECT_TRUE(bare.getFirmaArray().empty());
    // The optional is set although the array is empty, which keeps "loaded, nothing found" apart
    // from "not loaded yet".
    EXPECT_TRUE(bare.aFirmaArray.has_value());
}

TEST(ChoiceArraysTest, FixedPairs) {
    const ChoiceArray two = getSprachArray(false);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].first, "Deutsch");
    EXPECT_EQ(two[1].second.asString(), "I");
    const ChoiceArray three = getSprachArray(true);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].first, "Englisch");
    EXPECT_EQ(three[2].second.asString(), "E");
    EXPECT_EQ(getVerschTypArray()[1].second.asString(), "BAU");
    EXPECT_EQ(getInformTypArray()[1].first, "Informationen Auftragsweitergabe");
    EXPECT_EQ(xxGetArtMessungArray()[1].first, "wöchentlich");
    // The texts are in the compiled-in German table.
    EXPECT_EQ(core::resString(1181, "-"), "Parameter");
    EXPECT_EQ(core::resString(1092, "-"), "/Ddirectory\t\tVerzeichnis für Archive");
    EXPECT_EQ(core::resString(5630, "-"), "Auf Laufwerk %1 sind nur mehr %2 frei!");
}

}  // namespace
}  // namespace kb::appstate
