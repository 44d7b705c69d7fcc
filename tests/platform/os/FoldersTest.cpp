/*
 * Checks the folder, temp file, locale, disk and name lookup helpers against real files and real
 * environment variables. Most tests create a TempDir, point variables such as HOME, TEMP or
 * XDG_CONFIG_HOME into it with ScopedEnv, and compare the answers with paths below it. Those
 * settings are shared by the whole process and last until their scope ends, which is why several
 * tests use inner blocks. The expected strings spell out trailing separators, because the helpers
 * differ in whether they return one. One test starts this program again through Process and takes
 * the child's exit code as its result.
 */
#include "platform/os/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "OsTestSupport.h"
#include "platform/os/Process.h"
#include "support/RecordingServices.h"

namespace kb::os {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// Uses lstat so that a link is reported as a link and not as its target. If the call fails, the
// failure is recorded and the zeroed struct gives mode 0, so the callers' permission checks fail
// too.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(ProgramFile, PathNameAndFolderAgree) {
    const std::string exe = exeFileName();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    const std::string folder = programPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The first folder.size() characters of the executable's path must be the folder itself,
    // separator included.
    EXPECT_EQ(exe.compare(0, folder.size(), folder), 0);
    // This is the name of the test binary, so renaming the build target means changing it here.
    EXPECT_EQ(programFileName(), "kb_test_platform_os");
    EXPECT_EQ(pathFromFileName(exe) + "/", folder)
        << "the folder of a file has no trailing separator";
    EXPECT_FALSE(isStartedFromIde());
}

TEST(ProgramFile, DebugProgramPaths) {
    // Only the ending of the path counts, in upper or lower case. A bare ".DBG" passes, but "DBG"
    // without the dot does not, nor does the ending on a folder in the middle of the path.
    const std::pair<const char*, bool> cases[] = {
        {"/opt/kb/Kerbato2.DBG", true},
        {"Kerbato2.dbg", true},
        {"./k.Dbg", true},
        {".DBG", true},
        {"/opt/kb/Kerbato2", false},
        {"Kerbato2.DBGX", false},
        {"DBG", false},
        {"/opt/kb.DBG/Kerbato2", false},
        {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(isDebugProgramPath(path), expected) << path;
}

// The test program started again through a link named "*.DBG" counts as the debug build; the
// child run of this test only reports what it sees.
TEST(ProgramFile, StartedThroughADbgLink) {
    // The child run takes this branch. Its return is needed, because otherwise each child would
    // start another one.
    if (std::getenv("KB_EXPECT_DBG_START")) {
        EXPECT_TRUE(isStartedFromIde());
        return;
    }
    EXPECT_FALSE(isStartedFromIde());
    TempDir dir;
    const std::string link = dir / "kerbato2.dbg";
    fs::create_symlink(exeFileName(), link);
    // Has to be set before start(), so that the child finds the marker in its environment.
    ScopedEnv marker("KB_EXPECT_DBG_START", "1");
    Process child;
    // The filter limits the child to this one test. The link's name, not the file it points to, is
    // what makes the child count as the debug build.
    ASSERT_TRUE(child.start(link, {"--gtest_filter=ProgramFile.StartedThroughADbgLink"}));
    ASSERT_TRUE(child.waitUntilFinished({}, std::chrono::seconds(60)));
    // A gtest program exits with 0 only if its checks passed, so this carries the child's
    // EXPECT_TRUE over to the parent.
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(ProgramFile, PathFromFileName) {
    EXPECT_EQ(pathFromFileName("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(pathFromFileName("a/b/"), "a/b");
    EXPECT_EQ(pathFromFileName("c.txt"), "");
    EXPECT_EQ(pathFromFileName(""), "");
    // A file in the root folder gives the same empty answer as a bare file name, so callers cannot
    // tell the two apart.
    EXPECT_EQ(pathFromFileName("/c.txt"), "");
}

TEST(ConfigFolder, FromXdgConfigHomeOrHomeAndCreated) {
    TempDir dir;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", dir / "cfg");
        EXPECT_EQ(windowsPath(), dir / "cfg/Kerbato2/");
        // Nothing in this test creates the folder, and "cfg" was missing too, so the call above
        // must have made both levels.
        EXPECT_TRUE(fs::is_directory(dir / "cfg/Kerbato2"));
        EXPECT_EQ(modeOf(dir / "cfg/Kerbato2") & 0777, 0700u);
        EXPECT_EQ(localSettingsPath(), windowsPath());
        EXPECT_EQ(appIniFileName("Kerbato2.INI"), dir / "cfg/Kerbato2/Kerbato2.INI");
        EXPECT_FALSE(fs::exists(dir / "cfg/Kerbato2/Kerbato2.INI"))
            << "the INI is not created here";
    }
    // With XDG_CONFIG_HOME gone, the folder moves to .config below HOME, and again the missing
    // levels are created.
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", dir / "home");
    EXPECT_EQ(windowsPath(), dir / "home/.config/Kerbato2/");
    EXPECT_TRUE(fs::is_directory(dir / "home/.config/Kerbato2"));
}

TEST(TempFolderTest, TempThenTmpdirThenTmpWithOneSeparator) {
    {
        // TEMP wins over TMPDIR, and its two trailing separators shrink to one.
        ScopedEnv temp("TEMP", "/x/y//");
        ScopedEnv tmpdir("TMPDIR", "/other");
        EXPECT_EQ(tempDirectory(), "/x/y/");
    }
    {
        // An empty TEMP counts as not set, so TMPDIR is used and gets the missing separator.
        ScopedEnv temp("TEMP", "");
        ScopedEnv tmpdir("TMPDIR", "/t");
        EXPECT_EQ(tempDirectory(), "/t/");
    }
    ScopedEnv temp("TEMP", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(tempDirectory(), "/tmp/");
}

TEST(TempFolderTest, PrivateFolderIsMadeWithMode0700) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.str());
    // The name carries the effective user id, so users sharing a temp folder get separate ones: id
    // 1000 gives "kerbato2-1000/".
    const std::string expected = dir / ("kerbato2-" + std::to_string(::geteuid()) + "/");
    EXPECT_EQ(privateTempDirectory(), expected);
    EXPECT_TRUE(S_ISDIR(modeOf(expected)));
    EXPECT_EQ(modeOf(expected) & 0777, 0700u);
    ::chmod(expected.c_str(), 0755);
    // The folder now exists with mode 0755. A second call must accept it and also set the mode
    // back to 0700.
    EXPECT_EQ(privateTempDirectory(), expected) << "our own folder is narrowed again";
    EXPECT_EQ(modeOf(expected) & 0777, 0700u);
}

TEST(TempFolderTest, ALinkInPlaceOfThePrivateFolderIsNeverFollowed) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.str());
    // The target is a real folder with the same owner and mode 0700, so being reached through a
    // link is all that sets it apart.
    const std::string planted = dir / "planted";
    fs::create_directory(planted);
    ::chmod(planted.c_str(), 0700);
    const std::string name = dir / ("kerbato2-" + std::to_string(::geteuid()));
    fs::create_directory_symlink(planted, name);
    const std::string got = privateTempDirectory();
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got, name + "/");
    // The final separator is cut off first, because lstat resolves a link when the path ends in a
    // slash and would then never report one.
    EXPECT_FALSE(S_ISLNK(modeOf(got.substr(0, got.size() - 1))));
    EXPECT_EQ(modeOf(got) & 0777, 0700u);
    EXPECT_EQ(privateTempDirectory(), got) << "the replacement is kept for the run";
    // Temp files must go to the replacement folder as well, not to the usual name.
    const std::string file = createTempFile(".TMP");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.compare(0, got.size(), got), 0);
    EXPECT_TRUE(fs::is_empty(planted)) << "nothing was written through the link";
}

TEST(TempFolderTest, TempFilesAreUniqueNewAndPrivate) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.str());
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // Odd rounds pass the extension with its dot and even rounds without, so "htm" has to come
        // out as ".htm".
        const std::string f = createTempFile(i % 2 ? ".TMP" : "htm");
        ASSERT_FALSE(f.empty());
        // insert() reports false in second when the name is already in the set, which catches a
        // repeated name.
        EXPECT_TRUE(names.insert(f).second) << f;
        EXPECT_EQ(f.substr(f.size() - 4), i % 2 ? ".TMP" : ".htm");
        // file_size throws for a missing file, so this also shows that the file was really created
        // and not just named.
        EXPECT_EQ(fs::file_size(f), 0u);
        EXPECT_EQ(modeOf(f) & 0777, 0600u);
        EXPECT_EQ(pathFromFileName(f) + "/", privateTempDirectory());
    }
}

TEST(DocumentFolder, XdgDocumentsThenDocumentsThenHome) {
    TempDir dir;
    ScopedEnv home("HOME", dir / "home");
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    // No user-dirs.dirs and no Documents folder exist yet, so the first answer is the home folder
    // itself.
    fs::create_directories(dir / "home/.config");
    EXPECT_EQ(documentPath(), dir / "home/");
    fs::create_directory(dir / "home/Documents");
    EXPECT_EQ(documentPath(), dir / "home/Documents/");
    fs::create_directory(dir / "home/Dokumente");
    // The entry wins although Documents exists as well. The desktop line ahead of it shows that
    // the entry is chosen by its key, and $HOME in the value must be expanded.
    test::spit(dir / "home/.config/user-dirs.dirs",
               "# written by "
               "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/"
               "Dokumente\"\n");
    EXPECT_EQ(documentPath(), dir / "home/Dokumente/");
}

TEST(SystemFacts, FixedAnswers) {
    EXPECT_EQ(
        registryString(RegistryRoot::CurrentUser,
                       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                       "Personal"),
        "");
    EXPECT_EQ(platformId(), 2);
    EXPECT_FALSE(isWin9x());
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check.
    EXPECT_EQ(osVersionText().rfind("Linux ", 0), 0u) << osVersionText();
}

TEST(SystemFacts, LastOsErrorText) {
    EXPECT_EQ(lastOsErrorText(0), "");
    // The number in brackets is the error code as eight hexadecimal digits: EACCES is 13 and
    // appears as 0000000D.
    EXPECT_EQ(lastOsErrorText(ENOENT), "Die Datei oder der Ordner ist nicht vorhanden. (00000002)");
    EXPECT_EQ(lastOsErrorText(EACCES), "Keine Berechtigung. (0000000D)");
    // Without an argument the function reads errno, so errno is set directly before the call.
    errno = ENOSPC;
    EXPECT_EQ(lastOsErrorText(), "Auf dem Laufwerk ist kein Platz mehr frei. (0000001C)");
}

TEST(SystemFacts, LanguageByLanguageAndCountry) {
    // Anything after "." or "@" is ignored. A language alone can be enough, as with "de", but a
    // country that is not known for it gives "Unknown", as with "de_AT".
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "German"},
        {"de", "German"},
        {"it_IT@euro", "Italian"},
        {"it_CH.UTF-8", "Unknown"},
        {"de_AT", "Unknown"},
        {"en_US.UTF-8", "English (US)"},
        {"en_GB", "English (Britain)"},
        {"en_ZA", "English (South Africa)"},
        {"pt_BR", "Portuguese (Brazil)"},
        {"pt_PT", "Portuguese (Portugal)"},
        {"es_MX", "Spanish (Mexico)"},
        {"zh_TW", "Chinese (Taiwan)"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(languageNameOfLocale(locale), name) << locale;
    {
        ScopedEnv all("LC_ALL", "it_IT.UTF-8");
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(systemLanguage(), "Italian");
    }
    // LC_ALL and LC_MESSAGES are both removed, because a value from the tester's own environment
    // could otherwise take precedence over LANG.
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv msg("LC_MESSAGES", std::nullopt);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(systemLanguage(), "German");
}

TEST(SystemFacts, CurrentUserIsTheLoginNameWithoutBoxes) {
    kb::test::ScopedRecordingServices rec;
    const struct passwd* pw = ::getpwuid(::geteuid());
    const std::string user = currentUser(true);
    // A user id can lack a passwd entry, for instance in a container. Then only the check for a
    // non-empty name remains.
    if (pw) {
        EXPECT_EQ(user, pw->pw_name);
    }
    EXPECT_FALSE(user.empty());
    EXPECT_TRUE(rec->boxes.empty());
}

TEST(Disk, DriveSpaceAndMountPoint) {
    TempDir dir;
    EXPECT_TRUE(isDrive(dir.str()));
    // A path that does not exist still counts, and so does an empty one.
    EXPECT_TRUE(isDrive(dir / "missing/deeper"));
    EXPECT_TRUE(isDrive(""));
    EXPECT_GT(freeDiskSpace(dir.str()), 0);
    EXPECT_EQ(freeDiskSpace(dir / "missing/deeper") > 0, true)
        << "the nearest existing parent counts";
    const std::string mount = mountPointOf(dir.str());
    ASSERT_FALSE(mount.empty());
    // Links in the temp path are resolved first, since the mount point is a prefix of the real
    // path and need not be one of the linked path.
    const std::string real = fs::canonical(dir.str()).string();
    EXPECT_EQ(real.compare(0, mount.size(), mount), 0) << mount << " " << real;
    EXPECT_EQ(mountPointOf("/"), "/");
}

TEST(CaseInsensitiveLookup, FindsTheExistingSpelling) {
    TempDir dir;
    fs::create_directories(dir / "DBF/Import");
    test::spit(dir / "DBF/TABLES.DBF", "");
    test::spit(dir / "DBF/Import/IndexT.dbf", "");
    test::spit(dir / "Kerbato2.INI", "");
    const std::string base = dir.str();
    EXPECT_EQ(findFileCaseInsensitive(base + "/DBF/", "Tables.DBF"), base + "/DBF/TABLES.DBF");
    EXPECT_EQ(findFileCaseInsensitive(base + "/DBF", "TABLES.DBF"), base + "/DBF/TABLES.DBF");
    // Folder parts are matched without regard to case too, and the answer has the spelling found
    // on disk.
    EXPECT_EQ(findFileCaseInsensitive(base + "/dbf/", "tables.dbf"), base + "/DBF/TABLES.DBF");
    EXPECT_EQ(findFileCaseInsensitive(base, "dbf/import/INDEXT.DBF"),
              base + "/DBF/Import/IndexT.dbf");
    // With an empty folder, the name may be a complete absolute path.
    EXPECT_EQ(findFileCaseInsensitive("", base + "/kerbato2.ini"), base + "/Kerbato2.INI");
    // A folder can be looked up as well, and a trailing separator in the request is kept in the
    // answer.
    EXPECT_EQ(findFileCaseInsensitive(base + "/DBF/", "import/"), base + "/DBF/Import/");
    EXPECT_EQ(findFileCaseInsensitive(base + "/DBF/", "Missing.DBF"), "");
    EXPECT_EQ(findFileCaseInsensitive(base + "/nofolder/", "Tables.DBF"), "");
}

}  // namespace
}  // namespace kb::os

namespace kb::os {
namespace {
TEST(SpecialFolders, ApplicationDataAndDocuments) {
    test::TempDir dir;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir / "cfg");
    // Unlike windowsPath() and documentPath(), this function returns folders without the trailing
    // separator.
    EXPECT_EQ(getSpecialFolder(26), dir / "cfg/Kerbato2");
    EXPECT_EQ(getSpecialFolder(5), documentPath().substr(0, documentPath().size() - 1));
    EXPECT_EQ(getSpecialFolder(36), "");
    EXPECT_EQ(getLongName(dir.folder()), dir.str());
    // A path that does not exist comes back unchanged, separator included.
    EXPECT_EQ(getLongName("/no/such/path/"), "/no/such/path/");
}
}  // namespace
}  // namespace kb::os
