#pragma once
// The private-profile functions: settings in INI files with the rules of the Windows profile
// functions.
//
// - Section and key names compare case-insensitively (ANSI case mapping). The first section of
//   a name and the first key of a name win on read; a section that appears twice is read as one.
// - A value read is trimmed of blanks and tabs around "=" and at its end, and one pair of
//   enclosing double or single quotes is removed; at most 8191 characters come back. The
//   default stands for a missing key and loses its trailing blanks, as on Windows.
// - The file is CP1252 with CR LF on disk, UTF-8 in memory. Lines ended by LF alone, lines
//   without "=", comments (";") and lines before the first section are read over and kept.
// - A read sees the file as it is: the parsed lines of a few files are kept by the file's
//   identity, size and times (a state younger than two seconds is never kept), so another
//   workstation's write is seen by the next read and a run of lookups parses a file once.
// - A file longer than kTextFileMax (FileOps.h) reads as empty, with a debug line naming it; a
//   write to it fails and leaves it as it is. The file is opened as openForReading does: a
//   link at its name or a FIFO reads as a missing file.
// - Every write is one read-modify-write under an advisory lock and replaces the file
//   atomically (a temporary file in the same folder renamed over it), so that readers see the
//   old or the new file and writers on other processes or workstations lose nothing. The lock
//   is an open-file-description lock (F_OFD_SETLK) on a companion file "<name>.lck" beside the
//   INI: the INI itself is replaced by every write, so a lock on it would not stay on the file
//   that the next writer opens. The companion file stays in place (removing it would race).
// - A missing file reads as missing keys; the first write creates it. A write that cannot be
//   done (missing folder, no rights, full disk) returns false and leaves the file unchanged.
// - A damaged file (NUL bytes, binary content, very long lines, no final line end) is read as
//   far as it makes sense and never crashes.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb::os {

// The most characters a value read gives (the 8192-byte buffer of the Windows functions).
inline constexpr size_t kProfileValueMax = 8191;

std::string getProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view defaultValue = {});
// The number at the start of the value ("12abc" -> 12, "abc" -> 0, "-5" -> -5); the default
// when the key is missing.
std::int64_t getProfileInt(const std::string& file, std::string_view section, std::string_view key,
                           std::int64_t defaultValue = 0);
// Writes the value unchanged (a line end inside it becomes a blank, so that a value cannot add
// lines of its own). Creates file, section and key as needed.
[[nodiscard]] bool writeProfileString(const std::string& file, std::string_view section,
                                      std::string_view key, std::string_view value);
// Writes several keys of one section in one rewrite of the file, each as writeProfileString
// would; nothing is written when a name is invalid.
[[nodiscard]] bool writeProfileStrings(
    const std::string& file, std::string_view section,
    const std::vector<std::pair<std::string, std::string>>& entries);
// Removes every line of the key in the section; true also when there was nothing to remove.
[[nodiscard]] bool deleteKey(const std::string& file, std::string_view section,
                             std::string_view key);
// Removes the section (every occurrence) with all its lines.
[[nodiscard]] bool deleteSection(const std::string& file, std::string_view section);
// Key names of the section in file order (each name once, the first spelling).
std::vector<std::string> listKeys(const std::string& file, std::string_view section);
// Section names in file order (each name once, the first spelling).
std::vector<std::string> listSections(const std::string& file);
// The keys of the section in listKeys' order, each with the value getProfileString gives it (the
// first occurrence, trimmed and bounded), from one read of the file: the cost of a section grows
// with its lines, not with their square.
std::vector<std::pair<std::string, std::string>> getProfileSection(const std::string& file,
                                                                   std::string_view section);
// The same with the values untrimmed, as getProfileStringRaw gives them.
std::vector<std::pair<std::string, std::string>> getProfileSectionRaw(const std::string& file,
                                                                      std::string_view section);
// How often a settings file has been read from disk and parsed in this process; for the tests
// and benchmarks that show a run of reads parsing a file once.
std::uint64_t profileParseCount();

// The number at the start of a text as getProfileInt reads it.
std::int64_t leadingNumber(std::string_view text);

// The stand-in for WIN.INI: "win.ini" in the per-user configuration folder (windowsPath()).
std::string winIniFileName();
// WIN.INI reads give the value exactly as it follows "=" (no trimming, no quote removal) and
// the default unchanged; the other functions are those above on winIniFileName().
std::string getWinProfileString(std::string_view section, std::string_view key,
                                std::string_view defaultValue = {});
std::int64_t getWinProfileInt(std::string_view section, std::string_view key,
                              std::int64_t defaultValue = 0);
[[nodiscard]] bool writeWinProfileString(std::string_view section, std::string_view key,
                                         std::string_view value);
std::vector<std::string> listWinKeys(std::string_view section);
std::vector<std::pair<std::string, std::string>> getWinProfileSection(std::string_view section);

// The untrimmed read on any file (what getWinProfileString does on WIN.INI).
std::string getProfileStringRaw(const std::string& file, std::string_view section,
                                std::string_view key, std::string_view defaultValue = {});

}  // namespace kb::os
