#pragma once
// The expression compiler: xBase expressions given as text (index keys and FOR conditions,
// record rules, braced filters, column files) become code blocks that are compiled once and
// evaluated many times.
//
// The language: literals (numbers, strings in '', "" and [], .T./.F., NIL), field names bare
// or with an alias (ALIAS->FIELD, FIELD->NAME), block parameters (which shadow fields), the
// xBase operators with their precedence, IIF/IF, array literals and indexing, code-block
// literals, obj:NAME reads through the context, and the calls of a fixed library of pure
// functions (functionNames()). There is no assignment, no macro operator and no function that
// touches files, processes or settings, so a text from a user or from a damaged dictionary
// can do no harm.
//
// DESCEND(x) gives a key whose ascending order is the descending order of x: a text with each
// CP1252 byte b replaced by (256 - b) mod 256 (held as UTF-8 like every text); a number
// negated; a date as the number -(Julian day), the empty date 0; a logical negated; NIL NIL.
// STR always writes "." as the decimal point; the program's decimal comma is TRANSFORM's or
// the caller's formatting.
//
// A text is at most 16 KiB (kGenComplexity beyond), nesting at most 200 levels. A compiled
// block keeps small caches (field handles, the size of the last key) and belongs to one
// thread at a time.
//
// Errors become core::Error records (subSystem "MACRO", operation = the operator, function or
// name, arg = the expression text) handed to core::raiseError; nothing is thrown out of the
// library except core::BreakSignal, which a handler may raise on purpose. A handler's
// substitute (any answer that is neither NIL nor a logical, which keep their meaning of
// default and retry) becomes the failing operation's result and evaluation goes on; any other
// answer ends the evaluation with NIL, and a failed compile with a null block (a substitute
// for a compile error must be a MacroBlock).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/macro/EvalContext.h"

namespace kb::macro {

namespace detail {
struct Program;
}

class MacroBlock : public core::CodeBlock {
  public:
    MacroBlock(std::shared_ptr<const detail::Program> program, int node, EvalContext* context);

    // Evaluates in the context given at compile time (none: every field is unknown).
    core::Value eval(core::Args args) const override;
    // Evaluates in another context (same compiled form).
    core::Value evalIn(EvalContext* context, core::Args args = {}) const;
    int paramCount() const override;
    // The block's text: "{|a, b| expr}" as given, or "{||" + text + "}" for a plain expression.
    std::string text() const override;
    // The text that was compiled.
    const std::string& source() const;
    EvalContext* context() const { return context_; }
    // The same compiled block bound to another context.
    std::shared_ptr<const MacroBlock> withContext(EvalContext* context) const;

  private:
    std::shared_ptr<const detail::Program> program_;
    int node_;
    EvalContext* context_;
};

using MacroBlockPtr = std::shared_ptr<const MacroBlock>;

// Compiles a text once. A text that is one code-block literal ("{|a| a + 1}") gives that block
// with its parameters; any other text gives a block without parameters that yields the value of
// the expression. The context must outlive the block (or use evalIn). A compile error is raised
// and gives a null block (or the handler's substitute block).
MacroBlockPtr compile(std::string_view text, EvalContext* context = nullptr);

// Compiles and evaluates once: the value of the expression ("{||1}" yields the block itself).
core::Value evaluate(std::string_view text, EvalContext* context = nullptr);
// The same over a map of names to values.
core::Value evaluate(std::string_view text, const ValueMap& values);
core::Value evalWithValues(const MacroBlock& block, const ValueMap& values, core::Args args = {});

// The allow-list of functions that expressions may call, in upper case, sorted.
const std::vector<std::string>& functionNames();
bool isFunction(std::string_view name);

}  // namespace kb::macro
