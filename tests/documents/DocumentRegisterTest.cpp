// The table work of document management on a fresh data folder.
#include <gtest/gtest.h>

#include "DataFolder.h"
#include "RecordLockHolder.h"
#include "data/DataRegistration.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "documents/DocumentRegister.h"
#include "support/ChildProcesses.h"
#include "support/TempDir.h"

namespace kb::documents {
namespace {

using core::Symbol;
using core::Value;

class DocumentRegisterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data::registerDataClasses();
        docs = data::openTable<data::Dokument>(false);
        links = data::openTable<data::DokuLink>(false);
        ASSERT_TRUE(docs->used() && links->used());
    }
    void TearDown() override {
        docs->close();
        links->close();
    }
    // A document row committed with its number from the counter.
    double addDoc(const std::string& path, double firm = 0, const std::string& cat = "",
                  const std::string& flag = "") {
        EXPECT_TRUE(docs->append());
        docs->fieldPut(Value("DOKPFAD"), Value(path));
        docs->fieldPut(Value("DOKBESCHR"), Value("Beschreibung " + path));
        docs->fieldPut(Value("FIRMENNR"), Value(firm));
        docs->fieldPut(Value("FIRMKAT"), Value(cat));
        // The flag is the name of a logical field such as PERSONEN; an empty one leaves the flags
        // as append made them.
        if (!flag.empty()) docs->fieldPut(Value(flag), Value(true));
        EXPECT_TRUE(docs->commit());
        docs->unlock();
        // The new row is still the current one after commit and unlock, so its number can be read
        // here.
        return docs->fieldGet(Value("DOKNR")).asNumber();
    }
    void addOwner(const char* cls, const char* key, double nr, const char* nameField,
                  const std::string& name) {
        // Works through its own handle and closes it again, so the row is in the file before the
        // code under test opens the table.
        dbserver::DbServer t(folder.file(std::string(cls) + ".DBF"));
        ASSERT_TRUE(t.append());
        t.fieldPut(Value(key), Value(nr));
        t.fieldPut(Value(nameField), Value(name));
        EXPECT_TRUE(t.commit());
        t.close();
    }

    // Declared before the table handles and therefore destroyed after them, so the folder outlives
    // the open tables.
    data::test::DataFolder folder{{"DOKUMENT", "DOKULINK", "NUMMERN", "PERSONEN", "POS", "FIRMA"}};
    kb::test::TempDir files;
    std::shared_ptr<data::Dokument> docs;
    std::shared_ptr<data::DokuLink> links;
};

TEST(DocumentPaths, BothSeparatorsRootsAndPlainNames) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* shown;
    };
    // The last separator of either kind splits the path. A drive root is the case where the two
    // folder forms differ: "C:\\Plan.pdf" has the folder "C:" but is shown as "C:\\", while "/"
    // stays "/" in both.
    const Case cases[] = {
        {"C:\\Daten\\Plan.pdf", "Plan.pdf", "C:\\Daten", "C:\\Daten"},
        {"C:\\Plan.pdf", "Plan.pdf", "C:", "C:\\"},
        {"/home/bau/Plan.pdf", "Plan.pdf", "/home/bau", "/home/bau"},
        {"/Plan.pdf", "Plan.pdf", "/", "/"},
        {"Plan.pdf", "Plan.pdf", "", ""},
        {"\\\\server\\share/mixed\\a.doc", "a.doc", "\\\\server\\share/mixed",
         "\\\\server\\share/mixed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileNameFromPath(c.path), c.name);
        EXPECT_EQ(folderFromPath(c.path), c.folder);
        EXPECT_EQ(shownFolder(c.path), c.shown);
    }
    // The kind is padded to two characters and the number right-aligned in ten, so both keys are
    // 12 long: PO, eight blanks, 12.
    EXPECT_EQ(ownerKey("PO", 12), "PO        12");
    EXPECT_EQ(ownerKey("A", 1), "A          1");
    EXPECT_EQ(pathKey("  /a/Plan.Pdf "), "/A/PLAN.PDF");
}

TEST_F(DocumentRegisterTest, OwnerDocumentsInNumberOrderSkippingMissingRows) {
    const std::string there = files.put("da.pdf", "x");
    const double a = addDoc(there);
    const double b = addDoc("C:\\Plan.pdf");
    const double c = addDoc("/weg/fehlt.pdf");
    ASSERT_TRUE(a > 0 && b > a && c > b);
    // Linked in another order; one link to a document number that does not exist.
    ASSERT_TRUE(appendLink(*links, "PO", 7, c));
    ASSERT_TRUE(appendLink(*links, "PO", 7, 999));
    ASSERT_TRUE(appendLink(*links, "PO", 7, a));
    ASSERT_TRUE(appendLink(*links, "PS", 7, b));
    ASSERT_TRUE(appendLink(*links, "PO", 8, b));
    // Owner PO 7 has link records 1 to 3, for c, 999 and a. The missing document 999 drops out and
    // the rest is sorted by number, so a comes first although it was linked last.
    auto rows = ownerDocuments(*docs, *links, "PO", 7);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].docNr, a);
    EXPECT_EQ(rows[0].path, there);
    EXPECT_EQ(rows[0].fileName, "da.pdf");
    EXPECT_EQ(rows[1].docNr, c);
    EXPECT_EQ(rows[1].folder, "/weg");
    EXPECT_EQ(rows[1].linkRec, 1u);
    // Only da.pdf was really written to disk, so c is the one reported.
    EXPECT_EQ(missingFiles(rows), (std::vector<double>{c}));
    auto root = ownerDocuments(*docs, *links, "PO", 8);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].folder, "C:\\");
    EXPECT_TRUE(ownerDocuments(*docs, *links, "PO", 9).empty());
    EXPECT_TRUE(ownerDocuments(*docs, *links, "", 0).empty());
}

TEST_F(DocumentRegisterTest, UsedByOpensEachOwnerTableOnceAndLeavesOutUnknownAndDeleted) {
    addOwner("PERSONEN", "PERSONENNR", 1, "PNAME", "Huber Anton");
    addOwner("PERSONEN", "PERSONENNR", 2, "PNAME", "Moser Berta");
    addOwner("POS", "BAUSTNR", 5, "BAUSTELLE", "Schule Nord");
    const double d = addDoc("/a.pdf");
    for (auto [kind, nr] : std::vector<std::pair<const char*, double>>{
             {"PS", 1}, {"PS", 2}, {"PO", 5}, {"XX", 1}, {"PS", 3}})
        ASSERT_TRUE(appendLink(*links, kind, nr, d));
    ClsArtLink kinds;
    OwnerTables owners;
    auto rows = usedBy(d, *links, owners, kinds);
    // Five links give three rows: kind XX is unknown and person 3 has no record. The tables opened
    // are PERSONEN and POS, hence two owners although PERSONEN was asked for three persons.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, "Mitarbeiter");
    EXPECT_NE(rows[0].description.find("Huber"), std::string::npos) << rows[0].description;
    EXPECT_NE(rows[1].description.find("Moser"), std::string::npos) << rows[1].description;
    EXPECT_EQ(rows[2].kind, "Sicherheitsplan");
    EXPECT_EQ(owners.size(), 2u);
    owners.close();
    EXPECT_TRUE(usedBy(0, *links, owners, kinds).empty());
}

TEST_F(DocumentRegisterTest, RegisteredFilesFoundByFirmOrCategoryInAnyCase) {
    const double firm = addDoc("/Bau/Plan.pdf", 3, "", "PERSONEN");
    const double cat = addDoc("/Bau/Plan.pdf", 0, "EL");
    // The order has to fit the search that follows: FIRMENNR for a search by firm, FIRMKAT for one
    // by category. A hit also leaves the table on the row found, which the reads of DOKNR rely on.
    docs->setOrder(Value("FIRMENNR"));
    EXPECT_GT(findRegistered(*docs, false, "", 3, "  /BAU/plan.PDF "), 0u);
    EXPECT_EQ(docs->fieldGet(Value("DOKNR")).asNumber(), firm);
    EXPECT_EQ(findRegistered(*docs, false, "", 4, "/Bau/Plan.pdf"), 0u);
    EXPECT_GT(findRegistered(*docs, false, "", 0, "/Bau/Plan.pdf"), 0u);  // the category row
    // The whole path must agree; a registered path that is merely the beginning of the one asked
    // for does not count.
    EXPECT_EQ(findRegistered(*docs, false, "", 3, "/Bau/Plan.pdf.bak"), 0u);
    docs->setOrder(Value("FIRMKAT"));
    EXPECT_GT(findRegistered(*docs, true, "EL", 0, "/bau/plan.pdf"), 0u);
    EXPECT_EQ(docs->fieldGet(Value("DOKNR")).asNumber(), cat);
    EXPECT_EQ(findRegistered(*docs, true, "ME", 0, "/bau/plan.pdf"), 0u);

    EXPECT_FALSE(isLinked(*links, "PS", 4, cat));
    links->setOrder(Value("DOKULINK"));
    ASSERT_TRUE(appendLink(*links, "PS", 4, cat));
    EXPECT_TRUE(isLinked(*links, "PS", 4, cat));
    // Kind, owner and document must all agree: the same owner linked to another document is no
    // match.
    EXPECT_FALSE(isLinked(*links, "PS", 4, firm));
    // Record 2 is the category document, added without a flag, so a set PERSONEN afterwards comes
    // from allowFor.
    docs->goTo(2);
    EXPECT_TRUE(allowFor(*docs, Symbol("PERSONEN")));
    EXPECT_TRUE(docs->fieldGet(Value("PERSONEN")).asLogical());
}

TEST_F(DocumentRegisterTest, DeleteTakesEveryLockFirstAndDeletesNothingWhenOneFails) {
    const double d = addDoc("/a.pdf");
    for (double owner : {1, 2, 3}) ASSERT_TRUE(appendLink(*links, "PS", owner, d));
    // deleteWithLinks gets no document number and works on the current row, so the table is placed
    // on the document before both calls.
    docs->goTop();
    auto recs = linkRecords(*links, d);
    ASSERT_EQ(recs.size(), 3u);

    // Link records 1 and 2 are free. A delete that went link by link would already have removed
    // some of them, and the count below would be under 3.
    test::RecordLockHolder holder(folder.file("DOKULINK.DBF"), 3);
    EXPECT_EQ(deleteWithLinks(*docs, *links, recs), DeleteResult::LockFailed);
    EXPECT_EQ(linkRecords(*links, d).size(), 3u);
    docs->goTop();
    EXPECT_FALSE(docs->eof());
    holder.release();

    EXPECT_EQ(deleteWithLinks(*docs, *links, recs), DeleteResult::Deleted);
    EXPECT_TRUE(linkRecords(*links, d).empty());
    docs->goTop();
    EXPECT_TRUE(docs->eof());
}

TEST_F(DocumentRegisterTest, OrderNumbersZerosAfterTheHighestAndMovesExchange) {
    const double d = addDoc("/a.pdf");
    for (double owner : {1, 2, 3, 4}) ASSERT_TRUE(appendLink(*links, "PO", owner, d));
    // The highest stored number is 5, so the two zeros become 6 and 7 in row order: 2, 0, 5, 0
    // reads as 2, 6, 5, 7. Sorted by number, the link records then stand as 1, 3, 2, 4.
    const int stored[] = {2, 0, 5, 0};
    std::vector<OrderRow> rows;
    for (uint32_t r = 1; r <= 4; ++r) {
        links->goTo(r);
        EXPECT_TRUE(links->lockCurrentRecord());
        links->fieldPut(Value("REIHENF"), Value(stored[r - 1]));
        EXPECT_TRUE(links->commit());
        links->unlock();
        rows.push_back({r, 0, "D" + std::to_string(r), "f"});
    }
    readOrder(*links, rows);
    std::vector<int> numbers;
    for (auto& r : rows) numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{2, 6, 5, 7}));
    sortOrder(rows);
    EXPECT_EQ(rows[0].linkRec, 1u);
    EXPECT_EQ(rows[1].linkRec, 3u);
    // Gapped numbers 5 and 6... 2,5 exchange: no two rows share a number afterwards.
    ASSERT_TRUE(exchangeOrder(rows, 2, 1));
    // The rows change places but the numbers stay with the positions: record 3 takes 2 and record
    // 1 takes 5.
    EXPECT_EQ(rows[0].linkRec, 3u);
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[1].number, 5);
    // Positions count from 1, so 0 and 5 lie outside the four rows and the move is refused.
    EXPECT_FALSE(exchangeOrder(rows, 1, 0));
    EXPECT_FALSE(exchangeOrder(rows, 4, 5));
    // Equal numbers still change places.
    rows[2].number = rows[3].number = 9;
    const uint32_t third = rows[2].linkRec;
    ASSERT_TRUE(exchangeOrder(rows, 3, 4));
    EXPECT_EQ(rows[3].linkRec, third);
    // The equal numbers are made distinct again before writing. Records 3, 1, 4 and 2 then carry
    // 2, 5, 6 and 7.
    rows[2].number = 6;
    rows[3].number = 7;
    // An empty answer means that no row was left unwritten; the loop below checks this against the
    // table.
    EXPECT_TRUE(writeOrder(*links, rows).empty());
    for (const auto& r : rows) {
        links->goTo(r.linkRec);
        EXPECT_EQ(links->fieldGet(Value("REIHENF")).asNumber(), r.number);
    }
}

}  // namespace
}  // namespace kb::documents
