// What the application state reads through the table classes: the rows of its lookup arrays
// and the name of the own firm.

#include <gtest/gtest.h>

#include <filesystem>

#include "TableTestSupport.h"
#include "data/DataRegistration.h"
#include "data/TableLookups.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;

class Lookups : public ::testing::Test {
  protected:
    // TableLookups and ownFirmName are called directly here, without openByName, which would
    // otherwise register the classes.
    void SetUp() override { registerDataClasses(); }

    // The folder gets these two tables only, so a request for another one, such as ARBAB below,
    // meets a missing file.
    DataFolder folder{{"FIRMA", "FIRMKAT"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(Lookups, ReadsEveryRowInTheOrderGiven) {
    addRow(folder, "FIRMKAT", {{"FIRMKAT", Value("TIEF")}, {"BESCHRD", Value("Tiefbau")}});
    addRow(folder, "FIRMKAT", {{"FIRMKAT", Value("ELEK")}, {"BESCHRD", Value("Elektro")}});
    addRow(folder, "FIRMKAT", {{"FIRMKAT", Value("HOCH")}, {"BESCHRD", Value("Hochbau")}});
    TableLookups tables;
    std::vector<std::string> rows;
    // The rows were added as TIEF, ELEK, HOCH, so the sorted result shows that the order was
    // applied.
    ASSERT_TRUE(tables.readAll(
        "FIRMKAT", "BESCHRD", {"FIRMKAT", "BESCHRD"}, [&](const std::vector<Value>& row) {
            // A failing ASSERT leaves only the lambda, not the test; the comparison of rows
            // afterwards then fails as well.
            ASSERT_EQ(row.size(), 2u);
            rows.push_back(allTrim(row[0].asString()) + "=" + allTrim(row[1].asString()));
        }));
    EXPECT_EQ(rows, (std::vector<std::string>{"ELEK=Elektro", "HOCH=Hochbau", "TIEF=Tiefbau"}));
    rows.clear();
    // The table name is accepted in lower case, and an empty order leaves the choice to the table.
    ASSERT_TRUE(tables.readAll("firmkat", "", {"FIRMKAT"}, [&](const std::vector<Value>& row) {
        rows.push_back(allTrim(row[0].asString()));
    }));
    EXPECT_EQ(rows, (std::vector<std::string>{"ELEK", "HOCH", "TIEF"}));  // the default order
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), 3);  // only the dictionary stays open
    EXPECT_TRUE(rec->boxes.empty());

    // FAIL in the callback makes sure that no row is passed on when the answer is false.
    EXPECT_FALSE(
        tables.readAll("ARBAB", "", {"ARBABNR"}, [](const std::vector<Value>&) { FAIL(); }));
    EXPECT_EQ(rec->boxes.size(), 1u);  // the missing table was reported by its open
    EXPECT_FALSE(tables.readAll("NOTABLE", "", {}, [](const std::vector<Value>&) { FAIL(); }));
}

TEST_F(Lookups, TheFirmListOfTheApplicationComesFromTheTable) {
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(2)}, {"FNAME", Value("Zimmerei")}});
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Baufirma")}});
    auto& s = appstate::appState();
    s.lookupTables = std::make_shared<TableLookups>();
    // Emptied so that getFirmaArray has to read the table; a list left from earlier would be
    // answered in its place.
    s.aFirmaArray.reset();
    const auto firms = s.getFirmaArray();
    ASSERT_EQ(firms.size(), 2u);
    EXPECT_EQ(allTrim(firms[0].first), "Baufirma");
    EXPECT_EQ(firms[0].second.asNumber(), 1);
    EXPECT_EQ(firms[1].second.asNumber(), 2);
}

TEST_F(Lookups, OwnFirmIsTheOneWithTheLowestNumber) {
    // The lowest number is stored between the other two, so neither the first nor the last record
    // would pass.
    addRow(folder, "FIRMA",
           {{"FIRMENNR", Value(5)}, {"FNAME", Value("Zweite")}, {"FNAMEI", Value("Seconda")}});
    addRow(
        folder, "FIRMA",
        {{"FIRMENNR", Value(1)}, {"FNAME", Value("  Eigene Bau")}, {"FNAMEI", Value("Edile  ")}});
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Dritte")}});
    struct Case {
        const char* language;
        std::string expected;
    };
    // Only the right side is trimmed: the leading blanks of the German name stay. An unknown
    // language letter takes FNAME.
    for (const auto& c :
         {Case{"D", "  Eigene Bau"}, Case{"I", "Edile"}, Case{"X", "  Eigene Bau"}}) {
        SCOPED_TRACE(c.language);
        AppStateGuard::setLanguage(c.language);
        EXPECT_EQ(ownFirmName(appstate::appState()), c.expected);
    }
}

TEST_F(Lookups, OwnFirmWithoutItalianNameOrWithoutFirms) {
    AppStateGuard::setLanguage("I");
    EXPECT_EQ(ownFirmName(appstate::appState()), "");  // empty table
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Eigene Bau")}});
    EXPECT_EQ(ownFirmName(appstate::appState()), "Eigene Bau");
    // With the file gone the name is empty and no box appears, unlike readAll, whose open reports
    // a missing table.
    std::filesystem::remove(folder.file("FIRMA.DBF"));
    EXPECT_EQ(ownFirmName(appstate::appState()), "");
    EXPECT_TRUE(rec->boxes.empty());
}

}  // namespace
}  // namespace kb::data::test
