/*
 * Joins an opened table to the data dictionary, three tables held in one process-wide state and
 * opened on first use. Constructing a DictDbServer makes sure they are open, and dict2Server then
 * walks the dictionary rows of its table to attach field specifications, pictures and validation
 * rules, which getPicture and checkValues use later. server2Dict goes the other way and writes a
 * table's structure into the dictionary. All servers share the same three dictionary tables, so a
 * lookup moves the record position for everyone.
 */
#include "data/DictDbServer.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Args;
using core::Value;
using dbserver::DbServer;
using dbserver::DbServerPtr;

KB_DEFINE_CLASS(DictDbServer, BufferServer, KB_METHOD(DictDbServer, dict2Server),
                KB_METHOD(DictDbServer, getOrderArray), KB_METHOD(DictDbServer, getPicture),
                KB_METHOD(DictDbServer, setOrder), KB_METHOD(DictDbServer, notifyAllFieldsChanged),
                KB_METHOD(DictDbServer, close), KB_METHOD(DictDbServer, checkValues),
                KB_METHOD(DictDbServer, server2Dict), KB_METHOD(DictDbServer, dictTables),
                KB_METHOD(DictDbServer, dictFieldSpecs), KB_METHOD(DictDbServer, dictIndexT))

namespace {

// The open flag only records the result of the last dictOpen; dictReady compares it with the real
// state of the servers before it is relied on. The folder outlives a close, so a reopening finds
// the same dictionary.
struct DictState {
    std::string folder;
    DbServerPtr tables, fieldSpecs, indexTags;
    bool open = false;
    bool exitRegistered = false;
};

DictState& state() {
    static DictState s;
    return s;
}

// Hands back a server even when the open fails, so callers test used() and not just the pointer.
// The order is set only if the index has that tag; with no order active, seekDictRow scans
// instead.
DbServerPtr openDictTable(const std::string& path, const char* order) {
    auto s = std::make_shared<DbServer>();
    if (!s->open(path, true, false, "DBFCDX")) return s;
    if (s->table()->orderNumber(order) > 0) s->setOrder(Value(order));
    return s;
}

}  // namespace

// Leaves the server on the first row of table t, which must come trimmed and in upper case because
// the field is put in upper case before the comparison.
bool seekDictRow(DbServer& s, const std::string& t) {
    if (!s.used()) return false;
    if (s.table()->order() > 0)
        return s.seek(Value(t)) && core::upperAnsi(fieldText(s, "XTABLE")) == t;
    for (s.goTop(); !s.eof(); s.skip(1))
        if (core::upperAnsi(fieldText(s, "XTABLE")) == t) return true;
    return false;
}

// Doubles as the getter: anything but a non-blank string leaves the folder as it is. A dictionary
// that is already open stays on its old folder until it is opened again.
std::string setDictionaryPath(const Value& folder) {
    if (folder.isString()) {
        std::string f = allTrim(folder.asString());
        if (!f.empty()) state().folder = f;
    }
    return state().folder;
}

std::string dictionaryFolder() {
    std::string f = setDictionaryPath();
    // Either kind of separator counts as an ending, so "dict/" stays as it is and "dict" becomes
    // "dict/".
    if (f.empty() || (f.back() != '/' && f.back() != '\\')) f += '/';
    return f;
}

namespace {

// A close of all work areas (maintenance does that) leaves the three servers without their
// tables: the dictionary then counts as closed and opens again on its next use.
bool dictReady() {
    DictState& st = state();
    if (st.open && !(st.tables && st.tables->used() && st.fieldSpecs && st.fieldSpecs->used() &&
                     st.indexTags && st.indexTags->used()))
        st.open = false;
    return st.open;
}

}  // namespace

bool dictionaryIsOpen() {
    return dictReady();
}

bool dictOpen() {
    KB_ROUTINE("DICTOPEN");
    DictState& st = state();
    std::string f = dictionaryFolder();
    // All three files are looked for before dictClose runs, so a missing file leaves servers that
    // are already open untouched. The error_code overload makes a failed lookup count as not found
    // instead of throwing.
    for (const char* name : {"TABLES.DBF", "FIELDSPC.DBF", "INDEXT.DBF"}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(f + name, ec)) {
            core::errBox(
                Value(),
                Value(core::parmSubst(
                    core::resString(5468, "Dictionary im Verzeichnis %1 nicht gefunden!"), f)));
            core::breakTo(Value());
            return false;
        }
    }
    // Servers left from an earlier try that did not open all three go first.
    dictClose();
    st.tables = openDictTable(f + "TABLES.DBF", "XTABLE");
    st.fieldSpecs = openDictTable(f + "FIELDSPC.DBF", "XFIELDSPC");
    st.indexTags = openDictTable(f + "INDEXT.DBF", "XINDEXT");
    st.open = st.tables->used() && st.fieldSpecs->used() && st.indexTags->used();
    if (!st.exitRegistered) {
        // Registered once, however often the dictionary is reopened. The state object already
        // exists at this point, so at exit the handler runs before that object is destroyed.
        st.exitRegistered = true;
        std::atexit(dictClose);
    }
    return st.open;
}

void dictClose() {
    DictState& st = state();
    for (DbServerPtr* s : {&st.tables, &st.fieldSpecs, &st.indexTags}) {
        if (*s && (*s)->used()) (*s)->close();
        s->reset();
    }
}

// dictClose leaves the open flag alone for dictReady to correct at its next call; here it is
// cleared at once.
void dictForget() {
    dictClose();
    state().open = false;
}

// The result can be null or a server without a table when the opening failed. getOrderArray shows
// the pattern for callers: test the pointer, then let seekDictRow test used().
DbServerPtr getDictTables() {
    if (!dictReady()) dictOpen();
    return state().tables;
}

DbServerPtr getDictIndexT() {
    if (!dictReady()) dictOpen();
    return state().indexTags;
}

DbServerPtr getDictFieldSpecs() {
    if (!dictReady()) dictOpen();
    return state().fieldSpecs;
}

// --- DictDbServer

DictDbServer::DictDbServer(const Value& file, bool share, bool readOnly, std::string driver)
    : BufferServer(file, share, readOnly, std::move(driver)) {
    setUpDictionary();
}

DictDbServer::DictDbServer(Args args) : BufferServer(args) {
    setUpDictionary();
}

void DictDbServer::setUpDictionary() {
    if (!dictReady()) dictOpen();
    rules_.clear();
    // One entry for each field, so field n has its picture at index n - 1. The entries stay empty
    // until dict2Server fills them.
    pictures_.assign(static_cast<size_t>(fCount()), std::string());
}

// Gives the name under which the dictionary lists the table: "C:/data/pos.dbf" loses its folder,
// then its extension, and comes out as "POS".
std::string DictDbServer::fileBaseName() const {
    std::string name = fileName();
    size_t sep = name.find_last_of("/\\");
    if (sep != std::string::npos) name.erase(0, sep + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return core::upperTrim(name);
}

// A tableName lets the server take the rows of another table; without one the file's own name
// decides. The server itself is returned in each case, so the caller cannot tell from the result
// whether rows were found.
DictDbServer& DictDbServer::dict2Server(const Value& tableName, const Value& exclude,
                                        const core::Symbol& labelName) {
    KB_ROUTINE("DICTDBSERVER:DICT2SERVER");
    DictState& st = state();
    if (!st.open || !used()) return *this;
    dbserver::HyperLabelPtr old = hyperLabel();
    // The label is replaced before the rows are looked up, so it changes even for a table the
    // dictionary lacks. getOrderArray falls back on its name to find the table's orders.
    setHyperLabel(std::make_shared<dbserver::HyperLabel>(
        labelName.empty() ? className() : labelName, old ? old->name().name() : std::string(),
        std::string(), old ? old->helpContext() : std::string()));
    std::string t = tableName.isString() ? core::upperTrim(tableName.asString()) : std::string();
    if (t.empty()) t = fileBaseName();
    bool excluding = exclude.isArray() && !exclude.asArray()->empty();
    DbServer& tables = *st.tables;
    if (!seekDictRow(tables, t)) return *this;
    // Relies on the rows of one table following one another, as the first row of another table
    // ends the walk.
    for (; !tables.eof() && fieldText(tables, "XTABLE") == t; tables.skip(1)) {
        std::string name = fieldText(tables, "XFIELDNAME");
        if (excluding) {
            bool skipIt = false;
            // Strings are trimmed and turned into symbols so that both kinds of entry compare
            // alike. An excluded field gets neither a specification nor a rule.
            for (const Value& e : *exclude.asArray())
                if ((e.isSymbol() && e.asSymbol() == core::Symbol(name)) ||
                    (e.isString() && core::Symbol(allTrim(e.asString())) == core::Symbol(name)))
                    skipIt = true;
            if (skipIt) continue;
        }
        auto spec = Dict2Fs::build(fieldText(tables, "XFIELDSPEC"), tables, *st.fieldSpecs);
        int n = fieldPos(Value(name));
        if (n == 0) {
            core::errBox(Value(), Value(core::resString(5383, "Feld nicht in Tabelle vorhanden (") +
                                        name + "/" + t + ")!"));
        } else {
            // The size test matters after close(), which empties the pictures.
            if (!spec->dictPicture().empty() && n <= static_cast<int>(pictures_.size()))
                pictures_[n - 1] = spec->dictPicture();
            if (!setDataField(n, std::make_shared<dbserver::DataField>(spec->hyperLabel(), spec)))
                core::errBox(Value(), Value(core::resString(5382, "Fehler bei SetDataField (") +
                                            name + "/" + t + ")!"));
        }
        // A dictionary without the column XVALID gives position 0 and thus no rule, just as a
        // blank entry does.
        int pos = tables.fieldPos(Value("XVALID"));
        Value valid = pos ? tables.fieldGet(Value(pos)) : Value();
        if (valid.isString() && !allTrim(valid.asString()).empty())
            rules_.emplace_back(n, allTrim(valid.asString()), fieldText(tables, "XVALIDDIAG"));
    }
    return *this;
}

// Each entry is a pair of the text to show and the order's name. The text in the current language
// is preferred, with plain XDESCRIPT standing in when that is empty; hidden orders are left out.
Value DictDbServer::getOrderArray(const Value& tableName) {
    core::Array list;
    DbServerPtr tags = getDictIndexT();
    std::string t = tableName.isString() ? core::upperTrim(tableName.asString()) : std::string();
    if (t.empty() && hyperLabel()) t = hyperLabel()->name().name();
    if (!tags || !seekDictRow(*tags, t)) return Value::array();
    std::string d = "XDESCRIPT" + languageSuffix();
    for (; !tags->eof() && fieldText(*tags, "XTABLE") == t; tags->skip(1)) {
        int hidden = tags->fieldPos(Value("XHIDDEN"));
        if (hidden && tags->fieldGet(Value(hidden)).asLogical()) continue;
        std::string description = fieldText(*tags, d);
        if (description.empty()) description = fieldText(*tags, "XDESCRIPT");
        list.push_back(Value::array({Value(description), Value(fieldText(*tags, "XORDER"))}));
    }
    return Value::array(std::move(list));
}

std::string DictDbServer::getPicture(int n) const {
    return n >= 1 && n <= static_cast<int>(pictures_.size()) ? pictures_[n - 1] : std::string();
}

bool DictDbServer::setOrder(const Value& orderIn, const Value& bag) {
    if (!used()) return false;
    Value order = orderIn.isString() ? Value(allTrim(orderIn.asString())) : orderIn;
    bool ok = BufferServer::setOrder(order, bag);
    // A failure is reported only if the wanted order is not already the current one; the result is
    // false either way.
    if (!ok && (!order.isString() || allTrim(currentOrder()) != order.asString())) {
        std::string shown = order.isNumber() ? allTrim(order.toText()) : order.toText();
        core::errBox(Value(), Value(core::resString(5385, "Fehler beim Setzen von Order auf") +
                                    " " + shown));
    }
    return ok;
}

void DictDbServer::notifyAllFieldsChanged() {
    // The notifications may run with this server's work area selected, so the caller's selection
    // is put back afterwards; 0 means there was none.
    int previous = select();
    for (int i = 1; i <= fCount(); ++i) notify(kFieldChange, Value(fieldSym(i)));
    if (previous) workAreas().select(previous);
}

bool DictDbServer::close() {
    bool ok = BufferServer::close();
    // Rules and pictures go only when the table really closed; after a failed close the server
    // keeps them.
    if (ok) {
        rules_.clear();
        pictures_.clear();
    }
    return ok;
}

// Rules run in the order of the dictionary rows and stop at the first that fails. Its message is
// shown and its field's name returned; an empty symbol means that every rule passed.
core::Symbol DictDbServer::checkValues(const core::ObjectPtr& owner) {
    for (auto& rule : rules_) {
        if (!rule.checkValue(*this, owner)) {
            core::errBox(Value(owner), Value(rule.validMsg()));
            return core::Symbol(fieldName(rule.fieldPos()));
        }
    }
    return core::Symbol();
}

// Rows are only appended, not matched with existing ones, so a second run gives the table a second
// set.
void DictDbServer::server2Dict() {
    DictState& st = state();
    if (!st.open || !used()) return;
    DbServer& tables = *st.tables;
    std::string t = fileBaseName();
    Value structureValue = dbStruct();
    const core::Array& structure = *structureValue.asArray();
    for (size_t i = 0; i < structure.size(); ++i) {
        const core::Array& f = *structure[i].asArray();
        if (!tables.append()) continue;
        tables.fieldPut(Value("XTABLE"), Value(t));
        // Positions count from 1, so the first field (i = 0) gets XPOS 1.
        tables.fieldPut(Value("XPOS"), Value(static_cast<int64_t>(i + 1)));
        tables.fieldPut(Value("XFIELDNAME"), f[0]);
        tables.fieldPut(Value("XFIELDTYPE"), f[1]);
        tables.fieldPut(Value("XFIELDLEN"), f[2]);
        tables.fieldPut(Value("XFIELDDEC"), f[3]);
        tables.fieldPut(Value("XCAPTION"), f[0]);
        tables.fieldPut(Value("XHELPCONTX"), Value(t));
        const bool stored = tables.commit();
        // The unlock comes before the test of the commit's result, so a row that could not be
        // stored does not stay locked.
        tables.unlock(tables.recNo());
        if (!stored) break;  // its error is shown; the fields after it would fail alike
    }
}

}  // namespace kb::data
