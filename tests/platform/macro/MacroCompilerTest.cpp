/*
 * Evaluates macro expressions and checks the type and value that come out. The MacroExpressions
 * tests are mostly tables of text and expected value, which runTable evaluates against the fields
 * of record(), treating a raised error as a failure. The MacroBlocks tests keep a compiled block
 * and evaluate it again with changed fields, other contexts and arguments. A RecordingHandler
 * collects the errors raised while it is in scope, so it has to exist before the calls it is to
 * watch.
 */
#include "platform/macro/MacroCompiler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MacroTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/Runtime.h"

namespace kb::macro {
namespace {

using core::Date;
using core::Value;
using test::RecordingHandler;

// Built anew on each call, so a test that sets fields cannot change what another one reads.
// Numbers carry a width and decimals, which STR uses when given none: BETRAG with 10 and 2 gives "
// 1234.50".
ValueMap record() {
    return {
        {"N", Value::number(42, 10, 0)}, {"P", Value::number(7, 6, 0)},
        {"NAME", Value("Müller")},       {"DATUM", Value(Date::fromYmd(2026, 12, 21))},
        {"NOTDATE", Value(Date{})},      {"BETRAG", Value::number(1234.5, 10, 2)},
        {"AKTIV", Value(true)},          {"KODEX", Value("ab  ")},
        {"LEER", Value("   ")},
    };
}

struct Case {
    const char* text;
    Value expected;
};

// Values compare by type and exact equality; numbers within a small tolerance.
void expectValue(const Value& got, const Value& want, const std::string& text) {
    // A failed ASSERT returns from this call only: the typed accessors below never meet a value of
    // the wrong type, and runTable still goes on to its next case.
    ASSERT_EQ(got.typeLetter(), want.typeLetter()) << text << " gave " << got.toText();
    if (want.isNumber()) {
        // Width and decimals are left out of the comparison, so a plain Value(43) matches a sum
        // built on a field of width 10.
        EXPECT_NEAR(got.asNumber(), want.asNumber(), 1e-9) << text;
    } else if (want.isArray()) {
        ASSERT_EQ(got.asArray()->size(), want.asArray()->size()) << text;
        for (size_t i = 0; i < want.asArray()->size(); ++i)
            expectValue((*got.asArray())[i], (*want.asArray())[i], text);
    } else {
        EXPECT_TRUE(core::valuesExactlyEqual(got, want).value_or(false))
            << text << " gave [" << got.toText() << "] want [" << want.toText() << "]";
    }
}

// A context that has no text views at hand, so that every field is read as a value.
class ValuesOnlyContext : public MapContext {
  public:
    using MapContext::MapContext;
    bool fieldText(int, std::string_view&) override { return false; }
};

// Runs every text twice, with and without text views of the fields, so both ways of reading a
// field must give the same result. One handler covers the whole table, and its errors are reported
// after the loop.
void runTable(const std::vector<Case>& cases) {
    RecordingHandler handler;
    MapContext views(record());
    ValuesOnlyContext values(record());
    for (const Case& c : cases) {
        expectValue(evaluate(c.text, &views), c.expected, c.text);
        expectValue(evaluate(c.text, &values), c.expected, c.text);
    }
    for (const auto& e : handler.errors)
        ADD_FAILURE() << "unexpected error: " << e.description << " in " << e.arg;
}

// These key parts keep their width whatever the value: DTOS of an empty date is eight blanks, and
// a number too wide for its place becomes stars, as 123456 in width 4 does.
TEST(MacroExpressions, KeyForms) {
    // Rounding goes by the decimal digits as written: the double nearest to 1.005 lies slightly
    // below it, yet the result must be 1.01. A value that rounds to zero loses its sign, so -0.004
    // prints as 0.00. In STRZERO the sign counts towards the width, hence -0005.
    runTable({
        {"STR(N,10)", Value("        42")},
        {"STR(N,4)+STR(P,6)", Value("  42     7")},
        {"UPPER(NAME)+DTOS(DATUM)", Value("MÜLLER20261221")},
        {"str(n,10)+upper(name)", Value("        42MÜLLER")},
        {"FIELD->N + 1", Value(43)},
        {"_FIELD->NAME", Value("Müller")},
        {"DTOS(NOTDATE)", Value("        ")},
        {"STR(BETRAG)", Value("   1234.50")},
        {"STR(N)", Value("        42")},
        {"STR(-3.14159, 8, 2)", Value("   -3.14")},
        {"STR(2.5, 3)", Value("  3")},
        {"STR(1.005, 6, 2)", Value("  1.01")},
        {"STR(123456, 4)", Value("****")},
        {"STR(7)", Value("         7")},
        {"STRZERO(42, 6)", Value("000042")},
        {"STRZERO(-5, 5)", Value("-0005")},
        {"STRZERO(3.5, 6, 2)", Value("003.50")},
        {"UPPER(NAME)+STR(N,4)+LOWER(NAME)+DTOS(NOTDATE)+'|'", Value("MÜLLER  42müller        |")},
        {"STR(0.05, 6, 2) + STR(-0.004, 6, 2) + STR(-12.5, 6, 1)", Value("  0.05  0.00 -12.5")},
        {"STR(N) + STR(BETRAG, 8, 1) + STR(10 ** 20, 5)", Value("        42  1234.5*****")},
        {"UPPER('abc') + LOWER('ÄB') + UPPER(KODEX)", Value("ABCäbAB  ")},
    });
}

// Powers group from the left, 2 ** 3 ** 2 being 8 ** 2 = 64, and the unary minus binds tighter, so
// -2 ** 2 is 4. The % operator keeps the sign of its left operand, unlike the function MOD, for
// which MOD(-1, 3) is 2.
TEST(MacroExpressions, OperatorsAndPrecedence) {
    // Minus between texts moves the trailing blanks of the left one to the end: 'a ' - 'b ' is 'ab
    // ', and - 'c' makes that 'abc  '. The cases with 1/0 and NOSUCH prove that .AND., .OR. and IF
    // skip the part they do not need, since runTable would report the error.
    runTable({
        {"1 + 2 * 3", Value(7)},
        {"(1 + 2) * 3", Value(9)},
        {"2 ** 3 ** 2", Value(64)},
        {"2 ^ 10", Value(1024)},
        {"-2 ** 2", Value(4)},
        {"7 % 3", Value(1)},
        {"-7 % 3", Value(-1)},
        {"10 / 4", Value(2.5)},
        {"- -3", Value(3)},
        {"'ab' + 'cd'", Value("abcd")},
        {"KODEX + 'x'", Value("ab  x")},
        {"KODEX - 'x'", Value("abx  ")},
        {"'a ' - 'b ' - 'c'", Value("abc  ")},
        {"DATUM + 10", Value(Date::fromYmd(2026, 12, 31))},
        {"DATUM + 5 + 5", Value(Date::fromYmd(2026, 12, 31))},
        {"1 + 2 + 3 * 2", Value(9)},
        {"'a' + STR(N, 3) + 'b' - 'c' + 'd'", Value("a 42bcd")},
        {"11 + DATUM", Value(Date::fromYmd(2027, 1, 1))},
        {"DATUM - 21", Value(Date::fromYmd(2026, 11, 30))},
        {"DATUM - CTOD('01/12/2026')", Value(20)},
        {"1 < 2 .AND. 2 < 3", Value(true)},
        {".NOT. 1 = 2", Value(true)},
        {"!AKTIV .OR. N > 40", Value(true)},
        {".F. .AND. 1/0 > 0", Value(false)},
        {".T. .OR. NOSUCH", Value(true)},
        {"1 <> 2 .and. 1 # 2 .and. 1 != 2", Value(true)},
        {"'bc' $ 'abcd'", Value(true)},
        {"'x' $ 'abcd'", Value(false)},
        {"\"ller\" $ Lower(NAME)", Value(true)},
        {"[abc] + 'd'", Value("abcd")},
        {"{1, 'a', .T.}[2]", Value("a")},
        {"{{1, 2}, {3, 4}}[2][1]", Value(3)},
        {"{{1, 2}, {3, 4}}[2, 2]", Value(4)},
        {"LEN({1, , 3})", Value(3)},
        {"IIF(N > 40, 'big', 'small')", Value("big")},
        {"IF(N > 50, 1/0, 'lazy')", Value("lazy")},
        {"NIL == NIL", Value(true)},
        {"NIL = 1", Value(false)},
        {"(1, 2, 3)", Value(3)},
        {".y. .and. !.n.", Value(true)},
        {"DATUM > CTOD('20/12/2026')", Value(true)},
        {"1.50 * 2", Value(3)},
        {".5 + .5", Value(1)},
    });
}

// With exact off, = compares only as many characters as the right operand has: 'abc' = 'ab' holds,
// 'ab' = 'abc' does not. Accordingly 'abc' > 'ab' is false, because the two count as equal. The
// operator == looks at the whole text.
TEST(MacroExpressions, PrefixRuleOfComparisons) {
    runTable({
        {"'abc' = 'ab'", Value(true)},
        {"'ab' = 'abc'", Value(false)},
        {"'abc' = ''", Value(true)},
        {"'abc' == 'ab'", Value(false)},
        {"'abc' == 'abc'", Value(true)},
        {"'abc' != 'ab'", Value(false)},
        {"'abc' >= 'ab'", Value(true)},
        {"'abc' > 'ab'", Value(false)},
        {"'ab' < 'abc'", Value(true)},
        {"'Ä' > 'Z'", Value(false)},  // the collation: Ä right after A
        {"'Ä' > 'A'", Value(true)},
        {"'Ö' < 'P'", Value(true)},
        {"NAME = 'Mü'", Value(true)},
    });
    // With exact on, = compares the whole text but ignores trailing blanks, while == still counts
    // them.
    core::runtime().exact = true;
    runTable({
        {"'abc' = 'ab'", Value(false)},
        {"'abc  ' = 'abc'", Value(true)},
        {"'abc  ' == 'abc'", Value(false)},
    });
    // The setting belongs to the shared runtime, so without this reset it would carry over into
    // tests that run later in the same process.
    core::runtime().exact = false;
}

// Lengths and positions count characters, not bytes: Müller has length 6 though its UTF-8 form
// takes seven bytes, and AT and RAT find the l at 3 and 4. CHR and ASC use the CP1252 codes, so
// 228 is ä.
TEST(MacroExpressions, StringFunctions) {
    // SUBSTR counts a negative start from the end and treats 0 like 1. PADC puts the odd fill
    // character on the right, and PADL cuts a text that is too long on the right too. The last two
    // arguments of STRTRAN are the first occurrence to replace and how many: 1, 2 turns a.b.c.d
    // into a-b-c.d. VAL stops where the number ends, so '12,5' is 12.
    runTable({
        {"LEN(NAME)", Value(6)},
        {"LEN('')", Value(0)},
        {"UPPER('straße äöü')", Value("STRAßE ÄÖÜ")},
        {"LOWER('ÄÖÜ ABC')", Value("äöü abc")},
        {"TRIM('  a  ')", Value("  a")},
        {"RTRIM('a  ')", Value("a")},
        {"LTRIM('  a ')", Value("a ")},
        {"ALLTRIM('  a b  ')", Value("a b")},
        {"SUBSTR(NAME, 2, 3)", Value("üll")},
        {"SUBSTR(NAME, 5)", Value("er")},
        {"SUBSTR(NAME, -2)", Value("er")},
        {"SUBSTR(NAME, 0, 2)", Value("Mü")},
        {"SUBSTR(NAME, 9)", Value("")},
        {"SUBSTR(NAME, 2, 0)", Value("")},
        {"LEFT(NAME, 2)", Value("Mü")},
        {"LEFT(NAME, 20)", Value("Müller")},
        {"RIGHT(NAME, 3)", Value("ler")},
        {"RIGHT(NAME, -1)", Value("")},
        {"AT('l', NAME)", Value(3)},
        {"RAT('l', NAME)", Value(4)},
        {"AT('x', NAME)", Value(0)},
        {"AT('', NAME)", Value(0)},
        {"PADL('ab', 4)", Value("  ab")},
        {"PADR('ab', 4, '*')", Value("ab**")},
        {"PADC('ab', 5, '-')", Value("-ab--")},
        {"PADL('abcdef', 3)", Value("abc")},
        {"PADL(42, 5)", Value("   42")},
        {"PADR('ä', 3, 'ö')", Value("äöö")},
        {"SPACE(3)", Value("   ")},
        {"SPACE(0)", Value("")},
        {"REPLICATE('ab', 3)", Value("ababab")},
        {"REPLICATE('ab', -1)", Value("")},
        {"STRTRAN('a.b.c', '.')", Value("abc")},
        {"STRTRAN('a.b.c', '.', '::')", Value("a::b::c")},
        {"STRTRAN('a.b.c.d', '.', '-', 2)", Value("a.b-c-d")},
        {"STRTRAN('a.b.c.d', '.', '-', 1, 2)", Value("a-b-c.d")},
        {"VAL('  12.50xyz')", Value(12.5)},
        {"VAL('-3')", Value(-3)},
        {"VAL('12,5')", Value(12)},
        {"VAL('abc')", Value(0)},
        {"CHR(65) + CHR(228)", Value("Aä")},
        {"CHR(128)", Value("€")},
        {"ASC('A')", Value(65)},
        {"ASC('ä')", Value(228)},
        {"ASC('')", Value(0)},
    });
}

// TYPE answers with a letter code instead of raising: U for an unknown name or a failed
// evaluation, UE for a syntax error, UI for a function that is not available. The error check at
// the end of runTable confirms that nothing leaks out.
TEST(MacroExpressions, DateNumberAndValueFunctions) {
    // Halves round away from zero (-2.5 to -3), INT cuts towards zero (-3.7 to -3), and negative
    // decimals round before the point (1234 with -2 to 1200). DOW counts from Sunday as 1, so this
    // Monday is 2.
    runTable({
        {"DTOC(DATUM)", Value("21/12/2026")},
        {"DTOC(NOTDATE)", Value("  /  /    ")},
        {"CTOD('29/02/2024')", Value(Date::fromYmd(2024, 2, 29))},
        {"CTOD('31/02/2024')", Value(Date{})},
        {"STOD('20240229')", Value(Date::fromYmd(2024, 2, 29))},
        {"YEAR(DATUM)", Value(2026)},
        {"MONTH(DATUM)", Value(12)},
        {"DAY(DATUM)", Value(21)},
        {"DOW(DATUM)", Value(2)},
        {"YEAR(NOTDATE)", Value(0)},
        {"DATE() = DATE()", Value(true)},
        {"ROUND(2.345, 2)", Value(2.35)},
        {"ROUND(-2.5, 0)", Value(-3)},
        {"ROUND(1234, -2)", Value(1200)},
        {"INT(-3.7)", Value(-3)},
        {"ABS(-4)", Value(4)},
        {"MAX(3, 5)", Value(5)},
        {"MIN(DATUM, CTOD('01/01/2000'))", Value(Date::fromYmd(2000, 1, 1))},
        {"MOD(-1, 3)", Value(2)},
        {"EMPTY(LEER)", Value(true)},
        {"EMPTY(NOTDATE)", Value(true)},
        {"EMPTY(0)", Value(true)},
        {"EMPTY(NAME)", Value(false)},
        {"EMPTY({})", Value(true)},
        {"VALTYPE(NAME) + VALTYPE(N) + VALTYPE(DATUM) + VALTYPE(AKTIV) + VALTYPE(NIL) + "
         "VALTYPE({})",
         Value("CNDLUA")},
        {"VALTYPE({|| 1})", Value("B")},
        {"TYPE('NAME')", Value("C")},
        {"TYPE('N + 1')", Value("N")},
        {"TYPE('NOSUCH')", Value("U")},
        {"TYPE('1 +')", Value("UE")},
        {"TYPE('FOPEN(\"x\")')", Value("UI")},
        {"TYPE('1/0')", Value("U")},
        {"DELETED()", Value(false)},
        {"RECNO()", Value(0)},
        {"TRANSFORM(BETRAG, '@E 9,999.99')", Value("1.234,50")},
        {"TRANSFORM(NAME, '@!')", Value("MÜLLER")},
    });
}

// A date moved by a number of days that no date can hold is the numeric error, never a
// conversion of the number as it is; within the range the whole days count.
TEST(MacroExpressions, DateArithmeticOutOfRangeIsTheNumericError) {
    RecordingHandler handler;
    // The long number does not fit a 64-bit integer, while 9999999999 does but exceeds 32 bits.
    // Both directions are tried, the double minus moving the date forwards.
    for (const char* text : {"DATUM + 41111111111111111114", "41111111111111111114 + DATUM",
                             "DATUM - 41111111111111111114", "DATUM - (-41111111111111111114)",
                             "DATUM - 9999999999"}) {
        handler.errors.clear();
        evaluate(text, ValueMap(record()));
        ASSERT_EQ(handler.errors.size(), 1u) << text;
        EXPECT_EQ(handler.errors[0].genCode, core::kGenNumErr) << text;
    }
    handler.errors.clear();
    EXPECT_EQ(evaluate("DATUM + 10.9", ValueMap(record())).asDate(), Date::fromYmd(2026, 12, 31));
    EXPECT_EQ(evaluate("DATUM - 20.9", ValueMap(record())).asDate(), Date::fromYmd(2026, 12, 1));
    // An empty date stays empty even when the number is out of range, and raises no error.
    EXPECT_TRUE(evaluate("NOTDATE + 41111111111111111114", ValueMap(record())).asDate().empty());
    EXPECT_TRUE(handler.errors.empty());
}

TEST(MacroExpressions, DescendReversesTheOrder) {
    RecordingHandler handler;
    auto descend = [](const Value& v) { return evaluate("DESCEND(X)", ValueMap{{"X", v}}); };
    // Texts: every CP1252 byte b becomes 256 - b.
    EXPECT_EQ(descend(Value("A")).asString(), core::cp1252ToUtf8("\xBF"));
    // ä is byte 228, and 256 - 228 is 28, hex 1C.
    EXPECT_EQ(core::utf8ToCp1252(descend(Value("ä")).asString()), std::string("\x1C"));
    EXPECT_EQ(descend(Value("")).asString(), "");
    // No text here is a prefix of another. DESCEND keeps the length, so of two such texts the
    // shorter would come first in both orders.
    const char* texts[] = {"ABC", "ABD", "ABZ", "B  ", "MÜLLER", "MULLER", "Z"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            // In the byte order in which an index compares its stored keys.
            int ab = core::utf8ToCp1252(a).compare(core::utf8ToCp1252(b));
            int dd = core::utf8ToCp1252(descend(Value(a)).asString())
                         .compare(core::utf8ToCp1252(descend(Value(b)).asString()));
            // The two arguments are ab < 0 and dd > 0: the text that sorts first must sort last
            // once descended.
            EXPECT_EQ(ab<0, dd> 0) << a << " / " << b;
            EXPECT_EQ(ab == 0, dd == 0) << a << " / " << b;
        }
    }
    // Numbers: the negation.
    EXPECT_EQ(descend(Value(5)).asNumber(), -5);
    EXPECT_EQ(descend(Value(-2.5)).asNumber(), 2.5);
    // Dates: a number that sorts in reverse; the empty date after every real date.
    Value d1 = descend(Value(Date::fromYmd(2020, 1, 1)));
    Value d2 = descend(Value(Date::fromYmd(2021, 6, 30)));
    Value empty = descend(Value(Date{}));
    ASSERT_TRUE(d1.isNumber());
    // Negating the Julian day makes the later date the smaller number, and leaves 0, the result
    // for the empty date, above them.
    EXPECT_EQ(d1.asNumber(), -static_cast<double>(Date::fromYmd(2020, 1, 1).julian()));
    EXPECT_GT(d1.asNumber(), d2.asNumber());
    EXPECT_EQ(empty.asNumber(), 0);
    EXPECT_GT(empty.asNumber(), d1.asNumber());
    EXPECT_EQ(descend(Value(true)).asLogical(), false);
    // A key of the usual form stays a text.
    EXPECT_EQ(core::utf8Length(evaluate("DESCEND(STR(N,10))", record()).asString()), 10u);
    EXPECT_TRUE(handler.errors.empty());
}

// A block reads its fields when it is evaluated, not when it is compiled, so one compiled key can
// serve record after record.
TEST(MacroBlocks, CompileOnceEvaluateMany) {
    MapContext ctx(record());
    MacroBlockPtr key = compile("STR(N,4)+UPPER(NAME)", &ctx);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->paramCount(), 0);
    EXPECT_EQ(key->eval({}).asString(), "  42MÜLLER");
    // N now fills all four places and NAME is shorter, so anything left over from the first
    // evaluation would show.
    ctx.set("N", Value::number(1234, 4, 0));
    ctx.set("NAME", Value("abc"));
    EXPECT_EQ(key->eval({}).asString(), "1234ABC");
    EXPECT_EQ(key->text(), "{||STR(N,4)+UPPER(NAME)}");
    EXPECT_EQ(key->source(), "STR(N,4)+UPPER(NAME)");
    // The same compiled form in another context.
    MapContext other(ValueMap{{"N", Value(1)}, {"NAME", Value("x")}});
    // evalIn reads from the context given here instead of the one passed to compile.
    EXPECT_EQ(key->evalIn(&other).asString(), "   1X");
}

TEST(MacroBlocks, BlockLiteralsAndParameters) {
    RecordingHandler handler;
    MacroBlockPtr add = compile("{|a, b| a + b}");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->paramCount(), 2);
    Value args[] = {Value(40), Value(2)};
    EXPECT_EQ(add->eval(args).asNumber(), 42);
    EXPECT_EQ(add->text(), "{|a, b| a + b}");
    // Missing arguments are NIL.
    EXPECT_TRUE(compile("{|a| a}")->eval({}).isNil());

    // The text of a block literal evaluates to the block.
    Value block = evaluate("{|x| x * 2}");
    ASSERT_TRUE(block.isBlock());
    Value one[] = {Value(21)};
    EXPECT_EQ(block.asBlock()->eval(one).asNumber(), 42);
    EXPECT_EQ(block.asBlock()->paramCount(), 1);
    Value inner = evaluate("IIF(.T., {|a| a + 1 }, NIL)");
    ASSERT_TRUE(inner.isBlock());
    EXPECT_EQ(inner.asBlock()->text(), "{|a| a + 1 }");

    // Parameters shadow fields.
    MapContext ctx(record());
    // If the field won, the result would be Müller! and not y!. The block without parameters below
    // still sees the field.
    MacroBlockPtr shadow = compile("{|NAME| NAME + '!'}", &ctx);
    Value y[] = {Value("y")};
    EXPECT_EQ(shadow->eval(y).asString(), "y!");
    EXPECT_EQ(compile("{|| NAME}", &ctx)->eval({}).asString(), "Müller");

    // A block made over a map does not keep the map's context.
    Value fromMap = evaluate("{|| N}", record());
    // The map's context ends with the call to evaluate, so the block must report N as unknown and
    // give NIL, not reach into it.
    ASSERT_TRUE(fromMap.isBlock());
    EXPECT_TRUE(fromMap.asBlock()->eval({}).isNil());
    // The handler has watched the whole test, so a count of 1 also shows that the calls above
    // raised nothing.
    EXPECT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].genCode, core::kGenNoVar);
}

class ServerContext : public MapContext {
  public:
    using MapContext::MapContext;
    std::optional<Value> member(const Value& object, const core::Symbol& name) override {
        // The text "server" plays the part of the object. Returning nullopt says that there is no
        // such member, which the evaluator reports as kGenNoVarMethod.
        if (object.isString() && object.asString() == "server" && name == core::Symbol("NETTO"))
            return Value::number(99.5, 10, 2);
        return std::nullopt;
    }
    bool deleted() override { return true; }
    int64_t recNo() override { return 17; }
    // The letter decides what TYPE() answers, here M although the value is a text; 0 leaves the
    // answer to the value, so N still gives N.
    char fieldType(int handle) override { return handle == fieldHandle({}, "NAME") ? 'M' : 0; }
};

TEST(MacroBlocks, ContextMembersDeletedAndRecno) {
    ServerContext ctx(record());
    MacroBlockPtr column = compile("{|Server| Server:NETTO}", &ctx);
    ASSERT_TRUE(column);
    Value server[] = {Value("server")};
    EXPECT_EQ(column->eval(server).asNumber(), 99.5);
    EXPECT_TRUE(compile("DELETED() .AND. RECNO() = 17", &ctx)->eval({}).asLogical());
    EXPECT_EQ(compile("TYPE('NAME') + TYPE('N')", &ctx)->eval({}).asString(), "MN");

    RecordingHandler handler;
    EXPECT_TRUE(compile("{|Server| Server:BRUTTO}", &ctx)->eval(server).isNil());
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].genCode, core::kGenNoVarMethod);
    // Methods cannot be called.
    EXPECT_FALSE(compile("{|Server| Server:ZAP()}", &ctx));
}

// Each key must evaluate to a text without an error. A new key needs its fields in numbers if it
// passes them to STR, otherwise in texts; a field in neither list would be reported as unknown.
TEST(MacroBlocks, EveryKeyOfTheProgramsTablesCompiles) {
    // The index keys of the data dictionary's tables, with every field they name.
    const char* keys[] = {
        "ARTLINK+STR(DOKLINKNR,10)+STR(DOKNR,10)",
        "ARTTAET",
        "FIRMKAT+STR(POSNR,6)",
        "FIRMKAT+UPPER(BESCHRD)",
        "FIRMKAT+UPPER(DOKPFAD)",
        "FIRMKAT",
        "STR(ALLGEFNR,10)",
        "STR(ARBABGRNR,10)",
        "STR(ARBABNR,10)",
        "STR(BAUSTELLNR,10)",
        "STR(BAUSTNR,10)+STR(POSNR,4)",
        "STR(BAUSTNR,10)",
        "STR(DOKNR,10)",
        "STR(FIRMENNR,4)+UPPER(DOKPFAD)",
        "STR(FIRMENNR,4)",
        "STR(GEFSTOFFNR,10)",
        "STR(KUNDENNR,10)",
        "STR(LAERMESSNR,10)",
        "STR(MASCHGERNR,10)",
        "STR(PERSONENNR,10)",
        "STR(PERSONGRNR,10)",
        "STR(SCHUTZANR,10)",
        "STR(SUBUNTERNR,10)",
        "TYP+FIRMKAT",
        "TYP+STR(PUNKT,2)",
        "UPPER(ARBABD)",
        "UPPER(ARBABI)",
        "UPPER(AUFGEBER)",
        "UPPER(BAUSTELLE)",
        "UPPER(BESCHRD)",
        "UPPER(BESCHRI)",
        "UPPER(FNAME)",
        "UPPER(KNAME)",
        "UPPER(KODEX)",
        "UPPER(PNAME)",
        "UPPER(XFIELDSPEC)",
        "UPPER(ZUORDNUNGD)",
        "UPPER(ZUORDNUNGI)",
        "XTABLE+STR(XNR,2)",
        "XTABLE+STR(XPOS,3)",
    };
    const char* numbers[] = {"DOKLINKNR", "DOKNR",      "POSNR",      "ALLGEFNR",   "ARBABGRNR",
                             "ARBABNR",   "BAUSTELLNR", "BAUSTNR",    "FIRMENNR",   "GEFSTOFFNR",
                             "KUNDENNR",  "LAERMESSNR", "MASCHGERNR", "PERSONENNR", "PERSONGRNR",
                             "SCHUTZANR", "SUBUNTERNR", "PUNKT",      "XNR",        "XPOS"};
    const char* texts[] = {"ARTLINK",    "ARTTAET",    "FIRMKAT",    "BESCHRD", "BESCHRI",
                           "DOKPFAD",    "TYP",        "ARBABD",     "ARBABI",  "AUFGEBER",
                           "BAUSTELLE",  "FNAME",      "KNAME",      "KODEX",   "PNAME",
                           "XFIELDSPEC", "ZUORDNUNGD", "ZUORDNUNGI", "XTABLE"};
    MapContext ctx;
    for (const char* n : numbers) ctx.set(n, Value::number(12, 10, 0));
    for (const char* t : texts) ctx.set(t, Value("ab"));
    RecordingHandler handler;
    for (const char* k : keys) {
        // Wrapped as a block literal, which compiles to that block itself and not to an expression
        // that returns one.
        MacroBlockPtr b = compile(std::string("{||") + k + "}", &ctx);
        ASSERT_TRUE(b) << k;
        EXPECT_TRUE(b->eval({}).isString()) << k;
    }
    EXPECT_TRUE(handler.errors.empty());
    EXPECT_EQ(compile("{||TYP+STR(PUNKT,2)}", &ctx)->eval({}).asString(), "ab12");
}

}  // namespace
}  // namespace kb::macro
