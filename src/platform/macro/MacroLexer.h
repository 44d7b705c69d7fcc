#pragma once
// The tokens of an expression text: numbers, strings ('', "" and []), identifiers (upper case),
// .T./.F. and operators (.AND., .OR., .NOT., the symbols), each with its position.

#include <string>
#include <string_view>
#include <vector>

namespace kb::macro::detail {

enum class Tok { End, Number, String, Ident, Logical, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier (upper case), string contents or operator
    double number = 0;
    int decimals = 0;
    bool logical = false;
    size_t pos = 0;  // 1-based character position
};

// A compile error: raised by the entry points as a core::Error with these fields.
struct ParseError {
    int genCode;
    std::string detail;
    std::string operation;
};

// The tokens of text, ending with one Tok::End; a character that starts no token throws ParseError.
std::vector<Token> tokenize(std::string_view text);

}  // namespace kb::macro::detail
