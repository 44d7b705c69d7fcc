#pragma once
// The check that a printed page shows its texts whole, read from the print engine's display
// list: every text with its box and font. A text fails when a line is wider than its box, when
// its fixed bottom hides lines or cuts the first one, when a word is broken inside itself (a
// word the box could hold whole, a number or code, a split without its hyphen, an address
// elsewhere than after its "@" or a "." or before a hyphen), when a number is parted from its unit
// though the box holds both, when a rule of the page runs through it (it ran over the edge of its
// cell), when it prints over another text, or when it reaches past the paper.

#include <functional>
#include <string>
#include <vector>

#include "platform/print/VpeDoc.h"

namespace kb::test {

// The faults of one page, each naming its text.
std::vector<std::string> pageTextFaults(const print::VpePage& page,
                                        const print::TextMetrics& metrics);
// The faults of every page of a document, each prefixed with "page N" and, when given, the
// page's label in brackets.
std::vector<std::string> documentTextFaults(const print::VpeDoc& doc,
                                            const std::function<std::string(int)>& label = {});
// Every text of a document as it reads, in page order: its lines joined again (a blank where a
// line ended at one, nothing after a hyphen, a split word without its added hyphen).
std::vector<std::string> documentTexts(const print::VpeDoc& doc);
// The faults as lines, to show in a failed expectation.
std::string faultLines(const std::vector<std::string>& faults);

}  // namespace kb::test
