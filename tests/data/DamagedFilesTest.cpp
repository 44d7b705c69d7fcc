// Damaged table files as the table check and the reorganisation meet them: a production index
// that cannot be read, memo pointers outside the memo file, a header that claims more records
// than the file holds, and a table of the firms that cannot be opened. Each is repaired once
// with one message, and every record that was whole stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "data/DataFolderReorg.h"
#include "data/DataRegistration.h"
#include "data/ServerInfo.h"
#include "data/TableCheck.h"
#include "data/TableLookups.h"
#include "platform/core/Error.h"
#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;
namespace fs = std::filesystem;
using Records = std::vector<std::vector<std::string>>;

// Every record as stored, field by field (a memo as its text), with its deletion flag first.
Records records(const std::string& dbf) {
    auto t = rdd::DbfTable::open(dbf, rdd::OpenMode{true, true, false});
    EXPECT_TRUE(t) << dbf;
    Records out;
    if (!t) return out;
    std::string raw;
    for (uint32_t r = 1; r <= t->recCount(); ++r) {
        t->goTo(r);
        std::vector<std::string> row{t->deleted() ? "*" : " "};
        for (int i = 1; i <= t->fCount(); ++i) {
            EXPECT_TRUE(t->fieldGetRaw(i, raw)) << r << " " << t->fieldName(i);
            row.push_back(raw);
        }
        out.push_back(std::move(row));
    }
    return out;
}

void patch(const std::string& file, std::streamoff offset, const std::string& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f) << file;
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where a field of a record lies in the table file.
std::streamoff fieldOffset(const std::string& dbf, uint32_t record, const char* field) {
    auto t = rdd::DbfTable::open(dbf, rdd::OpenMode{true, true, false});
    EXPECT_TRUE(t);
    if (!t) return 0;
    const rdd::FieldInfo* f = t->fieldInfo(t->fieldPos(field));
    return t->header() + static_cast<std::streamoff>(record - 1) * t->recordLength() + f->offset;
}

class DamagedFiles : public ::testing::Test {
  protected:
    DamagedFiles()
        : errors_([this](core::Error& e) {
              // What the user reads, then the technical text that the log keeps.
              errors.push_back(e.detail.empty() ? e.description : e.description + " / " + e.detail);
              return Value(false);
          }) {
        registerDataClasses();
    }
    ~DamagedFiles() override { dbserver::DbServer::workAreas().closeAll(); }

    std::shared_ptr<ServerInfo> info(const std::string& table) const {
        return std::make_shared<ServerInfo>(table, table, Value(), Value(folder.folder()));
    }
    std::string dbf(const std::string& table) const { return folder.file(table + ".DBF"); }
    // INFORM with five numbered texts, each with its memo.
    void fillInform() {
        for (int i = 1; i <= 5; ++i)
            addRow(folder, "INFORM",
                   {{"TYP", Value("ALLG")},
                    {"PUNKT", Value(i)},
                    {"BESCHRD", Value("Punkt " + std::to_string(i))},
                    {"TEXTD", Value("Text " + std::to_string(i))},
                    {"TEXTI", Value("Testo " + std::to_string(i))}});
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder.folder())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("ZZPACZZ_", 0) == 0 || name.ends_with(".DBP") || name.ends_with(".FPP"))
                out.push_back(name);
        }
        return out;
    }

    DataFolder folder{{"INFORM", "FIRMA"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
    // What reached the error handler: at start every raised error would be a dialog.
    std::vector<std::string> errors;

  private:
    core::ErrorHandlerScope errors_;
};

// The check finds the damage before anything opens the index, sets the file aside and asks
// for the reorganisation, which builds every tag anew; the next check finds nothing.
TEST_F(DamagedFiles, AnUnreadableIndexIsSetAsideAndBuiltAnew) {
    struct Case {
        const char* what;
        bool atEnd;  // the bytes go over the last page, else over the file's header
        std::string bytes;
    };
    for (const Case& c : {Case{"tag directory pointer", false, std::string("\xF0\xFF\xFF\x7F", 4)},
                          Case{"last page", true, std::string(512, '\xFF')}}) {
        SCOPED_TRACE(c.what);
        fillInform();
        const Records before = records(dbf("INFORM"));
        const std::string index = folder.file("INFORM.CDX");
        patch(index, c.atEnd ? static_cast<std::streamoff>(fs::file_size(index)) - 512 : 0,
              c.bytes);
        ASSERT_NE(rdd::DbfTable::indexFault(dbf("INFORM")), "");

        rec->boxes.clear();
        auto inform = info("INFORM");
        EXPECT_FALSE(inform->check(Value()));
        ASSERT_EQ(rec->texts().size(), 1u);
        EXPECT_EQ(
            rec->texts()[0].rfind("Der Index " + index + " der Tabelle INFORM war beschädigt", 0),
            0u)
            << rec->texts()[0];
        EXPECT_NE(rec->texts()[0].find("als " + damagedIndexName(index) + " beiseitegelegt"),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(damagedIndexName(index)));

        EXPECT_TRUE(inform->reorg(Value()));
        EXPECT_EQ(rec->texts().size(), 1u);
        EXPECT_EQ(rdd::DbfTable::indexFault(dbf("INFORM")), "");
        EXPECT_EQ(records(dbf("INFORM")), before);
        {
            dbserver::DbServer t(dbf("INFORM"), true, true);
            ASSERT_TRUE(t.table());
            EXPECT_GT(t.table()->orderNumber("TYP"), 0);
            t.setOrder(Value("TYP"));
            EXPECT_TRUE(t.seek(Value("ALLG 3")));
            EXPECT_EQ(t.recNo(), 3u);
        }

        rec->boxes.clear();
        EXPECT_TRUE(inform->check(Value()));
        EXPECT_TRUE(rec->boxes.empty());
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(errors.empty()) << errors.front();
        // The next case starts from an empty table.
        fs::remove(damagedIndexName(index));
        folder.createTable("INFORM");
    }
}

// An index in the old byte order, or one left out of step by a failed write, is readable but
// must not be used: the check asks for the reorganisation, which builds it anew, with no error
// and no message; the next check finds nothing.
TEST_F(DamagedFiles, AnIndexThatMustBeRebuiltIsRebuiltByTheReorganisation) {
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "out of step" : "old order");
        fillInform();
        const Records before = records(dbf("INFORM"));
        const std::string index = folder.file("INFORM.CDX");
        // The marks in the index file's header: 16-19 out of step, 20-23 the collation.
        patch(index, stale ? 16 : 20, stale ? std::string("KBST") : std::string(4, '\0'));

        rec->boxes.clear();
        auto inform = info("INFORM");
        EXPECT_FALSE(inform->check(Value()));
        EXPECT_TRUE(rec->boxes.empty());
        EXPECT_TRUE(inform->reorg(Value()));
        EXPECT_EQ(records(dbf("INFORM")), before);
        {
            dbserver::DbServer t(dbf("INFORM"), true, true);
            ASSERT_TRUE(t.table());
            t.setOrder(Value("TYP"));
            EXPECT_TRUE(t.seek(Value("ALLG 3")));
            EXPECT_EQ(t.recNo(), 3u);
        }
        rec->boxes.clear();
        EXPECT_TRUE(inform->check(Value()));
        EXPECT_TRUE(rec->boxes.empty());
        EXPECT_TRUE(errors.empty()) << errors.front();
        folder.createTable("INFORM");
    }
}

// Memo pointers outside the memo file, or no number at all: the records are copied with those
// memos empty, the table and the records named in one message.
TEST_F(DamagedFiles, MemosOutsideTheMemoFileAreCopiedEmpty) {
    fillInform();
    Records expected = records(dbf("INFORM"));
    patch(dbf("INFORM"), fieldOffset(dbf("INFORM"), 3, "TEXTD"), "  99999999");
    patch(dbf("INFORM"), fieldOffset(dbf("INFORM"), 5, "TEXTI"), "ABCDEFGHIJ");
    auto t = rdd::DbfTable::open(dbf("INFORM"), rdd::OpenMode{true, true, false});
    const int textd = t->fieldPos("TEXTD");
    const int texti = t->fieldPos("TEXTI");
    t.reset();
    expected[2][static_cast<size_t>(textd)] = "";
    expected[4][static_cast<size_t>(texti)] = "";

    auto inform = info("INFORM");
    EXPECT_TRUE(inform->reorg(Value()));
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"Tabelle INFORM: Memos außerhalb der "
                                                     "Memodatei, leer übernommen in den Sätzen "
                                                     "3, 5."});
    EXPECT_EQ(records(dbf("INFORM")), expected);
    EXPECT_TRUE(leftovers().empty());

    rec->boxes.clear();
    EXPECT_TRUE(inform->check(Value()));
    EXPECT_TRUE(inform->reorg(Value()));
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_EQ(records(dbf("INFORM")), expected);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A header that claims records the file does not hold (the end of the file lost, half a record
// left): shared opens refuse it as before; the check asks for the reorganisation, which keeps
// every whole record and sets the count to them.
TEST_F(DamagedFiles, AHeaderThatClaimsTooManyRecordsKeepsTheWholeOnes) {
    fillInform();
    Records expected = records(dbf("INFORM"));
    expected.resize(3);
    const std::streamoff cut = fieldOffset(dbf("INFORM"), 4, "TYP") - 1 + 7;
    fs::resize_file(dbf("INFORM"), static_cast<uintmax_t>(cut));
    EXPECT_EQ(rdd::DbfTable::missingRecordsIn(dbf("INFORM")), 2u);
    EXPECT_FALSE(rdd::DbfTable::open(dbf("INFORM"), rdd::OpenMode{true, false}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Die Tabellendatei ist unvollständig", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" / table file is truncated: header says 5 records, file holds 3"),
              std::string::npos);
    errors.clear();

    auto inform = info("INFORM");
    EXPECT_FALSE(inform->check(Value()));
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_TRUE(inform->reorg(Value()));
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"Tabelle INFORM: der Dateikopf nannte 2 "
                                                     "Sätze mehr, als die Datei enthält; die 3 "
                                                     "vollständigen Sätze sind erhalten."});
    EXPECT_EQ(records(dbf("INFORM")), expected);
    EXPECT_EQ(rdd::DbfTable::missingRecordsIn(dbf("INFORM")), 0u);

    rec->boxes.clear();
    EXPECT_TRUE(inform->check(Value()));
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A header that no open can read. The table file's: the check names the file and the damage
// and writes a new header from the dictionary when the records fit it (every record kept, the
// damaged file kept beside), and asks for the reorganisation; when they do not fit, it says so
// and leaves the file as it is. The memo file's: the check asks for the reorganisation, which
// names the file and reads the memos with the default block size, taking empty those it cannot
// read.
TEST_F(DamagedFiles, AHeaderThatNoOpenReadsIsRebuiltOrNamedAsBeyondRepair) {
    enum class Outcome { TableRebuilt, BeyondRepair, MemoRead, MemosEmpty };
    struct Layout {
        std::streamoff numeric;  // the descriptor of the first numeric field
        std::streamoff record2;  // the second record
        std::streamoff number2;  // that record's numeric field
        std::streamoff header;   // the header's length
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& dbf, const std::string& fpt, const Layout&)> damage;
        Outcome outcome;
        const char* fault;
    };
    const Case cases[] = {
        {"header length past the end",
         [](auto& dbf, auto&, auto&) { patch(dbf, 8, std::string("\xFF\xFF", 2)); },
         Outcome::TableRebuilt, "header length 65535 disagrees with the file"},
        {"no fields", [](auto& dbf, auto&, auto&) { patch(dbf, 32, "\x0D"); },
         Outcome::TableRebuilt, "no field descriptors"},
        {"record length 1",
         [](auto& dbf, auto&, auto&) { patch(dbf, 10, std::string("\x01\x00", 2)); },
         Outcome::TableRebuilt, "record length 1 out of range"},
        {"record length 65535",
         [](auto& dbf, auto&, auto&) { patch(dbf, 10, std::string("\xFF\xFF", 2)); },
         Outcome::TableRebuilt, "record length 65535 disagrees with the fields"},
        {"a field of length 0",
         [](auto& dbf, auto&, auto&) { patch(dbf, 32 + 16, std::string(1, '\0')); },
         Outcome::TableRebuilt, "field descriptor 1 ("},
        {"a numeric field of length 255",
         [](auto& dbf, auto&, auto& at) { patch(dbf, at.numeric + 16, "\xFF"); },
         Outcome::TableRebuilt, " N 255) out of range"},
        {"no descriptor terminator",
         [](auto& dbf, auto&, auto& at) { patch(dbf, at.header - 1, " "); }, Outcome::TableRebuilt,
         "field descriptors do not end inside the header"},
        {"records of another length",
         [](auto& dbf, auto&, auto& at) {
             patch(dbf, 10, std::string("\x01\x00", 2));
             patch(dbf, at.number2, "Punkt");
         },
         Outcome::BeyondRepair, "record length 1 out of range"},
        {"a deletion flag out of step",
         [](auto& dbf, auto&, auto& at) {
             patch(dbf, 8, std::string("\xFF\xFF", 2));
             patch(dbf, at.record2, "x");
         },
         Outcome::BeyondRepair, "header length 65535"},
        {"memo block size 0", [](auto&, auto& fpt, auto&) { patch(fpt, 6, std::string(2, '\0')); },
         Outcome::MemoRead, "memo file header has block size 0"},
        {"memo file cut short", [](auto&, auto& fpt, auto&) { fs::resize_file(fpt, 100); },
         Outcome::MemosEmpty, "memo file is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillInform();
        const std::string table = dbf("INFORM"), memo = folder.file("INFORM.FPT");
        Records expected = records(table);
        Layout at{};
        int textd = 0, texti = 0;
        {
            auto t = rdd::DbfTable::open(table, rdd::OpenMode{true, true, false});
            ASSERT_TRUE(t);
            for (int i = 1; i <= t->fCount() && !at.numeric; ++i)
                if (t->fieldInfo(i)->type == 'N') {
                    at.numeric = 32 + 32 * (i - 1);
                    at.number2 = fieldOffset(table, 2, t->fieldName(i).c_str());
                }
            at.header = t->header();
            at.record2 = t->header() + t->recordLength();
            textd = t->fieldPos("TEXTD");
            texti = t->fieldPos("TEXTI");
        }
        c.damage(table, memo, at);
        const std::string damagedBytes = kb::test::slurp(table);
        EXPECT_FALSE(rdd::DbfTable::open(table, rdd::OpenMode{true, false}));
        errors.clear();  // what every open meets until the file is mended
        const rdd::FileDamage damage = rdd::DbfTable::damageIn(table);
        EXPECT_EQ(damage.file, c.outcome >= Outcome::MemoRead ? memo : table);
        EXPECT_NE(damage.fault.find(c.fault), std::string::npos) << damage.fault;

        rec->boxes.clear();
        auto inform = info("INFORM");
        const bool checked = inform->check(Value());
        switch (c.outcome) {
            case Outcome::BeyondRepair:
                EXPECT_TRUE(checked) << "no reorganisation can mend it";
                ASSERT_EQ(rec->texts().size(), 1u);
                EXPECT_EQ(rec->texts()[0].rfind("Die Datei " + table +
                                                    " der Tabelle INFORM ist beschädigt (" +
                                                    damage.fault + ") und kann nicht",
                                                0),
                          0u)
                    << rec->texts()[0];
                EXPECT_EQ(kb::test::slurp(table), damagedBytes);
                EXPECT_FALSE(fs::exists(table + ".damaged"));
                break;
            case Outcome::TableRebuilt:
                EXPECT_FALSE(checked);
                ASSERT_EQ(rec->texts().size(), 1u);
                EXPECT_EQ(rec->texts()[0],
                          "Der Dateikopf der Tabelle INFORM war beschädigt (" + table + ": " +
                              damage.fault +
                              "). Er wurde aus dem Datenwörterbuch neu geschrieben; die 5 "
                              "vollständigen Sätze sind erhalten, die beschädigte Datei liegt "
                              "als " +
                              table + ".damaged bei.");
                EXPECT_EQ(kb::test::slurp(table + ".damaged"), damagedBytes);
                EXPECT_EQ(records(table), expected);
                break;
            case Outcome::MemoRead:
            case Outcome::MemosEmpty:
                EXPECT_FALSE(checked);
                EXPECT_TRUE(rec->boxes.empty());
                break;
        }
        if (c.outcome != Outcome::BeyondRepair) {
            rec->boxes.clear();
            EXPECT_TRUE(inform->reorg(Value()));
            std::vector<std::string> said;
            if (c.outcome >= Outcome::MemoRead)
                said.push_back("Tabelle INFORM: der Kopf der Memodatei " + memo +
                               " war beschädigt (" + damage.fault +
                               "); die Memos wurden mit der Blockgröße 64 gelesen.");
            if (c.outcome == Outcome::MemosEmpty) {
                said.push_back(
                    "Tabelle INFORM: Memos außerhalb der Memodatei, leer übernommen "
                    "in den Sätzen 1, 2, 3, 4, 5.");
                for (auto& row : expected)
                    row[static_cast<size_t>(textd)] = row[static_cast<size_t>(texti)] = "";
            }
            EXPECT_EQ(rec->texts(), said);
            EXPECT_EQ(records(table), expected);
            EXPECT_TRUE(rdd::DbfTable::damageIn(table).file.empty());
            rec->boxes.clear();
            EXPECT_TRUE(inform->check(Value()));
            EXPECT_TRUE(rec->boxes.empty());
            EXPECT_TRUE(leftovers().empty());
        }
        EXPECT_TRUE(errors.empty()) << errors.front();
        errors.clear();
        fs::remove(table + ".damaged");
        folder.createTable("INFORM");
    }
}

// A table of the firms that cannot be opened is no empty one: no first run comes of it. Once
// the reorganisation has mended it, its own firm is there again.
TEST_F(DamagedFiles, AnUnreadableTableOfTheFirmsMakesNoFirstRun) {
    appstate::EnhancedAppState& s = appstate::appState();
    const auto savedOption = s.options.ownFirmName;
    const std::string savedName = s.cFName;
    s.options.ownFirmName = ownFirmName;
    auto decide = [&s] {
        s.readOwnFirm();
        return s.firstRun();
    };

    EXPECT_TRUE(decide());  // empty
    EXPECT_FALSE(s.lFirmaUnreadable);
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Eigene Bau")}});
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(2)}, {"FNAME", Value("Zweite")}});
    EXPECT_FALSE(decide());
    EXPECT_EQ(s.cFName, "Eigene Bau");

    // Not a table at all.
    const std::string firma = dbf("FIRMA");
    patch(firma, 0, "\x7F");
    EXPECT_EQ(ownFirmName(s), std::nullopt);
    EXPECT_FALSE(decide());
    EXPECT_TRUE(s.lFirmaUnreadable);
    EXPECT_EQ(s.cFName, "");
    patch(firma, 0, "\x03");

    // Its header claims a third firm that the file does not hold.
    patch(firma, 4, std::string("\x03", 1));
    EXPECT_FALSE(decide());
    EXPECT_TRUE(s.lFirmaUnreadable);
    EXPECT_TRUE(info("FIRMA")->reorg(Value()));
    EXPECT_FALSE(decide());
    EXPECT_FALSE(s.lFirmaUnreadable);
    EXPECT_EQ(s.cFName, "Eigene Bau");
    EXPECT_EQ(rec->texts().size(), 1u);

    std::filesystem::remove(firma);
    EXPECT_TRUE(decide());  // missing
    errors.clear();         // the open of the table that was no table
    s.options.ownFirmName = savedOption;
    s.cFName = savedName;
    s.lFirmaUnreadable = false;
}

// The reorganisation of the data folder removes the copies of an earlier failed run first and
// names the tables that failed.
TEST_F(DamagedFiles, TheFolderReorganisationNamesTheTablesThatFailed) {
    fillInform();
    for (const char* f : {"ZZPACZZ_FIRMA.DBF", "ZZPACZZ_FIRMA.FPT", "ZZPACZZ_FIRMA.CDX"})
        std::ofstream(folder.file(f)) << "left over";
    // Another workstation has INFORM open: it cannot be rebuilt.
    dbserver::DbServer holder(dbf("INFORM"), true, true);
    ASSERT_TRUE(holder.used());
    const std::vector<ServerInfoPtr> tables{info("INFORM"), info("FIRMA")};
    std::vector<std::string> failed;
    EXPECT_FALSE(reorgDataFolder(tables, nullptr, &failed));
    // Without POS no orphaned row can be looked for, without NUMMERN no counter repaired.
    EXPECT_EQ(failed, (std::vector<std::string>{"POS", "INFORM", "NUMMERN"}));
    EXPECT_TRUE(leftovers().empty());
    holder.close();

    failed.assign({"stale"});
    folder.createTable("POS");
    folder.createTable("NUMMERN");
    EXPECT_TRUE(reorgDataFolder(tables, nullptr, &failed));
    EXPECT_TRUE(failed.empty());
    errors.clear();
}

}  // namespace
}  // namespace kb::data::test
