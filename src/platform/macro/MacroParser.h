#pragma once
// The parser of expression texts: tokens (MacroLexer.h) into the syntax tree (MacroTree.h) of a
// program, with one block for the whole text and one for every code-block literal in it.

#include <memory>
#include <string_view>

#include "platform/macro/MacroInternal.h"
#include "platform/macro/MacroLexer.h"

namespace kb::macro::detail {

struct Parsed {
    std::shared_ptr<Program> program;
    int exprDef = -1;     // the whole text as a block without parameters
    int wholeBlock = -1;  // the text's own block when it is one block literal
};

// Parses without raising; throws ParseError.
Parsed parseText(std::string_view text);

}  // namespace kb::macro::detail
