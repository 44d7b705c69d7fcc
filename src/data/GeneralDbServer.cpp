/*
 * Extends the platform's table server with a guarded opening, remembered order scopes, care for
 * the filter object and a raw text search. Opening reports a missing file in a box and otherwise
 * tries several times; afterwards used() tells whether there is a table to work with. Scopes set
 * by order name are kept in a list and put on again when that order is selected. A filter object
 * is held from setFilter until clearFilter or close, which tell it to clean up. Clients are listed
 * as weak pointers, so the list keeps none of them alive.
 */
#include "data/GeneralDbServer.h"

#include "platform/core/Runtime.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Args;
using core::Value;

// By name AUTOCLOSE assigns a logical and reads; SETFILTER ignores a text that is not one.
KB_DEFINE_CLASS(GeneralDbServer, dbserver::DbServer, KB_METHOD(GeneralDbServer, used),
                KB_METHOD_FN(GeneralDbServer, "AUTOCLOSE",
                             [](GeneralDbServer& s, const Value& on) {
                                 if (on.isLogical()) s.setAutoClose(on.asLogical());
                                 return s.autoClose();
                             }),
                KB_METHOD(GeneralDbServer, registerClient),
                KB_METHOD(GeneralDbServer, unregisterClient, true),
                KB_METHOD(GeneralDbServer, orderInfo), KB_METHOD(GeneralDbServer, setOrder),
                KB_METHOD(GeneralDbServer, limitToScope), KB_METHOD(GeneralDbServer, currentOrder),
                KB_METHOD_FN(GeneralDbServer, "SETFILTER",
                             [](GeneralDbServer& s, const Value& filter, const Value& text) {
                                 return s.setFilter(
                                     filter, text.isString() ? text.asString() : std::string());
                             }),
                KB_METHOD(GeneralDbServer, clearFilter), KB_METHOD(GeneralDbServer, close),
                KB_METHOD(GeneralDbServer, fieldPos), KB_METHOD(GeneralDbServer, fieldCaption),
                KB_METHOD(GeneralDbServer, isRecordLocked),
                KB_METHOD_FN(GeneralDbServer, "COPYRECORDTOSERVER",
                             [](GeneralDbServer& s, dbserver::DbServerPtr target) {
                                 return target ? s.copyRecordToServer(*target) : 0;
                             }),
                KB_METHOD(GeneralDbServer, wildSeek), KB_METHOD(GeneralDbServer, setListViewItem))

namespace {

// An empty string counts as blank too, since the search for another character finds nothing in it.
bool isBlankText(const Value& v) {
    if (!v.isString()) return false;
    return v.asString().find_first_not_of(' ') == std::string::npos;
}

}  // namespace

// A field the server does not know and a value that is not a string both come back as an empty
// text, so callers cannot tell them apart.
std::string fieldText(dbserver::DbServer& server, const std::string& name) {
    const int pos = server.fieldPos(Value(name));
    const Value v = pos ? server.fieldGet(Value(pos)) : Value();
    return v.isString() ? allTrim(v.asString()) : std::string();
}

// Capitalises the first letter of each word and lowers the rest. Any character that is neither
// letter nor digit starts a new word: "FIRMEN_NR" becomes "Firmen_Nr", while "2B" becomes "2b"
// because a digit does not.
std::string properCase(std::string_view text) {
    std::string out;
    bool wordStart = true;
    size_t i = 0;
    while (i < text.size()) {
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of a UTF-8 character: 2 bytes from 0xC0, 3 from 0xE0, 4
        // from 0xF0. Each of these counts as a letter, so an umlaut does not break a word. A
        // sequence cut off at the end of the text is shortened by substr.
        if (c >= 0xC0) len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::string_view ch = text.substr(i, len);
        bool letter = len > 1 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter)
            out += wordStart ? core::upperAnsi(ch) : core::lowerAnsi(ch);
        else
            out += ch;
        wordStart = !letter && !(c >= '0' && c <= '9');
        i += len;
    }
    return out;
}

GeneralDbServer::GeneralDbServer(const Value& file, bool share, bool readOnly, std::string driver) {
    init(file, share, readOnly, driver);
}

GeneralDbServer::GeneralDbServer(Args a) {
    init(core::argAt(a, 0), core::argAt(a, 1).isLogical() ? core::argAt(a, 1).asLogical() : true,
         core::argAt(a, 2).isLogical() ? core::argAt(a, 2).asLogical() : false,
         core::argAt(a, 3).isString() ? core::argAt(a, 3).asString() : std::string("DBFCDX"));
}

// Adds .DBF when the last part of the path has no dot. The dot must come after the last separator:
// "data.v1/FIRMA" gets the extension, "data/FIRMA.DBF" stays.
std::string GeneralDbServer::testPath(const std::string& file) {
    size_t dot = file.rfind('.');
    size_t sep = file.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return file + ".DBF";
    return file;
}

void GeneralDbServer::init(const Value& file, bool share, bool readOnly,
                           const std::string& driver) {
    KB_ROUTINE("GENERALDBSERVER:INIT");
    std::string openPath;
    bool missing = false;
    std::string shown;
    if (file.isString()) {
        // The existence test needs the extension, but the table is opened under the path without
        // the added one, unless the search below finds the file in another spelling and replaces
        // it.
        openPath = core::inDefaultFolder(file.asString());
        shown = testPath(openPath);
        missing = !os::fileExists(shown);
        // A table file is found whatever the letter case of its name on disk.
        if (missing) {
            const std::string found = os::findFileCaseInsensitive("", shown);
            if (!found.empty()) {
                openPath = found;
                missing = false;
            }
        }
    } else if (file.isObject() && file.asObject() && file.asObject()->respondsTo("FULLPATH")) {
        const core::ObjectPtr& spec = file.asObject();
        shown = spec->send("FULLPATH").toText();
        // A file object that has no FIND method is taken as present; a wrong path then shows up as
        // failed open attempts instead of the message box.
        if (spec->respondsTo("FIND")) missing = !spec->send("FIND").asLogical();
        openPath = shown;
    }
    scopes_.clear();
    if (missing) {
        core::errBox(Value(), Value(core::parmSubst(
                                  core::resString(5269, "Tabelle %1 nicht gefunden!"), shown)));
        // This flag makes used() answer false, which the methods below test before they reach for
        // the table.
        tableMissing_ = true;
        return;
    }
    // A value that is neither a string nor an object with FULLPATH ends here: a server without a
    // table, and without a message.
    if (openPath.empty()) {
        autoClose_ = true;
        return;
    }
    {
        // Every run-time error of an attempt abandons that attempt; the default handler is
        // not involved while the table opens.
        core::ErrorHandlerScope quiet([](core::Error& e) -> Value {
            // A file held by somebody else raises the net error flag, so that the caller can tell
            // it from other failures to open.
            if (e.osCode == core::kOsSharingViolation || e.osCode == core::kOsLockViolation)
                core::setNetErr(true);
            core::breakTo(Value());
            return Value(false);
        });
        attempts_ = 0;
        os::withRetries({kOpenAttempts, std::chrono::milliseconds(0), {}}, [&] {
            ++attempts_;
            core::protect([&] { open(openPath, share, readOnly, driver); });
            // The outcome is judged by whether a table is open, not by the result of open(),
            // because an attempt that broke off returns nothing.
            return DbServer::used();
        });
    }
    autoClose_ = true;
}

bool GeneralDbServer::fieldsReadAsStored() const {
    // True for exactly this class. A derived class may compute values in its own field access, so
    // its fields must not be assumed to equal the stored bytes.
    return typeid(*this) == typeid(GeneralDbServer);
}

bool GeneralDbServer::used() const {
    return !tableMissing_ && DbServer::used();
}

bool GeneralDbServer::registerClient(const core::ObjectPtr& client) {
    if (!DbServer::registerClient(client)) return false;
    // A client registered twice is listed once, and the second call still succeeds.
    for (auto& c : clients_)
        if (c.lock() == client) return true;
    clients_.push_back(client);
    return true;
}

bool GeneralDbServer::unregisterClient(const core::ObjectPtr& client, bool allowClose) {
    // Clients that have gone are dropped along with the one named. Below, the caller's wish to
    // close counts just while autoClose_ is on.
    std::erase_if(clients_, [&](const auto& c) { return c.expired() || c.lock() == client; });
    return DbServer::unregisterClient(client, autoClose_ ? allowClose : false);
}

std::vector<core::ObjectPtr> GeneralDbServer::clients() const {
    std::vector<core::ObjectPtr> list;
    for (auto& c : clients_)
        if (auto p = c.lock()) list.push_back(p);
    return list;
}

// The pointer leads into the scopes_ vector and is void after any insertion or removal there.
// Names are compared exactly, letter case included.
GeneralDbServer::ScopeEntry* GeneralDbServer::findScope(const std::string& order) {
    for (auto& e : scopes_)
        if (e.order == order) return &e;
    return nullptr;
}

Value GeneralDbServer::orderInfo(int item, const Value& bag, const Value& order,
                                 const Value& newValue, bool setValue) {
    Value result = used() ? DbServer::orderInfo(item, bag, order, newValue, setValue) : Value();
    // Items 39 and 40 are the top and bottom of the scope. They are remembered per order name even
    // when no table is in use. A nil clears its side: with "A" to "M" stored, a nil top leaves the
    // entry with "M", and a nil bottom after that removes it.
    if (order.isString() && (item == 39 || item == 40)) {
        ScopeEntry* e = findScope(order.asString());
        if (!e) {
            scopes_.push_back({order.asString(), Value(), Value()});
            e = &scopes_.back();
        }
        (item == 39 ? e->top : e->bottom) = newValue;
        if (e->top.isNil() && e->bottom.isNil())
            std::erase_if(scopes_,
                          [&](const ScopeEntry& s) { return s.order == order.asString(); });
    }
    return result;
}

bool GeneralDbServer::setOrder(const Value& order, const Value& bag) {
    if (!used()) return false;
    bool ok = DbServer::setOrder(order, bag);
    if (ok && order.isString()) {
        if (ScopeEntry* e = findScope(order.asString())) {
            // Both sides are copied out first, because orderInfo writes to this same entry and may
            // erase it, which would leave e dangling before the second call.
            Value top = e->top, bottom = e->bottom;
            orderInfo(39, Value(), order, top);
            orderInfo(40, Value(), order, bottom);
        }
    }
    return ok;
}

void GeneralDbServer::limitToScope(const Value& order, const Value& top, const Value& bottom) {
    orderInfo(39, Value(), order, top);
    orderInfo(40, Value(), order, bottom);
    // A scope given without an order name reaches the table but is not remembered, so setOrder
    // cannot bring it back.
    if (!order.isString()) return;
    ScopeEntry* e = findScope(order.asString());
    if (e) {
        if (top.isNil() && bottom.isNil())
            std::erase_if(scopes_,
                          [&](const ScopeEntry& s) { return s.order == order.asString(); });
        else {
            e->top = top;
            e->bottom = bottom;
        }
    } else {
        scopes_.push_back({order.asString(), top, bottom});
    }
}

std::string GeneralDbServer::currentOrder() {
    if (!used()) return {};
    Value name;
    core::ErrorHandlerScope quiet([](core::Error&) -> Value {
        core::breakTo(Value());
        return Value(false);
    });
    // An error while asking leaves name nil, and the caller gets an empty text as if no order were
    // set.
    core::protect([&] { name = DbServer::orderInfo(5); });
    return name.isString() ? name.asString() : std::string();
}

bool GeneralDbServer::setFilter(const Value& filter, const std::string& text) {
    // Held here so that clearFilter can send it CLEANUP later; the base class gets the same value.
    if (filter.isObject()) filterObject_ = filter.asObject();
    return DbServer::setFilter(filter, text);
}

bool GeneralDbServer::clearFilter() {
    bool ok = DbServer::clearFilter();
    // CLEANUP must follow the successful clear: a cleaned FilterBlock passes every record, so one
    // still in force would suddenly show the whole table. After a failed clear the object is
    // therefore kept as it is.
    if (ok && filterObject_) filterObject_->sendIfDefined("CLEANUP");
    if (ok) filterObject_.reset();
    return ok;
}

bool GeneralDbServer::close() {
    clearFilter();
    if (filterObject_) {
        // The table's own filter went with a failed clear; the object is still ours to clean up.
        filterObject_->sendIfDefined("CLEANUP");
        filterObject_.reset();
    }
    return DbServer::close();
}

int GeneralDbServer::fieldPos(const Value& field) const {
    // Nil, blank text, 0 and .F. all mean "no field" and give 0 without asking the base class, the
    // same answer fieldText treats as unknown.
    if (field.isNil() || isBlankText(field) || (field.isNumber() && field.asNumber() == 0) ||
        (field.isLogical() && !field.asLogical()))
        return 0;
    return DbServer::fieldPos(field);
}

std::string GeneralDbServer::fieldCaption(const Value& field) const {
    // The label's caption wins; without one the field name is put in proper case, so FIRMENNR
    // reads "Firmennr".
    if (auto f = dataField(field); f && f->hyperLabel()) return f->hyperLabel()->caption();
    std::string text = field.isSymbol()   ? field.asSymbol().name()
                       : field.isString() ? field.asString()
                                          : field.toText();
    return properCase(text);
}

bool GeneralDbServer::isRecordLocked(const Value& record) const {
    int64_t n =
        record.isNumber() ? static_cast<int64_t>(record.asNumber()) : static_cast<int64_t>(recNo());
    Value list = rLockList();
    for (const Value& v : *list.asArray())
        if (static_cast<int64_t>(v.asNumber()) == n) return true;
    return false;
}

int GeneralDbServer::copyRecordToServer(dbserver::DbServer& target) {
    int n = fCount();
    for (int i = 1; i <= n; ++i) {
        // Fields are matched by name, so the two tables may order them differently, and those the
        // target lacks are skipped. The result is the field count of the source, skipped ones
        // included.
        int pos = target.fieldPos(Value(fieldName(i)));
        if (pos > 0) target.fieldPut(Value(pos), fieldGet(Value(i)));
    }
    return n;
}

std::vector<uint32_t> GeneralDbServer::wildSeek(const std::string& text, const Value& fields) {
    std::vector<uint32_t> result;
    rdd::DbfTable* t = table();
    if (!t) return result;
    suspendNotification();
    uint32_t remembered = recNo();
    int recLen = t->recordLength();
    // Both ends must be set for the scoped walk, which lists records in index order. With one end
    // or none, all record numbers from 1 to lastRec() are taken.
    bool scoped = !DbServer::orderInfo(40).isNil() && !DbServer::orderInfo(39).isNil();
    std::vector<uint32_t> records;
    if (scoped) {
        for (goTop(); !eof(); skip(1)) records.push_back(recNo());
    } else {
        for (uint32_t r = 1; r <= lastRec(); ++r) records.push_back(r);
    }
    std::vector<std::string> words;
    core::ArrayPtr pieces = core::string2Array(core::upperAnsi(text), " ");
    // An empty word (two blanks in a row) would match every record; it matches none.
    for (const Value& w : *pieces)
        if (!w.asString().empty()) words.push_back(w.asString());
    std::vector<std::pair<int, int>> slices;
    if (fields.isArray()) {
        const auto& st = t->structure().fields();
        for (const Value& f : *fields.asArray()) {
            std::string name = f.isSymbol() ? f.asSymbol().name() : f.toText();
            // Byte 0 of a raw record is the deletion mark, so the first field starts at 1. With
            // lengths 5 and 20 the second starts at 6 and a third at 26. A name not in the
            // structure adds no slice.
            int offset = 1;
            for (const auto& fi : st) {
                if (fi.name == name) {
                    slices.emplace_back(offset, fi.length);
                    break;
                }
                offset += fi.length;
            }
        }
    }
    std::string raw;
    for (uint32_t r : records) {
        // A record that cannot be read in full ends the scan; the matches found so far are still
        // returned.
        if (!t->readRawRecord(r, raw) || static_cast<int>(raw.size()) < recLen) break;
        // A blank mark means a live record; deleted ones are left out.
        if (raw[0] != ' ') continue;
        std::string compare;
        if (fields.isArray()) {
            // Cutting comes before the conversion because offsets count CP1252 bytes, and an
            // umlaut grows to two bytes in UTF-8.
            for (auto [off, len] : slices) compare.append(raw, off, len);
        } else {
            compare = raw;
        }
        // The file holds CP1252 bytes; compare in the program's text form.
        compare = core::upperAnsi(core::cp1252ToUtf8(compare));
        // One word is enough, and the break keeps a record with several hits from being listed
        // twice.
        for (const auto& w : words)
            if (compare.find(w) != std::string::npos) {
                result.push_back(r);
                break;
            }
    }
    // The old position is restored while notification is still suspended, so clients do not see
    // the walk.
    goTo(remembered);
    resetNotification();
    return result;
}

GeneralDbServer& GeneralDbServer::setListViewItem(const core::Value& item) {
    const core::ObjectPtr& o = item.asObject();
    if (!o || !o->isInstanceOf("LISTVIEWITEM")) return *this;
    for (int i = 1; i <= fCount(); ++i) {
        // Each field's formatted text is stored under its field symbol, which is the key the list
        // view item finds its column by.
        const std::string text = allTrim(fieldGetFormatted(core::Value(i)));
        o->send("SETTEXT", {core::Value(text), core::Value(fieldSym(i))});
    }
    return *this;
}

}  // namespace kb::data
