/*
 * Collects hazards from the catalogue by two index searches, first the firm category's and then
 * the general ones, and sorts them together; a separate helper joins texts.
 */
#include "data/WorkSectionHazards.h"

#include "data/BufferServer.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

std::string rawText(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

std::vector<HazardEntry> workSectionHazards(BufferServer& gefahr, const std::string& firmKat,
                                            const std::string& lang) {
    std::vector<HazardEntry> entries;
    if (!gefahr.setOrder(Value("FirmKat"))) return entries;
    // With a field 5 wide, "AB" becomes "AB" and three blanks. The loop below compares the
    // untrimmed field text, so an unpadded code would match nothing.
    std::string k = firmKat;
    if (const size_t width = static_cast<size_t>(gefahr.fieldInfo(Value("FIRMKAT")).length);
        k.size() < width)
        k.append(width - k.size(), ' ');
    // A blank category is skipped, since the second search would enter the same general hazards
    // again.
    if (!core::allTrim(k).empty() && gefahr.seek(Value(k)))
        for (; !gefahr.eof() && rawText(gefahr, "FIRMKAT") == k; gefahr.skip())
            entries.push_back(hazardEntry(gefahr, lang));
    gefahr.goTop();
    if (gefahr.seek(Value(" ")))
        for (; !gefahr.eof() && core::allTrim(rawText(gefahr, "FIRMKAT")).empty(); gefahr.skip())
            entries.push_back(hazardEntry(gefahr, lang));
    sortHazards(entries);
    return entries;
}

std::string insertHazardText(const std::string& old, const std::string& added, bool front) {
    return front ? added + "\r\n" + old : old + "\r\n" + added;
}

}  // namespace kb::data
