#pragma once
// Choice arrays and the lookup arrays of the application state.
//
// A choice array is a list of pairs {caption, key}: choice lists and combo boxes show the
// caption and hand back the key. The lookup arrays (firm categories, activity types, firms) are
// read from their tables through LookupTables, which the data layer implements; the state
// loads each one on first use and keeps it for the run.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace kb::appstate {

using ChoicePair = std::pair<std::string, core::Value>;
using ChoiceArray = std::vector<ChoicePair>;

// The tables behind the lookup arrays, as the data layer reads them.
class LookupTables {
  public:
    virtual ~LookupTables() = default;
    // Opens the table shared and read-only, sets the order (a tag name; empty: none), reads
    // every record from the top to the end and hands the values of the fields, in the order
    // given, to row. False when the table cannot be opened (the table layer has reported why).
    virtual bool readAll(const std::string& table, const std::string& order,
                         const std::vector<std::string>& fields,
                         const std::function<void(const std::vector<core::Value>&)>& row) = 0;
};

// The plan languages: "Deutsch" : "D", "Italienisch" : "I", and with English offered also
// "Englisch" : "E".
ChoiceArray getSprachArray(bool lEnglisch);
// The types of miscellaneous texts: "Funktion" : "FUNK", "Beschreibung des Bauauftrages" : "BAU".
ChoiceArray getVerschTypArray();
// The types of information texts: "Allgemeine Informationen" : "ALLG",
// "Informationen Auftragsweitergabe" : "AUFW".
ChoiceArray getInformTypArray();
// The measurement kinds "täglich" : "D", "wöchentlich" : "W".
ChoiceArray xxGetArtMessungArray();

}  // namespace kb::appstate
