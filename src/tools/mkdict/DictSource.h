#pragma once
// The reviewable source of the data dictionary: one text file per application table (see
// resources/dictionary/README.md for the format) read into the structures below, with every
// fault reported by file and line.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/rdd/DbfStructure.h"

namespace kb::tools::mkdict {

struct Diagnostic {
    std::string file;  // the source file's name without folder
    int line = 0;      // 1-based; 0 when the fault belongs to no line (an unreadable file)
    std::string message;
    // "POS.txt:12: message"
    std::string text() const;
};

// One field: a row of "TABLES.DBF".
struct FieldDef {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    std::string caption;    // XCAPTION, German
    std::string captionI;   // XCAPTIONI, Italian; empty falls back to the German one
    std::string descript;   // XDESCRIPT
    std::string descriptI;  // XDESCRIPTI
    std::string helpContext;
    std::string fieldSpec;
    std::string picture;
    std::string valid;
    std::string validDiag;
    std::string lookup;
    std::string lookOrder;
    std::string lookExpr;
    std::string note;  // for the reviewer only; not written
    int line = 0;
};

// One index tag: a row of "INDEXT.DBF".
struct TagDef {
    std::string name;
    std::string key;
    std::string condition;  // FOR; empty for none
    bool descending = false;
    bool hidden = false;
    std::string descript;   // German
    std::string descriptI;  // Italian
    int line = 0;           // of the tag line
    int keyLine = 0;        // of the key line
    int forLine = 0;        // of the FOR line
};

struct TableDef {
    std::string name;     // upper case, the DBF file name without extension
    int captionId = 0;    // string id of the table's caption
    std::string caption;  // the caption's German text
    std::string note;
    std::string file;              // source file name
    std::vector<FieldDef> fields;  // in DBF order
    std::vector<TagDef> tags;      // in build order

    const FieldDef* field(std::string_view name) const;
    const TagDef* tag(std::string_view name) const;
    // {name, type, length, decimals} rows, as DbfTable::create takes them.
    core::Value structureArray() const;
    rdd::DbfStructure structure() const;
};

struct Dictionary {
    std::vector<TableDef> tables;  // sorted by name
    const TableDef* table(std::string_view name) const;
};

struct ParseResult {
    Dictionary dictionary;
    std::vector<Diagnostic> diagnostics;
    bool ok() const { return diagnostics.empty(); }
};

// Reads every "*.txt" of the folder (in name order). A missing or unreadable folder is one
// diagnostic.
ParseResult parseSourceFolder(const std::string& folder);

// Parses the text of one source file named fileName ("POS.txt") and adds its table to
// `into` unless it has faults; faults go to `diagnostics`.
void parseSourceText(std::string_view text, const std::string& fileName, Dictionary& into,
                     std::vector<Diagnostic>& diagnostics);

// The CDX limit of a key's length in bytes.
constexpr int kMaxKeyBytes = 240;

}  // namespace kb::tools::mkdict
