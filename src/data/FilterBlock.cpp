#include "data/FilterBlock.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "data/GeneralDbServer.h"
#include "platform/core/AsciiBytes.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Value;

// By name ORFILTER and ANDFILTER do nothing without a text (a scan for no text would still
// walk the table); ACCESSLIST answers its argument; USEDBSERVER assigns a logical and reads.
KB_DEFINE_CLASS(FilterBlock, core::Object, KB_METHOD(FilterBlock, eval),
                KB_METHOD_FN(FilterBlock, "ORFILTER",
                             [](FilterBlock& f, const Value& text) {
                                 if (text.isString()) f.orFilter(text.asString());
                             }),
                KB_METHOD_FN(FilterBlock, "ANDFILTER",
                             [](FilterBlock& f, const Value& text) {
                                 if (text.isString()) f.andFilter(text.asString());
                             }),
                KB_METHOD(FilterBlock, setFields),
                KB_METHOD_FN(FilterBlock, "ACCESSLIST",
                             [](FilterBlock& f, const Value& accesses) {
                                 f.setAccessList(accesses);
                                 return accesses;
                             }),
                KB_METHOD_FN(FilterBlock, "USEDBSERVER",
                             [](FilterBlock& f, const Value& on) {
                                 if (on.isLogical()) f.setUseDbServer(on.asLogical());
                                 return f.useDbServer();
                             }),
                KB_METHOD(FilterBlock, recCount), KB_METHOD(FilterBlock, isBit),
                KB_METHOD(FilterBlock, setBit), KB_METHOD(FilterBlock, delBit),
                KB_METHOD(FilterBlock, cleanup))

namespace {

// The fields that tell when a record was last changed: every record of a table differs in
// them, so a search over all fields leaves them out.
bool isChangeStamp(std::string_view fieldName) {
    return fieldName == "AENDDATUM" || fieldName == "AENDZEIT";
}

// An empty word is found nowhere: otherwise two blanks in a row would let every record pass.
bool contains(const std::string& text, const std::string& word) {
    return !word.empty() && text.find(word) != std::string::npos;
}

// Lower case in place; plain ASCII (most field texts) without the code-page mapping.
void toLower(std::string& text) {
    if (core::isAscii(text))
        core::lowerAscii(text.data(), text.size());
    else
        text = core::lowerAnsi(text);
}

// Closes the wait box however the scan ends.
struct WaitBoxGuard {
    std::unique_ptr<core::WaitBox> box;
    ~WaitBoxGuard() {
        if (box) box->close();
    }
};

}  // namespace

namespace {

// The text of a value as asString gives it, into a buffer that keeps its capacity.
void assignText(const Value& value, std::string& out) {
    if (value.isString()) {
        out.assign(value.asString());
        return;
    }
    if (value.isNumber()) {
        // A whole number (every number field without decimals) is written as its digits, as
        // the general text form writes it, without going through the formatted print.
        const core::Number& n = value.asNumberWithHints();
        if (n.decimals <= 0 && std::trunc(n.value) == n.value && std::fabs(n.value) < 1e15) {
            char buf[24];
            const auto end =
                std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(n.value)).ptr;
            out.assign(buf, end);
            return;
        }
    }
    if (value.isDate()) {
        if (value.asDate().empty())
            out.clear();
        else
            out = value.asDate().toText();
        return;
    }
    out = value.toText();
}

// The digits of a number field that holds a whole number as its shortest text (blanks, an
// optional minus and no leading zero), which is just how the number is written back: the
// offset of its first character, or npos for any other form.
size_t plainWholeNumber(std::string_view raw) {
    size_t start = raw.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string_view::npos;
    size_t digits = start + (raw[start] == '-' ? 1 : 0);
    if (digits >= raw.size() || raw[digits] < '1' || raw[digits] > '9' || raw.size() - digits > 15)
        return raw.size() - start == 1 && raw[start] == '0' ? start : std::string_view::npos;
    for (size_t i = digits; i < raw.size(); ++i)
        if (raw[i] < '0' || raw[i] > '9') return std::string_view::npos;
    return start;
}

// A field of a table as text in lower case, as toLower(asString(fieldGet)) gives it, straight
// from the record buffer for a character field (through the file's code page only when it
// holds other than ASCII) and for a whole number in its shortest form.
void readFieldLower(rdd::DbfTable& table, int pos, std::string& out) {
    const rdd::FieldInfo* f = table.fieldInfo(pos);
    if (f && f->type == 'C' && table.fieldGetRaw(pos, out)) {
        if (core::isAscii(out))
            core::lowerAscii(out.data(), out.size());
        else
            out = core::lowerAnsi(core::cp1252ToUtf8(out));
        return;
    }
    if (f && (f->type == 'N' || f->type == 'F') && f->decimals == 0 &&
        table.fieldGetRaw(pos, out)) {
        if (const size_t start = plainWholeNumber(out); start != std::string::npos) {
            out.erase(0, start);  // digits and a minus have no case
            return;
        }
    }
    assignText(table.fieldGet(pos), out);
    toLower(out);
}

}  // namespace

std::string asString(const Value& value) {
    std::string text;
    assignText(value, text);
    return text;
}

SearchFilterWord::SearchFilterWord(std::string_view piece) {
    std::string_view word = piece;
    if (!word.empty() && word.front() == '+') {
        lRequired = true;
        word.remove_prefix(1);
    } else if (!word.empty() && word.front() == '-') {
        lMissing = true;
        word.remove_prefix(1);
    }
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    cWord = core::lowerAnsi(word);
}

// --- creation

FilterBlock::FilterBlock(dbserver::DbServer& server, const Value& text, const Value& allFields,
                         const Value& fieldList, const Value& useDbServer,
                         const Value& accessList) {
    serverRef_ = server.weak_from_this();
    serverShared_ = !serverRef_.expired();
    init(&server, text, allFields, fieldList, useDbServer, accessList);
}

FilterBlock::FilterBlock(core::Args args) {
    const Value& first = core::argAt(args, 0);
    dbserver::DbServer* server = nullptr;
    if (first.isObject()) {
        if (auto s = std::dynamic_pointer_cast<dbserver::DbServer>(first.asObject())) {
            server = s.get();
            serverRef_ = s;
            serverShared_ = true;
        }
    }
    init(server, core::argAt(args, 1), core::argAt(args, 2), core::argAt(args, 3),
         core::argAt(args, 4), core::argAt(args, 5));
}

void FilterBlock::init(dbserver::DbServer* server, const Value& text, const Value& allFields,
                       const Value& fieldList, const Value& useDbServer, const Value& accessList) {
    server_ = server;
    recordCount_ = server ? static_cast<int>(server->recCount()) : 0;
    bitmap_.assign(static_cast<size_t>(recordCount_ / 8) + 1, 0);
    allFields_ = allFields.isLogical() ? allFields.asLogical() : true;
    if (fieldList.isArray()) setFields(fieldList);
    if (useDbServer.isLogical()) useDbServer_ = useDbServer.asLogical();
    if (accessList.isArray() && accessList.asArray() && !accessList.asArray()->empty())
        setAccessList(accessList);
    if (text.isString()) orFilter(text.asString());
}

dbserver::DbServer* FilterBlock::server() const {
    if (!server_ || (serverShared_ && serverRef_.expired())) return nullptr;
    return server_;
}

// --- options

void FilterBlock::setFields(const Value& fields) {
    if (!fields.isArray() || !fields.asArray()) return;
    fieldList_ = *fields.asArray();
    fieldListSet_ = true;
}

void FilterBlock::setAccessList(const Value& accesses) {
    accessList_.clear();
    if (accesses.isArray() && accesses.asArray()) {
        for (const Value& v : *accesses.asArray()) {
            if (v.isSymbol())
                accessList_.push_back(v.asSymbol());
            else if (v.isString())
                accessList_.emplace_back(v.asString());
        }
    }
    accessListSet_ = accesses.isArray() && accesses.asArray() && !accesses.asArray()->empty();
    if (accessListSet_) useDbServer_ = true;
}

// --- the bitmap

uint8_t* FilterBlock::getBit(int64_t recNo, uint8_t& mask) {
    const FilterBlock& self = *this;
    return const_cast<uint8_t*>(self.getBit(recNo, mask));
}

const uint8_t* FilterBlock::getBit(int64_t recNo, uint8_t& mask) const {
    mask = 0;
    if (recNo < 1) return nullptr;
    size_t byte = static_cast<size_t>((recNo - 1) / 8);
    if (byte >= bitmap_.size()) return nullptr;
    int k = static_cast<int>(recNo % 8);
    mask = k > 0 ? static_cast<uint8_t>(1u << (8 - k)) : uint8_t{1};
    return &bitmap_[byte];
}

bool FilterBlock::isBit(int64_t recNo) const {
    uint8_t mask;
    const uint8_t* byte = getBit(recNo, mask);
    return byte && (*byte & mask) != 0;
}

void FilterBlock::setBit(int64_t recNo) {
    uint8_t mask;
    if (uint8_t* byte = getBit(recNo, mask)) *byte |= mask;
}

void FilterBlock::delBit(int64_t recNo) {
    // Clears rather than toggles, so a call for a bit that is already clear cannot set it.
    uint8_t mask;
    if (uint8_t* byte = getBit(recNo, mask)) *byte &= static_cast<uint8_t>(~mask);
}

bool FilterBlock::eval() const {
    dbserver::DbServer* s = server();
    if (!s) return true;
    uint32_t recNo = s->recNo();
    return recNo <= static_cast<uint32_t>(recordCount_) && isBit(recNo);
}

void FilterBlock::cleanup() {
    bitmap_.clear();
    bitmap_.shrink_to_fit();
    server_ = nullptr;
    serverRef_.reset();
    serverShared_ = false;
    recordCount_ = 0;
    words_.clear();
    compiled_.reset();  // it reads the server's record
}

// --- parsing

void FilterBlock::setExpression(std::string_view text) {
    wordList_ = false;
    words_.clear();
    // A text of another form must not leave the previous expression in force.
    expression_ = false;
    compiled_.reset();
    searchText_ = allTrim(text);
    if (text.empty()) return;
    const char first = text.front();
    const char last = text.back();
    const std::string_view inner =
        text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();

    if (text.size() >= 2 && first == '{' && last == '}') {
        expression_ = true;
        dbserver::DbServer* s = server();
        // A compile error goes to the installed handler; the block is then null and no
        // record matches.
        compiled_ = macro::compile(allTrim(inner), s ? &s->context() : nullptr);
        return;
    }
    if (text.size() >= 2 && (first == '"' || first == '\'') && last == first &&
        inner.find(first) == std::string_view::npos) {
        searchText_ = std::string(inner);
        return;
    }
    // The pieces come from the trimmed text, so blanks around it make no empty words.
    if (searchText_.find(' ') != std::string::npos) {
        core::ArrayPtr pieces = core::string2Array(searchText_, " ");
        if (pieces->size() > 1 || first == '+' || first == '-') {
            wordList_ = true;
            words_.reserve(pieces->size());
            for (const Value& piece : *pieces) words_.emplace_back(piece.asString());
        }
    }
}

// --- matching

void FilterBlock::resolveSources() {
    using Kind = TextSource::Kind;
    sources_.clear();
    dbserver::DbServer* s = server();
    rdd::DbfTable* area = dbserver::DbServer::workAreas().current();
    rdd::DbfTable* table = s ? s->table() : nullptr;
    // A field of the table is read from the record itself where the server says that its
    // fieldGet answers the record as it stands (a buffering server answers with its edits, a
    // table class may answer a field otherwise).
    const bool fromTable = table && s->fieldsReadAsStored();
    auto add = [&](Kind kind, int pos = 0, const Value* name = nullptr) {
        sources_.push_back(TextSource{kind, pos, table, name});
    };
    auto addServerField = [&](int pos) {
        add(fromTable && pos <= table->fCount() ? Kind::TableField : Kind::ServerField, pos);
    };

    if (fieldListSet_) {
        for (const Value& f : fieldList_) {
            if (f.isNumber()) {
                add(area ? Kind::AreaField : Kind::Empty, static_cast<int>(f.asNumber()));
            } else if ((f.isString() || f.isSymbol()) && s) {
                // A name the table does not know (a virtual field, a missing one) is asked
                // of the server by name on every record, as the server answers it.
                const int pos = s->fieldPos(f);
                if (table && pos >= 1 && pos <= table->fCount())
                    addServerField(pos);
                else
                    add(Kind::ServerName, 0, &f);
            } else {
                add(Kind::Empty);
            }
        }
    } else if (useDbServer_ && s) {
        const int n = s->fCount();
        for (int i = 1; i <= n; ++i) {
            if (isChangeStamp(s->fieldName(i)))
                add(Kind::Empty);
            else
                addServerField(i);
        }
    } else if (allFields_) {
        const int n = area ? area->fCount() : 0;
        for (int i = 1; i <= n; ++i)
            add(isChangeStamp(area->fieldInfo(i)->name) ? Kind::Empty : Kind::AreaField, i);
    } else {
        add(Kind::Key);
    }
}

void FilterBlock::collectTexts() {
    using Kind = TextSource::Kind;
    dbserver::DbServer* s = server();
    rdd::WorkAreas& areas = dbserver::DbServer::workAreas();
    rdd::DbfTable* area = areas.current();
    const bool accesses = !fieldListSet_ && useDbServer_ && s && accessListSet_;
    // The strings stay from record to record, so their buffers are reused; each is lowered as
    // it is read.
    texts_.resize(sources_.size() + (accesses ? accessList_.size() : 0));
    for (size_t i = 0; i < sources_.size(); ++i) {
        const TextSource& source = sources_[i];
        std::string& text = texts_[i];
        switch (source.kind) {
            case Kind::Empty:
                text.clear();
                break;
            case Kind::AreaField:
                if (area)
                    readFieldLower(*area, source.pos, text);
                else
                    text.clear();
                break;
            case Kind::TableField:
                readFieldLower(*source.table, source.pos, text);
                break;
            case Kind::ServerField:
                assignText(s->fieldGet(Value(source.pos)), text);
                toLower(text);
                break;
            case Kind::ServerName:
                assignText(s->fieldGet(*source.name), text);
                toLower(text);
                break;
            case Kind::Key: {
                // Without a controlling order there is no key, and so no text.
                Value key = area ? area->orderKeyValue() : Value();
                if (key.isNil())
                    text.clear();
                else
                    assignText(key, text);
                toLower(text);
                break;
            }
        }
    }
    if (accesses) {
        const int saved = areas.selected();
        size_t i = sources_.size();
        for (const core::Symbol& access : accessList_) {
            Value v = s->send(access);
            std::string& text = texts_[i++];
            if (v.isNil()) {
                text.clear();
            } else {
                assignText(v, text);
                toLower(text);
            }
        }
        areas.select(saved);
    }
}

bool FilterBlock::matchTexts() const {
    if (wordList_) {
        int total = 0;
        for (const SearchFilterWord& w : words_) {
            int count = 0;
            for (const std::string& t : texts_) {
                if (!contains(t, w.cWord)) continue;
                if (w.lMissing) return false;
                ++count;
                ++total;
            }
            if (w.lRequired && count == 0) return false;
        }
        return total > 0;
    }
    return std::any_of(texts_.begin(), texts_.end(),
                       [&](const std::string& t) { return contains(t, searchText_); });
}

bool FilterBlock::evalExpression() {
    if (!compiled_) return false;
    Value result;
    core::protect([&] {
        // A run-time error in one record ends its evaluation: that record does not match.
        core::ErrorHandlerScope own([](core::Error&) -> Value {
            core::breakTo(Value());
            return Value(false);
        });
        result = compiled_->eval({});
    });
    return result.isLogical() && result.asLogical();
}

bool FilterBlock::evalRecord() {
    if (!expression_) resolveSources();
    return evalResolved();
}

bool FilterBlock::evalResolved() {
    if (expression_) return evalExpression();
    collectTexts();
    return matchTexts();
}

// --- scans

void FilterBlock::orFilter(std::string_view text) {
    dbserver::DbServer* s = server();
    if (!s) return;
    setExpression(text);
    const bool hideDeleted = core::runtime().deletedHidden;
    const uint32_t n = std::min(s->recCount(), static_cast<uint32_t>(recordCount_));
    int counter = 0;
    {
        dbserver::AreaSelection selection(*s);
        WaitBoxGuard wait;
        if (core::ObjectPtr owner = core::services().activeWindow())
            wait.box =
                core::services().openWaitBox(owner, "", core::resString(5147, "Filter-Aufbau"));
        const std::string foundText = core::resString(5027, "%1 Sätze gefunden...");
        resolveSources();
        auto take = [&](uint32_t recNo) {
            if (hideDeleted && s->deleted()) return;
            if (!evalResolved()) return;
            setBit(recNo);
            ++counter;
            if (wait.box) wait.box->setText(core::parmSubst(foundText, counter));
        };
        walkRecords(
            *s, n, false, [](uint32_t) { return true; }, take);
    }
    foundCount_ = counter;
    s->goTop();
}

void FilterBlock::andFilter(std::string_view text) {
    dbserver::DbServer* s = server();
    if (!s) return;
    setExpression(text);
    const uint32_t n = std::min(s->recCount(), static_cast<uint32_t>(recordCount_));
    int count = foundCount_;
    {
        dbserver::AreaSelection selection(*s);
        resolveSources();
        // Every record found so far is tested again, a deleted one too.
        walkRecords(
            *s, n, true, [&](uint32_t recNo) { return isBit(recNo); },
            [&](uint32_t recNo) {
                if (evalResolved()) return;
                delBit(recNo);
                --count;
            });
    }
    foundCount_ = count;
    s->goTop();
}

template <typename Wanted, typename Take>
void FilterBlock::walkRecords(dbserver::DbServer& s, uint32_t n, bool hiddenToo, Wanted wanted,
                              Take take) {
    // The clients hear of the walk once, when the caller puts the server back on its first
    // record.
    s.suspendNotification();
    // A search of the order's key alone needs its order; a server filter would hide records
    // from the walk.
    const bool keyOnly = !fieldListSet_ && !useDbServer_ && !allFields_;
    if (keyOnly || expression_ || !s.filterValue().isNil() || !s.filterText().empty()) {
        for (uint32_t recNo = 1; recNo <= n; ++recNo)
            if (wanted(recNo) && s.goTo(recNo)) take(recNo);
        s.resetNotification();
        return;
    }
    // Every record in natural order, through the driver's read-ahead window; the order in use
    // comes back afterwards. The records the driver passes over are reached by number after
    // the walk.
    const Value order = s.orderInfo(6);
    s.setOrder(Value(0));
    std::vector<uint32_t> passedOver;
    uint32_t last = 0;
    auto passOver = [&](uint32_t upTo) {
        if (!hiddenToo) return;
        for (uint32_t r = last + 1; r < upTo && r <= n; ++r)
            if (wanted(r)) passedOver.push_back(r);
    };
    for (s.goTop(); !s.eof(); s.skip(1)) {
        const uint32_t recNo = s.recNo();
        if (recNo > n) break;
        passOver(recNo);
        last = recNo;
        if (wanted(recNo)) take(recNo);
    }
    passOver(n + 1);
    for (uint32_t recNo : passedOver)
        if (s.goTo(recNo)) take(recNo);
    s.setOrder(order.isNumber() ? order : Value(0));
    s.resetNotification();
}

}  // namespace kb::data
