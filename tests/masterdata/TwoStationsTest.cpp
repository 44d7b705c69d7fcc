// Two workstations on one data folder: the other one is a process of its own that deletes or
// changes a person while her editor or the list is open here.
#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "MasterDataTestSupport.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/grid/Grid.h"
#include "support/ChildProcesses.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

class TwoStationsTest : public MasterDataTest {
  protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        appstate::appState().cTyp = "M";
        addRow("NUMMERN", {{"PERSONENNR", Value(6)}});
        addRow(
            "PERSONEN",
            {{"PERSONENNR", Value(5)}, {"PNAME", Value("Maier")}, {"TELEFON", Value("0471 11")}});
        addRow(
            "PERSONEN",
            {{"PERSONENNR", Value(6)}, {"PNAME", Value("Huber")}, {"TELEFON", Value("0471 22")}});
    }
    // The other workstation: a process of its own that changes a record under its lock (an
    // empty field list deletes it). True when it did.
    bool otherStation(uint32_t record, const data::test::Fields& fields = {}) {
        const std::string file = folder.file("PERSONEN.DBF");
        kb::test::Child other([&] {
            dbserver::DbServer s(file, true, false);
            if (!s.goTo(record) || !s.lockCurrentRecord()) return 1;
            if (fields.empty()) {
                EXPECT_TRUE(s.deleteRecord());
            }
            for (const auto& [field, value] : fields) s.fieldPut(Value(field), value);
            const bool ok = s.commit();
            s.unlock();
            return ok ? 0 : 1;
        });
        return other.wait() == 0;
    }
    // The other workstation adds a person under the append's lock. True when it did.
    bool otherStationAdds(double number, const char* name) {
        const std::string file = folder.file("PERSONEN.DBF");
        kb::test::Child other([&] {
            dbserver::DbServer s(file, true, false);
            if (!s.append()) return 1;
            s.fieldPut(Value("PERSONENNR"), Value(number));
            s.fieldPut(Value("PNAME"), Value(name));
            const bool ok = s.commit();
            s.unlock();
            return ok ? 0 : 1;
        });
        return other.wait() == 0;
    }
    bool deletedInFile(uint32_t record) {
        dbserver::DbServer s(folder.file("PERSONEN.DBF"), true, true);
        s.goTo(record);
        const bool d = s.deleted();
        s.close();
        return d;
    }
    // The editor of the person at that record, opened by the list's "Ändern".
    EntityEdit* editPerson(EntityBrowser& list, data::BufferServer& persons, uint32_t record) {
        persons.setOrder(Value(0));
        EXPECT_TRUE(persons.goTo(record));
        return command(list, "EDITRECORD");
    }
    static constexpr const char* kPhone = "+39 0471 999 888 77";
};

// A: "Ändern" on a person; B deletes her; A changes the phone and presses OK. The deleted
// record is never written into: "Ja" stores the entry as a new person with the next number of
// the counter, "Nein" drops the edit; the window closes either way.
TEST_F(TwoStationsTest, ASaveOfAPersonDeletedMeanwhileStoresHerAnewOrDropsTheEdit) {
    struct Case {
        int reply;
        uint32_t record;
    };
    for (const Case& c : {Case{core::kReplyYes, 1}, Case{core::kReplyNo, 2}}) {
        SCOPED_TRACE(c.reply);
        auto persons = openServer("PERSONEN");
        auto list = openList("PERSONENBROWSER", persons);
        EntityEdit* w = editPerson(*list, *persons, c.record);
        ASSERT_NE(w, nullptr);
        const std::string name = text("PERSONEN", c.record, "PNAME");
        const std::string phone = text("PERSONEN", c.record, "TELEFON");
        ASSERT_TRUE(otherStation(c.record));
        type(*page(*w, "PERSONENPAGE1"), "TELEFON", kPhone);
        takeBoxes();
        const size_t asked = rec->boxes.size();
        rec->answer(c.reply);
        EXPECT_EQ(w->okButton(), c.reply == core::kReplyYes);
        runPostedEvents();
        ASSERT_EQ(rec->boxes.size(), asked + 1) << "one question, no error box after it";
        EXPECT_EQ(rec->boxes.back().caption, "Datensatz gelöscht");
        EXPECT_NE(rec->boxes.back().text.find("an einem anderen Arbeitsplatz gelöscht"),
                  std::string::npos);
        EXPECT_FALSE(isOpen(*w));
        // The deleted record stays as the other workstation left it.
        EXPECT_TRUE(deletedInFile(c.record));
        EXPECT_EQ(text("PERSONEN", c.record, "TELEFON"), phone);
        if (c.reply == core::kReplyYes) {
            const uint32_t added = data::test::recordCount(folder, "PERSONEN");
            EXPECT_EQ(added, 3u);
            EXPECT_FALSE(deletedInFile(added));
            EXPECT_EQ(text("PERSONEN", added, "PNAME"), name);
            EXPECT_EQ(text("PERSONEN", added, "TELEFON"), kPhone);
            EXPECT_EQ(number("PERSONEN", added, "PERSONENNR"), 7);
            EXPECT_EQ(number("NUMMERN", 1, "PERSONENNR"), 7);
            EXPECT_EQ(shell->broadcasts.back(), "PERSONEN");
            // The new record is not held here once it is stored: while the list stays open,
            // the other workstation saves it, as it cannot while a lock of this one holds it.
            EXPECT_TRUE(otherStation(added, {{"TELEFON", Value("0471 44")}}));
            EXPECT_EQ(text("PERSONEN", added, "TELEFON"), "0471 44");
            ASSERT_TRUE(persons->goTo(added));
            ASSERT_TRUE(persons->lockCurrentRecord());
            EXPECT_FALSE(otherStation(added, {{"TELEFON", Value("0471 55")}})) << "held here";
            persons->unlock();
        } else {
            EXPECT_EQ(data::test::recordCount(folder, "PERSONEN"), 3u) << "nothing appended";
            EXPECT_EQ(number("NUMMERN", 1, "PERSONENNR"), 7);
        }
        list->close();
        persons->close();
    }
    EXPECT_EQ(liveRows("PERSONEN"), 1u);
}

// Both workstations change the phone: the question names the field by the label the editor
// shows, on its page and on the window itself.
TEST_F(TwoStationsTest, TheConflictQuestionNamesTheFieldsByTheirLabels) {
    auto persons = openServer("PERSONEN");
    auto list = openList("PERSONENBROWSER", persons);
    EntityEdit* w = editPerson(*list, *persons, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(otherStation(1, {{"PNAME", Value("Maier-Gruber")}, {"TELEFON", Value("0471 33")}}));
    type(*w, "PNAME", "Maier-Huber");
    type(*page(*w, "PERSONENPAGE1"), "TELEFON", kPhone);
    takeBoxes();
    rec->answer(core::kReplyNo);
    EXPECT_FALSE(w->okButton());
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("geöffnet haben (Name, Telefon)."), std::string::npos) << boxes[0];
    EXPECT_TRUE(isOpen(*w)) << "No reloads the record in the window";
    EXPECT_EQ(text("PERSONEN", 1, "TELEFON"), "0471 33");
    w->cancelButton();
    runPostedEvents();
    list->close();
    persons->close();
}

// The list of the other workstation's persons shows what it read until it comes to the front
// again: then it reads the rows again, as the other workstation left them.
TEST_F(TwoStationsTest, AListComingToTheFrontShowsTheOtherWorkstationsChanges) {
    auto persons = openServer("PERSONEN");
    auto list = openList("PERSONENBROWSER", persons);
    auto firms = openList("FIRMABROWSER", openServer("FIRMA"));
    auto front = [&](gui::Window& w) {
        shell->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w.widget()));
        runPostedEvents();
        EXPECT_EQ(shell->activeChild(), &w);
    };
    auto shown = [&] {
        grid::Grid* g = list->browser()->grid();
        std::vector<std::string> rows;
        for (int r = 1; r <= g->rowCount(); ++r)
            rows.push_back(g->cellText(r, 2).trimmed().toStdString() + "|" +
                           g->cellText(r, 3).trimmed().toStdString());
        return rows;
    };
    front(*list);
    const std::vector<std::string> before{"Maier|0471 11", "Huber|0471 22"};
    EXPECT_EQ(shown(), before);
    front(*firms);
    ASSERT_TRUE(otherStation(1, {{"TELEFON", Value(kPhone)}}));
    ASSERT_TRUE(otherStation(2));
    EXPECT_EQ(shown(), before) << "behind, the list keeps what it showed";
    front(*list);
    EXPECT_EQ(shown(), std::vector<std::string>{std::string("Maier|") + kPhone});
    // Unchanged since, it is not read again.
    front(*firms);
    front(*list);
    EXPECT_EQ(shown(), std::vector<std::string>{std::string("Maier|") + kPhone});
    firms->close();
    list->close();
    persons->close();
}

// The list comes to the front after the other workstation's change and stands on a person of
// the table: the grid's cursor is on her row and "Ändern" opens her. The one it stood on stays
// current, one deleted there leaves the list on her neighbour, and a list that stood behind its
// last row (nothing current) stands on the first. With nobody left "Ändern" says so.
struct RefreshCase {
    const char* what;
    uint32_t standOn;  // 0: behind the last row
    std::vector<uint32_t> deletedThere;
    bool addThere;
    const char* expected;  // "": the first row; nullptr: nobody left
};

class RefreshedListTest : public TwoStationsTest,
                          public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshedListTest, AListRefreshedAfterTheOtherWorkstationsChangeStandsOnAPerson) {
    const RefreshCase& c = GetParam();
    auto persons = openServer("PERSONEN");
    auto list = openList("PERSONENBROWSER", persons);
    auto firms = openList("FIRMABROWSER", openServer("FIRMA"));
    auto front = [&](gui::Window& w) {
        shell->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w.widget()));
        runPostedEvents();
        ASSERT_EQ(shell->activeChild(), &w);
    };
    front(*list);
    if (c.standOn) {
        ASSERT_TRUE(persons->goTo(c.standOn));
    } else {
        persons->goBottom();
        persons->skip(1);
    }
    runPostedEvents();
    front(*firms);
    for (uint32_t r : c.deletedThere) ASSERT_TRUE(otherStation(r));
    if (c.addThere) {
        ASSERT_TRUE(otherStationAdds(7, "Berger"));
    }
    front(*list);
    grid::Grid* g = list->browser()->grid();
    std::vector<std::string> names;
    for (int r = 1; r <= g->rowCount(); ++r)
        names.push_back(g->cellText(r, 2).trimmed().toStdString());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Berger"), c.addThere ? 1 : 0)
        << "the other workstation's new person is shown";
    for (const std::string& n : names) EXPECT_FALSE(n.empty()) << "no blank row";
    takeBoxes();
    if (!c.expected) {
        EXPECT_EQ(g->rowCount(), 0);
        EXPECT_TRUE(persons->eof());
        list->send(Symbol("EDITRECORD"));
        runPostedEvents();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"ein Satz muß gewählt werden!"});
        EXPECT_EQ(newestEditor(), nullptr);
    } else {
        const std::string expected =
            *c.expected ? c.expected : g->cellText(1, 2).trimmed().toStdString();
        ASSERT_GE(g->currentRow(), 1) << "a row is current";
        if (!*c.expected) {
            EXPECT_EQ(g->currentRow(), 1);
        }
        EXPECT_EQ(g->rowRecNo(g->currentRow()), persons->recNo());
        EXPECT_FALSE(persons->eof());
        EXPECT_FALSE(persons->deleted());
        EXPECT_EQ(g->cellText(g->currentRow(), 2).trimmed().toStdString(), expected);
        EntityEdit* w = command(*list, "EDITRECORD");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(core::allTrim(persons->fieldGet(Value("PNAME")).toText()), expected);
        EXPECT_TRUE(takeBoxes().empty());
        w->cancelButton();
        runPostedEvents();
    }
    firms->close();
    list->close();
    persons->close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshedListTest,
    ::testing::Values(RefreshCase{"TheOneItStoodOn", 1, {2}, true, "Maier"},
                      RefreshCase{"TheNeighbour", 1, {1}, true, "Huber"},
                      RefreshCase{"TheNeighbourOfTheLast", 2, {2}, false, "Maier"},
                      RefreshCase{"TheFirst", 0, {}, true, ""},
                      RefreshCase{"Nobody", 1, {1, 2}, false, nullptr}),
    [](const ::testing::TestParamInfo<RefreshCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace kb::masterdata::test
