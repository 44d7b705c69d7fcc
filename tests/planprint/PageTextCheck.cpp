/*
 * Runs the shared page check over a printed plan, giving it a callback that names the part a page
 * belongs to.
 */
#include "PageTextCheck.h"

namespace kb::planprint::test {

std::vector<std::string> documentTextFaults(const print::VpeDoc& doc,
                                            const std::vector<PartEntry>& parts) {
    return kb::test::documentTextFaults(doc, [&](int n) {
        std::string part = n == 1 ? "cover" : "no part";
        // Entries without pages match nothing; the last match wins.
        for (const PartEntry& e : parts)
            if (e.count > 0 && n >= e.firstPage && n < e.firstPage + e.count)
                part = "part " + std::to_string(e.key <= kPartArbAb ? e.key : e.key - 1);
        return part;
    });
}

}  // namespace kb::planprint::test
