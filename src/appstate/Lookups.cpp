/*
 * Builds the caption/key pairs offered in choice lists, either from fixed resource texts or from
 * lookup tables. For the table-backed arrays a getter goes through loaded(), which runs the
 * matching fill method only while the optional member is unset. The fill method reads rows through
 * lookupTables and stores the result, and the getter hands out a copy.
 */
#include "appstate/Lookups.h"

#include "appstate/EnhancedAppState.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::appstate {

namespace {

// Non-text values go through toText first, so a numeric key also ends up as trimmed text.
std::string trimmed(const core::Value& v) {
    return core::allTrim(v.isString() ? v.asString() : v.toText());
}

// Reads a description/key table in the order of the program language.
ChoiceArray readDescribed(EnhancedAppState& s, const std::string& table,
                          const std::string& keyField) {
    ChoiceArray pairs;
    if (!s.lookupTables) return pairs;
    // The description column doubles as the order tag, so the pairs arrive sorted by the caption
    // that is shown.
    const std::string description = s.isItalian() ? "BESCHRI" : "BESCHRD";
    s.lookupTables->readAll(
        table, description, {description, keyField}, [&](const std::vector<core::Value>& row) {
            pairs.emplace_back(trimmed(row.at(0)), core::Value(trimmed(row.at(1))));
        });
    return pairs;
}

// fill must set the very optional passed as array, because it is dereferenced right afterwards
// without another check.
ChoiceArray loaded(std::optional<ChoiceArray>& array, bool (EnhancedAppState::*fill)(),
                   EnhancedAppState& s) {
    // An array loaded empty stays empty: the tables are read once per run.
    if (!array) (s.*fill)();
    return *array;
}

}  // namespace

ChoiceArray getSprachArray(bool lEnglisch) {
    ChoiceArray a{{core::resString(1102, "Deutsch"), core::Value("D")},
                  {core::resString(1156, "Italienisch"), core::Value("I")}};
    if (lEnglisch) a.emplace_back(core::resString(1115, "Englisch"), core::Value("E"));
    return a;
}

ChoiceArray getVerschTypArray() {
    return {{core::resString(1139, "Funktion"), core::Value("FUNK")},
            {core::resString(1075, "Beschreibung des Bauauftrages"), core::Value("BAU")}};
}

ChoiceArray getInformTypArray() {
    return {{core::resString(1038, "Allgemeine Informationen"), core::Value("ALLG")},
            {core::resString(1360, "Informationen Auftragsweitergabe"), core::Value("AUFW")}};
}

ChoiceArray xxGetArtMessungArray() {
    return {{core::resString(1406, "täglich"), core::Value("D")},
            {core::resString(1407, "wöchentlich"), core::Value("W")}};
}

bool EnhancedAppState::fillFirmKat() {
    // Setting the empty array first marks the member as loaded, so it holds a valid empty list
    // even if the read below throws.
    aFirmKatArray = ChoiceArray{};
    aFirmKatArray = readDescribed(*this, "FIRMKAT", "FIRMKAT");
    return true;
}

bool EnhancedAppState::fillArtTaet() {
    aArtTaetArray = ChoiceArray{};
    aArtTaetArray = readDescribed(*this, "ARTTAET", "ARTTAET");
    return true;
}

bool EnhancedAppState::fillFirma() {
    ChoiceArray pairs;
    if (lookupTables) {
        lookupTables->readAll(
            "FIRMA", "FNAME", {"FNAME", "FIRMENNR"}, [&](const std::vector<core::Value>& row) {
                const core::Value& name = row.at(0);
                const core::Value& number = row.at(1);
                // Unlike the described tables, the name is not trimmed and the key stays a number;
                // a FIRMENNR that is not numeric becomes 0.
                pairs.emplace_back(name.isString() ? name.asString() : name.toText(),
                                   number.isNumber() ? number : core::Value(0));
            });
    }
    aFirmaArray = std::move(pairs);
    return true;
}

ChoiceArray EnhancedAppState::getFirmKatArray() {
    return loaded(aFirmKatArray, &EnhancedAppState::fillFirmKat, *this);
}
ChoiceArray EnhancedAppState::getArtTaetArray() {
    return loaded(aArtTaetArray, &EnhancedAppState::fillArtTaet, *this);
}
ChoiceArray EnhancedAppState::getFirmaArray() {
    return loaded(aFirmaArray, &EnhancedAppState::fillFirma, *this);
}

}  // namespace kb::appstate
