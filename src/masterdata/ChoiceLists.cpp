/*
 * Builds the rows behind the person and firm pickers. personChoices and firmChoices each walk one
 * table, pair a display text with the record number, close the table and then sort; choiceItems
 * turns the finished rows into nested arrays for the dialog. It keeps their order, so a position
 * chosen in the dialog also finds the entry in the row vector.
 */
#include "masterdata/ChoiceLists.h"

#include <algorithm>

#include "data/MasterTables.h"
#include "platform/core/StringFunctions.h"

namespace kb::masterdata {

using core::Value;

std::string textOf(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

namespace {

void sortRows(std::vector<ChoiceRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ChoiceRow& a, const ChoiceRow& b) { return a.text < b.text; });
}

}  // namespace

std::vector<ChoiceRow> personChoices(double firm) {
    std::vector<ChoiceRow> rows;
    auto persons = data::openTable<data::Personen>(true);
    if (!persons->used()) return rows;
    persons->setOrder(Value(0));
    const Value firmField("FIRMENNR");
    for (persons->goTop(); !persons->eof(); persons->skip(1)) {
        const Value f = persons->fieldGet(firmField);
        const double pf = f.isNumber() ? f.asNumber() : 0;
        // A firm number that is 0 or not numeric means no firm, and such a person is offered to
        // each firm. For firm 7, rows with 7 and 0 pass and a row with 9 is skipped; for firm 0,
        // only the unassigned persons remain.
        if (pf != firm && pf != 0) continue;
        rows.push_back({core::rTrim(textOf(*persons, "PNAME")) + "\t" +
                            core::rTrim(textOf(*persons, "TELEFON")),
                        persons->recNo()});
    }
    persons->close();
    sortRows(rows);
    return rows;
}

std::vector<ChoiceRow> firmChoices() {
    std::vector<ChoiceRow> rows;
    auto firms = data::openTable<data::Firma>(true);
    if (!firms->used()) return rows;
    for (firms->goTop(); !firms->eof(); firms->skip(1))
        rows.push_back(
            {core::rTrim(textOf(*firms, "FNAME")) + "\t" + core::allTrim(textOf(*firms, "ORT")),
             firms->recNo()});
    firms->close();
    sortRows(rows);
    return rows;
}

core::Array choiceItems(const std::vector<ChoiceRow>& rows) {
    core::Array items;
    for (const ChoiceRow& r : rows)
        items.push_back(Value::array(core::Array{Value(r.text), Value(double(r.record))}));
    return items;
}

}  // namespace kb::masterdata
