#pragma once
// Inside the expression compiler: the compiled tree, the evaluation frame, error raising and
// the function table. Not for users of the library.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/macro/EvalContext.h"

namespace kb::macro {
class MacroBlock;
}

namespace kb::macro::detail {

using core::Value;

struct Program;

struct Frame {
    EvalContext* ctx;
    core::Args args;
    const std::shared_ptr<const Program>& program;
};

struct Node {
    virtual ~Node() = default;
    virtual Value eval(Frame& f) const = 0;
    // A field reference answers its name so that TYPE() can ask the context for "M".
    virtual const Node* asField() const { return nullptr; }
    // Appends the value to out when it is a text (true); otherwise leaves out as it was and
    // hands the value back in other (false). Concatenation builds a key in one buffer with it.
    virtual bool appendTo(Frame& f, std::string& out, Value& other) const {
        Value v = eval(f);
        if (v.isString()) {
            out += v.asString();
            return true;
        }
        other = std::move(v);
        return false;
    }
};
using NodePtr = std::unique_ptr<Node>;

struct BlockDef {
    std::vector<core::Symbol> params;
    const Node* body = nullptr;
    std::string text;
};

struct Program {
    std::string source;
    std::vector<NodePtr> roots;  // owns the trees of the block bodies
    std::vector<BlockDef> blocks;
};

// Thrown inside the library only: the evaluation ends with NIL (caught by MacroBlock).
struct Abort {};

// Raises an evaluation error; returns the handler's substitute or throws Abort.
Value raiseEvalError(const Frame& f, int genCode, std::string_view operation,
                     std::string_view detail, int substituteType = core::kTypeUsual,
                     const Value* arg = nullptr);

// A call of a library function: its arguments (evaluated, may be moved from).
struct Call {
    Frame& f;
    std::span<Value> args;
    const char* name;

    size_t count() const { return args.size(); }
    bool has(size_t i) const { return i < args.size() && !args[i].isNil(); }
    // Argument error for argument i (or the whole call): the substitute or Abort.
    Value argError(int i = -1) const;
};

using Fn = Value (*)(Call&);
// Appends a text result straight to a buffer (concatenations); false when it cannot, and the
// call then goes through fn.
using AppendFn = bool (*)(Call&, std::string& out);

struct FunctionDef {
    const char* name;
    int minArgs;
    int maxArgs;
    Fn fn;
    AppendFn append = nullptr;
};

// The library function of that (upper-case) name, nullptr when the library has none.
const FunctionDef* findFunction(std::string_view upperName);
const std::vector<std::string>& libraryNames();

// For TYPE(): the type letter of a text's value, "UE" for a syntax error, "UI" for an
// undefined function, "U" for an error while evaluating. Never raises.
std::string typeOfText(std::string_view text, EvalContext* ctx);

// Number texts.
double roundHalfAway(double v, int decimals);
// STR semantics: right-aligned in width with decimals, "." as decimal point, "*" * width when
// the number does not fit.
std::string strNumber(double v, int width, int decimals);
// The same written right-aligned into the width characters before end; false when the number
// needs the general path (very large, or width above kMaxStrWidthInPlace).
constexpr int kMaxStrWidthInPlace = 64;
bool strNumberInto(char* end, double v, int width, int decimals);
// The width and decimals STR takes when they are not given.
void strDefaults(const core::Number& n, int& width, int& decimals);

// Maps the case of an ASCII text in place; false (and nothing changed) when the text holds
// other characters, which need the ANSI case mapping.
bool mapAsciiCase(char* p, size_t n, bool upper);

constexpr size_t kMaxStringBytes = 16u * 1024u * 1024u;

}  // namespace kb::macro::detail
