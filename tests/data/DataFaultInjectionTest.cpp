// The adaptation and the reorganisation of a table with memos and tags under injected I/O
// failures: every write, sync, rename, truncate and lock call of the operation made to fail in
// turn, and the copy of COPYDB. After each failure the operation answers failure (or, where the
// failed call is one that is tolerated, a complete result); the table opens with every live
// record and memo as it was, its index equals a fresh build or is reported; no file of the
// operation is left behind; and the next start (or run) ends with the table complete, after which
// the check is silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "TestDictionary.h"
#include "data/DataFolderReorg.h"
#include "data/DictDbServer.h"
#include "data/ServerInfo.h"
#include "data/SwapJournal.h"
#include "data/TableCheck.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/os/FaultInjection.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/IndexSupport.h"
#include "support/ErrorRecorder.h"
#include "support/FaultCases.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::data {
namespace {

using core::Value;
using os::fault::Call;
namespace fs = std::filesystem;

const char* kFields =
    "table ITEMS\ncaption 1 Artikel\nfield NAME C 10\nfield NUM N 4 0\n"
    "field NOTE M 10\n";
const char* kTags =
    "tag NAME\n key NAME\ntag NUM\n key STR(NUM,4)\n descending yes\n"
    "tag BIG\n key NAME\n for NUM > 2\n";
const std::string kLong(700, 'm');  // a memo of two blocks

struct Row {
    std::string name;
    double num;
    std::string note;
    bool operator==(const Row&) const = default;
};

// The sync call after which the swap's journal was gone, in the counting run (0: none).
long journalGoneSync = 0;
std::string journalFile;
void noteJournalGone(int step) {
    if (step >= 2 && journalGoneSync == 0 && !fs::exists(journalFile))
        journalGoneSync = os::fault::count(Call::Sync);
}

class DataFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        hidden_ = core::runtime().deletedHidden;
        core::runtime().deletedHidden = true;
        journalFile = data.file("ITEMS.JNL");
        journalGoneSync = 0;
    }
    void TearDown() override {
        setSwapStepHook(nullptr);
        dbserver::DbServer::workAreas().closeAll();
        dictForget();
        core::runtime().deletedHidden = hidden_;
    }

    std::string folder() const { return data.folder(); }
    std::string dbf() const { return data.file("ITEMS.DBF"); }

    // ITEMS in the structure of kFields with its three tags: 20 records, memos of one and two
    // blocks and empty ones, records 5 and 17 deleted. Its files are kept for restore().
    void makeItems() {
        Value s = Value::array({Value::array({Value("NAME"), Value("C"), Value(10), Value(0)}),
                                Value::array({Value("NUM"), Value("N"), Value(4), Value(0)}),
                                Value::array({Value("NOTE"), Value("M"), Value(10), Value(0)})});
        ASSERT_TRUE(rdd::DbfTable::create(dbf(), s));
        auto t = rdd::DbfTable::open(dbf(), rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (int i = 1; i <= 20; ++i) {
            ASSERT_TRUE(t->append());
            ASSERT_TRUE(t->fieldPut("NAME", Value("N" + std::to_string(100 - i))));
            ASSERT_TRUE(t->fieldPut("NUM", Value(i)));
            const std::string note = i % 3 == 0   ? kLong + std::to_string(i)
                                     : i % 3 == 1 ? "note " + std::to_string(i)
                                                  : std::string();
            ASSERT_TRUE(t->fieldPut("NOTE", Value(note)));
            if (i == 5 || i == 17) {
                ASSERT_TRUE(t->deleteRecord());
            }
        }
        ASSERT_TRUE(t->commit());
        ASSERT_TRUE(t->createOrder(rdd::OrderSpec{"NAME", "NAME", "", false, false, {}, 500}));
        ASSERT_TRUE(t->createOrder(rdd::OrderSpec{"NUM", "STR(NUM,4)", "", true, false, {}, 500}));
        ASSERT_TRUE(
            t->createOrder(rdd::OrderSpec{"BIG", "NAME", "NUM > 2", false, false, {}, 500}));
        ASSERT_TRUE(t->close());
        for (const char* n : {"ITEMS.DBF", "ITEMS.FPT", "ITEMS.CDX"})
            saved_.emplace_back(n, kb::test::slurp(data.file(n)));
        before_ = rows();
        ASSERT_EQ(before_.size(), 18u);
    }

    // The folder as makeItems left it, and nothing else.
    void restore() {
        for (const auto& e : fs::directory_iterator(data.path())) fs::remove_all(e.path());
        for (const auto& [n, bytes] : saved_) kb::test::spit(data.file(n), bytes);
    }

    // The live records in record order, read without the index.
    std::vector<Row> rows(bool* extraField = nullptr) { return rowsOf(dbf(), extraField); }
    std::vector<Row> rowsOf(const std::string& path, bool* extraField = nullptr) {
        std::vector<Row> out;
        kb::test::ErrorRecorder errors;
        rdd::OpenMode mode{true, true};
        mode.withIndex = false;
        auto t = rdd::DbfTable::open(path, mode);
        EXPECT_TRUE(t) << "the table opens";
        if (!t) return out;
        if (extraField) *extraField = t->fieldPos("EXTRA") != 0;
        for (t->goTop(); !t->eof(); t->skip(1))
            out.push_back({rTrim(t->fieldGet("NAME").asString()), t->fieldGet("NUM").asNumber(),
                           t->fieldGet("NOTE").asString()});
        EXPECT_TRUE(errors.errors.empty()) << "every record and memo reads";
        return out;
    }

    // The index, when there is one, equals a fresh build of its tags unless it is reported
    // (marked for a rebuild) at the open.
    void expectIndexSound() {
        if (!fs::exists(data.file("ITEMS.CDX"))) return;
        std::unique_ptr<rdd::DbfTable> t;
        bool reported;
        {
            kb::test::ErrorRecorder errors;
            t = rdd::DbfTable::open(dbf(), rdd::OpenMode{false, false});
            reported = !errors.errors.empty();
        }
        ASSERT_TRUE(t);
        if (!reported && t->orderCount() > 0)
            rdd::test::expectTagsEqualFreshBuild(*t, scratch.str());
    }

    // The files of the folder that are none of the allowed ones.
    std::vector<std::string> leftovers(std::set<std::string> allowed) const {
        allowed.insert({"ITEMS.DBF", "ITEMS.FPT", "ITEMS.CDX", "KBFOLDER.LCK"});
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data.path())) {
            const std::string n = e.path().filename().string();
            if (!allowed.count(n)) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // A reorganisation ends complete, and the checks after it are silent: every live record and
    // memo, the field the adaptation added (or not), every tag equal to a fresh build, and of
    // the operation's files only those it keeps.
    void expectReorganisedQuietly(ServerInfo& info, bool adapted, std::set<std::string> kept) {
        EXPECT_TRUE(info.reorg(Value()));
        rec->boxes.clear();
        EXPECT_TRUE(info.check(Value()));
        EXPECT_EQ(dbfCheck(Value(), folder(), "ITEMS", Value()), CheckResult::Ok);
        EXPECT_TRUE(rec->boxes.empty()) << "the check after it is silent";
        bool extra = false;
        EXPECT_TRUE(rows(&extra) == before_);
        EXPECT_EQ(extra, adapted);
        EXPECT_TRUE(fs::exists(data.file("ITEMS.CDX")));
        expectIndexSound();
        EXPECT_EQ(leftovers(std::move(kept)), std::vector<std::string>());
    }

    // Success is the right answer only where the failed call is tolerated, and then the result
    // is checked whole: a lock (the folder lock refused and waited for; a lock of an open that is
    // tried again; an index lock of a read whose failure is raised while the copy goes on in
    // natural order), a rename (each is tried again at once, and a passing failure is gone at
    // the next attempt), and the flush of the folder after the journal is removed (the new files
    // stand complete; had the removal not reached the disk, the next start would find the
    // journal and complete the swap).
    static bool successAllowed(const kb::test::FaultCase& c, long journalSync) {
        if (c.kind == Call::Lock) return true;
        if (c.kind == Call::Rename) return c.mode == os::fault::Mode::Once;
        return c.kind == Call::Sync && c.n == journalSync;
    }

    // The cases of the operation, with the sync call after which its journal was gone (when
    // the operation swaps files).
    std::vector<kb::test::FaultCase> casesOf(const std::function<bool()>& operation, bool swaps) {
        // A first run opens the dictionary, which the counted runs find open.
        restore();
        EXPECT_TRUE(operation());
        restore();
        setSwapStepHook(noteJournalGone);
        auto cases = kb::test::faultCasesOf([&] { EXPECT_TRUE(operation()); });
        setSwapStepHook(nullptr);
        EXPECT_GE(kb::test::callsOf(cases, Call::Write), 10);
        if (swaps) {
            EXPECT_GT(journalGoneSync, 0);
            EXPECT_GE(kb::test::callsOf(cases, Call::Rename), 4);
        }
        // And a disk that stays full from each write on.
        restore();
        for (const auto& c : kb::test::diskFullCasesOf([&] { EXPECT_TRUE(operation()); }))
            cases.push_back(c);
        return cases;
    }

    // Runs the operation once with each injected failure, from the folder of makeItems: a
    // failure must be reported, a success only where it is allowed; then the checks of the case.
    void forEachFailure(const std::function<bool()>& operation,
                        const std::function<void(bool succeeded)>& check, bool swaps = true) {
        const auto cases = casesOf(operation, swaps);
        const long journalSync = journalGoneSync;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.describe());
            restore();
            rec->boxes.clear();
            const auto run = kb::test::withFailure(c, operation);
            if (run.result) {
                EXPECT_TRUE(successAllowed(c, journalSync));
            } else {
                EXPECT_TRUE(run.reported || !rec->boxes.empty()) << "the failure is reported";
            }
            check(run.result);
        }
    }

    kb::test::ScopedRecordingServices rec;
    kb::test::TempDir data;
    kb::test::TempDir dict;
    kb::test::TempDir scratch;
    // The pause between attempts of a rename or an erasure is not waited for.
    ScopedFileOperations noPause{FileOperations{{}, {}, [](std::chrono::milliseconds) {}}};
    std::vector<std::pair<std::string, std::string>> saved_;
    std::vector<Row> before_;
    bool hidden_ = true;
};

TEST_F(DataFaults, AnAdaptationThatFailsLeavesTheTableAsItWas) {
    kb::test::useDictionary({std::string(kFields) + "field EXTRA C 6\n" + kTags},
                            dict.path().string());
    makeItems();
    auto adapt = [&] {
        return dbfCheck(Value(), folder(), "ITEMS", Value()) == CheckResult::Update;
    };
    forEachFailure(adapt, [&](bool succeeded) {
        bool extra = false;
        const auto after = rows(&extra);
        EXPECT_TRUE(after == before_) << "every live record and memo as it was";
        if (succeeded) {
            EXPECT_TRUE(extra) << "a success is the whole adaptation";
            EXPECT_FALSE(fs::exists(data.file("ITEMS.CDX")));
            EXPECT_EQ(leftovers({"ITEMS.DBA", "ITEMS.FPA"}), std::vector<std::string>());
        } else {
            EXPECT_FALSE(extra) << "the old table stays in place";
            expectIndexSound();
            EXPECT_EQ(leftovers({}), std::vector<std::string>());
        }
        // The next start adapts the table (when the failure left it) and asks for its tags;
        // the reorganisation builds them, and then all is quiet.
        auto info = std::make_shared<ServerInfo>("ITEMS", "Artikel", Value(), Value(folder()));
        bool reorganised = false;
        EXPECT_TRUE(checkDataFolder({info}, nullptr, [&] { reorganised = info->reorg(Value()); }));
        EXPECT_TRUE(reorganised) << "the adapted table asks for its tags";
        rec->boxes.clear();
        EXPECT_TRUE(checkDataFolder({info}, nullptr, [] { ADD_FAILURE() << "asked again"; }));
        EXPECT_TRUE(rec->boxes.empty()) << "the start after it is silent";
        expectReorganisedQuietly(*info, true, {"ITEMS.DBA", "ITEMS.FPA"});
    });
}

TEST_F(DataFaults, AReorganisationThatFailsLosesNothing) {
    kb::test::useDictionary({std::string(kFields) + kTags}, dict.path().string());
    makeItems();
    ServerInfo info("ITEMS", "Artikel", Value(), Value(folder()));
    auto reorg = [&] { return info.reorg(Value()); };
    forEachFailure(reorg, [&](bool succeeded) {
        EXPECT_TRUE(rows() == before_) << "every live record and memo as it was";
        if (succeeded) {
            EXPECT_TRUE(info.check(Value())) << "a success is the whole reorganisation";
        }
        expectIndexSound();
        EXPECT_EQ(leftovers({}), std::vector<std::string>());
        // The next start finds nothing to recover; a reorganisation then ends complete and
        // the check after it is silent.
        EXPECT_TRUE(recoverSwaps(folder(), Value()));
        expectReorganisedQuietly(info, false, {});
    });
}

TEST_F(DataFaults, ACopyThatFailsIsErased) {
    kb::test::useDictionary({std::string(kFields) + kTags}, dict.path().string());
    makeItems();
    ServerInfo info("ITEMS", "Artikel", Value(), Value(folder()));
    const std::string target = data.file("COPY.DBF");
    auto copy = [&] {
        dbserver::DbServer source(dbf(), true, true);
        source.setOrder(Value(0));  // the copy then keeps the record order
        const bool copied = source.used() && info.copyDb(source, target, "DBFCDX");
        source.close();
        return copied;
    };
    forEachFailure(
        copy,
        [&](bool succeeded) {
            EXPECT_TRUE(rows() == before_) << "the source as it was";
            expectIndexSound();
            if (succeeded) {
                EXPECT_TRUE(rowsOf(target) == before_) << "a success is the whole copy";
                EXPECT_EQ(leftovers({"COPY.DBF", "COPY.FPT"}), std::vector<std::string>());
            } else {
                EXPECT_EQ(leftovers({}), std::vector<std::string>()) << "a failed copy is erased";
            }
        },
        false);
}

}  // namespace
}  // namespace kb::data
