/*
 * Checks how a name in a macro is turned into a value and then into text. EvalVarEx asks several
 * sources in turn: named variables win over the fields of a data server, and those win over its
 * properties. The list of EvalVariable objects is a further source. The named variables and that
 * list are shared by the whole process, so each test that fills one clears it again, or later
 * lookups would find the leftovers.
 */
#include "files/MacroEval.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "support/RecordingServices.h"

namespace kb::files {
namespace {

using core::Args;
using core::Value;

// A data server with one field NAME and a readable property NAME and ORT.
class FakeServer : public core::Object {
    KB_OBJECT(FakeServer)
  public:
    // Returns 1 for NAME in either case and 0 for other names or no argument; 0 sends the lookup
    // on to the properties.
    Value fieldPos(Args a) {
        return Value(a.size() && core::iequals(a[0].asString(), "NAME") ? 1 : 0);
    }
    Value fieldGet(Args) { return Value("Feldwert  "); }
    Value fieldGetFormatted(Args) { return Value("Feldwert  "); }
    // Differs from the field's text on purpose, so the result tells which source answered.
    Value name() { return Value("Eigenschaft"); }
    Value ort() { return Value("Brixen"); }
};

class DataServerBase : public core::Object {
    KB_OBJECT(DataServerBase)
};

}  // namespace
}  // namespace kb::files

namespace kb::files {
namespace {
// Makes the fake a descendant of a class registered as DATASERVER. A method missing from the
// KB_METHOD list would not be registered by name.
KB_DEFINE_CLASS_NAMED(DataServerBase, "DATASERVER", core::Object)
KB_DEFINE_CLASS(FakeServer, DataServerBase, KB_METHOD(FakeServer, fieldPos),
                KB_METHOD(FakeServer, fieldGet), KB_METHOD(FakeServer, fieldGetFormatted),
                KB_METHOD(FakeServer, name), KB_METHOD(FakeServer, ort))

TEST(MacroEval, SourcesInOrder) {
    // Catches the message boxes, so the report can be counted below.
    test::ScopedRecordingServices rec;
    auto server = std::make_shared<FakeServer>();
    EvalVarEx field(Value("name"), Value(server));  // a field wins over a property
    EXPECT_TRUE(field.lField);
    EXPECT_EQ(field.cValue, "Feldwert  ");
    // ORT is no field, so the property answers. The length 8 pads the six letters on the right.
    EvalVarEx prop(Value("Ort"), Value(server), Value(8));
    EXPECT_TRUE(prop.lIVar);
    EXPECT_EQ(prop.cValue, "Brixen  ");

    memVars().publics.emplace_back(core::Symbol("NAME"), Value(1234.5));
    EvalVarEx memvar(Value("NAME"), Value(server), Value(3));  // a named variable wins over both
    EXPECT_TRUE(memvar.lMemVar);
    EXPECT_EQ(memvar.uValue.asNumber(), 1234.5);
    // "1.234,50" has eight characters; numbers are padded on the left up to 10.
    EvalVarEx wide(Value("NAME"), Value(server), Value(10));
    EXPECT_EQ(wide.cValue, "  1.234,50");  // length 5 or more: thousands separators
    memVars().publics.clear();

    // Both spellings mean the same name, so the second failure returns the error text without
    // another box.
    EvalVarEx missing1(Value("nirgends"));
    EvalVarEx missing2(Value("NIRGENDS"));
    EXPECT_EQ(missing1.cValue, "**ERROR**");
    EXPECT_EQ(missing2.uValue.asString(), "**ERROR**");
    ASSERT_EQ(rec->boxes.size(), 1u);  // reported once per run
    EXPECT_EQ(rec->boxes[0].text, "Variable NIRGENDS nicht gefunden!");
}

TEST(MacroEval, TextsOfValues) {
    EXPECT_EQ(EvalVarEx::asString(Value(false)), ".F.");
    EXPECT_EQ(EvalVarEx::asString(Value(core::Date{})), "");
    EXPECT_EQ(EvalVarEx::asString(Value(core::Symbol("abc"))), "#ABC");
    EXPECT_EQ(EvalVarEx::asString(Value(2.5)), "2,50");
    EvalVariable flag(Value("flag"), Value(false));
    EXPECT_EQ(flag.getTextValue(), ".F.");
    EvalVariable pictured(Value("n"), Value(123456.78), Value("999,999.99"));
    // The formatted number needs ten characters and does not fit into 5, so asterisks fill the
    // width instead of a number cut short.
    EXPECT_EQ(pictured.getTextValue(Value(5)), "*****");
    EvalVariable text(Value("t"), Value("abc"));
    EXPECT_EQ(text.getTextValue(Value(5)), "abc  ");

    evalVariableList().push_back(std::make_shared<EvalVariable>(Value("liste"), Value(7)));
    EvalVarEx listed(Value("LISTE"), Value(), Value(4));
    // The position counts from 1, and the name is found regardless of case.
    EXPECT_EQ(listed.nArrPos, 1u);
    EXPECT_EQ(listed.cValue, "   7");
    EXPECT_TRUE(GetEvalVariable(core::Symbol("liste")).oVar != nullptr);
    EXPECT_EQ(GetEvalVariable(core::Symbol("x")).variableList().size(), 1u);
    evalVariableList().clear();
    EXPECT_TRUE(GetEvalVariable(core::Symbol("x")).variableList().empty());
}

}  // namespace
}  // namespace kb::files
