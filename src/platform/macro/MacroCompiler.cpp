#include "platform/macro/MacroCompiler.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/macro/MacroInternal.h"

namespace kb::macro {

using core::Symbol;
using core::Value;
using core::ValueType;

// ---------------------------------------------------------------------------------------------
// Contexts

namespace {
std::atomic<uint64_t> gNextContextId{1};
}

EvalContext::EvalContext() : id_(gNextContextId++) {}
void EvalContext::invalidateHandles() { id_ = gNextContextId++; }

MapContext::MapContext(const ValueMap& values) {
    for (const auto& [name, value] : values) set(name, value);
}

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
    if (!alias.empty()) return kNoField;
    auto it = index_.find(name);
    return it == index_.end() ? kNoField : it->second;
}

Value MapContext::fieldValue(int handle) {
    if (handle < 0 || handle >= static_cast<int>(values_.size())) return Value();
    return values_[handle];
}

bool MapContext::fieldText(int handle, std::string_view& text) {
    if (handle < 0 || handle >= static_cast<int>(values_.size()) || !values_[handle].isString()) return false;
    text = values_[handle].asString();
    return true;
}

namespace detail {

// ---------------------------------------------------------------------------------------------
// Errors

namespace {
std::string describe(int genCode, std::string_view detail) {
    std::string d = core::genCodeText(genCode);
    if (!detail.empty()) {
        d += ": ";
        d += detail;
    }
    return d;
}

// A logical answer keeps its meaning of the error system (retry / default), so only other
// values substitute.
bool acceptsSubstitute(const Value& answer, int substituteType) {
    (void)substituteType;
    return !answer.isNil() && !answer.isLogical();
}
}  // namespace

Value raiseEvalError(const Frame& f, int genCode, std::string_view operation, std::string_view detail,
                     int substituteType, const Value* arg) {
    core::Error e;
    e.genCode = genCode;
    e.subSystem = "MACRO";
    e.description = describe(genCode, detail);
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
    if (i >= 0 && static_cast<size_t>(i) < args.size()) {
        arg = &args[i];
        detail += ", argument " + std::to_string(i + 1) + " of type " + arg->typeLetter();
        (void)0;
    }
    Value v = raiseEvalError(f, core::kGenArg, name, detail, core::kTypeUsual, arg);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Lexer

namespace {

enum class Tok { End, Number, String, Ident, Logical, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier (upper case), string contents or operator
    double number = 0;
    int decimals = 0;
    bool logical = false;
    size_t pos = 0;  // 1-based character position
};

struct ParseError {
    int genCode;
    std::string detail;
    std::string operation;
};

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            skipBlanks();
            Token t;
            t.pos = i_ + 1;
            if (i_ >= s_.size()) {
                t.kind = Tok::End;
                out.push_back(t);
                return out;
            }
            char c = s_[i_];
            bool afterOperand = !out.empty() && isOperandEnd(out.back());
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
                lexNumber(t);
            } else if (c == '"' || c == '\'' || (c == '[' && !afterOperand)) {
                lexString(t, c == '[' ? ']' : c);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t b = i_;
                while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
                t.kind = Tok::Ident;
                t.text = core::asciiUpper(s_.substr(b, i_ - b));
            } else if (c == '.') {
                lexDotWord(t);
            } else {
                lexOperator(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    static bool isOperandEnd(const Token& t) {
        if (t.kind == Tok::Ident || t.kind == Tok::Number || t.kind == Tok::String || t.kind == Tok::Logical)
            return true;
        return t.kind == Tok::Op && (t.text == ")" || t.text == "]" || t.text == "}");
    }

    [[noreturn]] void fail(const std::string& detail, std::string op = {}) {
        throw ParseError{core::kGenSyntax, detail + " at position " + std::to_string(i_ + 1), std::move(op)};
    }

    void skipBlanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }

    void lexNumber(Token& t) {
        size_t b = i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        int dec = 0;
        if (i_ + 1 < s_.size() && s_[i_] == '.' && std::isdigit(static_cast<unsigned char>(s_[i_ + 1]))) {
            ++i_;
            size_t f = i_;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            dec = static_cast<int>(i_ - f);
        }
        if (i_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
            fail("malformed number");
        t.kind = Tok::Number;
        t.number = std::strtod(std::string(s_.substr(b, i_ - b)).c_str(), nullptr);
        t.decimals = dec;
    }

    void lexString(Token& t, char close) {
        ++i_;
        size_t b = i_;
        while (i_ < s_.size() && s_[i_] != close) ++i_;
        if (i_ >= s_.size()) {
            i_ = b - 1;
            fail("unterminated string");
        }
        t.kind = Tok::String;
        t.text = std::string(s_.substr(b, i_ - b));
        ++i_;
    }

    void lexDotWord(Token& t) {
        size_t e = s_.find('.', i_ + 1);
        if (e != std::string_view::npos && e - i_ <= 4) {
            std::string w = core::asciiUpper(s_.substr(i_ + 1, e - i_ - 1));
            if (w == "T" || w == "Y" || w == "F" || w == "N") {
                t.kind = Tok::Logical;
                t.logical = (w == "T" || w == "Y");
                i_ = e + 1;
                return;
            }
            if (w == "AND" || w == "OR" || w == "NOT") {
                t.kind = Tok::Op;
                t.text = "." + w + ".";
                i_ = e + 1;
                return;
            }
        }
        fail("unexpected '.'", ".");
    }

    void lexOperator(Token& t) {
        auto at = [&](size_t k) { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; };
        char c = at(0), n = at(1);
        std::string two{c, n};
        // What would change a value or compile text again is not part of the language.
        if (two == ":=" || two == "+=" || two == "-=" || two == "*=" || two == "/=" || two == "%=" ||
            two == "^=")
            fail("assignment is not allowed", two);
        if (two == "++" || two == "--") fail("increment and decrement are not allowed", two);
        if (c == '&') fail("the macro operator is not allowed", "&");
        static const char* const twoChar[] = {"**", "==", "!=", "<>", "<=", ">=", "->"};
        for (const char* op : twoChar) {
            if (two == op) {
                t.kind = Tok::Op;
                t.text = two;
                i_ += 2;
                return;
            }
        }
        if (std::strchr("+-*/%^=#<>$!()[]{},|:", c) && c != '\0') {
            t.kind = Tok::Op;
            t.text = std::string(1, c);
            ++i_;
            return;
        }
        fail(std::string("unexpected character '") + c + "'", std::string(1, c));
    }

    std::string_view s_;
    size_t i_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Nodes

using core::Args;

class ConstNode : public Node {
public:
    explicit ConstNode(Value v) : v_(std::move(v)) {}
    Value eval(Frame&) const override { return v_; }

private:
    Value v_;
};

class ParamNode : public Node {
public:
    explicit ParamNode(size_t index) : index_(index) {}
    Value eval(Frame& f) const override { return index_ < f.args.size() ? f.args[index_] : Value(); }

private:
    size_t index_;
};

class FieldNode : public Node {
public:
    FieldNode(Symbol alias, Symbol name) : alias_(std::move(alias)), name_(std::move(name)) {}

    Value eval(Frame& f) const override {
        int h = handle(f.ctx);
        if (h < 0) return missing(f);
        return f.ctx->fieldValue(h);
    }
    const Node* asField() const override { return this; }

    bool appendTo(Frame& f, std::string& out, Value& other) const override {
        std::string_view t;
        if (textView(f, t)) {
            out.append(t);
            return true;
        }
        return Node::appendTo(f, out, other);
    }

    // The field's text without a copy, when the context has one at hand.
    bool textView(Frame& f, std::string_view& t) const {
        int h = handle(f.ctx);
        return h >= 0 && f.ctx->fieldText(h, t);
    }

    int handle(EvalContext* ctx) const {
        if (!ctx) return EvalContext::kNoField;
        if (cacheId_ != ctx->contextId()) {
            handle_ = ctx->fieldHandle(alias_, name_);
            cacheId_ = ctx->contextId();
        }
        return handle_;
    }

private:
    Value missing(Frame& f) const {
        std::string full = alias_.empty() ? name_.name() : alias_.name() + "->" + name_.name();
        if (!alias_.empty() && (!f.ctx || !f.ctx->hasAlias(alias_)))
            return raiseEvalError(f, core::kGenNoAlias, alias_.name(), full);
        return raiseEvalError(f, core::kGenNoVar, full, full);
    }

    Symbol alias_, name_;
    mutable uint64_t cacheId_ = 0;
    mutable int handle_ = EvalContext::kNoField;
};

// M->NAME and MEMVAR->NAME: expressions see no variables.
class MemvarNode : public Node {
public:
    explicit MemvarNode(std::string name) : name_(std::move(name)) {}
    Value eval(Frame& f) const override { return raiseEvalError(f, core::kGenNoVar, name_, name_); }

private:
    std::string name_;
};

class MemberNode : public Node {
public:
    MemberNode(NodePtr object, Symbol name) : object_(std::move(object)), name_(std::move(name)) {}
    Value eval(Frame& f) const override {
        Value o = object_->eval(f);
        if (f.ctx) {
            if (auto v = f.ctx->member(o, name_)) return std::move(*v);
        }
        return raiseEvalError(f, core::kGenNoVarMethod, name_.name(),
                              std::string("no readable member ") + name_.name(), core::kTypeUsual, &o);
    }

private:
    NodePtr object_;
    Symbol name_;
};

class ListNode : public Node {
public:
    explicit ListNode(std::vector<NodePtr> items) : items_(std::move(items)) {}
    Value eval(Frame& f) const override {
        Value v;
        for (const auto& n : items_) v = n->eval(f);
        return v;
    }

private:
    std::vector<NodePtr> items_;
};

class ArrayNode : public Node {
public:
    explicit ArrayNode(std::vector<NodePtr> items) : items_(std::move(items)) {}
    Value eval(Frame& f) const override {
        core::Array a;
        a.reserve(items_.size());
        for (const auto& n : items_) a.push_back(n->eval(f));
        return Value::array(std::move(a));
    }

private:
    std::vector<NodePtr> items_;
};

class IndexNode : public Node {
public:
    IndexNode(NodePtr base, NodePtr index) : base_(std::move(base)), index_(std::move(index)) {}
    Value eval(Frame& f) const override {
        Value b = base_->eval(f);
        Value i = index_->eval(f);
        if (!b.isArray() || !b.asArray())
            return raiseEvalError(f, core::kGenBound, "[]", "array access on a value of type " +
                                                                std::string(1, b.typeLetter()),
                                  core::kTypeUsual, &b);
        if (!i.isNumber())
            return raiseEvalError(f, core::kGenArg, "[]", "array index of type " + std::string(1, i.typeLetter()),
                                  core::kTypeUsual, &i);
        double d = i.asNumber();
        const core::Array& a = *b.asArray();
        if (!(d >= 1) || d > static_cast<double>(a.size()))
            return raiseEvalError(f, core::kGenBound, "[]",
                                  "index " + i.toText() + " of an array of " + std::to_string(a.size()),
                                  core::kTypeUsual, &i);
        return a[static_cast<size_t>(d) - 1];
    }

private:
    NodePtr base_, index_;
};

class BlockNode : public Node {
public:
    explicit BlockNode(int def) : def_(def) {}
    Value eval(Frame& f) const override { return Value(std::make_shared<MacroBlock>(f.program, def_, f.ctx)); }
    int def() const { return def_; }

private:
    int def_;
};

class CallNode : public Node {
public:
    CallNode(const FunctionDef* def, std::vector<NodePtr> args) : def_(def), args_(std::move(args)) {}
    Value eval(Frame& f) const override {
        return withArgs(f, [this](Call& c) { return def_->fn(c); });
    }

    bool appendTo(Frame& f, std::string& out, Value& other) const override {
        if (!def_->append) return Node::appendTo(f, out, other);
        return withArgs(f, [&](Call& c) {
            if (def_->append(c, out)) return true;
            Value v = def_->fn(c);
            if (v.isString()) {
                out += v.asString();
                return true;
            }
            other = std::move(v);
            return false;
        });
    }

private:
    template <class Body>
    std::invoke_result_t<Body&, Call&> withArgs(Frame& f, Body body) const {
        constexpr size_t kLocal = 6;
        size_t n = args_.size();
        if (n > kLocal) {
            std::vector<Value> big(n);
            for (size_t i = 0; i < n; ++i) big[i] = args_[i]->eval(f);
            Call c{f, std::span<Value>(big.data(), n), def_->name};
            return body(c);
        }
        // Only as many values as there are arguments are made.
        alignas(Value) unsigned char raw[sizeof(Value) * kLocal];
        Value* a = reinterpret_cast<Value*>(raw);
        struct Destroy {
            Value* a;
            size_t made = 0;
            ~Destroy() {
                for (size_t i = made; i-- > 0;) a[i].~Value();
            }
        } destroy{a};
        for (size_t i = 0; i < n; ++i) {
            new (a + i) Value(args_[i]->eval(f));
            destroy.made = i + 1;
        }
        Call c{f, std::span<Value>(a, n), def_->name};
        return body(c);
    }

    const FunctionDef* def_;
    std::vector<NodePtr> args_;
};

// UPPER() and LOWER(): as a part of a concatenation they write into the key's buffer.
class CaseNode : public Node {
public:
    CaseNode(const FunctionDef* def, NodePtr arg, bool upper)
        : def_(def), arg_(std::move(arg)), field_(dynamic_cast<const FieldNode*>(arg_->asField())), upper_(upper) {}
    Value eval(Frame& f) const override {
        Value a = arg_->eval(f);
        Call c{f, std::span<Value>(&a, 1), def_->name};
        return def_->fn(c);
    }
    bool appendTo(Frame& f, std::string& out, Value& other) const override {
        std::string_view t;
        if (field_ && field_->textView(f, t)) {
            size_t at = out.size();
            out.append(t);
            if (!mapAsciiCase(out.data() + at, t.size(), upper_)) {
                out.resize(at);
                out += upper_ ? core::upperAnsi(t) : core::lowerAnsi(t);
            }
            return true;
        }
        return Node::appendTo(f, out, other);
    }

private:
    const FunctionDef* def_;
    NodePtr arg_;
    const FieldNode* field_;
    bool upper_;
};

// A non-logical operand of a logical operation: the substitute is the operation's result.
Value logicalError(Frame& f, const Value& v, const char* op) {
    return raiseEvalError(f, core::kGenArg, op, std::string(op) + " needs a logical, not type " + v.typeLetter(),
                          core::kTypeLogic, &v);
}

class IifNode : public Node {
public:
    IifNode(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Frame& f) const override {
        Value c = c_->eval(f);
        if (!c.isLogical()) return logicalError(f, c, "IIF");
        return c.asLogical() ? a_->eval(f) : b_->eval(f);
    }

private:
    NodePtr c_, a_, b_;
};

class AndOrNode : public Node {
public:
    AndOrNode(bool isAnd, NodePtr l, NodePtr r) : and_(isAnd), l_(std::move(l)), r_(std::move(r)) {}
    Value eval(Frame& f) const override {
        const char* op = and_ ? ".AND." : ".OR.";
        Value l = l_->eval(f);
        if (!l.isLogical()) return logicalError(f, l, op);
        if (l.asLogical() != and_) return l;  // short circuit
        Value r = r_->eval(f);
        if (!r.isLogical()) return logicalError(f, r, op);
        return r;
    }

private:
    bool and_;
    NodePtr l_, r_;
};

class NotNode : public Node {
public:
    explicit NotNode(NodePtr e) : e_(std::move(e)) {}
    Value eval(Frame& f) const override {
        Value v = e_->eval(f);
        if (!v.isLogical()) return logicalError(f, v, ".NOT.");
        return Value(!v.asLogical());
    }

private:
    NodePtr e_;
};

class NegNode : public Node {
public:
    NegNode(NodePtr e, bool minus) : e_(std::move(e)), minus_(minus) {}
    Value eval(Frame& f) const override {
        Value v = e_->eval(f);
        if (!v.isNumber())
            return raiseEvalError(f, core::kGenArg, minus_ ? "-" : "+",
                                  std::string("unary sign on type ") + v.typeLetter(), core::kTypeUsual, &v);
        if (!minus_) return v;
        core::Number n = v.asNumberWithHints();
        n.value = -n.value;
        return Value(n);
    }

private:
    NodePtr e_;
    bool minus_;
};

enum class BinOp { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains };

const char* binOpText(BinOp op) {
    switch (op) {
        case BinOp::Add: return "+";
        case BinOp::Sub: return "-";
        case BinOp::Mul: return "*";
        case BinOp::Div: return "/";
        case BinOp::Mod: return "%";
        case BinOp::Pow: return "**";
        case BinOp::Eq: return "=";
        case BinOp::ExactEq: return "==";
        case BinOp::Ne: return "!=";
        case BinOp::Lt: return "<";
        case BinOp::Gt: return ">";
        case BinOp::Le: return "<=";
        case BinOp::Ge: return ">=";
        case BinOp::Contains: return "$";
    }
    return "?";
}

int16_t maxDec(const core::Number& a, const core::Number& b) {
    if (a.decimals < 0 || b.decimals < 0) return -1;
    return std::max(a.decimals, b.decimals);
}

Value operandError(Frame& f, const char* op, const Value& a, const Value& b) {
    std::string detail = std::string("operand types ") + a.typeLetter() + " " + op + " " + b.typeLetter();
    return raiseEvalError(f, core::kGenArg, op, detail, core::kTypeUsual, &a);
}

Value addValues(Frame& f, Value& a, Value& b) {
    if (a.isString() && b.isString()) {
        std::string* s = a.stringPtr();
        std::string* t = b.stringPtr();
        size_t total = s->size() + t->size();
        if (total > kMaxStringBytes) return raiseEvalError(f, core::kGenStrOverflow, "+", "text too long");
        // Append into whichever buffer already has room.
        if (s->capacity() < total && t->capacity() >= total) {
            t->insert(0, *s);
            return std::move(b);
        }
        s->append(*t);
        return std::move(a);
    }
    if (a.isNumber() && b.isNumber()) {
        const auto& x = a.asNumberWithHints();
        const auto& y = b.asNumberWithHints();
        return Value(core::Number{x.value + y.value, -1, maxDec(x, y)});
    }
    if (a.isDate() && b.isNumber()) return Value(a.asDate().addDays(static_cast<int64_t>(b.asNumber())));
    if (a.isNumber() && b.isDate()) return Value(b.asDate().addDays(static_cast<int64_t>(a.asNumber())));
    return operandError(f, "+", a, b);
}


// A chain of "+": when it starts with a text, the operands are appended into one buffer that
// is reserved at the size the last evaluation needed.
class ConcatNode : public Node {
public:
    explicit ConcatNode(NodePtr first) { ops_.push_back(std::move(first)); }
    void add(NodePtr next) { ops_.push_back(std::move(next)); }

    Value eval(Frame& f) const override {
        std::string out;
        out.reserve(hint_);
        Value acc;
        size_t i = 0;
        for (; i < ops_.size(); ++i) {
            if (!ops_[i]->appendTo(f, out, acc)) break;
            if (out.size() > kMaxStringBytes) return raiseEvalError(f, core::kGenStrOverflow, "+", "text too long");
        }
        if (i == ops_.size()) {
            hint_ = std::min<size_t>(out.size(), 4096);
            return Value(std::move(out));
        }
        // Not a text: the general addition from here (numbers, dates, or the type error).
        if (i > 0) {
            Value text(std::move(out));
            acc = addValues(f, text, acc);
        }
        for (++i; i < ops_.size(); ++i) {
            Value b = ops_[i]->eval(f);
            acc = addValues(f, acc, b);
        }
        return acc;
    }

private:
    std::vector<NodePtr> ops_;
    mutable size_t hint_ = 0;
};

class BinaryNode : public Node {
public:
    BinaryNode(BinOp op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)) {}

    Value eval(Frame& f) const override {
        Value a = l_->eval(f);
        Value b = r_->eval(f);
        switch (op_) {
            case BinOp::Add: return add(f, a, b);
            case BinOp::Sub: return sub(f, a, b);
            case BinOp::Mul:
            case BinOp::Div:
            case BinOp::Mod:
            case BinOp::Pow: return arith(f, a, b);
            case BinOp::Eq: return cmpEq(f, a, b, false, false);
            case BinOp::ExactEq: return cmpEq(f, a, b, true, false);
            case BinOp::Ne: return cmpEq(f, a, b, false, true);
            case BinOp::Lt:
            case BinOp::Gt:
            case BinOp::Le:
            case BinOp::Ge: return order(f, a, b);
            case BinOp::Contains:
                if (a.isString() && b.isString()) {
                    const std::string& x = a.asString();
                    return Value(!x.empty() && b.asString().find(x) != std::string::npos);
                }
                return typeError(f, a, b);
        }
        return Value();
    }

private:
    Value typeError(Frame& f, const Value& a, const Value& b) const {
        std::string detail = std::string("operand types ") + a.typeLetter() + " " + binOpText(op_) + " " +
                             b.typeLetter();
        return raiseEvalError(f, core::kGenArg, binOpText(op_), detail, core::kTypeUsual, &a);
    }

    Value add(Frame& f, Value& a, Value& b) const { return addValues(f, a, b); }

    Value sub(Frame& f, Value& a, const Value& b) const {
        if (a.isString() && b.isString()) {
            // The trailing blanks of the left text move to the end of the result.
            std::string* s = a.stringPtr();
            size_t keep = s->find_last_not_of(' ');
            keep = keep == std::string::npos ? 0 : keep + 1;
            size_t blanks = s->size() - keep;
            if (s->size() + b.asString().size() > kMaxStringBytes)
                return raiseEvalError(f, core::kGenStrOverflow, "-", "text too long");
            s->resize(keep);
            s->append(b.asString());
            s->append(blanks, ' ');
            return std::move(a);
        }
        if (a.isNumber() && b.isNumber()) {
            const auto& x = a.asNumberWithHints();
            const auto& y = b.asNumberWithHints();
            return Value(core::Number{x.value - y.value, -1, maxDec(x, y)});
        }
        if (a.isDate() && b.isNumber()) return Value(a.asDate().addDays(-static_cast<int64_t>(b.asNumber())));
        if (a.isDate() && b.isDate())
            return Value(static_cast<int64_t>(a.asDate().julian()) - b.asDate().julian());
        return typeError(f, a, b);
    }

    Value arith(Frame& f, const Value& a, const Value& b) const {
        if (!a.isNumber() || !b.isNumber()) return typeError(f, a, b);
        const auto& x = a.asNumberWithHints();
        const auto& y = b.asNumberWithHints();
        switch (op_) {
            case BinOp::Mul: {
                int16_t d = (x.decimals < 0 || y.decimals < 0) ? -1 : static_cast<int16_t>(x.decimals + y.decimals);
                return Value(core::Number{x.value * y.value, -1, d});
            }
            case BinOp::Div:
                if (y.value == 0) return raiseEvalError(f, core::kGenZeroDiv, "/", "division by zero");
                return Value(core::Number{x.value / y.value, -1, -1});
            case BinOp::Mod:
                if (y.value == 0) return raiseEvalError(f, core::kGenZeroDiv, "%", "modulus by zero");
                return Value(core::Number{std::fmod(x.value, y.value), -1, maxDec(x, y)});
            default: {
                double r = std::pow(x.value, y.value);
                if (!std::isfinite(r)) return raiseEvalError(f, core::kGenNumErr, "**", "result out of range");
                return Value(core::Number{r, -1, -1});
            }
        }
    }

    Value cmpEq(Frame& f, const Value& a, const Value& b, bool exact, bool negate) const {
        auto r = exact ? core::valuesExactlyEqual(a, b) : core::valuesEqual(a, b);
        if (!r) return typeError(f, a, b);
        return Value(negate ? !*r : *r);
    }

    Value order(Frame& f, const Value& a, const Value& b) const {
        auto c = core::compareValues(a, b, core::runtime().exact);
        if (!c || a.isArray() || a.isObject() || a.isBlock()) return typeError(f, a, b);
        switch (op_) {
            case BinOp::Lt: return Value(*c < 0);
            case BinOp::Gt: return Value(*c > 0);
            case BinOp::Le: return Value(*c <= 0);
            default: return Value(*c >= 0);
        }
    }

    BinOp op_;
    NodePtr l_, r_;
};

// ---------------------------------------------------------------------------------------------
// Parser

class Parser {
public:
    Parser(std::string_view text, Program& program)
        : program_(program), text_(text), tokens_(Lexer(text).run()) {}

    // The root expression list; sets wholeBlock when the text is exactly one block literal.
    NodePtr parseRoot(int& wholeBlock) {
        wholeBlock = -1;
        if (peek().kind == Tok::End) fail("empty expression");
        NodePtr n = parseList();
        if (peek().kind != Tok::End) unexpected();
        if (auto* b = dynamic_cast<BlockNode*>(n.get())) wholeBlock = b->def();
        return n;
    }

private:
    static constexpr int kMaxDepth = 200;

    struct DepthGuard {
        int& d;
        DepthGuard(int& depth, Parser& p) : d(depth) {
            if (++d > kMaxDepth) p.fail("expression nested too deeply");
        }
        ~DepthGuard() { --d; }
    };

    const Token& peek(size_t k = 0) const { return tokens_[std::min(pos_ + k, tokens_.size() - 1)]; }
    Token next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool isOp(const char* op, size_t k = 0) const { return peek(k).kind == Tok::Op && peek(k).text == op; }
    bool accept(const char* op) {
        if (!isOp(op)) return false;
        ++pos_;
        return true;
    }
    void expect(const char* op) {
        if (!accept(op)) unexpected(std::string("'") + op + "' expected");
    }

    [[noreturn]] void fail(const std::string& detail, int gen = core::kGenSyntax, std::string op = {}) {
        throw ParseError{gen, detail, std::move(op)};
    }
    [[noreturn]] void unexpected(const std::string& why = {}) {
        const Token& t = peek();
        std::string what = t.kind == Tok::End ? "end of text" : "'" + tokenText(t) + "'";
        std::string d = "unexpected " + what + " at position " + std::to_string(t.pos);
        if (!why.empty()) d += " (" + why + ")";
        fail(d, core::kGenSyntax, tokenText(t));
    }
    static std::string tokenText(const Token& t) {
        switch (t.kind) {
            case Tok::Number: return "number";
            case Tok::String: return "\"" + t.text + "\"";
            case Tok::Logical: return t.logical ? ".T." : ".F.";
            default: return t.text;
        }
    }

    NodePtr parseList() {
        std::vector<NodePtr> items;
        items.push_back(parseExpr());
        while (accept(",")) items.push_back(parseExpr());
        if (items.size() == 1) return std::move(items[0]);
        return std::make_unique<ListNode>(std::move(items));
    }

    NodePtr parseExpr() {
        DepthGuard g(depth_, *this);
        NodePtr l = parseAnd();
        while (accept(".OR.")) l = std::make_unique<AndOrNode>(false, std::move(l), parseAnd());
        return l;
    }

    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (accept(".AND.")) l = std::make_unique<AndOrNode>(true, std::move(l), parseNot());
        return l;
    }

    NodePtr parseNot() {
        if (accept(".NOT.") || accept("!")) {
            DepthGuard g(depth_, *this);
            return std::make_unique<NotNode>(parseNot());
        }
        return parseRel();
    }

    NodePtr parseRel() {
        NodePtr l = parseAdd();
        for (;;) {
            BinOp op;
            if (accept("=")) op = BinOp::Eq;
            else if (accept("==")) op = BinOp::ExactEq;
            else if (accept("!=") || accept("<>") || accept("#")) op = BinOp::Ne;
            else if (accept("<=")) op = BinOp::Le;
            else if (accept(">=")) op = BinOp::Ge;
            else if (accept("<")) op = BinOp::Lt;
            else if (accept(">")) op = BinOp::Gt;
            else if (accept("$")) op = BinOp::Contains;
            else return l;
            l = std::make_unique<BinaryNode>(op, std::move(l), parseAdd());
        }
    }

    NodePtr parseAdd() {
        NodePtr l = parseMul();
        for (;;) {
            if (accept("+")) {
                NodePtr r = parseMul();
                if (auto* chain = dynamic_cast<ConcatNode*>(l.get())) {
                    chain->add(std::move(r));
                } else {
                    auto c = std::make_unique<ConcatNode>(std::move(l));
                    c->add(std::move(r));
                    l = std::move(c);
                }
            }
            else if (accept("-")) l = std::make_unique<BinaryNode>(BinOp::Sub, std::move(l), parseMul());
            else return l;
        }
    }

    NodePtr parseMul() {
        NodePtr l = parsePow();
        for (;;) {
            if (accept("*")) l = std::make_unique<BinaryNode>(BinOp::Mul, std::move(l), parsePow());
            else if (accept("/")) l = std::make_unique<BinaryNode>(BinOp::Div, std::move(l), parsePow());
            else if (accept("%")) l = std::make_unique<BinaryNode>(BinOp::Mod, std::move(l), parsePow());
            else return l;
        }
    }

    NodePtr parsePow() {
        NodePtr l = parseUnary();
        while (accept("**") || accept("^")) l = std::make_unique<BinaryNode>(BinOp::Pow, std::move(l), parseUnary());
        return l;
    }

    NodePtr parseUnary() {
        if (isOp("-") || isOp("+")) {
            bool minus = next().text == "-";
            DepthGuard g(depth_, *this);
            NodePtr e = parseUnary();
            // A signed number literal stays a constant with its hints.
            if (auto* c = dynamic_cast<ConstNode*>(e.get())) {
                Frame none{nullptr, {}, nullProgram_};
                Value v = c->eval(none);
                if (v.isNumber()) {
                    core::Number n = v.asNumberWithHints();
                    if (minus) n.value = -n.value;
                    return std::make_unique<ConstNode>(Value(n));
                }
            }
            return std::make_unique<NegNode>(std::move(e), minus);
        }
        return parsePostfix();
    }

    NodePtr parsePostfix() {
        NodePtr n = parsePrimary();
        for (;;) {
            if (accept("[")) {
                do {
                    n = std::make_unique<IndexNode>(std::move(n), parseExpr());
                } while (accept(","));
                expect("]");
            } else if (isOp(":") && peek(1).kind == Tok::Ident) {
                ++pos_;
                Symbol name = next().text;
                if (isOp("(")) fail("method calls are not allowed: " + name.name(), core::kGenSyntax, name.name());
                n = std::make_unique<MemberNode>(std::move(n), name);
            } else {
                return n;
            }
        }
    }

    NodePtr parsePrimary() {
        DepthGuard g(depth_, *this);
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Number: {
                Token k = next();
                return std::make_unique<ConstNode>(
                    Value(core::Number{k.number, -1, static_cast<int16_t>(k.decimals)}));
            }
            case Tok::String: return std::make_unique<ConstNode>(Value(next().text));
            case Tok::Logical: return std::make_unique<ConstNode>(Value(next().logical));
            case Tok::Ident: return parseName();
            case Tok::Op:
                if (accept("(")) {
                    NodePtr e = parseList();
                    expect(")");
                    return e;
                }
                if (isOp("{")) {
                    size_t open = next().pos - 1;
                    return parseBrace(open);
                }
                unexpected();
            case Tok::End: unexpected();
        }
        unexpected();
    }

    NodePtr parseBrace(size_t open) {
        if (accept("|")) {
            std::vector<Symbol> params;
            if (!accept("|")) {
                for (;;) {
                    if (peek().kind != Tok::Ident) unexpected("parameter name expected");
                    params.push_back(Symbol(next().text));
                    if (accept("|")) break;
                    expect(",");
                }
            }
            std::vector<Symbol> saved = std::move(params_);
            params_ = params;
            NodePtr body = parseList();
            size_t close = peek().pos - 1;
            expect("}");
            params_ = std::move(saved);
            int def = static_cast<int>(program_.blocks.size());
            BlockDef bd;
            bd.text = std::string(text_.substr(open, close - open + 1));
            bd.params = std::move(params);
            bd.body = body.get();
            program_.roots.push_back(std::move(body));
            program_.blocks.push_back(std::move(bd));
            return std::make_unique<BlockNode>(def);
        }
        std::vector<NodePtr> items;
        if (!accept("}")) {
            for (;;) {
                if (isOp(",") || isOp("}")) items.push_back(std::make_unique<ConstNode>(Value()));
                else items.push_back(parseExpr());
                if (accept("}")) break;
                expect(",");
            }
        }
        return std::make_unique<ArrayNode>(std::move(items));
    }

    NodePtr parseName() {
        std::string name = next().text;
        if (accept("->")) {
            if (peek().kind != Tok::Ident) unexpected("field name expected after ->");
            std::string field = next().text;
            if (name == "M" || name == "MEMVAR") return std::make_unique<MemvarNode>(name + "->" + field);
            if (name == "FIELD" || name == "_FIELD") name.clear();
            return std::make_unique<FieldNode>(Symbol(name), Symbol(field));
        }
        if (accept("(")) return parseCall(name);
        if (name == "NIL") return std::make_unique<ConstNode>(Value());
        for (size_t i = 0; i < params_.size(); ++i)
            if (params_[i].name() == name) return std::make_unique<ParamNode>(i);
        return std::make_unique<FieldNode>(Symbol(), Symbol(name));
    }

    NodePtr parseCall(const std::string& name) {
        std::vector<NodePtr> args;
        if (!accept(")")) {
            for (;;) {
                if (isOp(",") || isOp(")")) args.push_back(std::make_unique<ConstNode>(Value()));
                else args.push_back(parseExpr());
                if (accept(")")) break;
                expect(",");
            }
        }
        if (name == "IIF" || name == "IF") {
            if (args.size() != 3) fail(name + " needs three arguments", core::kGenArg, name);
            return std::make_unique<IifNode>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
        }
        const FunctionDef* def = findFunction(name);
        if (!def) fail("function " + name + " is not available", core::kGenNoFunc, name);
        int n = static_cast<int>(args.size());
        if (n < def->minArgs || n > def->maxArgs)
            fail("wrong number of arguments for " + name, core::kGenArg, name);
        if (name == "UPPER" || name == "LOWER")
            return std::make_unique<CaseNode>(def, std::move(args[0]), name == "UPPER");
        return std::make_unique<CallNode>(def, std::move(args));
    }

    Program& program_;
    std::string_view text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::vector<Symbol> params_;
    const std::shared_ptr<const Program> nullProgram_;
};

struct Parsed {
    std::shared_ptr<Program> program;
    int exprDef = -1;   // the whole text as a block without parameters
    int wholeBlock = -1;  // the text's own block when it is one block literal
};

// The tree of a text is never deeper than the text is long; this bound keeps the evaluation's
// recursion far from the end of the stack whatever a text holds.
constexpr size_t kMaxTextBytes = 16 * 1024;

// Parses without raising; throws ParseError.
Parsed parseText(std::string_view text) {
    if (text.size() > kMaxTextBytes)
        throw ParseError{core::kGenComplexity, "expression longer than " + std::to_string(kMaxTextBytes) + " bytes", {}};
    Parsed p;
    p.program = std::make_shared<Program>();
    p.program->source = std::string(text);
    Parser parser(text, *p.program);
    NodePtr root = parser.parseRoot(p.wholeBlock);
    BlockDef bd;
    bd.body = root.get();
    bd.text = "{||" + std::string(text) + "}";
    p.program->roots.push_back(std::move(root));
    p.exprDef = static_cast<int>(p.program->blocks.size());
    p.program->blocks.push_back(std::move(bd));
    return p;
}

// Raises a compile error; the answer when it is a compiled block, else null.
MacroBlockPtr raiseCompileError(std::string_view text, const ParseError& pe) {
    core::Error e;
    e.genCode = pe.genCode;
    e.subSystem = "MACRO";
    e.description = describe(pe.genCode, pe.detail);
    e.operation = pe.operation;
    e.arg = std::string(text);
    e.canDefault = true;
    e.canSubstitute = true;
    e.substituteType = core::kTypeCodeblock;
    Value answer = core::raiseError(e);
    if (answer.isBlock()) return std::dynamic_pointer_cast<const MacroBlock>(answer.asBlock());
    return nullptr;
}

void raiseMemoryError(std::string_view text) {
    core::Error e;
    e.genCode = core::kGenMem;
    e.subSystem = "MACRO";
    e.description = describe(core::kGenMem, "out of memory");
    e.arg = std::string(text);
    core::raiseError(e);
}

thread_local int tTypeDepth = 0;

}  // namespace

std::string typeOfText(std::string_view text, EvalContext* ctx) {
    // TYPE() of a TYPE() text nests; the language is pure, but the depth stays small.
    if (tTypeDepth >= 4) return "U";
    struct Depth {
        Depth() { ++tTypeDepth; }
        ~Depth() { --tTypeDepth; }
    } depth;
    Parsed p;
    try {
        p = parseText(text);
    } catch (const ParseError& pe) {
        return pe.genCode == core::kGenNoFunc ? "UI" : "UE";
    } catch (const std::bad_alloc&) {
        return "UE";
    }
    const Node* body = p.program->blocks[p.exprDef].body;
    if (const auto* field = dynamic_cast<const FieldNode*>(body->asField())) {
        int h = field->handle(ctx);
        if (h >= 0) {
            char t = ctx->fieldType(h);
            if (t != 0) return std::string(1, t);
        }
    }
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

MacroBlock::MacroBlock(std::shared_ptr<const detail::Program> program, int node, EvalContext* context)
    : program_(std::move(program)), node_(node), context_(context) {}

Value MacroBlock::eval(core::Args args) const { return evalIn(context_, args); }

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

int MacroBlock::paramCount() const { return static_cast<int>(program_->blocks[node_].params.size()); }

std::string MacroBlock::text() const {
    const detail::BlockDef& def = program_->blocks[node_];
    return def.text.empty() ? program_->source : def.text;
}

const std::string& MacroBlock::source() const { return program_->source; }

MacroBlockPtr MacroBlock::withContext(EvalContext* context) const {
    return std::make_shared<MacroBlock>(program_, node_, context);
}

MacroBlockPtr compile(std::string_view text, EvalContext* context) {
    detail::Parsed p;
    bool outOfMemory = false;
    try {
        p = detail::parseText(text);
    } catch (const detail::ParseError& pe) {
        return detail::raiseCompileError(text, pe);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory) {
        detail::raiseMemoryError(text);
        return nullptr;
    }
    int def = p.wholeBlock >= 0 ? p.wholeBlock : p.exprDef;
    return std::make_shared<MacroBlock>(p.program, def, context);
}

Value evaluate(std::string_view text, EvalContext* context) {
    detail::Parsed p;
    bool outOfMemory = false;
    try {
        p = detail::parseText(text);
    } catch (const detail::ParseError& pe) {
        detail::raiseCompileError(text, pe);
        return Value();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory) {
        detail::raiseMemoryError(text);
        return Value();
    }
    MacroBlock block(p.program, p.exprDef, context);
    return block.eval({});
}

Value evaluate(std::string_view text, const ValueMap& values) {
    MapContext ctx(values);
    Value v = evaluate(text, &ctx);
    // A block literal must not keep the context that ends here.
    if (v.isBlock()) {
        if (auto mb = std::dynamic_pointer_cast<const MacroBlock>(v.asBlock()); mb && mb->context() == &ctx)
            return Value(mb->withContext(nullptr));
    }
    return v;
}

Value evalWithValues(const MacroBlock& block, const ValueMap& values, core::Args args) {
    MapContext ctx(values);
    return block.evalIn(&ctx, args);
}

const std::vector<std::string>& functionNames() { return detail::libraryNames(); }

bool isFunction(std::string_view name) {
    std::string u = core::asciiUpper(name);
    return u == "IIF" || u == "IF" || detail::findFunction(u) != nullptr;
}

}  // namespace kb::macro
