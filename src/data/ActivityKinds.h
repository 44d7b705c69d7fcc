#pragma once
// What the noise measurements and the kinds of activity read from other tables: the number of
// the own contractor firm, the functions recorded for the persons, and whether a typed key is
// already in use. Each opens its own shared, read-only instance of the table and closes it.

#include <string>
#include <vector>

#include "platform/core/Symbol.h"

namespace kb::data {

// One function of the persons: the German text and the Italian one of the first person
// recorded with it.
struct PersonFunction {
    std::string function;
    std::string italian;
};

// The persons' functions in record order, FUNKTION and FUNKTIONI trimmed; a person without a
// FUNKTION gives none, and a function that differs from an earlier one only in letter case is
// left out (the first spelling stays, with its Italian text). Empty when PERSONEN does not
// open.
std::vector<PersonFunction> personFunctions();

// True when an exact seek of key in the table's order finds a row whose field, trimmed, is the
// key (which the caller passes trimmed). False when the table does not open.
bool typedKeyTaken(const core::Symbol& table, const std::string& order, const std::string& field,
                   const std::string& key);

}  // namespace kb::data
