// The 27 application tables created from the dictionary in a fresh folder, checked against
// the fields, tags and key forms the program relies on: the names below are those of the
// program's data model, not a copy of the dictionary source.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "MkdictTestSupport.h"
#include "platform/core/Error.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/rdd/DbfTable.h"

namespace kb::tools::mkdict::test {
namespace {

namespace fs = std::filesystem;
using core::Value;

// One row of field names to look for in a table. A table may have several rows, as POS does, so a
// reader must go through the whole list and not stop at the first match.
struct TableNames {
    const char* table;
    std::vector<const char*> fields;
};

// Fields the program names, by table.
const std::vector<TableNames> kFieldsByTable = {
    {"FIRMA", {"FIRMENNR",   "FNAME",      "FNAMEI",     "STR",        "STRASSEI",   "PLZ",
               "ORT",        "ORTI",       "TELEFON",    "TELEFAX",    "EMAIL",      "MWSTNR",
               "FIRMKAT",    "FIRMKAT2",   "FIRMKAT3",   "FIRMKAT4",   "ARBZEIT",    "QMDOC",
               "LOGO",       "UNTERSCHR",  "AMNAME",     "AMSTR",      "AMPLZORT",   "AMTELEFON",
               "AMEMAIL",    "NRARBEITGE", "ARBEITGEBE", "ARBGEBTEL",  "ARBGEBTEL2", "NRLEITERSI",
               "LEITERSICH", "LEITERTEL",  "LEITERTEL2", "NRSICHERSP", "SICHERSPR",  "SICHERTEL",
               "SICHERTEL2", "NRBRANDSCH", "BRANDSCHBE", "BRANDSTEL",  "BRANDSTEL2", "NRERSTHILF",
               "ERSTHILFEB", "ERSTHTEL",   "ERSTHTEL2",  "INPSNR",     "INAILNR",    "INAILNR2",
               "INAILNR3",   "INAILNR4",   "INAILNR5",   "BAUARBKASS", "KOLLVERTD1", "KOLLVERTD2",
               "KOLLVERTD3", "KOLLVERTD4", "KOLLVERTD5", "KOLLVERTI1", "KOLLVERTI2", "KOLLVERTI3",
               "KOLLVERTI4", "KOLLVERTI5"}},
    {"PERSONEN",
     {"PERSONENNR", "PNAME",     "KODEX",   "FIRMENNR", "FIRMKAT", "FUNKTION", "FUNKTIONI",
      "TELEFON",    "TELEFON2",  "EMAIL",   "STR",      "PLZ",     "ORT",      "STNR",
      "MATRIKEL",   "UNTERSCHR", "QUALIF1", "QUALIF2",  "QUALIF3", "QUALIF4",  "QUALIF5",
      "QUALIF6",    "QUALIF7",   "QUALIF8", "QUALIF9",  "QUALI10"}},
    {"SUBUNTER",
     {"SUBUNTERNR", "FNAME", "FNAMEI", "ANSPRPER", "STR", "STRASSEI", "PLZ", "ORT", "ORTI",
      "TELEFON", "BESCHR", "BESCHRI"}},
    {"KUNDEN",
     {"KUNDENNR", "KODEX", "KNAME", "STR", "PLZ", "ORT", "STNR", "TELEFON", "TELEFAX", "EMAIL"}},
    {"BAUSTELL",
     {"BAUSTELLNR", "KODEX", "BAUSTELLE", "STR", "PLZ", "ORT", "BAUJAHR", "ARTANLAGE", "SPR",
      "BAUHERRNR", "AUFGEBERNR", "BHNAME", "AGNAME"}},
    {"PERSONGR", {"PERSONGRNR", "FIRMENNR", "BESCHRD", "BESCHRI", "BESCHRE", "INHALT"}},
    {"FIRMKAT", {"FIRMKAT", "BESCHRD", "BESCHRI", "BESCHRE"}},
    {"ARBAB", {"ARBABNR",    "FIRMKAT",    "POSNR",    "SYSTEM",   "GEFDRITTE", "ARBABD",
               "ARBABI",     "ARBABE",     "BESCHRD",  "BESCHRI",  "BESCHRE",   "MASCHINEND",
               "MASCHINENI", "MASCHINENE", "BEMERKD",  "BEMERKI",  "BEMERKE",   "GEFAHRD",
               "GEFAHRI",    "GEFAHRE",    "SCHUTZMD", "SCHUTZMI", "SCHUTZME"}},
    {"ARBABGR", {"ARBABGRNR", "FIRMKAT", "BESCHRD", "BESCHRI", "BESCHRE", "INHALT"}},
    {"GEFAHR",
     {"FIRMKAT", "SYSTEM", "ZUORDNUNGD", "ZUORDNUNGI", "ZUORDNUNGE", "BESCHRD", "BESCHRI",
      "BESCHRE", "SCHUTZMD", "SCHUTZMI", "SCHUTZME"}},
    {"ALLGEF",
     {"ALLGEFNR", "FIRMKAT", "SYSTEM", "BESCHRD", "BESCHRI", "BESCHRE", "SCHUTZMD", "SCHUTZMI",
      "SCHUTZME", "BEMERKD", "BEMERKI", "BEMERKE"}},
    {"SCHUTZA",
     {"SCHUTZANR", "FIRMKAT", "SCHUTZAD", "SCHUTZAI", "SCHUTZAE", "BEMERKD", "BEMERKI", "BEMERKE"}},
    {"GEFSTOFF",
     {"GEFSTOFFNR", "FIRMKAT", "FIRMENNR", "SYSTEM", "BESCHRD", "BESCHRI", "BESCHRE", "VERWENDD",
      "VERWENDI", "VERWENDE", "HERSTELLER"}},
    {"MASCHGER",
     {"MASCHGERNR", "FIRMKAT", "FIRMENNR", "SYSTEM", "BESCHRD", "BESCHRI", "BESCHRE", "VERWENDD",
      "VERWENDI", "VERWENDE", "KODEX", "HERSTELLER", "TYP"}},
    {"ARTTAET", {"ARTTAET", "SYSTEM", "BESCHRD", "BESCHRI", "BESCHRE"}},
    {"LAERMESS", {"LAERMESSNR", "FIRMENNR", "ARTTAET", "DATUM", "ERGEBNIS", "DURCHGEF"}},
    {"INFORM", {"TYP", "PUNKT", "BESCHRD", "BESCHRI", "BESCHRE", "TEXTD", "TEXTI", "TEXTE"}},
    {"VERSCH", {"TYP", "FIRMKAT", "SYSTEM", "BESCHRD", "BESCHRI", "BESCHRE"}},
    {"POS", {"BAUSTNR",    "FIRMENNR",   "FIRMKAT",    "FIRMKAT2",   "FIRMKAT3",   "FIRMKAT4",
             "SYSTEM",     "SPR",        "DRUCKDATUM", "DATERF",     "DATAEND",    "ARBZEIT",
             "BAUSTELLE",  "BBESCHR",    "STR",        "PLZ",        "ORT",        "MITTEILUNG",
             "AUFGEBER",   "ASTR",       "ASTNR",      "APLZ",       "AORT",       "ATELEFON",
             "ATELEFAX",   "AEMAIL",     "BHNAME",     "BHSTR",      "BHSTNR",     "BHPLZ",
             "BHORT",      "BHTELEFON",  "BHTELEFAX",  "BHEMAIL",    "NRTECHLEIT", "TECHLEIT",
             "TECHLTEL",   "TECHLTEL2",  "NRBAULEIT",  "BAULEIT",    "BAULTEL",    "BAULTEL2",
             "NRBEAUFTRS", "BEAUFTRSIC", "BEAUFTRTEL", "BEAUFTRTE2", "NRSK",       "SKNAME",
             "SKSTR",      "SKSTNR",     "SKPLZ",      "SKORT",      "SKTEL",      "SKTEL2",
             "SCHUTZA",    "BEMERK",     "DRUCKDOK"}},
    {"POSPERS", {"BAUSTNR", "PERSONENNR", "PNAME", "FUNKTION", "TELEFON", "TELEFON2", "STNR"}},
    {"POSSUB",
     {"BAUSTNR", "POSNR", "SUBUNTERNR", "FNAME", "ANSPRPER", "TELEFON", "STR", "PLZ", "ORT",
      "BESCHR"}},
    {"POSARB",
     {"BAUSTNR", "POSNR", "ARBABNR", "ARBAB", "BESCHR", "MASCHINEN", "MASCHINENM", "BEMERK",
      "GEFAHR", "SCHUTZM", "BEGINN", "ENDE", "ANZMA", "GEFDRITTE"}},
    {"POSALLG", {"BAUSTNR", "POSNR", "ALLGEFNR", "BESCHR", "SCHUTZM", "BEMERK"}},
    {"POSGEFST", {"BAUSTNR", "POSNR", "GEFSTOFFNR", "BESCHR", "VERWEND"}},
    {"DOKUMENT",
     {"DOKNR", "DOKPFAD", "DOKBESCHR", "DOKBESCHRI", "DOKBESCHRE", "DOKDATUM", "FAELDATUM",
      "FIRMENNR", "FIRMKAT", "ALLGEF", "ARBAB", "AUFNEHMER", "GEFSTOFF", "MASCHGER", "PERSONEN",
      "SCHUTZA", "SUBUNTER", "KERBATO", "LAERMESS"}},
    {"DOKULINK", {"DOKNR", "ARTLINK", "DOKLINKNR", "REIHENF"}},
    {"NUMMERN",
     {"FIRMENNR", "BAUSTNR", "SBAUSTNR", "PERSONENNR", "DOKNR", "MASCHGERNR", "KUNDENNR",
      "GEFSTOFFNR", "BAUSTELLNR", "ARBABGRNR", "PERSONGRNR", "ARBABNR", "SUBUNTERNR", "ALLGEFNR",
      "SCHUTZANR", "LAERMESSNR"}},
    // The plan carries the role blocks of the firm besides its own.
    {"POS", {"NRARBEITGE", "ARBEITGEBE", "ARBGEBTEL",  "ARBGEBTEL2", "NRLEITERSI",
             "LEITERSICH", "LEITERTEL",  "LEITERTEL2", "NRSICHERSP", "SICHERSPR",
             "SICHERTEL",  "SICHERTEL2", "NRBRANDSCH", "BRANDSCHBE", "BRANDSTEL",
             "BRANDSTEL2", "NRERSTHILF", "ERSTHILFEB", "ERSTHTEL",   "ERSTHTEL2"}},
};

// Tags the code selects, by table (names match without regard to case).
const std::map<std::string, std::vector<const char*>> kTagsByTable = {
    {"ALLGEF", {"ALLGEFNR", "FirmKat"}},
    {"ARBAB", {"ArbAbNR", "ArbAb"}},
    {"ARBABGR", {"ARBABGRNR"}},
    {"ARTTAET", {}},
    {"BAUSTELL", {"BaustellNr", "BAUSTELLE", "KODEX"}},
    {"DOKUMENT", {"DOKNR", "FIRMENNR", "FIRMKAT"}},
    {"DOKULINK", {"DOKULINK", "DOKNR"}},
    {"FIRMA", {"FirmenNr", "FNAME"}},
    {"FIRMKAT", {"FirmKat"}},
    {"GEFAHR", {"FirmKat"}},
    {"GEFSTOFF", {"GefStoffNr"}},
    {"INFORM", {"Typ"}},
    {"KUNDEN", {"KundenNr", "KNAME"}},
    {"LAERMESS", {"LaerMessNR"}},
    {"MASCHGER", {"MASCHGERNR"}},
    {"NUMMERN", {}},
    {"PERSONEN", {"PERSONENNR", "NAMEN", "KODEX"}},
    {"PERSONGR", {"PERSONGRNR"}},
    {"POS", {"BAUSTNR", "FirmenNr"}},
    {"POSALLG", {"BaustNr"}},
    {"POSARB", {"BaustNr"}},
    {"POSGEFST", {"BaustNr"}},
    {"POSPERS", {"BaustNr"}},
    {"POSSUB", {"BaustNr"}},
    {"SCHUTZA", {"SchutzANR", "FIRMKAT"}},
    {"SUBUNTER", {"SubUnterNR"}},
    {"VERSCH", {"Versch"}},
};

// Each test builds real tables from the shipped dictionary and compares what comes back with the
// lists above or with literal key texts. create makes and opens one table; keyOf uses it to write
// a record and evaluates a tag's key expression over the values read back. No index file is built:
// the keys come from the expression alone.
class ApplicationTables : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests may use the dictionary
    // without asking again whether it was read.
    void SetUp() override { ASSERT_TRUE(shippedSource().ok()); }
    const Dictionary& dict() { return shippedSource().dictionary; }

    // Creates the table in the folder and opens it exclusively.
    std::unique_ptr<rdd::DbfTable> create(const TableDef& t) {
        // keyOf comes here repeatedly for the same table within one test and so uses the same path
        // again. Its earlier handle is closed by then, being a local of the finished call.
        std::string path = dir.file(t.name + ".DBF");
        // A failed creation gives a null pointer, which the callers check before they use the
        // table.
        if (!rdd::DbfTable::create(path, t.structureArray())) return nullptr;
        return rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    }

    // The key of a tag over a record written with the given values and read back.
    std::string keyOf(const std::string& table, const std::string& tag,
                      const std::map<std::string, Value>& values) {
        // What goes wrong is returned as a text in angle brackets. It cannot equal an expected
        // key, so the comparison in the test fails and prints the reason.
        const TableDef* t = dict().table(table);
        if (!t || !t->tag(tag)) return "<no tag " + table + "." + tag + ">";
        auto dbf = create(*t);
        if (!dbf || !dbf->append()) return "<no table>";
        // Fields that are not named keep what append gave them, so a test names just the fields
        // its key is made of.
        for (const auto& [name, v] : values)
            if (!dbf->fieldPut(name, v)) return "<no field " + name + ">";
        // An ASSERT macro would not compile here, since it returns without a value and this
        // function returns a string.
        EXPECT_TRUE(dbf->commit());
        macro::ValueMap map;
        // Field positions count from 1 up to and including fCount. Every field goes into the map,
        // so the expression can name whichever it needs.
        for (int i = 1; i <= dbf->fCount(); ++i)
            map[core::Symbol(dbf->fieldName(i))] = dbf->fieldGet(i);
        // The expression finds its fields in the map, with the values as the table gave them back
        // and not as the test passed them in.
        Value key = macro::evaluate(t->tag(tag)->key, map);
        // The result must be text, since the tests compare padding character by character; a key
        // that evaluates to a number is reported instead of converted.
        return key.isString() ? key.asString() : "<not a text key>";
    }

    // GoogleTest makes a new fixture object for each test, so each test starts with an empty
    // folder.
    TempDir dir;
};

TEST_F(ApplicationTables, EveryTableIsCreatedWithTheFieldsTheProgramNames) {
    // An error raised while this scope lasts becomes a test failure with its description and file
    // name, even when the call that raised it goes on to return normally.
    core::ErrorHandlerScope failOnError([](core::Error& e) {
        ADD_FAILURE() << "error raised: " << e.description << " " << e.fileName;
        return Value(false);
    });
    ASSERT_EQ(kTagsByTable.size(), 27u);
    // With equal counts, and each listed name found below, a table added to the dictionary but not
    // to the list is noticed here.
    ASSERT_EQ(dict().tables.size(), 27u);
    // This map drives the loop, so a table without tags, such as ARTTAET, still needs its empty
    // entry: without it the fields would not be checked.
    for (const auto& [name, tags] : kTagsByTable) {
        SCOPED_TRACE(name);
        const TableDef* t = dict().table(name);
        ASSERT_NE(t, nullptr);
        auto dbf = create(*t);
        ASSERT_TRUE(dbf);
        // Compares the structure of the opened table with the one in the dictionary, so a type,
        // length or field lost on the way to the file would show.
        EXPECT_TRUE(dbf->structure().sameAs(t->structure()));
        for (const auto& tn : kFieldsByTable) {
            // No break after a match, because the second POS row has to be checked as well.
            if (name != tn.table) continue;
            // Positions start at 1, so a result above 0 means that the field was found.
            for (const char* f : tn.fields) EXPECT_GT(dbf->fieldPos(f), 0) << "field " << f;
        }
        // Tags are looked up in the dictionary, as the table was created from its field structure
        // alone.
        for (const char* tag : tags) EXPECT_NE(t->tag(tag), nullptr) << "tag " << tag;
        // A fresh table takes a record of every field.
        ASSERT_TRUE(dbf->append());
        EXPECT_TRUE(dbf->commit());
    }
}

TEST_F(ApplicationTables, TypesTheProgramReliesOn) {
    // A missing table or field gives '?', which matches no expected type, so the check fails with
    // the name instead of following a null pointer.
    auto type = [this](const char* table, const char* field) {
        const TableDef* t = dict().table(table);
        const FieldDef* f = t ? t->field(field) : nullptr;
        return f ? f->type : '?';
    };
    // 'L' is the logical type of the DBF format, 'N' further down the numeric one.
    for (const char* t :
         {"POS", "ARBAB", "GEFAHR", "ALLGEF", "GEFSTOFF", "MASCHGER", "VERSCH", "ARTTAET"})
        EXPECT_EQ(type(t, "SYSTEM"), 'L') << t;
    for (const char* f : {"ALLGEF", "ARBAB", "AUFNEHMER", "GEFSTOFF", "MASCHGER", "PERSONEN",
                          "SCHUTZA", "SUBUNTER", "KERBATO", "LAERMESS"})
        EXPECT_EQ(type("DOKUMENT", f), 'L') << f;
    // Goes through the dictionary's own fields and not the list above, so a counter added later
    // must be numeric too.
    for (const auto& f : dict().table("NUMMERN")->fields) EXPECT_EQ(f.type, 'N') << f.name;
    EXPECT_TRUE(dict().table("NUMMERN")->tags.empty());
    // The position matters here, not only the presence: this field has to be the first of the
    // table.
    EXPECT_EQ(dict().table("MASCHGER")->fields.front().name, "MASCHGERNR");

    // The plan import from a backup takes the memo files of these tables and none of POSPERS;
    // the catalogue imports need those of the catalogues; the firm import needs the DBF alone.
    for (const char* t :
         {"POS", "POSARB", "POSALLG", "POSSUB", "ARBAB", "ALLGEF", "GEFAHR", "SCHUTZA"}) {
        // No record is written before the check, so the memo file must come from the creation
        // itself.
        auto dbf = create(*dict().table(t));
        ASSERT_TRUE(dbf) << t;
        EXPECT_TRUE(fs::exists(dbf->memoFileName())) << t;
    }
    // The structure alone answers this, so no table is created.
    for (const char* t : {"POSPERS", "FIRMA"})
        EXPECT_FALSE(dict().table(t)->structure().hasMemo()) << t;
}

TEST_F(ApplicationTables, NumberKeysAreRightAlignedTextOfTenCharacters) {
    // Tag names are in mixed case on purpose: lookup ignores case, and the upper-case form gives
    // the field to fill, so PersonenNr writes 42 to PERSONENNR. The expected key is eight blanks
    // and two digits. The padding makes text order equal number order; unpadded, "10" would sort
    // before "9".
    const std::vector<std::pair<const char*, const char*>> tagsOfCounters = {
        {"PERSONEN", "PersonenNr"}, {"DOKUMENT", "DOKNR"},      {"MASCHGER", "MaschGerNR"},
        {"KUNDEN", "KundenNr"},     {"GEFSTOFF", "GefStoffNr"}, {"BAUSTELL", "BaustellNr"},
        {"ARBABGR", "ARBABGRNR"},   {"PERSONGR", "PERSONGRNR"}, {"ARBAB", "ArbAbNR"},
        {"SUBUNTER", "SubUnterNR"}, {"ALLGEF", "ALLGEFNR"},     {"SCHUTZA", "SchutzANR"},
        {"LAERMESS", "LaerMessNR"},
    };
    for (const auto& [table, tag] : tagsOfCounters) {
        const TableDef* t = dict().table(table);
        ASSERT_NE(t, nullptr);
        // The key field is the one the tag is named after.
        EXPECT_EQ(keyOf(table, tag, {{core::asciiUpper(tag), Value(42)}}), "        42")
            << table << "." << tag;
    }
    // Six blanks and four digits again make ten characters.
    EXPECT_EQ(keyOf("POS", "BAUSTNR", {{"BAUSTNR", Value(1000)}}), "      1000");
    // Firm numbers are keyed in four characters, not ten: three blanks and the 7. FIRMA and POS
    // must agree on this, so that one key text serves in both.
    EXPECT_EQ(keyOf("FIRMA", "FirmenNr", {{"FIRMENNR", Value(7)}}), "   7");
    EXPECT_EQ(keyOf("POS", "FirmenNr", {{"FIRMENNR", Value(7)}}), "   7");
}

TEST_F(ApplicationTables, PlanRowsAreKeyedByPlanAndPosition) {
    // POSPERS is left out because its field list has no POSNR; it gets a check of its own at the
    // end.
    for (const char* table : {"POSARB", "POSALLG", "POSSUB", "POSGEFST"}) {
        SCOPED_TRACE(table);
        // Ten characters for the plan and four for the position, 14 in all, with no separator
        // between them.
        EXPECT_EQ(keyOf(table, "BaustNr", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(12)}}),
                  "      1000  12");
        // The keys are gathered from position 12 down to 1, so that sorting has to turn them round
        // and an order that was right from the start cannot pass for a sorted one.
        std::vector<std::string> keys;
        for (int pos = 12; pos >= 1; --pos)
            keys.push_back(
                keyOf(table, "BaustNr", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(pos)}}));
        // A low position in the next plan: it must still come after position 12 of plan 1000,
        // which shows that the plan number leads the key.
        keys.push_back(keyOf(table, "BaustNr", {{"BAUSTNR", Value(1001)}, {"POSNR", Value(1)}}));
        std::vector<std::string> sorted = keys;
        // Strings compare byte by byte and a blank is lower than a digit, so "   9" comes before "
        // 10". Without the padding the order would be 1, 10, 11, 12, 2.
        std::sort(sorted.begin(), sorted.end());
        // Read from the back, the first key is that of plan 1001; the + 1 skips it, and the other
        // twelve follow as positions 1 to 12.
        std::vector<std::string> expected(keys.rbegin() + 1,
                                          keys.rend());  // positions 1..12 of plan 1000
        expected.push_back(keys.back());                 // then plan 1001
        EXPECT_EQ(sorted, expected);
    }
    // Only the first ten characters are compared, so this fixes the plan number at the front of
    // the key and leaves the rest of it open.
    EXPECT_EQ(keyOf("POSPERS", "BaustNr", {{"BAUSTNR", Value(1000)}}).substr(0, 10), "      1000");
}

TEST_F(ApplicationTables, WorkSectionsAreOrderedByCategoryInFullWidthAndPosition) {
    // The width is taken from the dictionary, so the test holds for another length of the field as
    // long as it is at least 2.
    const FieldDef* cat = dict().table("ARBAB")->field("FIRMKAT");
    ASSERT_NE(cat, nullptr);
    // Fills the category up to the field's width; a width of 6, for example, would give "AB" and
    // four blanks.
    std::string padded = "AB" + std::string(cat->length - 2, ' ');
    // The position takes six characters here, against four in the plan rows. The full width of the
    // category keeps the position at a fixed place: if it were trimmed, the digits of a short
    // category would be compared with the letters of a longer one.
    EXPECT_EQ(keyOf("ARBAB", "ArbAb", {{"FIRMKAT", Value("AB")}, {"POSNR", Value(100)}}),
              padded + "   100");
}

}  // namespace
}  // namespace kb::tools::mkdict::test
