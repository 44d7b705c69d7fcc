// The group member lists without windows: the members of an INHALT that still exist, and the
// rows the member choice offers for a category or a firm.
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "data/DataRegistration.h"
#include "data/GroupMembers.h"
#include "data/PlanSectionFill.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;

class GroupMembersTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { registerDataClasses(); }
    void section(double nr, const char* kat, double pos, const char* name) {
        addRow(folder, "ARBAB",
               {{"ARBABNR", Value(nr)},
                {"FIRMKAT", Value(kat)},
                {"POSNR", Value(pos)},
                {"ARBABD", Value(name)},
                {"ARBABI", Value(std::string(name) + " it")}});
    }
    void person(double nr, double firm, const char* name) {
        addRow(folder, "PERSONEN",
               {{"PERSONENNR", Value(nr)}, {"FIRMENNR", Value(firm)}, {"PNAME", Value(name)}});
    }
    // The numbers of the offered rows (ticked only: of the ticked ones), joined as INHALT.
    static std::string numbers(const std::vector<GroupOffer>& offer, bool tickedOnly = false) {
        std::vector<double> n;
        for (const GroupOffer& o : offer)
            if (o.ticked || !tickedOnly) n.push_back(o.number);
        return machineList(n);
    }

    DataFolder folder{{"ARBAB", "PERSONEN", "NUMMERN"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(GroupMembersTest, MembersThatStillExistInTheOrderOfInhalt) {
    section(305, "B", 300, "Schalung");
    section(12, "B", 100, "  Aushub  ");
    section(7, "", 200, "Gerüst");
    section(8, "", 250, "Kran");
    struct Case {
        const char* inhalt;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"12|7|305", {"Aushub", "Gerüst", "Schalung"}},
        {"305|12", {"Schalung", "Aushub"}},
        {"12|99|305", {"Aushub", "Schalung"}},  // no row 99: left out
        {"", {}},                               // a new group
        {"12|abc||7", {"Aushub", "Gerüst"}},    // pieces that are no number give 0
        {" 7 |8", {"Gerüst", "Kran"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inhalt);
        std::vector<std::string> names;
        for (const GroupMember& m : workSectionMembers(c.inhalt, "ARBABD")) names.push_back(m.text);
        EXPECT_EQ(names, c.names);
    }
    // The record number of the row, the program language's name.
    const auto it = workSectionMembers("7", "ARBABI");
    ASSERT_EQ(it.size(), 1u);
    EXPECT_EQ(it[0].recNo, 3u);
    EXPECT_EQ(it[0].text, "Gerüst it");
    EXPECT_TRUE(rec->texts().empty());
}

TEST_F(GroupMembersTest, ADeletedMemberIsLeftOutAndAPersonIsFoundByItsNumber) {
    person(4, 0, "Huber");
    person(9, 3, "Moser");
    auto persons = openByName("PERSONEN");
    ASSERT_TRUE(persons->goTo(1));
    ASSERT_TRUE(persons->lockCurrentRecord());
    EXPECT_TRUE(persons->deleteRecord());
    persons->unlock();
    persons->close();
    const auto members = personMembers("4|9");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].recNo, 2u);
    EXPECT_EQ(members[0].text, "Moser");
}

TEST_F(GroupMembersTest, TheWorkSectionOfferIsTheCategoryAndTheRowsWithoutOneInPositionOrder) {
    section(1, "B", 200, "Beton 2");
    section(2, "BA", 100, "Bagger");
    section(3, "", 300, "Allgemein 3");
    section(4, "B", 100, "Beton 1");
    section(5, "", 100, "Allgemein 1");
    section(6, "b", 150, "klein");
    struct Case {
        const char* category;
        const char* offered;
    };
    const Case cases[] = {
        {"B", "5|3|4|1"},    // no category first, then B; BA and b are not B
        {" B ", "5|3|4|1"},  // the control's value trimmed
        {"", "5|3"},        {"BA", "5|3|2"}, {"X", "5|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(numbers(workSectionOffer(c.category, "", "ARBABD")), c.offered);
    }
    const auto offer = workSectionOffer("B", "1|99|5", "ARBABD");
    EXPECT_EQ(numbers(offer, true), "5|1");
    ASSERT_EQ(offer.size(), 4u);
    EXPECT_EQ(core::allTrim(offer[0].position), "100");
    EXPECT_EQ(offer[0].name, "Allgemein 1");
}

TEST_F(GroupMembersTest, ThePersonOfferIsTheFirmAndThePersonsWithoutOneByName) {
    person(1, 3, "Zeller");
    person(2, 0, "Moser");
    person(3, 5, "Berger");
    person(4, 3, "Amort");
    person(5, 0, "Huber");
    EXPECT_EQ(numbers(personOffer(3, "")), "4|5|2|1");
    EXPECT_EQ(numbers(personOffer(0, "")), "5|2");
    const auto offer = personOffer(5, "2|3");
    EXPECT_EQ(numbers(offer), "3|5|2");
    EXPECT_EQ(numbers(offer, true), "3|2");
    // The name as stored, trailing blanks and all.
    EXPECT_EQ(offer[0].name.rfind("Berger  ", 0), 0u);
}

}  // namespace
}  // namespace kb::data::test
