/*
 * Decides whether a value may be stored in a field and turns values into display text.
 * Constructors and setters only record the rules; nothing is tested until performValidations reads
 * them, stops at the first failure and keeps the outcome in status_. Each failure passes through
 * diagnostic(), which prefers the label given with the rule to a default one. Formatting depends
 * on picture, length and decimals alone and leaves status_ untouched.
 */
#include "platform/dbserver/FieldSpec.h"

#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/core/Symbol.h"
#include "platform/macro/Transform.h"
#include "platform/rdd/DbfStructure.h"

namespace kb::dbserver {

using core::Value;
using core::ValueType;

// PICTURE by name sets the picture when given a text, and answers it.
KB_DEFINE_CLASS(FieldSpec, core::Object, KB_METHOD(FieldSpec, performValidations),
                KB_METHOD(FieldSpec, transform),
                KB_METHOD_FN(FieldSpec, "PICTURE",
                             [](FieldSpec& f, const Value& p) {
                                 // Called without a text this is a plain read; an empty text does
                                 // count and removes the picture.
                                 if (p.isString()) f.setPicture(p.asString());
                                 return f.picture();
                             }),
                KB_METHOD(FieldSpec, hyperLabel), KB_METHOD(FieldSpec, length),
                KB_METHOD(FieldSpec, decimals), KB_METHOD_AS(FieldSpec, "VALTYPE", type),
                KB_METHOD(FieldSpec, status), KB_METHOD(FieldSpec, name))

namespace {

// Only the first letter matters, so "numeric" gives N; a missing or empty text gives C.
char typeLetter(const Value& v) {
    std::string s = v.isString() ? core::asciiUpper(v.asString()) : std::string();
    return s.empty() ? 'C' : s[0];
}

bool blankBound(const Value& v) {
    // The number 0 is not blank, so a lower bound of 0 does exclude negative values.
    return v.isNil() || (v.isString() && v.empty());
}

// A text bound compared with a number or a date is read as one.
Value boundFor(const Value& bound, const Value& value) {
    if (!bound.isString()) return bound;
    if (value.isNumber()) {
        // Works on a copy in which a decimal comma becomes a point, so the bound "1,5" is compared
        // as 1.5.
        std::string t = bound.asString();
        for (char& c : t)
            if (c == ',') c = '.';
        return Value(rdd::parseNumberField(t));
    }
    if (value.isDate()) return Value(core::Date::fromText(bound.asString()));
    return bound;
}

}  // namespace

FieldSpec::FieldSpec(HyperLabelPtr label, char type, int length, int decimals)
    : label_(std::move(label)), type_(type), length_(length), decimals_(decimals) {
    // The type tests elsewhere compare with capitals only, so 'n' must become 'N' here.
    if (type_ >= 'a' && type_ <= 'z') type_ = static_cast<char>(type_ - 'a' + 'A');
}

FieldSpec::FieldSpec(core::Args args) {
    // Trailing arguments may be missing and then keep the defaults C, 0 and 0. An object that is
    // not a HyperLabel leaves the label null, and name() then answers an empty symbol.
    if (!args.empty()) {
        if (args[0].isObject())
            label_ = std::dynamic_pointer_cast<HyperLabel>(args[0].asObject());
        else if (args[0].isString() || args[0].isSymbol())
            label_ = std::make_shared<HyperLabel>(
                args[0].isSymbol() ? args[0].asSymbol() : core::Symbol(args[0].asString()));
    }
    if (args.size() > 1) type_ = typeLetter(args[1]);
    if (args.size() > 2) length_ = static_cast<int>(args[2].asNumber());
    if (args.size() > 3) decimals_ = static_cast<int>(args[3].asNumber());
}

ValueType FieldSpec::usualType() const {
    switch (type_) {
        case 'N':
        case 'F':
            return ValueType::Number;
        case 'D':
            return ValueType::Date;
        case 'L':
            return ValueType::Logical;
        default:
            return ValueType::String;
    }
}

HyperLabelPtr FieldSpec::diagnostic(const HyperLabelPtr& given, int textId, const char* text,
                                    const char* help) const {
    // A default label is built anew for each failure and carries the field's name.
    if (given) return given;
    return std::make_shared<HyperLabel>(name(), std::string(), core::resString(textId, text), help);
}

void FieldSpec::setRequired(bool required, HyperLabelPtr diagnostic) {
    required_ = required;
    // Passing no diagnostic also drops one given earlier, which brings back the default text.
    requiredDiag_ = std::move(diagnostic);
}

void FieldSpec::setMinLength(int minLength, HyperLabelPtr diagnostic) {
    minLength_ = minLength;
    minLengthDiag_ = std::move(diagnostic);
}

void FieldSpec::setRange(Value lower, Value upper, HyperLabelPtr diagnostic) {
    lower_ = std::move(lower);
    upper_ = std::move(upper);
    // This is never reset; a range is lifted by setting two blank bounds, which the check skips.
    hasRange_ = true;
    rangeDiag_ = std::move(diagnostic);
}

void FieldSpec::setValidation(core::BlockPtr block, HyperLabelPtr diagnostic) {
    validation_ = std::move(block);
    validationDiag_ = std::move(diagnostic);
}

HyperLabelPtr FieldSpec::performValidations(const Value& value) {
    // The lambda lets every return end in status_, so a value that passes also clears the failure
    // of the one before.
    status_ = [&]() -> HyperLabelPtr {
        if (value.empty()) {
            if (required_)
                return diagnostic(requiredDiag_, 3049, "Feld wird benötigt", "FS_REQUIRED");
            return nullptr;
        }
        // The checks below rely on this one: the text "12" in an N field stops here and never
        // reaches the range.
        if (value.type() != usualType())
            return diagnostic(typeDiag_, 3050, "Falscher Datentyp", "FS_TYPE");
        if (value.isString()) {
            // Trailing blanks do not count, and length is measured in characters, not bytes:
            // "Müller" is 6 although it takes 7 bytes in UTF-8.
            const std::string_view s = core::rTrimView(value.asString());
            size_t len = core::utf8Length(s);
            // Memo fields and fields of length 0 have no upper limit.
            if (type_ != 'M' && length_ > 0 && len > static_cast<size_t>(length_))
                return diagnostic(lengthDiag_, 3051, "Eingabe ist zu lang", "FS_LENGTH");
            if (minLength_ > 0 && len < static_cast<size_t>(minLength_))
                return diagnostic(minLengthDiag_, 3052, "Eingabe ist zu kurz", "FS_MINLENGTH");
        } else if (value.isNumber() && length_ > 0) {
            // A star in the formatted text marks a number that does not fit: with length 3 and no
            // decimals, 1000 fails.
            if (rdd::formatNumberField(value.asNumber(), length_, decimals_).find('*') !=
                std::string::npos)
                return diagnostic(lengthDiag_, 3053, "Zahl ist zu groß", "FS_LENGTH");
        }
        if (hasRange_) {
            auto outside = [&](const Value& bound, int sign) {
                if (blankBound(bound)) return false;
                // The sign lets one test serve both ends. For 10 to 20, the value 8 compares below
                // 10 and fails with sign 1; 25 compares above 20 and is turned negative by -1. A
                // value equal to a bound passes, as does one that cannot be compared.
                auto c = core::compareValues(value, boundFor(bound, value), true);
                return c && *c * sign < 0;
            };
            if (outside(lower_, 1) || outside(upper_, -1))
                return diagnostic(rangeDiag_, 3054, "Wert liegt außerhalb des gültigen Bereichs",
                                  "FS_RANGE");
        }
        if (validation_) {
            Value arg = value;
            // Running last, the block sees neither empty values nor ones that broke an earlier
            // rule.
            Value r = validation_->eval(core::Args(&arg, 1));
            // Only a logical false fails the value; NIL or any other type lets it pass.
            if (r.isLogical() && !r.asLogical())
                return diagnostic(validationDiag_, 3055, "Ungültige Eingabe", "FS_VALIDATION");
        }
        return nullptr;
    }();
    return status_;
}

std::string FieldSpec::transform(const Value& value) const {
    if (picture_.empty() && value.isNumber()) {
        const core::Number& n = value.asNumberWithHints();
        // A negative width means the number brings none of its own, so the field's length and
        // decimals are used; a number with its own width keeps it.
        if (n.width < 0 && length_ > 0)
            return macro::transform(Value::number(n.value, length_, decimals_), picture_);
    }
    return macro::transform(value, picture_);
}

}  // namespace kb::dbserver
