/*
 * Pins down what a macro text is able to do. The full function list is compared with a fixed one,
 * texts that would write, run or assign something must be refused by compile, and = is shown to
 * compare without changing the field.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::macro {
namespace {

using test::RecordingHandler;

TEST(MacroSafety, TheFunctionListIsAFixedAllowList) {
    // Every function here is pure: it reads its arguments, the current record's fields, its
    // DELETED() and RECNO() flags, or the date. A new entry must be just as harmless.
    const std::vector<std::string> allowed = {
        "ABS",       "ALLTRIM", "ASC",   "AT",    "CHR",   "CTOD",    "DATE",      "DAY",
        "DELETED",   "DESCEND", "DOW",   "DTOC",  "DTOS",  "EMPTY",   "IF",        "IIF",
        "INT",       "LEFT",    "LEN",   "LOWER", "LTRIM", "MAX",     "MIN",       "MOD",
        "MONTH",     "PADC",    "PADL",  "PADR",  "RAT",   "RECNO",   "REPLICATE", "RIGHT",
        "ROUND",     "RTRIM",   "SPACE", "STOD",  "STR",   "STRTRAN", "STRZERO",   "SUBSTR",
        "TRANSFORM", "TRIM",    "TYPE",  "UPPER", "VAL",   "VALTYPE", "YEAR",
    };
    // Compares the order too, so functionNames() has to return the names sorted as above. Adding
    // or removing a function fails here until the list is changed as well.
    EXPECT_EQ(functionNames(), allowed);
    EXPECT_TRUE(isFunction("substr"));
    EXPECT_FALSE(isFunction("FOPEN"));
}

TEST(MacroSafety, SideEffectsAreRejectedAtCompileTime) {
    struct Rejected {
        const char* text;
        int genCode;
    };
    // An unlisted function is refused by its name, even EVAL with a genuine block, while
    // assignments, & and method calls have no place in the grammar. --N is refused although - -3
    // with a blank is a valid double minus.
    const Rejected cases[] = {
        {"FOPEN('x.txt')", core::kGenNoFunc},
        {"FERASE('x.dbf')", core::kGenNoFunc},
        {"FCREATE('x')", core::kGenNoFunc},
        {"MEMOWRIT('x', 'y')", core::kGenNoFunc},
        {"MEMOREAD('/etc/passwd')", core::kGenNoFunc},
        {"RUN('rm -rf /')", core::kGenNoFunc},
        {"__RUN('ls')", core::kGenNoFunc},
        {"EVAL('1')", core::kGenNoFunc},
        {"EVAL({|| 1})", core::kGenNoFunc},
        {"GETENV('HOME')", core::kGenNoFunc},
        {"SET(1, .T.)", core::kGenNoFunc},
        {"FIELDPUT(1, 'x')", core::kGenNoFunc},
        {"DBDELETE()", core::kGenNoFunc},
        {"&cText", core::kGenSyntax},
        {"&(cText)", core::kGenSyntax},
        {"'a' + &x.", core::kGenSyntax},
        {"NAME := 'x'", core::kGenSyntax},
        {"N += 1", core::kGenSyntax},
        {"N++", core::kGenSyntax},
        {"--N", core::kGenSyntax},
        {"{|a| a := 1}", core::kGenSyntax},
        {"(N := 1, N)", core::kGenSyntax},
        {"oServer:Zap()", core::kGenSyntax},
    };
    for (const Rejected& r : cases) {
        RecordingHandler handler;
        // No context is passed, so the refusal rests on the text alone.
        EXPECT_FALSE(compile(r.text)) << r.text;
        ASSERT_EQ(handler.errors.size(), 1u) << r.text;
        EXPECT_EQ(handler.errors[0].genCode, r.genCode)
            << r.text << ": " << handler.errors[0].description;
    }
}

TEST(MacroSafety, EqualsIsAComparisonNeverAnAssignment) {
    MapContext ctx(ValueMap{{"N", core::Value(1)}});
    MacroBlockPtr b = compile("N = 2", &ctx);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->eval({}).asLogical());
    // Read back from the context after the evaluation: N still holds 1, not 2.
    EXPECT_EQ(ctx.fieldValue(ctx.fieldHandle({}, "N")).asNumber(), 1);
}

}  // namespace
}  // namespace kb::macro
