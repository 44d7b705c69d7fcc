/*
 * Reads the dictionary's text sources, one table per file, into table, field and tag definitions
 * and collects every fault found as a diagnostic with file and line. A folder is read file by file
 * in name order; each file gets its own Parser, which walks the lines and attaches attributes to
 * the table, field or tag opened last. Tags are checked only after the last line, because their
 * expressions are compiled and evaluated against a blank record of the complete field list. A
 * table enters the dictionary only when its file added no diagnostic, while the diagnostics of all
 * files share one list.
 */
#include "tools/mkdict/DictSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"
#include "platform/macro/EvalContext.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/os/FileOps.h"
#include "tools/mkdict/DictSchema.h"

namespace kb::tools::mkdict {

namespace fs = std::filesystem;
using core::Value;

std::string Diagnostic::text() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

// The search ignores case and returns null when nothing matches. The pointer leads into the
// vector, so it is lost when a field is added.
const FieldDef* TableDef::field(std::string_view name) const {
    for (const auto& f : fields)
        if (core::iequals(f.name, name)) return &f;
    return nullptr;
}

const TagDef* TableDef::tag(std::string_view name) const {
    for (const auto& t : tags)
        if (core::iequals(t.name, name)) return &t;
    return nullptr;
}

// One row per field in declaration order: {name, type as a one-letter string, length, decimals}.
core::Value TableDef::structureArray() const {
    core::Array rows;
    for (const auto& f : fields)
        rows.push_back(Value::array(
            {Value(f.name), Value(std::string(1, f.type)), Value(f.length), Value(f.decimals)}));
    return Value::array(std::move(rows));
}

// Copies only the four physical properties; captions, validation and lookup texts have no place in
// a DBF header.
rdd::DbfStructure TableDef::structure() const {
    std::vector<rdd::FieldInfo> infos;
    for (const auto& f : fields) {
        rdd::FieldInfo fi;
        fi.name = f.name;
        fi.type = f.type;
        fi.length = f.length;
        fi.decimals = f.decimals;
        infos.push_back(fi);
    }
    return rdd::DbfStructure(std::move(infos));
}

// The pointer is good only until the dictionary's tables are added to or sorted, and
// parseSourceText does both.
const TableDef* Dictionary::table(std::string_view name) const {
    for (const auto& t : tables)
        if (core::iequals(t.name, name)) return &t;
    return nullptr;
}

namespace {

// Compares with explicit ASCII ranges, so the result does not depend on the locale and umlauts are
// refused. The length is not tested here; the callers limit names to 10 characters themselves.
bool validName(std::string_view n) {
    if (n.empty()) return false;
    auto c0 = static_cast<unsigned char>(n[0]);
    if (!((c0 >= 'A' && c0 <= 'Z') || c0 == '_')) return false;
    for (char ch : n) {
        auto c = static_cast<unsigned char>(ch);
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "12" passes, "12x" and "1.5" fail, and so does a number too
    // large for an int. "-1" passes, so callers check the range.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The text has only characters that the tables' code page holds.
bool fitsCp1252(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        // utf8Decode moves i past the character it has read, which is what brings the loop to its
        // end.
        char32_t c = core::utf8Decode(utf8, i);
        if (c >= 0x80 && core::unicodeToCp1252(c) < 0) return false;
    }
    return true;
}

// The expression's text outside string literals is in upper case: the table check compares
// the key stored in the index with the upper-cased dictionary text.
bool upperOutsideLiterals(std::string_view s) {
    // Holds the delimiter that opened the current literal, or 0 outside one. Only the same
    // character closes it, so the apostrophe in "it's" does not end the text.
    char quote = 0;
    for (char c : s) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c >= 'a' && c <= 'z') {
            return false;
        }
    }
    return true;
}

// A record of the table with every field blank: the values a key is built from when its
// length is checked.
class BlankRecordContext : public macro::EvalContext {
  public:
    // Fills the three vectors in step, one entry per field, so a field's index serves as its
    // handle in the methods below.
    explicit BlankRecordContext(const TableDef& table) {
        for (const auto& f : table.fields) {
            names_.push_back(core::Symbol(f.name));
            types_.push_back(f.type);
            switch (f.type) {
                case 'C':
                    // Blanks in the full field width give a key its real length: a C field of 30
                    // plus STR(...,2) evaluates to 32 characters.
                    values_.push_back(Value(std::string(f.length, ' ')));
                    break;
                case 'N':
                    values_.push_back(Value::number(0, f.length, f.decimals));
                    break;
                case 'D':
                    values_.push_back(Value(core::Date()));
                    break;
                case 'L':
                    values_.push_back(Value(false));
                    break;
                default:
                    // Among the accepted types only M gets here; its empty text adds nothing to
                    // the length of a key.
                    values_.push_back(Value(std::string()));
                    break;
            }
        }
    }
    int fieldHandle(const core::Symbol& alias, const core::Symbol& name) override {
        // A name qualified with an alias is not found, even when the table has a field of that
        // name: an expression may use its own table's fields only.
        if (!alias.empty()) return kNoField;
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<int>(i);
        return kNoField;
    }
    Value fieldValue(int handle) override {
        return handle >= 0 && static_cast<size_t>(handle) < values_.size() ? values_[handle]
                                                                           : Value();
    }
    bool fieldText(int handle, std::string_view& text) override {
        if (handle < 0 || static_cast<size_t>(handle) >= values_.size() ||
            !values_[handle].isString())
            return false;
        text = values_[handle].asString();
        return true;
    }
    char fieldType(int handle) override {
        return handle >= 0 && static_cast<size_t>(handle) < types_.size() ? types_[handle] : 0;
    }

  private:
    std::vector<core::Symbol> names_;
    std::vector<char> types_;
    std::vector<Value> values_;
};

// Compiles and evaluates an expression on a blank record; the first error raised becomes the
// message. False with `problem` set when it fails.
bool tryExpression(const std::string& text, const TableDef& table, Value& result,
                   std::string& problem) {
    // The handler has to be in place before compiling, since it gathers the errors of both
    // compilation and evaluation instead of letting them reach an outer handler.
    std::vector<core::Error> errors;
    core::ErrorHandlerScope scope([&errors](core::Error& e) {
        errors.push_back(e);
        return Value(false);
    });
    BlankRecordContext context(table);
    // Reads the first error, because later ones may merely follow from it. It may be called only
    // when the list is not empty.
    auto describe = [&errors]() {
        const core::Error& e = errors.front();
        if (e.genCode == core::kGenNoVar) return "names a field the table lacks: " + e.operation;
        if (e.genCode == core::kGenNoAlias) return "names another table: " + e.operation;
        return e.description.empty() ? core::genCodeText(e.genCode) : e.description;
    };
    macro::MacroBlockPtr block = macro::compile(text, &context);
    // A missing block without a recorded error is a failure too; it is reported as "no code",
    // since describe would have nothing to read.
    if (!block || !errors.empty()) {
        problem = "does not compile: " + (errors.empty() ? std::string("no code") : describe());
        return false;
    }
    // Text that compiles to a block expecting parameters cannot serve as a key or condition,
    // because nothing would supply them.
    if (block->paramCount() != 0) {
        problem = "is a code block, not an expression";
        return false;
    }
    // The result is assigned before the errors are looked at, so a caller may use it only when the
    // function returns true.
    result = block->eval({});
    if (!errors.empty()) {
        problem = describe();
        return false;
    }
    return true;
}

// State for reading a single file. run() drives the other methods, and since it moves the finished
// table out at the end, a Parser serves for one run only.
struct Parser {
    std::string file;
    // The caller's list, which may already hold messages from earlier files.
    std::vector<Diagnostic>& diags;
    TableDef table;
    bool haveTable = false;
    // Set by every field line, even a faulty one, so that a file whose only field was rejected is
    // not also reported as having no fields.
    bool sawField = false;
    // The length of the shared list when this file began; any growth means that this file has a
    // fault.
    int errorsBefore = 0;

    void error(int line, std::string message) { diags.push_back({file, line, std::move(message)}); }

    // A text attribute: its width in the dictionary column and its characters.
    void text(int line, std::string& into, std::string_view value, const DictTableSchema& schema,
              const char* column) {
        // The value is stored even if it then proves faulty. That does no harm, because the
        // diagnostic keeps the whole table out of the dictionary.
        into = std::string(value);
        if (!fitsCp1252(into)) {
            error(line, std::string(column) + " has characters outside code page 1252");
            return;
        }
        // Width 0 means that no limit is applied. The length is counted in characters, not UTF-8
        // bytes, so "ä" counts as one, just as it takes one byte in code page 1252.
        int width = columnWidth(schema, column);
        if (width > 0 && core::utf8Length(into) > static_cast<size_t>(width))
            error(line,
                  std::string(column) + " is longer than " + std::to_string(width) + " characters");
    }

    bool flag(int line, std::string_view value, bool& into) {
        std::string v = core::asciiUpper(value);
        // The comma operator assigns the flag and then returns true for "understood"; the return
        // value is not the flag itself. An empty value is read as no.
        if (v == "YES" || v == "TRUE" || v == ".T.") return into = true, true;
        if (v == "NO" || v == "FALSE" || v == ".F." || v.empty()) return into = false, true;
        error(line, "'" + std::string(value) + "' is not yes or no");
        return false;
    }

    // Adds the field only as the very last step. Every earlier return leaves table.fields
    // unchanged, and run() recognises a rejected line by that.
    void fieldLine(int line, std::string_view rest) {
        std::istringstream in{std::string(rest)};
        std::string name, type, len, dec, extra;
        in >> name >> type >> len >> dec >> extra;
        // A fifth word lands in extra and is refused, as is a line that stops before the length.
        if (!extra.empty() || len.empty()) {
            error(line, "a field line reads: field NAME TYPE LENGTH [DECIMALS]");
            return;
        }
        FieldDef f;
        f.line = line;
        f.name = name;
        if (name.size() > 10) {
            error(line, "field name " + name + " is longer than 10 characters");
            return;
        }
        if (!validName(name)) {
            error(line,
                  "field name " + name +
                      " is not upper-case letters, digits and '_' beginning with a letter or '_'");
            return;
        }
        if (table.field(name)) {
            error(line, "duplicate field " + name + " (first at line " +
                            std::to_string(table.field(name)->line) + ")");
            return;
        }
        if (type.size() != 1 || std::string_view("CNDLM").find(type[0]) == std::string_view::npos) {
            error(line,
                  "unknown field type '" + type + "' of field " + name + " (C, N, D, L or M)");
            return;
        }
        f.type = type[0];
        // Decimals are parsed only when given; otherwise the default of FieldDef stays.
        if (!parseInt(len, f.length) || (!dec.empty() && !parseInt(dec, f.decimals))) {
            error(line, "length and decimals of field " + name + " must be whole numbers");
            return;
        }
        // Collects the reason instead of reporting it at once, so that the message below can quote
        // the whole definition for every type.
        std::string bad;
        switch (f.type) {
            case 'C':
                if (f.length < 1 || f.length > 254) bad = "a C field has length 1 to 254";
                break;
            case 'N':
                // Decimals need room for the point and at least one digit before it: N 5 2 passes
                // because 2 is less than 4, N 3 2 fails because 2 is not less than 2. Without
                // decimals a length of 1 is enough.
                if (f.length < 1 || f.length > 20)
                    bad = "an N field has length 1 to 20";
                else if (f.decimals < 0 || (f.decimals > 0 && f.decimals >= f.length - 1))
                    bad = "an N field has fewer decimals than its length minus 1";
                break;
            case 'D':
                if (f.length != 8) bad = "a D field has length 8";
                break;
            case 'L':
                if (f.length != 1) bad = "an L field has length 1";
                break;
            case 'M':
                if (f.length != 10) bad = "an M field has length 10";
                break;
        }
        // Runs only when the type's own check passed, so a field gets one message at most.
        if (bad.empty() && f.type != 'N' && f.decimals != 0) bad = "only an N field has decimals";
        if (!bad.empty()) {
            error(line, "field " + name + " " + type + " " + len + (dec.empty() ? "" : " " + dec) +
                            ": " + bad);
            return;
        }
        table.fields.push_back(std::move(f));
    }

    // Like fieldLine, it adds to the table only when everything is in order. The name arrives
    // trimmed, so a blank found in it means a second word.
    void tagLine(int line, std::string_view rest) {
        std::string name(rest);
        if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
            error(line, "a tag line reads: tag NAME");
            return;
        }
        if (name.size() > 10) {
            error(line, "tag name " + name + " is longer than 10 characters");
            return;
        }
        if (!validName(name)) {
            error(line,
                  "tag name " + name +
                      " is not upper-case letters, digits and '_' beginning with a letter or '_'");
            return;
        }
        if (const TagDef* t = table.tag(name)) {
            error(line,
                  "duplicate tag " + name + " (first at line " + std::to_string(t->line) + ")");
            return;
        }
        // The key and condition with their line numbers are filled in by the attribute lines that
        // follow.
        TagDef t;
        t.name = name;
        t.line = line;
        table.tags.push_back(std::move(t));
    }

    // What the current attribute line belongs to.
    enum class Owner { Table, Field, Tag, Skipped } owner = Owner::Table;

    // Stores one attribute in whatever the last table, field or tag line opened. Fields and tags
    // are reached through back(), which relies on run() setting owner to Field or Tag only right
    // after one was added.
    void attribute(int line, const std::string& key, std::string_view value) {
        if (owner == Owner::Skipped) return;  // the faulty field or tag was reported already
        const auto& ts = tablesSchema();
        const auto& is = indexTagSchema();
        if (owner == Owner::Table) {
            if (key == "caption") {
                // The first word is the text number and the rest the caption: "caption 120 Some
                // text" gives 120 and "Some text". The number must be positive; the text may be
                // missing.
                size_t sp = value.find_first_of(" \t");
                std::string_view id = value.substr(0, sp);
                if (!parseInt(id, table.captionId) || table.captionId <= 0) {
                    error(line, "a table caption reads: caption STRING-ID TEXT");
                    return;
                }
                table.caption = sp == std::string_view::npos
                                    ? std::string()
                                    : core::trimBlanksAndTabs(value.substr(sp));
            } else if (key == "note") {
                table.note = std::string(value);
            } else {
                error(line, "'" + key + "' before the first field or tag");
            }
            return;
        }
        if (owner == Owner::Field) {
            FieldDef& f = table.fields.back();
            if (key == "caption")
                text(line, f.caption, value, ts, "XCAPTION");
            else if (key == "captioni")
                text(line, f.captionI, value, ts, "XCAPTIONI");
            else if (key == "descript")
                text(line, f.descript, value, ts, "XDESCRIPT");
            else if (key == "descripti")
                text(line, f.descriptI, value, ts, "XDESCRIPTI");
            else if (key == "helpcontx")
                text(line, f.helpContext, value, ts, "XHELPCONTX");
            else if (key == "fieldspec")
                text(line, f.fieldSpec, value, ts, "XFIELDSPEC");
            else if (key == "picture")
                text(line, f.picture, value, ts, "XPICTURE");
            else if (key == "valid")
                text(line, f.valid, value, ts, "XVALID");
            else if (key == "validdiag")
                text(line, f.validDiag, value, ts, "XVALIDDIAG");
            else if (key == "lookup")
                text(line, f.lookup, value, ts, "XLOOKUP");
            else if (key == "lookorder")
                text(line, f.lookOrder, value, ts, "XLOOKORDER");
            else if (key == "lookexpr")
                text(line, f.lookExpr, value, ts, "XLOOKEXPR");
            else if (key == "note")
                f.note = std::string(value);
            else
                error(line, "unknown field attribute '" + key + "'");
            return;
        }
        TagDef& t = table.tags.back();
        if (key == "key") {
            // Remembered so that checkTag, which runs after the whole file has been read, can
            // still point at the line of the expression.
            t.keyLine = line;
            text(line, t.key, value, is, "XEXPR");
        } else if (key == "for") {
            t.forLine = line;
            text(line, t.condition, value, is, "XCOND");
        } else if (key == "descending")
            flag(line, value, t.descending);
        else if (key == "hidden")
            flag(line, value, t.hidden);
        else if (key == "descript")
            text(line, t.descript, value, is, "XDESCRIPT");
        else if (key == "descripti")
            text(line, t.descriptI, value, is, "XDESCRIPTI");
        else
            error(line, "unknown tag attribute '" + key + "'");
    }

    // Must run after all lines are read: a tag may stand before the fields its key uses, and the
    // blank record is made from the complete list.
    void checkTag(const TagDef& t) {
        // Without a key there is no expression to try, so the message names the tag line and the
        // other checks are left out.
        if (t.key.empty()) {
            error(t.line, "tag " + t.name + " has no key expression");
            return;
        }
        const int kl = t.keyLine, fl = t.forLine;
        if (!upperOutsideLiterals(t.key))
            error(kl, "key expression of tag " + t.name + " is not written in upper case");
        if (!upperOutsideLiterals(t.condition))
            error(fl, "FOR condition of tag " + t.name + " is not written in upper case");
        Value key;
        std::string problem;
        if (!tryExpression(t.key, table, key, problem)) {
            error(kl, "key expression of tag " + t.name + " " + problem);
        } else if (key.isString()) {
            // Measured in code page 1252, the form the tables use; in UTF-8 an umlaut would count
            // as two bytes.
            size_t bytes = core::utf8ToCp1252(key.asString()).size();
            if (bytes > static_cast<size_t>(kMaxKeyBytes))
                error(kl, "key of tag " + t.name + " is " + std::to_string(bytes) +
                              " bytes long, more than the " + std::to_string(kMaxKeyBytes) +
                              " an index key holds");
            else if (bytes == 0)
                error(kl, "key of tag " + t.name + " is empty");
        } else if (!key.isNumber() && !key.isDate() && !key.isLogical()) {
            error(kl,
                  "key expression of tag " + t.name + " yields no text, number, date or logical");
        }
        // An empty condition means the tag has none. Otherwise it must evaluate to a logical on
        // the blank record.
        if (!t.condition.empty()) {
            Value cond;
            if (!tryExpression(t.condition, table, cond, problem))
                error(fl, "FOR condition of tag " + t.name + " " + problem);
            else if (!cond.isLogical())
                error(fl, "FOR condition of tag " + t.name + " yields no logical");
        }
    }

    // Works in two stages: first the lines, then the checks that need the whole table. Most faults
    // do not stop the reading, so one run reports as many as possible.
    void run(std::string_view text, Dictionary& into) {
        errorsBefore = static_cast<int>(diags.size());
        int lineNo = 0;
        int tableLine = 0;
        for (std::string_view raw : core::splitLines(text)) {
            ++lineNo;
            // Kept in a named string because line is only a view into it and is used to the end of
            // the loop body.
            const std::string lineText = core::trimBlanksAndTabs(raw);
            std::string_view line = lineText;
            // A '#' starts a comment only at the beginning of a line; further on it belongs to the
            // value.
            if (line.empty() || line[0] == '#') continue;
            size_t sp = line.find_first_of(" \t");
            std::string key =
                sp == std::string_view::npos ? std::string(line) : std::string(line.substr(0, sp));
            // Keywords are accepted in any case. The cast to unsigned char is needed because
            // tolower is undefined for negative character values.
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string valueText = sp == std::string_view::npos
                                              ? std::string()
                                              : core::trimBlanksAndTabs(line.substr(sp));
            std::string_view value = valueText;
            if (key == "table") {
                if (haveTable) {
                    error(lineNo, "a second table line (one table per file)");
                    continue;
                }
                // The comparison uses the upper-cased file stem, so abc.txt must hold "table ABC".
                std::string stem = fs::path(file).stem().string();
                std::string name(value);
                if (name.size() > 10 || !validName(name)) {
                    error(lineNo, "table name '" + name +
                                      "' is not an upper-case name of at most 10 characters");
                } else if (name != core::asciiUpper(stem)) {
                    error(lineNo, "table " + name + " does not match the file name " + file);
                }
                // The name is taken over even after a complaint, so the rest of the file is still
                // checked rather than rejected for lack of a table line.
                table.name = name;
                table.file = file;
                haveTable = true;
                tableLine = lineNo;
                owner = Owner::Table;
                continue;
            }
            if (!haveTable) {
                error(lineNo, "the file must begin with: table NAME");
                // Stops here, since without a table each further line would only repeat the same
                // message.
                return;
            }
            if (key == "field") {
                sawField = true;
                // The count before the call shows whether the line was accepted. If not, owner
                // becomes Skipped and the attributes below it are passed over without further
                // messages.
                size_t before = table.fields.size();
                fieldLine(lineNo, value);
                owner = table.fields.size() > before ? Owner::Field : Owner::Skipped;
            } else if (key == "tag") {
                size_t before = table.tags.size();
                tagLine(lineNo, value);
                owner = table.tags.size() > before ? Owner::Tag : Owner::Skipped;
            } else {
                attribute(lineNo, key, value);
            }
        }
        if (!haveTable) {
            error(0, "no table line");
            return;
        }
        // validate() returns an empty text when the structure is good. Its complaint is suppressed
        // when no field was accepted, because the faulty field lines were reported already.
        if (!sawField)
            error(tableLine, "table " + table.name + " has no fields");
        else if (std::string why = table.structure().validate();
                 !why.empty() && !table.fields.empty())
            error(tableLine, "table " + table.name + ": " + why);
        // The dictionary's tag number column XNR has two digits.
        if (table.tags.size() > 99)
            error(tableLine, "table " + table.name + " has more than 99 tags");
        // Finds a table of the same name that came from an earlier file.
        if (into.table(table.name)) error(tableLine, "table " + table.name + " is defined twice");
        for (const auto& t : table.tags) checkTag(t);
        // All or nothing: a single diagnostic from this file keeps its table out. The table is
        // moved, so it must not be used after this line.
        if (static_cast<int>(diags.size()) == errorsBefore) into.tables.push_back(std::move(table));
    }
};

}  // namespace

// Adds to the dictionary and list it is given, so it can be called for one file after another.
void parseSourceText(std::string_view text, const std::string& fileName, Dictionary& into,
                     std::vector<Diagnostic>& diagnostics) {
    Parser p{fileName, diagnostics, {}};
    p.run(text, into);
    // Sorted again after each file, so the tables are in name order whatever the order of the
    // calls.
    std::sort(into.tables.begin(), into.tables.end(),
              [](const TableDef& a, const TableDef& b) { return a.name < b.name; });
}

// Returns whatever could be read together with all diagnostics; a caller must look at those before
// relying on the dictionary being complete.
ParseResult parseSourceFolder(const std::string& folder) {
    ParseResult result;
    std::error_code ec;
    std::vector<fs::path> files;
    // Subfolders are not entered, and the extension is compared exactly, so a file ending in .TXT
    // is passed over.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
    // Tested before the empty list, so that an unreadable folder is not reported as one without
    // sources.
    if (ec) {
        result.diagnostics.push_back({folder, 0, "cannot read the source folder: " + ec.message()});
        return result;
    }
    if (files.empty()) {
        result.diagnostics.push_back({folder, 0, "the source folder holds no .txt file"});
        return result;
    }
    // A directory is listed in no particular order; sorting keeps the sequence of messages the
    // same from run to run, and also which of two files counts as the second definition.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::string text;
        if (!os::readWholeFile(path.string(), text)) {
            result.diagnostics.push_back({path.filename().string(), 0, "cannot read the file"});
            // One unreadable file does not end the run; the others are still parsed and reported.
            continue;
        }
        parseSourceText(text, path.filename().string(), result.dictionary, result.diagnostics);
    }
    return result;
}

}  // namespace kb::tools::mkdict
