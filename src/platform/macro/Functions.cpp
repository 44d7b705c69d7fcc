// The function library of expressions: pure functions with xBase semantics. Nothing here reads
// or writes files, starts processes, changes settings or compiles text to run it (TYPE() only
// asks for the type of a text in the same pure language).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/CodePage.h"
#include "platform/core/Runtime.h"
#include "platform/macro/MacroInternal.h"
#include "platform/macro/Transform.h"

namespace kb::macro::detail {

using core::Date;
using core::Number;

// ---------------------------------------------------------------------------------------------
// Number texts

namespace {
// Indexed by a number of decimals from 0 to 15. roundHalfAway returns early and strNumberInto
// clamps, so neither reads past the end.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// |v| * 10^decimals rounded half away from zero. A tiny relative nudge makes 1.005 (stored as
// 1.00499999...) round as written.
double roundedScaled(double a) {
    // Expects a value that is not negative; callers take std::fabs first and put the sign back.
    // With 1.005 and two decimals, a is about 100.49999999999999, and the added half alone would
    // leave it just below 101. The nudge of about 1e-11 lifts it over, and floor gives 101.
    return std::floor(a + 0.5 + a * 1e-13);
}
}  // namespace

// Works on the absolute value, so halves move away from zero on both sides: -2.5 with 0 decimals
// gives -3. A value that is not finite, decimals outside 0 to 15, or a scaled value of 9e15 and up
// comes back unchanged. Near that limit a double has no fraction left to round.
double roundHalfAway(double v, int decimals) {
    if (!std::isfinite(v) || decimals > 15 || decimals < 0) return v;
    double p = kPow10[decimals];
    double y = std::fabs(v) * p;
    if (y >= 9e15) return v;
    double r = roundedScaled(y) / p;
    return v < 0 ? -r : r;
}

// A width stored with the number wins, and negative decimals then count as 0. Otherwise the width
// is 10 places plus the point and the decimals, so a number with two decimals gets 13. If the
// decimals are unknown too, a fraction below 1e-9 counts as none, and any other takes the
// runtime's default.
void strDefaults(const Number& n, int& width, int& decimals) {
    if (n.width >= 0) {
        width = n.width;
        decimals = std::max<int>(n.decimals, 0);
        return;
    }
    if (n.decimals >= 0)
        decimals = n.decimals;
    else
        decimals =
            std::fabs(n.value - std::trunc(n.value)) < 1e-9 ? 0 : core::runtime().defaultDecimals;
    width = 10 + (decimals > 0 ? decimals + 1 : 0);
}

namespace {
// The two digits of n, for n from 0 to 99, start at offset 2 * n, so an index must stay below 100.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
}  // namespace

// Writes exactly width bytes that end just before end, aligned right and filled with blanks; width
// must not be negative. False means that nothing was written and the caller has to take another
// way. 1234.5 with width 10 and two decimals is scaled to 123450 and comes out as three blanks and
// 1234.50.
bool strNumberInto(char* end, double v, int width, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    double a = std::fabs(v) * kPow10[decimals];
    // Below 9e15 the scaled value has at most 16 digits, which fits both the integer type and the
    // digits buffer. The test also stops infinity and NaN before the cast, where they would be
    // undefined behaviour.
    if (!std::isfinite(a) || a >= 9e15 || width > kMaxStrWidthInPlace) return false;
    char* const begin = end - width;
    // Whole numbers without decimals need no rounding.
    double r = (decimals == 0 && a == std::trunc(a)) ? a : roundedScaled(a);
    auto scaled = static_cast<unsigned long long>(r);
    char digits[24];
    char* q = digits + sizeof digits;
    // The digits are made from the last to the first, two per division, so q moves down from the
    // end of the buffer.
    while (scaled >= 100) {
        unsigned pair = static_cast<unsigned>(scaled % 100);
        scaled /= 100;
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * pair, 2);
    }
    if (scaled >= 10) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * scaled, 2);
    } else {
        *--q = static_cast<char>('0' + scaled);
    }
    // n counts the digits made so far. 0.05 with two decimals has only the digit 5 here and is
    // filled up to 005, from which the code below makes 0.05.
    int n = static_cast<int>(digits + sizeof digits - q);
    // At least one digit before the decimal point.
    while (n <= decimals) {
        *--q = '0';
        ++n;
    }
    // The sign takes a place only when something other than zero remains after rounding, so -0.001
    // with two decimals gives 0.00 and not -0.00. The test before writing the sign must stay the
    // same as this one, or the length would be wrong.
    int len = n + (decimals > 0 ? 1 : 0) + (v < 0 && r != 0 ? 1 : 0);
    // A number that does not fit becomes stars across the whole width, so 12345 in three places
    // gives ***. That is a finished result, hence true.
    if (len > width) {
        std::memset(begin, '*', static_cast<size_t>(width));
        return true;
    }
    // The field is filled from the right: decimals, point, whole part, sign, and blanks for what
    // is left up to begin.
    char* w = end;
    if (decimals > 0) {
        w -= decimals;
        std::memcpy(w, q + n - decimals, static_cast<size_t>(decimals));
        *--w = '.';
    }
    w -= n - decimals;
    std::memcpy(w, q, static_cast<size_t>(n - decimals));
    if (v < 0 && r != 0) *--w = '-';
    std::memset(begin, ' ', static_cast<size_t>(w - begin));
    return true;
}

// Tries the fast way in a local buffer first. Numbers too large for it and widths above
// kMaxStrWidthInPlace go through snprintf, with the same rounding helper, blanks and stars. A
// width of 0 or less gives an empty text.
std::string strNumber(double v, int width, int decimals) {
    if (width <= 0) return std::string();
    char buf[kMaxStrWidthInPlace];
    if (strNumberInto(buf + sizeof buf, v, width, decimals))
        return std::string(buf + sizeof buf - width, static_cast<size_t>(width));
    decimals = std::clamp(decimals, 0, 15);
    // The largest double has 309 digits before the point, so with sign, point and 15 decimals the
    // text stays well below 400 bytes.
    std::string big(400, '\0');
    int n = std::snprintf(big.data(), big.size(), "%.*f", decimals, roundHalfAway(v, decimals));
    big.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (static_cast<int>(big.size()) > width) return std::string(static_cast<size_t>(width), '*');
    big.insert(0, static_cast<size_t>(width) - big.size(), ' ');
    return big;
}

// Returns false on the first byte of 0x80 or above. The whole text is checked before any byte is
// changed, so after false the caller still holds the original and can use the slower code page
// mapping.
bool mapAsciiCase(char* p, size_t n, bool upper) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & kHigh) return false;
    }
    for (size_t k = i; k < n; ++k)
        if (static_cast<unsigned char>(p[k]) >= 0x80) return false;
    const unsigned char from = upper ? 'a' : 'A';
    // Eight bytes at a time: a byte in [from, from + 25] gets its 0x20 bit flipped.
    const uint64_t geFrom = (0x80 - from) * kOnes;
    // Each sum sets a byte's high bit when the byte reaches a bound. For upper case, geFrom adds
    // 0x1F and gtTo adds 0x05 to each byte: 'a' gives 0x80 and 0x66, 'z' gives 0x99 and 0x7F, and
    // the next character after 'z' gives 0x9A and 0x80. Since all bytes are below 0x80, no sum
    // carries into its neighbour.
    const uint64_t gtTo = (0x80 - (from + 26)) * kOnes;
    for (i = 0; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        uint64_t inRange = (w + geFrom) & ~(w + gtTo) & kHigh;
        // The mark sits in bit 0x80 of each matching byte; shifted right by two it becomes 0x20,
        // the bit in which ASCII upper and lower case differ.
        w ^= inRange >> 2;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; ++i) {
        auto ch = static_cast<unsigned char>(p[i]);
        if (ch >= from && ch <= from + 25) p[i] = static_cast<char>(ch ^ 0x20);
    }
    return true;
}

namespace {

using core::Value;

// ---------------------------------------------------------------------------------------------
// Helpers

long long intArg(const Value& v) {
    // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. Infinity and NaN give 0, and the clamp
    // keeps the cast within the range of long long.
    double d = v.asNumber();
    if (!std::isfinite(d)) return 0;
    d = std::clamp(d, -9e15, 9e15);
    return static_cast<long long>(std::trunc(d));
}

// Returns only when the error handler supplied a substitute, which then becomes the function's
// result; otherwise raiseEvalError throws Abort.
Value overflow(Call& c) {
    return raiseEvalError(c.f, core::kGenStrOverflow, c.name,
                          std::string(c.name) + ": text too long");
}

// The characters [first, first + count) of a UTF-8 text (0-based, clipped).
std::string charSlice(std::string_view s, size_t first, size_t count) {
    // Positions count characters while the text is stored as UTF-8, so both ends are turned into
    // byte offsets. A start at or behind the end gives an empty text.
    size_t b = core::utf8Offset(s, first);
    if (b >= s.size()) return std::string();
    std::string_view rest = s.substr(b);
    return std::string(rest.substr(0, core::utf8Offset(rest, count)));
}

// The text STR would give with its default width, without the leading blanks.
std::string strOfNumber(const Value& v) {
    int w, d;
    strDefaults(v.asNumberWithHints(), w, d);
    std::string s = strNumber(v.asNumber(), w, d);
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// The text that the PAD functions pad: texts as they are, numbers and dates converted.
bool padText(const Value& v, std::string& out) {
    if (v.isString())
        out = v.asString();
    else if (v.isNumber())
        out = strOfNumber(v);
    else if (v.isDate())
        out = v.asDate().toText();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Strings

// STR's width and decimals; false when an argument has the wrong type.
bool strArgs(Call& c, int& width, int& dec) {
    // Types are checked before anything is converted, and on false width and dec are not set. When
    // the width is absent, the defaults of the number apply and a given number of decimals is
    // checked but not used.
    if (!c.args[0].isNumber()) return false;
    if (c.has(1) && !c.args[1].isNumber()) return false;
    if (c.has(2) && !c.args[2].isNumber()) return false;
    if (c.has(1)) {
        width = static_cast<int>(std::clamp<long long>(intArg(c.args[1]), 0, 255));
        dec = c.has(2) ? static_cast<int>(std::clamp<long long>(intArg(c.args[2]), 0, 15)) : 0;
        // Keeps room for one digit and the point: width 4 with 3 decimals is cut to 2 decimals, so
        // 9.99 still fits. At width 1 the result is held at 0.
        if (c.has(2) && dec > 0 && width <= dec + 1) dec = std::max(0, width - 2);
    } else {
        strDefaults(c.args[0].asNumberWithHints(), width, dec);
    }
    return true;
}

Value fnStr(Call& c) {
    int width, dec;
    if (!strArgs(c, width, dec)) {
        // Finds the first argument of the wrong type. It tests the same conditions as strArgs, so
        // after a false from there it does return, and the unset width and dec are not read.
        for (size_t i = 0; i < c.count(); ++i)
            if ((i == 0 || c.has(i)) && !c.args[i].isNumber())
                return c.argError(static_cast<int>(i));
    }
    return Value(strNumber(c.args[0].asNumber(), width, dec));
}

// STR inside a concatenation: the digits go straight into the key's buffer.
bool appendStr(Call& c, std::string& out) {
    // On false, out has its old length and content, so the caller can still append the value in
    // another way.
    int width, dec;
    if (!strArgs(c, width, dec) || width > kMaxStrWidthInPlace) return false;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(width));
    // The resize above made the room first, because strNumberInto writes backwards from the end it
    // is given.
    if (!strNumberInto(out.data() + at + width, c.args[0].asNumber(), width, dec)) {
        out.resize(at);
        return false;
    }
    return true;
}

// Appends exactly eight bytes for every date. The empty date becomes eight blanks, so that key
// parts keep their length and it sorts before the digits of real dates.
bool appendDtos(Call& c, std::string& out) {
    if (!c.args[0].isDate()) return false;
    Date d = c.args[0].asDate();
    if (d.empty()) {
        out.append(8, ' ');
        return true;
    }
    int y, m, dd;
    d.ymd(y, m, dd);
    char buf[8];
    // The year goes out in two halves, 2024 as 20 and 24; the remainders hold each index within
    // the pair table.
    std::memcpy(buf, kDigitPairs + 2 * (y / 100 % 100), 2);
    std::memcpy(buf + 2, kDigitPairs + 2 * (y % 100), 2);
    std::memcpy(buf + 4, kDigitPairs + 2 * m, 2);
    std::memcpy(buf + 6, kDigitPairs + 2 * dd, 2);
    out.append(buf, 8);
    return true;
}

// Lets fnStr format the number and then turns the leading blanks into zeros, so the width stays
// the same. A minus sign moves to the front: two blanks and -5 become -005. Stars stay as they
// are, and so does a substitute that is not a text.
Value fnStrZero(Call& c) {
    Value s = fnStr(c);
    if (!s.isString()) return s;
    std::string t = s.asString();
    size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos || t[b] == '*') return Value(t);
    if (t[b] == '-')
        t = "-" + std::string(b, '0') + t.substr(b + 1);
    else
        t = std::string(b, '0') + t.substr(b);
    return Value(t);
}

// Reads blanks or tabs, a sign, digits and a fraction, and stops at the first other character:
// "12.50abc" gives 12.5 with two decimals noted for later formatting. A text without digits gives
// 0.
Value fnVal(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    const std::string& s = c.args[0].asString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t b = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    int dec = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++dec;
        }
    }
    // Only the scanned part reaches strtod, so exponents and hexadecimal forms, which it would
    // accept, do not count: "1e5" gives 1.
    double v = std::strtod(s.substr(b, i - b).c_str(), nullptr);
    return Value(Number{v, -1, static_cast<int16_t>(dec)});
}

// Counts characters in a text, not bytes, and elements in an array.
Value fnLen(Call& c) {
    const Value& v = c.args[0];
    if (v.isString()) return Value(static_cast<int64_t>(core::utf8Length(v.asString())));
    if (v.isArray() && v.asArray()) return Value(static_cast<int64_t>(v.asArray()->size()));
    return c.argError(0);
}

// Changes a pure ASCII text in its argument slot and moves it out, which saves a copy. When
// mapAsciiCase refuses, the text is still unchanged and goes through the code page mapping
// instead.
template <bool Upper>
Value mapCase(Call& c) {
    std::string* s = c.args[0].stringPtr();
    if (!s) return c.argError(0);
    if (mapAsciiCase(s->data(), s->size(), Upper)) return std::move(c.args[0]);
    return Value(Upper ? core::upperAnsi(*s) : core::lowerAnsi(*s));
}

Value fnUpper(Call& c) {
    return mapCase<true>(c);
}
Value fnLower(Call& c) {
    return mapCase<false>(c);
}

// Shortens the argument where it stands and moves it out, so args[0] must not be read afterwards.
// Only blanks are cut, tabs stay; a text of blanks becomes empty.
Value fnRTrim(Call& c) {
    std::string* s = c.args[0].stringPtr();
    if (!s) return c.argError(0);
    size_t e = s->find_last_not_of(' ');
    s->resize(e == std::string::npos ? 0 : e + 1);
    return std::move(c.args[0]);
}

Value fnLTrim(Call& c) {
    std::string* s = c.args[0].stringPtr();
    if (!s) return c.argError(0);
    size_t b = s->find_first_not_of(' ');
    s->erase(0, b == std::string::npos ? s->size() : b);
    return std::move(c.args[0]);
}

Value fnAllTrim(Call& c) {
    Value v = fnRTrim(c);
    if (!v.isString()) return v;
    // fnRTrim moved the text out of its slot, and fnLTrim reads it from there, so it has to be put
    // back first.
    c.args[0] = std::move(v);
    return fnLTrim(c);
}

Value fnSubstr(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    if (c.has(2) && !c.args[2].isNumber()) return c.argError(2);
    const std::string& s = c.args[0].asString();
    long long len = static_cast<long long>(core::utf8Length(s));
    long long start = intArg(c.args[1]);
    // A negative start counts from the end: -2 in a text of 5 characters gives 4, the last but
    // one. A start before the beginning, like 0, becomes 1.
    if (start < 0) start = std::max(1LL, len + start + 1);
    if (start == 0) start = 1;
    if (start > len) return Value(std::string());
    long long count = c.has(2) ? intArg(c.args[2]) : len;
    if (count <= 0) return Value(std::string());
    return Value(charSlice(s, static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

Value fnLeft(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    long long n = intArg(c.args[1]);
    if (n <= 0) return Value(std::string());
    return Value(std::string(core::utf8Left(c.args[0].asString(), static_cast<size_t>(n))));
}

Value fnRight(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    const std::string& s = c.args[0].asString();
    long long n = intArg(c.args[1]);
    long long len = static_cast<long long>(core::utf8Length(s));
    if (n <= 0) return Value(std::string());
    // Asking for as much as there is, or more, gives the whole text; the subtraction below
    // therefore cannot go negative.
    if (n >= len) return Value(s);
    return Value(s.substr(core::utf8Offset(s, static_cast<size_t>(len - n))));
}

// Turns the byte position of a hit into a character position that starts at 1, with 0 for no hit.
// In "üb" the letter b is at byte 2, one character precedes it, and the answer is 2.
Value atResult(std::string_view hay, size_t bytePos) {
    if (bytePos == std::string::npos) return Value(0);
    return Value(static_cast<int64_t>(core::utf8Length(hay.substr(0, bytePos)) + 1));
}

Value fnAt(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isString()) return c.argError(1);
    const std::string& needle = c.args[0].asString();
    // An empty search text would be found at once by find(); here it counts as not found.
    if (needle.empty()) return Value(0);
    return atResult(c.args[1].asString(), c.args[1].asString().find(needle));
}

Value fnRat(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isString()) return c.argError(1);
    const std::string& needle = c.args[0].asString();
    if (needle.empty()) return Value(0);
    return atResult(c.args[1].asString(), c.args[1].asString().rfind(needle));
}

enum class Pad { Left, Right, Centre };

// The result has n characters. A text that is already as long or longer is cut to its first n
// characters, for PADL and PADC too.
Value pad(Call& c, Pad how) {
    std::string s;
    if (!padText(c.args[0], s)) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    std::string fill = " ";
    // Only the first character of the fill text is used, and an empty one leaves the blank in
    // place.
    if (c.has(2)) {
        if (!c.args[2].isString()) return c.argError(2);
        if (!c.args[2].asString().empty())
            fill = std::string(core::utf8Left(c.args[2].asString(), 1));
    }
    long long n = intArg(c.args[1]);
    if (n <= 0) return Value(std::string());
    size_t len = core::utf8Length(s);
    if (static_cast<size_t>(n) <= len)
        return Value(std::string(core::utf8Left(s, static_cast<size_t>(n))));
    size_t missing = static_cast<size_t>(n) - len;
    // Computed in double because n can reach 9e15 and the product could wrap around in an integer
    // type, which would let a huge length pass.
    if (static_cast<double>(missing) * static_cast<double>(fill.size()) +
            static_cast<double>(s.size()) >
        static_cast<double>(kMaxStringBytes))
        return overflow(c);
    auto rep = [&](size_t k) {
        std::string r;
        r.reserve(k * fill.size());
        for (size_t i = 0; i < k; ++i) r += fill;
        return r;
    };
    switch (how) {
        case Pad::Left:
            return Value(rep(missing) + s);
        case Pad::Right:
            return Value(s + rep(missing));
        default:
            // When the missing places are odd in number, the extra one goes to the right: of 5,
            // two stand before the text and three behind it.
            return Value(rep(missing / 2) + s + rep(missing - missing / 2));
    }
}

Value fnPadL(Call& c) {
    return pad(c, Pad::Left);
}
Value fnPadR(Call& c) {
    return pad(c, Pad::Right);
}
Value fnPadC(Call& c) {
    return pad(c, Pad::Centre);
}

Value fnSpace(Call& c) {
    if (!c.args[0].isNumber()) return c.argError(0);
    long long n = intArg(c.args[0]);
    if (n <= 0) return Value(std::string());
    if (static_cast<unsigned long long>(n) > kMaxStringBytes) return overflow(c);
    return Value(std::string(static_cast<size_t>(n), ' '));
}

Value fnReplicate(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    long long n = intArg(c.args[1]);
    const std::string& s = c.args[0].asString();
    if (n <= 0 || s.empty()) return Value(std::string());
    // The product is checked in double before anything is reserved, since n times the size could
    // wrap around as an integer.
    if (static_cast<double>(n) * static_cast<double>(s.size()) >
        static_cast<double>(kMaxStringBytes))
        return overflow(c);
    std::string r;
    r.reserve(static_cast<size_t>(n) * s.size());
    for (long long i = 0; i < n; ++i) r += s;
    return Value(r);
}

// The fourth argument is the occurrence at which replacing starts, the fifth how many are
// replaced; a negative count means all. "aaaa" with "a", "b", 2, 2 copies the first hit, replaces
// two, and then takes over the rest, which gives "abba".
Value fnStrTran(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    if (!c.args[1].isString()) return c.argError(1);
    if (c.has(2) && !c.args[2].isString()) return c.argError(2);
    if (c.has(3) && !c.args[3].isNumber()) return c.argError(3);
    if (c.has(4) && !c.args[4].isNumber()) return c.argError(4);
    const std::string& s = c.args[0].asString();
    const std::string& search = c.args[1].asString();
    std::string repl = c.has(2) ? c.args[2].asString() : std::string();
    long long first = c.has(3) ? intArg(c.args[3]) : 1;
    long long count = c.has(4) ? intArg(c.args[4]) : -1;
    // An empty search text must leave here: it would be found at the same position again and
    // again, and the loop would not end.
    if (search.empty() || count == 0) return Value(s);
    if (first < 1) first = 1;
    std::string out;
    size_t pos = 0;
    long long seen = 0, replaced = 0;
    for (;;) {
        size_t hit = s.find(search, pos);
        if (hit == std::string::npos || (count > 0 && replaced >= count)) break;
        ++seen;
        out.append(s, pos, hit - pos);
        if (seen >= first) {
            out += repl;
            ++replaced;
        } else {
            out += search;
        }
        // Searching goes on behind the hit in the source text, so inserted text is not searched
        // again.
        pos = hit + search.size();
        if (out.size() > kMaxStringBytes) return overflow(c);
    }
    out.append(s, pos, std::string::npos);
    return Value(out);
}

Value fnChr(Call& c) {
    if (!c.args[0].isNumber()) return c.argError(0);
    // Codes wrap at 256: 321 gives 65 and -1 gives 255. The % operator keeps the sign, hence the
    // correction for negative codes.
    long long n = intArg(c.args[0]) % 256;
    if (n < 0) n += 256;
    std::string out;
    core::utf8Append(out, core::cp1252ToUnicode(static_cast<unsigned char>(n)));
    return Value(out);
}

Value fnAsc(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    const std::string& s = c.args[0].asString();
    if (s.empty()) return Value(0);
    size_t i = 0;
    char32_t ch = core::utf8Decode(s, i);
    // ASCII needs no table. A negative answer from the code page lookup becomes 63, the code of
    // the question mark; an empty text has already given 0.
    int code = ch < 0x80 ? static_cast<int>(ch) : core::unicodeToCp1252(ch);
    return Value(code < 0 ? '?' : code);
}

// ---------------------------------------------------------------------------------------------
// Dates

Value fnDtos(Call& c) {
    if (!c.args[0].isDate()) return c.argError(0);
    return Value(c.args[0].asDate().dtos());
}

Value fnDtoc(Call& c) {
    if (!c.args[0].isDate()) return c.argError(0);
    return Value(c.args[0].asDate().toText());
}

Value fnCtod(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    return Value(Date::fromText(c.args[0].asString()));
}

Value fnStod(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    return Value(Date::fromDtos(c.args[0].asString()));
}

Value fnDate(Call&) {
    return Value(Date::today());
}

// The part is chosen by number: 0 year, 1 month, 2 day, anything else the day of the week.
Value datePart(Call& c, int which) {
    if (!c.args[0].isDate()) return c.argError(0);
    Date d = c.args[0].asDate();
    int y, m, dd;
    d.ymd(y, m, dd);
    switch (which) {
        case 0:
            return Value(y);
        case 1:
            return Value(m);
        case 2:
            return Value(dd);
        default:
            return Value(d.dow());
    }
}

Value fnYear(Call& c) {
    return datePart(c, 0);
}
Value fnMonth(Call& c) {
    return datePart(c, 1);
}
Value fnDay(Call& c) {
    return datePart(c, 2);
}
Value fnDow(Call& c) {
    return datePart(c, 3);
}

// ---------------------------------------------------------------------------------------------
// Numbers

Value fnRound(Call& c) {
    if (!c.args[0].isNumber()) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    int d = static_cast<int>(std::clamp<long long>(intArg(c.args[1]), -15, 15));
    double v = c.args[0].asNumber();
    double r;
    if (d >= 0) {
        r = roundHalfAway(v, d);
    } else {
        // Negative places round before the point by scaling down first: ROUND(1250, -2) turns 1250
        // into 12.5, rounds it to 13 and gives 1300.
        double p = std::pow(10.0, -d);
        r = roundHalfAway(v / p, 0) * p;
    }
    // The places become the decimals hint, so that a later STR without arguments shows as many;
    // negative places count as 0.
    return Value(Number{r, -1, static_cast<int16_t>(std::max(d, 0))});
}

Value fnInt(Call& c) {
    if (!c.args[0].isNumber()) return c.argError(0);
    return Value(Number{std::trunc(c.args[0].asNumber()), -1, 0});
}

Value fnAbs(Call& c) {
    if (!c.args[0].isNumber()) return c.argError(0);
    // Keeps the width and decimals hints, so the result is formatted like its argument.
    Number n = c.args[0].asNumberWithHints();
    n.value = std::fabs(n.value);
    return Value(n);
}

Value fnMod(Call& c) {
    if (!c.args[0].isNumber()) return c.argError(0);
    if (!c.args[1].isNumber()) return c.argError(1);
    double a = c.args[0].asNumber(), b = c.args[1].asNumber();
    if (b == 0) return raiseEvalError(c.f, core::kGenZeroDiv, "MOD", "MOD by zero");
    double r = std::fmod(a, b);
    // fmod takes the sign of the first number. MOD(-7, 3) has the remainder -1 and becomes 2;
    // MOD(7, -3) has 1 and becomes -2.
    if (r != 0 && ((r < 0) != (b < 0))) r += b;  // the sign of the divisor
    return Value(Number{r, -1, -1});
}

// Returns one of the two arguments with its formatting hints. Both must be numbers or both dates;
// for a mixed pair the second argument is reported, unless the first is neither.
Value minMax(Call& c, bool max) {
    const Value& a = c.args[0];
    const Value& b = c.args[1];
    if (a.isNumber() && b.isNumber()) return (a.asNumber() >= b.asNumber()) == max ? a : b;
    if (a.isDate() && b.isDate()) return (a.asDate() >= b.asDate()) == max ? a : b;
    return c.argError(a.isNumber() || a.isDate() ? 1 : 0);
}

Value fnMax(Call& c) {
    return minMax(c, true);
}
Value fnMin(Call& c) {
    return minMax(c, false);
}

// ---------------------------------------------------------------------------------------------
// Values

Value fnEmpty(Call& c) {
    return Value(c.args[0].empty());
}

Value fnValType(Call& c) {
    return Value(std::string(1, c.args[0].typeLetter()));
}

Value fnType(Call& c) {
    if (!c.args[0].isString()) return c.argError(0);
    return Value(typeOfText(c.args[0].asString(), c.f.ctx));
}

// DESCEND: a key whose ascending order is the descending order of the value.
//   text    every CP1252 byte b becomes (256 - b) mod 256 (0 stays 0); the result is held as
//           UTF-8 like every text, so the index writer stores exactly those bytes
//   number  its negation
//   date    the number -(Julian day number); the empty date gives 0, which sorts after every
//           real date, as it sorts before them ascending
//   logical its negation; NIL stays NIL
Value fnDescend(Call& c) {
    const Value& v = c.args[0];
    switch (v.type()) {
        case core::ValueType::String: {
            // The bytes are inverted in the code page, where each character is one byte, so the
            // key keeps its length. 'A' (65) becomes 191 and 'B' (66) becomes 190, which puts B
            // before A.
            std::string bytes = core::utf8ToCp1252(v.asString());
            for (char& ch : bytes)
                ch = static_cast<char>((256 - static_cast<unsigned char>(ch)) & 0xFF);
            return Value(core::cp1252ToUtf8(bytes));
        }
        case core::ValueType::Number: {
            Number n = v.asNumberWithHints();
            // Zero is handled apart because negating it would give -0.0.
            n.value = n.value == 0 ? 0.0 : -n.value;
            return Value(n);
        }
        case core::ValueType::Date:
            return Value(Number{
                v.asDate().empty() ? 0.0 : -static_cast<double>(v.asDate().julian()), -1, 0});
        case core::ValueType::Logical:
            return Value(!v.asLogical());
        case core::ValueType::Nil:
            return Value();
        default:
            return c.argError(0);
    }
}

Value fnDeleted(Call& c) {
    return Value(c.f.ctx ? c.f.ctx->deleted() : false);
}
Value fnRecNo(Call& c) {
    return Value(static_cast<int64_t>(c.f.ctx ? c.f.ctx->recNo() : 0));
}

// Pictures are short; a longer one is refused rather than formatted character by character.
constexpr size_t kMaxPictureBytes = 4096;

Value fnTransform(Call& c) {
    // The picture is checked before the value, so a wrong picture is reported even when the value
    // is unsuitable too.
    if (!c.args[1].isString() || c.args[1].asString().size() > kMaxPictureBytes)
        return c.argError(1);
    const Value& v = c.args[0];
    if (v.isArray() || v.isObject() || v.isBlock() || v.isSymbol()) return c.argError(0);
    return Value(transform(v, c.args[1].asString()));
}

// The table entries let findFunction know both names and their three arguments; a call that did
// arrive here would raise an argument error.
Value fnNever(Call& c) {
    return c.argError();
}  // IIF and IF are compiled inline

// The allow-list, sorted by name.
const FunctionDef kFunctions[] = {
    {"ABS", 1, 1, fnAbs},
    {"ALLTRIM", 1, 1, fnAllTrim},
    {"ASC", 1, 1, fnAsc},
    {"AT", 2, 2, fnAt},
    {"CHR", 1, 1, fnChr},
    {"CTOD", 1, 1, fnCtod},
    {"DATE", 0, 0, fnDate},
    {"DAY", 1, 1, fnDay},
    {"DELETED", 0, 0, fnDeleted},
    {"DESCEND", 1, 1, fnDescend},
    {"DOW", 1, 1, fnDow},
    {"DTOC", 1, 1, fnDtoc},
    {"DTOS", 1, 1, fnDtos, appendDtos},
    {"EMPTY", 1, 1, fnEmpty},
    {"IF", 3, 3, fnNever},
    {"IIF", 3, 3, fnNever},
    {"INT", 1, 1, fnInt},
    {"LEFT", 2, 2, fnLeft},
    {"LEN", 1, 1, fnLen},
    {"LOWER", 1, 1, fnLower},
    {"LTRIM", 1, 1, fnLTrim},
    {"MAX", 2, 2, fnMax},
    {"MIN", 2, 2, fnMin},
    {"MOD", 2, 2, fnMod},
    {"MONTH", 1, 1, fnMonth},
    {"PADC", 2, 3, fnPadC},
    {"PADL", 2, 3, fnPadL},
    {"PADR", 2, 3, fnPadR},
    {"RAT", 2, 2, fnRat},
    {"RECNO", 0, 0, fnRecNo},
    {"REPLICATE", 2, 2, fnReplicate},
    {"RIGHT", 2, 2, fnRight},
    {"ROUND", 2, 2, fnRound},
    {"RTRIM", 1, 1, fnRTrim},
    {"SPACE", 1, 1, fnSpace},
    {"STOD", 1, 1, fnStod},
    {"STR", 1, 3, fnStr, appendStr},
    {"STRTRAN", 2, 5, fnStrTran},
    {"STRZERO", 1, 3, fnStrZero},
    {"SUBSTR", 2, 3, fnSubstr},
    {"TRANSFORM", 2, 2, fnTransform},
    {"TRIM", 1, 1, fnRTrim},
    {"TYPE", 1, 1, fnType},
    {"UPPER", 1, 1, fnUpper},
    {"VAL", 1, 1, fnVal},
    {"VALTYPE", 1, 1, fnValType},
    {"YEAR", 1, 1, fnYear},
};

}  // namespace

// Binary search, so the table must stay in byte order and the name must already be in upper case;
// an entry out of place could become unreachable.
const FunctionDef* findFunction(std::string_view upperName) {
    auto it = std::lower_bound(
        std::begin(kFunctions), std::end(kFunctions), upperName,
        [](const FunctionDef& d, std::string_view n) { return std::string_view(d.name) < n; });
    // lower_bound gives the first entry that is not smaller, which need not be a match: "TRI"
    // lands on TRIM and must be refused.
    if (it == std::end(kFunctions) || std::string_view(it->name) != upperName) return nullptr;
    return &*it;
}

// Built on the first call and kept, so the reference stays valid; IF and IIF are included.
const std::vector<std::string>& libraryNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& d : kFunctions) v.emplace_back(d.name);
        return v;
    }();
    return names;
}

}  // namespace kb::macro::detail
