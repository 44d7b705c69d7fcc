#pragma once
// Checking a table of the data folder against the data dictionary, and the helpers that the
// check and the reorganisation (ServerInfo) share: creating a table from the dictionary,
// copying records field by field by name, free aliases, and erase and rename with retries.
//
// Paths: the data folder ends with a separator. A table named in any letter case finds its
// files whatever the case of their names on disk (resolvePath); new files get the spelling
// the program gives them.
//
// The adaptation puts its new files in place through the journalled swap of SwapJournal.h,
// which the reorganisation uses too: a failure renames the files back, so that the old table
// stands complete in its place again, and an interrupted swap is completed or undone at the next
// start. Old files are erased only after every new file stands in place. The check holds the
// folder lock (DataFolderLock) while it looks at, creates or adapts the table.
//
// File system access of erase, rename and the pause between attempts goes through
// fileOperations(), a replaceable set of functions, so that tests can make a chosen rename
// fail and can run the retries without waiting.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "platform/core/Written.h"
#include "platform/dbserver/DbServer.h"

namespace kb::data {

// The outcome of dbfCheck: the table is present and equal to the dictionary (Ok), it was
// created or adapted (Update), or opening, creating or adapting it failed (Error, after the
// message was shown).
enum class CheckResult { Ok, Update, Error };
// "OK", "UPDATE", "ERROR": the result as the symbol that callers by name receive.
core::Symbol checkResultSymbol(CheckResult r);

// One attempt at each file operation, and the pause between attempts.
struct FileOperations {
    std::function<core::Written(const std::string&)> erase;
    std::function<core::Written(const std::string& from, const std::string& to)> rename;
    std::function<void(std::chrono::milliseconds)> pause;
};
// The operations in force (the real file system and a sleep unless replaced).
FileOperations& fileOperations();
// The real ones.
FileOperations systemFileOperations();
// Replaces the operations for the life of the scope.
class ScopedFileOperations {
  public:
    explicit ScopedFileOperations(FileOperations ops);
    ~ScopedFileOperations();
    ScopedFileOperations(const ScopedFileOperations&) = delete;
    ScopedFileOperations& operator=(const ScopedFileOperations&) = delete;

  private:
    FileOperations previous_;
};

// The path as written when that file exists, else the existing file whose name differs only
// in letter case, else the path as written.
std::string resolvePath(const std::string& path);
bool fileThere(const std::string& path);

// Erases the file: true at once when it does not exist; up to `attempts` tries (0 counts as
// 1) with a pause of `pauseMs` after every failed one, the last included.
bool fEraseSafe(const std::string& file, int attempts, int pauseMs);
// Renames the file (an existing target is never replaced): up to `attempts` tries with a
// pause after every failed one.
bool fRenameSafe(const std::string& from, const std::string& to, int attempts, int pauseMs);

// A work-area alias that no open work area uses: the name itself, else its first six
// characters (trimmed), "_" and the smallest number from 1 that is free.
std::string getFreeAlias(const std::string& name);

// The {name, type, length, decimals} rows of the table in "TABLES.DBF", in dictionary order;
// an empty array when the dictionary has none.
core::Value dictDbStruct(const std::string& table);
// Same count, and position by position the same name (trailing blanks ignored, case
// respected), type letter, length and decimals.
bool structCompare(const core::Value& a, const core::Value& b);

// Creates the table file from the structure (read from the dictionary rows of `table` when
// the structure is empty; `tables` is the dictionary server to read, null for the shared
// one). An existing file is first moved to its name with "BAK" in place of its last three
// characters; when that is impossible nothing is created. Box 5384 when the dictionary does
// not know the table.
bool dictDbFileCreate(const dbserver::DbServerPtr& tables, const std::string& file,
                      const std::string& table, const core::Value& structure);

// Copies every record the source area shows into the target area, field by field by name,
// with a wait box owned by `owner`. Values whose field changed its type are converted: C, M
// and N through their text, D and C in DTOS form; any other change leaves the target field
// empty. Values that could not be carried over are reported in one box after the copy. False
// when a value, a record or the commit could not be written (the driver raised the failure);
// the caller then erases the target.
bool dbServerCopy(const core::Value& owner, int sourceArea, int targetArea);

// Runs the read (of the dictionary) with every error it raises kept from the handler: "" when it
// raised none, else the description of the first. A read cut short (a lock refused, a page not
// readable) would answer a part of a table's structure as the whole.
std::string readFault(const std::function<void()>& read);
// Box 1655: the dictionary's rows of the table could not be read; nothing was created or adapted.
void reportDictionaryFault(const core::Value& owner, const std::string& table,
                           const std::string& fault);

// Checks the table F + T + ".DBF" against the dictionary structure (the dictionary's when
// `structure` is empty): creates it when missing, adapts it when different.
CheckResult dbfCheck(const core::Value& owner, const std::string& folder, const std::string& table,
                     const core::Value& structure);

// A production index that cannot be read (rdd::DbfTable::indexFault) is set aside as its
// file name + ".damaged" (an older file of that name goes first), and box 1650 names the
// table, the fault and the new name; the table then opens without an index, and the
// reorganisation builds every tag of the dictionary anew. Ok: the index is readable or
// absent; Update: it was set aside; Error: it could not be (the failure was shown).
CheckResult setAsideDamagedIndex(const core::Value& owner, const std::string& dbf,
                                 const std::string& table);
// The name under which setAsideDamagedIndex keeps a damaged index file.
std::string damagedIndexName(const std::string& indexFile);

// Creates an empty table from a structure array; no work area stays open. The driver name is
// that of the platform's one driver.
bool createDbFile(const std::string& file, const core::Value& structure, const std::string& driver);

// The progress call of every tag the reorganisation builds: lets pending window events run.
bool reindexAppExec();

// The messages of failed file operations, shown in an error box owned by `owner`.
void reportEraseFailure(const core::Value& owner, const std::string& file);
void reportRenameFailure(const core::Value& owner, const std::string& from, const std::string& to);

}  // namespace kb::data
