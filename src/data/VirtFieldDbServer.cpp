/*
 * Extends the field access of a table class with properties that are numbered from realCount_ + 1
 * on. Each access, by position or by name, tries the real fields first and then the list of
 * virtual fields, whose value is read or assigned by sending the property's name to the object
 * itself. The list and realCount_ are the shared state: the constructors take the count, the first
 * access that needs the list builds it, and a successful close() clears both.
 */
#include "data/VirtFieldDbServer.h"

#include "platform/core/CodePage.h"

namespace kb::data {

using core::Args;
using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(VirtFieldDbServer, DictDbServer, KB_METHOD(VirtFieldDbServer, fieldPos),
                KB_METHOD(VirtFieldDbServer, fieldGet), KB_METHOD(VirtFieldDbServer, fieldPut),
                KB_METHOD(VirtFieldDbServer, fieldSpec),
                KB_METHOD(VirtFieldDbServer, fieldHyperLabel), KB_METHOD(VirtFieldDbServer, name),
                KB_METHOD(VirtFieldDbServer, notifyAllFieldsChanged),
                KB_METHOD(VirtFieldDbServer, notifyVirtualFieldsChanged),
                KB_METHOD(VirtFieldDbServer, close))

VirtFieldDbServer::VirtFieldDbServer(const Value& file, bool share, bool readOnly,
                                     std::string driver)
    : DictDbServer(file, share, readOnly, std::move(driver)) {
    // Taken once, directly after the base class has opened the table; every virtual position is an
    // offset from this number.
    realCount_ = DictDbServer::fCount();
}

VirtFieldDbServer::VirtFieldDbServer(Args args) : DictDbServer(args) {
    realCount_ = DictDbServer::fCount();
}

// The list is not built in the constructor because virtualFields() called there would reach this
// class's empty version instead of the derived one. After close() the closed_ flag keeps it empty.
const std::vector<VirtFieldDbServer::VirtualField>& VirtFieldDbServer::virtualFieldList() const {
    if (!listBuilt_ && !closed_) {
        list_ = virtualFields();
        listBuilt_ = true;
    }
    return list_;
}

// With 10 real fields, position 12 gives k = 2 and so list[1]; position 10 gives k = 0 and a null
// pointer, as does a position past the last virtual field.
const VirtFieldDbServer::VirtualField* VirtFieldDbServer::virtualAt(int pos) const {
    const auto& list = virtualFieldList();
    int k = pos - realCount_;
    return k >= 1 && k <= static_cast<int>(list.size()) ? &list[k - 1] : nullptr;
}

// Text is trimmed and upper-cased before the comparison, while a symbol is compared as it is. Of
// two entries with the same name the first is found.
int VirtFieldDbServer::virtualIndexOf(const Value& field) const {
    Symbol sym;
    if (field.isSymbol())
        sym = field.asSymbol();
    else if (field.isString())
        sym = Symbol(core::upperTrim(field.asString()));
    else
        return 0;
    const auto& list = virtualFieldList();
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k].name == sym) return static_cast<int>(k) + 1;
    return 0;
}

// The symbols NAME and STATUS are answered by DbServer's own lookup alone, so a virtual field of
// either name is not found here by symbol. Any other field falls back to the virtual list when the
// table does not have it.
int VirtFieldDbServer::fieldPos(const Value& field) const {
    if (field.isSymbol() &&
        (field.asSymbol() == Symbol("NAME") || field.asSymbol() == Symbol("STATUS")))
        return DbServer::fieldPos(field);
    int pos = DictDbServer::fieldPos(field);
    if (pos == 0) {
        int k = virtualIndexOf(field);
        if (k) pos = realCount_ + k;
    }
    return pos;
}

// A position up to realCount_ goes to the base class, and one beyond the virtual fields gives an
// empty value. A name is first turned into a real position, then looked up among the virtual
// fields; a name found in neither place ends in noIvarGet.
Value VirtFieldDbServer::fieldGet(const Value& field) {
    if (field.isNumber()) {
        int n = static_cast<int>(field.asNumber());
        if (n <= realCount_) return DictDbServer::fieldGet(field);
        const VirtualField* v = virtualAt(n);
        return v ? sendIfDefined(v->name) : Value();
    }
    if (int pos = DictDbServer::fieldPos(field)) return DictDbServer::fieldGet(Value(pos));
    if (int k = virtualIndexOf(field)) return send(virtualFieldList()[k - 1].name);
    Symbol sym = field.isSymbol() ? field.asSymbol() : Symbol(core::upperAnsi(field.toText()));
    return noIvarGet(sym);
}

// Follows the same path as fieldGet. Assigning to a virtual field that is not writable changes
// nothing and answers an empty value, without going on to noIvarPut.
Value VirtFieldDbServer::fieldPut(const Value& field, const Value& value) {
    if (field.isNumber()) {
        int n = static_cast<int>(field.asNumber());
        if (n <= realCount_) return DictDbServer::fieldPut(field, value);
        const VirtualField* v = virtualAt(n);
        return v && v->writable ? sendIfDefined(v->name, {value}) : Value();
    }
    if (int pos = DictDbServer::fieldPos(field)) return DictDbServer::fieldPut(Value(pos), value);
    if (int k = virtualIndexOf(field)) {
        const VirtualField& v = virtualFieldList()[k - 1];
        return v.writable ? send(v.name, {value}) : Value();
    }
    Symbol sym = field.isSymbol() ? field.asSymbol() : Symbol(core::upperAnsi(field.toText()));
    return noIvarPut(sym, value);
}

dbserver::FieldSpecPtr VirtFieldDbServer::fieldSpec(const Value& field) const {
    if (auto spec = DictDbServer::fieldSpec(field)) return spec;
    // Neither a table field nor a virtual one: no specification (and no unknown-field box).
    const VirtualField* v = nullptr;
    if (field.isNumber())
        v = virtualAt(static_cast<int>(field.asNumber()));
    else if (int k = virtualIndexOf(field))
        v = &virtualFieldList()[static_cast<size_t>(k - 1)];
    if (!v) return nullptr;
    const Symbol sym = v->name;
    // Reading the value changes nothing of the server's; fieldGet only selects its area.
    Value value = const_cast<VirtFieldDbServer*>(this)->fieldGet(field);
    char type = value.typeLetter();
    // The length of a text field follows the value of the current record, so it can differ from
    // one record to the next; every other type gets 20 with no decimals.
    int length = type == 'C' ? static_cast<int>(core::utf8Length(value.asString())) : 20;
    auto label = std::make_shared<dbserver::HyperLabel>(sym, properCase(sym.name()));
    return std::make_shared<dbserver::FieldSpec>(label, type, length, 0);
}

dbserver::HyperLabelPtr VirtFieldDbServer::fieldHyperLabel(int pos) {
    if (auto f = dataField(Value(pos)); f && f->hyperLabel()) return f->hyperLabel();
    if (const VirtualField* v = virtualAt(pos))
        return std::make_shared<dbserver::HyperLabel>(v->name, properCase(v->name.name()));
    return nullptr;
}

// The qualified calls go straight to DbServer and pass by the overrides of this class, so the
// virtual list plays no part in the answer.
Value VirtFieldDbServer::name() {
    dbserver::AreaSelection area(*this);
    if (DbServer::fieldPos(Value("NAME")) > 0) return DbServer::fieldGet(Value("NAME"));
    return hyperLabel() ? Value(hyperLabel()->name().name()) : Value(alias());
}

// The base class does not know the virtual fields, so they are announced in a second step;
// otherwise controls bound to them would keep showing the old values.
void VirtFieldDbServer::notifyAllFieldsChanged() {
    dbserver::AreaSelection area(*this);
    DictDbServer::notifyAllFieldsChanged();
    notifyVirtualFieldsChanged();
}

void VirtFieldDbServer::notifyVirtualFieldsChanged() {
    dbserver::AreaSelection area(*this);
    for (const auto& v : virtualFieldList()) notify(kFieldChange, Value(v.name));
}

// The state is reset only when the base class really closed; after a failed close the positions
// and the list stay valid.
bool VirtFieldDbServer::close() {
    bool ok = DictDbServer::close();
    if (ok) {
        list_.clear();
        listBuilt_ = false;
        closed_ = true;
        realCount_ = 0;
    }
    return ok;
}

}  // namespace kb::data
