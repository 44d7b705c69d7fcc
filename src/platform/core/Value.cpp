/*
 * Reads, converts and compares the variant inside Value. The index of the active alternative
 * doubles as the ValueType, so variant, enum and the letters in typeLetter() must keep the same
 * order. The accessors answer a wrong type with an empty value instead of throwing. valuesEqual()
 * and valuesExactlyEqual() settle the reference types by identity and leave the other types to
 * compareValues(), where an absent result means that the types have no order. runtime() supplies
 * the default decimals, the decimal separator and the exact setting, so texts and "=" results can
 * change with it.
 */
#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>

#include "platform/core/CodePage.h"
#include "platform/core/Collation.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"

namespace kb::core {

const char* typeCodeName(int code) {
    switch (code) {
        case kTypeVoid:
            return "VOID";
        case kTypeLong:
            return "LONG";
        case kTypeDate:
            return "DATE";
        case kTypeFloat:
            return "FLOAT";
        case kTypeArray:
            return "ARRAY";
        case kTypeObject:
            return "OBJECT";
        case kTypeString:
            return "STRING";
        case kTypeLogic:
            return "LOGIC";
        case kTypeCodeblock:
            return "CODEBLOCK";
        case kTypeSymbol:
            return "SYMBOL";
        case kTypeShort:
            return "SHORT";
        case kTypeDword:
            return "DWORD";
        case kTypeReal4:
            return "REAL4";
        case kTypeReal8:
            return "REAL8";
        case kTypePtr:
            return "PTR";
        case kTypeUsual:
            return "USUAL";
        default:
            return "*UE*";
    }
}

char Value::typeLetter() const {
    // Indexed by the variant's alternative: a number has index 2 and gives 'N'. A new alternative
    // needs its letter at the same position.
    static const char letters[] = {'U', 'L', 'N', 'D', 'C', 'S', 'A', 'O', 'B'};
    return letters[v_.index()];
}

int Value::typeCode() const {
    switch (type()) {
        case ValueType::Nil:
            return kTypeVoid;
        case ValueType::Logical:
            return kTypeLogic;
        case ValueType::Number:
            // Numbers are stored as double whatever they were built from, so even Value(5) reports
            // FLOAT and never LONG or SHORT.
            return kTypeFloat;
        case ValueType::Date:
            return kTypeDate;
        case ValueType::String:
            return kTypeString;
        case ValueType::Symbol:
            return kTypeSymbol;
        case ValueType::Array:
            return kTypeArray;
        case ValueType::Object:
            return kTypeObject;
        case ValueType::Block:
            return kTypeCodeblock;
    }
    return kTypeVoid;
}

bool Value::asLogical() const {
    const bool* b = std::get_if<bool>(&v_);
    return b && *b;
}

double Value::asNumber() const {
    const Number* n = std::get_if<Number>(&v_);
    return n ? n->value : 0.0;
}

const Number& Value::asNumberWithHints() const {
    // The function returns a reference, so the fallback for other types must outlive the call; the
    // static does. The accessors below that return references work the same way.
    static const Number zero{};
    const Number* n = std::get_if<Number>(&v_);
    return n ? *n : zero;
}

Date Value::asDate() const {
    const Date* d = std::get_if<Date>(&v_);
    return d ? *d : Date{};
}

const std::string& Value::asString() const {
    static const std::string empty;
    const std::string* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

const Symbol& Value::asSymbol() const {
    static const Symbol empty;
    const Symbol* s = std::get_if<Symbol>(&v_);
    return s ? *s : empty;
}

const ArrayPtr& Value::asArray() const {
    static const ArrayPtr none;
    const ArrayPtr* a = std::get_if<ArrayPtr>(&v_);
    return a ? *a : none;
}

const ObjectPtr& Value::asObject() const {
    static const ObjectPtr none;
    const ObjectPtr* o = std::get_if<ObjectPtr>(&v_);
    return o ? *o : none;
}

const BlockPtr& Value::asBlock() const {
    static const BlockPtr none;
    const BlockPtr* b = std::get_if<BlockPtr>(&v_);
    return b ? *b : none;
}

bool Value::empty() const {
    switch (type()) {
        case ValueType::Nil:
            return true;
        case ValueType::Logical:
            return !asLogical();
        case ValueType::Number:
            return asNumber() == 0.0;
        case ValueType::Date:
            return asDate().empty();
        case ValueType::String:
            for (char c : asString())
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
            return true;
        case ValueType::Symbol:
            return asSymbol().empty();
        case ValueType::Array:
            // An array value may hold a null pointer, which counts as empty and must be tested
            // before the elements are.
            return !asArray() || asArray()->empty();
        case ValueType::Object:
            return !asObject();
        case ValueType::Block:
            return !asBlock();
    }
    return true;
}

namespace {
// Uses the decimals hint when there is one. Without it, a value within 0.00001 above a whole
// number in magnitude prints without decimals and others get the runtime default: with a default
// of 2, 3.000001 gives "3" and 3.5 gives "3.50".
std::string numberText(const Number& n) {
    int dec = n.decimals;
    if (dec < 0) {
        double frac = std::fabs(n.value - std::trunc(n.value));
        dec = frac < 0.00001 ? 0 : runtime().defaultDecimals;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", dec, n.value);
    std::string s = buf;
    // Rounding can leave a minus sign on a zero: -0.004 with two decimals prints as "-0.00" and
    // becomes "0.00". "-0.01" has a digit other than zero and keeps its sign.
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        bool allZero = true;
        for (char c : s.substr(1))
            if (c != '0' && c != '.') allZero = false;
        if (allZero) s.erase(0, 1);
    }
    // Must follow the sign test above, which looks for a '.'.
    if (runtime().decimalSep != '.') {
        size_t p = s.find('.');
        if (p != std::string::npos) s[p] = runtime().decimalSep;
    }
    return s;
}
}  // namespace

std::string Value::toText() const {
    switch (type()) {
        case ValueType::Nil:
            return "NIL";
        case ValueType::Logical:
            return asLogical() ? ".T." : ".F.";
        case ValueType::Number:
            return numberText(asNumberWithHints());
        case ValueType::Date:
            return asDate().toText();
        case ValueType::String:
            return asString();
        case ValueType::Symbol:
            return asSymbol().name();
        case ValueType::Array:
            // Gives the element count alone, such as "{[3]}". The elements are not visited, so an
            // array that contains itself causes no endless recursion.
            return "{[" + std::to_string(asArray() ? asArray()->size() : 0) + "]}";
        case ValueType::Object:
            return asObject() ? "{" + asObject()->className().name() + "}" : "{NULL_OBJECT}";
        case ValueType::Block:
            return asBlock() ? asBlock()->text() : "{||}";
    }
    return "";
}

// The numeric codes share one number type and so one empty value, 0. Codes without a case here,
// among them VOID, CODEBLOCK, PTR and USUAL, give NIL.
Value Value::emptyOf(int code) {
    switch (code) {
        case kTypeLogic:
            return emptyOf(ValueType::Logical);
        case kTypeLong:
        case kTypeFloat:
        case kTypeShort:
        case kTypeDword:
        case kTypeReal4:
        case kTypeReal8:
            return emptyOf(ValueType::Number);
        case kTypeDate:
            return emptyOf(ValueType::Date);
        case kTypeString:
            return emptyOf(ValueType::String);
        case kTypeSymbol:
            return emptyOf(ValueType::Symbol);
        case kTypeArray:
            return emptyOf(ValueType::Array);
        case kTypeObject:
            return emptyOf(ValueType::Object);
        default:
            return Value();
    }
}

Value Value::emptyOf(ValueType t) {
    switch (t) {
        case ValueType::Logical:
            return Value(false);
        case ValueType::Number:
            return Value(0);
        case ValueType::Date:
            return Value(Date{});
        case ValueType::String:
            return Value(std::string());
        case ValueType::Symbol:
            return Value(Symbol());
        case ValueType::Array:
            // Each call makes a new array, so two empty values never share their elements.
            return Value::array();
        case ValueType::Object:
            // A null object that still has the type Object, so isNil() is false for it while
            // empty() is true.
            return Value(ObjectPtr());
        default:
            return Value();
    }
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts characters. "Ä" has
    // two bytes and counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The offset is that of a character's first byte, so utf8Left() never cuts through a character. In
// "Äb" index 1 gives offset 2, and index 2 gives the size, 3.
size_t utf8Offset(std::string_view s, size_t charIndex) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == charIndex) return i;
            ++n;
        }
    }
    return s.size();
}

std::string_view utf8Left(std::string_view s, size_t nChars) {
    return s.substr(0, utf8Offset(s, nChars));
}

namespace {
// Compares instead of subtracting, as a difference of 0.3 converted to int would be 0 and pass for
// equality.
int cmpNum(double a, double b) {
    return a < b ? -1 : a > b ? 1 : 0;
}
}  // namespace

std::optional<int> compareValues(const Value& a, const Value& b, bool exact, TextOrder order) {
    if (a.type() != b.type()) {
        // NIL sorts before a value of any other type; two different types without NIL cannot be
        // compared.
        if (a.isNil() || b.isNil()) return a.isNil() ? (b.isNil() ? 0 : -1) : 1;
        return std::nullopt;
    }
    switch (a.type()) {
        case ValueType::Nil:
            return 0;
        case ValueType::Logical:
            return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
        case ValueType::Number:
            return cmpNum(a.asNumber(), b.asNumber());
        case ValueType::Date:
            return cmpNum(a.asDate().julian(), b.asDate().julian());
        case ValueType::String: {
            std::string_view x = a.asString(), y = b.asString();
            if (order == TextOrder::German) {
                if (exact) return collateGerman(rTrimView(x), rTrimView(y));
                return collateGerman(x, y, true);
            }
            // Without exact, only the left text is shortened, so the result depends on the sides:
            // "Meier" against "Mei" compares "Mei" with "Mei" and gives 0, while "Mei" against
            // "Meier" stays unequal. An empty right text cuts the left one to nothing and gives 0.
            if (exact) {
                // SET EXACT ON: trailing blanks do not count.
                x = rTrimView(x);
                y = rTrimView(y);
            } else if (utf8Length(y) < utf8Length(x)) {
                // The prefix rule: only as many characters as the right text has are compared.
                x = utf8Left(x, utf8Length(y));
            }
            return collateUtf8(x, y);
        }
        case ValueType::Symbol: {
            const std::string& x = a.asSymbol().name();
            const std::string& y = b.asSymbol().name();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // Arrays, objects and blocks have no order; the equality functions handle them before they
        // call this one.
        default:
            return std::nullopt;
    }
}

std::optional<bool> valuesEqual(const Value& a, const Value& b) {
    if (a.type() == b.type()) {
        // Identity decides here: two arrays with the same elements are unequal unless both values
        // share one array. Two null pointers of the same type are equal.
        switch (a.type()) {
            case ValueType::Array:
                return a.asArray() == b.asArray();
            case ValueType::Object:
                return a.asObject() == b.asObject();
            case ValueType::Block:
                return a.asBlock() == b.asBlock();
            default:
                break;
        }
    } else if (a.isNil() || b.isNil()) {
        return false;
    }
    auto c = compareValues(a, b, runtime().exact);
    if (!c) return std::nullopt;
    return *c == 0;
}

std::optional<bool> valuesExactlyEqual(const Value& a, const Value& b) {
    // Must come before compareValues(), which ignores trailing blanks even when exact: "A " and
    // "A" compare as 0 there but are unequal here.
    if (a.isString() && b.isString()) return a.asString() == b.asString();
    if (a.type() == b.type()) {
        switch (a.type()) {
            case ValueType::Array:
                return a.asArray() == b.asArray();
            case ValueType::Object:
                return a.asObject() == b.asObject();
            case ValueType::Block:
                return a.asBlock() == b.asBlock();
            default:
                break;
        }
    } else if (a.isNil() || b.isNil()) {
        return false;
    }
    // Strings never get this far as a pair, so the exact flag does not influence the result.
    auto c = compareValues(a, b, true);
    if (!c) return std::nullopt;
    return *c == 0;
}

bool keyBegins(const Value& key, const Value& wanted) {
    if (wanted.isString() && key.isString())
        return key.asString().compare(0, wanted.asString().size(), wanted.asString()) == 0;
    // Types that cannot be compared give no result, which counts as no match here instead of an
    // error for the caller.
    const auto eq = valuesExactlyEqual(key, wanted);
    return eq && *eq;
}

}  // namespace kb::core
