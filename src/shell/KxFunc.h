#pragma once
// The developer's spreadsheet imports: methods of the main window's method table (KXFUNC,
// KXFUNCARBAB, KXFUNCBAUSTELLEN, KXFUNCPERSONEN), here as free functions taking the window.
// They fill the hazard catalogue, the work sections, the sites with their clients and the
// persons from ".xls" sheets read through the class MSEXCELTABLE (platform/xls, made by name).
// Each appends; records are committed one by one, with no undo.
//
// The six fixed sheet paths and the dialling prefix of the person import are settings of the
// per-user INI, section [DeveloperImports] (see README.md). A sheet that is missing or cannot be
// read gives an error box naming the file, and nothing is written.

#include <string>

#include "platform/core/Value.h"

namespace kb::shell {

class AppShellWindow;

// The INI section and keys of the settings, and their defaults (sheet files in the program
// folder; a fixed prefix of a four-digit area code, a blank and a three-digit exchange).
inline constexpr const char* kDeveloperImportSection = "DeveloperImports";
inline constexpr const char* kDefaultDiallingPrefix = "0471 000";

// KXGETSTRINGVALUE: "" for no value, else the value's text with the blanks at both ends removed.
std::string kxGetStringValue(const core::Value& cell);

// The hazard import (GEFAHR, rows 4 to 463): FALSE when the user answers No, else NIL.
core::Value kxFunc(AppShellWindow& shell);
// The work-section import (ARBAB, rows 4 to 1754): FALSE on No, else NIL. A number that the
// catalogue holds already is not imported; the numbers skipped are named at the end.
core::Value kxFuncArbAb(AppShellWindow& shell);
// The site and client import (BAUSTELL and KUNDEN from four sheets): FALSE on No, else NIL.
core::Value kxFuncBaustellen(AppShellWindow& shell);
// The person import from a sheet the user chooses (PERSONEN, rows 3 to 2002 at most).
void kxFuncPersonen(AppShellWindow& shell);

}  // namespace kb::shell
