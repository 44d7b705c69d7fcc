#pragma once
// Where the program lives and on what system it runs: the program file and its folder, the
// configuration folder that stands in for the Windows folder, the temporary, documents and
// per-user folders, the per-user INI, the system's language, the login name, disk space and
// mount points, and the lookup of an existing file whatever the case of its name.
//
// Folders end with "/" (the platform separator) except the result of pathFromFileName. All
// functions compute their answer anew on every call and never throw.

#include <cstdint>
#include <string>
#include <string_view>

namespace kb::os {

// Full path of the running program file (from /proc/self/exe).
std::string exeFileName();
// The program file's folder, with trailing separator.
std::string programPath();
// The program file's name without folder, cut in front of its last ".".
std::string programFileName();
// The part of a file name in front of its last separator, without it; "" when there is none.
std::string pathFromFileName(std::string_view fileName);

// The user's home folder: HOME, else the password database's entry, else "/" (no trailing
// separator added).
std::string homeFolder();
// The per-user configuration folder ($XDG_CONFIG_HOME/Kerbato2/, else ~/.config/Kerbato2/),
// created (mode 0700) when missing. It stands in for the Windows folder.
std::string windowsPath();
// TEMP, else TMPDIR, else /tmp, with one trailing separator.
std::string tempDirectory();
// The private per-user folder for temporary files under tempDirectory(): "kerbato2-<uid>/",
// mode 0700, owned by the user. A link, a foreign or a group/world-accessible entry in its
// place is never used: then a fresh private folder ("kerbato2-<uid>-XXXXXX/") is made and used
// for the rest of the run. "" when no private folder can be made.
std::string privateTempDirectory();
// Creates a new empty file with a unique name in privateTempDirectory() that ends with the
// extension (".TMP" or "TMP"), mode 0600; returns its path, "" on failure.
std::string createTempFile(std::string_view extension);
// Creates a new empty folder of this user alone (mode 0700) with a unique name that starts
// with the prefix in privateTempDirectory(); returns it with its trailing separator, "" on
// failure. Whoever made it removes it with removeTree.
std::string createPrivateFolder(std::string_view prefix);

// The folder for per-user files: the configuration folder.
std::string localSettingsPath();
// A special folder by its Windows number, without trailing separator as Windows gives it: 26 and
// 28 (application data) the configuration folder, 5 (documents) the documents folder; "" for
// every other number. With create set a missing folder is made.
std::string getSpecialFolder(int folderNumber, bool create = false);
// Paths have no short forms here: an existing path comes back without its trailing separator,
// any other unchanged.
std::string getLongName(std::string_view path);
// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents when it
// exists, else the home folder; with trailing separator.
std::string documentPath();
// The full path of the per-user INI file of that name (localSettingsPath() + name); the file
// is not created here.
std::string appIniFileName(std::string_view name);

// There is no registry: every value reads as the empty text.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
std::string registryString(RegistryRoot root, std::string_view subKey,
                           std::string_view valueName = {});

// The text of an errno in the program language, from the string table (ids 1780-1798).
std::string osErrorText(int code);
// "" when the code is 0; else osErrorText() of the code followed by " (", the code as eight
// hexadecimal digits and ")". Without an argument: the current errno.
std::string lastOsErrorText();
std::string lastOsErrorText(int code);

// The platform id of the NT family (2), and so never a Windows 9x system.
int platformId();
bool isWin9x();

// The English name of the user's language from LC_ALL, LC_MESSAGES or LANG ("de_DE" ->
// "German", "en_US" -> "English (US)"); "Unknown" for a locale outside the table.
std::string systemLanguage();
// The table lookup on one locale text ("it_IT.UTF-8", "de", ...).
std::string languageNameOfLocale(std::string_view locale);

// The text shown when the user cannot be found.
inline constexpr const char* kUnknownUser = "** Unbekannt **";
// The login name. When it cannot be found: kUnknownUser, and with showError the error box.
std::string currentUser(bool showError = false);

// True when the last four characters of the path, upper-cased, are ".DBG".
bool isDebugProgramPath(std::string_view path);
// The development environment's debug build: the program file was started under a name ending
// in ".DBG" (any case). Both the name it was started by (the first word of its command line, so
// that a link of that name counts) and the program file itself are asked.
bool isStartedFromIde();
// True when the file system of the folder exists: the path or its nearest existing parent.
bool isDrive(std::string_view path);
// Free bytes for the user on the file system of the folder (or its nearest existing parent);
// -1 when it cannot be read.
std::int64_t freeDiskSpace(const std::string& folder);
// The mount point of the file system holding the folder, shown where Windows would name the
// drive ("/", "/home"); "" when the folder has no existing parent.
std::string mountPointOf(const std::string& folder);
// System name, release and machine of the running kernel ("Linux 6.1.0-18-amd64 x86_64").
std::string osVersionText();

// The existing file or folder whose path equals folder + name except for the case of its
// letters: each component is taken as written when it exists, else looked up in its folder
// case-insensitively ("Tables.DBF" finds TABLES.DBF). The folder may be empty (name is then
// the whole path). "" when nothing matches.
std::string findFileCaseInsensitive(std::string_view folder, std::string_view name);

}  // namespace kb::os
