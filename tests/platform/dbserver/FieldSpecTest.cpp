// Field specifications: the order and outcome of the checks, pictures, hyper labels and the
// data fields a server carries.

#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::dbserver::test {
namespace {

using core::Value;

// The text goes into the description slot, because check() compares nothing else. The name F and
// the context H are fillers that no case looks at.
HyperLabelPtr diag(const char* text) {
    return std::make_shared<HyperLabel>(core::Symbol("F"), "", text, "H");
}

// Turns the outcome into text so that the table can hold one expected string per case. A null
// label means that the value passed and gives "ok", so no diagnostic in the table may itself be
// called "ok".
std::string check(FieldSpec& spec, const Value& v) {
    HyperLabelPtr d = spec.performValidations(v);
    return d ? d->description() : std::string("ok");
}

TEST(FieldSpecChecks, EachRuleAndItsDiagnostic) {
    struct Case {
        const char* what;
        char type;
        int length, decimals;
        std::function<void(FieldSpec&)> setup;
        Value value;
        std::string expected;
    };
    // Compiles macro text into the block type that setValidation takes. The setups that use it
    // capture it by reference, which holds because the helper and the table live in the same scope
    // as the loop.
    auto block = [](const char* text) { return core::BlockPtr(macro::compile(text)); };
    // A numeric length counts the decimal point and the decimals. N 5,2 therefore leaves two
    // digits before the point: 99.99 fills its five places, while 1000 would need seven as
    // 1000.00. For text the trailing blanks are dropped before counting, so "ABC   " fits a length
    // of 3 and "AB " misses a minimum of 3.
    const std::vector<Case> cases = {
        {"required empty", 'C', 5, 0, [](FieldSpec& s) { s.setRequired(true, diag("needed")); },
         Value("   "), "needed"},
        {"required default text", 'C', 5, 0, [](FieldSpec& s) { s.setRequired(true); }, Value(""),
         "Feld wird benötigt"},
        {"required given", 'C', 5, 0, [](FieldSpec& s) { s.setRequired(true, diag("needed")); },
         Value("A"), "ok"},
        {"optional empty skips the rest", 'C', 5, 0,
         [](FieldSpec& s) {
             // The empty text is shorter than 3 and would give "short" if the minimum were tested.
             // An empty value in a field that is not required passes before that rule is reached.
             s.setMinLength(3, diag("short"));
             s.setValidation(nullptr);
         },
         Value(""), "ok"},
        {"wrong type", 'C', 5, 0, [](FieldSpec& s) { s.setTypeDiagnostic(diag("type")); }, Value(3),
         "type"},
        {"too long", 'C', 3, 0, [](FieldSpec& s) { s.setLengthDiagnostic(diag("long")); },
         Value("ABCD"), "long"},
        {"trailing blanks do not count", 'C', 3, 0,
         [](FieldSpec& s) { s.setLengthDiagnostic(diag("long")); }, Value("ABC   "), "ok"},
        {"number too wide", 'N', 5, 2, [](FieldSpec& s) { s.setLengthDiagnostic(diag("long")); },
         Value(1000), "long"},
        {"number fits", 'N', 5, 2, [](FieldSpec& s) { s.setLengthDiagnostic(diag("long")); },
         Value(99.99), "ok"},
        {"too short", 'C', 10, 0, [](FieldSpec& s) { s.setMinLength(3, diag("short")); },
         Value("AB "), "short"},
        {"minimum reached", 'C', 10, 0, [](FieldSpec& s) { s.setMinLength(3, diag("short")); },
         Value("ABC"), "ok"},
        {"minimum 0", 'C', 10, 0, [](FieldSpec& s) { s.setMinLength(0, diag("short")); },
         Value("A"), "ok"},
        {"above an upper bound, empty lower", 'N', 5, 0,
         [](FieldSpec& s) { s.setRange(Value(""), Value(100), diag("range")); }, Value(150),
         "range"},
        {"within, empty lower", 'N', 5, 0,
         [](FieldSpec& s) { s.setRange(Value(""), Value(100), diag("range")); }, Value(-5), "ok"},
        {"text bounds of a number", 'N', 5, 0,
         [](FieldSpec& s) { s.setRange(Value("10"), Value("20"), diag("range")); }, Value(5),
         "range"},
        {"text range", 'C', 5, 0,
         [](FieldSpec& s) { s.setRange(Value("B"), Value("D"), diag("range")); }, Value("E"),
         "range"},
        {"validation fails", 'N', 5, 0,
         [&](FieldSpec& s) { s.setValidation(block("{|x| x > 2}"), diag("valid")); }, Value(1),
         "valid"},
        {"validation passes", 'N', 5, 0,
         [&](FieldSpec& s) { s.setValidation(block("{|x| x > 2}"), diag("valid")); }, Value(3),
         "ok"},
        {"a non-logical answer passes", 'N', 5, 0,
         [&](FieldSpec& s) { s.setValidation(block("{|x| 1}"), diag("valid")); }, Value(3), "ok"},
        {"length before validation", 'C', 2, 0,
         [&](FieldSpec& s) {
             // Both rules would refuse this value: "ABC" has three characters for a length of 2,
             // and the block answers .F. to everything. Getting "long" rather than "valid" fixes
             // which of the two runs first.
             s.setLengthDiagnostic(diag("long"));
             s.setValidation(block("{|x| .F.}"), diag("valid"));
         },
         Value("ABC"), "long"},
    };
    for (const auto& c : cases) {
        // A new spec for every case keeps rules and the last status from leaking into the next
        // one.
        FieldSpec spec(std::make_shared<HyperLabel>(core::Symbol("F")), c.type, c.length,
                       c.decimals);
        c.setup(spec);
        EXPECT_EQ(check(spec, c.value), c.expected) << c.what;
    }
}

// A rule without a label of its own builds one from the field's name, and status() holds the label
// of the latest run. A passing run has to clear it, or callers would read an old failure.
TEST(FieldSpecChecks, DefaultDiagnosticsNameTheFieldAndStatusKeepsTheLast) {
    FieldSpec spec(std::make_shared<HyperLabel>(core::Symbol("KUNDE")), 'C', 5, 0);
    spec.setRequired(true);
    // NIL counts as empty, just like the blank texts in the table above.
    HyperLabelPtr d = spec.performValidations(Value());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name().name(), "KUNDE");
    EXPECT_EQ(d->helpContext(), "FS_REQUIRED");
    EXPECT_EQ(spec.status(), d);
    // Called by name, a pass comes back as NIL, the counterpart of the null pointer in the typed
    // call.
    EXPECT_EQ(spec.send("PERFORMVALIDATIONS", {Value("X")}).isNil(), true);
    EXPECT_FALSE(spec.status());
    Value failed = spec.send("PERFORMVALIDATIONS", {Value("")});
    // Stops the test here if no label came back, since the next lines dereference the object.
    ASSERT_TRUE(failed.isObject());
    EXPECT_TRUE(failed.asObject()->isInstanceOf("HYPERLABEL"));
    EXPECT_EQ(failed.asObject()->send("DESCRIPTION").asString(), "Feld wird benötigt");
}

// Transforming needs no label, so null is enough. "@!" raises letters to upper case. "@E" swaps
// the separators, and the two decimals of the picture pad 1234.5 to 1.234,50.
TEST(FieldSpecPictures, TransformByPicture) {
    FieldSpec text(nullptr, 'C', 5, 0);
    text.setPicture("@!");
    EXPECT_EQ(text.transform(Value("abc")), "ABC");
    FieldSpec number(nullptr, 'N', 8, 2);
    number.setPicture("@E 9,999.99");
    EXPECT_EQ(number.transform(Value(1234.5)), "1.234,50");
    // Without a picture the text passes through unchanged, trailing blanks included.
    FieldSpec plain(nullptr, 'C', 5, 0);
    EXPECT_EQ(plain.transform(Value("ab   ")), "ab   ");
}

TEST(DataFields, ServerFieldsCarrySpecsAndTakeTheDictionarysOwn) {
    TempDir dir;
    std::string path = dir.file("T.DBF");
    makeTable(path, {"anna"});
    DbServer server(path);
    ASSERT_TRUE(server.used());
    // No data field was set for NUM, so the server derives one from the table structure, N 6,2.
    DataFieldPtr plain = server.dataField(Value("NUM"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name().name(), "NUM");
    EXPECT_EQ(plain->fieldSpec()->type(), 'N');
    EXPECT_EQ(plain->fieldSpec()->length(), 6);
    EXPECT_EQ(plain->fieldSpec()->decimals(), 2);
    // The formatted number keeps the field width of 6: two blanks, the digit, the runtime's
    // separator and two decimals.
    EXPECT_EQ(server.fieldGetFormatted(Value("NUM")),
              std::string("  1") + core::runtime().decimalSep + "00");

    auto label =
        std::make_shared<HyperLabel>(core::Symbol("NAME"), "Name", "The person's name", "H_NAME");
    auto spec = std::make_shared<FieldSpec>(label, 'C', 10, 0);
    spec->setPicture("@!");
    // Field positions count from 1, and position 1 is NAME. The stored text "anna" is now shown
    // through the new picture, still padded to ten characters.
    EXPECT_TRUE(server.setDataField(1, std::make_shared<DataField>(label, spec)));
    EXPECT_EQ(server.fieldGetFormatted(Value("NAME")), "ANNA      ");
    EXPECT_EQ(server.dataField(Value(1))->hyperLabel()->caption(), "Name");
    EXPECT_EQ(server.send("FIELDGETFORMATTED", {Value(1)}).asString(), "ANNA      ");
    // The field is found although its name is given in lower case.
    Value viaSend = server.send("DATAFIELD", {Value("name")});
    ASSERT_TRUE(viaSend.isObject());
    EXPECT_EQ(viaSend.asObject()->send("HYPERLABEL").asObject()->send("DESCRIPTION").asString(),
              "The person's name");

    // A replacement is refused when its type differs from the table's field, when the position
    // lies outside the four fields, or when it is null.
    auto wrongType = std::make_shared<FieldSpec>(label, 'N', 10, 0);
    EXPECT_FALSE(server.setDataField(1, std::make_shared<DataField>(label, wrongType)));
    EXPECT_FALSE(server.setDataField(9, std::make_shared<DataField>(label, spec)));
    EXPECT_FALSE(server.setDataField(1, nullptr));
}

}  // namespace
}  // namespace kb::dbserver::test
