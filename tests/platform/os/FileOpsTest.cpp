#include "platform/os/FileOps.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "OsTestSupport.h"
#include "platform/os/FaultInjection.h"

namespace kb::os {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;
using test::TempDir;

RetryOptions quickRetries(int* calls) {
    RetryOptions r;
    r.delay = std::chrono::milliseconds(1);
    r.betweenAttempts = [calls] { ++*calls; };
    return r;
}

TEST(Retries, TriesUntilSuccessWithPausesOnlyBetween) {
    struct Case {
        int attempts, succeedAt, tries, pauses;
        bool ok;
    };
    const Case cases[] = {
        {3, 1, 1, 0, true},   // at once: no pause
        {3, 3, 3, 2, true},   // on the last try
        {3, 0, 3, 2, false},  // never: no pause after the last try
        {0, 0, 1, 0, false},  // fewer than one attempt still tries once
        {-5, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attempts << " attempts, success at " << c.succeedAt);
        int tries = 0, pauses = 0;
        const RetryOptions r{c.attempts, std::chrono::milliseconds(0), [&] { ++pauses; }};
        EXPECT_EQ(withRetries(r,
                              [&] {
                                  errno = ENOENT;
                                  return ++tries == c.succeedAt;
                              }),
                  c.ok);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(pauses, c.pauses);
    }
    // What runs in the pause may change errno; the tries see and leave the error of the failed
    // try (here only the first one sets it).
    const RetryOptions r{2, std::chrono::milliseconds(0), [] { errno = EINTR; }};
    int calls = 0;
    EXPECT_FALSE(withRetries(r, [&] {
        if (++calls == 1) errno = EBUSY;
        return false;
    }));
    EXPECT_EQ(errno, EBUSY);
}

TEST(EraseRename, MissingFileFailsAfterAllAttempts) {
    TempDir dir;
    int calls = 0;
    EXPECT_FALSE(eraseFile(dir / "missing.dbf", quickRetries(&calls)));
    EXPECT_EQ(calls, 19) << "20 attempts, the callback between them";
    calls = 0;
    EXPECT_FALSE(renameFile(dir / "missing.dbf", dir / "other.dbf", quickRetries(&calls)));
    EXPECT_EQ(calls, 19);
    EXPECT_FALSE(fs::exists(dir / "other.dbf"));
}

TEST(EraseRename, SucceedAtOnceWhenPossible) {
    TempDir dir;
    spit(dir / "a.dbf", "data");
    int calls = 0;
    ASSERT_TRUE(renameFile(dir / "a.dbf", dir / "b.dbf", quickRetries(&calls)));
    EXPECT_EQ(slurp(dir / "b.dbf"), "data");
    EXPECT_FALSE(fs::exists(dir / "a.dbf"));
    ASSERT_TRUE(eraseFile(dir / "b.dbf", quickRetries(&calls)));
    EXPECT_FALSE(fs::exists(dir / "b.dbf"));
    EXPECT_EQ(calls, 0);
}

TEST(EraseRename, RetrySucceedsOnceTheFileAppears) {
    TempDir dir;
    int calls = 0;
    RetryOptions r = quickRetries(&calls);
    r.betweenAttempts = [&] {
        if (++calls == 3) spit(dir / "late.tmp", "x");
    };
    EXPECT_TRUE(eraseFile(dir / "late.tmp", r));
    EXPECT_EQ(calls, 3);
}

TEST(EraseRename, RenameNeverReplacesAnExistingTarget) {
    TempDir dir;
    spit(dir / "new.dbf", "new");
    spit(dir / "old.dbf", "old");
    RetryOptions once;
    once.attempts = 1;
    EXPECT_FALSE(renameFile(dir / "new.dbf", dir / "old.dbf", once));
    EXPECT_EQ(slurp(dir / "new.dbf"), "new");
    EXPECT_EQ(slurp(dir / "old.dbf"), "old");
}

TEST(Copy, ContentModeAndOverwriteRule) {
    TempDir dir;
    spit(dir / "src.txt", std::string(100000, 'a') + "end");
    ::chmod((dir / "src.txt").c_str(), 0640);
    ASSERT_TRUE(copyFile(dir / "src.txt", dir / "dst.txt"));
    EXPECT_EQ(slurp(dir / "dst.txt"), slurp(dir / "src.txt"));
    struct stat st {};
    ::stat((dir / "dst.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    spit(dir / "keep.txt", "keep");
    EXPECT_FALSE(copyFile(dir / "src.txt", dir / "keep.txt", false));
    EXPECT_EQ(slurp(dir / "keep.txt"), "keep");
    ASSERT_TRUE(copyFile(dir / "src.txt", dir / "keep.txt", true));
    EXPECT_EQ(slurp(dir / "keep.txt"), slurp(dir / "src.txt"));
    EXPECT_FALSE(copyFile(dir / "missing.txt", dir / "x.txt"));
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
    EXPECT_FALSE(copyFile(dir / "src.txt", dir / "nofolder/x.txt"));
    EXPECT_FALSE(copyFile(dir.str(), dir / "folder-copy"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.str())) ++entries;
    EXPECT_EQ(entries, 3) << "no temporary copies left behind";
}

TEST(AtomicWrite, ReplacesWholeOrNotAtAll) {
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "f.txt", "one"));
    ASSERT_TRUE(writeFileAtomically(dir / "f.txt", "two"));
    EXPECT_EQ(slurp(dir / "f.txt"), "two");
    EXPECT_FALSE(writeFileAtomically(dir / "missing/f.txt", "x"));
    std::string bytes;
    EXPECT_TRUE(readWholeFile(dir / "f.txt", bytes));
    EXPECT_EQ(bytes, "two");
    EXPECT_FALSE(readWholeFile(dir / "none.txt", bytes));
    EXPECT_FALSE(readWholeFile(dir.str(), bytes));
}

TEST(Folders, ExistMakeSizeTime) {
    TempDir dir;
    EXPECT_TRUE(directoryExists(dir.str()));
    EXPECT_FALSE(fileExists(dir.str()));
    EXPECT_FALSE(makeDirectory(dir / "a/b"));
    EXPECT_TRUE(makeDirectory(dir / "a"));
    EXPECT_TRUE(makeDirectory(dir / "a")) << "an existing folder counts as made";
    EXPECT_TRUE(makeDirectories(dir / "x/y/z/"));
    EXPECT_TRUE(directoryExists(dir / "x/y/z"));
    spit(dir / "x/file", "12345");
    EXPECT_FALSE(makeDirectories(dir / "x/file/sub"));
    EXPECT_TRUE(fileExists(dir / "x/file"));
    EXPECT_FALSE(directoryExists(dir / "x/file"));
    EXPECT_EQ(fileSize(dir / "x/file"), 5);
    EXPECT_EQ(fileSize(dir / "x/none"), -1);
    EXPECT_GT(fileTime(dir / "x/file"), 0);
    EXPECT_EQ(fileTime(dir / "x/none"), static_cast<std::time_t>(-1));
    EXPECT_EQ(withTrailingSeparator("a"), "a/");
    EXPECT_EQ(withTrailingSeparator("a/"), "a/");
}

TEST(Listing, WildcardsIgnoreCase) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*.DBF", "tables.dbf", true},
        {"*.DBF", "TABLES.DBF", true},
        {"*.DBF", "tables.dbfx", false},
        {"*.*", "noext", true},
        {"*", "x.y", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"POS*.DBF", "posarb.DBF", true},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b", "xxaxxbxxc", false},
        {"\xC3\x84*", "\xC3\xA4nderung", true},
        {"", "x", false},
    };
    for (const auto& [pattern, name, expected] : cases)
        EXPECT_EQ(wildcardMatch(pattern, name), expected) << pattern << " " << name;

    TempDir dir;
    spit(dir / "a.dbf", "");
    spit(dir / "B.DBF", "");
    spit(dir / "c.txt", "");
    fs::create_directory(dir / "D.DBF");
    EXPECT_EQ(listFolder(dir.str(), "*.DBF"), (std::vector<std::string>{"B.DBF", "a.dbf"}));
    EXPECT_EQ(listFolder(dir.str(), "*.dbf", true),
              (std::vector<std::string>{"B.DBF", "D.DBF", "a.dbf"}));
    EXPECT_EQ(listFolder(dir.str(), "*.*").size(), 3u);
    EXPECT_TRUE(listFolder(dir / "missing", "*.*").empty());
}

// Emptying a folder never follows a link: a link in the folder's place erases nothing, a link
// inside is removed as a link; subfolders stay, and a missing folder is empty.
TEST(EmptyFolder, RemovesFilesByNameAndNeverFollowsALink) {
    TempDir dir;
    const std::string outside = dir.folder() + "outside/", folder = dir.folder() + "Export/";
    fs::create_directories(outside);
    fs::create_directories(folder + "sub");
    spit(outside + "keep.txt", "keep");
    spit(folder + "a.DBF", "a");
    spit(folder + "sub/inner.txt", "inner");
    fs::create_symlink(outside + "keep.txt", folder + "link.txt");
    fs::create_symlink(outside, folder + "linkdir");
    ASSERT_TRUE(::mkfifo((folder + "fifo").c_str(), 0600) == 0);
    EXPECT_TRUE(emptyFolder(folder));
    EXPECT_EQ(listFolder(folder, "*", true), (std::vector<std::string>{"sub"}));
    EXPECT_EQ(slurp(folder + "sub/inner.txt"), "inner");
    EXPECT_EQ(slurp(outside + "keep.txt"), "keep");

    const std::string link = dir.folder() + "Import";
    fs::create_symlink(outside, link);
    EXPECT_TRUE(isSymbolicLink(link + "/"));
    EXPECT_FALSE(isSymbolicLink(outside));
    EXPECT_FALSE(emptyFolder(link + "/"));
    EXPECT_EQ(slurp(outside + "keep.txt"), "keep");
    EXPECT_TRUE(emptyFolder(dir.folder() + "missing/"));
}

// A FIFO, a device or a folder is refused at once instead of blocking the open, for reading
// and for writing.
TEST(RegularFile, AnythingButARegularFileIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.folder() + "RTERROR.LOG";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(60);  // a blocking open ends the test program instead of the suite's run
    for (int flags : {O_RDONLY, O_RDWR, O_WRONLY | O_APPEND}) {
        EXPECT_EQ(openRegularFile(fifo, flags), -1) << flags;
        EXPECT_EQ(errno, ENXIO) << flags;
    }
    std::string bytes;
    EXPECT_FALSE(readWholeFile(fifo, bytes));
    EXPECT_EQ(openRegularFile("/dev/null", O_RDONLY), -1);
    EXPECT_EQ(openRegularFile(dir.folder(), O_RDONLY), -1);
    EXPECT_EQ(errno, EISDIR);
    ::alarm(0);
    EXPECT_EQ(openErrorText(ENXIO), "not a regular file");
    spit(dir.folder() + "plain", "x");
    const int fd = openRegularFile(dir.folder() + "plain", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again";
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
}

TEST(UniqueFile, NewFileEveryTime) {
    TempDir dir;
    std::string a, b;
    const int fa = openUniqueFile(dir.str(), "kb", "TMP", a);
    const int fb = openUniqueFile(dir.str(), "kb", ".TMP", b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    ::close(fa);
    ::close(fb);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(a.size() - 4), ".TMP");
    EXPECT_EQ(b.substr(b.size() - 4), ".TMP");
    EXPECT_LT(openUniqueFile(dir / "missing", "kb", ".TMP", a), 0);
}

// Whether a folder can keep files, for every reason that it cannot; nothing stays behind.
TEST(FolderWriteError, TellsWhyAFolderCannotKeepFiles) {
    TempDir dir;
    EXPECT_EQ(folderWriteError(dir.folder()), 0);
    EXPECT_EQ(folderWriteError(dir.file("missing") + "/"), ENOENT);
    EXPECT_EQ(folderWriteError(dir.put("plain.txt", "x") + "/sub"), ENOTDIR);
    EXPECT_EQ(folderWriteError(dir.file(std::string(10000, 'n'))), ENAMETOOLONG);
    {
        fault::FailNth full(fault::Call::Write, 1, ENOSPC);
        EXPECT_EQ(folderWriteError(dir.folder()), ENOSPC);
    }
    {
        fault::FailNth sync(fault::Call::Sync, 1, EIO);
        EXPECT_EQ(folderWriteError(dir.folder()), EIO);
    }
    // A file-size limit of the process is no space, not the end of the process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::_exit(folderWriteError(dir.folder()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ENOSPC);
    // Only the file put there by the test is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.folder()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace kb::os

namespace kb::os {
namespace {

// The bound is the caller's: a file over it is refused (EFBIG) without reading or reserving
// what it claims, also a sparse giant; a link is not followed.
TEST(BoundedRead, AFileOverTheBoundIsRefusedAndALinkIsNotFollowed) {
    TempDir dir;
    const std::string path = dir.folder() + "Kerbato2.INI";
    spit(path, "[A]\r\nK=V\r\n");
    std::string bytes;
    EXPECT_TRUE(readWholeFile(path, bytes, 10));
    EXPECT_EQ(bytes, "[A]\r\nK=V\r\n");
    EXPECT_FALSE(readWholeFile(path, bytes, 9));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(bytes.empty());
    const std::string giant = dir.folder() + "giant";
    const int fd = ::open(giant.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::ftruncate(fd, off_t(6) << 30), 0);
    ::close(fd);
    EXPECT_FALSE(readWholeFile(giant, bytes, kTextFileMax));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(bytes.capacity() < 1024, true);
    fs::create_symlink(path, dir.folder() + "link");
    EXPECT_FALSE(readWholeFile(dir.folder() + "link", bytes));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(fileErrorText(dir.folder() + "link", ELOOP),
              dir.folder() + "link: a link, not followed");
    std::string proc;
    EXPECT_TRUE(readWholeFile("/proc/self/cmdline", proc));  // a size of 0 is read to its end
    EXPECT_FALSE(proc.empty());
}

// A tree goes without following a link anywhere: a link at the top (with or without a
// trailing separator) goes as a link, links inside go as links, their targets stay.
TEST(RemoveTree, RemovesEverythingBelowAndNoLinkTarget) {
    TempDir dir;
    const std::string victim = dir.folder() + "victim/";
    fs::create_directories(victim + "sub");
    spit(victim + "DATA.DBF", "keep");
    spit(victim + "sub/x", "keep");
    const std::string tree = dir.folder() + "tree";
    fs::create_directories(tree + "/a/b/c");
    spit(tree + "/a/b/c/f", "x");
    spit(tree + "/top", "x");
    fs::create_directory_symlink(victim, tree + "/a/linkdir");
    fs::create_symlink(victim + "DATA.DBF", tree + "/a/b/linkfile");
    ASSERT_EQ(::mkfifo((tree + "/a/fifo").c_str(), 0600), 0);
    EXPECT_TRUE(removeTree(tree + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    for (const std::string name : {"/top/", "/top"}) {
        fs::create_directory_symlink(victim, dir.folder() + "top");
        EXPECT_TRUE(removeTree(dir.folder() + name.substr(1)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.folder() + "top")));
    }
    EXPECT_EQ(slurp(victim + "DATA.DBF"), "keep");
    EXPECT_EQ(slurp(victim + "sub/x"), "keep");
    EXPECT_TRUE(removeTree(dir.folder() + "missing"));
    spit(dir.folder() + "file", "x");
    EXPECT_TRUE(removeTree(dir.folder() + "file"));
    EXPECT_FALSE(fs::exists(dir.folder() + "file"));
    EXPECT_FALSE(removeTree("/"));
}

// Create or replace: a link, a FIFO or a file at the name is replaced, never written through;
// nothing is in place before commit, and a discarded file leaves the name as it was.
TEST(ReplacingFile, ReplacesWhatStandsAtTheNameOnlyOnCommit) {
    TempDir dir;
    const std::string victim = dir.folder() + "victim";
    spit(victim, "keep");
    const std::string name = dir.folder() + "LISTE.CSV";
    fs::create_symlink(victim, name);
    {
        ReplacingFile file(name);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(writeAll(file.fd(), "new"));
        EXPECT_TRUE(isSymbolicLink(name)) << "nothing is in place before commit";
    }  // discarded
    EXPECT_TRUE(isSymbolicLink(name));
    ReplacingFile file(name);
    ASSERT_TRUE(writeAll(file.fd(), "new"));
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(isSymbolicLink(name));
    EXPECT_EQ(slurp(name), "new");
    EXPECT_EQ(slurp(victim), "keep");
    // A FIFO, a device or a folder is never replaced.
    const std::string fifo = dir.folder() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& special : {fifo, std::string("/dev/full"), dir.folder()}) {
        SCOPED_TRACE(special);
        EXPECT_FALSE(ReplacingFile().open(special));
        EXPECT_EQ(createReplacing(special), -1);
    }
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ::unlink(fifo.c_str());
    // At once: the name holds an empty file of ours from the start.
    const int fd = createReplacing(name);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeAll(fd, "log"));
    ::close(fd);
    EXPECT_EQ(slurp(name), "log");
    EXPECT_EQ(listFolder(dir.folder(), "*.*").size(), 2u) << "no temporary file stays";
}

}  // namespace
}  // namespace kb::os

namespace kb::os {
namespace {

// Every file and folder made on a shared folder takes the folder's group bits, whatever the
// umask, and never becomes writable by others; what existed keeps its bits.
TEST(NewFiles, TakeTheGroupBitsOfTheFolderTheyAreMadeIn) {
    const struct {
        mode_t umask, folder;
        int file, subfolder;
    } cases[] = {
        {022, 02775, 0664, 02775}, {002, 02775, 0664, 02775}, {077, 02770, 0660, 02770},
        {022, 0755, 0644, 0755},   {000, 0777, 0664, 0775},   {002, 0750, 0644, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "umask " << std::oct << c.umask << ", folder " << c.folder);
        TempDir dir;
        const std::string share = dir / "share/";
        ASSERT_EQ(::mkdir(share.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(share.c_str(), c.folder), 0);
        kb::test::ScopedUmask mask(c.umask);
        for (const int flags : {O_CREAT | O_EXCL, O_CREAT | O_TRUNC, O_CREAT | O_APPEND}) {
            const std::string name = share + "T" + std::to_string(flags) + ".DBF";
            const int fd = openRegularFile(name, O_RDWR | O_NOFOLLOW | flags, 0666);
            ASSERT_GE(fd, 0);
            ::close(fd);
            EXPECT_EQ(kb::test::modeOf(name), c.file) << name;
        }
        EXPECT_TRUE(writeFileAtomically(share + "NEW.INI", "[a]\r\n"));
        EXPECT_EQ(kb::test::modeOf(share + "NEW.INI"), c.file);
        const int replaced = createReplacing(share + "RTERROR.LOG");
        ASSERT_GE(replaced, 0);
        ::close(replaced);
        EXPECT_EQ(kb::test::modeOf(share + "RTERROR.LOG"), c.file);
        EXPECT_TRUE(makeDirectories(share + "Export/Sub"));
        EXPECT_EQ(kb::test::modeOf(share + "Export"), c.subfolder);
        EXPECT_EQ(kb::test::modeOf(share + "Export/Sub"), c.subfolder);

        // An existing file is opened as it is, and a private temporary file stays private.
        ASSERT_EQ(::chmod((share + "NEW.INI").c_str(), 0600), 0);
        const int existing = openRegularFile(share + "NEW.INI", O_RDWR | O_CREAT | O_TRUNC, 0666);
        ASSERT_GE(existing, 0);
        ::close(existing);
        EXPECT_EQ(kb::test::modeOf(share + "NEW.INI"), 0600);
        std::string temp;
        const int unique = openUniqueFile(share, "kb", ".tmp", temp, 0600);
        ASSERT_GE(unique, 0);
        ::close(unique);
        EXPECT_EQ(kb::test::modeOf(temp), 0600);
    }
}

// What is made in an opened folder goes into that folder, whatever takes its name later: a link
// put in its place is never followed, and a link at the folder's name is never opened.
TEST(OpenFolder, FilesGoIntoTheFolderOpenedWhateverTakesItsNameLater) {
    TempDir dir, victim;
    const std::string source = dir.put("source.dbf", "Tabelle");
    spit(victim / "B.DBF", "fremd");
    const std::string share = dir / "share";
    ASSERT_EQ(::mkdir(share.c_str(), 02775), 0);
    ASSERT_EQ(::chmod(share.c_str(), 02775), 0);
    kb::test::ScopedUmask mask(022);

    OpenFolder folder;
    ASSERT_TRUE(folder.open(share + "/Export/", true));
    EXPECT_EQ(kb::test::modeOf(share + "/Export"), 02775);
    EXPECT_TRUE(folder.copyIn(source, "A.DBF"));
    EXPECT_EQ(slurp(share + "/Export/A.DBF"), "Tabelle");
    EXPECT_EQ(kb::test::modeOf(share + "/Export/A.DBF"), 0664);

    // The folder moved away and a link to another folder put in its place.
    fs::rename(share + "/Export", share + "/Moved");
    fs::create_directory_symlink(victim.str(), share + "/Export");
    EXPECT_TRUE(folder.copyIn(source, "B.DBF"));
    EXPECT_TRUE(folder.empty());
    EXPECT_EQ(slurp(victim / "B.DBF"), "fremd");
    EXPECT_FALSE(fs::exists(share + "/Moved/A.DBF"));
    EXPECT_FALSE(fs::exists(share + "/Moved/B.DBF"));

    // A link at a file's name is replaced; names that would leave the folder and a source that
    // is no regular file are refused.
    fs::create_symlink(victim / "B.DBF", share + "/Moved/C.DBF");
    EXPECT_TRUE(folder.copyIn(source, "C.DBF"));
    EXPECT_FALSE(fs::is_symlink(share + "/Moved/C.DBF"));
    EXPECT_EQ(slurp(victim / "B.DBF"), "fremd");
    for (const char* bad : {"../x.DBF", "", ".", ".."}) EXPECT_FALSE(folder.copyIn(source, bad));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    EXPECT_FALSE(folder.copyIn(dir / "fifo", "D.DBF"));
    EXPECT_FALSE(fs::exists(share + "/Moved/D.DBF"));

    // A link or a file at the folder's name is not opened, with or without create.
    for (const bool create : {true, false}) {
        OpenFolder link;
        EXPECT_FALSE(link.open(share + "/Export/", create));
        EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;  // the kernel's choice
        spit(share + "/File", "x");
        EXPECT_FALSE(link.open(share + "/File", create));
        EXPECT_EQ(errno, ENOTDIR);
    }
    EXPECT_EQ(os::listFolder(victim.str(), "*"), std::vector<std::string>{"B.DBF"});
}

}  // namespace
}  // namespace kb::os
