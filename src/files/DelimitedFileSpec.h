#pragma once
// Comma-separated text files as the list exports write them: a header line of captions as
// they stand (unquoted), then one line per record, CP1252 on disk, CR LF line ends, no
// byte-order mark and no trailer.
//
// A value's text:
// - number: its text with the decimals it carries, blanks trimmed, unquoted; with
//   NumberText::Runtime (the list exports) the runtime's decimal separator, and a text that
//   then holds the delimiter (the decimal comma) is quoted, so the line keeps its column count;
//   with NumberText::Point (the data selection's export) always "." and never quoted;
// - date: in the runtime's date format, unquoted; the empty date as that format with blanks;
// - logical: T or F;
// - text (character and memo fields): trailing blanks removed, every CR LF pair deleted, every
//   double quote made an apostrophe, the result in double quotes;
// - NIL: nothing.
//
// Every write is checked: after a failed write the file takes no more lines, and close()
// answers false, so a full disk never passes for a finished export. The lines go to a fresh
// file beside the name that close() renames over it (os::ReplacingFile): a link at the name is
// replaced, never written through, and a failed export leaves what stood there.

#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/os/FileOps.h"

namespace kb::files {

enum class NumberText { Runtime, Point };

class DelimitedFileSpec {
  public:
    explicit DelimitedFileSpec(std::string fullPath, char delimiter = ',',
                               NumberText numbers = NumberText::Runtime);
    ~DelimitedFileSpec();
    DelimitedFileSpec(const DelimitedFileSpec&) = delete;
    DelimitedFileSpec& operator=(const DelimitedFileSpec&) = delete;

    // Creates the file anew (an existing one is replaced); false when it cannot be created.
    bool create();
    // The captions, unquoted and unchanged.
    [[nodiscard]] bool writeHeader(const std::vector<std::string>& captions);
    [[nodiscard]] bool writeRecord(const std::vector<core::Value>& values);
    // Writes what is buffered and closes; false when any write since create() or the close
    // failed.
    bool close();
    bool failed() const { return failed_; }
    const std::string& fullPath() const { return fullPath_; }

    // One value's text by the rules above (UTF-8).
    static std::string valueText(const core::Value& value, char delimiter = ',',
                                 NumberText numbers = NumberText::Runtime);

  private:
    bool put(const std::string& utf8Line);
    bool flush();

    std::string fullPath_;
    char delimiter_;
    NumberText numbers_;
    os::ReplacingFile file_;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace kb::files
