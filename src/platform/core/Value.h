#pragma once
// The dynamic value of the platform: NIL, logical, number, date, string, symbol, array, object
// and code block. Strings are UTF-8 in memory; arrays and objects have reference semantics.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Symbol.h"

namespace kb::core {

class Value;
class Object;
class CodeBlock;

using Array = std::vector<Value>;
using ArrayPtr = std::shared_ptr<Array>;
using ObjectPtr = std::shared_ptr<Object>;
using BlockPtr = std::shared_ptr<const CodeBlock>;
using Args = std::span<const Value>;

enum class ValueType : uint8_t { Nil, Logical, Number, Date, String, Symbol, Array, Object, Block };

// Type codes as the error record's ARGTYPE and SUBSTITUTETYPE carry them.
enum TypeCode : int {
    kTypeVoid = 0,
    kTypeLong = 1,
    kTypeDate = 2,
    kTypeFloat = 3,
    kTypeArray = 5,
    kTypeObject = 6,
    kTypeString = 7,
    kTypeLogic = 8,
    kTypeCodeblock = 9,
    kTypeSymbol = 10,
    kTypeShort = 12,
    kTypeDword = 14,
    kTypeReal4 = 15,
    kTypeReal8 = 16,
    kTypePtr = 18,
    kTypeUsual = 20,
};
const char* typeCodeName(int code);

// A number with the display hints that fields and literals give it: the width and the count
// of decimals (-1 = not known). Arithmetic results carry the hints the operators derive.
struct Number {
    double value = 0;
    int16_t width = -1;
    int16_t decimals = -1;
};

class CodeBlock {
  public:
    virtual ~CodeBlock() = default;
    virtual Value eval(Args args) const = 0;
    virtual int paramCount() const { return 0; }
    virtual std::string text() const { return "{||...}"; }
};

class Value {
  public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(Number{static_cast<double>(n), -1, 0}) {}
    Value(int64_t n) : v_(Number{static_cast<double>(n), -1, 0}) {}
    Value(double d) : v_(Number{d, -1, -1}) {}
    Value(Number n) : v_(n) {}
    Value(Date d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Symbol s) : v_(std::move(s)) {}
    Value(ArrayPtr a) : v_(std::move(a)) {}
    Value(ObjectPtr o) : v_(std::move(o)) {}
    Value(BlockPtr b) : v_(std::move(b)) {}
    template <class T>
    requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> o)
        : v_(ObjectPtr(std::move(o))) {}
    template <class T>
    requires(std::is_base_of_v<CodeBlock, T> && !std::is_same_v<const T, const CodeBlock>)
        Value(std::shared_ptr<T> b)
        : v_(BlockPtr(std::move(b))) {}

    static Value number(double v, int width, int decimals) {
        return Value(Number{v, static_cast<int16_t>(width), static_cast<int16_t>(decimals)});
    }
    static Value array(Array items = {}) {
        return Value(std::make_shared<Array>(std::move(items)));
    }

    ValueType type() const { return static_cast<ValueType>(v_.index()); }
    // The type letter of VALTYPE: U L N D C S A O B.
    char typeLetter() const;
    int typeCode() const;

    bool isNil() const { return type() == ValueType::Nil; }
    bool isLogical() const { return type() == ValueType::Logical; }
    bool isNumber() const { return type() == ValueType::Number; }
    bool isDate() const { return type() == ValueType::Date; }
    bool isString() const { return type() == ValueType::String; }
    bool isSymbol() const { return type() == ValueType::Symbol; }
    bool isArray() const { return type() == ValueType::Array; }
    bool isObject() const { return type() == ValueType::Object; }
    bool isBlock() const { return type() == ValueType::Block; }

    // Accessors give the type's empty value when the value is of another type.
    bool asLogical() const;
    double asNumber() const;
    const Number& asNumberWithHints() const;
    Date asDate() const;
    const std::string& asString() const;
    const Symbol& asSymbol() const;
    const ArrayPtr& asArray() const;
    const ObjectPtr& asObject() const;
    const BlockPtr& asBlock() const;
    std::string* stringPtr() { return std::get_if<std::string>(&v_); }

    // True for NIL, .F., 0, the empty date, a text of blanks, tabs and line breaks only, an
    // empty array, the null object and the empty symbol.
    bool empty() const;

    // The general conversion to text: numbers with the runtime decimal separator, dates in the
    // runtime format, logicals ".T."/".F.", NIL "NIL".
    std::string toText() const;

    // The empty value of a type code (what a substitute of that type looks like).
    static Value emptyOf(int typeCode);
    static Value emptyOf(ValueType type);

  private:
    std::variant<std::monostate, bool, Number, Date, std::string, Symbol, ArrayPtr, ObjectPtr,
                 BlockPtr>
        v_;
};

// Comparisons as the operators define them. A result is absent when the types cannot be
// compared (the caller raises its argument error).
// "=": strings with the prefix rule unless runtime().exact (the left text begins with the right
// one; an empty right text matches everything); "==" exact. Order of strings: CP1252 bytes.
std::optional<bool> valuesEqual(const Value& a, const Value& b);
std::optional<bool> valuesExactlyEqual(const Value& a, const Value& b);
// A key belongs to the wanted value (a relation's or a seek's): a text begins with the wanted
// text byte by byte, whatever runtime().exact says; any other value equals it exactly.
bool keyBegins(const Value& key, const Value& wanted);
// <0, 0, >0 as "<", "=", ">" compare (with the prefix rule for strings when not exact); texts
// compare in the program's collation (Collation.h), so "Ä" sorts after "A", not after "Z".
// With TextOrder::German texts compare in the German order of Collation.h (case ignored, "ß"
// as "ss"); the prefix rule then asks whether a begins with b in that order.
enum class TextOrder { Program, German };
std::optional<int> compareValues(const Value& a, const Value& b, bool exact = false,
                                 TextOrder order = TextOrder::Program);

// The i-th argument of a call (0-based), NIL when the caller passed fewer.
inline const Value& argAt(Args args, size_t i) {
    static const Value nil;
    return i < args.size() ? args[i] : nil;
}

// Code points in a UTF-8 text, and the first n of them.
size_t utf8Length(std::string_view s);
std::string_view utf8Left(std::string_view s, size_t nChars);
// Byte offset of character index (0-based); s.size() when past the end.
size_t utf8Offset(std::string_view s, size_t charIndex);

}  // namespace kb::core
