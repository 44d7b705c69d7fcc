/*
 * Evaluates expression trees by recursion: a node evaluates its operands in the frame it is given,
 * checks their types and combines the values. Fields and members are read through the frame's
 * context, functions through their FunctionDef. Texts have a second path, appendTo, by which
 * operands write straight into the buffer of an enclosing "+" chain instead of each making a
 * value. Type and range errors go to raiseEvalError, and whatever it returns becomes the node's
 * value, so evaluation may go on after an error. Nodes own their children; the mutable members of
 * field and chain nodes are caches that evaluation updates.
 */
#include "platform/macro/MacroTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::macro::detail {

using core::Symbol;

namespace {

using core::Args;

class ConstNode : public Node {
  public:
    explicit ConstNode(Value v) : v_(std::move(v)) {}
    Value eval(Frame&) const override { return v_; }
    const Value& value() const { return v_; }

  private:
    Value v_;
};

class ParamNode : public Node {
  public:
    explicit ParamNode(size_t index) : index_(index) {}
    // The number of arguments is known only at the call, so the index is checked at each
    // evaluation and not when the tree is built.
    Value eval(Frame& f) const override {
        return index_ < f.args.size() ? f.args[index_] : Value();
    }

  private:
    size_t index_;
};

// A field read through a handle. The lookup by alias and name is done once for a context and kept
// with that context's id, so evaluating the same tree again costs only a comparison of ids.
class FieldNode : public Node {
  public:
    FieldNode(Symbol alias, Symbol name) : alias_(std::move(alias)), name_(std::move(name)) {}

    Value eval(Frame& f) const override {
        int h = handle(f.ctx);
        if (h < 0) return missing(f);
        return f.ctx->fieldValue(h);
    }
    const Node* asField() const override { return this; }

    // Appends the field's text directly when the context offers a view of it; otherwise the base
    // version takes over, with other as the way to hand back a value that is not a text.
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
        // A failed lookup is cached too: kNoField is kept for as long as the context reports the
        // same id. The id 0 is the initial state of the cache, so a context with that id would
        // never be asked.
        if (cacheId_ != ctx->contextId()) {
            handle_ = ctx->fieldHandle(alias_, name_);
            cacheId_ = ctx->contextId();
        }
        return handle_;
    }

  private:
    // Tells an unknown alias from an unknown field. The alias error is raised only when an alias
    // was written and there is no context or the context does not know it; otherwise the error
    // names the field, with its alias as in CUST->NAME if it has one.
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
        // Without a context nothing can resolve the name, so this case ends in the same error as a
        // member the context cannot read. The object goes along as the operand of the error.
        if (f.ctx) {
            if (auto v = f.ctx->member(o, name_)) return std::move(*v);
        }
        return raiseEvalError(f, core::kGenNoVarMethod, name_.name(),
                              std::string("no readable member ") + name_.name(), core::kTypeUsual,
                              &o);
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
        // Every item is evaluated, in order, even though only the last value is kept: the earlier
        // ones may have effects. An empty list gives a default Value.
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

// Reads one element with a 1-based index. Base and index are both evaluated before either is
// checked, and an array value without an array behind it gets the same error as a value of another
// type.
class IndexNode : public Node {
  public:
    IndexNode(NodePtr base, NodePtr index) : base_(std::move(base)), index_(std::move(index)) {}
    Value eval(Frame& f) const override {
        Value b = base_->eval(f);
        Value i = index_->eval(f);
        if (!b.isArray() || !b.asArray())
            return raiseEvalError(
                f, core::kGenBound, "[]",
                "array access on a value of type " + std::string(1, b.typeLetter()),
                core::kTypeUsual, &b);
        if (!i.isNumber())
            return raiseEvalError(f, core::kGenArg, "[]",
                                  "array index of type " + std::string(1, i.typeLetter()),
                                  core::kTypeUsual, &i);
        double d = i.asNumber();
        const core::Array& a = *b.asArray();
        // Written as a negation so that NaN, which fails every comparison, is refused as well. The
        // test is on the unrounded number: with 3 elements, 3.5 is out of bounds although its
        // whole part is not.
        if (!(d >= 1) || d > static_cast<double>(a.size()))
            return raiseEvalError(
                f, core::kGenBound, "[]",
                "index " + i.toText() + " of an array of " + std::to_string(a.size()),
                core::kTypeUsual, &i);
        // The cast drops the fraction, so 2.7 reads the second element, at position 1. The range
        // check above must come first, since it keeps the subtraction from going below 0.
        return a[static_cast<size_t>(d) - 1];
    }

  private:
    NodePtr base_, index_;
};

class BlockNode : public Node {
  public:
    explicit BlockNode(int def) : def_(def) {}
    // Does not run the block: each evaluation makes a new block value from the frame's program,
    // the number of the definition and the frame's context.
    Value eval(Frame& f) const override {
        return Value(std::make_shared<MacroBlock>(f.program, def_, f.ctx));
    }
    int def() const { return def_; }

  private:
    int def_;
};

// Calls a function of the table with its evaluated arguments. The definition is held as a plain
// pointer, so it must outlive the tree.
class CallNode : public Node {
  public:
    CallNode(const FunctionDef* def, std::vector<NodePtr> args)
        : def_(def), args_(std::move(args)) {}
    Value eval(Frame& f) const override {
        return withArgs(f, [this](Call& c) { return def_->fn(c); });
    }

    // Uses the function's own append routine if it has one. When that routine declines by
    // returning false, the plain function runs on the same arguments, which are thus not evaluated
    // twice. A text result is still appended; any other value goes to other, and false tells the
    // chain to leave the text path.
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
    // Evaluates the arguments from left to right, then runs body on them as a Call. Up to six
    // values live on the stack, which spares a heap allocation for ordinary calls; more go into a
    // vector. The Call only refers to the values, so neither it nor its span may be kept after
    // body returns.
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
        // The raw buffer has no destructors of its own, so this guard ends the values made so far,
        // the last one first, on return and also when an argument or the function throws.
        struct Destroy {
            Value* a;
            size_t made = 0;
            ~Destroy() {
                for (size_t i = made; i-- > 0;) a[i].~Value();
            }
        } destroy{a};
        for (size_t i = 0; i < n; ++i) {
            new (a + i) Value(args_[i]->eval(f));
            // Counted only after the construction has succeeded. If the evaluation of the third
            // argument throws, made is 2 and the guard leaves the unmade slot alone.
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
        : def_(def),
          arg_(std::move(arg)),
          field_(dynamic_cast<const FieldNode*>(arg_->asField())),
          upper_(upper) {}
    Value eval(Frame& f) const override {
        Value a = arg_->eval(f);
        Call c{f, std::span<Value>(&a, 1), def_->name};
        return def_->fn(c);
    }
    bool appendTo(Frame& f, std::string& out, Value& other) const override {
        std::string_view t;
        // Only an argument that is directly a field with a text view takes the short path; for
        // anything else field_ is null or the view fails, and the base version does the work.
        if (field_ && field_->textView(f, t)) {
            size_t at = out.size();
            out.append(t);
            // The case is changed in place on the bytes just added. If the mapping reports
            // failure, the buffer is cut back to its old length and the conversion starts again
            // from the field's own text, because the appended copy may be partly changed.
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
    // Points into the tree owned by arg_. It must stay declared after arg_, since members are
    // initialized in the order of declaration and this one is taken from arg_.
    const FieldNode* field_;
    bool upper_;
};

// A non-logical operand of a logical operation: the substitute is the operation's result.
Value logicalError(Frame& f, const Value& v, const char* op) {
    return raiseEvalError(f, core::kGenArg, op,
                          std::string(op) + " needs a logical, not type " + v.typeLetter(),
                          core::kTypeLogic, &v);
}

class IifNode : public Node {
  public:
    IifNode(NodePtr c, NodePtr a, NodePtr b)
        : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Frame& f) const override {
        Value c = c_->eval(f);
        if (!c.isLogical()) return logicalError(f, c, "IIF");
        // Only the chosen branch is evaluated, so the other one may hold an expression that would
        // fail, such as a division by the zero the condition tests for.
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
        // The left value settles the result when it differs from and_: false for .AND. (false !=
        // true) and true for .OR. (true != false). The right side is then neither evaluated nor
        // checked for its type.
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
                                  std::string("unary sign on type ") + v.typeLetter(),
                                  core::kTypeUsual, &v);
        if (!minus_) return v;
        // Works on a copy of the number with its hints, so that only the sign changes and the
        // width and decimals for display stay as they were.
        core::Number n = v.asNumberWithHints();
        n.value = -n.value;
        return Value(n);
    }

  private:
    NodePtr e_;
    bool minus_;
};

const char* binOpText(BinOp op) {
    switch (op) {
        case BinOp::Add:
            return "+";
        case BinOp::Sub:
            return "-";
        case BinOp::Mul:
            return "*";
        case BinOp::Div:
            return "/";
        case BinOp::Mod:
            return "%";
        case BinOp::Pow:
            return "**";
        case BinOp::Eq:
            return "=";
        case BinOp::ExactEq:
            return "==";
        case BinOp::Ne:
            return "!=";
        case BinOp::Lt:
            return "<";
        case BinOp::Gt:
            return ">";
        case BinOp::Le:
            return "<=";
        case BinOp::Ge:
            return ">=";
        case BinOp::Contains:
            return "$";
    }
    return "?";
}

// The decimals of a sum, difference or remainder: the larger of the two, so 2 and 3 give 3. A
// negative count means unknown and makes the result unknown too.
int16_t maxDec(const core::Number& a, const core::Number& b) {
    if (a.decimals < 0 || b.decimals < 0) return -1;
    return std::max(a.decimals, b.decimals);
}

// The error for operands whose types do not fit the operator. The detail names both type letters,
// while only the left value is passed on as the operand.
Value operandError(Frame& f, const char* op, const Value& a, const Value& b) {
    std::string detail =
        std::string("operand types ") + a.typeLetter() + " " + op + " " + b.typeLetter();
    return raiseEvalError(f, core::kGenArg, op, detail, core::kTypeUsual, &a);
}

// The date moved by a number of days (its whole part). A count that leaves the days a date can
// hold (or is no finite number) is the numeric error: it is never converted as it is.
Value shiftedDate(Frame& f, const char* op, core::Date d, double days) {
    // An empty date stays empty whatever the count, and this is decided before the range check.
    if (d.empty()) return Value(d);
    // The sum is formed in double, where a huge count cannot overflow, and only a target within 1
    // and the largest int32 gets as far as the integer cast. The count is cut toward zero: 1.9
    // moves by 1 day and -1.9 by -1. NaN and infinity fail the check.
    const double target = static_cast<double>(d.julian()) + std::trunc(days);
    if (!(target >= 1 && target <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return raiseEvalError(f, core::kGenNumErr, op, "date out of range");
    return Value(d.addDays(static_cast<int64_t>(std::trunc(days))));
}

// Adds two values and may use up both: for texts the result takes over the buffer of one of them,
// so the caller must not read a or b afterwards. A number may stand on either side of a date, but
// two dates are a type error.
Value addValues(Frame& f, Value& a, Value& b) {
    if (a.isString() && b.isString()) {
        std::string* s = a.stringPtr();
        std::string* t = b.stringPtr();
        size_t total = s->size() + t->size();
        // Checked before anything is appended, so both operands are still whole when the error is
        // raised.
        if (total > kMaxStringBytes)
            return raiseEvalError(f, core::kGenStrOverflow, "+", "text too long");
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
    if (a.isDate() && b.isNumber()) return shiftedDate(f, "+", a.asDate(), b.asNumber());
    if (a.isNumber() && b.isDate()) return shiftedDate(f, "+", b.asDate(), a.asNumber());
    return operandError(f, "+", a, b);
}

// A chain of "+": when it starts with a text, the operands are appended into one buffer that
// is reserved at the size the last evaluation needed.
class ConcatNode : public Node {
  public:
    explicit ConcatNode(NodePtr first) { ops_.push_back(std::move(first)); }
    void add(NodePtr next) { ops_.push_back(std::move(next)); }

    // Runs in two phases. While operands append themselves as texts they share one buffer; the
    // first that does not leaves its value in acc, and the remaining operands are added pairwise.
    // For 1 + 2 + 3 the first operand already ends the text phase with acc = 1, then acc becomes 3
    // and 6.
    Value eval(Frame& f) const override {
        std::string out;
        out.reserve(hint_);
        Value acc;
        size_t i = 0;
        for (; i < ops_.size(); ++i) {
            if (!ops_[i]->appendTo(f, out, acc)) break;
            if (out.size() > kMaxStringBytes)
                return raiseEvalError(f, core::kGenStrOverflow, "+", "text too long");
        }
        if (i == ops_.size()) {
            // The cap of 4096 keeps one very long result from making every later evaluation
            // reserve that much.
            hint_ = std::min<size_t>(out.size(), 4096);
            return Value(std::move(out));
        }
        // Not a text: the general addition from here (numbers, dates, or the type error).
        if (i > 0) {
            // The text gathered so far is the left operand of the value that broke the chain. With
            // i == 0 there is no such text and acc is already the first operand, so adding an
            // empty text would turn a numeric sum into a type error.
            Value text(std::move(out));
            acc = addValues(f, text, acc);
        }
        // Starts after the operand already held in acc; evaluating that one again would count it
        // twice and repeat its effects.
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

    // Both operands are evaluated, left before right, ahead of any type check, so effects of the
    // right side take place even when the left has the wrong type.
    Value eval(Frame& f) const override {
        Value a = l_->eval(f);
        Value b = r_->eval(f);
        switch (op_) {
            case BinOp::Add:
                return add(f, a, b);
            case BinOp::Sub:
                return sub(f, a, b);
            case BinOp::Mul:
            case BinOp::Div:
            case BinOp::Mod:
            case BinOp::Pow:
                return arith(f, a, b);
            case BinOp::Eq:
                return cmpEq(f, a, b, false, false);
            case BinOp::ExactEq:
                return cmpEq(f, a, b, true, false);
            case BinOp::Ne:
                return cmpEq(f, a, b, false, true);
            case BinOp::Lt:
            case BinOp::Gt:
            case BinOp::Le:
            case BinOp::Ge:
                return order(f, a, b);
            case BinOp::Contains:
                if (a.isString() && b.isString()) {
                    const std::string& x = a.asString();
                    // The left text is sought in the right one. An empty left text gives false,
                    // although find would report it at position 0.
                    return Value(!x.empty() && b.asString().find(x) != std::string::npos);
                }
                return typeError(f, a, b);
        }
        return Value();
    }

  private:
    Value typeError(Frame& f, const Value& a, const Value& b) const {
        std::string detail = std::string("operand types ") + a.typeLetter() + " " + binOpText(op_) +
                             " " + b.typeLetter();
        return raiseEvalError(f, core::kGenArg, binOpText(op_), detail, core::kTypeUsual, &a);
    }

    Value add(Frame& f, Value& a, Value& b) const { return addValues(f, a, b); }

    Value sub(Frame& f, Value& a, const Value& b) const {
        if (a.isString() && b.isString()) {
            // The trailing blanks of the left text move to the end of the result.
            std::string* s = a.stringPtr();
            // For "AB  " - "C", keep is 2 and blanks is 2, which gives "ABC  ". A left text of
            // blanks only has keep 0, so all of its blanks end up behind the right text. The total
            // length is the same as for "+".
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
        if (a.isDate() && b.isNumber()) return shiftedDate(f, "-", a.asDate(), -b.asNumber());
        // The difference in days, negative when the left date is the earlier one. One side is
        // widened to 64 bits first so that the subtraction cannot overflow.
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
                // The decimals of a product add up, as 1.25 * 0.5 = 0.625 needs 2 + 1 = 3.
                // Quotients and powers get -1 because their decimals do not follow from the
                // operands.
                int16_t d = (x.decimals < 0 || y.decimals < 0)
                                ? -1
                                : static_cast<int16_t>(x.decimals + y.decimals);
                return Value(core::Number{x.value * y.value, -1, d});
            }
            case BinOp::Div:
                if (y.value == 0)
                    return raiseEvalError(f, core::kGenZeroDiv, "/", "division by zero");
                return Value(core::Number{x.value / y.value, -1, -1});
            case BinOp::Mod:
                if (y.value == 0)
                    return raiseEvalError(f, core::kGenZeroDiv, "%", "modulus by zero");
                // The remainder takes the sign of the left operand: -7 % 3 is -1, not 2.
                return Value(core::Number{std::fmod(x.value, y.value), -1, maxDec(x, y)});
            default: {
                double r = std::pow(x.value, y.value);
                // Catches overflow and also powers without a real result, such as a negative base
                // with a fractional exponent, which std::pow returns as NaN.
                if (!std::isfinite(r))
                    return raiseEvalError(f, core::kGenNumErr, "**", "result out of range");
                return Value(core::Number{r, -1, -1});
            }
        }
    }

    Value cmpEq(Frame& f, const Value& a, const Value& b, bool exact, bool negate) const {
        auto r = exact ? core::valuesExactlyEqual(a, b) : core::valuesEqual(a, b);
        // An empty result means the two values cannot be compared. That is a type error for "!="
        // as well, not a true.
        if (!r) return typeError(f, a, b);
        return Value(negate ? !*r : *r);
    }

    Value order(Frame& f, const Value& a, const Value& b) const {
        // Texts are compared under the runtime's exact setting, read at each evaluation, so the
        // same tree can give another result after the setting changes. Arrays, objects and blocks
        // have no order here and are refused even if the comparison yields a result.
        auto c = core::compareValues(a, b, core::runtime().exact);
        if (!c || a.isArray() || a.isObject() || a.isBlock()) return typeError(f, a, b);
        switch (op_) {
            case BinOp::Lt:
                return Value(*c < 0);
            case BinOp::Gt:
                return Value(*c > 0);
            case BinOp::Le:
                return Value(*c <= 0);
            default:
                return Value(*c >= 0);
        }
    }

    BinOp op_;
    NodePtr l_, r_;
};

}  // namespace

NodePtr constNode(Value v) {
    return std::make_unique<ConstNode>(std::move(v));
}
NodePtr paramNode(size_t index) {
    return std::make_unique<ParamNode>(index);
}
NodePtr fieldNode(Symbol alias, Symbol name) {
    return std::make_unique<FieldNode>(std::move(alias), std::move(name));
}
NodePtr memvarNode(std::string name) {
    return std::make_unique<MemvarNode>(std::move(name));
}
NodePtr memberNode(NodePtr object, Symbol name) {
    return std::make_unique<MemberNode>(std::move(object), std::move(name));
}
NodePtr listNode(std::vector<NodePtr> items) {
    return std::make_unique<ListNode>(std::move(items));
}
NodePtr arrayNode(std::vector<NodePtr> items) {
    return std::make_unique<ArrayNode>(std::move(items));
}
NodePtr indexNode(NodePtr base, NodePtr index) {
    return std::make_unique<IndexNode>(std::move(base), std::move(index));
}
NodePtr blockNode(int def) {
    return std::make_unique<BlockNode>(def);
}
NodePtr callNode(const FunctionDef* def, std::vector<NodePtr> args) {
    return std::make_unique<CallNode>(def, std::move(args));
}
NodePtr caseNode(const FunctionDef* def, NodePtr arg, bool upper) {
    return std::make_unique<CaseNode>(def, std::move(arg), upper);
}
NodePtr iifNode(NodePtr condition, NodePtr whenTrue, NodePtr whenFalse) {
    return std::make_unique<IifNode>(std::move(condition), std::move(whenTrue),
                                     std::move(whenFalse));
}
NodePtr andOrNode(bool isAnd, NodePtr l, NodePtr r) {
    return std::make_unique<AndOrNode>(isAnd, std::move(l), std::move(r));
}
NodePtr notNode(NodePtr e) {
    return std::make_unique<NotNode>(std::move(e));
}
NodePtr signNode(NodePtr e, bool minus) {
    return std::make_unique<NegNode>(std::move(e), minus);
}
NodePtr binaryNode(BinOp op, NodePtr l, NodePtr r) {
    return std::make_unique<BinaryNode>(op, std::move(l), std::move(r));
}

// Extends a chain on the left, so a + b + c becomes one node with three operands instead of two
// nested ones. The left node is changed and handed back. A chain on the right, as in a + (b + c),
// stays a single operand, which keeps the grouping.
NodePtr plusNode(NodePtr l, NodePtr r) {
    if (auto* chain = dynamic_cast<ConcatNode*>(l.get())) {
        chain->add(std::move(r));
        return l;
    }
    auto c = std::make_unique<ConcatNode>(std::move(l));
    c->add(std::move(r));
    return c;
}

// The pointer leads into the node and is valid only as long as the node lives.
const Value* constantOf(const Node& n) {
    const auto* c = dynamic_cast<const ConstNode*>(&n);
    return c ? &c->value() : nullptr;
}

int blockDefOf(const Node& n) {
    const auto* b = dynamic_cast<const BlockNode*>(&n);
    return b ? b->def() : -1;
}

// Goes through the same cache as evaluation, so a call with another context replaces the handle
// the node had kept.
int fieldHandleOf(const Node& n, EvalContext* ctx) {
    const auto* field = dynamic_cast<const FieldNode*>(n.asField());
    return field ? field->handle(ctx) : EvalContext::kNoField;
}

}  // namespace kb::macro::detail
