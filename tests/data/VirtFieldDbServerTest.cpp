// Virtual fields: a table class's properties shown as fields after the real ones.

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/VirtFieldDbServer.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "tools/mkdict/DictWriter.h"

namespace kb::data::test {

// A table class with a read-only text property, a read-only number and a writable one.
class Versch : public VirtFieldDbServer {
    KB_OBJECT(Versch)
  public:
    using VirtFieldDbServer::VirtFieldDbServer;
    // Positions follow this order after the real fields: PEOPLE has four, so TYPTEXT is 5, ANZAHL
    // 6 and NOTIZ 7. The flag says whether the property takes an assignment.
    std::vector<VirtualField> virtualFields() const override {
        return {{core::Symbol("TYPTEXT"), false},
                {core::Symbol("ANZAHL"), false},
                {core::Symbol("NOTIZ"), true}};
    }
    // Reads NAME through fieldGet, so an uncommitted put shows in the text at once; the padding is
    // trimmed first.
    core::Value typText() {
        return core::Value("Typ " + allTrim(fieldGet(core::Value("NAME")).asString()));
    }
    core::Value anzahl() { return core::Value(42); }
    // One method serves both directions: with an argument it stores the text, and either way it
    // answers the current note.
    core::Value notiz(core::Args a) {
        if (!a.empty()) note = a[0].toText();
        return core::Value(note);
    }
    std::string note = "leer";
};
KB_DEFINE_CLASS(Versch, VirtFieldDbServer, KB_METHOD(Versch, typText), KB_METHOD(Versch, anzahl),
                KB_METHOD(Versch, notiz))

namespace {

using core::Symbol;
using core::Value;

class Virtual : public ::testing::Test {
  protected:
    // The dictionary is empty, so the virtual fields have to come from the class itself. The old
    // dictionary is forgotten before the new path is set, and dict2Server comes after the check
    // that the table is open.
    void SetUp() override {
        tools::mkdict::Dictionary empty;
        ASSERT_TRUE(tools::mkdict::writeDictionary(empty, dictDir.path().string()).ok);
        dictForget();
        setDictionaryPath(Value(dictDir.path().string()));
        makePeople(dataDir.file("PEOPLE.DBF"), {"ANNA", "BERT"});
        server = std::make_shared<Versch>(Value(dataDir.file("PEOPLE.DBF")));
        ASSERT_TRUE(server->used());
        server->dict2Server();
    }
    void TearDown() override { dictForget(); }

    kb::test::TempDir dictDir;
    kb::test::TempDir dataDir;
    std::shared_ptr<Versch> server;
};

TEST_F(Virtual, PropertiesAreFieldsAfterTheRealOnes) {
    EXPECT_EQ(server->realFieldCount(), 4);
    EXPECT_EQ(server->fieldPos(Value("typtext")), 5);
    EXPECT_EQ(server->fieldPos(Value(Symbol("NOTIZ"))), 7);
    EXPECT_EQ(server->fieldGet(Value(5)).asString(), "Typ ANNA");
    EXPECT_EQ(server->fieldGet(Value("TypText")).asString(), "Typ ANNA");
    EXPECT_TRUE(server->fieldPut(Value(5), Value("x")).isNil());  // no assign
    EXPECT_EQ(server->fieldGet(Value(5)).asString(), "Typ ANNA");
    server->fieldPut(Value(7), Value("neu"));
    EXPECT_EQ(server->note, "neu");
    EXPECT_EQ(server->fieldPos(Value("NOTHING")), 0);
    // Four real and three virtual fields end at 7, so 8 answers nil.
    EXPECT_TRUE(server->fieldGet(Value(8)).isNil());
    // Real fields keep the buffer.
    server->fieldPut(Value("NAME"), Value("OTTO"));
    EXPECT_EQ(server->fieldGet(Value(5)).asString(), "Typ OTTO");
    EXPECT_EQ(server->send("FIELDGET", {Value(5)}).asString(), "Typ OTTO");
}

TEST_F(Virtual, FieldNameIsFoundAndNameAnswersItsStoredValue) {
    // The server also has a name() method, yet the symbol NAME finds the real field; STATUS is
    // neither a real field nor listed by the class, so it gives 0.
    EXPECT_EQ(server->fieldPos(Value(Symbol("NAME"))), 1);
    EXPECT_EQ(server->fieldPos(Value(Symbol("STATUS"))), 0);
    server->fieldPut(Value("NAME"), Value("OTTO"));
    EXPECT_EQ(server->name().asString(), "ANNA      ");  // past the buffer
}

TEST_F(Virtual, SpecificationAndLabelOfAVirtualField) {
    auto spec = server->fieldSpec(Value("ANZAHL"));
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->name(), Symbol("ANZAHL"));
    EXPECT_EQ(spec->hyperLabel()->caption(), "Anzahl");
    EXPECT_EQ(spec->type(), 'N');
    EXPECT_EQ(spec->length(), 20);
    EXPECT_EQ(spec->decimals(), 0);
    auto text = server->fieldSpec(Value("TYPTEXT"));
    EXPECT_EQ(text->type(), 'C');
    // The length matches the current value: "Typ ANNA" has 3 + 1 + 4 = 8 characters.
    EXPECT_EQ(text->length(), 8);
    EXPECT_EQ(server->fieldHyperLabel(6)->caption(), "Anzahl");
    EXPECT_EQ(server->fieldHyperLabel(1)->name(), Symbol("NAME"));
}

TEST_F(Virtual, AllFieldsChangedNamesTheVirtualOnesToo) {
    auto client = std::make_shared<RecordingClient>();
    server->registerClient(client);
    server->notifyAllFieldsChanged();
    // One message for each field, 4 + 3 = 7, with the last virtual one at index 6.
    ASSERT_EQ(client->kinds.size(), 7u);
    EXPECT_EQ(client->descriptions[6].asSymbol(), Symbol("NOTIZ"));
}

TEST_F(Virtual, CloseDropsTheList) {
    EXPECT_TRUE(server->close());
    // The virtual names go with the table: TYPTEXT was 5 while it was open.
    EXPECT_EQ(server->fieldPos(Value("TYPTEXT")), 0);
}

}  // namespace
}  // namespace kb::data::test
