/*
 * Answers two questions from other tables, each through a shared, read-only instance of its own,
 * so that no record pointer of an open window moves. personFunctions walks all persons and gathers
 * their distinct functions; typedKeyTaken seeks one key in a table created by its class name. A
 * table that does not open yields an empty list or false, not an error.
 */
#include "data/ActivityKinds.h"

#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

std::string trimmedText(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

}  // namespace

std::vector<PersonFunction> personFunctions() {
    std::vector<PersonFunction> functions;
    auto persons = openTable<Personen>(true);
    if (!persons->used()) return functions;
    persons->setOrder(Value(0));
    std::vector<std::string> seen;  // the upper-case forms of the functions listed
    for (persons->goTop(); !persons->eof(); persons->skip(1)) {
        std::string function = trimmedText(*persons, "FUNKTION");
        if (function.empty()) continue;
        std::string upper = core::upperTrim(function);
        bool known = false;
        // Only the upper-case forms are compared, so "Maurer" and "MAURER" count as one function.
        for (const std::string& s : seen) known = known || s == upper;
        if (known) continue;
        seen.push_back(std::move(upper));
        functions.push_back({std::move(function), trimmedText(*persons, "FUNKTIONI")});
    }
    persons->close();
    return functions;
}

bool typedKeyTaken(const core::Symbol& table, const std::string& order, const std::string& field,
                   const std::string& key) {
    const Value args[] = {Value(), Value(true), Value(true)};
    auto rows = std::dynamic_pointer_cast<AppDbServer>(
        core::ClassRegistry::instance().create(table, core::Args(args)));
    if (!rows || !rows->used()) return false;
    bool taken = false;
    // The found row's field is compared as well, because a seek may stop at a longer key that
    // merely begins with the one sought: "AB" must not count as taken by "ABC".
    if (rows->setOrder(Value(order)) && rows->seek(Value(key)) && !rows->eof())
        taken = trimmedText(*rows, field.c_str()) == key;
    rows->close();
    return taken;
}

}  // namespace kb::data
