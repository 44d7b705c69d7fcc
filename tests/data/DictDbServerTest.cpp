// The data dictionary: its folder, opening the three tables, and what a dictionary server
// takes from them (field specifications, pictures, record rules, tags).

#include <gtest/gtest.h>

#include <filesystem>

#include "DataTestSupport.h"
#include "data/DictDbServer.h"
#include "platform/core/Error.h"
#include "platform/core/StringTable.h"
#include "platform/os/StringModules.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "tools/mkdict/DictWriter.h"

namespace kb::data::test {

// A table class: named like its table, as the application's table classes are.
class People : public DictDbServer {
    KB_OBJECT(People)
  public:
    explicit People(const core::Value& file) : DictDbServer(file) {}
};
KB_DEFINE_CLASS(People, DictDbServer)

namespace {

using core::Symbol;
using core::Value;
namespace mk = tools::mkdict;

// Captions, pictures, rules and lookups keep their defaults; build() fills in just those a test
// relies on.
mk::FieldDef fieldDef(const char* name, char type, int len, int dec = 0) {
    mk::FieldDef f;
    f.name = name;
    f.type = type;
    f.length = len;
    f.decimals = dec;
    return f;
}

// Appends one row and fills only the named fields. A failing ASSERT leaves this helper alone, not
// the test that called it, so later steps still run.
void addSpecRow(const std::string& path, const std::vector<std::pair<const char*, Value>>& values) {
    auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->append());
    for (const auto& [name, v] : values) ASSERT_TRUE(t->fieldPut(name, v)) << name;
    EXPECT_TRUE(t->commit());
    EXPECT_TRUE(t->close());
}

// The table is closed again at once, because the dictionary opens the same file later.
void addTag(const std::string& path, const char* tag, const char* key) {
    auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    ASSERT_TRUE(t);
    rdd::OrderSpec spec;
    spec.tag = tag;
    spec.keyExpr = key;
    ASSERT_TRUE(t->createOrder(spec));
    EXPECT_TRUE(t->close());
}

// Keeps the dictionary and the data table in two separate folders, so a test can only find the
// dictionary through setDictionaryPath and not by its being next to PEOPLE.DBF.
class Dictionary : public ::testing::Test {
  protected:
    void SetUp() override { build(true); }
    void TearDown() override {
        // The open dictionary and the string module outlive a single test. The dictionary is
        // dropped here because the temporary folders are destroyed after TearDown, and the German
        // module is put back for the tests that follow the Italian one.
        dictForget();
        core::stringTable().setLibraryModule(core::germanModule());
    }

    // Writes a dictionary whose entries each carry one special case, adds the specification rows
    // and tags, creates the data table and finally points the data layer at the folder. The
    // expected texts and counts in the tests below depend on these entries.
    void build(bool withIndexes) {
        mk::Dictionary d;
        mk::TableDef people;
        people.name = "PEOPLE";
        auto name = fieldDef("NAME", 'C', 10);
        name.caption = "Name";
        name.captionI = "Nome";
        // Lower case on purpose: the specification row is stored as UPPER, and the lookup is
        // expected back as FIRMA.
        name.fieldSpec = "upper";
        name.lookup = "firma";
        auto num = fieldDef("NUM", 'N', 6, 2);
        num.caption = "Nummer";
        num.picture = "@Z";
        // The surrounding blanks must be gone when the rule is read back as NUM > 0.
        num.valid = " NUM > 0 ";
        num.validDiag = "Nummer fehlt";
        auto dat = fieldDef("DAT", 'D', 8);
        dat.caption = "Datum";
        dat.fieldSpec = "BADVALID";
        auto ok = fieldDef("OK", 'L', 1);
        // GHOST stands in the dictionary but not in the file made by makePeople. Its rule yields
        // the number 1 instead of a logical, which gives two cases in one field.
        auto ghost = fieldDef("GHOST", 'C', 5);
        ghost.valid = "1";
        people.fields = {name, num, dat, ok, ghost};
        mk::TagDef byName;
        byName.name = "NAME";
        byName.key = "NAME";
        byName.descript = "Nach Name";
        byName.descriptI = "Per nome";
        mk::TagDef byNum;
        byNum.name = "NUM";
        byNum.key = "STR(NUM,6,2)";
        byNum.hidden = true;
        people.tags = {byName, byNum};
        mk::TableDef other;
        // This name begins with PEOPLE, so a search comparing only the beginning of the table name
        // would mix the rows of both tables.
        other.name = "PEOPLEX";
        other.fields = {fieldDef("NAME", 'C', 10)};
        d.tables = {people, other};
        auto result = mk::writeDictionary(d, dictDir.path().string());
        ASSERT_TRUE(result.ok);
        std::string specs = dictDir.file("FIELDSPC.DBF");
        addSpecRow(specs, {{"XFIELDSPEC", Value("UPPER")},
                           {"XCAPTION", Value("Großbuchstaben")},
                           {"XPICTURE", Value("@!")},
                           {"XREQUIRED", Value(true)},
                           {"XMINLENGTH", Value(2)},
                           {"XMAXRANGE", Value("ZZZ")},
                           {"XVALID", Value("{|x| !EMPTY(x)}")},
                           {"XVALIDDIAG", Value("leer")}});
        // The block breaks off after the plus sign and cannot compile, and the minimum length is
        // negative; DAT refers to this row.
        addSpecRow(specs, {{"XFIELDSPEC", Value("BADVALID")},
                           {"XVALID", Value("{|x| x +}")},
                           {"XMINLENGTH", Value(-1)}});
        if (withIndexes) {
            // STR pads the position to three places so that text order equals numeric order:
            // position 2 becomes two blanks and 2, which sorts before a blank and 10. Unpadded, 10
            // would come before 2.
            addTag(dictDir.file("TABLES.DBF"), "XTABLE", "XTABLE+STR(XPOS,3)");
            addTag(dictDir.file("FIELDSPC.DBF"), "XFIELDSPC", "UPPER(XFIELDSPEC)");
            addTag(dictDir.file("INDEXT.DBF"), "XINDEXT", "XTABLE+STR(XNR,2)");
        }
        makePeople(dataDir.file("PEOPLE.DBF"), {"ANNA", "BERT"});
        // Whatever an earlier test left open is dropped before the new folder is set. The blanks
        // around the path are there for the trimming test.
        dictForget();
        setDictionaryPath(Value(" " + dictDir.path().string() + " "));
    }

    // Each call leaves two texts in the recorder, one for the broken validation of DAT and one for
    // the missing GHOST field. Tests that count texts must start from two or clear the list first.
    std::shared_ptr<People> openPeople() {
        auto s = std::make_shared<People>(Value(dataDir.file("PEOPLE.DBF")));
        EXPECT_TRUE(s->used());
        s->dict2Server();
        return s;
    }

    kb::test::TempDir dictDir;
    kb::test::TempDir dataDir;
};

TEST_F(Dictionary, FolderIsTrimmedAndKeptWhenEmptyIsGiven) {
    EXPECT_EQ(setDictionaryPath(), dictDir.path().string());
    // An empty string does not reset the folder; the call answers the one already set.
    EXPECT_EQ(setDictionaryPath(Value("")), dictDir.path().string());
    EXPECT_EQ(dictionaryFolder(), dictDir.folder());
}

TEST_F(Dictionary, MissingTablesAreReportedAndBreakOff) {
    kb::test::TempDir empty;
    kb::test::ScopedRecordingServices rec;
    setDictionaryPath(Value(empty.path().string()));
    // protect answers false when the block is broken off. The failure inside is reached only if
    // dictOpen returns normally.
    bool ranToEnd = core::protect([] {
        dictOpen();
        ADD_FAILURE() << "not broken off";
    });
    EXPECT_FALSE(ranToEnd);
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0],
              "Dictionary im Verzeichnis " + empty.path().string() + "/ nicht gefunden!");
    EXPECT_FALSE(dictionaryIsOpen());
}

TEST_F(Dictionary, OpenedOnceAndReopeningClosesTheOldServers) {
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    ASSERT_TRUE(dictionaryIsOpen());
    // Keeping this pointer lets the old server still be asked after the dictionary has been
    // reopened.
    dbserver::DbServerPtr first = getDictTables();
    auto second = std::make_shared<People>(Value(dataDir.file("PEOPLE.DBF")));
    EXPECT_EQ(getDictTables(), first);  // not reopened
    // Unlike opening another table, an explicit dictOpen replaces the servers: the old one is
    // closed and getDictTables answers a used one.
    ASSERT_TRUE(dictOpen());
    EXPECT_FALSE(first->used());
    EXPECT_TRUE(getDictTables()->used());
}

TEST_F(Dictionary, FieldSpecificationsPicturesAndRules) {
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    EXPECT_EQ(s->hyperLabel()->name(), Symbol("PEOPLE"));
    EXPECT_EQ(s->fieldCaption(Value("NAME")), "Name");
    auto name = std::dynamic_pointer_cast<Dict2Fs>(s->fieldSpec(Value("NAME")));
    ASSERT_TRUE(name);
    // The function @! comes from the UPPER row, followed by one # for each of the 10 characters of
    // NAME.
    EXPECT_EQ(name->picture(), "@! ##########");
    EXPECT_TRUE(name->required());
    EXPECT_EQ(name->requiredDiagnostic()->description(), "Feld wird benötigt");
    EXPECT_EQ(name->requiredDiagnostic()->helpContext(), "FS_REQUIRED");
    EXPECT_EQ(name->minLength(), 2);
    EXPECT_TRUE(name->validation());
    EXPECT_EQ(name->lookup(), "FIRMA");
    // Only XMAXRANGE was filled, yet the lower end is a string as well and not an empty value.
    EXPECT_TRUE(name->lowerRange().isString());
    EXPECT_EQ(allTrim(name->upperRange().asString()), "ZZZ");
    // Without a specification row the row's own picture gets X for the length.
    EXPECT_EQ(s->getPicture(2), "@Z XXXXXX");
    EXPECT_EQ(s->getPicture(1), "@! ##########");
    // Field positions run from 1 to fCount(); a position outside gives an empty picture.
    EXPECT_EQ(s->getPicture(0), "");
    EXPECT_EQ(s->getPicture(s->fCount() + 1), "");
    auto dat = s->fieldSpec(Value("DAT"));
    EXPECT_EQ(dat->minLength(), -1);  // a negative minimum length sets none
    EXPECT_FALSE(dat->validation());
    // The field spec with the broken validation, and the field the table lacks.
    auto texts = rec->texts();
    ASSERT_EQ(texts.size(), 2u);
    // Searching backwards from position 0 tests the beginning only, since the rest of the text
    // after the expression is not fixed here.
    EXPECT_EQ(texts[0].rfind("Fehler beim Auswerten von:{|x| x +}", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find('\r'), std::string::npos);
    EXPECT_EQ(texts[1], "Feld nicht in Tabelle vorhanden (GHOST/PEOPLE)!");
    ASSERT_EQ(s->validRules().size(), 2u);
    EXPECT_EQ(s->validRules()[0].validString(), "NUM > 0");
    EXPECT_EQ(s->validRules()[1].fieldPos(), 0);  // collected although the field is missing
}

TEST_F(Dictionary, ExcludedFieldKeepsItsFileDefinition) {
    kb::test::ScopedRecordingServices rec;
    auto s = std::make_shared<People>(Value(dataDir.file("PEOPLE.DBF")));
    // Excluding GHOST also drops its rule, so only the one of NUM is collected, while NAME keeps
    // its field name as caption and gets no picture.
    s->dict2Server(Value(), Value::array({Value(Symbol("NAME")), Value(Symbol("GHOST"))}));
    EXPECT_EQ(s->fieldCaption(Value("NAME")), "NAME");
    EXPECT_EQ(s->getPicture(1), "");
    EXPECT_EQ(s->fieldCaption(Value("NUM")), "Nummer");
    EXPECT_EQ(s->validRules().size(), 1u);
}

TEST_F(Dictionary, ItalianTextsFallBackToGerman) {
    kb::test::TempDir strings;
    ASSERT_TRUE(os::loadLibraryModule(strings.put("it.txt", "5371=I\n")));
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    EXPECT_EQ(s->fieldCaption(Value("NAME")), "Nome");
    // DAT has no Italian caption, so the German one is used; NAME above has both.
    EXPECT_EQ(s->fieldCaption(Value("DAT")), "Datum");
    Value tags = s->getOrderArray();
    ASSERT_EQ(tags.asArray()->size(), 1u);
    EXPECT_EQ((*(*tags.asArray())[0].asArray())[0].asString(), "Per nome");
}

TEST_F(Dictionary, OrderArraySkipsHiddenTags) {
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    Value tags = s->getOrderArray();
    // PEOPLE has two tags, but NUM is marked hidden, which leaves NAME as the only entry.
    ASSERT_EQ(tags.asArray()->size(), 1u);
    const core::Array& first = *(*tags.asArray())[0].asArray();
    EXPECT_EQ(first[0].asString(), "Nach Name");
    EXPECT_EQ(first[1].asString(), "NAME");
    // PEOPLEX has no tags of its own, and those of PEOPLE must not be taken for it.
    EXPECT_TRUE(s->getOrderArray(Value("peoplex")).asArray()->empty());
}

TEST_F(Dictionary, OrderThatCannotBeSetIsReported) {
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    // Answers the runtime error raised for the missing order, so that setOrder can come back with
    // false.
    core::ErrorHandlerScope quiet([](core::Error&) { return Value(false); });
    EXPECT_FALSE(s->setOrder(Value(7)));
    // Two texts come from openPeople, the third from the failed setOrder.
    ASSERT_EQ(rec->texts().size(), 3u);
    EXPECT_EQ(rec->texts()[2], "Fehler beim Setzen von Order auf 7");
}

TEST_F(Dictionary, RecordRulesSeeTheBufferedValues) {
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    // Removes the two texts of openPeople so that the counts below start at zero.
    rec->boxes.clear();
    s->fieldPut(Value("NUM"), Value(0));
    // The first rule fails on the buffered 0.
    EXPECT_EQ(s->checkValues(), Symbol("NUM"));
    // One text shows that the check ends at the first failing rule: the rule of GHOST, which would
    // add its own message, is not reached.
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Nummer fehlt");
    s->fieldPut(Value("NUM"), Value(5));
    // With 5 the rule of NUM holds and the rule of GHOST runs; its number counts as passed, so the
    // empty symbol is answered.
    EXPECT_EQ(s->checkValues(), Symbol());
    // The rule yielding a number passes with its message, at every check.
    EXPECT_EQ(rec->texts().back(), "Validblock gibt keinen logischen Wert zurück!");
    s->checkValues();
    // One text from the failed check and one from each of the two passing checks make three.
    EXPECT_EQ(rec->texts().size(), 3u);
}

TEST(DictValidBlockCheck, ARuleThatDoesNotCompilePassesWithItsMessage) {
    kb::test::TempDir dir;
    makePeople(dir.file("PEOPLE.DBF"), {"ANNA"});
    kb::test::ScopedRecordingServices rec;
    dbserver::DbServer s(dir.file("PEOPLE.DBF"));
    // Position 2 is NUM, and the server stands on the only record, where NUM is 1. That is why the
    // rule NUM = 1 passes below and NUM = 2 fails.
    DictValidBlock broken(2, "NUM >", "kaputt");
    EXPECT_TRUE(broken.checkValue(s, nullptr));
    EXPECT_FALSE(broken.compiled());
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Fehler beim Auswerten von:NUM >!");
    DictValidBlock good(2, "NUM = 1", "");
    EXPECT_TRUE(good.checkValue(s, nullptr));
    EXPECT_TRUE(good.compiled());
    DictValidBlock no(2, "NUM = 2", "");
    EXPECT_FALSE(no.checkValue(s, nullptr));
}

TEST_F(Dictionary, WorksWithoutTheDictionaryIndexes) {
    // The dictionary is let go before its index files are removed; the next openPeople then has to
    // open the tables without them.
    dictForget();
    for (const char* cdx : {"TABLES.CDX", "FIELDSPC.CDX", "INDEXT.CDX"})
        std::filesystem::remove(dictDir.file(cdx));
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    EXPECT_EQ(s->fieldCaption(Value("NAME")), "Name");
    EXPECT_EQ(s->getPicture(1), "@! ##########");
    EXPECT_EQ(s->getOrderArray().asArray()->size(), 1u);
}

TEST_F(Dictionary, StructureIsWrittenIntoTheDictionary) {
    kb::test::ScopedRecordingServices rec;
    // No names means no records: only the structure of the table matters here.
    makePeople(dataDir.file("NEWT.DBF"), {});
    auto s = std::make_shared<DictDbServer>(Value(dataDir.file("NEWT.DBF")));
    s->server2Dict();
    auto tables = getDictTables();
    std::vector<std::string> names;
    // Walks the whole table, because it also holds the rows of PEOPLE and PEOPLEX. The values are
    // trimmed since character fields are padded to their full width.
    for (tables->goTop(); !tables->eof(); tables->skip(1))
        if (allTrim(tables->fieldGet(Value("XTABLE")).asString()) == "NEWT")
            names.push_back(allTrim(tables->fieldGet(Value("XCAPTION")).asString()));
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "NUM", "DAT", "OK"}));
    // Reads back what server2Dict has just written. The field name serves as caption, and no text
    // is recorded because each described field exists in the file.
    s->dict2Server();
    EXPECT_EQ(s->fieldCaption(Value("NUM")), "NUM");
    EXPECT_TRUE(rec->texts().empty());
}

TEST_F(Dictionary, ReopensAfterAllWorkAreasWereClosed) {
    kb::test::ScopedRecordingServices rec;
    openPeople();
    ASSERT_TRUE(dictionaryIsOpen());
    // Closes the dictionary tables without going through the dictionary functions;
    // dictionaryIsOpen must notice this instead of relying on servers it still holds.
    dbserver::DbServer::workAreas().closeAll();
    EXPECT_FALSE(dictionaryIsOpen());
    // A table opened afterwards stands on its first record and gets its specifications.
    auto s = openPeople();
    EXPECT_EQ(s->recNo(), 1u);
    EXPECT_FALSE(s->eof());
    EXPECT_EQ(s->fieldCaption(Value("NAME")), "Name");
    EXPECT_TRUE(dictionaryIsOpen());
}

TEST_F(Dictionary, CloseReleasesTheLists) {
    kb::test::ScopedRecordingServices rec;
    auto s = openPeople();
    EXPECT_TRUE(s->close());
    EXPECT_TRUE(s->validRules().empty());
    // The same position gave a picture while the server was open, so closing has released the
    // field specifications too.
    EXPECT_EQ(s->getPicture(1), "");
}

}  // namespace
}  // namespace kb::data::test
