#include "data/PlanRowFill.h"

#include <algorithm>
#include <functional>

#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

std::string textOf(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

std::string trimmed(BufferServer& s, const char* field) {
    return core::allTrim(textOf(s, field));
}

double numberOf(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

// Walks every record of the person table from the first to the last and calls take for each
// person the plan is offered; the table's order does not matter, the callers sort.
void walkOffered(BufferServer& personen, double planFirm, const std::function<void()>& take) {
    for (personen.goTop(); !personen.eof(); personen.skip())
        if (personOfferedTo(personen.fieldGet(Value("FIRMENNR")), planFirm)) take();
}

// Sorting compares the texts as the tables store them (CP1252 bytes), as the indexes do.
template <class Entry>
void sortByKey(std::vector<Entry>& entries, const std::function<std::string(const Entry&)>& key) {
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(core::utf8ToCp1252(key(entries[i])), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto& k : keys) sorted.push_back(std::move(entries[k.second]));
    entries = std::move(sorted);
}

// The Italian variant when the plan is Italian and the variant is filled, else the German
// field; both trimmed.
std::string inPlanLanguage(BufferServer& s, const char* german, const char* italian, bool it) {
    if (it) {
        std::string v = trimmed(s, italian);
        if (!v.empty()) return v;
    }
    return trimmed(s, german);
}

bool italianPlan(const std::string& spr) {
    return core::allTrim(spr) == "I";
}

}  // namespace

bool personOfferedTo(const Value& personFirm, double planFirm) {
    const double firm = personFirm.isNumber() ? personFirm.asNumber() : 0;
    return firm == 0 || firm == planFirm;
}

std::vector<RolePersonEntry> rolePersonOffer(BufferServer& personen, double planFirm) {
    std::vector<RolePersonEntry> entries;
    walkOffered(personen, planFirm, [&] {
        entries.push_back(
            {textOf(personen, "PNAME") + "\t" + textOf(personen, "TELEFON"), personen.recNo()});
    });
    sortByKey<RolePersonEntry>(entries, [](const RolePersonEntry& e) { return e.text; });
    return entries;
}

std::vector<WorkerPersonEntry> workerPersonOffer(BufferServer& personen, double planFirm) {
    std::vector<WorkerPersonEntry> entries;
    walkOffered(personen, planFirm, [&] {
        entries.push_back({trimmed(personen, "PNAME"), trimmed(personen, "FUNKTION"),
                           trimmed(personen, "TELEFON"), personen.recNo()});
    });
    sortByKey<WorkerPersonEntry>(entries, [](const WorkerPersonEntry& e) { return e.name; });
    return entries;
}

std::string workerFunction(BufferServer& person, const std::string& spr) {
    return inPlanLanguage(person, "FUNKTION", "FUNKTIONI", italianPlan(spr));
}

void fillWorkerRow(BufferServer& rows, BufferServer& person, double baustNr,
                   const std::string& spr) {
    rows.fieldPut(Value("PERSONENNR"), Value(numberOf(person, "PERSONENNR")));
    rows.fieldPut(Value("BAUSTNR"), Value(baustNr));
    rows.fieldPut(Value("FUNKTION"), Value(workerFunction(person, spr)));
    // The tax number of a new row is left empty for the user to type.
    for (const char* f : {"PNAME", "TELEFON", "TELEFON2"})
        rows.fieldPut(Value(f), person.fieldGet(Value(f)));
}

void replaceWorkerPerson(BufferServer& rows, BufferServer& person) {
    rows.fieldPut(Value("PERSONENNR"), Value(numberOf(person, "PERSONENNR")));
    for (const char* f : {"PNAME", "TELEFON", "TELEFON2", "STNR"})
        rows.fieldPut(Value(f), person.fieldGet(Value(f)));
}

void fillSubcontractorRow(BufferServer& rows, BufferServer& sub, double baustNr, double posNr,
                          const std::string& spr) {
    const bool it = italianPlan(spr);
    rows.fieldPut(Value("POSNR"), Value(posNr));
    rows.fieldPut(Value("BAUSTNR"), Value(baustNr));
    rows.fieldPut(Value("SUBUNTERNR"), Value(numberOf(sub, "SUBUNTERNR")));
    rows.fieldPut(Value("FNAME"), Value(inPlanLanguage(sub, "FNAME", "FNAMEI", it)));
    rows.fieldPut(Value("ANSPRPER"), sub.fieldGet(Value("ANSPRPER")));
    rows.fieldPut(Value("TELEFON"), sub.fieldGet(Value("TELEFON")));
    rows.fieldPut(Value("STR"), Value(inPlanLanguage(sub, "STR", "STRASSEI", it)));
    rows.fieldPut(Value("ORT"), Value(inPlanLanguage(sub, "ORT", "ORTI", it)));
    rows.fieldPut(Value("PLZ"), sub.fieldGet(Value("PLZ")));
    rows.fieldPut(Value("BESCHR"), Value(inPlanLanguage(sub, "BESCHR", "BESCHRI", it)));
}

double nextPlanPosition(BufferServer& rows, double baustNr) {
    rows.setOrder(Value("BauStNr"));
    double highest = 0;
    if (rows.seek(Value(keyText(baustNr, 10))))
        for (; !rows.eof() && numberOf(rows, "BAUSTNR") == baustNr; rows.skip())
            highest = std::max(highest, numberOf(rows, "POSNR"));
    return highest + 1;
}

std::vector<std::string> groupPersonsToAdd(const std::string& inhalt, BufferServer& planRows,
                                           double baustNr) {
    std::vector<std::string> wanted;
    const std::string list = core::allTrim(inhalt);
    if (list.empty()) return wanted;
    if (auto parts = core::string2Array(list, "|"))
        for (const Value& p : *parts) wanted.push_back(p.isString() ? p.asString() : p.toText());
    planRows.setOrder(Value("BauStNr"));
    if (planRows.seek(Value(keyText(baustNr, 10))))
        for (; !planRows.eof() && numberOf(planRows, "BAUSTNR") == baustNr; planRows.skip()) {
            const std::string nr = numberText(numberOf(planRows, "PERSONENNR"));
            auto it = std::find(wanted.begin(), wanted.end(), nr);
            if (it != wanted.end()) wanted.erase(it);
        }
    return wanted;
}

std::vector<std::string> functionTexts(BufferServer& versch, const std::string& spr) {
    std::vector<std::string> texts;
    const std::string column = "Beschr" + core::allTrim(spr);
    versch.setOrder(Value("Versch"));
    if (versch.seek(Value("FUNK")))
        for (; !versch.eof() && core::allTrim(textOf(versch, "TYP")) == "FUNK"; versch.skip())
            texts.push_back(core::allTrim(versch.fieldGet(Value(column)).toText()));
    sortByKey<std::string>(texts, [](const std::string& t) { return t; });
    return texts;
}

}  // namespace kb::data
