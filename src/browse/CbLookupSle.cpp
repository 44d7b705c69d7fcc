/*
 * Implements two lookup edits that tie a stored key to a readable text: one holds a single key,
 * the other a comma-separated set of keys. The single edit draws on a table class or on an
 * in-memory list of {text, key} entries, set by fillUsing(); the multiple edit knows the list
 * alone. A choice made in a dialog goes through takeChoice() into the edit, then to the owner's
 * select method or the select block, and display() finally shows the matching text in a second,
 * disabled control. checkLink() tests a typed key against the same source. Table servers are
 * opened for one operation and closed again, so no record position survives between calls.
 */
#include "browse/CbLookupSle.h"

#include "browse/DbChoiceDialog.h"

#include <algorithm>

#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/dbserver/FieldSpec.h"
#include "platform/dbserver/HyperLabel.h"
#include "platform/gui/ItemViews.h"
#include "ui/framework/WindowConventions.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

// Accepts a code block or an object that answers EVAL, the two forms evalWith() can run.
bool isBlockOrEval(const Value& v) {
    return v.isBlock() || (v.isObject() && v.asObject() && v.asObject()->respondsTo("EVAL"));
}

// A real block is evaluated directly; other values get an EVAL message, which has no effect where
// that method is not defined.
Value evalWith(const Value& block, std::initializer_list<Value> args) {
    if (block.isBlock()) return block.asBlock()->eval(core::Args(args.begin(), args.size()));
    return core::sendIfDefined(block, "EVAL", args);
}

std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : v.toText();
}

// Wraps a window as a script value through its shared pointer; a null window, or one no shared
// pointer holds, gives nil.
Value ownerValue(gui::Window* w) {
    core::ObjectPtr p = w ? w->weak_from_this().lock() : nullptr;
    return p ? Value(p) : Value();
}

// The caller must have checked isArray() first, because the array pointer is dereferenced
// unchecked.
const core::Array& arr(const Value& v) {
    return *v.asArray();
}

// Entry n of a {text, key} list: its key; a plain entry is its own key.
Value keyOf(const Value& entry) {
    // An array with fewer than two elements has no key and gives nil, not its text.
    if (entry.isArray()) return arr(entry).size() >= 2 ? arr(entry)[1] : Value();
    return entry;
}
Value textOfEntry(const Value& entry) {
    if (entry.isArray()) return arr(entry).empty() ? Value() : arr(entry)[0];
    return entry;
}

// The comparison may give no answer at all; that counts as unequal.
bool exactlyEqual(const Value& a, const Value& b) {
    auto eq = core::valuesExactlyEqual(a, b);
    return eq && *eq;
}

std::string tabsToBlanks(std::string s) {
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

// Takes the number SHOW answered, or else asks the dialog for RESULT. With no number from either
// the result is 0, which callers treat as not confirmed, since they test for 1.
int resultOf(const core::ObjectPtr& dlg, const Value& shown) {
    Value r = shown;
    if (!r.isNumber()) r = dlg->sendIfDefined("RESULT");
    return r.isNumber() ? static_cast<int>(r.asNumber()) : 0;
}

core::ObjectPtr makeChoiceDialog(std::initializer_list<Value> args) {
    return core::ClassRegistry::instance().create(Symbol("CHOICEDIALOG"),
                                                  core::Args(args.begin(), args.size()));
}

// The item number CHOICEDIALOG answers in single mode (0: none).
int chosenItem(const Value& selected) {
    // The selection may come as a bare number or as an array whose first element is the number: 3
    // and {3} both give 3, an empty array gives 0.
    if (selected.isNumber()) return static_cast<int>(selected.asNumber());
    if (selected.isArray() && !arr(selected).empty() && arr(selected)[0].isNumber())
        return static_cast<int>(arr(selected)[0].asNumber());
    return 0;
}

// NAME of the table server: the field NAME of the current record when the table has one, else
// the table's name (its file's base name: a second work area of a table has another alias).
std::string tableName(dbserver::DbServer& s) {
    // Without a NAME field, a file "data/CUST.DBF" first loses its folder and then its extension,
    // leaving "CUST". callSelect() builds the owner's method name from this.
    if (s.fieldPos(Value("NAME")) > 0) return textOf(s.fieldGet(Value("NAME")));
    std::string file = s.fileName();
    if (const auto sep = file.find_last_of("/\\"); sep != std::string::npos) file.erase(0, sep + 1);
    if (const auto dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
    return file;
}

// Gives null once the control is gone. The temporary shared pointer ends with this call, so the
// raw pointer is good just as long as something else owns the control.
gui::Control* controlOf(const std::weak_ptr<core::Object>& w) {
    return dynamic_cast<gui::Control*>(w.lock().get());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(
    CbLookupSle, "CBLOOKUPSLE", ui::LookupSLE,
    KB_METHOD_FN(CbLookupSle, "FILLUSING",
                 [](CbLookupSle& e, const Value& s, const Value& f1, const Value& f2,
                    const Value& so, const Value& lo, const Value& b) {
                     e.fillUsing(s, f1, f2, so, lo, b);
                     return Value(e.weak_from_this().lock());
                 }),
    KB_METHOD_FN(CbLookupSle, "DISPLAYCONTROL",
                 [](CbLookupSle& e, const Value& c) {
                     e.setDisplayControl(c);
                     return c;
                 }),
    KB_METHOD(CbLookupSle, addDisplayField), KB_METHOD(CbLookupSle, addSuppField),
    KB_METHOD_FN(CbLookupSle, "FILTERFIELDS",
                 [](CbLookupSle& e, const Value& f) {
                     e.setFilterFields(f);
                     return f;
                 }),
    KB_METHOD(CbLookupSle, enableFilter),
    KB_METHOD_FN(CbLookupSle, "SELECTBLOCK",
                 [](CbLookupSle& e, const Value& b) {
                     e.setSelectBlock(b);
                     return b;
                 }),
    KB_METHOD_FN(CbLookupSle, "AUTOWIDTHCOLUMN",
                 [](CbLookupSle& e, const Value& c) {
                     e.setAutoWidthColumn(c);
                     return Value(e.weak_from_this().lock());
                 }),
    KB_METHOD(CbLookupSle, display), KB_METHOD(CbLookupSle, checkLink),
    KB_METHOD(CbLookupSle, searchRecordWithFilter),
    KB_METHOD_FN(CbLookupSle, "CLOSE", [](CbLookupSle& e, const Value& ev) { return e.close(ev); }))

void CbLookupSle::init() {
    ui::LookupSLE::init();
    // The base class runs this block when the user asks for the lookup; whether something was
    // chosen is not passed on.
    setLookup(ui::functionBlock([this](core::Args) -> Value {
        choose();
        return {};
    }));
}

// Accepts three kinds of source: a table class symbol with field symbols, an object that can
// supply a lookup table, or a ready array. Anything else leaves the present source alone. Orders
// and seek block are replaced just by non-empty values, so a later call may leave them out and
// keep the earlier ones.
void CbLookupSle::fillUsing(const Value& source, const Value& field1, const Value& field2,
                            const Value& seekOrder, const Value& listOrder,
                            const Value& seekBlock) {
    if (source.isSymbol() && field1.isSymbol()) {
        tableClass_ = source.asSymbol();
        displayField_ = field1.asSymbol();
        // With one field given, it serves both as the text shown and as the key stored.
        keyField_ = field2.isSymbol() ? field2.asSymbol() : field1.asSymbol();
    } else if (source.isObject() && source.asObject() &&
               source.asObject()->respondsTo("GETLOOKUPTABLE")) {
        valueList_ = source.asObject()->send("GETLOOKUPTABLE", {Value(), field1, field2});
    } else if (source.isArray()) {
        valueList_ = Value::array(arr(source));
    }
    if (seekOrder.isString() && !seekOrder.asString().empty()) seekOrder_ = seekOrder.asString();
    if (listOrder.isString() && !listOrder.asString().empty()) listOrder_ = listOrder.asString();
    if (!seekBlock.isNil() && !seekBlock.empty()) seekBlock_ = seekBlock;
}

gui::Control* CbLookupSle::displayControl() const {
    return controlOf(displayControl_);
}

// Anything that is no control is ignored and the former display control stays. The new one is
// disabled, as its content follows this edit, and is filled at once.
void CbLookupSle::setDisplayControl(const Value& control) {
    auto* c = control.isObject() ? dynamic_cast<gui::Control*>(control.asObject().get()) : nullptr;
    if (!c) return;
    displayControl_ = control.asObject();
    c->disable();
    display();
}

void CbLookupSle::addDisplayField(const Value& field, const Value& caption, const Value& width,
                                  const Value& align) {
    // The list is created with the first column. From then on choose() shows these columns in
    // place of the default key, display and supplementary fields.
    if (!columnList_.isArray()) columnList_ = Value::array();
    columnList_.asArray()->push_back(Value::array({field, caption, width, align}));
}

// Answers the number of supplementary fields including the new one. They appear in the table
// dialog as long as no column was set with addDisplayField().
int CbLookupSle::addSuppField(const Value& field) {
    if (!suppFields_.isArray()) suppFields_ = Value::array();
    suppFields_.asArray()->push_back(field);
    return static_cast<int>(suppFields_.asArray()->size());
}

void CbLookupSle::setFilterFields(const Value& fields) {
    // F3 is bound when the filter fields first become an array. The test has to come before the
    // assignment below, which would otherwise hide that change.
    if (fields.isArray() && !filterFields_.isArray())
        setKey(gui::VK_F3,
               gui::KeyBinding{{}, [this](gui::Control*) { searchRecordWithFilter(); }});
    filterFields_ = fields;
}

bool CbLookupSle::enableFilter(const Value& filterFields, const Value& order) {
    setFilterFields(filterFields);
    if (order.isString()) filterOrder_ = order.asString();
    // The value is read before the picture is cleared and set again afterwards, so the content
    // carries over into the edit without a picture.
    const Value v = value();
    setPicture("");
    setValue(v);
    return true;
}

// Values that cannot be evaluated are dropped here, so the places that run selectBlock_ need to
// test for nil alone.
void CbLookupSle::setSelectBlock(const Value& block) {
    if (isBlockOrEval(block)) selectBlock_ = block;
}

// True guarantees at least one entry, which lets callers look at list.front().
bool CbLookupSle::hasList() const {
    return valueList_.isArray() && !arr(valueList_).empty();
}

// Creates a new server on each call, so the caller must close it. Null means that no table class
// is set, that it is not registered, or that the object made is no table server; a server returned
// may still be unused, hence the used() tests.
std::shared_ptr<dbserver::DbServer> CbLookupSle::openTable() const {
    auto& registry = core::ClassRegistry::instance();
    if (tableClass_.empty() || !registry.has(tableClass_)) return nullptr;
    core::ObjectPtr o = registry.create(tableClass_);
    auto s = std::dynamic_pointer_cast<dbserver::DbServer>(o);
    // An object that is no table server is still closed when it can be.
    if (!s && o) o->sendIfDefined("CLOSE");
    return s;
}

// Turns the edit's value into the key to seek; without a seek block the value itself is the key.
// displayText() also hands the edit to the block, checkLink() passes the value alone.
Value CbLookupSle::seekKeyFor(const Value& value, bool withEdit) {
    if (seekBlock_.isNil()) return value;
    return withEdit ? evalWith(seekBlock_, {value, ui::selfValue(*this)})
                    : evalWith(seekBlock_, {value});
}

// The order must be set before the seek, because the key is looked up in the current order. With
// no seek order the server keeps the one it has, and a seek that ends at end of file counts as not
// found.
bool CbLookupSle::seekKey(dbserver::DbServer& server, const Value& key) {
    if (!seekOrder_.empty()) server.setOrder(Value(seekOrder_));
    return server.seek(key, false) && !server.eof();
}

std::string CbLookupSle::ownerText() const {
    return hyperLabel().caption;
}

// Each new text also refreshes the display control, so code that sets a value need not call
// display() itself.
void CbLookupSle::setTextValue(const std::string& t) {
    ui::LookupSLE::setTextValue(t);
    if (displayControl()) display();
}

bool CbLookupSle::display() {
    gui::Control* dc = displayControl();
    if (!dc) return false;
    // The display control gets its text once: a display bound to a field of its own takes what
    // it shows, and an unchanged key leaves that field as it was.
    Value text{std::string()};
    // When nothing matches, text is still empty and the display control is cleared, so no text of
    // a former key remains.
    const bool found = displayText(text);
    dc->setValue(text);
    return found;
}

// Finds the text for the current value, in the table if a class is set, else in the list. On
// failure the argument is left untouched, which display() relies on for its empty default.
bool CbLookupSle::displayText(Value& text) {
    if (tableClass_.empty() && !hasList()) return false;
    const Value v = value();
    if (!tableClass_.empty()) {
        bool found = false;
        if (auto server = openTable()) {
            if (server->used()) {
                const Value key = seekKeyFor(v, true);
                if (seekKey(*server, key)) {
                    // A successful seek is not enough: the key reported for the record must equal
                    // the one sought. Strings are compared trimmed, so "A1  " matches "A1" but
                    // "A10" does not; other types must be exactly equal.
                    const Value k = server->orderInfo(38);
                    found = key.isString() ? k.isString() && core::allTrim(k.asString()) ==
                                                                 core::allTrim(key.asString())
                                           : exactlyEqual(k, key);
                    if (found) text = server->fieldGet(Value(displayField_));
                }
            }
            // Closed whether or not the key was found, and also when the server opened no table;
            // the text has been read by then.
            server->close();
        }
        return found;
    }
    const core::Array& list = arr(valueList_);
    // The first entry decides how the whole list is read, as pairs or as plain values. It exists,
    // because the test at the top let no empty list through.
    const bool pairs = list.front().isArray();
    for (const Value& entry : list) {
        bool match = false;
        if (pairs) {
            const Value k = keyOf(entry);
            match = v.isString() && k.isString()
                        ? core::allTrim(v.asString()) == core::allTrim(k.asString())
                        : exactlyEqual(v, k);
        } else {
            match = exactlyEqual(v, entry);
        }
        if (match) {
            // Tabs in a list text become blanks, as the display control shows it as one line of
            // text.
            text = Value(tabsToBlanks(textOf(textOfEntry(entry))));
            return true;
        }
    }
    return false;
}

// The message names the field where it has a caption: text, line break, then the caption in
// brackets. The focus is set after the box has closed, so the box cannot take it away again.
void CbLookupSle::refuse(const std::string& text, bool setFocus, bool message) {
    if (message) {
        const std::string caption = ownerText();
        core::errBox(ownerValue(owner()),
                     Value(caption.empty() ? text : text + "\r\n(" + caption + ")"));
    }
    if (setFocus) this->setFocus();
}

bool CbLookupSle::checkLink(const Value& lEmptyOk, const Value& lSetFocus, const Value& lMessage,
                            const Value& lCallSelect) {
    // Left-out arguments mean that empty is allowed, while focus, message and select call are off.
    const bool emptyOk = !lEmptyOk.isLogical() || lEmptyOk.asLogical();
    const bool setFocus = lSetFocus.isLogical() && lSetFocus.asLogical();
    const bool message = lMessage.isLogical() && lMessage.asLogical();
    const bool callSel = lCallSelect.isLogical() && lCallSelect.asLogical();
    // With neither table nor list there is nothing to check against, so every value passes.
    if (tableClass_.empty() && !hasList()) return true;
    // Holds the edit for the whole call: the message box and the select handlers run other code,
    // which might release it while this method still uses its members.
    core::ObjectPtr keep = weak_from_this().lock();
    const Value v = value();
    // An empty value is settled here without opening the table; the caller's wish alone decides
    // it.
    if (v.empty()) {
        if (!emptyOk)
            refuse(core::resString(5085, "Dieses Feld darf nicht leer sein!"), setFocus, message);
        return emptyOk;
    }
    bool valid = false;
    if (!tableClass_.empty()) {
        if (auto server = openTable()) {
            if (server->used() && seekKey(*server, seekKeyFor(v, false))) {
                // Compares the key field of the record found, not the index key, because a seek
                // block may have turned the value into something else. "12 " and "12" are equal
                // here, as strings are trimmed.
                const Value k = server->fieldGet(Value(keyField_));
                valid = v.isString() && k.isString()
                            ? core::allTrim(v.asString()) == core::allTrim(k.asString())
                            : exactlyEqual(v, k);
                // Must run before the server is closed, since the owner's method receives it with
                // the found record current.
                if (valid && callSel) callSelect(server.get());
            }
            server->close();
        }
    } else {
        const core::Array& list = arr(valueList_);
        const bool pairs = list.front().isArray();
        for (const Value& entry : list) {
            const Value k = pairs ? keyOf(entry) : entry;
            if (pairs && v.isString() && k.isString()) {
                // List keys are matched without regard to letter case: for a key "DE", typing "de
                // " is valid and the edit then holds "DE".
                if (core::upperTrim(v.asString()) == core::upperTrim(k.asString())) {
                    // The list's own key is stored, not the letter case that was typed; a
                    // typed key stays the user's change, also where no field is bound.
                    if (core::allTrim(v.asString()) != core::allTrim(k.asString())) {
                        // The flag is read before setValue() and put back after it, so the
                        // correction cannot wipe out the mark of a user change.
                        const bool typed = modified();
                        setValue(k);
                        if (typed) setModified(true);
                    }
                    valid = true;
                    break;
                }
            } else if (exactlyEqual(v, k)) {
                valid = true;
                break;
            }
        }
    }
    if (!valid) {
        refuse(core::resString(5277, "Ungültiger Feld-Wert!"), setFocus, message);
        return false;
    }
    return true;
}

void CbLookupSle::takeChoice(const Value& key) {
    setValue(key);
}

// Tells the owner, then the select block, about a chosen record. The owner's method is named after
// the table: "CUST" gives CUSTSELECT, and an owner without it is passed over. A null server skips
// this part, but the block still runs.
void CbLookupSle::callSelect(dbserver::DbServer* server) {
    core::ObjectPtr keep = weak_from_this().lock();
    if (server && owner()) {
        const Symbol method(core::upperTrim(tableName(*server)) + "SELECT");
        owner()->sendIfDefined(method,
                               {Value(server->weak_from_this().lock()), ui::selfValue(*this)});
    }
    if (!selectBlock_.isNil()) evalWith(selectBlock_, {ui::selfValue(*this)});
}

bool CbLookupSle::choose() {
    // The dialog and the select handlers run other code while this method is active; the reference
    // keeps the edit alive until display() at the end.
    core::ObjectPtr keep = weak_from_this().lock();
    const Value v = value();
    bool chosen = false;
    auto& registry = core::ClassRegistry::instance();
    // A list takes precedence here, even an empty one; the table dialog opens when no list is set
    // and a table class is.
    if (!valueList_.isArray() && !tableClass_.empty()) {
        if (owner()) owner()->setPointer(gui::POINTER_HOURGLASS);
        Value columns;
        if (columnList_.isArray() && !arr(columnList_).empty()) {
            columns = Value::array(arr(columnList_));
        } else {
            // Default columns are the key, the display field and then the supplementary fields in
            // the order they were added.
            core::Array c{Value(keyField_), Value(displayField_)};
            if (suppFields_.isArray())
                for (const Value& f : arr(suppFields_)) c.push_back(f);
            columns = Value::array(std::move(c));
        }
        // The list order sorts the dialog; without one the seek order is used. The seek itself
        // gets seekOrder_ separately below.
        const Value order(listOrder_.empty() ? seekOrder_ : listOrder_);
        const Value args[] = {ownerValue(owner()), Value(tableClass_), columns, order};
        core::ObjectPtr dlg = registry.create(Symbol("DBCHOICEDIALOG"), core::Args(args, 4));
        if (owner()) owner()->setPointer(gui::POINTER_ARROW);
        if (dlg) {
            // Column width, filter fields and start position are all sent before SHOW, so the
            // dialog has them when it appears.
            if (!autoWidth_.isNil()) dlg->send("AUTOWIDTHCOLUMN", {autoWidth_});
            if (filterFields_.isArray())
                dlg->send("FILTERFIELDS", {Value::array(arr(filterFields_))});
            dlg->send("SEEKACTUAL", {v, Value(seekOrder_), seekBlock_});
            assignCaption(*dlg, core::resString(5426, "Auswählen"));
            if (owner()) owner()->setPointer(gui::POINTER_ARROW);
            const int result = resultOf(dlg, dlg->send("SHOW"));
            const Value sel = dlg->send("SELECTED");
            // Both are needed: the dialog confirmed with 1 and a positive record selected.
            if (result == 1 && sel.isNumber() && sel.asNumber() > 0) {
                const Value s = dlg->send("SERVER");
                if (auto* server = s.isObject()
                                       ? dynamic_cast<dbserver::DbServer*>(s.asObject().get())
                                       : nullptr) {
                    // The key comes from the dialog server's current record. It is stored before
                    // callSelect(), so handlers that read the edit see the new value.
                    takeChoice(server->fieldGet(Value(keyField_)));
                    callSelect(server);
                    chosen = true;
                }
            }
            // Sent after a cancel as well, and last, because the server used above belongs to the
            // dialog.
            dlg->send("CLEANUP");
        }
    } else {
        core::Array items;
        const core::Array empty;
        const core::Array& list = valueList_.isArray() ? arr(valueList_) : empty;
        // The keys of the offered items, in their order.
        std::vector<Value> keys;
        for (const Value& entry : list) {
            if (entry.isArray()) {
                const core::Array& e = arr(entry);
                // A logical false as third element hides the entry. The dialog therefore counts
                // offered items: with A, hidden B and C, item 2 is C, which is why keys is filled
                // in step with items.
                if (e.size() > 2 && e[2].isLogical() && !e[2].asLogical()) continue;
                items.push_back(Value::array({textOfEntry(entry), keyOf(entry)}));
                keys.push_back(keyOf(entry));
            } else {
                items.push_back(entry);
                keys.push_back(entry);
            }
        }
        // Finds the item to preselect, counted from 1, with 0 for none. The first exact match
        // wins, and blanks around a string are not trimmed here.
        int pre = 0;
        if (!v.empty())
            for (size_t i = 0; i < keys.size(); ++i)
                if (exactlyEqual(keys[i], v)) {
                    pre = static_cast<int>(i) + 1;
                    break;
                }
        core::ObjectPtr dlg =
            makeChoiceDialog({ownerValue(owner()), Value::array(items), Value(pre)});
        if (dlg) {
            assignCaption(*dlg, core::resString(5426, "Auswählen"));
            const int result = resultOf(dlg, dlg->send("SHOW"));
            const int n = chosenItem(dlg->send("SELECTED"));
            // The number is checked against the offered keys before it becomes an index: item 1 is
            // keys[0].
            if (result == 1 && n >= 1 && n <= static_cast<int>(keys.size())) {
                takeChoice(keys[static_cast<size_t>(n - 1)]);
                if (!selectBlock_.isNil()) evalWith(selectBlock_, {ui::selfValue(*this)});
                chosen = true;
            }
        }
    }
    // Runs after a cancel too, so the shown text matches the edit whatever the dialog did.
    display();
    return chosen;
}

// Searches by what was typed, through the filter fields of the table or the texts of the list, and
// lets the user pick among the hits. False means the search could not start or was refused; a
// cancelled dialog still answers true.
bool CbLookupSle::searchRecordWithFilter() {
    auto& registry = core::ClassRegistry::instance();
    if (!filterFields_.isArray() && !valueList_.isArray()) return false;
    if (!registry.has(Symbol("LVCHOICEDIALOG"))) return false;
    core::ObjectPtr keep = weak_from_this().lock();
    if (!tableClass_.empty() && registry.has(tableClass_)) {
        RecordSearch search;
        // The callbacks use this edit through a plain pointer; the reference taken above keeps it
        // alive while searchRecords() runs them.
        search.open = [this] { return openTable(); };
        if (filterFields_.isArray())
            for (const Value& f : arr(filterFields_)) search.filterFields.emplace_back(textOf(f));
        search.filterOrder = filterOrder_;
        search.columns = {{keyField_, std::nullopt, 10, false},
                          {displayField_, std::nullopt, 15, true}};
        search.recordColumn = displayField_;
        search.setCaption = assignCaption;
        search.show = [](const core::ObjectPtr& dialog) {
            return resultOf(dialog, dialog->send("SHOW", {Value(gui::SHOW_CENTERED)}));
        };
        search.take = [this](dbserver::DbServer& server) {
            // Stores the key first, so that the select handlers find the new value in the edit.
            takeChoice(server.fieldGet(Value(keyField_)));
            callSelect(&server);
        };
        const SearchEnd end = searchRecords(search);
        if (end == SearchEnd::kConfirmed) display();
        return end != SearchEnd::kRefused;
    }
    // The value list (also when the table class names no class).
    const core::Array empty;
    const core::Array& list = valueList_.isArray() ? arr(valueList_) : empty;
    if (list.empty()) return true;
    // The typed text is matched in lower case anywhere in an entry's text: "ber" finds both
    // "Bergen" and "Oberhof". Keys are not searched.
    const std::string text = core::lowerAnsi(core::allTrim(textValue()));
    if (text.empty()) {
        // An empty search text would match each entry, so it is turned down with a beep.
        core::msgBeep();
        return false;
    }
    core::Array matches;
    for (const Value& entry : list)
        if (core::lowerAnsi(textOf(textOfEntry(entry))).find(text) != std::string::npos)
            matches.push_back(entry);
    core::ObjectPtr dlg = makeChoiceDialog({ownerValue(owner()), Value::array(matches)});
    if (!dlg) return true;
    assignCaption(*dlg, core::resString(5426, "Auswählen"));
    const int result = resultOf(dlg, dlg->send("SHOW"));
    if (result == 1) {
        const int n = chosenItem(dlg->send("SELECTED"));
        // The number counts within matches, not within the full list: with hits at entries 4 and
        // 9, item 2 means entry 9.
        if (n >= 1 && n <= static_cast<int>(matches.size())) {
            takeChoice(keyOf(matches[static_cast<size_t>(n - 1)]));
            if (!selectBlock_.isNil()) evalWith(selectBlock_, {ui::selfValue(*this)});
        }
        display();
    }
    return true;
}

// Lets go of the list, the seek block and the display control. A later display() then finds no
// control and returns at once, without opening the table.
bool CbLookupSle::close(const Value&) {
    valueList_ = Value();
    seekBlock_ = Value();
    displayControl_.reset();
    return true;
}

// The event's direction is not looked at, so the text is refreshed both on entering and on
// leaving, after the base class has done its part.
void CbLookupSle::focusChange(gui::FocusEvent& e) {
    ui::LookupSLE::focusChange(e);
    display();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(
    CbLookupMultiSle, "CBLOOKUPMULTISLE", ui::LookupSLE,
    KB_METHOD_FN(CbLookupMultiSle, "FILLUSING",
                 [](CbLookupMultiSle& e, const Value& v) { return e.fillUsing(v); }),
    KB_METHOD_FN(CbLookupMultiSle, "DISPLAYCONTROL",
                 [](CbLookupMultiSle& e, const Value& c) {
                     e.setDisplayControl(c);
                     return c;
                 }),
    KB_METHOD_FN(CbLookupMultiSle, "SETVALUE",
                 [](CbLookupMultiSle& e, const Value& p) {
                     // The script method takes item positions, unlike the C++ setValue(), which
                     // takes key text. Elements that are no numbers are left out, and an argument
                     // that is no array empties the edit.
                     std::vector<int> pos;
                     if (p.isArray())
                         for (const Value& n : *p.asArray())
                             if (n.isNumber()) pos.push_back(static_cast<int>(n.asNumber()));
                     e.setPositions(pos);
                 }),
    KB_METHOD_FN(CbLookupMultiSle, "GETELEMENT",
                 [](CbLookupMultiSle& e, const Value& n) {
                     return n.isNumber() ? e.getElement(static_cast<int>(n.asNumber())) : Value();
                 }),
    KB_METHOD(CbLookupMultiSle, display),
    KB_METHOD_FN(CbLookupMultiSle, "CLOSE",
                 [](CbLookupMultiSle& e, const Value& ev) { return e.close(ev); }))

void CbLookupMultiSle::init() {
    ui::LookupSLE::init();
    setLookup(ui::functionBlock([this](core::Args) -> Value {
        choose();
        return {};
    }));
    // The keys are meant to come from the list, so typing is switched off; the dialog and code can
    // still change the content.
    browse::setReadOnly(*this, Value(true));
}

// The value is stored unchecked; the methods that read it test for an array themselves.
bool CbLookupMultiSle::fillUsing(const Value& values) {
    valueList_ = values;
    return true;
}

gui::Control* CbLookupMultiSle::displayControl() const {
    return controlOf(displayControl_);
}

// Works as in the single edit: a value that is no control is ignored, an accepted one is disabled
// and filled at once.
void CbLookupMultiSle::setDisplayControl(const Value& control) {
    auto* c = control.isObject() ? dynamic_cast<gui::Control*>(control.asObject().get()) : nullptr;
    if (!c) return;
    displayControl_ = control.asObject();
    c->disable();
    display();
}

// Positions count from 1, so 1 reads index 0; anything outside the list, or no list at all, gives
// nil.
Value CbLookupMultiSle::getElement(int position) const {
    if (!valueList_.isArray() || position < 1 ||
        position > static_cast<int>(arr(valueList_).size()))
        return {};
    return keyOf(arr(valueList_)[static_cast<size_t>(position - 1)]);
}

// Turns comma-separated keys into positions, keeping the order of the text. For keys R, G, B the
// value "B, R,X" gives positions 3 and 1: blanks are trimmed, the unknown X is dropped, and the
// edit ends up with "B,R".
void CbLookupMultiSle::setValue(const Value& v) {
    if (!v.isString() || !valueList_.isArray() || arr(valueList_).empty()) {
        // Without a list no key can be matched, so the value goes to the base class as it is.
        ui::LookupSLE::setValue(v);
        return;
    }
    const core::Array& list = arr(valueList_);
    const bool pairs = list.front().isArray();
    std::vector<int> chosen;
    const core::ArrayPtr parts = core::string2Array(v.asString(), ",");
    for (const Value& part : *parts) {
        const std::string p = core::allTrim(textOf(part));
        for (size_t i = 0; i < list.size(); ++i) {
            const Value k = pairs ? keyOf(list[i]) : list[i];
            if (core::allTrim(textOf(k)) == p) {
                chosen.push_back(static_cast<int>(i) + 1);
                // The first entry with this key wins, so a key that occurs twice in the list
                // yields one position.
                break;
            }
        }
    }
    positions_ = chosen;
    setPositions(positions_);
}

// Joins the trimmed keys of the given positions with commas and stores the text through the base
// class. Calling this class's own setValue() here would lead straight back into this method.
void CbLookupMultiSle::setPositions(const std::vector<int>& positions) {
    std::string text;
    for (int n : positions) {
        if (!text.empty()) text += ",";
        text += core::allTrim(textOf(getElement(n)));
    }
    ui::LookupSLE::setValue(Value(text));
}

bool CbLookupMultiSle::display() {
    gui::Control* dc = displayControl();
    if (!dc) return false;
    // Cleared first, so that each early return below leaves an empty display and no text of a
    // former choice.
    dc->setValue(Value(std::string()));
    if (!valueList_.isArray() || arr(valueList_).empty()) return false;
    const core::Array& list = arr(valueList_);
    // Entries of a plain list have no separate text, so there is nothing to show beside the keys.
    if (positions_.empty() || !list.front().isArray()) return false;
    std::string text;
    for (int n : positions_) {
        // Positions are kept apart from the list, which fillUsing() can replace with a shorter
        // one; those no longer in range are skipped.
        if (n < 1 || n > static_cast<int>(list.size())) continue;
        if (!text.empty()) text += ",";
        text += textOf(textOfEntry(list[static_cast<size_t>(n - 1)]));
    }
    dc->setValue(Value(text));
    return false;
}

// Offers the whole list with the present positions preselected and takes over the set the user
// confirms.
void CbLookupMultiSle::choose() {
    core::ObjectPtr keep = weak_from_this().lock();
    core::Array pre;
    for (int n : positions_) pre.push_back(Value(n));
    const core::Array empty;
    core::ObjectPtr dlg = makeChoiceDialog(
        {ownerValue(owner()), Value::array(valueList_.isArray() ? arr(valueList_) : empty),
         Value::array(pre), Value(true)});
    if (!dlg) return;
    // Lets the user confirm with nothing selected, which is how the edit is emptied.
    dlg->send("PERMITEMPTY", {Value(true)});
    const int result = resultOf(dlg, dlg->send("SHOW", {Value(gui::SHOW_CENTERED)}));
    // A cancel leaves before positions_ is touched, so the former choice stays complete.
    if (result != 1) return;
    const Value sel = dlg->send("SELECTED");
    // The old set is replaced, not extended; an empty selection leaves no positions and so an
    // empty text.
    positions_.clear();
    if (sel.isArray())
        for (const Value& n : arr(sel))
            if (n.isNumber()) positions_.push_back(static_cast<int>(n.asNumber()));
    setPositions(positions_);
    display();
}

bool CbLookupMultiSle::close(const Value&) {
    valueList_ = Value();
    displayControl_.reset();
    return true;
}

// Whatever is not a logical false switches read-only on, a nil argument included. Controls that
// are no single-line edits are left unchanged.
void setReadOnly(gui::Control& control, const Value& readOnly) {
    const bool on = !readOnly.isLogical() || readOnly.asLogical();
    if (auto* e = dynamic_cast<gui::SingleLineEdit*>(&control)) e->setReadOnly(on);
}

// Lets dialog templates name both lookup edits as control classes; the factory then builds them
// with the owner and the item's id. Without these entries the factory would not know the two
// names.
void registerLookupEdits() {
    auto& factory = gui::ControlFactory::instance();
    factory.add(
        Symbol("CBLOOKUPSLE"),
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<CbLookupSle>(&owner, item.id);
        });
    factory.add(
        Symbol("CBLOOKUPMULTISLE"),
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<CbLookupMultiSle>(&owner, item.id);
        });
}

}  // namespace kb::browse
