/*
 * Adds to the table servers what plans and their rows need beyond plain storage: values computed
 * from other fields or tables, date stamps on commit, and positions kept in sequence. A plan row's
 * commit and delete pass to shared helpers together with a way to open a second instance of the
 * same table, which each row class supplies through second(). Lists of numbers are stored as text
 * joined by "|" and are taken apart again on reading.
 */
#include "data/PlanTables.h"

#include "appstate/AppUtilities.h"
#include "appstate/EnhancedAppState.h"
#include "data/ClsMaschGer.h"
#include "data/KeyNumbering.h"
#include "data/MasterTables.h"
#include "data/PlanRowPositions.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Args;
using core::Symbol;
using core::Value;

// GETBAUSTNR by name draws the next site number (committing it unless given .F.).
KB_DEFINE_CLASS(Pos, AppDbServer, KB_METHOD(Pos, fName), KB_METHOD(Pos, firmKat),
                KB_METHOD(Pos, firmKatArray), KB_METHOD(Pos, isFirmKat),
                KB_METHOD(Pos, baustellName), KB_METHOD(Pos, satzBeschr),
                KB_METHOD(Pos, druckDokListe), KB_METHOD(Pos, saveDruckDokListe),
                KB_METHOD_FN(
                    Pos, "GETBAUSTNR", [](Pos&, bool commit) { return getBaustNr(commit); }, true))
KB_DEFINE_CLASS(PlanRowTable, AppDbServer)

Pos::Pos(Args args) : AppDbServer("POS", args) {
    // The drawer works on the server it is handed. A number of 0 or less counts as a failed draw:
    // it answers false and leaves BAUSTNR untouched.
    setKeyDrawer([](BufferServer& s) {
        const int64_t nr = getBaustNr();
        if (nr <= 0) return false;
        s.fieldPut(Value("BAUSTNR"), Value(nr));
        return true;
    });
}
KB_DEFINE_CLASS(PosArb, PlanRowTable, KB_METHOD(PosArb, setSpr), KB_METHOD(PosArb, getSpr),
                KB_METHOD(PosArb, maschinenBeschreibung))
KB_DEFINE_CLASS(PosAllg, PlanRowTable)
KB_DEFINE_CLASS(PosSub, PlanRowTable)
KB_DEFINE_CLASS(PosGefSt, AppDbServer)
KB_DEFINE_CLASS(PosPers, AppDbServer)

namespace {

// Both firmKatArray and isFirmKat walk this list, so its order is the order of the array and a
// change here affects both.
const char* const kFirmKatFields[] = {"FIRMKAT", "FIRMKAT2", "FIRMKAT3", "FIRMKAT4"};

}  // namespace

// --- POS

std::vector<VirtFieldDbServer::VirtualField> Pos::virtualFields() const {
    // Each of these names is also a method registered for the class. FIRMKAT is at the same time
    // the first name in kFirmKatFields.
    return {{Symbol("FNAME")},        {Symbol("FIRMKAT")},    {Symbol("FIRMKATARRAY")},
            {Symbol("BAUSTELLNAME")}, {Symbol("SATZBESCHR")}, {Symbol("DRUCKDOKLISTE")}};
}

// The stamp has to be in the buffer before the base class writes it, and appendPending is asked
// while the new record is still pending. The argument is not used, and a server that is not open
// gets no stamp.
bool Pos::commit(const Value&) {
    if (used()) fieldPut(Value(appendPending() ? "DATERF" : "DATAEND"), Value(core::Date::today()));
    return AppDbServer::commit(Value());
}

std::string Pos::fName() {
    return lookUpFirm(fieldGet(Value("FIRMENNR")), "FNAME");
}
// This is the contractor's category; isFirmKat goes by the plan's own fields, so the two can
// differ.
std::string Pos::firmKat() {
    return lookUpFirm(fieldGet(Value("FIRMENNR")), "FIRMKAT");
}

Value Pos::firmKatArray() {
    core::Array cats;
    for (const char* f : kFirmKatFields) {
        std::string t = text(f);
        // Empty fields are left out, so an index in the array does not tell the field: with only
        // the first and third filled, the third field's category is the second element.
        if (!t.empty()) cats.emplace_back(t);
    }
    return Value::array(std::move(cats));
}

bool Pos::isFirmKat(const Value& cKat) {
    if (!cKat.isString()) return false;
    // Only the argument is put in upper case; the fields are compared as text() gives them.
    const std::string kat = core::upperTrim(cKat.asString());
    for (const char* f : kFirmKatFields)
        if (text(f) == kat) return true;
    return false;
}

std::string Pos::baustellName() {
    std::string name = text("BAUSTELLE");
    return name.empty() ? appstate::firstLine(text("BBESCHR")) : name;
}

Value Pos::druckDokListe() {
    core::Array docs;
    const auto pieces = core::listAsArray(text("DRUCKDOK"), "|");
    for (const auto& piece : *pieces) {
        const double n = textValue(piece.isString() ? piece.asString() : std::string());
        // Parts without a positive number are dropped: "3|0|7" gives 3 and 7.
        if (n > 0) docs.emplace_back(n);
    }
    return Value::array(std::move(docs));
}

Pos& Pos::saveDruckDokListe(const Value& aDocs, const Value& lSave) {
    std::string list;
    if (aDocs.isArray() && aDocs.asArray()) {
        for (const Value& doc : *aDocs.asArray()) {
            Value n = doc;
            if (doc.isObject() && doc.asObject())
                n = doc.asObject()->sendIfDefined(Symbol("GETVALUE"), {Value(Symbol("DOKNAME"))});
            // Skips items that give no number, such as an object whose DOKNAME is not numeric.
            if (!n.isNumber()) continue;
            if (!list.empty()) list += "|";
            list += numberText(n.asNumber());
        }
    }
    // The buffer is filled whether or not lSave is set. An aDocs that is no array leaves the list
    // empty and so clears the field.
    fieldPut(Value("DRUCKDOK"), Value(list));
    if (lSave.isLogical() && lSave.asLogical() && used()) {
        const uint32_t record = recNo();
        // The second instance writes this one field alone, so other unsaved edits of the plan stay
        // in the buffer here.
        auto other = openTable<Pos>(false);
        // The position is confirmed before the lock is asked for, so that the list cannot land in
        // another record.
        if (other->used() && other->goTo(record) && !other->DbServer::eof() &&
            other->recNo() == record && other->lockCurrentRecord()) {
            other->fieldPut(Value("DRUCKDOK"), Value(list));
            // A failed write shows its error; the plan's own record still holds the list.
            (void)other->commit();
            other->unlock();
        }
        other->close();
    }
    return *this;
}

// --- plan rows

bool PlanRowTable::commit(const Value& lRenumber) {
    // What is passed is a way to open the second instance, not an open one; second() is virtual,
    // so each row class opens its own table.
    return planRowCommit(*this, lRenumber, [this] { return second(); });
}

bool PlanRowTable::deleteRecord() {
    return planRowDelete(*this, [this] { return second(); });
}

// A separate instance has its own record position, so moving other rows does not shift the row on
// which this server stands.
std::shared_ptr<BufferServer> PosArb::second() const {
    return openTable<PosArb>(false);
}
std::shared_ptr<BufferServer> PosAllg::second() const {
    return openTable<PosAllg>(false);
}
std::shared_ptr<BufferServer> PosSub::second() const {
    return openTable<PosSub>(false);
}

std::vector<VirtFieldDbServer::VirtualField> PosArb::virtualFields() const {
    return {{Symbol("MASCHINENBESCHREIBUNG")}};
}

bool PosArb::setSpr(const Value& cLang) {
    // Anything but a string resets the language to "".
    spr_ = cLang.isString() ? cLang.asString() : std::string();
    return true;
}

std::string PosArb::maschinenBeschreibung() {
    std::string machines = text("MASCHINEN");
    if (!machines.empty()) return machines;
    const std::string numbers = text("MASCHINENM");
    if (numbers.empty()) return {};
    auto& state = appstate::appState();
    // The machine server is kept in the application state and used again for later rows; it is
    // made anew only when missing or destroyed.
    if (!state.oMaschGer || state.oMaschGer->destroyed())
        state.oMaschGer = std::make_shared<ClsMaschGer>();
    std::string result;
    const auto pieces = core::listAsArray(numbers, "|");
    for (const Value& piece : *pieces) {
        const double nr = textValue(piece.isString() ? piece.asString() : std::string());
        const Value beschr = state.oMaschGer->send(Symbol("GETBESCHR"), {Value(nr), Value(spr_)});
        // A machine without a description adds no empty line: for "4|9|12" with none for 9, the
        // result has the texts of 4 and 12 with one CR LF between them.
        if (!beschr.isString() || beschr.asString().empty()) continue;
        if (!result.empty()) result += "\r\n";
        result += beschr.asString();
    }
    return result;
}

}  // namespace kb::data
