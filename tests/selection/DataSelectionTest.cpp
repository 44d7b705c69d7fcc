// The selection model: the fields offered, criteria added and switched, the walk with and
// without criteria, the value lists of a run and their reset, computed columns, CLEANUP.
#include "SelectionTestSupport.h"
#include "platform/core/StringFunctions.h"

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

// The records are added in this order and the tests count on it: goTo(2) is Berger. The dates lie
// on and just beside the edges of March 2012, and the spelling mixes upper and lower case.
class ModelTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        add({"Anton", "Bozen", 10, Date::fromYmd(2012, 2, 29), true, "", "lack;farbe"});
        add({"Berger", "meran", 20.5, Date::fromYmd(2012, 3, 1), false, "", "holz"});
        add({"Dora", "Zirl", 30, Date::fromYmd(2012, 3, 31), true, "", "LACK"});
        add({"Emil", "Ötz", 40, Date::fromYmd(2012, 4, 1), false, "", ""});
        s = model();
    }
    DataSelectionPtr s;
};

TEST_F(ModelTest, FieldsOfferedWithExclusionsAndComputedColumns) {
    std::vector<std::string> names;
    for (const FieldEntry& f : s->aFields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "ORT", "BETRAG", "DATUM", "AKTIV", "NOTIZ",
                                               "STICHW", "FNAME"}));
    EXPECT_EQ(s->aFields.back().caption, "Firmenname");
    EXPECT_EQ(s->aVirtuals.size(), 2u);  // the number is kept, not offered
    EXPECT_EQ(s->symServer, Symbol("KUNDE"));
    // A second open of the table has another alias; the selection keeps the table's name.
    auto second = std::make_shared<Kunde>(Value(dataDir.file("KUNDE.DBF")));
    EXPECT_NE(second->nameSym(), Symbol("KUNDE"));
    EXPECT_EQ(DataSelection(nullptr, second).symServer, Symbol("KUNDE"));
    second->close();
    EXPECT_EQ(s->cFontName, "Arial");
    EXPECT_EQ(s->nFontSize, 9);

    auto less = model(Value::array({Value(Symbol("NOTIZ")), Value(Symbol("ORT"))}));
    EXPECT_EQ(less->aFields.size(), 6u);
    EXPECT_TRUE(std::none_of(less->aFields.begin(), less->aFields.end(),
                             [](const FieldEntry& f) { return f.name == "NOTIZ"; }));
    auto plain = std::make_shared<DataSelection>(nullptr, server);
    EXPECT_EQ(plain->aFields.size(), 7u);
    EXPECT_TRUE(plain->aVirtuals.empty());

    DataSelectionVirtualField named(Symbol("FNAME"), "F", Value(5), Value("FIRMA"));
    EXPECT_EQ(named.name(), "FIRMA");
    EXPECT_EQ(named.cPicture, "");
}

TEST_F(ModelTest, CriteriaAddedAndSwitchedByField) {
    EXPECT_EQ(s->addKriterium(Symbol("NAME")), 1u);
    // The dividers are copied into a criterion when it is added: the first one, added before this
    // line, keeps its six, and the second gets the single ";".
    s->aDivider = std::vector<std::string>{";"};
    EXPECT_EQ(s->addKriterium(Symbol("ORT"), {}, Value::array({Value("b"), Value("a")})), 2u);
    // A field may have more than one criterion. The result is the number of criteria so far, so it
    // is one higher than the index in aKriterien.
    EXPECT_EQ(s->addKriterium(Symbol("ORT"), {}, Value::array({Value("x")})), 3u);
    EXPECT_EQ(s->aKriterien[0]->aDivider.size(), 6u);
    EXPECT_EQ(s->aKriterien[1]->aDivider, std::vector<std::string>{";"});

    EXPECT_TRUE(s->selectionArray(Symbol("BETRAG")).empty());
    EXPECT_EQ(s->selectionArray(Symbol("ORT")).size(), 2u);  // the first criterion's list

    // The setters find a criterion by its field and switch the first match only, so of the two for
    // ORT index 1 changes and index 2 does not.
    EXPECT_TRUE(s->setKriteriumList(Symbol("ORT")));
    EXPECT_TRUE(s->aKriterien[1]->lList);
    EXPECT_FALSE(s->aKriterien[2]->lList);
    EXPECT_FALSE(s->setKriteriumGoogle(Symbol("NAME"), Value(false)));
    // A text such as "ja" counts as on. A true result does not prove that a criterion was found:
    // the call for AKTIV below returns it as well.
    EXPECT_TRUE(s->setKriteriumMultiple(Symbol("NAME"), Value("ja")));
    EXPECT_TRUE(s->aKriterien[0]->lMultiple);
    EXPECT_TRUE(s->setKriteriumWildcard(Symbol("AKTIV")));  // no criterion: nothing changes
    EXPECT_FALSE(s->aKriterien[0]->lWildcard);

    s->setOrder(Value(""));
    s->setOrder(Value(3));
    EXPECT_EQ(s->cOrder, "");
}

TEST_F(ModelTest, AWalkWithoutCriteriaSelectsEveryRecord) {
    EXPECT_EQ(passing(*s), (std::vector<std::string>{"Anton", "Berger", "Dora", "Emil"}));
    s->addKriterium(Symbol("NAME"));  // inactive
    EXPECT_EQ(passing(*s).size(), 4u);
}

TEST_F(ModelTest, TextRangeDateRangeAndWordSearchTogether) {
    s->addKriterium(Symbol("NAME"));
    s->addKriterium(Symbol("DATUM"));
    s->addKriterium(Symbol("STICHW"));
    s->setKriteriumGoogle(Symbol("STICHW"));
    auto& name = *s->aKriterien[0];
    auto& datum = *s->aKriterien[1];
    auto& stichw = *s->aKriterien[2];
    name.lAktiv = datum.lAktiv = true;
    // The name range ignores case and its upper bound takes in whatever starts with it, so "b" to
    // "E" lets Berger, Dora and Emil through. The dates include both ends and then drop Emil,
    // whose date is 1 April.
    name.setVon(Value("b"));
    name.setBis(Value("E"));
    datum.setVon(Value(Date::fromYmd(2012, 3, 1)));
    datum.setBis(Value(Date::fromYmd(2012, 3, 31)));
    EXPECT_EQ(passing(*s), (std::vector<std::string>{"Berger", "Dora"}));
    stichw.lAktiv = true;
    // Berger's "holz" lacks the required word and holds the excluded one; Dora's "LACK" matches
    // whatever its case.
    stichw.setVon(Value("+lack -holz"));
    EXPECT_EQ(passing(*s), (std::vector<std::string>{"Dora"}));
    EXPECT_EQ(stichw.aGoogle.size(), 2u);
    // An empty search text keeps the words of the last run.
    stichw.setVon(Value(""));
    s->checkMultiple();
    EXPECT_EQ(stichw.aGoogle.size(), 2u);
    s->resetMultiple();
}

TEST_F(ModelTest, SeveralValuesAreSplitPerRunAndResetOnEveryWayOut) {
    s->addKriterium(Symbol("NAME"));
    auto& ort = *s->aKriterien[0];
    ort.lAktiv = true;
    ort.lMultiple = true;
    ort.setVon(Value("anton;Dora"));
    // checkMultiple stores the split values as an array in uBis for the length of a run, and
    // resetMultiple sets it back to NIL. A walk does both itself; here they are called singly to
    // see the state in between.
    s->checkMultiple();
    ASSERT_TRUE(ort.uBis.isArray());
    EXPECT_EQ(ort.uBis.asArray()->size(), 1u);  // no dividers of the model: one value
    s->resetMultiple();
    EXPECT_TRUE(ort.uBis.isNil());

    s->aDivider = std::vector<std::string>{";"};
    EXPECT_EQ(passing(*s), (std::vector<std::string>{"Anton", "Dora"}));
    EXPECT_TRUE(ort.uBis.isNil());
    int seen = 0;
    // The callback answers true for the first record and false for the second, which ends the walk
    // early with false. The value list and the suspended notifications must be undone on this way
    // out too.
    EXPECT_FALSE(s->walk([&](const std::vector<Value>*) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(ort.uBis.isNil());
    EXPECT_EQ(server->notificationsSuspended(), 0);
}

TEST_F(ModelTest, ComputedColumnsAndThePreferredStoredField) {
    // The row follows aSelected, whose pairs hold caption and field name. For ORT a computed
    // column and a stored field share the name: the computed one wins until lPreferField is set.
    s->aSelected = {{"Ort", "ORT"}, {"Firmenname", "FNAME"}, {"Betrag", "BETRAG"}};
    server->goTo(2);
    auto row = s->createSelectedFieldArray();
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].asString(), "berechnet");
    EXPECT_EQ(row[1].asString(), "F-Berger");
    EXPECT_EQ(row[2].asNumber(), 20.5);
    s->lPreferField = true;
    row = s->createSelectedFieldArray();
    EXPECT_EQ(core::rTrim(row[0].asString()), "meran");

    // A criterion on a computed property reads the property.
    s->addKriterium(Symbol("FNAME"));
    auto& fname = *s->aKriterien[0];
    EXPECT_TRUE(fname.lAccess);
    fname.lAktiv = true;
    fname.setVon(Value("F-D"));
    fname.setBis(Value("F-D"));
    // The "contains" mode is needed here: equal bounds alone ask for an equal value, and "F-D" is
    // just the start of "F-Dora".
    fname.lWildcard = true;
    EXPECT_EQ(passing(*s), (std::vector<std::string>{"Dora"}));
}

TEST_F(ModelTest, CleanupTwiceAndAfterTheServerWasClosed) {
    s->addKriterium(Symbol("NAME"));
    s->aSelected = {{"Name", "NAME"}};
    // cleanup also closes the server the selection was given, so the second half of the test has
    // to open a new one.
    s->cleanup();
    EXPECT_FALSE(server->used());
    EXPECT_FALSE(s->oServer);
    EXPECT_TRUE(s->aFields.empty() && s->aKriterien.empty() && s->aSelected.empty());
    s->cleanup();

    server = std::make_shared<Kunde>(Value(dataDir.file("KUNDE.DBF")));
    auto t = model();
    server->close();
    t->cleanup();
    EXPECT_FALSE(t->oServer);
}

}  // namespace
}  // namespace kb::selection::test
