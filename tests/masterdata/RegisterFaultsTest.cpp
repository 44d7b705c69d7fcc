// The subcontractor, client and site registers and the two groups when a save cannot write: a
// record that another workstation holds, and a counter table that does not open (the groups'
// number is drawn by the table's commit, the registers' by the window). The window stays open
// with its values, nothing is stored, and the same OK saves once the cause is gone.
#include <filesystem>

#include "MasterDataTestSupport.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

using RegisterFaultsTest = MasterDataTest;

struct Register {
    const char* table;
    const char* key;
    const char* name;
    bool group = false;
};
const Register kRegisters[] = {{"SUBUNTER", "SUBUNTERNR", "FNAME"},
                               {"KUNDEN", "KUNDENNR", "KNAME"},
                               {"BAUSTELL", "BAUSTELLNR", "BAUSTELLE"},
                               {"ARBABGR", "ARBABGRNR", "BESCHRD", true},
                               {"PERSONGR", "PERSONGRNR", "BESCHRD", true}};

TEST_F(RegisterFaultsTest, ARecordHeldElsewhereRefusesTheSaveAndKeepsTheEdits) {
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.table);
        addRow(r.table, {{r.key, Value(1)}, {r.name, Value("Alt")}});
        auto rows = openServer(r.table);
        ASSERT_TRUE(rows->goTo(1));
        auto w = openEditor(std::string(r.table) + "EDIT", rows);
        type(*w, r.name, "Neu");
        {
            auto other = openServer(r.table);
            ASSERT_TRUE(other->goTo(1));
            ASSERT_TRUE(other->lockCurrentRecord());
            takeBoxes();
            EXPECT_FALSE(w->okButton());
            EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Kann Satz nicht sperren!"});
            EXPECT_TRUE(isOpen(*w));
            EXPECT_TRUE(w->control(Symbol("OKBUTTON"))->isEnabled());
            EXPECT_EQ(text(r.table, 1, r.name), "Alt");
            EXPECT_EQ(core::allTrim(w->control(Symbol(r.name))->textValue()), "Neu");
            other->unlock();
            other->close();
        }
        EXPECT_TRUE(w->okButton());
        runPostedEvents();
        EXPECT_FALSE(isOpen(*w));
        EXPECT_EQ(text(r.table, 1, r.name), "Neu");
        EXPECT_EQ(number(r.table, 1, r.key), 1);
    }
}

TEST_F(RegisterFaultsTest, ACounterTableThatDoesNotOpenStoresNothingAndKeepsTheWindow) {
    addRow("NUMMERN", {{"SUBUNTERNR", Value(0)}});
    const std::string counter = folder.file("NUMMERN.DBF"), away = folder.file("NUMMERN.AWAY");
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.table);
        auto rows = openServer(r.table);
        auto w = openEditor(std::string(r.table) + "ADD", rows);
        type(*w, r.name, "Neu");
        std::filesystem::rename(counter, away);
        takeBoxes();
        EXPECT_FALSE(w->okButton());
        // A group's failed commit adds the family's note that the changes are still there.
        const auto boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), r.group ? 2u : 1u);
        EXPECT_NE(boxes[0].find("NUMMERN.DBF"), std::string::npos) << boxes[0];
        EXPECT_TRUE(isOpen(*w));
        EXPECT_TRUE(rows->appendPending());
        EXPECT_EQ(rows->fieldGet(Value(r.key)).asNumber(), 0);
        EXPECT_EQ(liveRows(r.table), 0u);
        EXPECT_EQ(core::allTrim(w->control(Symbol(r.name))->textValue()), "Neu");
        std::filesystem::rename(away, counter);
        EXPECT_TRUE(w->okButton());
        runPostedEvents();
        EXPECT_FALSE(isOpen(*w));
        EXPECT_EQ(number(r.table, 1, r.key), 1);
        EXPECT_EQ(text(r.table, 1, r.name), "Neu");
    }
}

}  // namespace
}  // namespace kb::masterdata::test
