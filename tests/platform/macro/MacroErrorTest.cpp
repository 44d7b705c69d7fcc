/*
 * Checks how failures in macro texts reach the error handler and what its answer does. A text that
 * cannot be compiled gives an empty block, and one that fails later evaluates to NIL, with one
 * core::Error raised in either case. A handler may also supply a substitute or break out through
 * the evaluator. The last tests feed in deeply nested, very long and random texts.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::macro {
namespace {

using core::Value;
using test::RecordingHandler;

// An empty operation means that it is not compared. atCompile tells whether compile itself must
// fail or only the evaluation of the block.
struct ErrorCase {
    const char* text;
    int genCode;
    const char* operation;
    bool atCompile;
};

TEST(MacroErrors, BecomeErrorRecordsWithTheText) {
    MapContext ctx(
        ValueMap{{"N", Value(1)}, {"C", Value("abc")}, {"A", Value::array({Value(1), Value(2)})}});
    // Function names and argument counts are checked by compile, but types and fields only by
    // evaluation: SUBSTR() fails early, SUBSTR(1, 2) late. Array positions start at 1, so both
    // A[0] and A[3] lie outside the two elements.
    const ErrorCase cases[] = {
        {"1 +", core::kGenSyntax, "", true},
        {"(1 + 2", core::kGenSyntax, "", true},
        {"'abc", core::kGenSyntax, "", true},
        {"", core::kGenSyntax, "", true},
        {"1 2", core::kGenSyntax, "number", true},
        {"SUBSTR()", core::kGenArg, "SUBSTR", true},
        {"NOSUCHFUNC(1)", core::kGenNoFunc, "NOSUCHFUNC", true},
        {"SUBSTR(1, 2)", core::kGenArg, "SUBSTR", false},
        {"UPPER(N)", core::kGenArg, "UPPER", false},
        {"N + C", core::kGenArg, "+", false},
        {"C + N", core::kGenArg, "+", false},
        {"C + 'x' + N + 'y'", core::kGenArg, "+", false},
        {"STR(C) + 'x'", core::kGenArg, "STR", false},
        {"'x' + UPPER(N)", core::kGenArg, "UPPER", false},
        {"DTOS(C) + C", core::kGenArg, "DTOS", false},
        {"C * 2", core::kGenArg, "*", false},
        {"-C", core::kGenArg, "-", false},
        {"C .AND. .T.", core::kGenArg, ".AND.", false},
        {"IIF(N, 1, 2)", core::kGenArg, "IIF", false},
        {"C < {1}", core::kGenArg, "<", false},
        {"NOSUCHFIELD", core::kGenNoVar, "NOSUCHFIELD", false},
        {"M->X", core::kGenNoVar, "M->X", false},
        {"OTHER->N", core::kGenNoAlias, "OTHER", false},
        {"N / 0", core::kGenZeroDiv, "/", false},
        {"N % 0", core::kGenZeroDiv, "%", false},
        {"A[3]", core::kGenBound, "[]", false},
        {"A[0]", core::kGenBound, "[]", false},
        {"N[1]", core::kGenBound, "[]", false},
        {"A['x']", core::kGenArg, "[]", false},
        {"SPACE(100000000)", core::kGenStrOverflow, "SPACE", false},
        {"REPLICATE('ab', 10000000)", core::kGenStrOverflow, "REPLICATE", false},
        {"TRANSFORM(1, REPLICATE('9', 100000))", core::kGenArg, "TRANSFORM", false},
    };
    for (const ErrorCase& c : cases) {
        RecordingHandler handler;
        MacroBlockPtr b = compile(c.text, &ctx);
        if (c.atCompile) {
            EXPECT_FALSE(b) << c.text;
        } else {
            ASSERT_TRUE(b) << c.text;
            // Compiling must stay silent here, so that the one error counted below is known to
            // come from eval.
            EXPECT_TRUE(handler.errors.empty()) << c.text;
            EXPECT_TRUE(b->eval({}).isNil()) << c.text;
        }
        // Exactly one error: once an inner part fails, the operators around it add none of their
        // own, so STR(C) + 'x' reports STR and not +.
        ASSERT_EQ(handler.errors.size(), 1u) << c.text;
        const core::Error& e = handler.errors[0];
        EXPECT_EQ(e.genCode, c.genCode) << c.text << ": " << e.description;
        if (*c.operation) {
            EXPECT_EQ(e.operation, c.operation) << c.text;
        }
        EXPECT_EQ(e.arg, c.text);
        EXPECT_EQ(e.subSystem, "MACRO");
        // The user reads a text of the string table; the technical detail is the log's.
        EXPECT_FALSE(e.description.empty()) << c.text;
        EXPECT_FALSE(e.detail.empty()) << c.text;
        EXPECT_NE(e.description, e.detail) << c.text;
    }
}

// Compiling succeeds because fields are looked up only during evaluation; the error names the
// field, not the + around it.
TEST(MacroErrors, WithoutContextEveryFieldIsUnknown) {
    RecordingHandler handler;
    MacroBlockPtr b = compile("NAME + 'x'");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->eval({}).isNil());
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].genCode, core::kGenNoVar);
    EXPECT_EQ(handler.errors[0].operation, "NAME");
}

TEST(MacroErrors, SubstituteOfTheHandlerIsTheResult) {
    {
        // The handler answers with 99, which takes the place of 1 / 0, and the evaluation goes on:
        // 99 + 1 is 100.
        RecordingHandler handler{Value(99)};
        EXPECT_EQ(evaluate("1 / 0 + 1").asNumber(), 100);
        EXPECT_EQ(handler.errors.size(), 1u);
        EXPECT_TRUE(handler.errors[0].canSubstitute);
    }
    {
        // A logical answer means retry or default, never a substitute.
        RecordingHandler handler{Value(true)};
        EXPECT_TRUE(evaluate("'x' .AND. .T.").isNil());
        EXPECT_TRUE(evaluate("'x' + 1").isNil());
        EXPECT_EQ(handler.errors.size(), 2u);
    }
    {
        // A compile error takes a substitute block.
        MacroBlockPtr spare = compile("'spare'");
        // compile returns the block that the handler answers with, so the caller gets a usable
        // block although its text is broken.
        RecordingHandler handler{Value(spare)};
        MacroBlockPtr b = compile("1 +");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->eval({}).asString(), "spare");
    }
}

TEST(MacroErrors, BreakOfTheHandlerPassesThrough) {
    // breakTo leaves the handler at once; the return after it only gives the lambda its result
    // type.
    core::ErrorHandlerScope scope([](core::Error& e) {
        core::breakTo(Value(e.genCode));
        return Value(false);
    });
    Value caught;
    // protect returns false when its body was broken off and hands the break value to the second
    // function. The evaluator must let the break through and not turn it into NIL.
    bool finished = core::protect([] { evaluate("1 / 0"); }, [&](const Value& v) { caught = v; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(caught.asNumber(), core::kGenZeroDiv);
    finished = core::protect([] { compile("1 +"); }, [&](const Value& v) { caught = v; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(caught.asNumber(), core::kGenSyntax);
}

TEST(MacroErrors, DeepNestingIsASyntaxErrorNotACrash) {
    RecordingHandler handler;
    std::string deep(5000, '(');
    deep += "1";
    deep += std::string(5000, ')');
    EXPECT_FALSE(compile(deep));
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].genCode, core::kGenSyntax);
    // Long operator chains: bounded by the length of the text.
    std::string chain = "1";
    for (int i = 0; i < 4000; ++i) chain += "*1";
    MacroBlockPtr b = compile(chain);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->eval({}).asNumber(), 1);
    // The chain of 8001 characters still compiled. Blanks and a single further operator bring it
    // to 18003, so it is the length that is refused.
    chain += std::string(10000, ' ');
    chain += "*1";
    EXPECT_FALSE(compile(chain));
    ASSERT_EQ(handler.errors.size(), 2u);
    EXPECT_EQ(handler.errors[1].genCode, core::kGenComplexity);
    // TYPE() of TYPE() texts stays bounded.
    std::string t = "1";
    for (int i = 0; i < 10; ++i) {
        std::string q;
        // Inner quotes become double ones, or they would close the new outer literal. The second
        // round gives TYPE('TYPE("1")'), where the loop stops because it has no further kind of
        // quote to switch to.
        for (char ch : t) q += ch == '\'' ? std::string("\"") : std::string(1, ch);
        t = "TYPE('" + q + "')";
        if (t.find('"') != std::string::npos) break;
    }
    EXPECT_TRUE(evaluate(t).isString());
}

TEST(MacroErrors, MalformedTextsNeverCrash) {
    // Random texts from the language's own tokens: each either compiles or raises one error,
    // and evaluating what compiles never escapes the library.
    const char* tokens[] = {
        "(",      ")",    "{",       "}",        "|",          "[",       "]",   ",",    "+",
        "-",      "*",    "/",       "**",       "=",          "==",      "<",   ">=",   "$",
        ".AND.",  ".OR.", ".NOT.",   "!",        ".T.",        "NIL",     "1",   "2.5",  "'a'",
        "\"b",    "[c]",  "N",       "C",        "A",          "->",      ":",   "X->N", "STR(",
        "UPPER(", "IIF(", "SUBSTR(", "DESCEND(", "TRANSFORM(", "'@R 99'", "{||", "{|a|", "a",
        " ",      ".",    "ä",       "TYPE(",    "'1+'"};
    MapContext ctx(ValueMap{{"N", Value(1)}, {"C", Value("abc")}, {"A", Value::array({Value(1)})}});
    // The fixed seed makes every run produce the same texts, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a short
        // cycle.
        return (seed >> 16) & 0x7FFF;
    };
    int compiled = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        int n = 1 + static_cast<int>(next() % 8);
        for (int k = 0; k < n; ++k) text += tokens[next() % std::size(tokens)];
        RecordingHandler handler;
        MacroBlockPtr b = compile(text, &ctx);
        if (!b) {
            EXPECT_EQ(handler.errors.size(), 1u) << text;
            continue;
        }
        ++compiled;
        EXPECT_TRUE(handler.errors.empty()) << text;
        Value arg[] = {Value(2)};
        // The result is ignored, and errors may be raised here; the call only has to return.
        b->eval(arg);
    }
    // Guards the test itself: if hardly any text compiled, the evaluation above would go untested.
    EXPECT_GT(compiled, 50);
}

}  // namespace
}  // namespace kb::macro
