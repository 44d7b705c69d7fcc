/*
 * Turns numbers into display text, trims, splits, joins and replaces text, and offers small
 * helpers for arrays and objects. Number output runs in one chain: fixedText rounds and writes
 * with a point, then qStr swaps in the runtime separator, while pictureText also groups the digits
 * for bF. The trimming functions share two templates that narrow a view, and those returning a
 * string copy only at the end. The separators and default decimals are read from runtime() at each
 * call, so a changed setting shows in the next result.
 */
#include "platform/core/StringFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/core/CodePage.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Services.h"

namespace kb::core {

namespace {

// A width or decimals argument: -1 for "not given" (NIL, any value that is no number, NaN);
// kept within sane bounds so that no conversion overflows.
int intArg(const Value& v) {
    // The finite test has to come before the cast, since converting NaN or infinity to int is
    // undefined. The clamp does the same for large values: 1e9 becomes 1000 and -7 becomes -1. A
    // fraction is cut off, so 2.9 becomes 2.
    if (!v.isNumber() || !std::isfinite(v.asNumber())) return -1;
    return static_cast<int>(std::clamp(v.asNumber(), -1.0, 1000.0));
}

// The fixed-point text of v with dec decimals ('.' as separator), rounded half away from zero.
// The tiny relative nudge lets a decimal half that binary floating point stores just below
// (2.675 is 2.67499999...) round up as it reads.
std::string fixedText(double v, int dec) {
    dec = std::clamp(dec, 0, 15);
    double scale = std::pow(10.0, dec);
    double scaled = v * scale;
    // Example: 1.005 with 2 decimals scales to 100.49999999999999, the nudge lifts it just above
    // 100.5, and it rounds to 101, giving 1.01. Near 9e15 a double has no room left for a
    // fraction, so larger values go to snprintf unrounded.
    if (std::isfinite(scaled) && std::fabs(scaled) < 9e15)
        v = std::round(scaled * (1.0 + 4 * DBL_EPSILON)) / scale;
    // The largest double has 309 integer digits; with sign, point and 15 decimals that is 326
    // characters, so the buffer holds every result.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", dec, v);
    std::string s = buf;
    // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals is "0.00", not
    // "-0.00".
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string withDecimalSep(std::string s) {
    size_t p = s.find('.');
    if (p != std::string::npos) s[p] = runtime().decimalSep;
    return s;
}

int autoDecimals(double v, double threshold) {
    double a = std::fabs(v);
    return a - std::floor(a) < threshold ? 0 : runtime().defaultDecimals;
}

std::string padLeft(std::string s, int width) {
    int len = static_cast<int>(utf8Length(s));
    if (len < width) s.insert(0, static_cast<size_t>(width - len), ' ');
    return s;
}

// The number as the picture of width integer positions and dec decimals shows it, without the
// picture's blanks: the integer digits grouped by three with the thousands separator.
std::string pictureText(double v, int dec) {
    std::string plain = fixedText(v, dec);
    bool negative = !plain.empty() && plain[0] == '-';
    // The sign is taken off before grouping, because it would count as a digit position: -123
    // would become "-.123".
    if (negative) plain.erase(0, 1);
    size_t point = plain.find('.');
    std::string intDigits = plain.substr(0, point);
    std::string grouped;
    for (size_t i = 0; i < intDigits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is still to come: for 1234567
        // that is before index 1 and index 4, giving 1.234.567.
        if (i > 0 && (intDigits.size() - i) % 3 == 0) grouped.push_back(runtime().thousandsSep);
        grouped.push_back(intDigits[i]);
    }
    std::string out = negative ? "-" + grouped : grouped;
    if (dec > 0 && point != std::string::npos) {
        out.push_back(runtime().decimalSep);
        out += plain.substr(point + 1);
    }
    return out;
}

}  // namespace

std::string qStr(const Value& value, const Value& width, const Value& decimals) {
    double v = value.asNumber();
    int dec = intArg(decimals);
    if (dec < 0) dec = autoDecimals(v, 0.00001);
    std::string text = withDecimalSep(fixedText(v, dec));
    // The test is on width itself because intArg gives -1 both for NIL, which means the default
    // width, and for an explicit -1, which means no padding. With 2 decimals the default is 10 + 3
    // = 13, so 1234.5 gets six leading blanks.
    int w = width.isNumber() ? intArg(width) : kQStrDefaultDigits + (dec > 0 ? dec + 1 : 0);
    return w < 1 ? text : padLeft(std::move(text), w);
}

std::string bF(const Value& value, const Value& width, const Value& decimals) {
    double v = value.asNumber();
    int w = intArg(width);
    int dec = intArg(decimals);
    if (dec < 0) dec = -1;
    if (dec == -1) {
        double a = std::fabs(v);
        // This limit is coarser than the one in qStr: with 2 default decimals, 12.0005 is "12"
        // here but "12,00" there.
        if (a - std::floor(a) < 0.001) dec = 0;
    }
    if (dec == -1 || w < 1) {
        // The plain text supplies whatever was not given. For -1234.5 with 2 default decimals it
        // is "-1234,50": the separator at index 5 gives w = 5, and 8 - 5 - 1 gives dec = 2. The
        // result "-1.234,50" is already longer than w, so nothing is padded.
        std::string plain = qStr(Value(v), Value(w), Value(dec));
        size_t sep = plain.find(runtime().decimalSep);
        // The plain text is ASCII, so byte positions are character positions.
        if (dec == -1)
            dec = sep == std::string::npos ? 0 : static_cast<int>(plain.size() - sep - 1);
        if (w < 1) w = static_cast<int>(sep == std::string::npos ? plain.size() : sep);
    }
    return padLeft(allTrim(pictureText(v, dec)), w);
}

namespace {
bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}
bool isBlank(char c) {
    return c == ' ';
}

template <typename Strip>
std::string_view trimFront(std::string_view s, Strip strip) {
    while (!s.empty() && strip(s.front())) s.remove_prefix(1);
    return s;
}

// The empty test must come first, as back() on an empty view is undefined; a text of blanks only
// ends up here as an empty view. The result points into the caller's bytes and is valid only as
// long as they are.
template <typename Strip>
std::string_view trimBack(std::string_view s, Strip strip) {
    while (!s.empty() && strip(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

std::string allTrim(std::string_view text) {
    return std::string(allTrimView(text));
}

std::string_view allTrimView(std::string_view text) {
    return trimBack(trimFront(text, isBlank), isBlank);
}

std::string rTrim(std::string_view text) {
    return std::string(trimBack(text, isBlank));
}

std::string_view rTrimView(std::string_view text) {
    return trimBack(text, isBlank);
}

std::string trimBlanksAndTabs(std::string_view text) {
    return std::string(trimBack(trimFront(text, isBlankOrTab), isBlankOrTab));
}

std::string rTrimBlanksAndTabs(std::string_view text) {
    return std::string(trimBack(text, isBlankOrTab));
}

std::string upperTrim(std::string_view text) {
    return upperAnsi(allTrim(text));
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // When the LF is the last character the rest is empty and the loop ends, so no empty line
        // is added after it.
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

namespace {
// Works on whole UTF-8 characters where it can and on single bytes where it cannot. The loop
// depends on utf8Decode moving i past what it read. With lineBreaks false, CR and LF are coded
// like other control characters.
std::string printable(std::string_view text, bool lineBreaks) {
    std::string out;
    out.reserve(text.size());
    auto code = [&out](unsigned char b) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "<0x%02X>", static_cast<unsigned>(b));
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && (!lineBreaks || (b != '\r' && b != '\n'))) || b == 0x7F)
                code(b);
            else
                out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const size_t start = i;
        const char32_t c = utf8Decode(text, i);
        // U+FFFD can also be a real character of the text, stored as EF BF BD; comparing the
        // source bytes tells it apart from a decoding failure and keeps it as it is.
        if (c == 0xFFFD && text.substr(start, i - start) != "\xEF\xBF\xBD") {
            // Each byte of a broken sequence on its own.
            for (size_t k = start; k < i; ++k) code(static_cast<unsigned char>(text[k]));
        } else if (c >= 0x80 && c < 0xA0) {
            // The code point is written, not its two bytes: U+0085, stored as C2 85, gives
            // "<0x85>".
            code(static_cast<unsigned char>(c));  // C1 control characters
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}
}  // namespace

std::string printableText(std::string_view text) {
    return printable(text, true);
}

std::string printableLine(std::string_view text) {
    return printable(text, false);
}

std::string hex8(std::uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(value));
    return buf;
}

std::string strUntil(std::string_view text, std::string_view search) {
    // An empty search counts as not found. A plain find would report it at position 0 and the
    // result would be empty instead of the whole text.
    size_t p = search.empty() ? std::string_view::npos : text.find(search);
    if (p == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, p));
}

// Only one character is skipped, however long search is: strAfter("k::v", "::") gives ":v".
std::string strAfter(std::string_view text, std::string_view search) {
    size_t p = search.empty() ? std::string_view::npos : text.find(search);
    if (p == std::string_view::npos) return std::string(text);
    utf8Decode(text, p);  // steps over the occurrence's first character
    return std::string(text.substr(p));
}

// The last piece is added before the loop ends, so "a ,b," gives "a", "b" and an empty piece, and
// an empty text gives one empty piece.
ArrayPtr string2Array(std::string_view text, std::string_view delimiter) {
    if (delimiter.empty()) delimiter = ",";
    auto out = std::make_shared<Array>();
    size_t start = 0;
    for (;;) {
        size_t p = text.find(delimiter, start);
        std::string_view piece =
            p == std::string_view::npos ? text.substr(start) : text.substr(start, p - start);
        out->emplace_back(rTrim(piece));
        if (out->size() % 100 == 0) services().processEvents();
        if (p == std::string_view::npos) break;
        start = p + delimiter.size();
    }
    return out;
}

ArrayPtr listAsArray(std::string_view text, std::optional<std::string_view> delimiter) {
    // An absent delimiter and an empty one differ here: the first means a comma, the second
    // returns the whole text as a single element.
    std::string_view delim = delimiter ? *delimiter : std::string_view(",");
    auto out = std::make_shared<Array>();
    if (delim.empty()) {
        out->emplace_back(std::string(text));
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t p = text.find(delim, start);
        if (p == std::string_view::npos) {
            out->emplace_back(std::string(text.substr(start)));
            break;
        }
        out->emplace_back(std::string(text.substr(start, p - start)));
        start = p + delim.size();
    }
    return out;
}

std::string array2String(const ArrayPtr& items, std::string_view delimiter) {
    std::string out;
    if (!items) return out;
    for (size_t i = 0; i < items->size(); ++i) {
        if (i > 0) out += delimiter;
        const Value& v = (*items)[i];
        out += v.isString() ? v.asString() : v.toText();
    }
    return out;
}

// Searches an upper-case copy but cuts the original, so the text between matches keeps its case.
// Two cursors run side by side, done in the text and searchAt in the copy, because a character may
// take a different number of bytes in upper case. For "Foo foo", "FOO" and "x" the matches at 0
// and 4 give "x x".
std::string strTranI(std::string_view text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return std::string(text);
    const std::string upperSearch = upperAnsi(search);
    // The upper-case copy, built character by character so that every character boundary of
    // the copy maps back to one of the text.
    std::string upper;
    std::vector<std::pair<size_t, size_t>> bounds;  // (offset in copy, offset in text)
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        utf8Decode(text, i);
        bounds.emplace_back(upper.size(), start);
        upper += upperAnsi(text.substr(start, i - start));
    }
    // The closing entry lets a match that reaches the end of the copy map to the end of the text.
    bounds.emplace_back(upper.size(), text.size());
    auto mapBack = [&](size_t upperOffset) -> size_t {
        // The entries were added in rising order, which lower_bound needs. An offset inside a
        // character maps to the start of the next one.
        auto it = std::lower_bound(bounds.begin(), bounds.end(),
                                   std::pair<size_t, size_t>{upperOffset, 0});
        return it == bounds.end() ? text.size() : it->second;
    };

    std::string out;
    size_t done = 0;      // text consumed so far
    size_t searchAt = 0;  // in the copy
    for (;;) {
        size_t f = upper.find(upperSearch, searchAt);
        if (f == std::string::npos) break;
        size_t from = mapBack(f);
        size_t to = mapBack(f + upperSearch.size());
        out.append(text.substr(done, from - done));
        out.append(replacement);
        done = to;
        searchAt = f + upperSearch.size();
    }
    out.append(text.substr(done));
    return out;
}

ArrayPtr aCat(const ArrayPtr& target, const ArrayPtr& source) {
    ArrayPtr t = target ? target : std::make_shared<Array>();
    if (!source) return t;
    // The count is fixed before anything is added. If target and source are the same array,
    // testing size() on each round would never end; this way two elements become four.
    const size_t n = source->size();  // source may be target itself
    t->reserve(t->size() + n);
    for (size_t i = 0; i < n; ++i) t->push_back((*source)[i]);
    return t;
}

namespace {
// The rank settles the order between types, so aSort calls compareValues only for two values of
// equal rank.
int typeRank(const Value& v) {
    switch (v.type()) {
        case ValueType::Nil:
            return 0;
        case ValueType::Logical:
            return 1;
        case ValueType::Number:
            return 2;
        case ValueType::Date:
            return 3;
        case ValueType::String:
            return 4;
        case ValueType::Symbol:
            return 5;
        case ValueType::Array:
            return 6;
        case ValueType::Object:
            return 7;
        case ValueType::Block:
            return 8;
    }
    return 9;
}
}  // namespace

ArrayPtr aSort(const ArrayPtr& items, size_t start, std::optional<size_t> count,
               const std::function<bool(const Value&, const Value&)>& before) {
    if (!items || start == 0 || start > items->size()) return items;
    const size_t from = start - 1;
    // A count beyond the end is cut to what is left: with 5 elements, start 4 and count 9, two are
    // sorted.
    const size_t n = std::min(count.value_or(items->size() - from), items->size() - from);
    auto first = items->begin() + static_cast<std::ptrdiff_t>(from);
    auto last = first + static_cast<std::ptrdiff_t>(n);
    if (before) {
        // The caller's function must be a strict ordering that answers false for equal elements,
        // as stable_sort requires.
        std::stable_sort(first, last, before);
        return items;
    }
    std::stable_sort(first, last, [](const Value& a, const Value& b) {
        const int ra = typeRank(a), rb = typeRank(b);
        if (ra != rb) return ra < rb;
        std::optional<int> c = compareValues(a, b);
        // A pair that compareValues cannot order counts as equal, so the two keep their places.
        return c && *c < 0;
    });
    return items;
}

std::string classNameString(const ObjectPtr& object) {
    return object ? object->className().name() : std::string();
}

bool isCodeBlockEx(const Value& value) {
    // A block value that holds no block answers false at once and is not tried as an object.
    if (value.isBlock()) return value.asBlock() != nullptr;
    const ObjectPtr& o = value.asObject();
    return o && o->respondsTo(Symbol("EVAL"));
}

bool isDestroyed(const Value& value) {
    const ObjectPtr& o = value.asObject();
    return !o || o->destroyed();
}

Value doNothing() {
    return Value();
}

void cleanupServer(Value& server) {
    if (!server.isObject()) return;
    // This copy keeps the object alive while it handles the messages, even if the variable is
    // changed meanwhile.
    ObjectPtr o = server.asObject();
    if (o && o->sendIfDefined(Symbol("USED")).asLogical()) o->send(Symbol("CLOSE"));
    // The variable is cleared last, so it still holds the server if CLOSE throws.
    server = Value(ObjectPtr());
}

}  // namespace kb::core
