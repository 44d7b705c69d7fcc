// Keys made straight from the record bytes against the keys of the compiled expression: every
// key expression of the data dictionary and a few forms beside it, over records with umlauts,
// blanks, empty dates, negative numbers, numbers too wide for STR and bytes written by other
// programs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RddTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/rdd/DbfStructure.h"
#include "platform/rdd/DirectKey.h"
#include "platform/rdd/RecordContext.h"
#include "platform/rdd/cdx/CdxKey.h"

namespace kb::rdd::test {
namespace {

using core::Value;

// One table of the dictionary. Each entry of fields is an array of name, type, length and
// decimals, the form DbfTable::create takes; keys holds the expressions as text, not yet compiled.
struct TableSource {
    std::string name;
    std::vector<Value> fields;
    std::vector<std::string> keys;
};

// The tables, fields and key expressions of the dictionary source.
std::vector<TableSource> dictionaryTables() {
    std::vector<TableSource> out;
    const std::filesystem::path folder =
        std::filesystem::path(KB_SOURCE_DIR) / "resources/dictionary";
    // The order of the files is unspecified, which does no harm: each table is later created,
    // filled and compared on its own.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        TableSource t;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string word;
            // A blank line leaves the word empty, so it matches none of the keywords below and is
            // skipped.
            words >> word;
            word = core::asciiUpper(word);
            if (word == "TABLE") {
                words >> t.name;
            } else if (word == "FIELD") {
                std::string name, type;
                int len = 0, dec = 0;
                // A FIELD line without a decimals number leaves dec at 0.
                words >> name >> type >> len >> dec;
                t.fields.push_back(
                    Value::array({Value(name), Value(type), Value(len), Value(dec)}));
            } else if (word == "KEY") {
                std::string rest;
                // The whole rest of the line is taken, since a key expression may itself contain
                // blanks.
                std::getline(words, rest);
                t.keys.push_back(std::string(core::allTrim(rest)));
            }
        }
        // A table without keys has nothing to compare.
        if (!t.keys.empty()) out.push_back(std::move(t));
    }
    return out;
}

// Values for a field, one per record; NIL leaves the field blank.
Value sample(const FieldInfo& f, int i) {
    switch (f.type) {
        case 'C': {
            static const char* const texts[] = {"Müller",  "ÄÖÜ äöü ß", "",      "  vorne blank",
                                                "Œuvre €", "élan",      "abc_z", "ZÜRICH"};
            // A value as wide as the field leaves no trailing blanks in the key. This check also
            // has to come before the lookup below, as texts ends at index 7.
            if (i == 8) return Value(std::string(static_cast<size_t>(f.length), 'w'));
            return i < 8 ? Value(texts[i]) : Value();
        }
        case 'N': {
            // The largest whole number the field can hold: for N 8,2 the point and two decimals
            // leave five digits, so big is 99999.
            const double big = std::pow(10.0, f.length - (f.decimals ? f.decimals + 1 : 0)) - 1;
            const double values[] = {0, -1, 42, -7.25, big, -big / 10, 0.5, 1234567};
            return i < 8 ? Value(values[i]) : Value();
        }
        case 'D':
            if (i == 1) return Value(core::Date::fromYmd(2024, 2, 29));
            if (i == 2) return Value(core::Date::fromYmd(1900, 1, 1));
            return i == 3 ? Value(core::Date::fromYmd(2031, 12, 31)) : Value();
        case 'L':
            return Value(i % 2 == 0);
        default:
            return Value();
    }
}

// Field bytes as other programs may leave them, put into record 11 onwards.
const char* const kRawNumbers[] = {"0000000042", "+5", "-0", "1.5", ",5", "1e3", "\x00\x00", "-"};
// Month 13 with day 40, a year alone, zeros only, and a letter in the day.
const char* const kRawDates[] = {"20241340", "2024    ", "00000000", "2024022x"};

// Compares both ways of making the keys of every expression over every record of the table.
void expectSameKeys(const std::string& path, const std::vector<std::string>& exprs) {
    ErrorRecorder errors;
    auto t = openExclusive(path);
    ASSERT_TRUE(t);
    RecordContext ctx(*t, "T");
    std::string image;
    for (const std::string& expr : exprs) {
        SCOPED_TRACE(path + ": " + expr);
        auto block = macro::compile(expr, &ctx);
        ASSERT_TRUE(block);
        std::string blank(static_cast<size_t>(t->recordLength()), ' ');
        // Evaluating over a blank record shows the type and length of the key before any real
        // record is read; both ways of making keys are then given the same pair.
        ctx.setImage(blank.data(), 0);
        Value v = block->eval({});
        const char type = v.isString() ? 'C' : v.isNumber() ? 'N' : v.isDate() ? 'D' : 'L';
        // The length counts CP1252 bytes, one per character, not the UTF-8 bytes of the value.
        // NAME+DTOS(TAG) with a NAME of 12 gives 12 + 8 = 20.
        const int len = type == 'C'   ? static_cast<int>(core::utf8ToCp1252(v.asString()).size())
                        : type == 'L' ? 1
                                      : 8;
        auto direct = DirectKey::compile(expr, t->structure(), type, len);
        // An expression that compile declines is a failure here, but not a fatal one, so the
        // remaining expressions are still compared.
        if (!direct) {
            ADD_FAILURE() << "not made directly";
            continue;
        }
        int made = 0;
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            ASSERT_TRUE(t->readRawRecord(r, image));
            ctx.setImage(image.data(), r);
            std::string general = cdx::keyFromValue(block->eval({}), type, len, false);
            std::string key;
            // make may decline the bytes of a single record; such a record is neither compared nor
            // counted.
            if (!direct->make(image.data(), key)) continue;
            ++made;
            EXPECT_EQ(key, general) << "record " << r;
        }
        // Without a minimum, a make that declined each record would pass with nothing compared.
        EXPECT_GE(made, 4);  // the direct form was used
    }
    EXPECT_TRUE(errors.errors.empty());
}

// Writes 16 records: the samples 0 to 9 through the driver, then 0 to 5 again in records 11 to 16,
// whose number and date fields are afterwards overwritten in the closed file.
void fillTable(const std::string& path) {
    auto t = openExclusive(path);
    ASSERT_TRUE(t);
    // A number too large for its field is refused; the stars another program writes in its
    // place go into the file afterwards.
    struct Stars {
        int record;  // 0-based
        int offset, length;
    };
    std::vector<Stars> stars;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(t->append());
        for (int pos = 1; pos <= t->fCount(); ++pos) {
            const FieldInfo& f = *t->fieldInfo(pos);
            Value v = sample(f, i % 10);
            if (!v.isNil() && f.type != 'M') {
                // The formatter marks a number that does not fit with stars, which predicts the
                // answer of fieldPut: 1234567 in N 8,2 would need the ten characters of
                // 1234567.00.
                const bool fits = f.type != 'N' ||
                                  formatNumberField(v.asNumber(), f.length, f.decimals).find('*') ==
                                      std::string::npos;
                // Lives for one fieldPut only, so the error expected from a refused number stays
                // out of other checks.
                ErrorRecorder refused;
                EXPECT_EQ(t->fieldPut(pos, v), fits);
                if (!fits) stars.push_back({i, f.offset, f.length});
            }
        }
    }
    ASSERT_TRUE(t->commit());
    // The layout is copied while the table is open, because the byte edits below need it after the
    // close.
    const DbfStructure s = t->structure();
    const int header = t->header(), len = t->recordLength();
    EXPECT_TRUE(t->close());
    std::string bytes = slurp(path);
    // A field starts at header + record * length + offset. In FORMS.DBF a record has 40 bytes and
    // BETRAG has offset 23, so the stars for record 7 begin 7 * 40 + 23 = 303 bytes after the
    // header.
    for (const Stars& st : stars)
        bytes.replace(static_cast<size_t>(header) + static_cast<size_t>(st.record) * len +
                          static_cast<size_t>(st.offset),
                      static_cast<size_t>(st.length), std::string(st.length, '*'));
    for (int i = 0; i < 6; ++i) {
        const size_t rec = static_cast<size_t>(header) + static_cast<size_t>(10 + i) * len;
        // The first byte of a record is its deletion mark. Record 16 becomes a deleted one, and
        // its keys are compared like the others.
        bytes[rec] = i == 5 ? '*' : ' ';
        for (const FieldInfo& f : s.fields()) {
            std::string raw;
            if (f.type == 'N') raw = kRawNumbers[i % 8];
            if (f.type == 'N' && i == 4) raw = kRawNumbers[6 + i % 2];
            if (f.type == 'D') raw = kRawDates[i % 4];
            if (f.type == 'C' && i == 1) raw = "Ma\x81r \x8D";  // bytes CP1252 leaves undefined
            if (raw.empty()) continue;
            std::string field(static_cast<size_t>(f.length), ' ');
            // Raw text is cut to the field and set against its right edge: +5 in a field of ten
            // follows eight blanks, while 0000000042 in a field of eight keeps only its first
            // eight zeros.
            raw = raw.substr(0, field.size());
            field.replace(field.size() - raw.size(), raw.size(), raw);
            // The replacement is as long as the field, so the positions of all later fields and
            // records stay valid.
            bytes.replace(rec + static_cast<size_t>(f.offset), field.size(), field);
        }
    }
    spit(path, bytes);
}

TEST(DirectKey, EveryKeyOfTheDictionaryIsMadeAsTheCompilerMakesIt) {
    TempDir dir;
    const auto tables = dictionaryTables();
    // Guards against a dictionary that is read as nearly empty, which would let the loop pass
    // without testing much.
    ASSERT_GE(tables.size(), 20u);
    for (const TableSource& src : tables) {
        const std::string path = dir.file(src.name + ".DBF");
        ASSERT_TRUE(DbfTable::create(path, Value::array(core::Array(src.fields)))) << src.name;
        // A fatal failure inside fillTable or expectSameKeys leaves only that function; the loop
        // goes on with the next table.
        fillTable(path);
        expectSameKeys(path, src.keys);
    }
}

TEST(DirectKey, FormsBesideTheDictionaryAndThoseLeftToTheCompiler) {
    TempDir dir;
    const std::string path = dir.file("FORMS.DBF");
    ASSERT_TRUE(DbfTable::create(
        path, structureOf({row("NAME", "C", 12), row("NR", "N", 10), row("BETRAG", "N", 8, 2),
                           row("TAG", "D", 8), row("OK", "L", 1)})));
    fillTable(path);
    // Covers lower-case names, inner blanks, and STR widths narrower and wider than the field.
    // STR(BETRAG,5,2) has room up to 99.99, so the sample 99999 overflows it.
    expectSameKeys(path, {"NAME", "nr", "TAG", "BETRAG", "STR(NR,3)", "STR(NR, 12)",
                          "STR(BETRAG,8,2)", "STR(BETRAG,5,2)", "NAME+DTOS(TAG)",
                          "UPPER( name )+STR(NR,10)+DTOS(TAG)", "DTOS(TAG)+NAME"});
    auto t = openExclusive(path);
    // Sums, other decimals, other functions, aliases and logical keys go to the compiler.
    for (const char* expr : {"NR+NR", "STR(BETRAG,8)", "STR(NR)", "LOWER(NAME)", "T->NAME", "OK",
                             "NAME+", "UPPER(NR)", "STR(NR,10,2)", "NAME+NR"})
        EXPECT_FALSE(DirectKey::compile(expr, t->structure(), 'C', 20)) << expr;
    // The same expression is accepted above as a numeric key; asked for as a character key it must
    // be refused, because the type has to match.
    EXPECT_FALSE(DirectKey::compile("NR", t->structure(), 'C', 8));
}

}  // namespace
}  // namespace kb::rdd::test
