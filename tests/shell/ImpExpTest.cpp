// The system-data export and import on a fresh data folder and a temporary program folder:
// the files and rows written, the rows replaced and kept, the firm-category and single-firm
// rules, and the failures: a file that cannot be created or read, a file that is no exchange
// file, rows locked by another process, the rows of a replaced plan.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "data/DataRegistration.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/dbserver/DbServer.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/DbfTable.h"
#include "shell/ImpExp.h"
#include "support/ChildProcesses.h"
#include "support/Python.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::shell {
namespace {

using core::Value;
using data::test::addRow;
using data::test::Fields;
namespace fs = std::filesystem;

// The live rows of a table (deleted ones left out), each as the values of the named fields.
std::vector<std::vector<Value>> rows(const data::test::DataFolder& d, const std::string& table,
                                     const std::vector<std::string>& fields) {
    std::vector<std::vector<Value>> out;
    dbserver::DbServer s(d.file(table + ".DBF"), true, true);
    s.setOrder(Value(0));
    for (s.goTop(); !s.eof(); s.skip(1)) {
        if (s.deleted()) continue;
        std::vector<Value> row;
        for (const auto& f : fields) row.push_back(s.fieldGet(Value(f)));
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> texts(const data::test::DataFolder& d, const std::string& table,
                               const std::string& field) {
    std::vector<std::string> out;
    for (const auto& r : rows(d, table, {field}))
        out.push_back(r[0].isString() ? core::allTrim(r[0].asString()) : r[0].toText());
    std::sort(out.begin(), out.end());
    return out;
}

class Exchange : public ::testing::Test {
  protected:
    void SetUp() override {
        data::registerDataClasses();
        oldPrg_ = core::getGlobal(core::Symbol("PRGPATH"));
        core::setGlobal(core::Symbol("PRGPATH"), Value(prg.folder()));
        auto& s = appstate::appState();
        saved_ = {s.lInformationenFreigeben};
        s.cTyp = "M";
        s.lInformationenFreigeben = false;
    }
    void TearDown() override {
        core::setGlobal(core::Symbol("PRGPATH"), oldPrg_);
        appstate::appState().lInformationenFreigeben = saved_[0];
    }
    std::string exportDir() const { return prg.folder() + "Export/"; }
    std::string importDir() const { return prg.folder() + "Import/"; }

    // System rows in every exchanged table, customer rows beside them, and NUMMERN.
    void seed() {
        addRow(data, "FIRMKAT", {{"FIRMKAT", Value("AB")}, {"BESCHRD", Value("Bau")}});
        addRow(data, "FIRMKAT", {{"FIRMKAT", Value("EL")}, {"BESCHRD", Value("Elektro")}});
        addRow(data, "INFORM", {{"TYP", Value("I1")}, {"TEXTD", Value("Info")}});
        addRow(data, "SCHUTZA", {{"SCHUTZANR", Value(1)}, {"SCHUTZAD", Value("Helm")}});
        addRow(data, "GEFAHR",
               {{"FIRMKAT", Value("AB")},
                {"SYSTEM", Value(true)},
                {"ZUORDNUNGD", Value("Sturz")},
                {"BESCHRD", Value("Absturz vom Gerüst")}});
        addRow(data, "GEFAHR",
               {{"FIRMKAT", Value("AB")},
                {"SYSTEM", Value(false)},
                {"ZUORDNUNGD", Value("Eigene Gefahr")}});
        addRow(data, "VERSCH",
               {{
                    "TYP",
                    Value("V"),
                },
                {"SYSTEM", Value(true)},
                {"BESCHRD", Value("Hinweis")}});
        addRow(data, "ALLGEF",
               {{"ALLGEFNR", Value(7)}, {"FIRMKAT", Value("AB")}, {"SYSTEM", Value(true)}});
        addRow(data, "ARBAB",
               {{"ARBABNR", Value(9)},
                {"FIRMKAT", Value("AB")},
                {"POSNR", Value(100)},
                {"ARBABD", Value("Aushub")},
                {"SYSTEM", Value(true)}});
        plan(5, true, "Musterplan");
        plan(6, false, "Kundenplan");
        plan(2, true, "Zweiter");
        // Rows out of their key order in the file.
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(5)}, {"POSNR", Value(2)}, {"BESCHR", Value("zwei")}});
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(6)}, {"POSNR", Value(1)}, {"BESCHR", Value("kunde")}});
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(5)}, {"POSNR", Value(1)}, {"BESCHR", Value("eins")}});
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(2)}, {"POSNR", Value(1)}, {"BESCHR", Value("anderer")}});
        addRow(data, "POSARB",
               {{"BAUSTNR", Value(5)}, {"POSNR", Value(1)}, {"ARBABD", Value("Aushub")}});
        addRow(data, "NUMMERN", {});
    }
    void plan(int nr, bool system, const char* site) {
        addRow(data, "POS",
               {{"BAUSTNR", Value(nr)},
                {"SYSTEM", Value(system)},
                {"FIRMENNR", Value(3)},
                {"BAUSTELLE", Value(site)},
                {"AUFGEBER", Value("Kunde")},
                {"ORT", Value("Bozen")},
                {"SICHERTEL", Value("0471")},
                {"BEAUFTRTE2", Value("0472")},
                {"DATERF", Value(core::Date::fromYmd(2020, 1, 2))}});
    }
    // Exports and moves the files into Import/.
    void exportToImport() {
        ASSERT_TRUE(ImpExp().exportFiles());
        fs::create_directories(importDir());
        for (const auto& e : fs::directory_iterator(exportDir()))
            fs::copy_file(e.path(), fs::path(importDir()) / e.path().filename());
    }
    std::vector<std::string> importListing() const { return os::listFolder(importDir(), "*.*"); }

    data::test::AppStateGuard guard;
    data::test::DataFolder data;
    kb::test::TempDir prg;
    kb::test::ScopedRecordingServices services;

  private:
    Value oldPrg_;
    std::vector<bool> saved_;
};

TEST_F(Exchange, ExportWritesTheSystemRowsOfTheTenTables) {
    seed();
    fs::create_directories(exportDir());
    kb::test::spit(exportDir() + "alt.txt", "alt");
    const uint32_t counters = data::test::recordCount(data, "NUMMERN");
    ASSERT_TRUE(ImpExp().exportFiles());
    EXPECT_TRUE(services->boxes.empty());

    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(exportDir()))
        files.insert(e.path().filename().string());
    std::set<std::string> expected;
    for (const char* t : {"FIRMKAT", "INFORM", "SCHUTZA", "GEFAHR", "VERSCH", "ALLGEF", "ARBAB",
                          "POS", "POSALLG", "POSARB"})
        expected.insert(std::string(t) + ".DBF");
    for (const char* t :
         {"INFORM", "SCHUTZA", "GEFAHR", "VERSCH", "ALLGEF", "ARBAB", "POS", "POSALLG", "POSARB"})
        expected.insert(std::string(t) + ".FPT");
    EXPECT_EQ(files, expected);
    EXPECT_EQ(data::test::recordCount(data, "NUMMERN"), counters);

    // An independent reader sees what was written.
    const std::string script = R"(import dbf, sys
folder = sys.argv[1]
def dump(name, fields):
    t = dbf.Table(folder + name + '.DBF')
    t.open(dbf.READ_ONLY)
    for r in t:
        print(name, '|'.join(str(r[f]).strip() for f in fields))
    t.close()
dump('POS', ['baustnr', 'firmennr', 'baustelle', 'aufgeber', 'ort', 'sichertel', 'beauftrte2', 'system'])
dump('POSALLG', ['baustnr', 'posnr', 'beschr'])
dump('POSARB', ['baustnr', 'posnr'])
dump('GEFAHR', ['zuordnungd', 'beschrd'])
dump('ALLGEF', ['allgefnr'])
dump('ARBAB', ['arbabnr', 'arbabd'])
dump('FIRMKAT', ['firmkat'])
)";
    const kb::test::PythonRun run = kb::test::runPythonScript(script, {exportDir()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(out,
              // in each table's default order
              "POS 2|0|Zweiter|||||True\n"
              "POS 5|0|Musterplan|||||True\n"
              "POSALLG 2|1|anderer\n"
              "POSALLG 5|1|eins\n"
              "POSALLG 5|2|zwei\n"
              "POSARB 5|1\n"
              "GEFAHR Sturz|Absturz vom Gerüst\n"
              "ALLGEF 0\n"
              "ARBAB 0|Aushub\n"
              "FIRMKAT AB\n"
              "FIRMKAT EL\n");
}

TEST_F(Exchange, ImportReplacesTheSystemRowsAndKeepsTheCustomers) {
    seed();
    exportToImport();
    // Changes after the export: a system row edited, a system row and a category added, the
    // customer's own rows.
    {
        dbserver::DbServer g(data.file("GEFAHR.DBF"), true, false);
        g.setOrder(Value(0));
        g.goTop();
        ASSERT_TRUE(g.lockCurrentRecord());
        g.fieldPut(Value("ZUORDNUNGD"), Value("verändert"));
        EXPECT_TRUE(g.commit());
        g.unlock();
    }
    addRow(data, "GEFAHR", {{"SYSTEM", Value(true)}, {"ZUORDNUNGD", Value("überzählig")}});
    addRow(data, "FIRMKAT", {{"FIRMKAT", Value("ZZ")}});
    addRow(data, "POSALLG",
           {{"BAUSTNR", Value(5)}, {"POSNR", Value(3)}, {"BESCHR", Value("drei")}});

    ASSERT_TRUE(ImpExp().importFiles(Value(false)));
    EXPECT_TRUE(services->boxes.empty()) << services->texts()[0];
    EXPECT_EQ(texts(data, "GEFAHR", "ZUORDNUNGD"),
              (std::vector<std::string>{"Eigene Gefahr", "Sturz"}));
    EXPECT_EQ(texts(data, "FIRMKAT", "FIRMKAT"), (std::vector<std::string>{"AB", "EL"}));
    EXPECT_EQ(texts(data, "POS", "BAUSTELLE"),
              (std::vector<std::string>{"Kundenplan", "Musterplan", "Zweiter"}));
    // The replaced plans' rows: every old one goes (the extra third too), the file's come once.
    EXPECT_EQ(texts(data, "POSALLG", "BESCHR"),
              (std::vector<std::string>{"anderer", "eins", "kunde", "zwei"}));
    // Imported plans are new plans of today; the customer's keeps its data.
    for (const auto& r : rows(data, "POS", {"BAUSTELLE", "DATERF", "FIRMENNR"})) {
        if (core::allTrim(r[0].asString()) == "Kundenplan") {
            EXPECT_EQ(r[1].asDate(), core::Date::fromYmd(2020, 1, 2));
            EXPECT_EQ(r[2].asNumber(), 3);
        } else {
            EXPECT_EQ(r[1].asDate(), core::Date::today());
            EXPECT_EQ(r[2].asNumber(), 0);
        }
    }
    EXPECT_TRUE(importListing().empty());
}

TEST_F(Exchange, AFreshDataFolderTakesEverything) {
    seed();
    exportToImport();
    data::test::DataFolder fresh;
    ASSERT_TRUE(ImpExp().importFiles(Value(false)));
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_EQ(texts(fresh, "POS", "BAUSTELLE"),
              (std::vector<std::string>{"Musterplan", "Zweiter"}));
    EXPECT_EQ(texts(fresh, "POSALLG", "BESCHR"),
              (std::vector<std::string>{"anderer", "eins", "zwei"}));
    EXPECT_EQ(texts(fresh, "ARBAB", "ARBABNR"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(texts(fresh, "GEFAHR", "BESCHRD"), (std::vector<std::string>{"Absturz vom Gerüst"}));
}

TEST_F(Exchange, FirmCategoriesAloneLeaveTheFolder) {
    seed();
    exportToImport();
    addRow(data, "FIRMKAT", {{"FIRMKAT", Value("ZZ")}});
    addRow(data, "GEFAHR", {{"SYSTEM", Value(true)}, {"ZUORDNUNGD", Value("bleibt")}});
    // Found whatever the case of its name.
    fs::rename(importDir() + "FIRMKAT.DBF", importDir() + "FirmKat.dbf");
    const auto before = importListing();
    ASSERT_TRUE(ImpExp().importFiles(Value(true)));
    EXPECT_EQ(texts(data, "FIRMKAT", "FIRMKAT"), (std::vector<std::string>{"AB", "EL"}));
    EXPECT_EQ(texts(data, "GEFAHR", "ZUORDNUNGD"),
              (std::vector<std::string>{"Eigene Gefahr", "Sturz", "bleibt"}));
    EXPECT_EQ(importListing(), before);
    // A value that is no logical is a full import.
    ASSERT_TRUE(ImpExp().importFiles(Value("ja")));
    EXPECT_TRUE(importListing().empty());
}

TEST_F(Exchange, SingleFirmTakesItsOwnCategoriesOnly) {
    fs::create_directories(importDir());
    addRow(data, "FIRMA",
           {{"FIRMENNR", Value(1)}, {"FIRMKAT", Value("AB")}, {"FIRMKAT2", Value("CD")}});
    // The import files, written as the export writes them.
    {
        addRow(data, "FIRMKAT", {{"FIRMKAT", Value("XY")}});
        for (const char* kat : {"AB", "ABC", "", "XY", "CD"})
            addRow(data, "GEFAHR",
                   {{"FIRMKAT", Value(kat)}, {"SYSTEM", Value(true)}, {"ZUORDNUNGD", Value(kat)}});
        addRow(data, "POS",
               {{"BAUSTNR", Value(8)}, {"SYSTEM", Value(true)}, {"FIRMKAT", Value("XY")}});
        addRow(data, "POS",
               {{"BAUSTNR", Value(9)}, {"SYSTEM", Value(true)}, {"FIRMKAT", Value("CD")}});
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(8)}, {"POSNR", Value(1)}, {"BESCHR", Value("fremd")}});
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(9)}, {"POSNR", Value(1)}, {"BESCHR", Value("eigen")}});
        addRow(data, "POSALLG",
               {{"BAUSTNR", Value(4)}, {"POSNR", Value(1)}, {"BESCHR", Value("ohne Plan")}});
        ASSERT_TRUE(ImpExp().exportFiles());
        for (const char* t : {"FIRMKAT", "GEFAHR", "POS", "POSALLG"})
            for (const char* ext : {".DBF", ".FPT"})
                if (fs::exists(exportDir() + t + ext))
                    fs::copy_file(exportDir() + t + ext, importDir() + t + ext);
    }
    appstate::appState().cTyp = "E";
    ASSERT_TRUE(ImpExp().importFiles(Value(false)));
    // The local system rows all went, whatever their category; of the file's only the own.
    EXPECT_EQ(texts(data, "GEFAHR", "ZUORDNUNGD"), (std::vector<std::string>{"", "AB", "CD"}));
    EXPECT_EQ(texts(data, "FIRMKAT", "FIRMKAT"), (std::vector<std::string>{"XY"}));
    EXPECT_EQ(texts(data, "POS", "BAUSTNR"), (std::vector<std::string>{"9"}));
    // Rows of a plan filtered out and rows of no imported plan stay away.
    EXPECT_EQ(texts(data, "POSALLG", "BESCHR"), (std::vector<std::string>{"eigen", "ohne Plan"}));
}

TEST_F(Exchange, LocallyKeptInformationTextsAreNotReadButErased) {
    seed();
    exportToImport();
    addRow(data, "INFORM", {{"TYP", Value("LOK")}});
    appstate::appState().lInformationenFreigeben = true;
    ASSERT_TRUE(ImpExp().importFiles(Value(false)));
    EXPECT_EQ(texts(data, "INFORM", "TYP"), (std::vector<std::string>{"I1", "LOK"}));
    EXPECT_TRUE(importListing().empty());
}

TEST_F(Exchange, OtherFilesAreRefusedNamedAndErased) {
    seed();
    exportToImport();
    // Rows of a customer table and a counter table must never come from an update.
    fs::copy_file(data.file("PERSONEN.DBF"), importDir() + "PERSONEN.DBF");
    kb::test::spit(importDir() + "notiz.txt", "x");
    const uint32_t persons = data::test::recordCount(data, "PERSONEN");
    addRow(data, "PERSONEN", {{"PNAME", Value("Huber")}});
    ASSERT_TRUE(ImpExp().importFiles(Value(false)));
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_NE(services->texts()[0].find("PERSONEN.DBF, notiz.txt"), std::string::npos)
        << services->texts()[0];
    EXPECT_EQ(data::test::recordCount(data, "PERSONEN"), persons + 1);
    EXPECT_EQ(texts(data, "PERSONEN", "PNAME"), (std::vector<std::string>{"Huber"}));
    EXPECT_TRUE(importListing().empty());
}

TEST_F(Exchange, AnUnreadableFileLeavesItsTableAndTheFolder) {
    seed();
    exportToImport();
    kb::test::spit(importDir() + "GEFAHR.DBF", "kein DBF");
    addRow(data, "GEFAHR", {{"SYSTEM", Value(true)}, {"ZUORDNUNGD", Value("lokal")}});
    const auto before = importListing();
    EXPECT_FALSE(ImpExp().importFiles(Value(false)));
    EXPECT_EQ(texts(data, "GEFAHR", "ZUORDNUNGD"),
              (std::vector<std::string>{"Eigene Gefahr", "Sturz", "lokal"}));
    bool named = false;
    for (const auto& t : services->texts())
        named = named || t.find("GEFAHR.DBF") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(importListing(), before);
    // The other tables came in.
    EXPECT_EQ(texts(data, "FIRMKAT", "FIRMKAT"), (std::vector<std::string>{"AB", "EL"}));
}

TEST_F(Exchange, AFileThatCannotBeCreatedFailsTheExport) {
    seed();
    fs::create_directories(exportDir() + "ALLGEF.DBF");  // a folder where the file must go
    EXPECT_FALSE(ImpExp().exportFiles());
    ASSERT_FALSE(services->boxes.empty());
    EXPECT_EQ(services->texts()[0],
              "In die Datei " + exportDir() + "ALLGEF.DBF kann nicht geschrieben werden!");
    // The tables before it were written, none after it.
    EXPECT_TRUE(fs::exists(exportDir() + "VERSCH.DBF"));
    EXPECT_FALSE(fs::exists(exportDir() + "POS.DBF"));
}

// A link in place of Export/ or Import/ (anyone who can write the shared program folder can
// put one there) is refused with a message: the folder it points to is neither emptied nor
// written, and a link inside the folder is removed as a link.
TEST_F(Exchange, ALinkInPlaceOfTheExchangeFoldersIsRefusedAndNothingBehindItErased) {
    seed();
    kb::test::TempDir other;
    kb::test::spit(other.file("a.txt"), "a");
    kb::test::spit(other.file("POS.DBF"), "b");
    for (const std::string& link : {exportDir(), importDir()}) {
        SCOPED_TRACE(link);
        fs::create_symlink(other.folder(), link.substr(0, link.size() - 1));
        services->boxes.clear();
        EXPECT_FALSE(link == exportDir() ? ImpExp().exportFiles()
                                         : ImpExp().importFiles(Value(false)));
        EXPECT_EQ(services->boxes.size(), 1u);
        if (link == exportDir()) {
            EXPECT_EQ(services->texts(),
                      std::vector<std::string>{link + " ist kein Ordner, sondern eine Verknüpfung "
                                                      "oder eine Datei: dort wird nichts "
                                                      "geschrieben."});
        }
        EXPECT_EQ(kb::test::slurp(other.file("a.txt")), "a");
        EXPECT_EQ(kb::test::slurp(other.file("POS.DBF")), "b");
        EXPECT_EQ(os::listFolder(other.folder(), "*").size(), 2u);
        fs::remove(link.substr(0, link.size() - 1));
    }
    // A link inside Export/ goes, the file it points to stays.
    fs::create_directories(exportDir());
    fs::create_symlink(other.file("a.txt"), exportDir() + "a.txt");
    EXPECT_TRUE(ImpExp().exportFiles());
    EXPECT_FALSE(fs::exists(fs::symlink_status(exportDir() + "a.txt")));
    EXPECT_EQ(kb::test::slurp(other.file("a.txt")), "a");
}

TEST_F(Exchange, WithoutAProgramFolderNothingIsWrittenOrRead) {
    core::setGlobal(core::Symbol("PRGPATH"), Value(""));
    EXPECT_FALSE(ImpExp().exportFiles());
    EXPECT_EQ(services->boxes.size(), 1u);
    EXPECT_FALSE(fs::exists("Export"));
    EXPECT_TRUE(ImpExp().importFiles(Value(false)));
}

TEST_F(Exchange, RowsLockedByAnotherProcessKeepTheirTable) {
    seed();
    exportToImport();
    const std::string gefahr = data.file("GEFAHR.DBF");
    kb::test::Pipe locked, done;
    kb::test::Child child([&] {
        auto t = rdd::DbfTable::open(gefahr, rdd::OpenMode{true, false});
        if (!t || !t->rLock(1)) return 1;
        locked.send('L');
        return done.receive() ? 0 : 1;
    });
    ASSERT_TRUE(locked.receive());
    addRow(data, "FIRMKAT", {{"FIRMKAT", Value("ZZ")}});
    EXPECT_FALSE(ImpExp().importFiles(Value(false)));
    done.send('D');
    EXPECT_EQ(child.wait(), 0);
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_NE(services->texts()[0].find("GEFAHR"), std::string::npos);
    // Untouched: no row deleted, none added twice.
    EXPECT_EQ(texts(data, "GEFAHR", "ZUORDNUNGD"),
              (std::vector<std::string>{"Eigene Gefahr", "Sturz"}));
    EXPECT_EQ(texts(data, "FIRMKAT", "FIRMKAT"), (std::vector<std::string>{"AB", "EL"}));
    EXPECT_FALSE(importListing().empty());
}

// The plans go only with their rows: a row file that cannot be read, or a row of a local
// plan locked by another process, leaves the plans and every plan row as they were.
TEST_F(Exchange, PlansWhoseRowsCannotBeReplacedStayWithTheirRows) {
    seed();
    exportToImport();
    plan(7, true, "lokal");
    addRow(data, "POSALLG",
           {{"BAUSTNR", Value(5)}, {"POSNR", Value(3)}, {"BESCHR", Value("drei")}});
    const std::string rowFile = importDir() + "POSALLG.DBF";
    const std::string goodRows = kb::test::slurp(rowFile);
    for (const bool lockRow : {false, true}) {
        SCOPED_TRACE(lockRow ? "locked row" : "unreadable row file");
        services->boxes.clear();
        kb::test::spit(rowFile, lockRow ? goodRows : std::string("kein DBF"));
        kb::test::Pipe locked, done;
        std::unique_ptr<kb::test::Child> child;
        if (lockRow) {
            child = std::make_unique<kb::test::Child>([&] {
                auto t = rdd::DbfTable::open(data.file("POSALLG.DBF"), rdd::OpenMode{true, false});
                if (!t || !t->rLock(1)) return 1;  // plan 5's second row
                locked.send('L');
                return done.receive() ? 0 : 1;
            });
            ASSERT_TRUE(locked.receive());
        }
        EXPECT_FALSE(ImpExp().importFiles(Value(false)));
        if (child) {
            done.send('D');
            EXPECT_EQ(child->wait(), 0);
        }
        ASSERT_EQ(services->boxes.size(), 1u);
        EXPECT_NE(services->texts()[0].find(lockRow ? "Tabelle POS " : "POSALLG.DBF"),
                  std::string::npos)
            << services->texts()[0];
        EXPECT_EQ(texts(data, "POS", "BAUSTELLE"),
                  (std::vector<std::string>{"Kundenplan", "Musterplan", "Zweiter", "lokal"}));
        EXPECT_EQ(texts(data, "POSALLG", "BESCHR"),
                  (std::vector<std::string>{"anderer", "drei", "eins", "kunde", "zwei"}));
        EXPECT_FALSE(importListing().empty());
        // The other tables came in.
        EXPECT_EQ(texts(data, "GEFAHR", "ZUORDNUNGD"),
                  (std::vector<std::string>{"Eigene Gefahr", "Sturz"}));
    }
}

}  // namespace
}  // namespace kb::shell

namespace kb::shell {
namespace {

// A run-time error that the user breaks off in the error dialog ends the import as failed,
// with the folder kept.
TEST_F(Exchange, ABreakFailsTheImportAndKeepsTheFolder) {
    fs::create_directories(importDir());
    // A file whose category field holds numbers: putting one into the text field is an error.
    core::Array field{Value("FIRMKAT"), Value("N"), Value(4), Value(0)};
    core::Array structure{Value::array(field)};
    const std::string file = importDir() + "GEFAHR.DBF";
    ASSERT_TRUE(dbserver::DbServer::create(file, Value::array(structure)));
    {
        dbserver::DbServer f(file, false, false);
        EXPECT_TRUE(f.append());
        f.fieldPut(Value("FIRMKAT"), Value(12));
        EXPECT_TRUE(f.commit());
        f.close();
    }
    int errors = 0;
    core::ErrorHandlerScope breakOff([&errors](core::Error&) {
        ++errors;
        core::breakTo(Value());
        return Value(false);
    });
    EXPECT_FALSE(ImpExp().importFiles(Value(false)));
    EXPECT_GT(errors, 0);
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace kb::shell
