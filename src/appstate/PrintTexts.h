#pragma once
// The print texts: the fixed wording of the printed safety plan (titles, headings, labels,
// declarations), kept in the print-text INI so that users may edit it, in German and Italian.
//
// Section [POSt] of "KerbatoT.ini" in the program folder; keys "T" + number + "D" or "I"
// (T15D, T15I). 119 numbers: 1-8, 15-118, 1001-1007; 9 to 14 are not used.
// At every start loadDruckTexte() writes the built-in default into every key that is missing,
// empty or only blanks; texts users edited survive, keys outside the list are left alone.

#include <span>
#include <string>

#include "files/IniFileSpec.h"

namespace kb::appstate {

inline constexpr const char* kPrintTextIniName = "KerbatoT.ini";
inline constexpr const char* kPrintTextSection = "POSt";

struct PrintTextDefault {
    int number;
    const char* german;   // UTF-8
    const char* italian;  // UTF-8
};

// The 119 defaults in ascending number order.
std::span<const PrintTextDefault> printTextDefaults();
// The default of one number and language letter ('D' or 'I'); "" for a number outside the list.
std::string printTextDefault(int number, char language);

// "T" + number + language letter.
std::string printTextKey(int number, char language);

// The print-text INI of the folder (with or without trailing separator).
std::string printTextIniPath(const std::string& folder);

// Writes the missing defaults: every German key in ascending number order, then every Italian
// key, each through getStringCheck. Nothing is reported; a file that cannot be written leaves
// the texts missing (the printout then prints them empty).
void loadDruckTexte(files::IniFileSpec& ini);

// How the printout reads a text: without a default (a missing key is the empty text), trailing
// blanks removed.
std::string printText(files::IniFileSpec& ini, int number, char language);

}  // namespace kb::appstate
