// The rows of a plan as a whole: the cascade of a deleted plan, the copy of a plan's rows and
// the standard texts of a new plan.

#include "data/PlanRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "data/PlanTables.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;

// Exercises the functions that delete, copy and fill the rows of a plan and that word the question
// about a differing category. A test fills tables in the fixture's folder with addRow or addRows,
// calls the function under test with a plan number and reads the result back through rowsOf, which
// opens the table afresh. Reading several plans after one call shows both what it changed and what
// it left alone. The language in the application state decides which description a category gets,
// so the fixture sets it before each test.
class PlanRows : public ::testing::Test {
  protected:
    // Members are constructed before this body runs, so state already exists when the language is
    // changed.
    PlanRows() { appstate::appState().cLanguage = "D"; }
    // The live rows of a plan, in record order, as (POSNR, text of field).
    std::vector<std::pair<double, std::string>> rowsOf(const std::string& table, double plan,
                                                       const std::string& field = "BESCHR") {
        std::vector<std::pair<double, std::string>> out;
        auto rows = openByName(table);
        rows->setOrder(Value(0));
        for (rows->goTop(); !rows->eof(); rows->skip()) {
            // Deleted rows are skipped here too, so the result does not depend on whether the
            // runtime hides them.
            if (rows->deleted() || rows->fieldGet(Value("BAUSTNR")).asNumber() != plan) continue;
            // POSPERS has no position: its person number stands in.
            const Value pos =
                rows->fieldGet(Value(rows->fieldPos(Value("POSNR")) ? "POSNR" : "PERSONENNR"));
            // A table without the asked field yields an empty text; its rows can still be counted
            // and compared by number.
            const Value text =
                rows->fieldPos(Value(field)) ? rows->fieldGet(Value(field)) : Value();
            out.emplace_back(pos.isNumber() ? pos.asNumber() : 0,
                             text.isString() ? text.asString() : std::string());
        }
        rows->close();
        return out;
    }
    // Gives the plan n rows, numbered 1 to n, in each table that a copy takes. POSPERS carries the
    // number as PERSONENNR only, POSSUB in SUBUNTERNR as well as in POSNR.
    void addRows(double plan, int n) {
        for (const std::string& table : copiedRowTables()) {
            for (int i = 1; i <= n; ++i) {
                Fields f = {{"BAUSTNR", Value(plan)}};
                if (table != "POSPERS") {
                    f.push_back({"POSNR", Value(double(i))});
                    f.push_back({table == "POSSUB" ? "SUBUNTERNR" : "BESCHR",
                                 table == "POSSUB" ? Value(double(i)) : Value(table + " row")});
                } else {
                    f.push_back({"PERSONENNR", Value(double(i))});
                }
                addRow(folder, table, f);
            }
        }
    }

    DataFolder folder{{"POSALLG", "POSARB", "POSPERS", "POSGEFST", "POSSUB", "POS", "FIRMKAT",
                       "SCHUTZA", "ALLGEF"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

// Plans 1, 12 and 123 begin with the same digits, so a search matching only the start of a key
// would take rows of the wrong plan. The callback hears the tables in the order of
// deletedRowTables; the returned list holds only those with rows left behind.
TEST_F(PlanRows, DeletingAPlanTakesItsRowsButNotThoseOfAPlanWithTheSameLeadingDigits) {
    addRows(12, 3);
    addRows(123, 2);
    addRows(1, 1);
    std::vector<std::string> told;
    EXPECT_TRUE(deletePlanRows(12, [&](const std::string& t) { told.push_back(t); }).empty());
    EXPECT_EQ(told, deletedRowTables());
    for (const std::string& table : deletedRowTables()) {
        EXPECT_TRUE(rowsOf(table, 12).empty()) << table;
        EXPECT_EQ(rowsOf(table, 123).size(), 2u) << table;
        EXPECT_EQ(rowsOf(table, 1).size(), 1u) << table;
    }
    EXPECT_EQ(rowsOf("POSGEFST", 12).size(), 3u) << "substance rows stay";
    // Nothing to delete: nothing named.
    EXPECT_TRUE(deletePlanRows(77).empty());
}

TEST_F(PlanRows, ARowLockedElsewhereStaysAndItsTableIsNamed) {
    addRows(12, 3);
    auto other = openByName("POSARB");
    other->setOrder(Value(0));
    // Record 2 is the second of the three POSARB rows of plan 12. Its lock keeps that one row
    // while the other two go, hence the size of 1 below.
    other->goTo(2);
    ASSERT_TRUE(other->lockCurrentRecord());
    EXPECT_EQ(deletePlanRows(12), std::vector<std::string>{"POSARB"});
    EXPECT_EQ(rowsOf("POSARB", 12).size(), 1u);
    EXPECT_TRUE(rowsOf("POSALLG", 12).empty());
    EXPECT_TRUE(rowsOf("POSSUB", 12).empty());
    other->unlock();
    other->close();
}

TEST_F(PlanRows, ACopyTakesEveryRowWithItsPositionAndLeavesTheSourceAlone) {
    addRows(12, 3);
    addRows(123, 2);
    // Three rows in each of five tables make 15.
    EXPECT_EQ(copyPlanRows(12, 2000), 15);
    for (const std::string& table : copiedRowTables()) {
        EXPECT_EQ(rowsOf(table, 2000), rowsOf(table, 12)) << table;
        EXPECT_EQ(rowsOf(table, 2000).size(), 3u) << table;
        EXPECT_EQ(rowsOf(table, 12).size(), 3u) << table;
        EXPECT_EQ(rowsOf(table, 123).size(), 2u) << table;
    }
    EXPECT_EQ(copyPlanRows(55, 2001), 0) << "a plan without rows";
    EXPECT_EQ(copyPlanRows(12, 12), 0) << "nothing into the plan itself";
    // Still 3 and not 6: the copy onto the same plan added nothing.
    EXPECT_EQ(rowsOf("POSARB", 12).size(), 3u);
}

TEST_F(PlanRows, StandardTextsOfTheCategoryInThePlansLanguageUntrimmed) {
    addRow(folder, "SCHUTZA",
           {{"FIRMKAT", Value("BAU")},
            {"SCHUTZAD", Value("Helm ")},
            {"SCHUTZAI", Value(" casco  ")},
            {"BEMERKI", Value("nota ")}});
    addRow(folder, "SCHUTZA", {{"FIRMKAT", Value("BAUX")}, {"SCHUTZAI", Value("falsch")}});
    // Rows of the category out of record order: the index order counts, within the category
    // the record order of equal keys.
    addRow(folder, "ALLGEF", {{"FIRMKAT", Value("ZZZ")}, {"BESCHRI", Value("altra")}});
    addRow(folder, "ALLGEF",
           {{"FIRMKAT", Value("BAU")},
            {"BESCHRI", Value(" uno ")},
            {"SCHUTZMI", Value("m1")},
            {"BEMERKI", Value("b1")}});
    addRow(folder, "ALLGEF", {{"FIRMKAT", Value("BAUX")}, {"BESCHRI", Value("no")}});
    addRow(folder, "ALLGEF", {{"FIRMKAT", Value("BAU")}, {"BESCHRI", Value("due")}});
    addRow(folder, "ALLGEF",
           {{"FIRMKAT", Value("BAU")}, {"BESCHRD", Value("drei")}, {"BESCHRI", Value("tre")}});

    auto pos = openByName("POS");
    // SCHUTZA and BEMERK are written to the current record of pos, so a record has to be appended
    // first.
    EXPECT_TRUE(pos->append());
    // The language argument counts, not the "D" of the application state. Blanks around the
    // category and the language code are ignored, those inside the copied texts stay.
    EXPECT_EQ(copyStandardTexts(*pos, " BAU", "I ", 1000), 3);
    EXPECT_EQ(pos->fieldGet(Value("SCHUTZA")).asString(), " casco  ");
    EXPECT_EQ(pos->fieldGet(Value("BEMERK")).asString(), "nota ");
    using Rows = std::vector<std::pair<double, std::string>>;
    // Records 2, 4 and 5 of ALLGEF belong to BAU and become positions 1 to 3; BAUX and ZZZ are
    // passed over.
    EXPECT_EQ(rowsOf("POSALLG", 1000), (Rows{{1, " uno "}, {2, "due"}, {3, "tre"}}));
    EXPECT_EQ(rowsOf("POSALLG", 1000, "SCHUTZM").front().second, "m1");

    // A category without catalogue rows: nothing.
    auto other = openByName("POS");
    EXPECT_TRUE(other->append());
    EXPECT_EQ(copyStandardTexts(*other, "NONE", "D", 1001), 0);
    EXPECT_EQ(other->fieldGet(Value("SCHUTZA")).asString(), "");
    EXPECT_TRUE(rowsOf("POSALLG", 1001).empty());
    pos->close();
    other->close();
}

TEST_F(PlanRows, TheCategoryQuestionNamesBothDescriptionsOrTheCodes) {
    addRow(folder, "FIRMKAT",
           {{"FIRMKAT", Value("BAU")},
            {"BESCHRD", Value("Baufirma  ")},
            {"BESCHRI", Value("Impresa")}});
    // ELEK has no row in FIRMKAT, so its code stands in for the description.
    EXPECT_EQ(firmKatQuestion("BAU ", "ELEK"),
              "Baustelle eines 'Baufirma' . Der Auftragnehmer ist aber ein(e) 'ELEK'!\r\n"
              "Weitermachen ?");
    appstate::appState().cLanguage = "I";
    EXPECT_EQ(firmKatDescription(" BAU"), "Impresa");
}

}  // namespace
}  // namespace kb::data::test
