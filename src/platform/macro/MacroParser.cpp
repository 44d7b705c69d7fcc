/*
 * Turns the tokens of one expression into a tree by recursive descent, with a method for each
 * level of precedence from .OR. down to names and literals. parseText() checks the length, creates
 * the Program and lets the parser fill it: a block literal adds its body and definition on the
 * way, and the text as a whole is added last. Names are resolved during the parse, against the
 * innermost block's parameters, the function table or the fields. The first error throws
 * ParseError and discards what was built.
 */
#include "platform/macro/MacroParser.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/macro/MacroTree.h"

namespace kb::macro::detail {

using core::Symbol;

namespace {

// The methods share the token index, the depth counter and the current block's parameters. They
// restore the last two only on a normal return, which is enough because an error ends the whole
// parse.
class Parser {
  public:
    Parser(std::string_view text, Program& program)
        : program_(program), text_(text), tokens_(tokenize(text)) {}

    // The root expression list; sets wholeBlock when the text is exactly one block literal.
    NodePtr parseRoot(int& wholeBlock) {
        wholeBlock = -1;
        if (peek().kind == Tok::End) fail("empty expression");
        NodePtr n = parseList();
        if (peek().kind != Tok::End) unexpected();
        // Parentheses and a list of one item leave no node of their own, so ({|| 1}) hands over
        // the same block node as {|| 1}.
        wholeBlock = blockDefOf(*n);
        return n;
    }

  private:
    // Counts the parser's own recursion. A pair of parentheses costs two levels, one in parseExpr
    // and one in parsePrimary, so 99 pairs around a name just fit and 100 fail. A chain such as
    // 1+1+1 deepens the tree without counting here; only the length of the text bounds it.
    static constexpr int kMaxDepth = 200;

    struct DepthGuard {
        int& d;
        DepthGuard(int& depth, Parser& p) : d(depth) {
            if (++d > kMaxDepth) p.fail("expression nested too deeply");
        }
        ~DepthGuard() { --d; }
    };

    // The list ends with an End token, and looking past it yields End again, so lookahead needs no
    // bounds check.
    const Token& peek(size_t k = 0) const {
        return tokens_[std::min(pos_ + k, tokens_.size() - 1)];
    }
    // Stays on the End token once it is reached, so pos_ never leaves the list.
    Token next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool isOp(const char* op, size_t k = 0) const {
        return peek(k).kind == Tok::Op && peek(k).text == op;
    }
    bool accept(const char* op) {
        if (!isOp(op)) return false;
        ++pos_;
        return true;
    }
    void expect(const char* op) {
        if (!accept(op)) unexpected(std::string("'") + op + "' expected");
    }

    [[noreturn]] void fail(const std::string& detail, int gen = core::kGenSyntax,
                           std::string op = {}) {
        throw ParseError{gen, detail, std::move(op)};
    }
    [[noreturn]] void unexpected(const std::string& why = {}) {
        const Token& t = peek();
        std::string what = t.kind == Tok::End ? "end of text" : "'" + tokenText(t) + "'";
        std::string d = "unexpected " + what + " at position " + std::to_string(t.pos);
        if (!why.empty()) d += " (" + why + ")";
        fail(d, core::kGenSyntax, tokenText(t));
    }
    // A number token carries no text, only its value, hence the fixed word in messages.
    static std::string tokenText(const Token& t) {
        switch (t.kind) {
            case Tok::Number:
                return "number";
            case Tok::String:
                return "\"" + t.text + "\"";
            case Tok::Logical:
                return t.logical ? ".T." : ".F.";
            default:
                return t.text;
        }
    }

    NodePtr parseList() {
        std::vector<NodePtr> items;
        items.push_back(parseExpr());
        while (accept(",")) items.push_back(parseExpr());
        if (items.size() == 1) return std::move(items[0]);
        return listNode(std::move(items));
    }

    // Operators of equal rank group from the left by wrapping l again in the loop; parseAnd,
    // parseRel, parseAdd, parseMul and parsePow do the same.
    NodePtr parseExpr() {
        DepthGuard g(depth_, *this);
        NodePtr l = parseAnd();
        while (accept(".OR.")) l = andOrNode(false, std::move(l), parseAnd());
        return l;
    }

    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (accept(".AND.")) l = andOrNode(true, std::move(l), parseNot());
        return l;
    }

    // .NOT. and ! bind looser than comparisons: !A = B means !(A = B). The operand is again
    // parseNot, so .NOT. .NOT. A is accepted.
    NodePtr parseNot() {
        if (accept(".NOT.") || accept("!")) {
            DepthGuard g(depth_, *this);
            return notNode(parseNot());
        }
        return parseRel();
    }

    // The order of the tests is free, because accept compares the whole operator and the lexer has
    // already told = from ==. A = B = C groups as (A = B) = C.
    NodePtr parseRel() {
        NodePtr l = parseAdd();
        for (;;) {
            BinOp op;
            if (accept("="))
                op = BinOp::Eq;
            else if (accept("=="))
                op = BinOp::ExactEq;
            else if (accept("!=") || accept("<>") || accept("#"))
                op = BinOp::Ne;
            else if (accept("<="))
                op = BinOp::Le;
            else if (accept(">="))
                op = BinOp::Ge;
            else if (accept("<"))
                op = BinOp::Lt;
            else if (accept(">"))
                op = BinOp::Gt;
            else if (accept("$"))
                op = BinOp::Contains;
            else
                return l;
            l = binaryNode(op, std::move(l), parseAdd());
        }
    }

    NodePtr parseAdd() {
        NodePtr l = parseMul();
        for (;;) {
            if (accept("+")) {
                NodePtr r = parseMul();
                l = plusNode(std::move(l), std::move(r));
            } else if (accept("-"))
                l = binaryNode(BinOp::Sub, std::move(l), parseMul());
            else
                return l;
        }
    }

    NodePtr parseMul() {
        NodePtr l = parsePow();
        for (;;) {
            if (accept("*"))
                l = binaryNode(BinOp::Mul, std::move(l), parsePow());
            else if (accept("/"))
                l = binaryNode(BinOp::Div, std::move(l), parsePow());
            else if (accept("%"))
                l = binaryNode(BinOp::Mod, std::move(l), parsePow());
            else
                return l;
        }
    }

    // Powers group from the left, so 2**3**2 is (2**3)**2, or 64. The sign binds tighter than the
    // power: -2**2 is (-2)**2, and 2**-1 needs no parentheses.
    NodePtr parsePow() {
        NodePtr l = parseUnary();
        while (accept("**") || accept("^")) l = binaryNode(BinOp::Pow, std::move(l), parseUnary());
        return l;
    }

    NodePtr parseUnary() {
        if (isOp("-") || isOp("+")) {
            bool minus = next().text == "-";
            DepthGuard g(depth_, *this);
            NodePtr e = parseUnary();
            // A signed number literal stays a constant with its hints.
            if (const Value* v = constantOf(*e); v && v->isNumber()) {
                core::Number n = v->asNumberWithHints();
                if (minus) n.value = -n.value;
                return constNode(Value(n));
            }
            return signNode(std::move(e), minus);
        }
        return parsePostfix();
    }

    // Indexes and member reads bind tighter than a sign and can be chained: A[1,2] builds the same
    // tree as A[1][2]. A colon without a name behind it is left for the caller, which then reports
    // it.
    NodePtr parsePostfix() {
        NodePtr n = parsePrimary();
        for (;;) {
            if (accept("[")) {
                do {
                    n = indexNode(std::move(n), parseExpr());
                } while (accept(","));
                expect("]");
            } else if (isOp(":") && peek(1).kind == Tok::Ident) {
                ++pos_;
                Symbol name = next().text;
                if (isOp("("))
                    fail("method calls are not allowed: " + name.name(), core::kGenSyntax,
                         name.name());
                n = memberNode(std::move(n), name);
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
                // The cast to 16 bits holds because parseText limits a text to 16384 bytes, so a
                // literal cannot have more decimals than that.
                return constNode(
                    Value(core::Number{k.number, -1, static_cast<int16_t>(k.decimals)}));
            }
            case Tok::String:
                return constNode(Value(next().text));
            case Tok::Logical:
                return constNode(Value(next().logical));
            case Tok::Ident:
                return parseName();
            case Tok::Op:
                if (accept("(")) {
                    NodePtr e = parseList();
                    expect(")");
                    return e;
                }
                if (isOp("{")) {
                    // Token positions count from 1; the offset of the brace in the text counts
                    // from 0.
                    size_t open = next().pos - 1;
                    return parseBrace(open);
                }
                unexpected();
            case Tok::End:
                unexpected();
        }
        unexpected();
    }

    NodePtr parseBrace(size_t open) {
        if (accept("|")) {
            std::vector<Symbol> params;
            // The lexer delivers || as two separate tokens, so an empty parameter list is simply a
            // second bar.
            if (!accept("|")) {
                for (;;) {
                    if (peek().kind != Tok::Ident) unexpected("parameter name expected");
                    params.push_back(Symbol(next().text));
                    if (accept("|")) break;
                    expect(",");
                }
            }
            // The parameters are replaced, not extended: in {|a| {|b| a + b}} the inner a is no
            // parameter and becomes a field reference. The outer list returns once the body is
            // parsed.
            std::vector<Symbol> saved = std::move(params_);
            params_ = params;
            NodePtr body = parseList();
            // Read before expect() consumes the brace. For {|a| a+1} open is 0 and close is 8, so
            // the block's text is the 9 characters as written, blanks included.
            size_t close = peek().pos - 1;
            expect("}");
            params_ = std::move(saved);
            // The index is taken after the body, because nested blocks have added their
            // definitions by then: in {|| {|| 1}} the inner block gets 0 and the outer 1.
            int def = static_cast<int>(program_.blocks.size());
            BlockDef bd;
            bd.text = std::string(text_.substr(open, close - open + 1));
            bd.params = std::move(params);
            // The definition points to the body without owning it. Moving the owner into roots
            // leaves the node at its address, so the pointer holds as long as the Program does.
            bd.body = body.get();
            program_.roots.push_back(std::move(body));
            program_.blocks.push_back(std::move(bd));
            return blockNode(def);
        }
        std::vector<NodePtr> items;
        if (!accept("}")) {
            for (;;) {
                // An omitted element becomes NIL: {1,,3} has three elements and {1,} has two,
                // while {} has none.
                if (isOp(",") || isOp("}"))
                    items.push_back(constNode(Value()));
                else
                    items.push_back(parseExpr());
                if (accept("}")) break;
                expect(",");
            }
        }
        return arrayNode(std::move(items));
    }

    NodePtr parseName() {
        std::string name = next().text;
        // This branch does not look at the parameters, so FIELD->A reaches the field even where a
        // block parameter A hides the bare name.
        if (accept("->")) {
            if (peek().kind != Tok::Ident) unexpected("field name expected after ->");
            std::string field = next().text;
            if (name == "M" || name == "MEMVAR") return memvarNode(name + "->" + field);
            if (name == "FIELD" || name == "_FIELD") name.clear();
            return fieldNode(Symbol(name), Symbol(field));
        }
        // Comes before the parameter search, so a name followed by a parenthesis is a call even
        // when a parameter has the same name.
        if (accept("(")) return parseCall(name);
        if (name == "NIL") return constNode(Value());
        // The first match wins, so with a parameter name given twice the earlier position is read.
        for (size_t i = 0; i < params_.size(); ++i)
            if (params_[i].name() == name) return paramNode(i);
        return fieldNode(Symbol(), Symbol(name));
    }

    NodePtr parseCall(const std::string& name) {
        std::vector<NodePtr> args;
        if (!accept(")")) {
            for (;;) {
                // An omitted argument is passed as NIL and counts: F(1,) has two arguments, F()
                // has none.
                if (isOp(",") || isOp(")"))
                    args.push_back(constNode(Value()));
                else
                    args.push_back(parseExpr());
                if (accept(")")) break;
                expect(",");
            }
        }
        // Handled before the table lookup, with its own node for the three parts. IIF(A,B,) passes
        // the count, its last part being NIL.
        if (name == "IIF" || name == "IF") {
            if (args.size() != 3) fail(name + " needs three arguments", core::kGenArg, name);
            return iifNode(std::move(args[0]), std::move(args[1]), std::move(args[2]));
        }
        const FunctionDef* def = findFunction(name);
        if (!def) fail("function " + name + " is not available", core::kGenNoFunc, name);
        int n = static_cast<int>(args.size());
        if (n < def->minArgs || n > def->maxArgs)
            fail("wrong number of arguments for " + name, core::kGenArg, name);
        // Relies on the count check above: the table must demand at least one argument for both
        // names, or args[0] would not exist.
        if (name == "UPPER" || name == "LOWER")
            return caseNode(def, std::move(args[0]), name == "UPPER");
        return callNode(def, std::move(args));
    }

    Program& program_;
    std::string_view text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::vector<Symbol> params_;
};

// The tree of a text is never deeper than the text is long; this bound keeps the evaluation's
// recursion far from the end of the stack whatever a text holds.
constexpr size_t kMaxTextBytes = 16 * 1024;

}  // namespace

Parsed parseText(std::string_view text) {
    // Must come before the Parser is built, since its constructor already splits the whole text
    // into tokens.
    if (text.size() > kMaxTextBytes)
        throw ParseError{core::kGenComplexity,
                         "expression longer than " + std::to_string(kMaxTextBytes) + " bytes",
                         {}};
    Parsed p;
    p.program = std::make_shared<Program>();
    p.program->source = std::string(text);
    Parser parser(text, *p.program);
    NodePtr root = parser.parseRoot(p.wholeBlock);
    BlockDef bd;
    // The pointer has to be taken before root is moved into roots, which leaves root empty.
    bd.body = root.get();
    bd.text = "{||" + std::string(text) + "}";
    p.program->roots.push_back(std::move(root));
    // The whole expression comes after the block literals found in it: 1+1 gets index 0, while
    // {|a| a} gets 1 because its literal already holds 0.
    p.exprDef = static_cast<int>(p.program->blocks.size());
    p.program->blocks.push_back(std::move(bd));
    return p;
}

}  // namespace kb::macro::detail
