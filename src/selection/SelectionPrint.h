#pragma once
// The columns of a selection's printed list, the same on every list printer: one per chosen
// field, in order; the steps apply in this order, later ones overwrite earlier ones:
// 1. totalled when aSummen names the field;
// 2. a computed column takes its picture, its description as heading and the longer of the two
//    as width;
// 3. a stored width: on the engine negative widths are millimetres, otherwise characters (the
//    own printer and preview take any width as characters);
// 4. a stored alignment: "R" right, "C", "Z" or "CZ" centred, any other code left; without one
//    the column's class decides.
// The engine's and the own printer's columns are headed by the column titles
// (getSpaltenTitel); the character preview keeps the heading its column class derives from the
// field (caption empty here).

#include <string>
#include <vector>

#include "platform/core/Symbol.h"

namespace kb::selection {

class DataSelection;

enum class ListPath { Engine, Printer, Preview };

struct ListColumnSetup {
    std::string field;
    std::string caption;  // "" = the column class's own heading
    bool lToSum = false;
    std::string cPicture;   // "" = none
    int nLen = 0;           // characters; 0 = the column class's own width
    int nWidthMm = 0;       // engine only; 0 = none
    core::Symbol symAlign;  // LEFT, RIGHT, CENTER; empty = the column class's own
    bool operator==(const ListColumnSetup&) const = default;
};

std::vector<ListColumnSetup> listColumnSetup(const DataSelection& selection, ListPath path);

}  // namespace kb::selection
