#pragma once
// The runtime's memo-line functions: a text formatted into lines of a given width, as MLCOUNT
// and MEMOLINE give them. Hard breaks are CR LF (or a lone LF); a TAB advances to the next
// multiple of the tab size. With wrapping on, a line that is too long breaks after its last
// blank (a blank that falls exactly at the break is dropped; a word longer than the width is
// cut at the width); with wrapping off the rest of a long line is cut away. Widths count
// characters, not bytes. A text ending in a hard break has no empty line after it; the empty
// text has no lines.

#include <string>
#include <string_view>
#include <vector>

namespace kb::core {

// The formatted lines, without padding.
std::vector<std::string> memoLines(std::string_view text, int lineLength = 79, int tabSize = 4,
                                   bool wrap = true);
// The number of formatted lines (MLCOUNT).
int mlCount(std::string_view text, int lineLength = 79, int tabSize = 4, bool wrap = true);
// Formatted line lineNo (1-based), padded with blanks to lineLength; "" past the last line
// (MEMOLINE).
std::string memoLine(std::string_view text, int lineLength = 79, int lineNo = 1, int tabSize = 4,
                     bool wrap = true);

}  // namespace kb::core
