/*
 * Builds the hazard and work-section lists offered to a plan, and brings catalogue texts and
 * number lists into the form that plan rows use. The offers set the order of the caller's server,
 * walk it from top to end and leave it there; each entry keeps its record number, by which its row
 * can be found again. copySection works on the rows where both servers already stand and calls no
 * commit, so storing the row is left to the caller.
 */
#include "data/PlanSectionFill.h"

#include <algorithm>

#include "appstate/AppUtilities.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/PlanTables.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

// Cuts only the space character, so tabs and line ends stay. In "  ab " the first other character
// is at 2 and the last at 3, which gives a length of 3 - 2 + 1 = 2.
std::string blanksTrimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    // Text of blanks alone ends here; substr would throw with npos as its start.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string textOf(BufferServer& s, const std::string& field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

std::vector<double> machineNumbers(const std::string& list) {
    return groupMembers(list);
}

std::vector<double> groupMembers(const std::string& inhalt) {
    std::vector<double> numbers;
    const std::string all = core::allTrim(inhalt);
    if (all.empty()) return numbers;
    if (auto parts = core::string2Array(all, "|"))
        for (const Value& p : *parts)
            numbers.push_back(textValue(p.isString() ? p.asString() : p.toText()));
    return numbers;
}

std::string machineList(const std::vector<double>& numbers) {
    std::string list;
    for (double n : numbers) {
        if (!list.empty()) list += '|';
        list += numberText(n);
    }
    return list;
}

std::vector<HazardEntry> hazardOffer(BufferServer& gefahr, Pos& plan, const std::string& spr) {
    std::vector<HazardEntry> entries;
    gefahr.setOrder(Value("FirmKat"));
    for (gefahr.goTop(); !gefahr.eof(); gefahr.skip()) {
        const std::string kat = core::allTrim(textOf(gefahr, "FIRMKAT"));
        if (!kat.empty() && !plan.isFirmKat(Value(kat))) continue;
        entries.push_back(hazardEntry(gefahr, spr));
    }
    sortHazards(entries);
    return entries;
}

HazardEntry hazardEntry(BufferServer& gefahr, const std::string& spr) {
    HazardEntry e;
    e.zuordnung = textOf(gefahr, "ZUORDNUNG" + spr);
    e.beschr = textOf(gefahr, "BESCHR" + spr);
    // Each round turns one CR LF into a blank and cannot form a new pair, so the loop ends. An
    // empty line in the text leaves two blanks.
    for (size_t at; (at = e.beschr.find("\r\n")) != std::string::npos;)
        e.beschr.replace(at, 2, " ");
    e.recNo = gefahr.recNo();
    return e;
}

void sortHazards(std::vector<HazardEntry>& entries) {
    // Each text converted once, not at every comparison.
    std::vector<std::pair<std::string, HazardEntry>> keyed;
    keyed.reserve(entries.size());
    // The key is converted before the entry is moved: std::move is only a cast, and the move
    // itself happens inside emplace_back, after both arguments are evaluated.
    for (HazardEntry& e : entries)
        keyed.emplace_back(core::utf8ToCp1252(e.zuordnung), std::move(e));
    // Bytes compare as unsigned, so "Ä" (C4) comes after "Z" (5A).
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].second);
}

std::string joinHazardText(const std::string& current, const std::string& added, bool front) {
    return front ? blanksTrimmed(added) + "\r\n" + blanksTrimmed(current)
                 : blanksTrimmed(current) + "\r\n" + blanksTrimmed(added);
}

std::string starredLine(const std::string& text) {
    return blanksTrimmed(!text.empty() && text[0] == '*' ? text : "* " + text);
}

// The dates and the staff count are overwritten at each row, so they come from the plan's last row
// in index order, while posNr is the maximum over all its rows.
LastSection lastSection(BufferServer& rows, double baustNr) {
    LastSection last;
    rows.setOrder(Value("BauStNr"));
    if (!rows.seek(Value(keyText(baustNr, 10)))) return last;
    for (; !rows.eof(); rows.skip()) {
        const Value nr = rows.fieldGet(Value("BAUSTNR"));
        // The order runs on into the next plan's rows; the first other number ends the walk.
        if (!nr.isNumber() || nr.asNumber() != baustNr) break;
        const Value pos = rows.fieldGet(Value("POSNR"));
        last.posNr = std::max(last.posNr, pos.isNumber() ? pos.asNumber() : 0);
        last.beginn = rows.fieldGet(Value("BEGINN"));
        last.ende = rows.fieldGet(Value("ENDE"));
        const Value anz = rows.fieldGet(Value("ANZMA"));
        last.anzMa = anz.isNumber() ? anz.asNumber() : 0;
    }
    return last;
}

std::vector<SectionEntry> sectionOffer(BufferServer& arbab, Pos& plan, const std::string& spr) {
    std::vector<SectionEntry> entries;
    arbab.setOrder(Value("ArbAb"));
    for (arbab.goTop(); !arbab.eof(); arbab.skip()) {
        const std::string kat = textOf(arbab, "FIRMKAT");
        if (!core::allTrim(kat).empty() && !plan.isFirmKat(Value(kat))) continue;
        SectionEntry e;
        e.name = core::allTrim(textOf(arbab, "ARBAB" + spr));
        e.text = core::allTrim(appstate::firstLine(textOf(arbab, "BESCHR" + spr)));
        // A row with neither name nor text in this language would show as an empty line in the
        // choice.
        if (e.name.empty() && e.text.empty()) continue;
        const Value pos = arbab.fieldGet(Value("POSNR"));
        e.posNr = pos.isNumber() ? pos.asNumber() : 0;
        e.recNo = arbab.recNo();
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.posNr < b.posNr; });
    return entries;
}

void copySection(BufferServer& rows, BufferServer& arbab, const std::string& spr,
                 bool withMachines) {
    // The catalogue has one column per language, the plan row a single one: the suffix is added
    // only on the reading side.
    for (const char* base : {"ARBAB", "BESCHR", "MASCHINEN", "BEMERK", "GEFAHR", "SCHUTZM"})
        rows.fieldPut(Value(base), arbab.fieldGet(Value(std::string(base) + spr)));
    rows.fieldPut(Value("ARBABNR"), arbab.fieldGet(Value("ARBABNR")));
    rows.fieldPut(Value("GEFDRITTE"), arbab.fieldGet(Value("GEFDRITTE")));
    // These are the machine numbers, from the column without a suffix;
    // PosArb::maschinenBeschreibung uses them only when the text in MASCHINEN is empty.
    if (withMachines) rows.fieldPut(Value("MASCHINENM"), arbab.fieldGet(Value("MASCHINEN")));
}

}  // namespace kb::data
