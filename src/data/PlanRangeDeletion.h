#pragma once
// The deletion of every plan whose number lies in a range, with its rows of general hazards,
// work sections, workers and subcontractors. Headless: the caller shows the progress.

#include <cstdint>
#include <functional>
#include <string>

namespace kb::data {

// Deletes, in plan-number order, every plan of POS with lower <= BAUSTNR <= upper that is no
// system plan, and its rows of POSALLG, POSARB, POSPERS and POSSUB (POSGEFST and the document
// links stay). A plan is locked first: a plan locked elsewhere keeps its record and its rows;
// a row whose lock is refused stays for the reorganisation. progress is told each plan ("the
// number and the first line of BBESCHR") and then each row table it walks (table "" for the
// plan itself). The plans deleted; -1 when one of the five tables did not open (nothing
// deleted).
int64_t deletePlanRange(
    uint64_t lower, uint64_t upper,
    const std::function<void(const std::string& plan, const std::string& table)>& progress = {});

}  // namespace kb::data
