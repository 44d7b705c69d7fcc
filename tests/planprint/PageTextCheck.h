#pragma once
// The page check of tests/support for a printed plan: each page named with its part.

#include "planprint/PosPrint.h"
#include "support/PageTextCheck.h"

namespace kb::planprint::test {

using kb::test::pageTextFaults;

// The faults of every page of a plan, each prefixed with its page and the part the plan part
// table gives that page ("cover" for page 1).
std::vector<std::string> documentTextFaults(const print::VpeDoc& doc,
                                            const std::vector<PartEntry>& parts);

}  // namespace kb::planprint::test
