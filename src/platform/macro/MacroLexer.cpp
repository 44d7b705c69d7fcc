/*
 * Splits an expression text into tokens in one pass from left to right. run() skips blanks,
 * chooses the token kind from the next character and calls a helper, which fills the token and
 * moves the shared index past it. The only context used is the token before, which decides whether
 * "[" opens a string or an index. Text outside the language ends the pass with a ParseError.
 */
#include "platform/macro/MacroLexer.h"

#include <cctype>
#include <cstring>

#include "platform/core/Error.h"
#include "platform/core/Symbol.h"

namespace kb::macro::detail {

namespace {

// Works on a view, so the text must outlive run(); the tokens own copies of their text. The index
// is not reset, so one object serves one run.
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
            // After an operand "[" is an index, elsewhere a string: A[1] gives four tokens, A =
            // [1] ends with the text "1".
            bool afterOperand = !out.empty() && isOperandEnd(out.back());
            // A dot starts a number only with a digit behind it, so .5 is a number while .T. goes
            // on to lexDotWord.
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i_ + 1 < s_.size() &&
                 std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
                lexNumber(t);
            } else if (c == '"' || c == '\'' || (c == '[' && !afterOperand)) {
                lexString(t, c == '[' ? ']' : c);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t b = i_;
                while (i_ < s_.size() &&
                       (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
                    ++i_;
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
        if (t.kind == Tok::Ident || t.kind == Tok::Number || t.kind == Tok::String ||
            t.kind == Tok::Logical)
            return true;
        return t.kind == Tok::Op && (t.text == ")" || t.text == "]" || t.text == "}");
    }

    // The position comes from i_, so a caller that wants another place reported must move i_
    // first.
    [[noreturn]] void fail(const std::string& detail, std::string op = {}) {
        throw ParseError{core::kGenSyntax, detail + " at position " + std::to_string(i_ + 1),
                         std::move(op)};
    }

    void skipBlanks() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
    }

    void lexNumber(Token& t) {
        size_t b = i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        int dec = 0;
        // The dot belongs to the number only when a digit follows: 1.AND.2 yields 1 and then
        // .AND., while 12.50 yields 12.5 with 2 decimals.
        if (i_ + 1 < s_.size() && s_[i_] == '.' &&
            std::isdigit(static_cast<unsigned char>(s_[i_ + 1]))) {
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
            // Goes back to the opening quote, so the error names the place where the string began
            // and not the end of the text.
            i_ = b - 1;
            fail("unterminated string");
        }
        t.kind = Tok::String;
        t.text = std::string(s_.substr(b, i_ - b));
        ++i_;
    }

    void lexDotWord(Token& t) {
        size_t e = s_.find('.', i_ + 1);
        // The closing dot lies at most 4 characters on, as in .AND. and .NOT.; a dot further away
        // belongs to something else.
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
        if (two == ":=" || two == "+=" || two == "-=" || two == "*=" || two == "/=" ||
            two == "%=" || two == "^=")
            fail("assignment is not allowed", two);
        // A--1 is refused here as well; subtracting a signed number needs a blank, as in A - -1.
        if (two == "++" || two == "--") fail("increment and decrement are not allowed", two);
        if (c == '&') fail("the macro operator is not allowed", "&");
        // Pairs are tried before single characters, otherwise <= would come out as < and =.
        static const char* const twoChar[] = {"**", "==", "!=", "<>", "<=", ">=", "->"};
        for (const char* op : twoChar) {
            if (two == op) {
                t.kind = Tok::Op;
                t.text = two;
                i_ += 2;
                return;
            }
        }
        // strchr also finds the terminating NUL of its list, so a NUL byte in the text has to be
        // excluded separately.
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

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
    return Lexer(text).run();
}

}  // namespace kb::macro::detail
