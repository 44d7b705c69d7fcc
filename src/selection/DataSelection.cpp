/*
 * Holds the fields, columns and criteria chosen for a table and runs the record walk over it. In
 * walk(), SelectionRun calls checkMultiple(), which expands multi-value and word criteria and then
 * has prepareRun() turn names into field positions. A record goes through checkKriterien() and, if
 * it passes, through createSelectedFieldArray(). The runPrepared_ flag tells those two whether the
 * resolved lists belong to a running walk or must be built for a single call; resetMultiple() ends
 * the run.
 */
#include "selection/DataSelection.h"

#include "selection/SelectionSupport.h"

#include <algorithm>

#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"
#include "platform/rdd/WorkAreas.h"

namespace kb::selection {

using core::Array;
using core::Symbol;
using core::Value;

DataSelectionVirtualField::DataSelectionVirtualField(const Symbol& name, std::string desc,
                                                     const Value& picture, const Value& nameText)
    : symName(name), cDesc(std::move(desc)) {
    if (picture.isString()) cPicture = picture.asString();
    if (nameText.isString()) cName = nameText.asString();
}

// The script-side form: a first argument that is no symbol is turned into one from its text, and a
// description that is no text becomes empty.
DataSelectionVirtualField::DataSelectionVirtualField(core::Args args)
    : DataSelectionVirtualField(
          core::argAt(args, 0).isSymbol() ? core::argAt(args, 0).asSymbol()
                                          : Symbol(core::argAt(args, 0).toText()),
          core::argAt(args, 1).isString() ? core::argAt(args, 1).asString() : std::string(),
          core::argAt(args, 2), core::argAt(args, 3)) {}

std::string DataSelectionVirtualField::name() const {
    return cName.empty() ? symName.name() : cName;
}

KB_DEFINE_CLASS(DataSelectionVirtualField, core::Object,
                KB_METHOD_AS(DataSelectionVirtualField, "NAME", name),
                KB_METHOD(DataSelectionVirtualField, symName),
                KB_METHOD(DataSelectionVirtualField, cDesc),
                KB_METHOD(DataSelectionVirtualField, cPicture),
                KB_METHOD(DataSelectionVirtualField, cName))

Value ObjectMethodBlock::eval(const Value& a, const Value& b) {
    if (!oOwner) return {};
    return oOwner->send(symMethod, {a, b});
}

KB_DEFINE_CLASS(ObjectMethodBlock, core::Object, KB_METHOD(ObjectMethodBlock, eval))

DataSelection::DataSelection(core::ObjectPtr owner, std::shared_ptr<dbserver::DbServer> server,
                             const Value& virtuals, const Value& excluded)
    : oServer(std::move(server)), oOwner(std::move(owner)) {
    // isExcluded() dereferences the array without a test, so it may be called only while this flag
    // is true.
    const bool exclude = excluded.isArray() && excluded.asArray() && !excluded.asArray()->empty();
    auto isExcluded = [&](const Symbol& name) {
        for (const Value& e : *excluded.asArray())
            if ((e.isSymbol() && e.asSymbol() == name) ||
                (e.isString() && Symbol(e.asString()) == name))
                return true;
        return false;
    };
    // Without a server the object stays usable but empty: no fields are offered and the virtuals
    // are not kept.
    if (!oServer) return;
    // The table's own name: a second open of the table has another alias ("KUNDE_2").
    const std::string table = rdd::WorkAreas::defaultAlias(oServer->fileName());
    symServer = table.empty() ? oServer->nameSym() : Symbol(table);
    for (int pos = 1; pos <= oServer->fCount(); ++pos) {
        const Symbol name = oServer->fieldSym(pos);
        if (exclude && isExcluded(name)) continue;
        const auto field = oServer->dataField(Value(pos));
        const auto& label = field ? field->hyperLabel() : nullptr;
        aFields.push_back({label ? label->caption() : name.name(), name.name()});
    }
    if (virtuals.isArray() && virtuals.asArray() && !virtuals.asArray()->empty()) {
        for (const Value& v : *virtuals.asArray())
            if (auto* f = dynamic_cast<DataSelectionVirtualField*>(v.asObject().get()))
                aFields.push_back({f->cDesc, f->name()});
        aVirtuals = *virtuals.asArray();
    }
}

DataSelection::~DataSelection() = default;

size_t DataSelection::addKriterium(const Symbol& field, const Value& caption, const Value& lookup,
                                   const Value& valueSym, const Value& displaySym,
                                   const Value& order) {
    auto k = std::make_shared<SelectKriterium>(*oServer, field, caption, lookup, valueSym,
                                               displaySym, order);
    // The dividers are copied when the criterion is added, so a later change of aDivider does not
    // reach the copies in criteria added earlier.
    if (aDivider && !aDivider->empty()) k->aDivider = *aDivider;
    aKriterien.push_back(std::move(k));
    return aKriterien.size();
}

void DataSelection::setOrder(const Value& order) {
    if (!order.isString() || order.asString().empty()) return;
    cOrder = order.asString();
    if (oServer) oServer->setOrder(order);
}

Array DataSelection::selectionArray(const Symbol& field) {
    for (const auto& k : aKriterien)
        if (k->symField == field) return k->getLookupArray();
    return {};
}

namespace {

// The member pointer lets the four setters share one search. The switch is answered even when no
// criterion has the field, so the answer does not show that anything was set.
bool setMode(std::vector<SelectKriteriumPtr>& list, const Symbol& field, const Value& on,
             bool SelectKriterium::*mode) {
    const bool value = on.isLogical() ? on.asLogical() : true;
    for (const auto& k : list) {
        if (k->symField == field) {
            (*k).*mode = value;
            break;
        }
    }
    return value;
}

}  // namespace

bool DataSelection::setKriteriumGoogle(const Symbol& field, const Value& on) {
    return setMode(aKriterien, field, on, &SelectKriterium::lGoogle);
}
bool DataSelection::setKriteriumList(const Symbol& field, const Value& on) {
    return setMode(aKriterien, field, on, &SelectKriterium::lList);
}
bool DataSelection::setKriteriumMultiple(const Symbol& field, const Value& on) {
    return setMode(aKriterien, field, on, &SelectKriterium::lMultiple);
}
bool DataSelection::setKriteriumWildcard(const Symbol& field, const Value& on) {
    return setMode(aKriterien, field, on, &SelectKriterium::lWildcard);
}

// fieldPos carries three cases for readValue(): above 0 is the position of a stored field, -1
// means read by name, 0 means computed. A field at position 4 gives 4, and an unknown name that is
// not computed gives -1.
DataSelection::Read DataSelection::resolve(const Symbol& name, bool computed) const {
    Read r;
    r.name = name;
    if (!computed) r.fieldPos = oServer->fieldPos(Value(name));
    // A name the table does not have is read by name, so that the server reports it.
    if (!computed && r.fieldPos == 0) r.fieldPos = -1;
    return r;
}

Value DataSelection::readValue(const Read& r) {
    if (r.fieldPos > 0) return oServer->fieldGet(Value(r.fieldPos));
    if (r.fieldPos < 0) return oServer->fieldGet(Value(r.name));
    return computedProperty(*oServer, r.name);
}

// For a multiple criterion uBis is borrowed to hold the array of pieces cut from uVon, and for a
// word criterion aGoogle receives the upper-cased words. Inactive criteria are left alone.
// prepareRun() comes last, and the run ends with resetMultiple().
void DataSelection::checkMultiple() {
    for (const auto& k : aKriterien) {
        if (!k->lAktiv) continue;
        if (k->lMultiple) {
            Array values;
            const std::string text = k->uVon.isNil() ? std::string() : k->uVon.toText();
            for (std::string& piece :
                 splitString2Array(text, aDivider.value_or(std::vector<std::string>{})))
                values.emplace_back(std::move(piece));
            k->uBis = Value::array(std::move(values));
        }
        if (k->lGoogle && !k->uVon.empty()) {
            k->aGoogle.clear();
            for (const std::string& piece : text2Array(k->uVon.toText(), " ", "\""))
                k->aGoogle.emplace_back(core::upperAnsi(piece));
        }
    }
    prepareRun();
}

// runKriterien_ holds plain pointers into aKriterien, so criteria must not be removed while a run
// is going on. With no open table both lists stay empty and the flag is not raised.
void DataSelection::prepareRun() {
    runKriterien_.clear();
    runColumns_.clear();
    if (!oServer || !oServer->used()) return;
    for (const auto& k : aKriterien)
        if (k->lAktiv) runKriterien_.emplace_back(k.get(), resolve(k->symField, k->lAccess));
    for (const FieldEntry& e : aSelected) {
        const Symbol name(e.name);
        bool computed = hasComputedProperty(*oServer, name);
        // A computed property normally wins over a stored field of the same name; lPreferField
        // turns that round, but only where the table really has the field.
        if (computed && lPreferField && oServer->dataField(Value(name))) computed = false;
        runColumns_.push_back(resolve(name, computed));
    }
    runPrepared_ = true;
}

bool DataSelection::checkKriterien() {
    // Outside a run the criteria and columns are resolved for this one call.
    const bool inRun = runPrepared_;
    if (!inRun) prepareRun();
    const core::ObjectPtr server = oServer;
    bool passed = true;
    for (auto& [k, read] : runKriterien_) {
        if (!k->checkValues(readValue(read), server)) {
            passed = false;
            break;
        }
    }
    // Restoring the flag makes a single call resolve afresh next time, while inside a walk it
    // stays true and the lists are reused for the next record.
    runPrepared_ = inRun;
    return passed;
}

// Clears the arrays that checkMultiple() put into uBis, so that they are not taken for an upper
// bound afterwards, and drops the flag so that later calls resolve again.
void DataSelection::resetMultiple() {
    for (const auto& k : aKriterien)
        if (k->lAktiv && k->lMultiple) k->uBis = Value();
    runPrepared_ = false;
}

std::vector<Value> DataSelection::createSelectedFieldArray() {
    const bool inRun = runPrepared_;
    if (!inRun) prepareRun();
    std::vector<Value> out;
    out.reserve(runColumns_.size());
    for (const Read& r : runColumns_) out.push_back(readValue(r));
    runPrepared_ = inRun;
    return out;
}

SelectionRun::SelectionRun(DataSelection& s) : s_(s) {
    s_.checkMultiple();
}

SelectionRun::~SelectionRun() {
    s_.resetMultiple();
}

// A missing or closed table counts as a completed walk without any visit. The row lives only for
// the duration of the visit call, so a visitor that needs the values later must copy them.
bool DataSelection::walk(const std::function<bool(const std::vector<Value>* row)>& visit) {
    if (!oServer || !oServer->used()) return true;
    // The destructor of this object resets the criteria, also when visit ends the loop early or
    // throws.
    SelectionRun run(*this);
    oServer->suspendNotification();
    bool completed = true;
    for (oServer->goTop(); !oServer->eof(); oServer->skip(1)) {
        bool go;
        if (checkKriterien()) {
            const std::vector<Value> row = createSelectedFieldArray();
            go = visit(&row);
        } else {
            go = visit(nullptr);
        }
        if (!go) {
            completed = false;
            break;
        }
    }
    oServer->resetNotification();
    return completed;
}

// The run lists are cleared together with aKriterien, because their pointers would otherwise refer
// to destroyed criteria. The server is closed only if it is still in use, then released.
void DataSelection::cleanup() {
    if (oServer) {
        if (oServer->used()) oServer->close();
        oServer.reset();
    }
    aSelected.clear();
    aFields.clear();
    aKriterien.clear();
    aVirtuals.clear();
    aBreite.clear();
    aAusrichtung.clear();
    aTitel.clear();
    runKriterien_.clear();
    runColumns_.clear();
    runPrepared_ = false;
}

KB_DEFINE_CLASS(DataSelection, core::Object,
                KB_METHOD_FN(DataSelection, "CHECKKRITERIEN",
                             [](DataSelection& s, const Value&, const Value&) {
                                 return s.checkKriterien();
                             }),
                KB_METHOD(DataSelection, checkMultiple), KB_METHOD(DataSelection, resetMultiple),
                KB_METHOD(DataSelection, cleanup))

}  // namespace kb::selection
