/*
 * Converts text between UTF-8 and the single-byte code pages CP1252 and CP850, and maps case by
 * way of CP1252. Decoding indexes a table with the high half of the byte, while encoding searches
 * a sorted reverse table that is built on first use and then shared. Input goes through utf8Decode
 * a character at a time, and ASCII passes without a search. Text bound for CP1252 first takes the
 * storable form that joins combining marks and substitutes near letters; CP850 has no such step.
 */
#include "platform/core/CodePage.h"

#include <algorithm>
#include <array>

#include "platform/core/CodePageTables.h"

namespace kb::core {

namespace {

// Reverse lookup for the high half of a code page: code point -> byte, built once.
struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 128> entries{};
    // Sorting the pairs by code point is what makes the binary search in find valid; the byte only
    // breaks ties.
    explicit Reverse(const char16_t* high) {
        for (int i = 0; i < 128; ++i) entries[i] = {high[i], static_cast<unsigned char>(128 + i)};
        std::sort(entries.begin(), entries.end());
    }
    int find(char32_t c) const {
        // The entries hold 16-bit keys, so a larger value must be refused before the cast: U+100E4
        // would otherwise shrink to U+00E4 and be found as "ä".
        if (c > 0xFFFF) return -1;
        // Byte 0 is below every stored byte (128 to 255), so the search lands on the first entry
        // of that code point.
        auto it = std::lower_bound(entries.begin(), entries.end(),
                                   std::pair<char16_t, unsigned char>{static_cast<char16_t>(c), 0});
        if (it != entries.end() && it->first == c) return it->second;
        return -1;
    }
};

// Built on the first call; the language makes concurrent first calls wait for the one
// construction.
const Reverse& reverse1252() {
    static const Reverse r(detail::kCp1252High);
    return r;
}
const Reverse& reverse850() {
    static const Reverse r(detail::kCp850High);
    return r;
}

std::string decodeWith(std::string_view bytes, const char16_t* high) {
    std::string out;
    // The extra quarter is only an estimate, since a high byte becomes two or three bytes of
    // UTF-8; the string still grows when it is too small.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else
            utf8Append(out, high[b - 128]);
    }
    return out;
}

// The lookup gives a byte or -1, and -1 becomes one "?" per decoded character, not per input byte.
// A broken sequence arrives as U+FFFD for one byte at a time, so each of its bytes is looked up
// separately.
template <class F>
std::string encodeWith(std::string_view utf8, F lookup) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        char32_t c = utf8Decode(utf8, i);
        int v = lookup(c);
        out.push_back(v < 0 ? '?' : static_cast<char>(v));
    }
    return out;
}

bool isCombiningMark(char32_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

// Binary search on the pair (letter, mark), which relies on the table being sorted by both. 0
// means that the pair has no single letter.
char32_t composed(char32_t letter, char32_t mark) {
    const auto* begin = detail::kCp1252Composed;
    const auto* end = begin + detail::kCp1252ComposedCount;
    auto it =
        std::lower_bound(begin, end, std::pair{letter, mark},
                         [](const detail::Composed& e, const std::pair<char32_t, char32_t>& k) {
                             return std::pair<char32_t, char32_t>{e.letter, e.mark} < k;
                         });
    return it != end && it->letter == letter && it->mark == mark ? it->to : 0;
}

// Walks the text as the tables can store it: emit(c, true) for every storable character,
// emit(0, false) for one without a storable character.
template <class Emit>
void forEachStorable(std::string_view utf8, Emit emit) {
    char32_t pending = 0;  // the last character, held back for a combining mark that may follow
    bool hasPending = false;
    bool pendingOk = false;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = utf8Decode(utf8, i);
        if (isCombiningMark(c)) {
            // A mark at the start of the text or after an unstorable character has nothing to join
            // and is dropped.
            if (hasPending && pendingOk) {
                // The joined letter stays pending, so a second mark is tried against it. Without a
                // match the letter is kept and only the mark is lost.
                if (char32_t joined = composed(pending, c)) pending = joined;
            }
            continue;
        }
        if (hasPending) emit(pending, pendingOk);
        pending = storableChar(c);
        // storableChar returns 0 both for "none" and for the NUL character itself, so NUL has to
        // be recognised by the input.
        pendingOk = c == 0 || pending != 0;
        hasPending = true;
    }
    // The last character is still held back when the text ends; without this it would be lost.
    if (hasPending) emit(pending, pendingOk);
}

// A character of 0x80 or above goes to its CP1252 byte, through the table and back to UTF-8: for
// "ä" the table is read at 0xE4.
template <const unsigned char* Table>
std::string mapCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(Table[b]));
            ++i;
            continue;
        }
        size_t start = i;
        char32_t c = utf8Decode(utf8, i);
        int v = unicodeToCp1252(c);
        if (v < 0) {
            // Copies the original bytes, so characters outside CP1252 and even malformed sequences
            // survive unchanged.
            out.append(utf8.substr(start, i - start));
        } else {
            utf8Append(out, cp1252ToUnicode(Table[v]));
        }
    }
    return out;
}

}  // namespace

char32_t cp1252ToUnicode(unsigned char b) {
    return b < 0x80 ? b : detail::kCp1252High[b - 128];
}
char32_t cp850ToUnicode(unsigned char b) {
    return b < 0x80 ? b : detail::kCp850High[b - 128];
}

int unicodeToCp1252(char32_t c) {
    return c < 0x80 ? static_cast<int>(c) : reverse1252().find(c);
}
int unicodeToCp850(char32_t c) {
    return c < 0x80 ? static_cast<int>(c) : reverse850().find(c);
}

// The caller must ensure i < s.size(), as the first byte is read unchecked. i moves on in every
// case, so loops over a text end.
char32_t utf8Decode(std::string_view s, size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    size_t n;  // continuation bytes
    // 0xC0 and 0xC1 could only start overlong two-byte forms. Refusing them here is why the
    // overlong test below needs no case for n == 1.
    if (b >= 0xC2 && b < 0xE0)
        n = 1;
    else if (b >= 0xE0 && b < 0xF0)
        n = 2;
    else if (b >= 0xF0 && b < 0xF5)
        n = 3;
    else {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte sits at i + n, so a sequence cut off by the end of the text is
    // refused before it is read.
    if (i + n >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 for n = 1, 2 or 3. For C3 A4 this gives
    // 3, and the loop makes (3 << 6) | 0x24 = 0xE4, "ä".
    char32_t c = b & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
        unsigned char cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a valid character starting at the offending byte
            // is still decoded.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid.
    if ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += n + 1;
    return c;
}

// Encodes without checking for surrogates or values past U+10FFFF. U+20AC takes the three-byte
// branch and gives E2 82 AC.
void utf8Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string cp1252ToUtf8(std::string_view bytes) {
    return decodeWith(bytes, detail::kCp1252High);
}
std::string cp850ToUtf8(std::string_view bytes) {
    return decodeWith(bytes, detail::kCp850High);
}
std::string utf8ToCp1252(std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (ascii) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    forEachStorable(utf8, [&out](char32_t c, bool ok) {
        // ok implies a CP1252 byte only while the targets in the nearest and composed tables are
        // themselves CP1252 characters; for any other target the -1 would be written as byte 0xFF.
        out.push_back(ok ? static_cast<char>(unicodeToCp1252(c)) : '?');
    });
    return out;
}

char32_t storableChar(char32_t c) {
    if (unicodeToCp1252(c) >= 0) return c;
    // The table's keys are 16 bits wide, so nothing above can be in it.
    if (c > 0xFFFF) return 0;
    const auto* begin = detail::kNearestCp1252;
    const auto* end = begin + detail::kNearestCp1252Count;
    auto it = std::lower_bound(begin, end, c, [](const detail::Nearest& e, char32_t key) {
        return static_cast<char32_t>(e.from) < key;
    });
    return it != end && it->from == c ? it->to : 0;
}

std::string toStorableText(std::string_view utf8, bool* refused) {
    std::string out;
    out.reserve(utf8.size());
    bool any = false;
    forEachStorable(utf8, [&](char32_t c, bool ok) {
        if (ok)
            utf8Append(out, c);
        else
            any = true;
    });
    // Written in both cases, so the caller's flag is also reset to false when nothing was left
    // out.
    if (refused) *refused = any;
    return out;
}

std::string utf8ToCp850(std::string_view utf8) {
    // No nearest letter is tried here: "ř" becomes "?", and so does a combining mark.
    return encodeWith(utf8, unicodeToCp850);
}

namespace {
// Re-encodes the high half of a byte string from one code page into another.
template <char32_t (*From)(unsigned char), int (*To)(char32_t)>
std::string recode(std::string_view bytes) {
    // One byte gives exactly one byte, so the copy is changed in place and keeps its length; bytes
    // below 0x80 are the same in both pages.
    std::string out(bytes);
    for (char& ch : out) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80) {
            int v = To(From(b));
            ch = v < 0 ? '?' : static_cast<char>(v);
        }
    }
    return out;
}
}  // namespace

std::string ansiToOem(std::string_view cp1252) {
    return recode<cp1252ToUnicode, unicodeToCp850>(cp1252);
}
std::string oemToAnsi(std::string_view cp850) {
    return recode<cp850ToUnicode, unicodeToCp1252>(cp850);
}

std::string upperAnsi(std::string_view utf8) {
    return mapCase<detail::kCp1252Upper>(utf8);
}
std::string lowerAnsi(std::string_view utf8) {
    return mapCase<detail::kCp1252Lower>(utf8);
}

}  // namespace kb::core
