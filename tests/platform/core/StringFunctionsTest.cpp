/*
 * Checks the text functions of the platform core, from number formatting and trimming to
 * splitting, joining, replacing and sorting, together with helpers that ask what a Value holds.
 * Most tests run a table of inputs and expected results, with a trace that names the failing row.
 * The number tests depend on the runtime's separators and one splitting test on the installed
 * services; both are replaced only for the length of a test. The small classes near the end differ
 * in the methods they register, because the helpers under test decide by the presence of EVAL,
 * USED and CLOSE.
 */
#include "platform/core/StringFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "support/RecordingServices.h"

namespace kb::core {
namespace {

// Turns an array of texts into plain strings that EXPECT_EQ can compare and print. The array must
// not be null.
std::vector<std::string> texts(const ArrayPtr& a) {
    std::vector<std::string> out;
    for (const Value& v : *a) out.push_back(v.asString());
    return out;
}

TEST(NumberText, BfTable) {
    // Empty braces in a row make a NIL Value, which stands for an argument that was not given.
    struct Case {
        Value value, width, decimals;
        std::string expected;
    };
    // The expected texts hold while the runtime uses a point between thousands and a comma before
    // decimals. Without a number of decimals the value decides: 1234 shows none, 1234.5 shows two.
    const std::vector<Case> cases = {
        {1234, {}, {}, "1.234"},
        {1234.5, {}, 2, "1.234,50"},
        {5, 4, {}, "   5"},
        {1234567, {}, {}, "1.234.567"},
        {123456, {}, {}, "123.456"},
        {0, {}, {}, "0"},
        {-1234, {}, {}, "-1.234"},
        {-123, {}, {}, "-123"},
        {1.0005, {}, {}, "1"},         // fraction below 0.001: no decimals
        {1234.5, {}, {}, "1.234,50"},  // decimals of the plain text
        {0.5, {}, {}, "0,50"},
        {-0.4, {}, {}, "-0,40"},
        {12.345, 2, 2, "12,35"},  // rounded half away from zero
        {2.675, {}, 2, "2,68"},   // a half that binary stores just below
        {-2.5, {}, 0, "-3"},
        {1234, 7, 2, "1.234,00"},       // the width counts integer digits only
        {12, 5, 1, " 12,0"},            // shorter than the width: padded to it
        {1234567, 3, {}, "1.234.567"},  // too narrow a width: shown in full
        {"abc", {}, {}, "0"},           // no number counts as 0
        {1234, "x", "y", "1.234"},      // non-numeric width and decimals: not given
        {1234, Value(std::nan("")), Value(std::nan("")), "1.234"},  // NaN counts as not given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toText() + " " + c.width.toText() + " " + c.decimals.toText());
        EXPECT_EQ(bF(c.value, c.width, c.decimals), c.expected);
    }
}

TEST(NumberText, QStrTable) {
    struct Case {
        Value value, width, decimals;
        std::string expected;
    };
    // Unlike bF, no thousands separators are set, and a width of -1 switches the padding off,
    // while the default width pads 1234 to ten characters. The threshold for showing decimals is
    // finer too: 1.0005 keeps them here and gives "1,00", where bF gives "1".
    const std::vector<Case> cases = {
        {1234, -1, {}, "1234"},         {1234, {}, {}, "      1234"},  // the default width
        {1.5, {}, {}, "         1,50"},  // default width and default decimals
        {1.0005, -1, {}, "1,00"},        // keeps decimals: threshold 0.00001 here
        {1.000001, -1, {}, "1"},        {3.14159, 8, 3, "   3,142"},
        {-0.001, -1, 2, "0,00"},   // no negative zero
        {123456, 3, 0, "123456"},  // too narrow: in full
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toText());
        EXPECT_EQ(qStr(c.value, c.width, c.decimals), c.expected);
    }
}

TEST(NumberText, FollowsTheRuntimeSeparators) {
    // The settings are shared by the whole process, so a copy is put back at the end. The checks
    // in between are EXPECTs, which go on after a failure and so always reach that line.
    RuntimeSettings saved = runtime();
    runtime().decimalSep = '.';
    runtime().thousandsSep = ',';
    EXPECT_EQ(bF(1234567.25, {}, 2), "1,234,567.25");
    EXPECT_EQ(bF(1234.5), "1,234.50");
    runtime() = saved;
}

TEST(StringFunctions, TrimVariants) {
    struct Case {
        std::string_view text, all, right, blanksTabs, rightBlanksTabs;
    };
    // The first two results drop blanks only, so a tab stops them: " \t a \t " becomes "\t a \t".
    // The last two drop blanks and tabs in any mixture and give "a" or " \t a". The bytes of a
    // UTF-8 letter are never taken for white space.
    const Case cases[] = {
        {"", "", "", "", ""},
        {"   ", "", "", "", ""},
        {" \t \t", "\t \t", " \t \t", "", ""},
        {"  a b  ", "a b", "  a b", "a b", "  a b"},
        {"\ta\t", "\ta\t", "\ta\t", "a", "\ta"},
        {" \t a \t ", "\t a \t", " \t a \t", "a", " \t a"},
        {"a\r\n", "a\r\n", "a\r\n", "a\r\n", "a\r\n"},  // a line end is text, not white space
        {" \r\n ", "\r\n", " \r\n", "\r\n", " \r\n"},
        {"\xC3\xA4 ", "\xC3\xA4", "\xC3\xA4", "\xC3\xA4", "\xC3\xA4"},
    };
    for (const Case& c : cases) {
        // PrintToString shows tabs and line ends as escapes, which makes rows of mere white space
        // readable.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(allTrim(c.text), c.all);
        EXPECT_EQ(rTrim(c.text), c.right);
        // The view variants must give the same text as those above.
        EXPECT_EQ(allTrimView(c.text), c.all);
        EXPECT_EQ(rTrimView(c.text), c.right);
        EXPECT_EQ(trimBlanksAndTabs(c.text), c.blanksTabs);
        EXPECT_EQ(rTrimBlanksAndTabs(c.text), c.rightBlanksTabs);
    }
    // Upper case covers umlauts as well: the two bytes C3 A4 become C3 84.
    EXPECT_EQ(upperTrim("  tables.dbf\xC3\xA4 "), "TABLES.DBF\xC3\x84");
}

TEST(StringFunctions, SplitLines) {
    using Lines = std::vector<std::string_view>;
    // A line end closes a line and does not open another: "a\n" is one line, "\n\n" is two empty
    // ones, and an empty text has none.
    const std::pair<std::string_view, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"\n\n", {"", ""}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\rb\n", {"a\rb"}},    // a CR inside a line stays
        {"a\r", {"a"}},          // a CR at the very end ends the line
        {"a\r\r\n", {"a\r"}},    // one CR belongs to the line end
        {" a \t\n", {" a \t"}},  // lines are not trimmed
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_EQ(splitLines(text), lines);
    }
}

TEST(StringFunctions, Hex8) {
    // Always eight digits, filled with zeros on the left and in capitals.
    EXPECT_EQ(hex8(0), "00000000");
    EXPECT_EQ(hex8(0xBEEF), "0000BEEF");
    EXPECT_EQ(hex8(0xFFFFFFFFu), "FFFFFFFF");
}

TEST(StringFunctions, OneLine) {
    EXPECT_EQ(oneLine(""), "");
    EXPECT_EQ(oneLine("a\r\nb\rc\nd"), "a  b c d");  // each character on its own
    EXPECT_EQ(oneLine("a\tb"), "a\tb");
}

TEST(StringFunctions, UntilAndAfter) {
    // Without the separator both functions answer the whole text, so a caller cannot tell from the
    // result whether it was found.
    EXPECT_EQ(strUntil("abc", ";"), "abc");
    EXPECT_EQ(strAfter("abc", ";"), "abc");
    EXPECT_EQ(strUntil(";abc", ";"), "");
    EXPECT_EQ(strAfter(";abc", ";"), "abc");
    // The first separator divides the text; later ones stay in the second part.
    EXPECT_EQ(strUntil("Name=Wert=2", "="), "Name");
    EXPECT_EQ(strAfter("Name=Wert=2", "="), "Wert=2");
    EXPECT_EQ(strAfter("a<>b", "<>"), ">b");       // after the first character of the occurrence
    EXPECT_EQ(strAfter("Größe§Maß", "§"), "Maß");  // a separator of two bytes is one character
    EXPECT_EQ(strUntil("Größe§Maß", "§"), "Größe");
}

TEST(StringFunctions, String2ArrayAndListAsArray) {
    using V = std::vector<std::string>;
    // An empty text gives one empty piece, not an empty array, and a delimiter at the end is
    // followed by an empty piece.
    EXPECT_EQ(texts(string2Array("")), V{""});
    EXPECT_EQ(texts(string2Array("a,b,")), (V{"a", "b", ""}));
    // Each piece loses the blanks on its right but keeps those on its left; listAsArray below
    // keeps both.
    EXPECT_EQ(texts(string2Array("a , b")), (V{"a", " b"}));
    EXPECT_EQ(texts(string2Array("a;b  ,c", "")), (V{"a;b", "c"}));  // empty delimiter: ","
    EXPECT_EQ(texts(string2Array("a;b  ;c", ";")), (V{"a", "b", "c"}));
    // The delimiter is matched as a whole, so no empty piece appears between the two colons.
    EXPECT_EQ(texts(string2Array("a::b", "::")), (V{"a", "b"}));
    EXPECT_EQ(texts(listAsArray("a , b,")), (V{"a ", " b", ""}));
    EXPECT_EQ(texts(listAsArray("a;b,c", ";")), (V{"a", "b,c"}));
    EXPECT_EQ(texts(listAsArray("a,b", "")), (V{"a,b"}));  // "," only when none is given
}

TEST(StringFunctions, String2ArrayLetsEventsRunEvery100Pieces) {
    // Puts recording services in place for this test, so that the calls for event processing can
    // be counted.
    test::ScopedRecordingServices rec;
    std::string text;
    // Every number is followed by a comma, the last one too, which makes 250 numbers and one empty
    // piece.
    for (int i = 0; i < 250; ++i) text += std::to_string(i) + ",";
    auto a = string2Array(text);  // 251 pieces
    EXPECT_EQ(a->size(), 251u);
    EXPECT_EQ((*a)[249].asString(), "249");
    // With 251 pieces the hundred is reached twice, at 100 and at 200.
    EXPECT_EQ(rec->processEventsCalls, 2);
}

TEST(StringFunctions, Array2String) {
    // A null array is accepted and gives the same empty text as an array without elements.
    EXPECT_EQ(array2String(nullptr, ","), "");
    EXPECT_EQ(array2String(std::make_shared<Array>(), ","), "");
    EXPECT_EQ(array2String(Value::array({"a"}).asArray(), ","), "a");
    EXPECT_EQ(array2String(Value::array({"a", "", "c"}).asArray(), ", "), "a, , c");
}

TEST(StringFunctions, StrTranI) {
    EXPECT_EQ(strTranI("ABab", "ab", "x"), "xx");
    // Inserted text is not searched again: each "a" becomes "ba" once, although the replacement
    // contains an "a" itself.
    EXPECT_EQ(strTranI("aa", "a", "ba"), "baba");
    EXPECT_EQ(strTranI("Straße MASSE masse", "masse", "Menge"), "Straße Menge Menge");
    EXPECT_EQ(strTranI("Öl und öl", "öL", "Fett"),
              "Fett und Fett");  // umlauts compared in upper case
    // An empty search text leaves the text as it is.
    EXPECT_EQ(strTranI("abc", "", "x"), "abc");
    EXPECT_EQ(strTranI("abc", "abcd", "x"), "abc");
    EXPECT_EQ(strTranI("xAx", "a", ""), "xx");
}

TEST(StringFunctions, ACatAppendsTheValuesThemselves) {
    auto inner = Value::array({1});
    auto target = std::make_shared<Array>(Array{"a"});
    auto source = std::make_shared<Array>(Array{"b", inner});
    EXPECT_EQ(aCat(target, source), target);
    ASSERT_EQ(target->size(), 3u);
    EXPECT_EQ((*target)[2].asArray(), inner.asArray());  // the same array, not a copy
    // Source and target are one array here, so it grows while it is being read; only the three
    // elements present at the start may be appended.
    aCat(target, target);                                // appending an array to itself doubles it
    EXPECT_EQ(target->size(), 6u);
    EXPECT_EQ((*target)[3].asString(), "a");
}

// ASORT orders texts as a German reader expects, keeps the other types apart in a fixed order,
// sorts only the range asked for and takes a caller's order.
TEST(ASort, OrdersTextsInTheCollationAndTypesApart) {
    // Reads the elements from `from` up to but not including `to`, so the texts of a mixed array
    // can be read without calling asString on other types.
    auto texts = [](const ArrayPtr& a, size_t from, size_t to) {
        std::vector<std::string> r;
        for (size_t i = from; i < to; ++i) r.push_back((*a)[i].asString());
        return r;
    };
    // Capitals come before all small letters, so "abel" ends up after "Zwick", while "Äußerer"
    // stands among the words with A and not behind Z.
    auto names = std::make_shared<Array>(
        Array{"Zwick", "Äußerer", "Müller", "Mueller", "abel", "Abel", "Straße", "Strasse"});
    aSort(names);
    EXPECT_EQ(texts(names, 0, 8), (std::vector<std::string>{"Abel", "Äußerer", "Mueller", "Müller",
                                                            "Strasse", "Straße", "Zwick", "abel"}));

    // Expected order of the types: NIL, logicals with false first, numbers, texts.
    auto mixed = std::make_shared<Array>(Array{"b", 2, Value(), true, "a", 1, false});
    aSort(mixed);
    EXPECT_TRUE((*mixed)[0].isNil());
    EXPECT_FALSE((*mixed)[1].asLogical());
    EXPECT_TRUE((*mixed)[2].asLogical());
    EXPECT_EQ((*mixed)[3].asNumber(), 1);
    EXPECT_EQ((*mixed)[4].asNumber(), 2);
    EXPECT_EQ(texts(mixed, 5, 7), (std::vector<std::string>{"a", "b"}));

    auto part = std::make_shared<Array>(Array{"d", "c", "b", "a"});
    // The start counts from 1 and the second number is a count: elements 2 and 3, "c" and "b",
    // change places and the rest stays.
    aSort(part, 2, 2);
    EXPECT_EQ(texts(part, 0, 4), (std::vector<std::string>{"d", "b", "c", "a"}));
    aSort(part, 9);  // beyond the end: nothing
    // A count that reaches past the end is cut off there, so only the last two elements are
    // sorted.
    aSort(part, 3, 99);
    EXPECT_EQ(texts(part, 0, 4), (std::vector<std::string>{"d", "b", "a", "c"}));
    // The function says whether its first argument belongs before the second; > therefore sorts
    // downwards. The empty count means up to the end.
    aSort(part, 1, {}, [](const Value& a, const Value& b) { return a.asString() > b.asString(); });
    EXPECT_EQ(texts(part, 0, 4), (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(aSort(nullptr), nullptr);
}

// Has both USED and CLOSE. USED answers whether it is open, and `closes` shows how often CLOSE was
// sent.
class Server : public Object {
    KB_OBJECT(Server)
  public:
    bool open = true;
    int closes = 0;
    Value used() { return Value(open); }
    void close() {
        ++closes;
        open = false;
    }
};
KB_DEFINE_CLASS(Server, Object, KB_METHOD(Server, used), KB_METHOD(Server, close))

class Evaluator : public Object {
    // An object that is no CodeBlock but has an EVAL method.
    KB_OBJECT(Evaluator)
  public:
    Value eval(Args) { return Value(); }
};
KB_DEFINE_CLASS(Evaluator, Object, KB_METHOD(Evaluator, eval))

class Plain : public Object {
    // Has CLOSE but no USED, so its state cannot be asked.
    KB_OBJECT(Plain)
  public:
    void close() { closed = true; }
    bool closed = false;
};
KB_DEFINE_CLASS(Plain, Object, KB_METHOD(Plain, close))

struct Block : CodeBlock {
    Value eval(Args) const override { return Value(); }
};

TEST(ValueTests, ClassNameCodeBlockAndDestroyed) {
    auto server = std::make_shared<Server>();
    EXPECT_EQ(classNameString(server), "SERVER");
    EXPECT_EQ(classNameString(nullptr), "");

    // A real code block and an object that knows EVAL both count; the source text of a block does
    // not.
    EXPECT_TRUE(isCodeBlockEx(Value(std::make_shared<Block>())));
    EXPECT_TRUE(isCodeBlockEx(Value(std::make_shared<Evaluator>())));
    EXPECT_FALSE(isCodeBlockEx(Value(server)));
    EXPECT_FALSE(isCodeBlockEx(Value("{||1}")));
    EXPECT_FALSE(isCodeBlockEx(Value()));

    EXPECT_TRUE(isDestroyed(Value()));
    EXPECT_TRUE(isDestroyed(Value(ObjectPtr())));
    // A value that holds no object at all counts as destroyed too, not just NIL and the null
    // object.
    EXPECT_TRUE(isDestroyed(Value(1)));
    EXPECT_FALSE(isDestroyed(Value(server)));
    // The shared pointer still keeps the object in memory; destroy alone changes the answer.
    server->destroy();
    EXPECT_TRUE(isDestroyed(Value(server)));
    EXPECT_TRUE(doNothing().isNil());
}

TEST(ValueTests, CleanupServer) {
    // This second pointer keeps the server alive after cleanupServer has let go of it, so its
    // counter can still be read.
    auto open = std::make_shared<Server>();
    Value v(open);
    // Sends CLOSE to an open server and then changes the caller's Value to a null object, which is
    // still of object type and not NIL.
    cleanupServer(v);
    EXPECT_EQ(open->closes, 1);
    EXPECT_TRUE(v.isObject());
    EXPECT_EQ(v.asObject(), nullptr);

    auto closed = std::make_shared<Server>();
    closed->open = false;
    Value c(closed);
    cleanupServer(c);
    EXPECT_EQ(closed->closes, 0);  // not open: no CLOSE
    EXPECT_EQ(c.asObject(), nullptr);

    auto plain = std::make_shared<Plain>();
    Value p(plain);
    cleanupServer(p);
    EXPECT_FALSE(plain->closed);  // no USED: no CLOSE either
    EXPECT_EQ(p.asObject(), nullptr);

    // A NIL stays NIL and is not turned into a null object.
    Value empty;
    cleanupServer(empty);
    EXPECT_TRUE(empty.isNil());
}

TEST(PrintableText, UnprintableBytesBecomeTheirCodes) {
    // A hex escape takes in every hex digit that follows, so "\x9F" and the letter e have to be
    // separate literals. The zero byte is appended as a character, because a std::string made from
    // a literal would end there. Bytes that form no valid UTF-8 are shown one by one, while the
    // valid pair C2 85 is shown once, by its character code 0x85.
    const std::pair<std::string, std::string> cases[] = {
        {"Bau\x1A"
         "stelle",
         "Bau<0x1A>stelle"},
        {std::string("a") + '\0' + "b\x7F", "a<0x00>b<0x7F>"},
        {"tab\tcr\rlf\n", "tab\tcr\rlf\n"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},  // UTF-8 stays
        {"M\xFC"
         "ller",
         "M<0xFC>ller"},                   // a CP1252 byte that is no UTF-8
        {"x\xE2\x82", "x<0xE2><0x82>"},    // a sequence cut off at the end
        {"\xC2\x85", "<0x85>"},            // a C1 control character
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // a replacement sign in the text stays one
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(printableText(in), out) << in;
}

}  // namespace
}  // namespace kb::core
