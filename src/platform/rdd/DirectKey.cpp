/*
 * Builds index keys straight from the bytes of a record image, for key expressions simple enough
 * not to need the compiled expression. DirectKey::compile reads the expression with Reader and
 * turns each term into a Part that says where the field lies and how it is rendered; an empty
 * result means the expression is not one of these forms. make and appendTo then run the parts over
 * an image and join their bytes into one key. They return false for field contents whose direct
 * key might differ from the compiled expression's, so a caller has to be ready to evaluate that
 * record the other way.
 */
#include "platform/rdd/DirectKey.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/core/AsciiBytes.h"
#include "platform/core/CodePage.h"
#include "platform/core/Date.h"
#include "platform/core/Symbol.h"
#include "platform/rdd/cdx/CdxKey.h"

namespace kb::rdd {

namespace {

// Per CP1252 byte: the byte a text field's key holds for it (the byte itself, or its upper-case
// form), kUnsafe when the way through UTF-8 that the compiled expression takes could change it.
struct ByteMaps {
    // One bit above the byte range, so OR-ing the entries of a whole field keeps it set if a
    // single byte was unsafe, and one test after the loop is enough.
    static constexpr uint16_t kUnsafe = 0x100;
    std::array<uint16_t, 256> text{};
    std::array<uint16_t, 256> upper{};
    ByteMaps() {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const std::string utf8 = core::cp1252ToUtf8(one);
            const bool kept = core::utf8ToCp1252(utf8) == one;
            const std::string up = core::utf8ToCp1252(core::upperAnsi(utf8));
            const size_t i = static_cast<size_t>(b);
            text[i] = kept ? static_cast<uint16_t>(b) : kUnsafe;
            // An upper-case form that is not exactly one CP1252 byte is unsafe too, since the key
            // must keep the field's length.
            upper[i] = kept && up.size() == 1 ? static_cast<unsigned char>(up[0]) : kUnsafe;
        }
    }
};

// The tables are filled on the first call and shared afterwards; a function-local static is
// initialised once even when threads race for it.
const ByteMaps& byteMaps() {
    static const ByteMaps maps;
    return maps;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The expression's terms: NAME or NAME(NAME[, digits[, digits]]) joined by "+".
class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}
    void blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    // Consumes the character only on a match, so a caller can test for an optional "(", "," or "+"
    // and go on from the same place.
    bool at(char c) {
        blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool end() {
        blanks();
        return i_ == s_.size();
    }
    // Returns the name in upper case, or "" with nothing but blanks consumed when no letter or
    // underscore comes next.
    std::string name() {
        blanks();
        size_t b = i_;
        if (i_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
            while (i_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
                ++i_;
        return core::asciiUpper(s_.substr(b, i_ - b));
    }
    // Returns -1 when no digit follows. At most four digits are taken, so the value cannot
    // overflow; a fifth stays unread and makes the caller's check for "," or ")" fail.
    int number() {
        blanks();
        int v = 0;
        size_t b = i_;
        while (i_ < s_.size() && isDigit(s_[i_]) && i_ - b < 4) v = v * 10 + (s_[i_++] - '0');
        return i_ == b ? -1 : v;
    }

  private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

std::optional<DirectKey> DirectKey::compile(std::string_view expr, const DbfStructure& structure,
                                            char keyType, int keyLength) {
    Reader r(expr);
    DirectKey k;
    // fieldPos counts from 1 and the vector from 0; a name that is no field gives null, which ends
    // the compile.
    auto field = [&](const std::string& name) -> const FieldInfo* {
        int pos = structure.fieldPos(name);
        return pos > 0 ? &structure.fields()[static_cast<size_t>(pos - 1)] : nullptr;
    };
    do {
        std::string name = r.name();
        if (name.empty()) return std::nullopt;
        Part p;
        const FieldInfo* f = nullptr;
        // The parenthesis decides between function and field, so a field that is itself named
        // UPPER still works as a bare name.
        if (r.at('(')) {
            f = field(r.name());
            if (!f) return std::nullopt;
            if (name == "UPPER" && f->type == 'C') {
                p.kind = Kind::Upper;
            } else if (name == "DTOS" && f->type == 'D') {
                p.kind = Kind::Dtos;
            } else if (name == "STR" && (f->type == 'N' || f->type == 'F') && r.at(',')) {
                p.kind = Kind::Str;
                p.width = r.number();
                p.decimals = r.at(',') ? r.number() : 0;
                // Only the forms whose text is the field's own: its decimals, room for them.
                if (p.width < 1 || p.width > 64 || p.decimals != f->decimals ||
                    (p.decimals > 0 && p.width <= p.decimals + 1))
                    return std::nullopt;
            } else {
                return std::nullopt;
            }
            if (!r.at(')')) return std::nullopt;
        } else {
            f = field(name);
            if (!f) return std::nullopt;
            if (f->type == 'C')
                p.kind = Kind::Text;
            else if (f->type == 'N' || f->type == 'F')
                p.kind = Kind::Number;
            else if (f->type == 'D')
                p.kind = Kind::Date;
            else
                return std::nullopt;
        }
        // Offset and length are copied, so the finished key does not depend on the structure
        // staying alive.
        p.offset = f->offset;
        p.length = f->length;
        k.parts_.push_back(p);
    } while (r.at('+'));
    // Whatever is left over, such as another operator or a comparison, rules out the whole
    // expression.
    if (!r.end()) return std::nullopt;
    const Kind first = k.parts_.front().kind;
    if (first == Kind::Number || first == Kind::Date) {
        // A number or date alone; with "+" it would be a sum, left to the compiler.
        if (k.parts_.size() != 1) return std::nullopt;
        k.keyType_ = first == Kind::Number ? cdx::kKeyNumber : cdx::kKeyDate;
    } else {
        for (const Part& p : k.parts_)
            if (p.kind == Kind::Number || p.kind == Kind::Date) return std::nullopt;
        k.keyType_ = cdx::kKeyChar;
    }
    // The type worked out from the terms must agree with the one the caller expects, otherwise the
    // keys would not compare with those of the tag.
    if (k.keyType_ != keyType || keyLength < 1) return std::nullopt;
    k.keyLength_ = static_cast<size_t>(keyLength);
    return k;
}

// Appends what STR would give, by copying the field's digits rather than converting them. Each
// false return comes before the first append. With width 10 and two decimals, a field "  -12.50"
// gives four blanks and "-12.50".
bool DirectKey::appendStr(const Part& p, const char* field, std::string& key) const {
    const int len = p.length;
    int i = 0;
    while (i < len && field[i] == ' ') ++i;
    if (i == len) {
        // A blank field reads as zero.
        const size_t n = p.decimals > 0 ? static_cast<size_t>(p.decimals) + 2 : 1;
        if (n > static_cast<size_t>(p.width)) return false;
        key.append(static_cast<size_t>(p.width) - n, ' ');
        key.push_back('0');
        if (p.decimals > 0) {
            key.push_back('.');
            key.append(static_cast<size_t>(p.decimals), '0');
        }
        return true;
    }
    const int start = i;
    const bool negative = field[i] == '-';
    if (negative) ++i;
    const int intStart = i;
    bool nonZero = false;
    while (i < len && isDigit(field[i])) nonZero |= field[i++] != '0';
    const int intDigits = i - intStart;
    // Forms that STR would print differently are refused: ".50" has no integer digit, and "007"
    // would come out as "7".
    if (intDigits == 0 || (intDigits > 1 && field[intStart] == '0')) return false;
    int fracDigits = 0;
    if (p.decimals > 0) {
        if (i >= len || field[i] != '.') return false;
        const int fracStart = ++i;
        while (i < len && isDigit(field[i])) nonZero |= field[i++] != '0';
        fracDigits = i - fracStart;
        if (fracDigits != p.decimals) return false;
    }
    // Trailing characters, a negative zero such as "-0.00", and more than 15 digits, which a
    // double may not give back unchanged, are refused as well.
    if (i != len || intDigits + fracDigits > 15 || (negative && !nonZero)) return false;
    const size_t n = static_cast<size_t>(len - start);
    if (n > static_cast<size_t>(p.width)) return false;  // STR writes asterisks
    key.append(static_cast<size_t>(p.width) - n, ' ');
    key.append(field + start, n);
    return true;
}

// Replaces the content of key; after false it is empty.
bool DirectKey::make(const char* image, std::string& key) const {
    key.clear();
    return appendTo(image, key);
}

// Appends one key behind what out already holds. On false, out is cut back to its former length,
// so keys gathered earlier survive. The image must be laid out as the structure given to compile
// describes.
bool DirectKey::appendTo(const char* image, std::string& out) const {
    const size_t start = out.size();
    // A number or date key has exactly one part, and its bytes are taken as the cdx functions
    // return them, without the padding below.
    if (keyType_ != cdx::kKeyChar) {
        std::string_view text(image + parts_[0].offset, static_cast<size_t>(parts_[0].length));
        out += keyType_ == cdx::kKeyNumber ? cdx::numberKey(parseNumberField(text))
                                           : cdx::dateKey(core::Date::fromDtos(text).julian());
        return true;
    }
    const ByteMaps& maps = byteMaps();
    auto fail = [&] {
        out.resize(start);
        return false;
    };
    for (const Part& p : parts_) {
        const char* field = image + p.offset;
        const size_t len = static_cast<size_t>(p.length);
        switch (p.kind) {
            case Kind::Text: {
                if (!core::isAscii(std::string_view(field, len))) {
                    unsigned bad = 0;
                    for (size_t i = 0; i < len; ++i)
                        bad |= maps.text[static_cast<unsigned char>(field[i])];
                    if (bad & ByteMaps::kUnsafe) return fail();
                }
                out.append(field, len);
                break;
            }
            case Kind::Upper: {
                const size_t at = out.size();
                out.append(field, len);
                char* dst = out.data() + at;
                if (core::isAscii(std::string_view(field, len))) {
                    core::upperAscii(dst, len);
                    break;
                }
                unsigned bad = 0;
                for (size_t i = 0; i < len; ++i) {
                    const uint16_t u = maps.upper[static_cast<unsigned char>(field[i])];
                    bad |= u;
                    // An unsafe entry leaves a meaningless byte here, which the cut in fail()
                    // removes.
                    dst[i] = static_cast<char>(u);
                }
                if (bad & ByteMaps::kUnsafe) return fail();
                break;
            }
            case Kind::Str:
                if (!appendStr(p, field, out)) return fail();
                break;
            case Kind::Dtos: {
                bool blank = true, digits = true;
                for (size_t i = 0; i < 8; ++i) {
                    blank &= field[i] == ' ';
                    digits &= isDigit(field[i]);
                }
                // An empty date counts as eight blanks, not as a failure.
                if (blank) {
                    out.append(8, ' ');
                    break;
                }
                if (!digits) return fail();
                // The digits of a valid date are its DTOS text; any other digits (which the date
                // reads as empty) go to the compiler.
                auto num = [&](int from, int count) {
                    int v = 0;
                    for (int i = from; i < from + count; ++i) v = v * 10 + (field[i] - '0');
                    return v;
                };
                const int y = num(0, 4), m = num(4, 2), dd = num(6, 2);
                // For example "20240230" gives month 2 and day 30, more than the 29 days of that
                // month, and is refused.
                if (y < 1 || m < 1 || m > 12 || dd < 1 || dd > core::daysInMonth(y, m))
                    return fail();
                out.append(field, 8);
                break;
            }
            // compile admits these kinds only as a single part, which the branch at the top has
            // already handled.
            case Kind::Number:
            case Kind::Date:
                return fail();
        }
    }
    // Brings the joined parts to the fixed key length: 13 bytes become 20 with seven blanks, while
    // a length of 10 would drop the last three.
    out.resize(start + keyLength_, ' ');
    return true;
}

}  // namespace kb::rdd
