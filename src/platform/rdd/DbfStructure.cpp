/*
 * Turns a list of field descriptions into the byte layout of a record, and converts numbers to and
 * from the fixed-width text of that record. The constructor settles names, offsets and record
 * length; fromArray normalizes rows from the array form, builds the object through that
 * constructor and then lets validate accept or refuse it. Code that builds a structure directly
 * from fields gets no check until it calls validate itself.
 */
#include "platform/rdd/DbfStructure.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"

namespace kb::rdd {

// Offsets start at 1 behind the deletion flag, so a C field of 10 and an N field of 8 lie at 1 and
// 11 and make a record of 19 bytes. Offsets passed in by the caller are overwritten.
DbfStructure::DbfStructure(std::vector<FieldInfo> fields) : fields_(std::move(fields)) {
    int offset = 1;
    for (auto& f : fields_) {
        f.name = core::asciiUpper(f.name);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        f.offset = offset;
        offset += f.length;
    }
    recordLength_ = offset;
}

std::optional<DbfStructure> DbfStructure::fromArray(const core::Value& structure,
                                                    std::string* problem) {
    auto fail = [&](std::string text) -> std::optional<DbfStructure> {
        if (problem) *problem = std::move(text);
        return std::nullopt;
    };
    if (!structure.isArray() || !structure.asArray()) return fail("structure is not an array");
    std::vector<FieldInfo> fields;
    for (const auto& row : *structure.asArray()) {
        // Three columns are enough: a missing or non-numeric fourth column gives 0 decimals.
        if (!row.isArray() || !row.asArray() || row.asArray()->size() < 3)
            return fail("structure row is not {name, type, length, decimals}");
        const auto& r = *row.asArray();
        if (!r[0].isString() || !r[1].isString() || r[1].asString().empty() || !r[2].isNumber())
            return fail("structure row is not {name, type, length, decimals}");
        FieldInfo f;
        f.name = core::rTrim(r[0].asString());
        // The first letter of the type text decides, so "Character" counts as C.
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(r[1].asString()[0])));
        f.length = static_cast<int>(r[2].asNumber());
        f.decimals = r.size() > 3 && r[3].isNumber() ? static_cast<int>(r[3].asNumber()) : 0;
        switch (f.type) {
            case 'D':
                f.length = 8;
                f.decimals = 0;
                break;
            case 'L':
                f.length = 1;
                f.decimals = 0;
                break;
            case 'M':
                f.length = 10;
                f.decimals = 0;
                break;
            case 'C':
                f.decimals = 0;
                break;
            default:
                break;
        }
        fields.push_back(std::move(f));
    }
    DbfStructure s(std::move(fields));
    // The check runs on the built object because it relies on the upper-case names and the record
    // length that the constructor sets.
    std::string why = s.validate();
    if (!why.empty()) return fail(why);
    return s;
}

std::string DbfStructure::validate() const {
    if (fields_.empty()) return "a table needs at least one field";
    if (fields_.size() > 255) return "too many fields";
    for (size_t i = 0; i < fields_.size(); ++i) {
        const auto& f = fields_[i];
        if (f.name.empty() || f.name.size() > 10) return "invalid field name \"" + f.name + "\"";
        if (!(std::isalpha(static_cast<unsigned char>(f.name[0])) || f.name[0] == '_'))
            return "invalid field name \"" + f.name + "\"";
        for (char c : f.name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return "invalid field name \"" + f.name + "\"";
        // The names are upper-case by now, so a plain comparison also finds "Name" and "NAME" as
        // duplicates.
        for (size_t j = 0; j < i; ++j)
            if (fields_[j].name == f.name) return "duplicate field name \"" + f.name + "\"";
        switch (f.type) {
            case 'C':
                if (f.length < 1 || f.length > 254) return "invalid length of field " + f.name;
                break;
            case 'N':
            case 'F':
                if (f.length < 1 || f.length > 20) return "invalid length of field " + f.name;
                // Decimals need room for the point and one digit before it: a length of 5 allows
                // up to 3 decimals, as in 9.999, and a length of 1 or 2 allows none.
                if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
                    return "invalid decimals of field " + f.name;
                break;
            case 'D':
                if (f.length != 8) return "invalid length of field " + f.name;
                break;
            case 'L':
                if (f.length != 1) return "invalid length of field " + f.name;
                break;
            case 'M':
                // A memo pointer is either ten characters of digits or four binary bytes; the
                // length tells later code which form to read.
                if (f.length != 10 && f.length != 4) return "invalid length of field " + f.name;
                break;
            default:
                return std::string("unsupported type \"") + f.type + "\" of field " + f.name;
        }
    }
    // The file header keeps the record length in 16 bits, so a longer record could not be
    // described there.
    if (recordLength_ > 65535) return "record too long";
    return {};
}

core::Value DbfStructure::toArray() const {
    core::Array rows;
    rows.reserve(fields_.size());
    for (const auto& f : fields_)
        rows.push_back(core::Value::array({core::Value(f.name), core::Value(std::string(1, f.type)),
                                           core::Value(f.length), core::Value(f.decimals)}));
    return core::Value::array(std::move(rows));
}

bool DbfStructure::hasMemo() const {
    for (const auto& f : fields_)
        if (f.type == 'M') return true;
    return false;
}

int DbfStructure::fieldPos(std::string_view name) const {
    name = core::allTrimView(name);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (core::iequals(fields_[i].name, name)) return static_cast<int>(i) + 1;
    return 0;
}

bool DbfStructure::sameAs(const DbfStructure& other) const {
    if (fields_.size() != other.fields_.size()) return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const auto& a = fields_[i];
        const auto& b = other.fields_[i];
        if (a.name != b.name || a.type != b.type || a.length != b.length ||
            a.decimals != b.decimals)
            return false;
    }
    return true;
}

std::string formatNumberField(double value, int length, int decimals) {
    // The value is scaled to a whole number, rounded, and the point is then put back among the
    // digits. For 1.005 with length 6 and 2 decimals the scaled value is just below 100.5, the
    // nudge lifts it over, rounding gives 101 and the result is "  1.01".
    if (length <= 0) return {};
    if (!std::isfinite(value)) return std::string(length, '*');
    double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Half away from zero. Two units in the last place keep 1.005 (stored as 1.00499...) from
    // becoming 1.00; above 2^50 the value has no fraction left to nudge.
    if (std::fabs(scaled) < 1125899906842624.0) {
        double away = std::copysign(HUGE_VAL, scaled);
        scaled = std::nextafter(std::nextafter(scaled, away), away);
    }
    double whole = std::round(scaled);
    double rounded = whole / scale;
    if (rounded == 0) rounded = 0;  // no "-0.00"
    // Below this bound the rounded value fits an int64_t without loss, and the limit on decimals
    // keeps the text inside the small buffers.
    if (std::fabs(whole) < 9e15 && decimals <= 15) {
        // Exact in an integer: digits without printf, which dominates bulk writes otherwise.
        int64_t q = static_cast<int64_t>(whole);
        bool negative = q < 0;
        uint64_t u = negative ? static_cast<uint64_t>(-q) : static_cast<uint64_t>(q);
        char digits[24];
        auto res = std::to_chars(digits, digits + sizeof digits, u);
        std::string_view d(digits, static_cast<size_t>(res.ptr - digits));
        char out[48];
        size_t n = 0;
        if (negative) out[n++] = '-';
        // With fewer digits than decimals there is no whole part: 0.05 with 2 decimals has the
        // digits "5", so a "0", the point and one filling zero go before it.
        size_t intDigits =
            d.size() > static_cast<size_t>(decimals) ? d.size() - static_cast<size_t>(decimals) : 0;
        if (intDigits == 0) {
            out[n++] = '0';
        } else {
            std::memcpy(out + n, d.data(), intDigits);
            n += intDigits;
        }
        if (decimals > 0) {
            out[n++] = '.';
            for (size_t z = d.size(); z < static_cast<size_t>(decimals); ++z) out[n++] = '0';
            std::memcpy(out + n, d.data() + intDigits, d.size() - intDigits);
            n += d.size() - intDigits;
        }
        if (n > static_cast<size_t>(length)) return std::string(static_cast<size_t>(length), '*');
        std::string text(static_cast<size_t>(length) - n, ' ');
        text.append(out, n);
        return text;
    }
    // Room for the largest finite double, which has 309 digits before the point. The returned
    // length is compared with the field before anything is copied.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    if (n < 0 || n > length) return std::string(length, '*');
    std::string out(length - n, ' ');
    out.append(buf, n);
    return out;
}

double parseNumberField(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    if (text.empty()) return 0;
    // std::from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
    // Parsing ends at the first character that is no part of a number, and a field of asterisks
    // gives 0.
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) {
        std::string copy(text);
        for (char& c : copy)
            if (c == ',') c = '.';
        auto r = std::from_chars(copy.data(), copy.data() + copy.size(), v);
        if (r.ec != std::errc()) return 0;
    }
    (void)ptr;
    return v;
}

}  // namespace kb::rdd
