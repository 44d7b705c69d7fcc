// The adaptation and the reorganisation lose nothing, whatever happens: a process killed at any
// step of a swap leaves files from which the next start completes or undoes the swap; several
// workstations starting together on a folder that needs an adaptation and a reorganisation leave
// the work to one of them; a journal that the files do not fit stops all work on its table.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "TestDictionary.h"
#include "data/DataFolderLock.h"
#include "data/DataFolderReorg.h"
#include "data/DictDbServer.h"
#include "data/ServerInfo.h"
#include "data/SwapJournal.h"
#include "data/TableCheck.h"
#include "platform/core/Runtime.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/Locks.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "tools/mkdict/DictSource.h"

namespace kb::data {
namespace {

using core::Value;
namespace mk = tools::mkdict;
namespace fs = std::filesystem;

// The dictionary adds CITY to the table on disk, so the first start adapts it; the old index
// has none of the dictionary's tags, so the start reorganises it too.
const char* kItems =
    "table ITEMS\ncaption 1 Artikel\n"
    "field NAME C 10\nfield NUM N 6 0\nfield NOTE M 10\nfield CITY C 8\n"
    "tag NAME\n key NAME\n"
    "tag NUM\n key STR(NUM,6)\n descending yes\n"
    "tag BIG\n key NAME\n for NUM > 100\n";

struct Item {
    std::string name;
    double num;
    std::string note;
    bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << i.name << "/" << i.num << "/" << i.note.size() << " bytes";
}

// Services whose event processing can play another workstation.
class ScriptedServices : public kb::test::RecordingServices {
  public:
    void processEvents() override {
        RecordingServices::processEvents();
        if (onEvents) onEvents();
    }
    std::function<void()> onEvents;
};

// The steps of swaps after which the process kills itself: the kth reached.
int killAtStep = 0;
int stepsReached = 0;
void killAt(int) {
    if (++stepsReached == killAtStep) ::raise(SIGKILL);
}

class SwapJournal : public ::testing::Test {
  protected:
    void SetUp() override {
        hidden_ = core::runtime().deletedHidden;
        core::runtime().deletedHidden = true;
        kb::test::useDictionary({kItems}, dict.path().string());
        services = std::make_shared<ScriptedServices>();
        previous_ = core::installServices(services);
    }
    void TearDown() override {
        setSwapStepHook(nullptr);
        setFolderLockTimeout(std::chrono::milliseconds(120000));
        core::installServices(previous_);
        dbserver::DbServer::workAreas().closeAll();
        dictForget();
        core::runtime().deletedHidden = hidden_;
    }

    std::string file(const std::string& n) const { return data.file(n); }

    // ITEMS in the old structure with n records, every ninth deleted, memos of one to several
    // blocks, and an old index with a tag the dictionary does not know. Answers the live records.
    std::vector<Item> makeItems(int n) {
        for (const auto& e : fs::directory_iterator(data.path())) fs::remove(e.path());
        const Value s =
            Value::array({Value::array({Value("NAME"), Value("C"), Value(10), Value(0)}),
                          Value::array({Value("NUM"), Value("N"), Value(6), Value(0)}),
                          Value::array({Value("NOTE"), Value("M"), Value(10), Value(0)})});
        EXPECT_TRUE(rdd::DbfTable::create(file("ITEMS.DBF"), s));
        auto t = rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{false, false});
        EXPECT_TRUE(t);
        std::vector<Item> live;
        for (int i = 1; i <= n; ++i) {
            Item item{"A" + std::to_string(i), double(i),
                      "note " + std::to_string(i) + "\r\n" + std::string(i % 5 * 90, 'x')};
            EXPECT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NAME", Value(item.name)));
            EXPECT_TRUE(t->fieldPut("NUM", Value(i)));
            EXPECT_TRUE(t->fieldPut("NOTE", Value(item.note)));
            if (i % 9 == 0)
                EXPECT_TRUE(t->deleteRecord());
            else
                live.push_back(item);
        }
        EXPECT_TRUE(t->commit());
        EXPECT_TRUE(t->createOrder(rdd::OrderSpec{"STALE", "NAME", "", false, false, {}, 500}));
        EXPECT_TRUE(t->close());
        return live;
    }

    // The live records of ITEMS in record order; empty when it does not open.
    std::vector<Item> items() {
        auto t = rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{true, true});
        std::vector<Item> out;
        if (!t) return out;
        t->setOrder(0);
        for (t->goTop(); !t->eof(); t->skip(1))
            out.push_back({rTrim(t->fieldGet("NAME").asString()), t->fieldGet("NUM").asNumber(),
                           t->fieldGet("NOTE").asString()});
        return out;
    }

    std::vector<ServerInfoPtr> tables() {
        return {std::make_shared<ServerInfo>("ITEMS", "Artikel", Value(), Value(data.folder()))};
    }

    // The start's check of the data folder, with the reorganisation of its tables; true when it
    // reorganised.
    bool start(const std::vector<ServerInfoPtr>& list) {
        bool reorganised = false;
        checkDataFolder(list, nullptr, [&] {
            reorganised = true;
            for (const auto& info : list) info->reorg(Value());
        });
        return reorganised;
    }

    // Files of a swap or a copy left in the folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data.path())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("ZZPACZZ_", 0) == 0 || n.rfind("$$TEMP$$", 0) == 0 || n.front() == '.' ||
                n.ends_with(".JNL") || n.ends_with(".DBP") || n.ends_with(".FPP"))
                out.push_back(n);
        }
        return out;
    }

    kb::test::TempDir data;
    kb::test::TempDir dict;
    std::shared_ptr<ScriptedServices> services;
    bool hidden_ = true;

  private:
    std::shared_ptr<core::Services> previous_;
};

TEST_F(SwapJournal, AKillAtAnyStepOfTheAdaptationOrTheReorganisationLosesNothing) {
    int steps = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k));
        const std::vector<Item> expected = makeItems(200);
        auto list = tables();
        dictForget();
        kb::test::Child child([&] {
            killAtStep = k;
            stepsReached = 0;
            setSwapStepHook(&killAt);
            start(list);
            return 0;
        });
        const int status = child.wait();
        if (status == 0) break;  // the run went through: every step has been tried
        ASSERT_EQ(status, kb::test::kChildSignaled + SIGKILL);
        ++steps;

        services->boxes.clear();
        start(list);
        for (const auto& box : services->boxes)
            EXPECT_EQ(box.text.find("angelegt"), std::string::npos) << box.text;
        EXPECT_EQ(items(), expected);
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
        auto t = rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{true, true});
        ASSERT_TRUE(t);
        EXPECT_GT(t->fieldPos("CITY"), 0) << "adapted";
        EXPECT_TRUE(t->close());

        services->boxes.clear();
        EXPECT_FALSE(start(list)) << "the next start finds everything in order";
        EXPECT_TRUE(services->boxes.empty());
        dbserver::DbServer::workAreas().closeAll();
        dictForget();
    }
    // Both swaps, each with its journal, renames, index and end.
    EXPECT_GE(steps, 14);
}

TEST_F(SwapJournal, AJournalThatTheFilesDoNotFitStopsAllWorkOnTheTable) {
    const struct {
        const char* journal;
        const char* message;
    } cases[] = {
        // ITEMS.DBF was renamed aside, but the copy that should take its place is not there.
        {"KERBATO2 SWAP 1\nTABLE\tITEMS\nOLD\tITEMS.DBF\tITEMS.DBP\nOLD\tITEMS.FPT\tITEMS.FPP\n"
         "NEW\tZZPACZZ_ITEMS.DBF\tITEMS.DBF\nEND\n",
         "Die Dateien der Tabelle ITEMS passen nicht zum Protokoll"},
        // Cut off, and pointing out of the folder.
        {"KERBATO2 SWAP 1\nTABLE\tITEMS\nOLD\tITEMS.DBF\t../ITEMS.DBP\n", "Das Protokoll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal);
        const std::vector<Item> expected = makeItems(20);
        fs::rename(file("ITEMS.DBF"), file("ITEMS.DBP"));
        fs::rename(file("ITEMS.FPT"), file("ITEMS.FPP"));
        data.put("ITEMS.JNL", c.journal);
        services->boxes.clear();

        auto list = tables();
        start(list);
        EXPECT_FALSE(list.front()->reorg(Value()));
        ASSERT_EQ(services->boxes.size(), 1u) << "one message, though each step tries again";
        EXPECT_EQ(services->boxes[0].text.rfind(c.message, 0), 0u) << services->boxes[0].text;
        EXPECT_FALSE(fs::exists(file("ITEMS.DBF"))) << "never created empty";
        EXPECT_TRUE(fs::exists(file("ITEMS.JNL")));
        fs::rename(file("ITEMS.DBP"), file("ITEMS.DBF"));
        fs::rename(file("ITEMS.FPP"), file("ITEMS.FPT"));
        EXPECT_EQ(items(), expected);
    }
}

TEST_F(SwapJournal, AFolderHeldByAnotherWorkstationIsWaitedForThenCheckedAfresh) {
    setFolderLockTimeout(std::chrono::milliseconds(300));
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released while waiting" : "held on");
        const std::vector<Item> expected = makeItems(20);
        services->boxes.clear();
        services->waitTexts.clear();
        int other = ::open(file(kFolderLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(rdd::tryLockRange(other, 0, 1, rdd::LockKind::Write));
        int waited = 0;
        services->onEvents = [&] {
            if (released && ++waited == 3 && other >= 0) {
                ::close(other);
                other = -1;
            }
        };

        auto list = tables();
        EXPECT_EQ(start(list), released);
        ASSERT_FALSE(services->waitTexts.empty());
        EXPECT_EQ(services->waitTexts[0].rfind("Eine andere Arbeitsstation prüft", 0), 0u);
        auto t = rdd::DbfTable::open(file("ITEMS.DBF"), rdd::OpenMode{true, true});
        ASSERT_TRUE(t);
        EXPECT_EQ(t->fieldPos("CITY") > 0, released) << "adapted only once the lock was had";
        EXPECT_TRUE(t->close());
        if (!released) {
            ASSERT_EQ(services->boxes.size(), 1u);
            EXPECT_NE(services->boxes[0].text.find("weder geprüft noch umgestellt"),
                      std::string::npos);
            ::close(other);
        }
        EXPECT_EQ(items(), expected);
        services->onEvents = nullptr;
    }
}

}  // namespace

namespace test {
namespace {

// The plan tables and the numbered tables that the reorganisation of the data folder reads.
const std::vector<std::string> kFolderTables{
    "NUMMERN",  "POS",      "POSALLG",  "POSARB",   "POSPERS", "POSSUB",   "POSGEFST", "ARBAB",
    "GEFSTOFF", "LAERMESS", "MASCHGER", "PERSONEN", "SCHUTZA", "SUBUNTER", "INFORM"};

// What a workstation's start did, as its exit status.
enum StartDid { kReorganised = 1, kAdapted = 2, kCreated = 4, kOtherBox = 8 };

std::string text(int i) {
    return "Text " + std::to_string(i) + "\r\n" + std::string(i % 7 * 60, 'm');
}

TEST(SwapJournalWorkstations, StartingTogetherOnAFolderThatNeedsWorkLeavesItToOne) {
    kb::test::ScopedRecordingServices rec;
    AppStateGuard state;
    bool hidden = core::runtime().deletedHidden;
    core::runtime().deletedHidden = true;
    DataFolder folder{kFolderTables};
    // INFORM lost its index: it needs the reorganisation.
    {
        auto t = rdd::DbfTable::open(folder.file("INFORM.DBF"), rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (int i = 1; i <= 200; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("TYP", Value("ALLG")));
            EXPECT_TRUE(t->fieldPut("PUNKT", Value(i % 99)));
            EXPECT_TRUE(t->fieldPut("TEXTD", Value(text(i))));
        }
        EXPECT_TRUE(t->commit());
    }
    fs::remove(folder.file("INFORM.CDX"));
    // ALLGEF lacks its last field: it needs the adaptation.
    {
        const mk::TableDef* def = DataFolder::dictionary().table("ALLGEF");
        std::vector<rdd::FieldInfo> fields = def->structure().fields();
        fields.pop_back();
        ASSERT_TRUE(rdd::DbfTable::create(folder.file("ALLGEF.DBF"), rdd::DbfStructure(fields)));
        auto t = rdd::DbfTable::open(folder.file("ALLGEF.DBF"), rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (int i = 1; i <= 200; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("ALLGEFNR", Value(i)));
            EXPECT_TRUE(t->fieldPut("BESCHRD", Value(text(i))));
        }
        EXPECT_TRUE(t->commit());
    }
    std::vector<ServerInfoPtr> list;
    for (const std::string& t : kFolderTables)
        list.push_back(std::make_shared<ServerInfo>(t, t, Value(), Value(folder.folder())));
    list.push_back(
        std::make_shared<ServerInfo>("ALLGEF", "ALLGEF", Value(), Value(folder.folder())));
    dbserver::DbServer::workAreas().closeAll();
    dictForget();

    kb::test::Children workstations;
    for (int i = 0; i < 4; ++i) {
        workstations.start([&] {
            rec->boxes.clear();
            int did = 0;
            checkDataFolder(list, nullptr, [&] {
                did |= kReorganised;
                reorgDataFolder(list, nullptr);
            });
            for (const auto& box : rec->boxes) {
                if (box.text == "Datenbank erfolgreich angepaßt:ALLGEF!")
                    did |= kAdapted;
                else if (box.text.find("angelegt") != std::string::npos)
                    did |= kCreated;
                else
                    did |= kOtherBox;
            }
            return did;
        });
    }
    std::vector<int> statuses = workstations.run();
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, kReorganised | kAdapted}));

    auto column = [&](const char* table, const char* field) {
        auto t = rdd::DbfTable::open(folder.file(std::string(table) + ".DBF"),
                                     rdd::OpenMode{true, true});
        std::vector<std::string> out;
        if (!t) return out;
        for (t->goTop(); !t->eof(); t->skip(1)) out.push_back(t->fieldGet(field).asString());
        return out;
    };
    std::vector<std::string> texts;
    for (int i = 1; i <= 200; ++i) texts.push_back(text(i));
    EXPECT_EQ(column("INFORM", "TEXTD"), texts);
    EXPECT_EQ(column("ALLGEF", "BESCHRD"), texts);
    EXPECT_EQ(recordCount(folder, "ALLGEF"), 200u);

    rec->boxes.clear();
    bool reorganised = false;
    EXPECT_TRUE(checkDataFolder(list, nullptr, [&] { reorganised = true; }));
    EXPECT_FALSE(reorganised) << "every table is whole, with every tag";
    EXPECT_EQ(rec->texts(), std::vector<std::string>{});
    core::runtime().deletedHidden = hidden;
}

}  // namespace
}  // namespace test
}  // namespace kb::data
