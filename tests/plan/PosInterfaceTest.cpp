// The import of site data from an administration program's tables: the configuration, the list
// and the mapping into the plan's record buffer, on fixture tables and INI files.

#include "plan/PosInterface.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "DataFolder.h"
#include "PosInterfaceFixture.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/ItemViews.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::plan {
namespace {

using core::Value;

// Gives each test freshly written administration tables, a plan table with one record to map into,
// and a separate folder for the INI file. The helpers run the import steps in the order they
// depend on: read the configuration, open the tables, map one record.
class PosInterfaceTest : public ::testing::Test {
  protected:
    // The two values are markers. STR shows whether a blank source overwrites old content and
    // whether a refused mapping leaves it alone; SPR is a field the mapping must refuse, so its
    // "D" has to survive.
    void SetUp() override {
        admin.make();
        plan = std::make_shared<data::Pos>();
        ASSERT_TRUE(plan->used());
        ASSERT_TRUE(plan->append());
        plan->fieldPut(Value("STR"), Value("alte Strasse"));
        plan->fieldPut(Value("SPR"), Value("D"));
    }
    // This runs even when an ASSERT in SetUp stopped early. plan is assigned before the first of
    // those, so the pointer is set here, and used() tells whether there is a table to close.
    void TearDown() override {
        if (plan->used()) plan->close();
    }
    // The configuration of the INI text, which must read.
    PosInterfaceConfig config(const std::string& text) {
        files::IniFileSpec ini(tmp.put("POSinterface.ini", text));
        std::string message;
        auto c = readPosInterface(ini, message);
        EXPECT_TRUE(c) << message;
        // EXPECT does not leave the function, so a failed read returns an empty configuration
        // instead of dereferencing an empty result.
        return c ? *c : PosInterfaceConfig{};
    }
    // Trimming removes the padding of fixed-length character fields, so expected values can be
    // written bare and a blank field compares equal to "".
    std::string field(const char* name) {
        return core::allTrim(plan->fieldGet(Value(name)).asString());
    }
    // Runs the mapping on the import record rec; false with the message when refused.
    bool transfer(const PosInterfaceConfig& c, uint32_t rec, std::string& message) {
        auto table = openAdminTable(existingPath(c.tablePath));
        EXPECT_TRUE(table);
        if (!table) return false;
        // The import table is put on its record before the customer table is opened, because the
        // customer belongs to that record: record 1 has KUNDE "K1", which leads to "Kunde Eins".
        EXPECT_TRUE(table->goTo(rec));
        auto kunden = openCustomerTable(c, *table);
        // kunden may be null, for which the mapping gets a null pointer. Both tables are closed
        // after the result is stored, so a refusal leaves no table open either.
        const bool ok = transferToPlan(c.transferFields, *plan, *table, kunden.get(), message);
        table->close();
        if (kunden) kunden->close();
        return ok;
    }

    data::test::DataFolder data{{"POS", "FIRMA"}};
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    test::AdminTables admin;
    std::shared_ptr<data::Pos> plan;
};

// A file or path that cannot be found gives an empty string, not an error. A hit gives the
// spelling on disk, which is why the results are compared with the names as they were written.
TEST_F(PosInterfaceTest, TheFileAndTheTablesAreFoundWhateverTheirCase) {
    EXPECT_EQ(posInterfaceFile(tmp.folder()), "");
    const std::string written = tmp.put("posINTERFACE.INI", "[General]\n");
    EXPECT_EQ(posInterfaceFile(tmp.folder()), written);
    // Backslashes are separators; the letters of every part may differ.
    std::string windows = admin.importPath();
    for (char& c : windows) c = c == '/' ? '\\' : c;
    EXPECT_EQ(existingPath(windows), admin.importPath());
    EXPECT_EQ(existingPath(core::upperAnsi(admin.importPath())), admin.importPath());
    EXPECT_EQ(existingPath("c:\\xxx\\yyy.dbf"), "");
    EXPECT_EQ(existingPath(""), "");
}

// The INI text has no [General] section, so the first read falls back to the default table path,
// stores it in the file and then fails because no such table exists. The second read uses the same
// ini object with a real path and gets through.
TEST_F(PosInterfaceTest, MissingKeysAreWrittenBackInReadOrder) {
    const std::string path = tmp.put("POSinterface.ini",
                                     "[DisplayFields]\nBAUSTELLE=Baustelle\n"
                                     "[TransferFields]\nBAUSTELLE=BAUSTELLE\n");
    files::IniFileSpec ini(path);
    std::string message;
    EXPECT_FALSE(readPosInterface(ini, message));
    EXPECT_EQ(message, "die Datei c:\\xxx\\yyy.dbf ist nicht vorhanden!");
    EXPECT_EQ(ini.getString("General", "TablePath"), "c:\\xxx\\yyy.dbf")
        << "the default is written as it stands";
    // With the table configured, every key of [General] is written, in the order read.
    ini.writeString("General", "TablePath", admin.importPath());
    ASSERT_TRUE(readPosInterface(ini, message)) << message;
    const std::string text = kb::test::slurp(path);
    // "Order=" is also the tail of "KundenOrder=". Were the plain key absent, find() would hit the
    // longer one, and the check on FilterFields, which stands before it, would fail.
    size_t last = 0;
    for (const char* key : {"TablePath=", "Order=", "FilterFields=Field1,Field2",
                            "KundenPath=", "KundenOrder=", "KundenField="}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

// TablePath names an existing table in all cases, so reading gets past the table check and it is
// the sections that decide. With both sections empty the message names [DisplayFields]; a header
// without entries counts the same as an absent section.
TEST_F(PosInterfaceTest, EmptySectionsEndTheImportDisplayFieldsFirst) {
    const std::string general = "[General]\nTablePath=" + admin.importPath() + "\n";
    struct Case {
        std::string sections;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "die Section [DisplayFields] enthält keine Felder!"},
        {"[DisplayFields]\n[TransferFields]\nBHNAME=NAME1\n",
         "die Section [DisplayFields] enthält keine Felder!"},
        {"[DisplayFields]\nNR=Nr\n", "die Section [TransferFields] enthält keine Felder!"},
    };
    for (const Case& c : cases) {
        files::IniFileSpec ini(tmp.put("POSinterface.ini", general + c.sections));
        std::string message;
        EXPECT_FALSE(readPosInterface(ini, message));
        EXPECT_EQ(message, c.message) << c.sections;
    }
}

// The tag sorts by BAUSTELLE, so records 1, 2, 3 come out as 2 "Brücke", 3 "Halle", 1 "Schule".
// Under the first display field an item carries the field's text and, as its value, the record
// number, by which a chosen row can be found again.
TEST_F(PosInterfaceTest, TheListHoldsEveryRecordInTheOrderWithItsNumber) {
    const auto c = config(admin.ini("Order=BAUSTELLE\n", "BHNAME=NAME1\n"));
    auto table = openAdminTable(existingPath(c.tablePath));
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->setOrder(Value(c.order)));
    const auto items = importListItems(*table, c.displayFields.front().first);
    // The items are read only after the table is closed, so they must hold their own texts and
    // numbers.
    table->close();
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::string> names;
    std::vector<double> records;
    for (const auto& item : items) {
        names.push_back(item->getText(core::Symbol("BAUSTELLE")));
        records.push_back(item->getValue(core::Symbol("BAUSTELLE")).asNumber());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Brücke", "Halle", "Schule"}));
    EXPECT_EQ(records, (std::vector<double>{2, 3, 1}));
    EXPECT_EQ(items[0]->getText(core::Symbol("NR")), "2") << "every field, trimmed";
}

// Each target takes the first source that is not blank. A source with "plzort" in its name is
// split, and the target decides which half it gets: "39040 Auer" gives "39040" to APLZ and "Auer"
// to AORT. The customer prefix works in either case, as "kunden." and "KUNDEN.".
TEST_F(PosInterfaceTest, SourcesFallbacksCustomersAndThePostCodeSplit) {
    // Record 1: NAME1 blank, PLZ blank, customer K1 ("39040 Auer"); record 2: customer K9,
    // which no customer has.
    const std::string lines =
        "BAUSTELLE=BAUSTELLE\nBHNAME=NAME1,NAME2\nBHPLZ=PLZORT\nBHORT=PLZORT\n"
        "APLZ=PLZ,kunden.KPLZORT\nAORT=KUNDEN.KPLZORT\nAUFGEBER=kunden.KNAME\nSTR=LEER\n"
        "BHTELEFON=PLZ\nBBESCHR=NOTIZ\n";
    struct Case {
        std::string general;
        uint32_t record;
        std::vector<std::pair<const char*, std::string>> expected;
    };
    const std::string customers =
        "KundenPath=" + admin.customerPath() + "\nKundenOrder=KUNDENNR\nKundenField=KUNDE\n";
    // The last four cases have no usable customer: no keys at all, a missing file, an unknown
    // order and an unknown key field. None of these is an error; the mapping succeeds and the
    // customer's fields become blank.
    const std::vector<Case> cases = {
        {customers,
         1,
         {{"BAUSTELLE", "Schule"},
          {"BHNAME", "Gemeinde Bozen"},  // fallback after a blank first value
          {"BHPLZ", "39100"},            // the post code of "I-39100 Bozen (BZ)"
          {"BHORT", "Bozen"},            // and its place
          {"APLZ", "39040"},             // the fallback alone is split
          {"AORT", "Auer"},
          {"AUFGEBER", "Kunde Eins"},
          {"STR", ""},        // an empty value overwrites
          {"BHTELEFON", ""},  // no "plzort" in the name: copied as it is
          {"BBESCHR", "erste Zeile\r\nzweite"}}},
        {customers,
         2,
         {{"BHNAME", "Land Tirol"},
          {"BHPLZ", "39012"},
          {"BHORT", "Meran"},
          {"APLZ", "39012"},  // a plain first value is not split
          {"AORT", ""},       // no customer has the key
          {"AUFGEBER", ""},
          {"BHTELEFON", "39012"}}},
        {"", 1, {{"APLZ", ""}, {"AORT", ""}, {"AUFGEBER", ""}, {"BHNAME", "Gemeinde Bozen"}}},
        {"KundenPath=" + tmp.file("nichts.dbf") + "\nKundenOrder=KUNDENNR\nKundenField=KUNDE\n",
         1,
         {{"AORT", ""}, {"AUFGEBER", ""}}},
        {"KundenPath=" + admin.customerPath() + "\nKundenOrder=NOPE\nKundenField=KUNDE\n",
         1,
         {{"AORT", ""}, {"AUFGEBER", ""}}},
        {"KundenPath=" + admin.customerPath() + "\nKundenOrder=KUNDENNR\nKundenField=NOPE\n",
         1,
         {{"AORT", ""}, {"AUFGEBER", ""}}},
    };
    // All cases map into the same plan record, so a blank expectation also proves overwriting:
    // AORT holds "Auer" after the first case and must be empty after the second.
    for (const Case& c : cases) {
        const auto conf = config(admin.ini(c.general, lines));
        std::string message;
        // Counted anew for each case, since the plan's own table is already open; only the
        // difference across the transfer matters.
        const int areas = dbserver::DbServer::workAreas().count();
        EXPECT_TRUE(transfer(conf, c.record, message)) << message;
        EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas) << "both tables closed";
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(field(name), value) << name << " record " << c.record << "\n" << c.general;
    }
}

// The first four entries name a target that may not be filled, the last three a source that does
// not exist. SPR is a real field of the plan, as SetUp writes it, so existing is not enough for a
// target to be accepted.
TEST_F(PosInterfaceTest, ARefusedEntryWritesNothing) {
    const std::string customers =
        "KundenPath=" + admin.customerPath() + "\nKundenOrder=KUNDENNR\nKundenField=KUNDE\n";
    struct Case {
        std::string entry;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"SPR=NAME1",
         "Das Feld SPR des Plans kann nicht aus der Verwaltung übernommen werden "
         "(POSinterface.ini, [TransferFields] SPR=NAME1)!"},
        {"DATERF=NAME1",
         "Das Feld DATERF des Plans kann nicht aus der Verwaltung übernommen "
         "werden (POSinterface.ini, [TransferFields] DATERF=NAME1)!"},
        {"FIRMENNR=NR",
         "Das Feld FIRMENNR des Plans kann nicht aus der Verwaltung übernommen "
         "werden (POSinterface.ini, [TransferFields] FIRMENNR=NR)!"},
        {"GIBTESNICHT=NAME1",
         "Das Feld GIBTESNICHT des Plans kann nicht aus der Verwaltung "
         "übernommen werden (POSinterface.ini, [TransferFields] "
         "GIBTESNICHT=NAME1)!"},
        {"BHNAME=NAME9",
         "Das Feld NAME9 ist in der Tabelle der Verwaltung nicht vorhanden "
         "(POSinterface.ini, [TransferFields] BHNAME=NAME9)!"},
        // A blank after the comma belongs to the second name.
        {"BHNAME=NAME1, NAME2",
         "Das Feld  NAME2 ist in der Tabelle der Verwaltung nicht "
         "vorhanden (POSinterface.ini, [TransferFields] BHNAME=NAME1, "
         "NAME2)!"},
        {"BHNAME=kunden.NAME9",
         "Das Feld kunden.NAME9 ist in der Tabelle der Verwaltung nicht "
         "vorhanden (POSinterface.ini, [TransferFields] "
         "BHNAME=kunden.NAME9)!"},
    };
    for (const Case& c : cases) {
        // The first entry would be written, were the later one not refused.
        const auto conf = config(admin.ini(customers, "BAUSTELLE=BAUSTELLE\n" + c.entry + "\n"));
        std::string message;
        EXPECT_FALSE(transfer(conf, 1, message)) << c.entry;
        EXPECT_EQ(message, c.message);
        // The valid BAUSTELLE entry stands first and record 1 holds "Schule", so a blank field
        // here shows that the whole list is checked before anything is written. As no case writes,
        // the record stays as SetUp left it for the next one.
        EXPECT_EQ(field("BAUSTELLE"), "") << c.entry;
        EXPECT_EQ(field("STR"), "alte Strasse");
        EXPECT_EQ(field("SPR"), "D");
    }
}

}  // namespace
}  // namespace kb::plan
