#pragma once
// Small general functions on texts, numbers, arrays and values that every subsystem calls.
// Texts are UTF-8; positions and lengths count characters. Number texts use the runtime
// decimal and thousands separators (runtime()). None of these functions reports an error or
// keeps state between calls.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace kb::core {

inline constexpr int kQStrDefaultDigits = 10;

// A number with thousands grouping. A value that is no number counts as 0; a width or decimals
// that is no number (NIL) counts as -1, "not given". Without decimals a number whose fraction
// is below 0.001 shows none, another takes the decimals of its plain text; without a width the
// width is that of the integer part of the plain text (a minus sign included). The result is
// padded on the left to the width when shorter. An integer part wider than a given width is
// shown in full.
//   bF(1234) == "1.234"   bF(1234.5, {}, 2) == "1.234,50"   bF(5, 4) == "   5"
std::string bF(const Value& value, const Value& width = Value(), const Value& decimals = Value());

// The plain number text, right-aligned in width characters. Width not given (NIL): the
// default width, kQStrDefaultDigits integer positions plus the decimal part; a width below 1
// (-1): no leading blanks. Decimals not given (NIL or below 0): 0 when the fraction is below
// 0.00001, else runtime().defaultDecimals. Rounds half away from zero. A number wider than
// the width is shown in full.
std::string qStr(const Value& value, const Value& width = Value(), const Value& decimals = Value());

// Trimming. Blanks only is the xBase rule (ALLTRIM, TRIM/RTRIM): a tab, CR or LF is part of
// the text. Blanks and tabs is the rule of INI files, command lines and mail addresses.
//   allTrim("  a b \t") == "a b \t"   trimBlanksAndTabs("\t a b \t") == "a b"
// Leading and trailing blanks removed.
std::string allTrim(std::string_view text);
// Trailing blanks removed.
std::string rTrim(std::string_view text);
// allTrim and rTrim as views into text, for scans and comparisons that must not copy.
std::string_view allTrimView(std::string_view text);
std::string_view rTrimView(std::string_view text);
// Leading and trailing blanks and tabs removed.
std::string trimBlanksAndTabs(std::string_view text);
// Trailing blanks and tabs removed.
std::string rTrimBlanksAndTabs(std::string_view text);
// allTrim, then upper case as upperAnsi maps it: the form in which names (tables, tags, keys)
// are compared.
std::string upperTrim(std::string_view text);

// The lines of a text read from a file, as views into it: a line ends at LF, and one CR at the
// end of a line (in front of the LF or at the end of the text) belongs to the line end; a CR
// elsewhere stays in the line. A text that ends with a line end has no empty line after it; an
// empty text has no lines.
//   splitLines("a\r\nb\n") == {"a", "b"}   splitLines("a\n\nb") == {"a", "", "b"}
std::vector<std::string_view> splitLines(std::string_view text);

// The text on one line: every CR and every LF becomes a blank (an INI value, a mail header).
std::string oneLine(std::string_view text);

// The text with every byte that cannot be shown written as its code ("<0x1A>"): control
// characters other than TAB, CR and LF, DEL, and bytes that are no valid UTF-8. So an error text
// that names a damaged value shows what the value holds instead of a replacement sign.
std::string printableText(std::string_view text);
// The same for a text that must stay on one line (a value in a log record): CR and LF are
// written as codes too, so that no value can start a line of its own.
std::string printableLine(std::string_view text);

// The value as eight upper-case hexadecimal digits ("0000BEEF"), as codes are shown in logs.
std::string hex8(std::uint32_t value);

// The text in front of the first occurrence of search; the text itself when it does not occur.
std::string strUntil(std::string_view text, std::string_view search);
// The text after the first character of the first occurrence of search; the text itself when
// it does not occur.
std::string strAfter(std::string_view text, std::string_view search);

// Cuts the text at every delimiter ("," when empty), trailing blanks of each piece removed;
// always one piece more than delimiters. Lets pending window events run every 100 pieces.
ArrayPtr string2Array(std::string_view text, std::string_view delimiter = {});
// Cuts the text at every delimiter ("," only when none is given), pieces untrimmed. An empty
// delimiter cuts nothing.
ArrayPtr listAsArray(std::string_view text,
                     std::optional<std::string_view> delimiter = std::nullopt);
// The elements with the delimiter between each two; empty for a null or empty array. Elements
// that are no text contribute their general text form.
std::string array2String(const ArrayPtr& items, std::string_view delimiter);

// Replaces every occurrence of search, compared in upper case (upperAnsi), by replacement,
// left to right and non-overlapping; the inserted text is never searched again.
std::string strTranI(std::string_view text, std::string_view search, std::string_view replacement);

// Appends the elements of source to target (the values themselves) and answers target.
// A null target answers a new array with the elements of source.
ArrayPtr aCat(const ArrayPtr& target, const ArrayPtr& source);

// Sorts count elements of items from the 1-based start (all from start when count is absent) in
// place and answers items. Without before, texts compare in the program's collation, numbers,
// dates and logicals by value; elements of different types keep the order NIL, logical, number,
// date, text, then the rest, each group in its stable order. With before, it decides whether its
// first argument comes before its second. A start beyond the end sorts nothing.
ArrayPtr aSort(const ArrayPtr& items, size_t start = 1, std::optional<size_t> count = {},
               const std::function<bool(const Value&, const Value&)>& before = {});

// The object's class name, upper case; empty for the null object.
std::string classNameString(const ObjectPtr& object);
// True for a code block and for an object with a method EVAL.
bool isCodeBlockEx(const Value& value);
// False only for a live object: true for NIL, the null object, a destroyed object and every
// value that is no object.
bool isDestroyed(const Value& value);
// Nothing, NIL.
Value doNothing();
// Closes a table server held in a variable: an object that answers USED with TRUE is sent
// CLOSE; then the variable holds the null object. A variable that holds no object is left as
// it is.
void cleanupServer(Value& server);

}  // namespace kb::core
