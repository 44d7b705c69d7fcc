// The table classes: the defaults of their open, the key forms of their tags, and the record
// texts, lookups and methods they add.

#include <gtest/gtest.h>

#include <filesystem>

#include "DataTestSupport.h"
#include "TableTestSupport.h"
#include "data/CatalogueTables.h"
#include "data/ClsMaschGer.h"
#include "data/DocumentTables.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "platform/core/Globals.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

// GoogleTest builds a new fixture for each test, so rows, language and recorded boxes start afresh
// every time. The members are destroyed in reverse order: the recording services go first, then
// the guard restores the application state, and the folder goes last.
class Tables : public ::testing::Test {
  protected:
    // The last record of the table by record number, opened through its class (shared, read-write).
    std::shared_ptr<AppDbServer> atLast(const std::string& table) {
        // The order is set to 0 before goBottom so that "last" means the record appended last.
        // Under an index order it would be the row with the highest key, and a test that has just
        // added its row would read another one.
        auto server = openByName(table);
        EXPECT_TRUE(server && server->used()) << table;
        server->setOrder(Value(0));
        server->goBottom();
        return server;
    }
    // A property or method of a new record.
    Value ofNewRow(const std::string& table, const Fields& fields, const char* member,
                   std::initializer_list<Value> args = {}) {
        // addRow has closed its own server by the time atLast opens the table, so the member is
        // read from a committed record and not from a shared buffer.
        addRow(folder, table, fields);
        auto server = atLast(table);
        Value v = server->send(Symbol(member), args);
        server->close();
        return v;
    }
    // The type is checked apart from the text, so a member that answers an empty Value where an
    // empty string is due fails here with its name.
    std::string textOfNewRow(const std::string& table, const Fields& fields, const char* member,
                             std::initializer_list<Value> args = {}) {
        Value v = ofNewRow(table, fields, member, args);
        EXPECT_TRUE(v.isString()) << member;
        return v.asString();
    }
    // Compared before and after a call, this shows whether a lookup left a table of its own open.
    int areasInUse() const { return dbserver::DbServer::workAreas().count(); }

    DataFolder folder;
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

// The loop runs over the dictionary, so a table added there without a class of the same name fails
// at once. SCOPED_TRACE names the table concerned.
TEST_F(Tables, EveryClassOpensItsTableByNameWithTheDefaults) {
    for (const auto& def : DataFolder::dictionary().tables) {
        SCOPED_TRACE(def.name);
        auto server = openByName(def.name);
        ASSERT_TRUE(server);
        EXPECT_EQ(server->className(), Symbol(def.name));
        EXPECT_TRUE(server->isInstanceOf(Symbol("APPDBSERVER")));
        ASSERT_TRUE(server->used());
        // Lists and lookups find their editors and callbacks by this name.
        ASSERT_TRUE(server->hyperLabel());
        EXPECT_EQ(server->hyperLabel()->name(), Symbol(def.name));
        EXPECT_EQ(server->fileName(), folder.file(def.name + ".DBF"));
        // Opened without arguments, a table is shared and writable. Other tests rely on this when
        // they have two servers on one file.
        EXPECT_TRUE(server->table()->shared());
        EXPECT_FALSE(server->table()->readOnly());
        EXPECT_EQ(server->driver(), "DBFCDX");
        // The dictionary was applied: captions of the fields come from it.
        EXPECT_EQ(server->fieldCaption(Value(1)), def.fields.front().caption);
        server->close();
    }
    // Checked after the loop, so one box from any of the opens is enough to fail.
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, ArgumentsOfTheOpenAreTaken) {
    // The order is file, shared, read-only. The empty first Value leaves the file name to the
    // class, which therefore still opens NUMMERN.
    const Value readOnly[] = {Value(), Value(true), Value(true)};
    auto server = openByName("NUMMERN", readOnly);
    ASSERT_TRUE(server->used());
    EXPECT_TRUE(server->table()->readOnly());
    server->close();

    const std::string other = folder.file("OTHER.DBF");
    // The copy has the structure of FIRMA under another name, so whatever differs after the open
    // comes from the file name and not from the fields.
    std::filesystem::copy_file(folder.file("FIRMA.DBF"), other);
    const Value file[] = {Value(other)};
    server = openByName("FIRMA", file);
    ASSERT_TRUE(server->used());
    EXPECT_EQ(server->fileName(), other);
    // The dictionary rows are those of the opened file's name, of which there are none.
    const auto* firma = DataFolder::dictionary().table("FIRMA");
    ASSERT_TRUE(firma);
    EXPECT_NE(server->fieldCaption(Value(1)), firma->fields.front().caption);
    server->close();

    // The folder does not exist. The open still answers an object, and the failure shows only in
    // used() and in the one recorded box, so callers have to ask used() before they read.
    core::setGlobal(Symbol("DBFPATH"), Value(folder.folder() + "nowhere/"));
    server = openByName("NUMMERN");
    EXPECT_FALSE(server->used());
    ASSERT_EQ(rec->boxes.size(), 1u);  // the table is reported missing
}

TEST_F(Tables, KeysAreSearchedInTheirTextForms) {
    addRow(folder, "FIRMA", {{"FIRMENNR", Value(7)}, {"FNAME", Value("Muster")}});
    addRow(folder, "POS", {{"BAUSTNR", Value(1000)}, {"BAUSTELLE", Value("Schule")}});
    auto firma = openByName("FIRMA");
    ASSERT_TRUE(firma->setOrder(Value("FirmenNr")));
    // The number is searched as text, right-aligned to the width of the key: 7 becomes three
    // blanks and a 7 here, and 1000 in POS gets six blanks in front.
    EXPECT_TRUE(firma->seek(Value("   7")));
    auto pos = openByName("POS");
    ASSERT_TRUE(pos->setOrder(Value("BaustNr")));  // tag names without regard to case
    EXPECT_TRUE(pos->seek(Value("      1000")));

    // Plan rows stand by plan, then position (a position of 10 after one of 9).
    for (int p : {12, 3, 10, 1, 9, 2, 11, 4, 8, 5, 7, 6})
        addRow(folder, "POSGEFST", {{"BAUSTNR", Value(p % 2 ? 1001 : 1000)}, {"POSNR", Value(p)}});
    // The odd positions are added once more under plan 1000, which then has all of 1 to 12, while
    // 1001 keeps its six odd ones: 12 + 6 = 18 rows.
    for (int p : {12, 3, 10, 1, 9, 2, 11, 4, 8, 5, 7, 6})
        if (p % 2) addRow(folder, "POSGEFST", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(p)}});
    auto rows = openByName("POSGEFST");
    ASSERT_TRUE(rows->setOrder(Value("BaustNr")));
    std::vector<std::pair<int, int>> seen;
    for (rows->goTop(); !rows->eof(); rows->skip(1))
        seen.emplace_back(static_cast<int>(rows->fieldGet(Value("BAUSTNR")).asNumber()),
                          static_cast<int>(rows->fieldGet(Value("POSNR")).asNumber()));
    ASSERT_EQ(seen.size(), 18u);
    // Position 10 has to stand at index 9, after position 9. Compared as text without padding,
    // "10" would come before "2".
    for (int i = 0; i < 12; ++i) EXPECT_EQ(seen[i], std::make_pair(1000, i + 1));
    EXPECT_EQ(seen[12], std::make_pair(1001, 1));
}

// One row of the table below: the record to store, the program language to set, the member to ask
// and the text it must answer.
struct TextCase {
    const char* table;
    const char* language;
    Fields fields;
    const char* member;
    std::string expected;
};

TEST_F(Tables, RecordTextsInTheProgramLanguage) {
    // Where both language fields are filled, the case shows which one is chosen; where only one
    // is, it shows the fallback. GETFNAME and DOKBESCHREIBUNG go back to the German field when the
    // Italian one is empty, but SATZBESCHR of FIRMA stays with FNAME even in Italian. SCHUTZA
    // gives only the first line of its text, and LAERMESS joins date and kind without a separator.
    // For TYPTEXT of INFORM, AL and ALLG give the same text, while an unknown or empty type gives
    // an empty one.
    const std::vector<TextCase> cases = {
        {"ALLGEF",
         "D",
         {{"BESCHRD", Value(" Sturz ")}, {"BESCHRI", Value("Caduta")}},
         "SATZBESCHR",
         "Sturz"},
        {"ALLGEF",
         "I",
         {{"BESCHRD", Value("Sturz")}, {"BESCHRI", Value("Caduta ")}},
         "SATZBESCHR",
         "Caduta"},
        {"GEFSTOFF", "I", {{"BESCHRI", Value("Cemento")}}, "SATZBESCHR", "Cemento"},
        {"MASCHGER", "D", {{"BESCHRD", Value("Kran")}}, "SATZBESCHR", "Kran"},
        {"ARBAB",
         "D",
         {{"ARBABD", Value("Aushub ")}, {"ARBABI", Value("Scavo")}},
         "SATZBESCHR",
         "Aushub"},
        {"ARBAB",
         "I",
         {{"ARBABD", Value("Aushub")}, {"ARBABI", Value("Scavo")}},
         "SATZBESCHR",
         "Scavo"},
        // A damaged language letter counts as German.
        {"ARBAB",
         "X",
         {{"ARBABD", Value("Aushub")}, {"ARBABI", Value("Scavo")}},
         "SATZBESCHR",
         "Aushub"},
        {"SCHUTZA", "D", {{"SCHUTZAD", Value("Helm\r\nmit Kinnriemen")}}, "SATZBESCHR", "Helm"},
        {"SCHUTZA", "I", {{"SCHUTZAI", Value("Casco")}}, "SATZBESCHR", "Casco"},
        {"FIRMA",
         "I",
         {{"FNAME", Value(" Bau AG ")}, {"FNAMEI", Value("Edil SpA")}},
         "SATZBESCHR",
         "Bau AG"},
        {"SUBUNTER", "D", {{"FNAME", Value("Maler ")}}, "SATZBESCHR", "Maler"},
        {"PERSONEN", "D", {{"PNAME", Value("Huber Anna ")}}, "SATZBESCHR", "Huber Anna"},
        {"POS", "D", {{"BAUSTELLE", Value("Schule ")}}, "SATZBESCHR", "Schule"},
        {"LAERMESS",
         "D",
         {{"DATUM", Value(Date::fromYmd(2026, 12, 20))}, {"ARTTAET", Value("BAU")}},
         "SATZBESCHR",
         "20/12/2026BAU"},
        {"SUBUNTER",
         "I",
         {{"FNAME", Value("Maler")}, {"FNAMEI", Value(" Pittore ")}},
         "GETFNAME",
         "Pittore"},
        {"SUBUNTER", "I", {{"FNAME", Value("Maler ")}}, "GETFNAME", "Maler"},
        {"SUBUNTER",
         "D",
         {{"FNAME", Value("Maler")}, {"FNAMEI", Value("Pittore")}},
         "GETFNAME",
         "Maler"},
        {"SUBUNTER",
         "X",
         {{"FNAME", Value("Maler")}, {"FNAMEI", Value("Pittore")}},
         "GETFNAME",
         "Maler"},
        {"DOKUMENT",
         "I",
         {{"DOKBESCHR", Value("Plan")}, {"DOKBESCHRI", Value(" Piano ")}},
         "DOKBESCHREIBUNG",
         "Piano"},
        {"DOKUMENT", "I", {{"DOKBESCHR", Value(" Plan ")}}, "DOKBESCHREIBUNG", "Plan"},
        {"DOKUMENT",
         "D",
         {{"DOKBESCHR", Value("Plan")}, {"DOKBESCHRI", Value("Piano")}},
         "DOKBESCHREIBUNG",
         "Plan"},
        {"INFORM", "D", {{"TYP", Value("ALLG")}}, "TYPTEXT", "Allgemeine Informationen"},
        {"INFORM", "D", {{"TYP", Value("AUFW")}}, "TYPTEXT", "Informationen Auftragsweitergabe"},
        {"INFORM", "D", {{"TYP", Value("AL")}}, "TYPTEXT", "Allgemeine Informationen"},
        {"INFORM", "D", {{"TYP", Value("XY")}}, "TYPTEXT", ""},
        {"INFORM", "D", {}, "TYPTEXT", ""},
        {"VERSCH", "D", {{"TYP", Value("FUNK")}}, "TYPTEXT", "Funktion"},
        {"VERSCH", "D", {{"TYP", Value("BAU")}}, "TYPTEXT", "Beschreibung des Bauauftrages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.member + " " + c.language);
        // The language is set before the table is opened and read. Each case appends a row of its
        // own, and the newest is the one read, so cases on the same table do not disturb each
        // other.
        AppStateGuard::setLanguage(c.language);
        EXPECT_EQ(textOfNewRow(c.table, c.fields, c.member), c.expected);
    }
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, PropertiesAreFieldsAfterTheTablesOwn) {
    addRow(folder, "POS", {{"BAUSTELLE", Value("Schule")}, {"FIRMKAT", Value("HOCH")}});
    auto pos = atLast("POS");
    const int pos1 = pos->fieldPos(Value("BAUSTELLNAME"));
    // Properties are numbered after the stored fields, so code that loops up to realFieldCount()
    // meets only the fields of the file, while access by number or name reaches both.
    EXPECT_GT(pos1, pos->realFieldCount());
    EXPECT_EQ(pos->fieldGet(Value(pos1)).asString(), "Schule");
    EXPECT_EQ(pos->fieldGet(Value("SATZBESCHR")).asString(), "Schule");
    // The plan's own FIRMKAT by field access, the firm's by member.
    EXPECT_EQ(pos->fgTrim(Value("FIRMKAT")).asString(), "HOCH");
    // The same name leads to two values. This plan has no FIRMENNR, so the member finds no firm
    // and answers an empty text although the plan's own field holds HOCH.
    EXPECT_EQ(pos->send(Symbol("FIRMKAT")).asString(), "");
}

TEST_F(Tables, FirmLookupsOfPlansPersonsAndGroups) {
    addRow(folder, "FIRMA",
           {{"FIRMENNR", Value(3)}, {"FNAME", Value("Andere")}, {"FIRMKAT", Value("TIEF")}});
    addRow(folder, "FIRMA",
           {{"FIRMENNR", Value(7)}, {"FNAME", Value("Muster GmbH")}, {"FIRMKAT", Value("HOCH")}});
    // The name has 11 characters and 49 blanks follow, 60 in all. "Andere" with 6 + 54 comes to
    // the same width, so the lookup hands on the full field.
    const std::string muster = "Muster GmbH" + std::string(49, ' ');  // untrimmed, as stored
    struct Case {
        const char* table;
        int firm;
        const char* member;
        std::string expected;
    };
    // Firms 8 and 9 do not exist and 0 means no firm; all of them give an empty text without a
    // box. Firm 3 is stored before firm 7, so a lookup that merely took the first or the last row
    // would fail one of the cases.
    const Case cases[] = {
        {"POS", 7, "FNAME", muster},
        {"POS", 7, "FIRMKAT", "HOCH"},
        {"POS", 3, "FNAME", "Andere" + std::string(54, ' ')},
        {"POS", 8, "FNAME", ""},
        {"POS", 8, "FIRMKAT", ""},
        {"POS", 0, "FNAME", ""},
        {"PERSONEN", 7, "FNAME", muster},
        {"PERSONEN", 0, "FNAME", ""},
        {"PERSONGR", 7, "FNAME", muster},
        {"PERSONGR", 9, "FNAME", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.firm) + " " + c.member);
        addRow(folder, c.table, {{"FIRMENNR", Value(c.firm)}});
        auto server = atLast(c.table);
        // Counted after the table itself is open, so only an area that the lookup leaves behind
        // can change the number.
        const int before = areasInUse();
        EXPECT_EQ(server->send(Symbol(c.member)).asString(), c.expected);
        EXPECT_EQ(areasInUse(), before);  // the lookup's own instance is closed again
        server->close();
    }
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, APlanWithoutFirmDoesNotOpenTheFirms) {
    addRow(folder, "POS", {{"FIRMENNR", Value(0)}});
    // Removed before the plan is opened, so that any attempt to look up a firm would meet the
    // missing file.
    std::filesystem::remove(folder.file("FIRMA.DBF"));
    auto pos = atLast("POS");
    EXPECT_EQ(pos->send(Symbol("FNAME")).asString(), "");
    EXPECT_EQ(pos->send(Symbol("FIRMKAT")).asString(), "");
    EXPECT_TRUE(rec->boxes.empty());  // a missing FIRMA would have been reported
}

TEST_F(Tables, NoiseMeasurementNamesItsFirmFromTheFirmList) {
    // The list holds pairs of name and number. No row is added to FIRMA, so "Andere" can only come
    // from here; the guard puts the former list back afterwards.
    appstate::appState().aFirmaArray =
        appstate::ChoiceArray{{"Muster", Value(7)}, {"Andere", Value(3)}};
    addRow(folder, "LAERMESS", {{"FIRMENNR", Value(3)}});
    addRow(folder, "LAERMESS", {{"FIRMENNR", Value(0)}});
    addRow(folder, "LAERMESS", {{"FIRMENNR", Value(5)}});
    auto server = openByName("LAERMESS");
    std::vector<std::string> names;
    for (server->goTop(); !server->eof(); server->skip(1))
        names.push_back(server->send(Symbol("FNAME")).asString());
    // Number 3 is in the list, while 0 and 5 are not and give an empty name.
    EXPECT_EQ(names, (std::vector<std::string>{"Andere", "", ""}));
    // The loop above has left the server at end of file, where there is no record to take a number
    // from.
    EXPECT_EQ(server->send(Symbol("FNAME")).asString(), "");  // at end of file
}

TEST_F(Tables, SiteNameCategoriesAndCategoryTest) {
    struct NameCase {
        const char* baustelle;
        const char* bbeschr;
        const char* expected;
    };
    // The name is BAUSTELLE without its outer blanks. Only when that is empty does the first line
    // of BBESCHR, cut at the line break and trimmed, take its place; with both empty the answer is
    // empty too.
    for (const auto& c :
         {NameCase{" Schule ", "Neubau", "Schule"},
          NameCase{"", " Erste Zeile\r\nZweite", "Erste Zeile"}, NameCase{"", "", ""}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            textOfNewRow("POS", {{"BAUSTELLE", Value(c.baustelle)}, {"BBESCHR", Value(c.bbeschr)}},
                         "BAUSTELLNAME"),
            c.expected);
    }

    addRow(folder, "POS",
           {{"FIRMKAT", Value("HOCH")}, {"FIRMKAT3", Value("TIEF")}, {"FIRMKAT4", Value("elek")}});
    auto pos = atLast("POS");
    auto cats = pos->send(Symbol("FIRMKATARRAY")).asArray();
    ASSERT_TRUE(cats);
    // Nothing was stored under number 2, and the list closes the gap: it holds the three filled
    // categories in field order, as written, with the lower case kept.
    ASSERT_EQ(cats->size(), 2u + 1u);
    EXPECT_EQ((*cats)[0].asString(), "HOCH");
    EXPECT_EQ((*cats)[1].asString(), "TIEF");
    EXPECT_EQ((*cats)[2].asString(), "elek");
    struct KatCase {
        Value kat;
        bool expected;
    };
    // The argument is trimmed and put in upper case before the comparison, so " hoch " finds HOCH.
    // The whole code must agree, which rules out both HOC and HOCHX, and an empty argument matches
    // nothing, not even an unfilled category.
    const KatCase kats[] = {
        {Value(" hoch "), true}, {Value("TIEF"), true},  {Value("HOC"), false},
        {Value("HOCHX"), false}, {Value("elek"), false},  // the field's lower case never matches
        {Value(), false}};
    for (const auto& k : kats) {
        SCOPED_TRACE(k.kat.toText());
        EXPECT_EQ(pos->send(Symbol("ISFIRMKAT"), {k.kat}).asLogical(), k.expected);
    }
}

TEST_F(Tables, PrintDocumentList) {
    struct Case {
        const char* stored;
        std::vector<double> expected;
    };
    // The text is split at "|" and only numbers above zero are kept. In "3| 4 |-2|8x" the blanks
    // around 4 do not matter, -2 is dropped and 8x counts as 8 by its leading digit; a word such
    // as "Wort" yields nothing.
    const Case cases[] = {
        {"12|0|Wort|7", {12, 7}}, {"", {}}, {"5", {5}}, {"3| 4 |-2|8x", {3, 4, 8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The server is already closed when the list is read, so the array must hold its own
        // numbers and not depend on the open record.
        Value list = ofNewRow("POS", {{"DRUCKDOK", Value(c.stored)}}, "DRUCKDOKLISTE");
        ASSERT_TRUE(list.isArray());
        std::vector<double> numbers;
        for (const auto& v : *list.asArray()) numbers.push_back(v.asNumber());
        EXPECT_EQ(numbers, c.expected);
    }
}

// A list-view item of the document choice: its value in column DOKNAME.
class DocItem : public core::Object {
    KB_OBJECT(DocItem)
  public:
    explicit DocItem(Value v) : value(std::move(v)) {}
    // Another column gets an empty Value, so a 5 reaches the saved list only if the method asks
    // for DOKNAME.
    Value getValue(core::Args a) {
        return core::argAt(a, 0).asSymbol() == Symbol("DOKNAME") ? value : Value();
    }
    Value value;
};
KB_DEFINE_CLASS(DocItem, core::Object, KB_METHOD(DocItem, getValue))

TEST_F(Tables, SavingThePrintDocumentList) {
    const uint32_t record = addRow(folder, "POS", {{"DRUCKDOK", Value("1")}});
    auto pos = atLast("POS");
    // Plain numbers and items are mixed. The text and the item whose value is "x" give no number
    // and are left out, so 12, 5 and 7 remain in their order.
    const Value docs =
        Value::array({Value(12), Value("Text"), Value(std::make_shared<DocItem>(Value(5))),
                      Value(std::make_shared<DocItem>(Value("x"))), Value(7)});
    // The second argument decides whether the list is also written to the file. With false only
    // the record buffer changes, which the stored "1" below confirms.
    Value self = pos->send(Symbol("SAVEDRUCKDOKLISTE"), {docs, Value(false)});
    EXPECT_EQ(self.asObject().get(), pos.get());
    EXPECT_EQ(pos->fgTrim(Value("DRUCKDOK")).asString(), "12|5|7");
    // storedValue opens the file through a server of its own, so it sees what is stored and not
    // the buffer of pos.
    EXPECT_EQ(storedValue(folder, "POS", record, "DRUCKDOK").asString(), "1");

    pos->send(Symbol("SAVEDRUCKDOKLISTE"), {Value::array({Value(4), Value(9)}), Value(true)});
    EXPECT_EQ(pos->fgTrim(Value("DRUCKDOK")).asString(), "4|9");
    EXPECT_EQ(storedValue(folder, "POS", record, "DRUCKDOK").asString(), "4|9");

    // Another workstation holds the plan: the stored list stays, the buffer has the new one.
    auto holder = openByName("POS");
    holder->goTo(record);
    // The lock belongs to a second server on the same file, so pos cannot get it. Its save then
    // fails without a box, and the stored list and the buffer differ from here on.
    ASSERT_TRUE(holder->lockCurrentRecord());
    pos->send(Symbol("SAVEDRUCKDOKLISTE"), {Value::array({Value(6)}), Value(true)});
    EXPECT_EQ(pos->fgTrim(Value("DRUCKDOK")).asString(), "6");
    EXPECT_EQ(storedValue(folder, "POS", record, "DRUCKDOK").asString(), "4|9");
    // An empty array is a valid list and clears the field; it does not mean "leave as it is".
    pos->send(Symbol("SAVEDRUCKDOKLISTE"), {Value::array({}), Value(false)});
    EXPECT_EQ(pos->fgTrim(Value("DRUCKDOK")).asString(), "");
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, PlanCommitStampsTheDates) {
    const Date today = Date::today();
    auto pos = openByName("POS");
    ASSERT_TRUE(pos->append());
    pos->fieldPut(Value("BAUSTELLE"), Value("Neu"));
    // Called by name, as code without the C++ type would do it. A new plan gets its entry date in
    // DATERF, while DATAEND stays empty.
    ASSERT_TRUE(pos->send(Symbol("COMMIT")).asLogical());
    const uint32_t record = pos->recNo();
    EXPECT_EQ(storedValue(folder, "POS", record, "DATERF").asDate(), today);
    EXPECT_TRUE(storedValue(folder, "POS", record, "DATAEND").asDate().empty());

    // An older plan committed without a change gets its change date.
    const uint32_t old = addRow(folder, "POS", {{"DATERF", Value(Date::fromYmd(2020, 1, 2))}});
    // addRow works past the table class, so this row has its old DATERF and no DATAEND until the
    // commit below.
    pos->goTo(old);
    // The file is open shared, so the record is locked before the commit writes the date into it,
    // and released afterwards.
    EXPECT_TRUE(pos->lockCurrentRecord());
    ASSERT_TRUE(pos->commit());
    pos->unlock();
    EXPECT_EQ(storedValue(folder, "POS", old, "DATERF").asDate(), Date::fromYmd(2020, 1, 2));
    EXPECT_EQ(storedValue(folder, "POS", old, "DATAEND").asDate(), today);
}

TEST_F(Tables, BulletTextsOfHazards) {
    struct Case {
        const char* method;
        const char* lang;
        const char* stored;
        const char* field;
        std::string expected;
    };
    // A text that starts with "*" is taken as already formatted and comes back unchanged. Any
    // other gets "* " in front and two line ends behind, even an empty one. The language is the
    // argument, trimmed, and not the program language, which stays German throughout.
    const Case cases[] = {
        {"ARBABBESCHR", "D", "*Absturz", "ZUORDNUNGD", "*Absturz"},
        {"ARBABBESCHR", "D", "Absturz", "ZUORDNUNGD", "* Absturz\r\n\r\n"},
        {"ARBABBESCHR", " I ", "Caduta", "ZUORDNUNGI", "* Caduta\r\n\r\n"},
        {"ARBABBESCHR", "E", "", "ZUORDNUNGE", "* \r\n\r\n"},
        {"ARBABSCHUTZM", "E", "Fall", "SCHUTZME", "* Fall\r\n\r\n"},
        {"ARBABSCHUTZM", "D", "* Geländer", "SCHUTZMD", "* Geländer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.stored);
        EXPECT_EQ(textOfNewRow("GEFAHR", {{c.field, Value(c.stored)}}, c.method, {Value(c.lang)}),
                  c.expected);
    }
}

TEST_F(Tables, AgreementsAndInsuranceNumbersOfFirms) {
    struct Case {
        Fields fields;
        const char* method;
        Value arg;
        std::string expected;
    };
    // The numbered fields are read in the order of their numbers, trimmed, and joined with " / ".
    // Empty ones leave no separator behind: 2 and 5 give "Edilizia / Legno". There is no fallback
    // between languages, so a firm with only Italian agreements gives an empty text for D.
    const std::vector<Case> cases = {
        {{{"KOLLVERTI2", Value(" Edilizia ")},
          {"KOLLVERTI5", Value("Legno")},
          {"KOLLVERTD1", Value("Bau")}},
         "GETKOLLVERT",
         Value("I"),
         "Edilizia / Legno"},
        {{{"KOLLVERTD1", Value("Bau")},
          {"KOLLVERTD2", Value("Holz")},
          {"KOLLVERTD3", Value("Metall")}},
         "GETKOLLVERT",
         Value("D"),
         "Bau / Holz / Metall"},
        {{{"KOLLVERTI1", Value("Edilizia")}}, "GETKOLLVERT", Value("D"), ""},
        // A language the firm keeps no agreements in.
        {{{"KOLLVERTD1", Value("Bau")}}, "GETKOLLVERT", Value("E"), ""},
        {{{"INAILNR", Value("11")}, {"INAILNR3", Value(" 33 ")}, {"INAILNR5", Value("55")}},
         "GETINAILNR",
         Value(),
         "11 / 33 / 55"},
        {{}, "GETINAILNR", Value(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.expected);
        EXPECT_EQ(textOfNewRow("FIRMA", c.fields, c.method, {c.arg}), c.expected);
    }
    // This covers the language without fields too: it has to end in an empty text, not in a
    // message.
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, CountingFirmsLeavesTheServerWhereItWas) {
    for (int n : {1, 2, 3, 4})
        addRow(folder, "FIRMA",
               {{"FIRMENNR", Value(n)}, {"FNAME", Value("F" + std::to_string(n))}});
    auto firma = openByName("FIRMA");
    firma->setOrder(Value("FirmenNr"));
    firma->goTop();
    firma->skip(1);
    // Left uncommitted on purpose: counting has to move through the table, and the pending edit
    // must still be in the buffer afterwards.
    firma->fieldPut(Value("FNAME"), Value("geändert"));
    // Registered only after the moves above, so anything it records would come from the count
    // itself.
    auto client = std::make_shared<RecordingClient>();
    firma->registerClient(client);
    // The count runs from the current record to the end. On the second of four that is 2, 3 and 4,
    // so 3; on the last it is 1, and at end of file 0.
    EXPECT_EQ(firma->send(Symbol("ANZREC")).asNumber(), 3);
    EXPECT_EQ(firma->fieldGet(Value("ANZREC")).asNumber(), 3);  // as a grid reads it
    EXPECT_EQ(firma->recNo(), 2u);
    EXPECT_TRUE(client->kinds.empty());
    EXPECT_EQ(firma->fgTrim(Value("FNAME")).asString(), "geändert");  // the edit survived
    firma->goBottom();
    EXPECT_EQ(firma->send(Symbol("ANZREC")).asNumber(), 1);
    firma->skip(1);
    EXPECT_EQ(firma->send(Symbol("ANZREC")).asNumber(), 0);
    EXPECT_TRUE(firma->eof());
}

TEST_F(Tables, DocumentPathIsSplitAtItsLastBackslash) {
    struct Case {
        const char* stored;
        const char* path;
        const char* name;
    };
    // The path loses the backslash at which it is split, so a file in the root gives "C:" alone.
    // Without a backslash everything is the name, and with one at the very end the name is empty.
    // The trailing blank in the first case is trimmed away.
    const Case cases[] = {
        {"C:\\Daten\\Pläne\\Plan 1.pdf ", "C:\\Daten\\Pläne", "Plan 1.pdf"},
        {"C:\\Plan.pdf", "C:", "Plan.pdf"},
        {"\\\\server\\freigabe\\a.doc", "\\\\server\\freigabe", "a.doc"},
        {"Plan.pdf", "", "Plan.pdf"},
        {"C:\\Daten\\", "C:\\Daten", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        addRow(folder, "DOKUMENT", {{"DOKPFAD", Value(c.stored)}});
        auto doc = atLast("DOKUMENT");
        EXPECT_EQ(doc->send(Symbol("DOKUFILEPATH")).asString(), c.path);
        EXPECT_EQ(doc->send(Symbol("DOKUFILENAME")).asString(), c.name);
        doc->close();
    }
}

TEST_F(Tables, MachineDescriptionsOfWorkSections) {
    addRow(folder, "MASCHGER",
           {{"MASCHGERNR", Value(11)}, {"BESCHRD", Value("Kran ")}, {"BESCHRI", Value("Gru")}});
    addRow(folder, "MASCHGER", {{"MASCHGERNR", Value(12)}, {"BESCHRD", Value("Bagger")}});
    struct Case {
        const char* maschinen;
        const char* numbers;
        const char* spr;
        std::string expected;
    };
    // A text in MASCHINEN wins over the numbers. Otherwise the numbers are looked up in the order
    // they are listed and their texts joined by a line end, so "12|11" gives Bagger before Kran.
    // Number 99 without a row, 0 and "abc" are passed over, and so is a machine with no text in
    // the wanted language, without leaving a blank line.
    const Case cases[] = {
        {" Hand ", "11", "", "Hand"}, {"", "", "", ""},
        {"", "11|99", "", "Kran"},    {"", "12|11", "", "Bagger\r\nKran"},
        {"", "11|12", "I", "Gru"},  // no Italian text for 12
        {"", "0|abc", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers);
        addRow(folder, "POSARB",
               {{"MASCHINEN", Value(c.maschinen)}, {"MASCHINENM", Value(c.numbers)}});
        auto rows = atLast("POSARB");
        // Without SETSPR the rows keep an empty language and the German of the guard applies.
        if (*c.spr) {
            EXPECT_TRUE(rows->send(Symbol("SETSPR"), {Value(c.spr)}).asLogical());
        }
        EXPECT_EQ(rows->send(Symbol("GETSPR")).asString(), c.spr);
        EXPECT_EQ(rows->send(Symbol("MASCHINENBESCHREIBUNG")).asString(), c.expected);
        rows->close();
    }
    // The program language when the rows have none.
    AppStateGuard::setLanguage("I");
    EXPECT_EQ(textOfNewRow("POSARB", {{"MASCHINENM", Value("11")}}, "MASCHINENBESCHREIBUNG"),
              "Gru");
    // The guard cleared this at the start of the test, so the cache was created by the
    // descriptions read above.
    EXPECT_TRUE(appstate::appState().oMaschGer);
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, MachineCacheReadsEachMachineOncePerRun) {
    const uint32_t kran =
        addRow(folder, "MASCHGER", {{"MASCHGERNR", Value(11)}, {"BESCHRD", Value("Kran")}});
    addRow(folder, "MASCHGER", {{"MASCHGERNR", Value(12)}, {"BESCHRD", Value("Bagger")}});
    auto cache = std::make_shared<ClsMaschGer>();
    // The answer is the position in the cache, counted from 1 in the order of first request, and 0
    // when there is no such machine. Machine 12 is asked first and keeps position 1 when it is
    // asked again.
    EXPECT_EQ(cache->getMaschGer(0), 0);
    EXPECT_EQ(cache->getMaschGer(12), 1);
    EXPECT_EQ(cache->getMaschGer(11), 2);
    EXPECT_EQ(cache->getMaschGer(12), 1);
    EXPECT_EQ(cache->getMaschGer(99), 0);
    // The failed searches for 0 and 99 left no rows behind.
    EXPECT_EQ(cache->cachedRows(), 2u);
    EXPECT_EQ(cache->getBeschr(99, Value("D")), "");

    {  // the machine editor saves a new description
        auto editor = openByName("MASCHGER");
        editor->goTo(kran);
        EXPECT_TRUE(editor->lockCurrentRecord());
        editor->fieldPut(Value("BESCHRD"), Value("Turmkran"));
        // The qualified call runs the commit of AppDbServer itself, past any override, so the new
        // text reaches the file while the cache keeps its copy.
        ASSERT_TRUE(editor->AppDbServer::commit(Value()));
        editor->unlock();
        editor->close();
    }
    // Still the old text: a cached machine is not read again until CLEAN empties the cache. An
    // empty Value and an empty string both stand for the program language.
    EXPECT_EQ(cache->getBeschr(11, Value()), "Kran");
    EXPECT_TRUE(cache->send(Symbol("CLEAN")).asLogical());
    EXPECT_EQ(cache->cachedRows(), 0u);
    EXPECT_EQ(cache->getBeschr(11, Value("")), "Turmkran");
    EXPECT_EQ(cache->getBeschr(11, Value("Q")), "");  // no such language column, no box

    const int before = dbserver::DbServer::workAreas().count();
    cache->send(Symbol("DESTROY"));
    // The cache keeps one table open between its lookups. DESTROY closes it and drops the rows as
    // well.
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), before - 1);
    EXPECT_EQ(cache->cachedRows(), 0u);
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(Tables, PersonsOpenInNameOrderWhenWritable) {
    addRow(folder, "PERSONEN", {{"PERSONENNR", Value(5)}, {"PNAME", Value("Zeller")}});
    addRow(folder, "PERSONEN", {{"PERSONENNR", Value(6)}, {"PNAME", Value("Amann")}});
    auto writable = openByName("PERSONEN");
    // Amann was added second but comes first, so the order is really in use and not just named. A
    // read-only open does not select it, and a caller that needs names in order there has to set
    // it.
    EXPECT_EQ(writable->currentOrder(), "NAMEN");
    writable->goTop();
    EXPECT_EQ(writable->fgTrim(Value("PNAME")).asString(), "Amann");
    const Value readOnly[] = {Value(), Value(true), Value(true)};
    auto reader = openByName("PERSONEN", readOnly);
    EXPECT_NE(reader->currentOrder(), "NAMEN");
}

}  // namespace
}  // namespace kb::data::test
