/*
 * Answers questions about a document-link kind from one table that the constructor fills. The
 * getters by code go through kindOf, which asks findLink for the row and turns it into a pointer,
 * so an unknown code gives an empty text, an empty symbol or 0 instead of an error. findLink also
 * remembers its last hit, so these getters change state and are not const, although they read like
 * plain lookups.
 */
#include "documents/ClsArtLink.h"

#include "platform/core/StringTable.h"

namespace kb::documents {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(ClsArtLink, core::Object, KB_METHOD(ClsArtLink, findLink),
                KB_METHOD(ClsArtLink, getBeschreibung), KB_METHOD(ClsArtLink, getServerClass),
                KB_METHOD(ClsArtLink, getFeldName), KB_METHOD(ClsArtLink, getZulaessigFeld),
                KB_METHOD(ClsArtLink, getOrder), KB_METHOD(ClsArtLink, getKeyLen))

ClsArtLink::ClsArtLink() {
    // The order of the calls below fixes the row numbers findLink answers: AG is row 1, LM row 10.
    const auto kind = [this](const char* code, int id, const char* caption, const char* table,
                             const char* key, const char* allowed, const char* order, int length) {
        kinds_.push_back({code, core::resString(id, caption), Symbol(table), Symbol(key),
                          Symbol(allowed), order, length});
    };
    kind("AG", 1036, "Allgemeine Gefahren", "ALLGEF", "ALLGEFNR", "ALLGEF", "ALLGEFNR", 10);
    kind("AA", 1048, "Arbeitsabschnitte", "ARBAB", "ARBABNR", "ARBAB", "ARBABNR", 10);
    // The key width differs from the other kinds: usedBy builds its seek key with it, so it must
    // match the owner's index, here 4 characters.
    kind("FA", 1056, "Auftragnehmer", "FIRMA", "FIRMENNR", "AUFNEHMER", "FIRMENNR", 4);
    kind("GS", 1389, "Gefahrenstoffe", "GEFSTOFF", "GEFSTOFFNR", "GEFSTOFF", "GEFSTOFFNR", 10);
    kind("MG", 1421, "Maschinen und Geräte", "MASCHGER", "MASCHGERNR", "MASCHGER", "MASCHGERNR",
         10);
    kind("PS", 1169, "Mitarbeiter", "PERSONEN", "PERSONENNR", "PERSONEN", "PERSONENNR", 10);
    kind("SA", 1204, "Schutzausrüstung", "SCHUTZA", "SCHUTZANR", "SCHUTZA", "SCHUTZANR", 10);
    kind("SU", 1226, "Subunternehmen", "SUBUNTER", "SUBUNTERNR", "SUBUNTER", "SUBUNTERNR", 10);
    kind("PO", 1361, "Sicherheitsplan", "POS", "BAUSTNR", "KERBATO", "BAUSTNR", 10);
    kind("LM", 1377, "Lärmmessung", "LAERMESS", "LAERMESSNR", "LAERMESS", "LAERMESSNR", 10);
}

int ClsArtLink::findLink(const Value& cCode) {
    if (!cCode.isString()) return 0;
    const std::string& code = cCode.asString();
    // A miss leaves the cache alone. Before the first hit the cached code is empty and its row 0,
    // so an empty code rightly answers 0 here.
    if (code == cachedCode_) return cachedRow_;
    for (size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i].code == code) {
            cachedCode_ = code;
            cachedRow_ = static_cast<int>(i) + 1;
            return cachedRow_;
        }
    }
    return 0;
}

// Rows count from 1 because 0 means not found, hence the minus one. The pointer stays good because
// kinds_ does not grow after the constructor.
const ClsArtLink::Kind* ClsArtLink::kindOf(const Value& cCode) {
    const int row = findLink(cCode);
    return row ? &kinds_[static_cast<size_t>(row) - 1] : nullptr;
}

std::string ClsArtLink::getBeschreibung(const Value& c) {
    const Kind* k = kindOf(c);
    return k ? k->caption : std::string();
}
Symbol ClsArtLink::getServerClass(const Value& c) {
    const Kind* k = kindOf(c);
    return k ? k->serverClass : Symbol();
}
Symbol ClsArtLink::getFeldName(const Value& c) {
    const Kind* k = kindOf(c);
    return k ? k->keyField : Symbol();
}
Symbol ClsArtLink::getZulaessigFeld(const Value& c) {
    const Kind* k = kindOf(c);
    return k ? k->allowedField : Symbol();
}
std::string ClsArtLink::getOrder(const Value& c) {
    const Kind* k = kindOf(c);
    return k ? k->order : std::string();
}
int ClsArtLink::getKeyLen(const Value& c) {
    const Kind* k = kindOf(c);
    return k ? k->keyLength : 0;
}

}  // namespace kb::documents
