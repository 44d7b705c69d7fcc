#include "platform/zip/ZipClass.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "ZipTestSupport.h"
#include "platform/core/Services.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/ZipArchives.h"

namespace fs = std::filesystem;
using namespace kb;
using namespace kb::zip;
using namespace kb::zip::test;
using kb::test::slurp;
using kb::test::TempDir;

namespace {

// A data folder of a few tables, memo files and a stray file.
struct DataFolder {
    TempDir dir;
    std::string data = dir.folder() + "DBF/";
    std::string dest = dir.folder() + "Ziel/";
    std::string archive = dir.folder() + "Sicherung.ZIP";
    DataFolder() {
        fs::create_directories(data);
        fs::create_directories(dest);
        put("ALLGEF.DBF", std::string(5000, 'A') + "allgef");
        put("AllGef.FPT", "memo of allgef");
        put("Pos.dbf", std::string(3000, ' ') + "pos");
        put("README", "no extension");
        put("notes.txt", "not a table");
        fs::create_directories(data + "sub");
        put("sub/INNER.DBF", "not packed: no recursion");
    }
    void put(const std::string& name, const std::string& bytes) const {
        kb::test::spit(data + name, bytes);
    }
};

std::vector<std::string> names(const std::vector<ArchivedEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

bool zipFiles(const std::string& archive, const std::string& include,
              const std::string& options = {}) {
    ZipClass z(nullptr, archive);
    z.include(include);
    z.options(z.options() + options);
    return z.zip();
}

bool unzipFiles(const std::string& archive, const std::string& dest, const std::string& include,
                const std::string& options = {}, std::string* error = nullptr) {
    ZipClass z(nullptr, archive);
    z.destPath(dest);
    z.overwrite(true);
    z.include(include);
    z.options(z.options() + options);
    const bool ok = z.unzip();
    if (error) *error = z.lastError();
    return ok;
}

int runTool(const std::string& program, const std::vector<std::string>& args) {
    os::Process p;
    if (!p.start(program, args)) return -1;
    p.waitUntilFinished({}, std::chrono::seconds(60));
    return p.exitCode().value_or(-1);
}

}  // namespace

TEST(ZipInclude, TokensAndPasswords) {
    EXPECT_EQ(splitIncludeTokens("  a.dbf   *.FPT \"/my folder/x y.dbf\" b"),
              (std::vector<std::string>{"a.dbf", "*.FPT", "/my folder/x y.dbf", "b"}));
    EXPECT_TRUE(splitIncludeTokens("   ").empty());
    EXPECT_EQ(splitIncludeTokens("\"open quote"), std::vector<std::string>{"open quote"});

    const struct {
        const char* options;
        const char* password;
    } cases[] = {
        {"", ""},
        {" -sQMV", "QMV"},
        {" -s\"geheim mit Blank\"", "geheim mit Blank"},
        {" -x -sEins -y", "Eins"},
        {" -sAlt -sNeu", "Neu"},  // callers append: the last one holds
        {"-sFront", "Front"},     // at the very start
        {" --sNo", ""},           // not an option of its own
        {" -s", ""},              // no password at all
        {" -s\"unclosed pw", "unclosed pw"},
    };
    for (const auto& c : cases) EXPECT_EQ(passwordFromOptions(c.options), c.password) << c.options;
}

TEST(ZipClass, RoundTripByNamesAndPatternsInAnyCase) {
    DataFolder f;
    // A named file in another letter case, a pattern in lower case, a quoted path; ALLGEF.DBF
    // is named twice and stored once; the subfolder is not entered.
    ASSERT_TRUE(zipFiles(f.archive,
                         "\"" + f.data + "allgef.dbf\" " + f.data + "*.dbf " + f.data + "*.fpt"));
    EXPECT_EQ(names(archiveEntries(f.archive)),
              (std::vector<std::string>{"ALLGEF.DBF", "AllGef.FPT", "Pos.dbf"}));

    // Unpacking: bare names in any case and patterns; a named entry the archive lacks is no
    // failure (the restore names a memo file for every table).
    kb::test::spit(f.dest + "pos.DBF", "old content, other case");
    ASSERT_TRUE(unzipFiles(f.archive, f.dest, "Allgef.dbf POS.DBF NOMEMO.FPT *.xyz"));
    EXPECT_EQ(slurp(f.dest + "ALLGEF.DBF"), slurp(f.data + "ALLGEF.DBF"));
    // The existing file of another case is replaced, not doubled.
    EXPECT_EQ(slurp(f.dest + "pos.DBF"), slurp(f.data + "Pos.dbf"));
    EXPECT_FALSE(fs::exists(f.dest + "Pos.dbf"));
    EXPECT_FALSE(fs::exists(f.dest + "AllGef.FPT"));

    // "*.*" takes every name, also one without a dot; the pattern's folder is found in any case.
    ASSERT_TRUE(zipFiles(f.archive, f.dir.folder() + "dbf/*.*"));
    EXPECT_EQ(
        names(archiveEntries(f.archive)),
        (std::vector<std::string>{"ALLGEF.DBF", "AllGef.FPT", "Pos.dbf", "README", "notes.txt"}));
    TempDir all;
    ASSERT_TRUE(unzipFiles(f.archive, all.folder() + "neu/", "*.*"));
    EXPECT_EQ(slurp(all.folder() + "neu/README"), "no extension");

    // Without OVERWRITE an existing file stays.
    kb::test::spit(all.folder() + "neu/README", "kept");
    ZipClass keep(nullptr, f.archive);
    keep.destPath(all.folder() + "neu");
    keep.include("readme");
    EXPECT_TRUE(keep.unzip());
    EXPECT_EQ(slurp(all.folder() + "neu/README"), "kept");
}

TEST(ZipClass, WorksByName) {
    DataFolder f;
    core::registerClass<ZipClass>();
    core::Value args[] = {core::Value(), core::Value(f.archive), core::Value()};
    core::ObjectPtr z = core::ClassRegistry::instance().create("ZIPCLASS", args);
    ASSERT_TRUE(z);
    z->send("INCLUDE", {core::Value(f.data + "*.DBF")});
    z->send("OPTIONS", {core::Value(z->send("OPTIONS").asString() + " -sQMV")});
    z->send("SPANDISK", {core::Value(true)});
    EXPECT_TRUE(z->send("SPANDISK").asLogical());
    EXPECT_TRUE(z->send("ZIP").asLogical());

    core::ObjectPtr u = core::ClassRegistry::instance().create("ZIPCLASS", args);
    u->send("DESTPATH", {core::Value(f.dest)});
    u->send("OVERWRITE", {core::Value(true)});
    u->send("INCLUDE", {core::Value("*.DBF *.FPT *.DBT")});
    u->send("OPTIONS", {core::Value(" -sQMV")});
    EXPECT_TRUE(u->send("UNZIP").asLogical());
    EXPECT_EQ(slurp(f.dest + "Pos.dbf"), slurp(f.data + "Pos.dbf"));
    EXPECT_FALSE(z->send("REMOVABLEDISK", {core::Value(f.dir.str())}).asLogical());
}

TEST(ZipClass, PasswordEncryptsEveryEntryWithAes) {
    DataFolder f;
    const std::string pw = "geheim wort";
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF " + f.data + "*.FPT", " -s\"" + pw + "\""));
    for (const ArchivedEntry& e : archiveEntries(f.archive))
        EXPECT_EQ(e.encryption, ZIP_EM_AES_256) << e.name;

    // 7z, a second implementation, tests the archive with the password and refuses it without.
    EXPECT_EQ(runTool("7z", {"t", "-bso0", "-bsp0", "-p" + pw, f.archive}), 0);
    EXPECT_NE(runTool("7z", {"t", "-bso0", "-bse0", "-bsp0", "-pfalsch", f.archive}), 0);

    kb::test::spit(f.dest + "ALLGEF.DBF", "the table before");
    const auto before = snapshot(f.dest);
    for (const std::string& options : {std::string(" -sfalsch"), std::string()}) {
        std::string error;
        EXPECT_FALSE(unzipFiles(f.archive, f.dest, "*.*", options, &error)) << options;
        EXPECT_EQ(snapshot(f.dest), before);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("geheim"), std::string::npos);
        EXPECT_EQ(error.find("falsch"), std::string::npos);
    }
    ASSERT_TRUE(unzipFiles(f.archive, f.dest, "*.*", " -s\"" + pw + "\""));
    EXPECT_EQ(slurp(f.dest + "ALLGEF.DBF"), slurp(f.data + "ALLGEF.DBF"));
    EXPECT_EQ(slurp(f.dest + "AllGef.FPT"), slurp(f.data + "AllGef.FPT"));
}

TEST(ZipClass, OpensClassicEncryptionOfOlderArchivesWithItsPasswordOnly) {
    DataFolder f;
    const std::string old = f.dir.folder() + "Kerbato2.pdu";
    ASSERT_EQ(runTool("zip",
                      {"-q", "-j", "-P", "QMV", old, f.data + "ALLGEF.DBF", f.data + "AllGef.FPT"}),
              0);
    EXPECT_EQ(archiveEntries(old).at(0).encryption, ZIP_EM_TRAD_PKWARE);
    const auto before = snapshot(f.dest);
    for (const char* wrong : {" -sQMW", " -sqmv", ""}) {
        EXPECT_FALSE(unzipFiles(old, f.dest, "*.*", wrong)) << wrong;
        EXPECT_EQ(snapshot(f.dest), before);
    }
    ASSERT_TRUE(unzipFiles(old, f.dest, "*.*", " -sQMV"));
    EXPECT_EQ(slurp(f.dest + "ALLGEF.DBF"), slurp(f.data + "ALLGEF.DBF"));
    EXPECT_EQ(slurp(f.dest + "AllGef.FPT"), slurp(f.data + "AllGef.FPT"));
}

TEST(ZipClass, DamagedArchiveLeavesTheDestinationAsItWas) {
    DataFolder f;
    f.put("BIG.DBF", noise(200000, 1));
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF"));
    kb::test::spit(f.dest + "BIG.DBF", "before");
    const auto before = snapshot(f.dest);

    std::string bytes = slurp(f.archive);
    const std::string damaged = f.dir.folder() + "damaged.zip";
    // A flipped byte in the middle of the largest entry's data: inflate or the CRC catches it.
    std::string flipped = bytes;
    const size_t at = bytes.find("BIG.DBF") + 100000;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x55);
    // The archive cut short, and a file that is no archive at all.
    for (const std::string& content :
         {flipped, bytes.substr(0, bytes.size() / 2), std::string("PK\3\4 no archive")}) {
        kb::test::spit(damaged, content);
        std::string error;
        EXPECT_FALSE(unzipFiles(damaged, f.dest, "*.*", {}, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(snapshot(f.dest), before);
    }
    EXPECT_FALSE(unzipFiles(f.dir.folder() + "missing.zip", f.dest, "*.*"));
    // A destination that the unpacking had to make is gone again.
    kb::test::spit(damaged, flipped);
    EXPECT_FALSE(unzipFiles(damaged, f.dir.folder() + "new/folder/", "*.*"));
    EXPECT_FALSE(fs::exists(f.dir.folder() + "new"));
    // A folder standing at a target name.
    fs::create_directories(f.dest + "pos.dbf");
    EXPECT_FALSE(unzipFiles(f.archive, f.dest, "*.*"));
    EXPECT_TRUE(fs::is_directory(f.dest + "pos.dbf"));
    EXPECT_EQ(slurp(f.dest + "BIG.DBF"), "before");
}

// The archive's own name may stand in a shared folder: a link there (to someone's archive
// elsewhere) is not followed and a FIFO is refused at once; either is named in the reason.
TEST(ZipClass, AnArchiveNameThatIsALinkOrAFifoIsNotOpened) {
    DataFolder f;
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF"));
    const std::string link = f.dir.folder() + "Update.pdu", fifo = f.dir.folder() + "Rohr.pdu";
    fs::create_symlink(f.archive, link);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ::alarm(60);  // a blocking open ends the test program instead of the suite's run
    for (const std::string& bad : {link, fifo}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(unzipFiles(bad, f.dest, "*.*", {}, &error));
        EXPECT_NE(error.find(bad + ": "), std::string::npos) << error;
        EXPECT_TRUE(fs::is_empty(f.dest));
    }
    ::alarm(0);
    EXPECT_TRUE(unzipFiles(f.archive, f.dest, "*.*"));
}

TEST(ZipClass, RefusesHostileArchivesWithNothingWritten) {
    TempDir root;
    const std::string dest = root.folder() + "a/b/Ziel/";
    fs::create_directories(dest);
    const std::string archive = root.folder() + "hostile.zip";
    const std::vector<std::string> hostile = {
        "../evil.txt",  "../../evil.txt", "sub/../../evil.txt",
        "..\\evil.txt", "/tmp/evil.txt",  "\\evil.txt",
        "C:/evil.txt",  "C:evil.txt",     "c:\\windows\\evil.txt"};
    for (const std::string& name : hostile) {
        // The good entry comes first: even it must not be written.
        ASSERT_TRUE(writeArchive(archive, {{"GOOD.DBF", "good"}, {name, "evil"}})) << name;
        std::string error;
        EXPECT_FALSE(unzipFiles(archive, dest, "*.*", {}, &error)) << name;
        EXPECT_NE(error.find("evil"), std::string::npos) << error;
        EXPECT_TRUE(snapshot(root.path() / "a").size() == 2) << name;  // a/b, a/b/Ziel
        EXPECT_TRUE(fs::is_empty(dest)) << name;
    }
    EXPECT_FALSE(fs::exists(root.folder() + "a/evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));

    // A link entry, even one that is not selected.
    ASSERT_TRUE(writeArchive(archive, {{"GOOD.DBF", "good"}, {"LINK", "/etc/passwd", true}}));
    EXPECT_FALSE(unzipFiles(archive, dest, "GOOD.DBF"));
    EXPECT_TRUE(fs::is_empty(dest));

    // Names with dots that stay inside are no threat.
    ASSERT_TRUE(writeArchive(
        archive,
        {{"..dots..DBF", "a"}, {"x/y.FPT", "b"}, {"./z.DBF", "c"}, {"x/", ""}, {"x/.", ""}}));
    EXPECT_TRUE(unzipFiles(archive, dest, "*.*"));
    EXPECT_EQ(slurp(dest + "..dots..DBF"), "a");
    EXPECT_EQ(slurp(dest + "y.FPT"), "b");  // stored under its base name
    EXPECT_EQ(slurp(dest + "z.DBF"), "c");
    EXPECT_EQ(snapshot(dest).size(), 3u);  // folder entries write nothing

    // Two entries for one file name are no archive of ours.
    TempDir other;
    ASSERT_TRUE(writeArchive(archive, {{"a/POS.DBF", "1"}, {"b/pos.dbf", "2"}}));
    EXPECT_FALSE(unzipFiles(archive, other.folder(), "*.*"));
    EXPECT_TRUE(fs::is_empty(other.path()));
}

// The names UNZIP would write, read without unpacking or the password: base names in archive
// order, folder entries left out; an archive that cannot be opened gives none and says why.
TEST(ZipClass, EntryNamesAreReadWithoutUnpacking) {
    TempDir root;
    const std::string archive = root.folder() + "names.zip";
    ASSERT_TRUE(writeArchive(
        archive, {{"POS.DBF", "1"}, {"x/", ""}, {"x/y.FPT", "2"}, {"x\\Gef\xC3\xA4hr.DBF", "3"}}));
    ZipClass z(nullptr, archive);
    EXPECT_EQ(z.entryNames(), (std::vector<std::string>{"POS.DBF", "y.FPT", "Gef\xC3\xA4hr.DBF"}));
    EXPECT_EQ(z.lastError(), "");
    kb::test::spit(root.folder() + "FIRMKAT.DBF", "table");
    ASSERT_TRUE(zipFiles(archive, "\"" + root.folder() + "FIRMKAT.DBF\"", " -sGEHEIM"));
    EXPECT_EQ(z.entryNames(), std::vector<std::string>{"FIRMKAT.DBF"}) << "no password needed";
    kb::test::spit(archive, "no archive");
    EXPECT_EQ(z.entryNames(), std::nullopt);
    EXPECT_NE(z.lastError().find(archive), std::string::npos) << z.lastError();
}

TEST(ZipClass, ALinkAtATargetNameIsReplacedNeverFollowed) {
    TempDir root;
    const std::string dest = root.folder() + "Ziel/";
    fs::create_directories(dest);
    const std::string outside = root.put("outside.txt", "must stay");
    fs::create_symlink(outside, dest + "POS.DBF");
    fs::create_symlink(root.folder() + "nowhere.txt", dest + "ALLGEF.DBF");  // dangling
    const std::string archive = root.folder() + "good.zip";
    ASSERT_TRUE(writeArchive(archive, {{"POS.DBF", "new pos"}, {"allgef.dbf", "new allgef"}}));
    ASSERT_TRUE(unzipFiles(archive, dest, "*.DBF"));
    EXPECT_EQ(slurp(outside), "must stay");
    EXPECT_FALSE(fs::exists(root.folder() + "nowhere.txt"));
    EXPECT_FALSE(fs::is_symlink(dest + "POS.DBF"));
    EXPECT_EQ(slurp(dest + "POS.DBF"), "new pos");
    EXPECT_FALSE(fs::is_symlink(dest + "ALLGEF.DBF"));
    EXPECT_EQ(slurp(dest + "ALLGEF.DBF"), "new allgef");
    EXPECT_EQ(snapshot(dest).size(), 2u);  // no temporary or set-aside file is left
}

TEST(ZipClass, AFailureWhilePlacingTheFilesPutsEverythingBack) {
    DataFolder f;
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF " + f.data + "*.FPT"));
    kb::test::spit(f.dest + "ALLGEF.DBF", "old allgef");
    kb::test::spit(f.dest + "Pos.dbf", "old pos");
    const auto before = snapshot(f.dest);
    using namespace os::fault;
    for (Call kind : {Call::Write, Call::Sync, Call::Rename}) {
        long calls = 0;
        {
            CallCounter counter;
            ASSERT_TRUE(unzipFiles(f.archive, f.dest, "*.*"));
            calls = counter.count(kind);
        }
        ASSERT_GT(calls, 0) << callName(kind);
        // The last sync is the folder's, after every file is in place: not undone.
        const long last = kind == Call::Sync ? calls - 1 : calls;
        for (long n = 1; n <= last; ++n) {
            for (const auto& [name, content] : before)
                kb::test::spit(f.dest + name, content.substr(5));
            fs::remove(f.dest + "AllGef.FPT");
            {
                FailNth fail(kind, n, ENOSPC);
                EXPECT_FALSE(unzipFiles(f.archive, f.dest, "*.*")) << callName(kind) << " " << n;
                EXPECT_TRUE(fail.fired());
            }
            EXPECT_EQ(snapshot(f.dest), before) << callName(kind) << " " << n;
        }
    }
}

// With OVERWRITE off an entry whose target exists is not written, but it is still read whole:
// a wrong password or a damaged entry fails the unpacking as it does with OVERWRITE on.
TEST(ZipClass, KeptTargetsStillHaveTheirEntriesCheckedAndThePassword) {
    DataFolder f;
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF", " -sgeheim"));
    kb::test::spit(f.dest + "ALLGEF.DBF", "kept allgef");
    kb::test::spit(f.dest + "POS.DBF", "kept pos");
    const auto before = snapshot(f.dest);
    auto unpack = [&](const std::string& archive, const std::string& options) {
        ZipClass z(nullptr, archive);
        z.destPath(f.dest);
        z.overwrite(false);
        z.include("*.*");
        z.options(z.options() + options);
        return z.unzip();
    };
    EXPECT_FALSE(unpack(f.archive, " -sfalsch"));
    EXPECT_FALSE(unpack(f.archive, ""));
    EXPECT_TRUE(unpack(f.archive, " -sgeheim"));
    EXPECT_EQ(snapshot(f.dest), before);
    // A flipped byte in an entry's data: the CRC catches it though nothing is written.
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF"));
    std::string bytes = slurp(f.archive);
    const size_t at = bytes.find("ALLGEF.DBF") + 40;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    const std::string damaged = f.dir.folder() + "damaged.zip";
    kb::test::spit(damaged, bytes);
    EXPECT_FALSE(unpack(damaged, ""));
    EXPECT_EQ(snapshot(f.dest), before);
}

// What the entries claim to unpack to is weighed against the free space before anything is
// written: here 4,000 entries of a few bytes each claim almost 4 GB.
TEST(ZipClass, AnArchiveClaimingMoreThanTheFreeSpaceIsRefusedBeforeWriting) {
    TempDir root;
    std::vector<Entry> entries;
    for (int i = 0; i < 4000; ++i) entries.push_back({"F" + std::to_string(i) + ".DBF", "x"});
    const std::string archive = root.folder() + "claims.zip";
    ASSERT_TRUE(writeArchive(archive, entries));
    kb::test::setZipClaimedSizes(archive, 0xF0000000u);
    const std::string dest = root.folder() + "Ziel/";
    fs::create_directories(dest);
    std::string error;
    EXPECT_FALSE(unzipFiles(archive, dest, "*.*", {}, &error));
    EXPECT_NE(error.find(os::lastOsErrorText(ENOSPC)), std::string::npos) << error;
    EXPECT_TRUE(snapshot(dest).empty());
}

// A bound on what the selected entries claim together refuses an archive before anything is
// written, as a sound archive refused (its text is for the user); below the bound, and without
// one, the same archive unpacks.
TEST(ZipClass, AnArchiveClaimingMoreThanTheBoundIsRefusedBeforeWriting) {
    TempDir root;
    const std::string archive = root.folder() + "Kerbato2.pdu";
    ASSERT_TRUE(writeArchive(
        archive, {{"FIRMKAT.DBF", std::string(600, 'f')}, {"GEFAHR.DBF", std::string(500, 'g')}}));
    const std::string dest = root.folder() + "Ziel/";
    fs::create_directories(dest);
    for (const uint64_t bound : {uint64_t{1099}, uint64_t{1100}, uint64_t{0}}) {
        SCOPED_TRACE(bound);
        ZipClass z(nullptr, archive);
        z.destPath(dest);
        z.overwrite(true);
        z.maxUnpackedSize(bound);
        const bool refused = bound == 1099;
        EXPECT_EQ(z.unzip(), !refused) << z.lastError();
        EXPECT_EQ(z.refusedSoundArchive(), refused);
        if (refused) {
            EXPECT_EQ(z.lastError(), "Das Archiv " + archive +
                                         " ist entpackt größer als 0 MB und wird hier nicht "
                                         "entpackt; es wurde nichts entpackt.");
            EXPECT_TRUE(snapshot(dest).empty());
        }
        fs::remove_all(dest);
    }
    // 1,000:1 in the claims: a package of a few kilobytes that would unpack to 3.75 GB.
    kb::test::setZipClaimedSizes(archive, 0xF0000000u);
    ZipClass z(nullptr, archive);
    z.destPath(dest);
    z.maxUnpackedSize(uint64_t{256} << 20);
    EXPECT_FALSE(z.unzip());
    EXPECT_TRUE(z.refusedSoundArchive());
    EXPECT_NE(z.lastError().find("256 MB"), std::string::npos) << z.lastError();
}

// 7-Zip writes its AES entries as WinZip's AE-2, with the CRC 0, which the library here refuses
// as a CRC error: the archive is refused with nothing written, and the reason says that its
// encryption variant is not readable here, not that it is damaged. A damaged entry of our own
// AES archives still reads as damaged.
TEST(ZipClass, AnAesVariantTheLibraryCannotReadIsNamedAsSuch) {
    DataFolder f;
    const std::string sevenZip = f.dir.folder() + "7zip.pdu";
    ASSERT_EQ(runTool("7z", {"a", "-tzip", "-bso0", "-bsp0", "-mem=AES256", "-pQMV", sevenZip,
                             f.data + "ALLGEF.DBF", f.data + "AllGef.FPT"}),
              0);
    ASSERT_EQ(archiveEntries(sevenZip).at(0).encryption, ZIP_EM_AES_256);
    kb::test::spit(f.dest + "ALLGEF.DBF", "the table before");
    const auto before = snapshot(f.dest);
    ZipClass z(nullptr, sevenZip);
    z.destPath(f.dest);
    z.overwrite(true);
    z.options(" -sQMV");
    EXPECT_FALSE(z.unzip());
    EXPECT_TRUE(z.refusedSoundArchive());
    EXPECT_EQ(z.lastError(), "Das Archiv " + sevenZip +
                                 " ist mit einer Variante der AES-Verschlüsselung gepackt, die "
                                 "hier nicht gelesen werden kann; es wurde nichts entpackt.");
    EXPECT_EQ(snapshot(f.dest), before);

    // Our own AES archive with a flipped byte in an entry's data.
    f.put("BIG.DBF", noise(20000, 3));
    ASSERT_TRUE(zipFiles(f.archive, f.data + "BIG.DBF", " -sQMV"));
    std::string bytes = slurp(f.archive);
    bytes[bytes.find("BIG.DBF") + 10000] ^= 0x55;
    kb::test::spit(f.archive, bytes);
    ZipClass damaged(nullptr, f.archive);
    damaged.destPath(f.dest);
    damaged.options(" -sQMV");
    EXPECT_FALSE(damaged.unzip());
    EXPECT_FALSE(damaged.refusedSoundArchive());
    EXPECT_NE(damaged.lastError().find("Der Eintrag BIG.DBF"), std::string::npos)
        << damaged.lastError();
}

// An entry is never read past the size it claims, and one that ends short of it is damaged:
// either fails the unpacking with nothing written, whether its target is written or kept.
TEST(ZipClass, AnEntryThatIsNotTheSizeItClaimsIsRefused) {
    TempDir root;
    const std::string dest = root.folder() + "Ziel/";
    fs::create_directories(dest);
    kb::test::spit(dest + "KEPT.DBF", "kept");
    const auto before = snapshot(dest);
    const std::string archive = root.folder() + "sizes.zip";
    for (const uint32_t claimed : {1000u, 10u, 999u, 1001u, 5000u}) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(std::to_string(claimed) + (overwrite ? " overwrite" : " keep"));
            ASSERT_TRUE(writeArchive(archive, {{"GOOD.DBF", std::string(1000, 'g')},
                                               {"KEPT.DBF", std::string(1000, 'k')}}));
            kb::test::setZipClaimedSizes(archive, claimed);
            ZipClass z(nullptr, archive);
            z.destPath(dest);
            z.overwrite(overwrite);
            EXPECT_EQ(z.unzip(), claimed == 1000u) << z.lastError();
            if (claimed != 1000u) {
                EXPECT_NE(z.lastError().find("Der Eintrag GOOD.DBF"), std::string::npos)
                    << z.lastError();
                EXPECT_EQ(snapshot(dest), before);
            }
            fs::remove(dest + "GOOD.DBF");
            kb::test::spit(dest + "KEPT.DBF", "kept");
        }
    }
    // No destination at all.
    ZipClass z(nullptr, archive);
    EXPECT_FALSE(z.unzip());
    EXPECT_EQ(z.lastError(), "Kein Zielordner zum Entpacken angegeben.");
}

// The wait box names each entry as it is unpacked, with its place in the count.
TEST(ZipClass, UnpackingShowsItsProgress) {
    kb::test::ScopedRecordingServices rec;
    DataFolder f;
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF " + f.data + "*.FPT"));
    ASSERT_TRUE(unzipFiles(f.archive, f.dest, "*.*"));
    ASSERT_FALSE(rec->waitTexts.empty());
    EXPECT_EQ(rec->waitTexts[0].rfind("Entpacken: ", 0), 0u) << rec->waitTexts[0];
    EXPECT_NE(rec->waitTexts[0].find("(1 von 3)"), std::string::npos) << rec->waitTexts[0];
}

// Packing opens every file once, before the archive is written, and packs what it opened: a
// link at a named file or among a pattern's files is refused (never followed), and a file that
// another hand replaces or removes while the archive is written (from the progress events)
// still goes in as it was opened.
class ReplacingServices : public kb::test::RecordingServices {
  public:
    std::function<void()> atFirstEvents;
    void processEvents() override {
        if (atFirstEvents) std::exchange(atFirstEvents, {})();
    }
};

TEST(ZipClass, PackingTakesTheFilesAsOpenedAndFollowsNoLink) {
    DataFolder f;
    const std::string secret = f.dir.folder() + "secret.txt";
    kb::test::spit(secret, "Passwort des Chefs");
    auto services = std::make_shared<ReplacingServices>();
    const auto previous = core::installServices(services);
    // One file replaced by a link, another one gone.
    services->atFirstEvents = [&] {
        fs::remove(f.data + "ALLGEF.DBF");
        fs::create_symlink(secret, f.data + "ALLGEF.DBF");
        fs::remove(f.data + "Pos.dbf");
    };
    const std::string original = slurp(f.data + "ALLGEF.DBF"), pos = slurp(f.data + "Pos.dbf");
    ASSERT_TRUE(zipFiles(f.archive, "\"" + f.data + "ALLGEF.DBF\" \"" + f.data + "Pos.dbf\""));
    core::installServices(previous);
    ASSERT_FALSE(services->atFirstEvents) << "no events while the archive was written";
    ASSERT_TRUE(unzipFiles(f.archive, f.dest, "*.*"));
    EXPECT_EQ(slurp(f.dest + "ALLGEF.DBF"), original);
    EXPECT_EQ(slurp(f.dest + "Pos.dbf"), pos);

    // The link now standing at the name, named and matched by a pattern.
    for (const std::string& include : {f.data + "ALLGEF.DBF", f.data + "*.DBF"}) {
        SCOPED_TRACE(include);
        ZipClass z(nullptr, f.dir.folder() + "new.zip");
        z.include(include);
        EXPECT_FALSE(z.zip());
        EXPECT_NE(z.lastError().find("ALLGEF.DBF"), std::string::npos) << z.lastError();
        EXPECT_FALSE(fs::exists(f.dir.folder() + "new.zip"));
    }
}

TEST(ZipClass, AFailedZipKeepsTheOldArchive) {
    DataFolder f;
    ASSERT_TRUE(zipFiles(f.archive, f.data + "*.DBF"));
    const std::string old = slurp(f.archive);
    const auto unchanged = [&] { return slurp(f.archive) == old; };

    // A named file that is missing, and nothing to pack at all.
    EXPECT_FALSE(zipFiles(f.archive, f.data + "POS.DBF " + f.data + "GONE.DBF"));
    EXPECT_FALSE(zipFiles(f.archive, f.data + "*.none"));
    EXPECT_TRUE(unchanged());

    for (int i = 0; i < 5; ++i) f.put("T" + std::to_string(i) + ".DBF", noise(300000, i));

    // A full disk: no write may make a file larger than 64 KB.
    EXPECT_FALSE(
        runWithFileSizeLimit(65536, [&] { return zipFiles(f.archive, f.data + "T*.DBF"); }));
    EXPECT_TRUE(unchanged());

    // A read-only folder and an unreadable file (for a user without root's rights).
    fs::permissions(f.dir.path(), fs::perms::all);
    fs::permissions(f.data, fs::perms::all);
    fs::permissions(f.archive,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    f.put("SECRET.DBF", "unreadable");
    fs::permissions(f.data + "SECRET.DBF", fs::perms::none);
    EXPECT_FALSE(runUnprivileged([&] { return zipFiles(f.archive, f.data + "*.DBF"); }));
    EXPECT_TRUE(unchanged());
    fs::remove(f.data + "SECRET.DBF");
    fs::permissions(f.dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    EXPECT_FALSE(runUnprivileged([&] { return zipFiles(f.archive, f.data + "Pos.dbf"); }));
    fs::permissions(f.dir.path(), fs::perms::owner_all);
    EXPECT_TRUE(unchanged());

    // A successful ZIP replaces the archive: only the new entries are in it.
    ASSERT_TRUE(zipFiles(f.archive, f.data + "README"));
    EXPECT_EQ(names(archiveEntries(f.archive)), std::vector<std::string>{"README"});
}

TEST(ZipClass, RemovableFlagOfTheKernel) {
    TempDir sys;
    // The layout of /sys: dev/block/MAJ:MIN links to the disk or to a partition inside it.
    fs::create_directories(sys.path() / "block/sdb/sdb1");
    fs::create_directories(sys.path() / "block/sda/sda1");
    fs::create_directories(sys.path() / "dev/block");
    kb::test::spit(sys.path() / "block/sdb/removable", "1\n");
    kb::test::spit(sys.path() / "block/sda/removable", "0\n");
    fs::create_symlink("../../block/sdb", sys.path() / "dev/block/8:16");
    fs::create_symlink("../../block/sdb/sdb1", sys.path() / "dev/block/8:17");
    fs::create_symlink("../../block/sda/sda1", sys.path() / "dev/block/8:1");
    EXPECT_TRUE(deviceIsRemovable(8, 16, sys.str()));
    EXPECT_TRUE(deviceIsRemovable(8, 17, sys.str()));
    EXPECT_FALSE(deviceIsRemovable(8, 1, sys.str()));
    EXPECT_FALSE(deviceIsRemovable(0, 42, sys.str()));  // no block device (tmpfs, overlay)

    ZipClass z(nullptr, "x.zip");
    EXPECT_FALSE(z.removableDisk("/proc/self"));
    EXPECT_FALSE(z.removableDisk(sys.folder() + "no/such/folder/"));
}
