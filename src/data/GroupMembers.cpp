/*
 * Turns a group's INHALT string into two kinds of list: the members that still have a row, and the
 * rows a choice list can offer, with the present members ticked. The member functions seek number
 * by number, so the result follows INHALT. The offer functions walk the whole table in a named
 * order and look each row's number up in a set, so the result follows that order.
 */
#include "data/GroupMembers.h"

#include <unordered_set>

#include "data/CatalogueTables.h"
#include "data/MasterTables.h"
#include "data/PlanSectionFill.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

std::string textOf(BufferServer& s, const std::string& field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

// A value that is no number reads as 0, which personOffer then treats as a person of no firm.
double numberOf(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

// The rows of INHALT's numbers that the table still has, sought in the number order; the
// table is closed at the end.
std::vector<GroupMember> membersOf(BufferServer& table, const char* order, const char* keyField,
                                   const std::string& textField, const std::string& inhalt) {
    std::vector<GroupMember> members;
    if (!table.used()) return members;
    // If the order cannot be set the list stays empty, but the table is still closed below. The
    // found row's number is compared again, so a seek that lands on another row adds nothing: with
    // 12|7|305 and no row 7, the result holds 12 and 305.
    if (table.setOrder(Value(order)))
        for (double n : groupMembers(inhalt))
            if (table.seek(Value(keyText(n, 10))) && !table.eof() && numberOf(table, keyField) == n)
                members.push_back({table.recNo(), core::allTrim(textOf(table, textField))});
    table.close();
    return members;
}

std::unordered_set<double> memberSet(const std::string& inhalt) {
    const std::vector<double> numbers = groupMembers(inhalt);
    return {numbers.begin(), numbers.end()};
}

}  // namespace

std::vector<GroupMember> workSectionMembers(const std::string& inhalt,
                                            const std::string& nameField) {
    auto arbab = openTable<ArbAb>(true);
    return membersOf(*arbab, "ARBABNR", "ARBABNR", nameField, inhalt);
}

std::vector<GroupMember> personMembers(const std::string& inhalt) {
    auto persons = openTable<Personen>(true);
    return membersOf(*persons, "PERSONENNR", "PERSONENNR", "PNAME", inhalt);
}

std::vector<GroupOffer> workSectionOffer(const std::string& category, const std::string& inhalt,
                                         const std::string& nameField) {
    std::vector<GroupOffer> offer;
    auto arbab = openTable<ArbAb>(true);
    if (!arbab->used()) return offer;
    const std::string cat = core::allTrim(category);
    const std::unordered_set<double> members = memberSet(inhalt);
    const Value posNr("POSNR");
    if (arbab->setOrder(Value("ARBAB")))
        for (arbab->goTop(); !arbab->eof(); arbab->skip(1)) {
            const std::string kat = core::allTrim(textOf(*arbab, "FIRMKAT"));
            // For the category "A", rows with "" or "A" pass and "a" is skipped; an empty category
            // leaves only the rows without one.
            if (!kat.empty() && kat != cat) continue;
            const double nr = numberOf(*arbab, "ARBABNR");
            offer.push_back({nr, arbab->fieldGetFormatted(posNr),
                             core::allTrim(textOf(*arbab, nameField)), members.count(nr) != 0});
        }
    arbab->close();
    return offer;
}

std::vector<GroupOffer> personOffer(double firm, const std::string& inhalt) {
    std::vector<GroupOffer> offer;
    auto persons = openTable<Personen>(true);
    if (!persons->used()) return offer;
    const std::unordered_set<double> members = memberSet(inhalt);
    if (persons->setOrder(Value("NAMEN")))
        for (persons->goTop(); !persons->eof(); persons->skip(1)) {
            const double f = numberOf(*persons, "FIRMENNR");
            // With firm 3, rows of firm 0 and 3 pass and 5 is skipped; firm 0 leaves only the
            // persons without a firm.
            if (f != 0 && f != firm) continue;
            const double nr = numberOf(*persons, "PERSONENNR");
            offer.push_back({nr, {}, textOf(*persons, "PNAME"), members.count(nr) != 0});
        }
    persons->close();
    return offer;
}

}  // namespace kb::data
