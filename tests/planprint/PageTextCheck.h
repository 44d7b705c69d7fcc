#pragma once
// The check that a printed page shows its texts whole, read from the print engine's display
// list: every text with its box and font. A text fails when a line is wider than its box, when
// its fixed bottom hides lines or cuts the first one, when a word is broken inside itself (a
// word the box could hold whole, or one wider than the box), when a number is parted from its
// unit though the box holds both, when a rule of the page runs through it (it ran over the
// edge of its cell), or when it reaches past the paper.

#include <functional>
#include <string>
#include <vector>

#include "planprint/PosPrint.h"
#include "platform/print/VpeDoc.h"

namespace kb::planprint::test {

// The faults of one page, each naming its text.
std::vector<std::string> pageTextFaults(const print::VpePage& page,
                                        const print::TextMetrics& metrics);
// The faults of every page of a document, each prefixed with its page and the part the plan
// part table gives that page ("cover" for page 1).
std::vector<std::string> documentTextFaults(const print::VpeDoc& doc,
                                            const std::vector<PartEntry>& parts);

}  // namespace kb::planprint::test
