/*
 * Supplies the master tables with what goes beyond plain field access: computed fields, lookups
 * and key numbers drawn at commit. The numbered classes share one pattern, in which commit first
 * lets assignNumber replace a key of 0 from the counter table and then runs the base commit.
 * Display methods read the current record, and those that show a firm for another table go through
 * lookUpFirm, which works on a server of its own.
 */
#include "data/MasterTables.h"

#include <functional>

#include "appstate/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Args;
using core::Symbol;
using core::Value;

// GETFIRMENNR by name draws the next firm number (committing it unless given .F.).
KB_DEFINE_CLASS(Firma, AppDbServer, KB_METHOD(Firma, satzBeschr), KB_METHOD(Firma, anzRec),
                KB_METHOD(Firma, getKollVert), KB_METHOD(Firma, getInailNr),
                KB_METHOD_FN(
                    Firma, "GETFIRMENNR", [](Firma&, bool commit) { return getFirmenNr(commit); },
                    true))
KB_DEFINE_CLASS(Personen, AppDbServer, KB_METHOD(Personen, fName), KB_METHOD(Personen, satzBeschr),
                KB_METHOD(Personen, setPersonenNr))
KB_DEFINE_CLASS(SubUnter, AppDbServer, KB_METHOD(SubUnter, satzBeschr),
                KB_METHOD(SubUnter, getFName))
KB_DEFINE_CLASS(Kunden, AppDbServer)
KB_DEFINE_CLASS(Baustell, AppDbServer)
KB_DEFINE_CLASS(PersonGr, AppDbServer, KB_METHOD(PersonGr, fName))
KB_DEFINE_CLASS(Nummern, AppDbServer)

namespace {

// The width is left at its default, so these keys are sought as text of 10 characters, unlike the
// 4 characters that lookUpFirm uses for firm numbers.
constexpr CounterSpec kPersonen{"PERSONENNR", "PERSONENNR", "PersonenNr"};
constexpr CounterSpec kKunden{"KUNDENNR", "KUNDENNR", "KundenNr"};
constexpr CounterSpec kBaustell{"BAUSTELLNR", "BAUSTELLNR", "BaustellNr"};
constexpr CounterSpec kPersonGr{"PERSONGRNR", "PERSONGRNR", "PERSONGRNR"};

// The filled texts joined with " / ".
std::string joinFilled(const std::vector<std::string>& fields,
                       const std::function<std::string(const std::string&)>& read) {
    std::string out;
    for (const auto& f : fields) {
        std::string t = read(f);
        if (t.empty()) continue;
        // Added only once out holds something, so skipped texts leave no stray separator: "A", "",
        // "C" gives "A / C".
        if (!out.empty()) out += " / ";
        out += t;
    }
    return out;
}

}  // namespace

std::string lookUpFirm(const Value& firmenNr, std::string_view field) {
    if (firmenNr.empty()) return {};
    auto firma = openTable<Firma>(true);
    std::string result;
    if (firma->used()) {
        firma->setOrder(Value("FirmenNr"));
        if (firma->seek(Value(keyText(firmenNr.asNumber(), 4)))) {
            const Value v = firma->fieldGet(Value(std::string(field)));
            if (v.isString()) result = v.asString();
        }
    }
    firma->close();
    return result;
}

// --- FIRMA

std::vector<VirtFieldDbServer::VirtualField> Firma::virtualFields() const {
    return {{Symbol("SATZBESCHR")}, {Symbol("ANZREC")}};
}

int64_t Firma::anzRec() {
    if (!used() || appendPending()) return 0;
    const uint32_t start = recNo();
    int64_t n = 0;
    // Windows attached to the server must not follow the walk; the position is put back before
    // notification resumes. Standing on the third of ten records, the result is 8.
    suspendNotification();
    while (!DbServer::eof()) {
        ++n;
        if (!skip(1)) break;
    }
    goTo(start);
    resetNotification();
    return n;
}

std::string Firma::getKollVert(const Value& cLang) {
    const std::string lang = cLang.isString() ? allTrim(cLang.asString()) : std::string();
    std::vector<std::string> fields;
    // With "D" this asks for KOLLVERTD1 to KOLLVERTD5; a language that is not text gives KOLLVERT1
    // to KOLLVERT5.
    for (int i = 1; i <= 5; ++i) fields.push_back("KOLLVERT" + lang + std::to_string(i));
    // A language without its fields (a plan in English) has no agreements to show.
    return joinFilled(
        fields, [this](const std::string& f) { return hasField(f) ? text(f) : std::string(); });
}

std::string Firma::getInailNr() {
    return joinFilled({"INAILNR", "INAILNR2", "INAILNR3", "INAILNR4", "INAILNR5"},
                      [this](const std::string& f) { return text(f); });
}

// --- PERSONEN

// Opening never writes: persons without a number are numbered by the reorganisation's counter
// repair (or by SETPERSONENNR when asked), so that an open leaves the file as it found it.
Personen::Personen(Args args) : AppDbServer("PERSONEN", args) {
    // The qualification dates carry the names the settings give the qualifications, in the
    // program's language; a qualification without a name keeps the dictionary's caption.
    const auto& state = appstate::appState();
    const std::vector<std::string>& names =
        core::allTrim(state.cLanguage) == "I" ? state.aQualifI : state.aQualifD;
    // Names count from 0 and fields from 1, so names[0] labels QUALIF1 and names[9] QUALIF10; a
    // shorter list leaves the later captions alone.
    for (size_t i = 0; i < 10 && i < names.size(); ++i) {
        const std::string name = core::allTrim(names[i]);
        if (name.empty()) continue;
        const auto field = dataField(Value("QUALIF" + std::to_string(i + 1)));
        if (field && field->hyperLabel()) field->hyperLabel()->setCaption(name);
    }
    const Value& readOnly = core::argAt(args, 2);
    // A read-only open keeps the order it was opened with, so its caller has to select the one it
    // needs.
    if (!used() || (readOnly.isLogical() && readOnly.asLogical())) return;
    setOrder(Value("NAMEN"));
}

std::vector<VirtFieldDbServer::VirtualField> Personen::virtualFields() const {
    return {{Symbol("FNAME")}, {Symbol("SATZBESCHR")}};
}

bool Personen::commit(const Value& arg) {
    // The number comes first so that it is stored with the record; when the counter stays locked,
    // && keeps the base commit from running. A key already set is left alone, so a repeated commit
    // draws no second number.
    return assignNumber(*this, kPersonen) && AppDbServer::commit(arg);
}

bool Personen::setPersonenNr() {
    // The qualifier is needed because the member hides the function of the same name. Order
    // "PERSONENNR" must be current, whereas a writable open leaves "NAMEN".
    return data::setPersonenNr(*this);
}

// --- SUBUNTER

std::vector<VirtFieldDbServer::VirtualField> SubUnter::virtualFields() const {
    return {{Symbol("SATZBESCHR")}};
}

std::string SubUnter::getFName() {
    if (language() == "I") {
        std::string italian = text("FNAMEI");
        if (!italian.empty()) return italian;
    }
    return text("FNAME");
}

// --- numbered tables

bool Kunden::commit(const Value& arg) {
    return assignNumber(*this, kKunden) && AppDbServer::commit(arg);
}
bool Baustell::commit(const Value& arg) {
    return assignNumber(*this, kBaustell) && AppDbServer::commit(arg);
}

std::vector<VirtFieldDbServer::VirtualField> PersonGr::virtualFields() const {
    return {{Symbol("FNAME")}};
}
bool PersonGr::commit(const Value& arg) {
    return assignNumber(*this, kPersonGr) && AppDbServer::commit(arg);
}

}  // namespace kb::data
