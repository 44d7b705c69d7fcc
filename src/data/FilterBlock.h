#pragma once
// The record filter of the list windows and table choice dialogs. The user's filter text is
// tested against every record of the table once; the result is kept as a bitmap over record
// numbers, and the object is then handed to the server as its filter, whose EVAL only looks the
// current record's bit up. The filter is a snapshot: records appended after it was built never
// pass, and changes made later keep the state they had at the scan.
//
// Filter text forms (the first that applies):
//   {expression}      an expression of the platform's expression language over the record
//                     (field names are the current record's values); it matches when it yields
//                     .T.; a run-time error while evaluating it counts as no match.
//   "a phrase" 'or'   the text between the quotes, blanks included, searched as it stands.
//   word +word -word  a word list: at least one plain or required word must occur, every
//                     required (+) word must occur, and no excluded (-) word may. A word
//                     enclosed in double quotes loses them.
//   word              anything else, searched as one text (a leading + or - belongs to it).
// Searching is a substring test on the record's texts in lower case; the words of a word list
// are put in lower case, the phrase and the single word are compared as given (callers pass
// them in lower case). An empty word is found nowhere, so two blanks in a row in a word list
// add nothing and an empty text finds no record.
//
// Which texts a record gives is chosen at creation: a field list (SETFIELDS); the server's
// fields and extra accesses (USEDBSERVER, ACCESSLIST); all fields of the table (the default);
// or, with none of these, the key of the controlling order. The fields AENDDATUM and AENDZEIT
// (when a record was last changed) are never searched in the all-fields forms.
//
// Bitmap layout: record n lies in byte (n - 1) / 8, from the high bit down: record 1 is mask
// 0x80 of byte 0, record 8 mask 0x01 of byte 0, record 9 mask 0x80 of byte 1. The bitmap has
// (record count / 8) + 1 bytes.
//
// The filter refers to its server without owning it (the server owns its filter object).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/dbserver/DbServer.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::data {

// __ASSTRING: the text that is searched for a value: a string unchanged, the empty date as "",
// another date in the runtime date format, anything else in the platform's general text form.
std::string asString(const core::Value& value);

// One word of a word list.
class SearchFilterWord {
  public:
    // From one piece of the text: a leading "+" makes it required, a leading "-" excluded (the
    // sign is dropped); then enclosing double quotes are removed; the word is kept in lower case.
    explicit SearchFilterWord(std::string_view piece);

    std::string cWord;
    bool lRequired = false;
    bool lMissing = false;
};

class FilterBlock : public core::Object {
    KB_OBJECT(FilterBlock)
  public:
    // Keeps the server and its record count, makes the cleared bitmap, takes the options
    // (allFields: a logical, else .T.; fieldList: an array for setFields; useDbServer: a
    // logical; accessList: a non-empty array) and, when text is a string, builds the filter
    // with orFilter. Without a text no record passes.
    explicit FilterBlock(dbserver::DbServer& server, const core::Value& text = {},
                         const core::Value& allFields = {}, const core::Value& fieldList = {},
                         const core::Value& useDbServer = {}, const core::Value& accessList = {});
    // By name: server (an object that is a DbServer), text, allFields, fieldList, useDbServer,
    // accessList. Another first argument gives a filter without a server, which passes all.
    explicit FilterBlock(core::Args args);

    // EVAL: does the server's current record pass? Always after cleanup().
    bool eval() const;
    // ORFILTER: scans records 1 to the smaller of the server's record count now and at
    // creation (deleted ones skipped while they are hidden), sets the bit of each match, shows
    // a wait box when a window is active, and ends on the first record. The found count
    // becomes the number of matches of this pass.
    void orFilter(std::string_view text);
    // ANDFILTER: of the records whose bit is set, clears those that do not match the text.
    void andFilter(std::string_view text);
    // SETFIELDS: an array of field positions or names; anything else is ignored.
    void setFields(const core::Value& fields);
    // ACCESSLIST (assign): names of accesses of the server whose values are searched after its
    // fields; a non-empty array also switches useDbServer on.
    void setAccessList(const core::Value& accesses);
    bool useDbServer() const { return useDbServer_; }
    void setUseDbServer(bool on) { useDbServer_ = on; }
    // RECCOUNT: the records found.
    int recCount() const { return foundCount_; }

    bool isBit(int64_t recNo) const;
    void setBit(int64_t recNo);
    void delBit(int64_t recNo);
    // __GETBIT: the byte of a record and its mask; null when the record lies outside the
    // bitmap.
    uint8_t* getBit(int64_t recNo, uint8_t& mask);
    const uint8_t* getBit(int64_t recNo, uint8_t& mask) const;

    // CLEANUP: drops the bitmap, the server and the word list; from then on every record passes.
    void cleanup();

    // __SETEXPRESSION: parses a filter text.
    void setExpression(std::string_view text);
    // __EVAL: does the current record of the selected work area match the parsed text?
    bool evalRecord();

    // State, for the callers' diagnostics and for tests.
    dbserver::DbServer* server() const;
    const std::vector<uint8_t>& bitmap() const { return bitmap_; }
    int bitmapSize() const { return static_cast<int>(bitmap_.size()); }
    int recordCount() const { return recordCount_; }
    bool allFields() const { return allFields_; }
    bool hasFieldList() const { return fieldListSet_; }
    bool hasAccessList() const { return accessListSet_; }
    const std::string& searchText() const { return searchText_; }
    bool isWordList() const { return wordList_; }
    bool isExpression() const { return expression_; }
    const std::vector<SearchFilterWord>& words() const { return words_; }
    int wordCount() const { return static_cast<int>(words_.size()); }

  private:
    void init(dbserver::DbServer* server, const core::Value& text, const core::Value& allFields,
              const core::Value& fieldList, const core::Value& useDbServer,
              const core::Value& accessList);
    // Where each text of a record comes from, resolved once before a walk: the field names
    // of the list become positions, so that no record looks a name up.
    struct TextSource {
        enum class Kind { Empty, AreaField, TableField, ServerField, ServerName, Key };
        Kind kind = Kind::Empty;
        int pos = 0;                        // AreaField, TableField, ServerField
        rdd::DbfTable* table = nullptr;     // TableField: the server's table
        const core::Value* name = nullptr;  // ServerName: a name the table does not know
    };
    void resolveSources();
    // The texts of the current record, in lower case, into texts_ (after resolveSources).
    void collectTexts();
    bool evalResolved();
    // Moves the server onto each record 1..n that wanted(recNo) lets through and calls
    // take(recNo) there; the records a driver passes over (deleted ones while hidden) only
    // when hiddenToo. The clients hear nothing on the way.
    template <typename Wanted, typename Take>
    void walkRecords(dbserver::DbServer& s, uint32_t n, bool hiddenToo, Wanted wanted, Take take);
    bool matchTexts() const;
    bool evalExpression();

    // The server: serverRef_ watches one that is held by a shared pointer, so that a server
    // that is gone is never reached.
    dbserver::DbServer* server_ = nullptr;
    std::weak_ptr<core::Object> serverRef_;
    bool serverShared_ = false;

    std::string searchText_;
    std::vector<uint8_t> bitmap_;
    int foundCount_ = 0;
    int recordCount_ = 0;
    bool allFields_ = true;
    core::Array fieldList_;
    bool fieldListSet_ = false;
    std::vector<SearchFilterWord> words_;
    bool wordList_ = false;
    bool expression_ = false;
    macro::MacroBlockPtr compiled_;
    bool useDbServer_ = false;
    std::vector<core::Symbol> accessList_;
    bool accessListSet_ = false;

    std::vector<TextSource> sources_;
    std::vector<std::string> texts_;  // reused from record to record, with their buffers
};

}  // namespace kb::data
