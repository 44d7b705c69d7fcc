/*
 * Gives the catalogue tables their registration by name, their computed display texts and their
 * own commit steps. A virtualFields() list names the computed columns, and each name matches a
 * method registered for the class in its KB_DEFINE_CLASS entry, so the two must change together.
 * The texts are worked out at each call from the current record and the shared application state.
 * Tables with a counter draw their number before the base class writes the record.
 */
#include "data/CatalogueTables.h"

#include "appstate/AppUtilities.h"
#include "appstate/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "data/PlanRowPositions.h"

namespace kb::data {

using core::Args;
using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(FirmKat, AppDbServer)
KB_DEFINE_CLASS(ArbAb, AppDbServer, KB_METHOD(ArbAb, satzBeschr))
KB_DEFINE_CLASS(ArbAbGr, AppDbServer)
KB_DEFINE_CLASS(Gefahr, AppDbServer, KB_METHOD(Gefahr, arbAbBeschr),
                KB_METHOD(Gefahr, arbAbSchutzM))
KB_DEFINE_CLASS(DescribedTable, AppDbServer, KB_METHOD(DescribedTable, satzBeschr))
KB_DEFINE_CLASS(AllGef, DescribedTable)
KB_DEFINE_CLASS(GefStoff, DescribedTable)
KB_DEFINE_CLASS(MaschGer, DescribedTable)
KB_DEFINE_CLASS(SchutzA, AppDbServer, KB_METHOD(SchutzA, satzBeschr))
KB_DEFINE_CLASS(ArtTaet, AppDbServer)
KB_DEFINE_CLASS(LaerMess, AppDbServer, KB_METHOD(LaerMess, fName), KB_METHOD(LaerMess, satzBeschr))
KB_DEFINE_CLASS(Inform, AppDbServer, KB_METHOD(Inform, typText))
KB_DEFINE_CLASS(Versch, AppDbServer, KB_METHOD(Versch, typText))

namespace {

constexpr CounterSpec kArbAbGr{"ARBABGRNR", "ARBABGRNR", "ARBABGRNR"};
constexpr CounterSpec kGefStoff{"GEFSTOFFNR", "GEFSTOFFNR", "GefStoffNr"};
constexpr CounterSpec kMaschGer{"MASCHGERNR", "MASCHGERNR", "MaschGerNR"};

// Built once at the first call and shared by several classes; their virtualFields() return copies
// of it.
const std::vector<VirtFieldDbServer::VirtualField>& satzBeschrOnly() {
    static const std::vector<VirtFieldDbServer::VirtualField> fields{{Symbol("SATZBESCHR")}};
    return fields;
}

// The display text of the first entry whose code begins with the record's code. The code is
// taken without its trailing blanks: the field is wider than the three-letter code "BAU", which
// would otherwise never be found; an empty code names no type.
std::string typeText(const appstate::ChoiceArray& types, const Value& code) {
    const std::string typ = code.isString() ? rTrim(code.asString()) : std::string();
    // Every text begins with the empty text, so without this test a blank code would get the
    // caption of the first entry with a text key.
    if (typ.empty()) return {};
    // The order of the list decides when a short code fits several keys: "B" would take whichever
    // of "BAU" and "BX" comes first.
    for (const auto& [caption, key] : types)
        if (key.isString() && key.asString().starts_with(typ)) return caption;
    return {};
}

}  // namespace

std::vector<VirtFieldDbServer::VirtualField> ArbAb::virtualFields() const {
    return satzBeschrOnly();
}

// arbAbCommit() does the whole commit and receives a way to open another ArbAb server, which is
// opened only if it calls that function. The commit argument is not passed on.
bool ArbAb::commit(const Value&) {
    return arbAbCommit(
        *this, [] { return std::static_pointer_cast<BufferServer>(openTable<ArbAb>(false)); });
}

// The number must be in place before the record is written. If assignNumber() answers false, the
// base commit is not reached and the caller gets false.
bool ArbAbGr::commit(const Value& arg) {
    return assignNumber(*this, kArbAbGr) && AppDbServer::commit(arg);
}

// Reads the field named by base plus the trimmed language, so "X" and " E " give "XE"; a language
// that is not text leaves base alone. A text that already starts with '*' comes back unchanged,
// while "Dust" becomes "* Dust" followed by two line breaks. An empty text still yields the bullet
// and the breaks.
std::string Gefahr::bullet(const std::string& base, const Value& cLang) {
    const std::string lang = cLang.isString() ? allTrim(cLang.asString()) : std::string();
    std::string t = text(base + lang);
    if (!t.empty() && t[0] == '*') return t;
    std::string out = "* ";
    out += t;
    out += "\r\n\r\n";
    return out;
}

std::vector<VirtFieldDbServer::VirtualField> DescribedTable::virtualFields() const {
    return satzBeschrOnly();
}

std::string DescribedTable::satzBeschr() {
    const Symbol& sym = appstate::appState().symBeschr;
    // Without a description field set up, the program language's one.
    const std::string field = sym.name().empty() ? "BESCHR" + language() : sym.name();
    return text(field);
}

// Calls AppDbServer directly, past DescribedTable: a commit() added to that class would not run
// here or in MaschGer.
bool GefStoff::commit(const Value& arg) {
    return assignNumber(*this, kGefStoff) && AppDbServer::commit(arg);
}
bool MaschGer::commit(const Value& arg) {
    return assignNumber(*this, kMaschGer) && AppDbServer::commit(arg);
}

std::vector<VirtFieldDbServer::VirtualField> SchutzA::virtualFields() const {
    return satzBeschrOnly();
}

// Follows the program language alone, whatever symBeschr holds, and keeps just the first line of
// the field.
std::string SchutzA::satzBeschr() {
    return appstate::firstLine(text("SCHUTZA" + language()));
}

std::vector<VirtFieldDbServer::VirtualField> LaerMess::virtualFields() const {
    return {{Symbol("FNAME")}, {Symbol("SATZBESCHR")}};
}

std::string LaerMess::fName() {
    if (eof()) return {};
    const double nr = number("FIRMENNR");
    // Written as a negation so that a NaN is turned away together with zero and negative numbers.
    if (!(nr > 0)) return {};
    // Keys that are not numbers are passed over, and a number without an entry gives an empty
    // text.
    for (const auto& [name, key] : appstate::appState().getFirmaArray())
        if (key.isNumber() && key.asNumber() == nr) return name;
    return {};
}

std::string LaerMess::satzBeschr() {
    // The date is turned into text first, because the column is a single string.
    return fieldGetFormatted(Value("DATUM")) + text("ARTTAET");
}

std::vector<VirtFieldDbServer::VirtualField> Inform::virtualFields() const {
    return {{Symbol("TYPTEXT")}};
}
std::string Inform::typText() {
    return typeText(appstate::getInformTypArray(), fieldGet(Value("TYP")));
}

std::vector<VirtFieldDbServer::VirtualField> Versch::virtualFields() const {
    return {{Symbol("TYPTEXT")}};
}
std::string Versch::typText() {
    // Versch has its own list of types, so the same code may show another caption here than in
    // Inform.
    return typeText(appstate::getVerschTypArray(), fieldGet(Value("TYP")));
}

}  // namespace kb::data
