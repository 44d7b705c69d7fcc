// The document search of a plan on the plan fixture with links of every kind.

#include "planprint/DokumenteSuche.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/CatalogueTables.h"
#include "data/DocumentTables.h"
#include "data/PlanTables.h"
#include "documents/RecordLockHolder.h"
#include "platform/core/CodePage.h"
#include "platform/core/Date.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"

namespace kb::planprint {
namespace {

using core::Value;
using kb::test::PlanFixture;
using Fields = std::vector<std::pair<std::string, Value>>;

// Appends one row of table T, sets the given fields by name, then commits and closes, so code that
// opens the table later reads the row from the data files. ASSERT_TRUE needs a void function and
// returns only from this helper: a failed append is recorded as a failure, but the calling test
// runs on.
template <class T>
void put(const Fields& fields) {
    auto table = data::openTable<T>(false);
    ASSERT_TRUE(table->used() && table->append());
    for (const auto& f : fields) table->fieldPut(Value(f.first), f.second);
    ASSERT_TRUE(table->commit());
    table->close();
}

// Without an end date FAELDATUM is put as an empty date, which the search treats as not expired:
// documents 1 to 11 are found that way.
void document(double nr, const std::string& path, core::Date end = {}) {
    put<data::Dokument>({{"DOKNR", Value(nr)},
                         {"DOKPFAD", Value(path)},
                         {"DOKBESCHR", Value("Dokument " + std::to_string(int(nr)))},
                         {"FAELDATUM", Value(end)}});
}

// What the owner number refers to depends on the kind: for "FA" it is a firm number, for "LM" a
// noise measurement, for "PO" the plan itself.
void link(const char* kind, double owner, double doc) {
    put<data::DokuLink>(
        {{"ARTLINK", Value(kind)}, {"DOKLINKNR", Value(owner)}, {"DOKNR", Value(doc)}});
}

// The plan's "PO" links: document numbers in record order.
std::vector<double> planLinks(double plan) {
    auto links = data::openTable<data::DokuLink>(true);
    links->setOrder(Value(0));
    std::vector<double> docs;
    for (links->goTop(); !links->eof(); links->skip(1))
        if (links->fieldGet(Value("ARTLINK")).asString() == "PO" &&
            links->fieldGet(Value("DOKLINKNR")).asNumber() == plan)
            docs.push_back(links->fieldGet(Value("DOKNR")).asNumber());
    links->close();
    // Sorted by number, so expectations need not know the order in which links were appended.
    // Duplicates are kept, so a document linked twice would show up twice.
    std::sort(docs.begin(), docs.end());
    return docs;
}

class DokumenteSucheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const double firm = PlanFixture::kFirm, plan = PlanFixture::kFullPlan;
        // The category that the hazard 70, the substance 80 and the protective equipment 90 below
        // must share to be found.
        fixture.updatePlan(plan, {{"FIRMKAT", Value("BAU")}});
        put<data::LaerMess>({{"LAERMESSNR", Value(500)}, {"FIRMENNR", Value(firm)}});
        put<data::MaschGer>({{"MASCHGERNR", Value(12)}});
        // Several machines stand in one field, separated by bars. Of these entries only 12 gets a
        // machine row and a document link here; "x" checks that an entry that is no number does no
        // harm.
        put<data::PosArb>({{"BAUSTNR", Value(plan)},
                           {"POSNR", Value(3)},
                           {"ARBABNR", Value(40)},
                           {"MASCHINENM", Value("12|x|7")}});
        put<data::PosSub>(
            {{"BAUSTNR", Value(plan)}, {"POSNR", Value(2)}, {"SUBUNTERNR", Value(60)}});
        put<data::AllGef>({{"ALLGEFNR", Value(70)}, {"FIRMKAT", Value("BAU")}});
        // "BAUX" begins with the plan's category "BAU": a comparison by prefix would wrongly bring
        // in document 12.
        put<data::AllGef>({{"ALLGEFNR", Value(71)}, {"FIRMKAT", Value("BAUX")}});
        put<data::GefStoff>({{"GEFSTOFFNR", Value(80)}, {"FIRMKAT", Value("BAU")}});
        // The category does not match but the firm does, so document 10 can only come in through
        // the contractor.
        put<data::GefStoff>(
            {{"GEFSTOFFNR", Value(81)}, {"FIRMKAT", Value("X")}, {"FIRMENNR", Value(firm)}});
        put<data::SchutzA>({{"SCHUTZANR", Value(90)}, {"FIRMKAT", Value("BAU")}});

        // End dates are relative to the day of the run, so 13 has always ended yesterday and 14
        // ends today.
        const core::Date today = core::Date::today();
        for (double d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 20})
            document(d, "/docs/d" + std::to_string(int(d)) + ".pdf");
        document(13, "/docs/expired.pdf", today.addDays(-1));
        document(14, "/docs/today.pdf", today);
        link("FA", firm, 1);
        link("MG", 2, 1);  // met again under the machine: linked and logged once
        link("LM", 500, 2);
        link("MG", 12, 3);
        link("AA", 40, 4);
        link("PS", PlanFixture::kEmployer, 5);  // a role
        link("PS", PlanFixture::kWorker, 6);    // a worker
        link("SU", 60, 7);
        link("AG", 70, 8);
        link("AG", 71, 12);  // another category: not found
        link("GS", 80, 9);
        link("GS", 81, 10);
        link("SA", 90, 11);
        link("FA", firm, 13);
        link("FA", firm, 14);
        link("FA", firm, 21);  // no DOKUMENT row
        link("FA", 2, 15);     // another firm
        link("PO", plan, 5);   // linked already
        link("PO", plan, 20);  // by hand, belongs to nothing
        link("PO", plan, 13);  // expired
    }
    // The plan is read and closed before the search opens its own tables. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<DokumenteSuche> search(const std::string& log = {}) {
        auto pos = fixture.openPlan(PlanFixture::kFullPlan);
        auto s = std::make_unique<DokumenteSuche>(readSuchePlan(*pos), log);
        pos->close();
        EXPECT_TRUE(s->open());
        return s;
    }

    PlanFixture fixture;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(DokumenteSucheTest, EverySourceLinksOnceAndTheLogNamesEachDocumentOnce) {
    const std::string log = fixture.data().file("DebugDokumenteSuche.txt");
    auto s = search(log);
    s->collect();
    std::vector<double> found = s->found();
    // Expired 13 is gone; 14 (ends today) stays; 21 has no register row and stays.
    std::vector<double> sorted = found;
    // Only the copy is sorted; found keeps the source order for the checks below.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 21}));
    EXPECT_EQ(std::count(found.begin(), found.end(), 1.0), 1);
    // Source order: the firm first, the protective equipment last.
    EXPECT_EQ(found.back(), 11);
    EXPECT_LT(std::find(found.begin(), found.end(), 2.0) - found.begin(),
              std::find(found.begin(), found.end(), 3.0) - found.begin());
    s->compareExisting();
    ASSERT_EQ(s->notBelonging().size(), 2u);
    // The sum 20 + 13 checks both entries without fixing their order.
    EXPECT_EQ(s->notBelonging()[0].docNr + s->notBelonging()[1].docNr, 33);
    // 13 documents were found and 5 was linked before, which leaves 12 to add. With the three "PO"
    // links from SetUp the plan then has 15.
    EXPECT_EQ(s->addLinks(), 12);
    EXPECT_TRUE(s->failedLinks().empty());
    s->close();
    EXPECT_EQ(planLinks(1),
              (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 20, 21}));

    // Binary mode keeps the "\r\n" line ends as written on every platform.
    std::ifstream in(log, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    for (const char* line :
         {"Auftragnehmer 1:/docs/d1.pdf\r\n", "Lärmmessung 500:/docs/d2.pdf\r\n",
          "Maschine 12:/docs/d3.pdf\r\n", "Arbeitsabschnitt 40:/docs/d4.pdf\r\n",
          "Fixe Rolle 11:/docs/d5.pdf\r\n", "Mitarbeiter 13:/docs/d6.pdf\r\n",
          "Subunternehmen 60:/docs/d7.pdf\r\n",
          "Allgemeine Gefahren, Firmenkategorie 70:/docs/d8.pdf\r\n",
          "Gefahrenstoff, Firmenkategorie 80:/docs/d9.pdf\r\n",
          "Gefahrenstoff, Auftragnehmer 81:/docs/d10.pdf\r\n",
          "Allgemeine Gefahren, Firmenkategorie Baustelle 90:/docs/d11.pdf\r\n",
          "Auftragnehmer 1:nicht gefunden\r\n", "Auftragnehmer 1:/docs/expired.pdf\r\n"}) {
        SCOPED_TRACE(line);
        // Written in the code page of the data files.
        EXPECT_NE(text.find(core::utf8ToCp1252(line)), std::string::npos) << text;
    }
    // The 13 found documents plus the expired 13, which is logged though it is not linked.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14) << "one line per document";
    // "d11.pdf" does not contain "d1.pdf", so a second hit could only be document 1 logged again
    // under the machine.
    EXPECT_EQ(text.find("d1.pdf", text.find("d1.pdf") + 1), std::string::npos);

    // Again: nothing to add; without a log nothing is written.
    std::filesystem::remove(log);
    // A new search reads the links that the first one stored, so each found document counts as
    // linked already.
    auto again = search();
    again->collect();
    again->compareExisting();
    EXPECT_EQ(again->addLinks(), 0);
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(DokumenteSucheTest, RemovalTakesTheTickedUnderTheirLocksAndNamesTheLockedOnes) {
    auto s = search();
    s->collect();
    s->compareExisting();
    s->addLinks();
    ASSERT_EQ(s->notBelonging().size(), 2u);
    // The lock is on a single record, so the record number of the link is needed, not the document
    // number.
    uint32_t rec20 = 0;
    for (const NotBelonging& n : s->notBelonging())
        if (n.docNr == 20) rec20 = n.linkRec;
    {
        // Another workstation holds the link of 20: it stays and is named; 13 goes.
        documents::test::RecordLockHolder other(fixture.data().file("DOKULINK.DBF"), rec20);
        // The result lists the documents whose links could not be removed; an empty one means that
        // nothing was locked.
        EXPECT_EQ(s->removeLinks({20, 13}), std::vector<double>{20});
    }
    // The holder's block has ended and its lock with it, so the next call can remove 20, which
    // stayed in the list of links not belonging.
    EXPECT_EQ(planLinks(1), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 20, 21}));
    // Unticked (not passed) stays; a number passed twice takes its one entry once.
    EXPECT_TRUE(s->removeLinks({20, 20}).empty());
    s->close();
    EXPECT_EQ(planLinks(1), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 21}));
    // A registered document gives its description and path; 99 has no register row and appears as
    // its bare number on the next line.
    EXPECT_NE(documentNames({20, 99}).find("Dokument 20 (/docs/d20.pdf)\r\n99"), std::string::npos);
}

}  // namespace
}  // namespace kb::planprint
