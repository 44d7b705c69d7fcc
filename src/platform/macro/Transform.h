#pragma once
// Picture formatting as TRANSFORM does it: an optional function part ("@" followed by function
// letters, up to the first blank) and a template.
//
// Functions: "!" upper case; "R" template literals are inserted (without it a literal of a text
// template takes the place of a character); "Z" zero as blanks; "E" decimal comma and
// thousands point whatever the runtime says, dates as DD/MM/YYYY; "B" numbers left-aligned;
// "(" negative numbers in parentheses; "X" " DB" after negative numbers; "C" " CR" after
// positive numbers; "D" dates in the runtime format; "S<n>" is accepted and ignored.
// Template: "9" and "#" digit positions (for texts: any character), "X" any character, "!"
// the character in upper case, "A" and "N" characters, "L" logicals as T/F, "Y" as Y/N,
// "." the decimal point and "," the group mark of numbers (printed as the runtime's decimal and
// thousands separators, a group mark without a digit before it as a blank), "*" and "$" fill
// the leading blanks of a number; other characters are literals. A number that needs more
// positions than the template has fills every digit position with "*".

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace kb::macro {

std::string transform(const core::Value& value, std::string_view picture);

}  // namespace kb::macro
