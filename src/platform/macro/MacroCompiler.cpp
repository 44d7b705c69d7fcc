/*
 * Turns expression texts into compiled blocks, evaluates them and reports what goes wrong. A text
 * is parsed into a shared program; a MacroBlock points at one node of it and at a context that it
 * does not own, so the context must outlive its use. Each evaluation builds a frame from context,
 * arguments and program and walks the tree. A failing operation asks the error handler: a
 * substitute value lets the evaluation go on, otherwise Abort unwinds to the entry point, which
 * answers NIL. Running out of memory is reported there as well.
 */
#include "platform/macro/MacroCompiler.h"

#include <atomic>
#include <new>

#include "platform/core/Error.h"
#include "platform/core/StringTable.h"
#include "platform/macro/MacroInternal.h"
#include "platform/macro/MacroParser.h"
#include "platform/macro/MacroTree.h"

namespace kb::macro {

using core::Symbol;
using core::Value;
using core::ValueType;

// ---------------------------------------------------------------------------------------------
// Contexts

namespace {
// Shared by all threads, hence atomic. It starts at 1, so 0 is not handed out as an id at the
// start.
std::atomic<uint64_t> gNextContextId{1};
}

EvalContext::EvalContext() : id_(gNextContextId++) {}
void EvalContext::invalidateHandles() {
    // Handle caches are tied to the id, so a new one makes them ask for their fields again.
    id_ = gNextContextId++;
}

// Goes through set() so that names_, values_ and index_ stay in step.
MapContext::MapContext(const ValueMap& values) {
    for (const auto& [name, value] : values) set(name, value);
}

// A handle is the position in values_. A known name keeps its position and a new one is added at
// the end, so handles already given out stay right.
void MapContext::set(const Symbol& name, Value value) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        values_[it->second] = std::move(value);
        return;
    }
    index_.emplace(name, static_cast<int>(names_.size()));
    names_.push_back(name);
    values_.push_back(std::move(value));
}

int MapContext::fieldHandle(const Symbol& alias, const Symbol& name) {
    // A plain map has no work areas, so a name with an alias is not found.
    if (!alias.empty()) return kNoField;
    auto it = index_.find(name);
    return it == index_.end() ? kNoField : it->second;
}

Value MapContext::fieldValue(int handle) {
    if (handle < 0 || handle >= static_cast<int>(values_.size())) return Value();
    return values_[handle];
}

bool MapContext::fieldText(int handle, std::string_view& text) {
    if (handle < 0 || handle >= static_cast<int>(values_.size()) || !values_[handle].isString())
        return false;
    // The view points into values_. Setting this name again, or adding one and so moving the
    // vector's elements, makes it invalid.
    text = values_[handle].asString();
    return true;
}

namespace detail {

// ---------------------------------------------------------------------------------------------
// Errors

namespace {
// What the user reads: a text of the string table per generic code. The technical detail (the
// operand types, the position in the text) goes to the log.
std::string describe(int genCode) {
    // Several codes share a text, and a code without a case of its own gets the general one.
    switch (genCode) {
        case core::kGenSyntax:
            return core::resString(1760, "Der Ausdruck ist fehlerhaft.");
        case core::kGenArg:
        case core::kGenDataType:
            return core::resString(1761,
                                   "Ein Wert im Ausdruck hat nicht den Typ, den er dort braucht.");
        case core::kGenNoFunc:
            return core::resString(1762, "Der Ausdruck ruft eine unbekannte Funktion auf.");
        case core::kGenNoVar:
        case core::kGenNoAlias:
            return core::resString(1763,
                                   "Der Ausdruck nennt ein unbekanntes Feld oder eine unbekannte "
                                   "Variable.");
        case core::kGenZeroDiv:
            return core::resString(1764, "Im Ausdruck wird durch Null geteilt.");
        case core::kGenComplexity:
            return core::resString(1765, "Der Ausdruck ist zu umfangreich.");
        case core::kGenMem:
            return core::resString(1766, "Zu wenig Speicher für den Ausdruck.");
        case core::kGenBound:
            return core::resString(1767, "Ein Wert im Ausdruck liegt außerhalb des Bereichs.");
        case core::kGenNumOverflow:
        case core::kGenNumErr:
            return core::resString(1768, "Eine Rechnung im Ausdruck ergibt keine gültige Zahl.");
        case core::kGenStrOverflow:
            return core::resString(1769, "Ein Text im Ausdruck wird zu lang.");
        default:
            return core::resString(1770, "Der Ausdruck kann nicht ausgewertet werden.");
    }
}

void describe(core::Error& e, int genCode, std::string_view detail) {
    core::setDescription(e, describe(genCode), std::string(detail));
}

// A logical answer keeps its meaning of the error system (retry / default), so only other
// values substitute.
bool acceptsSubstitute(const Value& answer, int substituteType) {
    (void)substituteType;
    // The answer's type is not compared with substituteType, so an operation must be ready for a
    // substitute of another type, as fnStrZero is.
    return !answer.isNil() && !answer.isLogical();
}
}  // namespace

// Has two ways out: it returns the handler's substitute, which the caller uses as the result of
// the operation, or it throws Abort. Code behind a call must not assume that evaluation has
// stopped.
Value raiseEvalError(const Frame& f, int genCode, std::string_view operation,
                     std::string_view detail, int substituteType, const Value* arg) {
    core::Error e;
    e.genCode = genCode;
    e.subSystem = "MACRO";
    describe(e, genCode, detail);
    e.operation = std::string(operation);
    e.arg = f.program ? f.program->source : std::string();
    e.canDefault = true;
    e.canSubstitute = true;
    e.substituteType = substituteType;
    if (arg) e.argType = arg->typeCode();
    Value answer = core::raiseError(e);
    if (acceptsSubstitute(answer, substituteType)) return answer;
    throw Abort{};
}

Value Call::argError(int i) const {
    std::string detail = name;
    const Value* arg = nullptr;
    // i counts from 0 and the message from 1. An index outside the arguments gives a message with
    // the function's name alone.
    if (i >= 0 && static_cast<size_t>(i) < args.size()) {
        arg = &args[i];
        detail += ", argument " + std::to_string(i + 1) + " of type " + arg->typeLetter();
        (void)0;
    }
    Value v = raiseEvalError(f, core::kGenArg, name, detail, core::kTypeUsual, arg);
    return v;
}

namespace {

// Raises a compile error; the answer when it is a compiled block, else null.
MacroBlockPtr raiseCompileError(std::string_view text, const ParseError& pe) {
    core::Error e;
    e.genCode = pe.genCode;
    e.subSystem = "MACRO";
    describe(e, pe.genCode, pe.detail);
    e.operation = pe.operation;
    e.arg = std::string(text);
    e.canDefault = true;
    e.canSubstitute = true;
    e.substituteType = core::kTypeCodeblock;
    Value answer = core::raiseError(e);
    // Nothing is being evaluated yet, so there is no Abort to throw. A block of another class
    // fails the cast and counts as no substitute.
    if (answer.isBlock()) return std::dynamic_pointer_cast<const MacroBlock>(answer.asBlock());
    return nullptr;
}

void raiseMemoryError(std::string_view text) {
    core::Error e;
    e.genCode = core::kGenMem;
    e.subSystem = "MACRO";
    describe(e, core::kGenMem, "out of memory");
    e.arg = std::string(text);
    // The handler's answer is dropped. Both callers leave their catch clause first, so the handler
    // does not run while the bad_alloc is still being handled.
    core::raiseError(e);
}

thread_local int tTypeDepth = 0;

}  // namespace

std::string typeOfText(std::string_view text, EvalContext* ctx) {
    // TYPE() of a TYPE() text nests; the language is pure, but the depth stays small.
    if (tTypeDepth >= 4) return "U";
    // Counts down again on every way out, exceptions included; a missed step would shrink the
    // permitted depth for the rest of the thread.
    struct Depth {
        Depth() { ++tTypeDepth; }
        ~Depth() { --tTypeDepth; }
    } depth;
    Parsed p;
    try {
        p = parseText(text);
    } catch (const ParseError& pe) {
        // An unknown function is told apart as "UI"; other errors in the text give "UE".
        return pe.genCode == core::kGenNoFunc ? "UI" : "UE";
    } catch (const std::bad_alloc&) {
        return "UE";
    }
    const Node* body = p.program->blocks[p.exprDef].body;
    // A text that is just a field is answered from the field's declared type without reading its
    // value. A type of 0 falls through to the evaluation.
    if (int h = fieldHandleOf(*body, ctx); h >= 0) {
        char t = ctx->fieldType(h);
        if (t != 0) return std::string(1, t);
    }
    // Asking for a type must not bother the user. The logical answer is not accepted as a
    // substitute, so an error in the evaluation throws Abort and the result is "U".
    core::ErrorHandlerScope quiet([](core::Error&) { return Value(false); });
    std::shared_ptr<const Program> prog = p.program;
    Frame f{ctx, {}, prog};
    try {
        return std::string(1, body->eval(f).typeLetter());
    } catch (const Abort&) {
        return "U";
    } catch (const std::bad_alloc&) {
        return "U";
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Blocks and entry points

MacroBlock::MacroBlock(std::shared_ptr<const detail::Program> program, int node,
                       EvalContext* context)
    : program_(std::move(program)), node_(node), context_(context) {}

Value MacroBlock::eval(core::Args args) const {
    return evalIn(context_, args);
}

// The given context replaces the block's own for this call only. The program goes into the frame
// so that an error can name the source text. An aborted evaluation gives NIL, as does one that ran
// out of memory, after that has been reported.
Value MacroBlock::evalIn(EvalContext* context, core::Args args) const {
    const detail::BlockDef& def = program_->blocks[node_];
    detail::Frame f{context, args, program_};
    bool outOfMemory = false;
    try {
        return def.body->eval(f);
    } catch (const detail::Abort&) {
        return Value();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory) detail::raiseMemoryError(program_->source);
    return Value();
}

int MacroBlock::paramCount() const {
    return static_cast<int>(program_->blocks[node_].params.size());
}

std::string MacroBlock::text() const {
    const detail::BlockDef& def = program_->blocks[node_];
    // A block literal within a longer expression has its own text; without one, the whole source
    // stands in.
    return def.text.empty() ? program_->source : def.text;
}

const std::string& MacroBlock::source() const {
    return program_->source;
}

MacroBlockPtr MacroBlock::withContext(EvalContext* context) const {
    // Only the context differs; the compiled program is shared, not copied.
    return std::make_shared<MacroBlock>(program_, node_, context);
}

namespace {
// Parses text into p; false after the compile error was raised (substitute, when given, then
// holds the handler's substitute block or null).
bool parseRaising(std::string_view text, detail::Parsed& p, MacroBlockPtr* substitute) {
    bool outOfMemory = false;
    try {
        p = detail::parseText(text);
        return true;
    } catch (const detail::ParseError& pe) {
        MacroBlockPtr block = detail::raiseCompileError(text, pe);
        if (substitute) *substitute = std::move(block);
        return false;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // substitute is left as it was here, so compile() returns null.
    if (outOfMemory) detail::raiseMemoryError(text);
    return false;
}
}  // namespace

MacroBlockPtr compile(std::string_view text, EvalContext* context) {
    detail::Parsed p;
    MacroBlockPtr substitute;
    if (!parseRaising(text, p, &substitute)) return substitute;
    // A text that is one block literal gives that block itself, ready to take its parameters.
    // evaluate() uses exprDef instead, so there the same text yields the block as a value.
    int def = p.wholeBlock >= 0 ? p.wholeBlock : p.exprDef;
    return std::make_shared<MacroBlock>(p.program, def, context);
}

Value evaluate(std::string_view text, EvalContext* context) {
    detail::Parsed p;
    if (!parseRaising(text, p, nullptr)) return Value();
    MacroBlock block(p.program, p.exprDef, context);
    return block.eval({});
}

Value evaluate(std::string_view text, const ValueMap& values) {
    MapContext ctx(values);
    Value v = evaluate(text, &ctx);
    // A block literal must not keep the context that ends here.
    if (v.isBlock()) {
        // Only a block bound to the local context is replaced; one that carries another context is
        // returned as it is.
        if (auto mb = std::dynamic_pointer_cast<const MacroBlock>(v.asBlock());
            mb && mb->context() == &ctx)
            return Value(mb->withContext(nullptr));
    }
    return v;
}

Value evalWithValues(const MacroBlock& block, const ValueMap& values, core::Args args) {
    // The values are copied into a context that lives for this call, and the block's own context
    // is not used.
    MapContext ctx(values);
    return block.evalIn(&ctx, args);
}

const std::vector<std::string>& functionNames() {
    return detail::libraryNames();
}

bool isFunction(std::string_view name) {
    // The library lookup compares upper-case names exactly, so "Trim" has to become TRIM first.
    std::string u = core::asciiUpper(name);
    return u == "IIF" || u == "IF" || detail::findFunction(u) != nullptr;
}

}  // namespace kb::macro
