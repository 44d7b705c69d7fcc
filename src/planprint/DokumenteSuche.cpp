/*
 * Gathers the numbers of the documents linked to the records a plan uses, such as its firm,
 * machines and persons, and brings the plan's own links into line with them. open() comes first,
 * as the later steps share the link table it opens. collect() then fills found_, compareExisting()
 * crosses off what the plan already has and notes the links found_ does not account for, and only
 * then do addLinks() and removeLinks() change the table. Without an open link table nothing is
 * added or removed.
 */
#include "planprint/DokumenteSuche.h"

#include <algorithm>

#include "data/CatalogueTables.h"
#include "data/DocumentTables.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "documents/DocumentRegister.h"
#include "files/FFileSpec.h"
#include "platform/core/Date.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::planprint {

using core::Value;

namespace {

// A field that does not hold a number reads as 0, a value the later steps skip among the roles and
// in found_.
double numberOf(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

std::string textOf(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

const char* const kRoleFields[] = {"NRARBEITGE", "NRSICHERSP", "NRLEITERSI", "NRBEAUFTRS",
                                   "NRBRANDSCH", "NRERSTHILF", "NRTECHLEIT", "NRBAULEIT"};

// A source table, shared and read-only; null when it does not open.
template <class T>
std::shared_ptr<T> source() {
    auto t = data::openTable<T>(true);
    if (t && !t->used()) return nullptr;
    return t;
}

}  // namespace

// Reads the record pos stands on. An unfilled role stays in the list as 0, and the category is
// trimmed because collect() compares it with trimmed fields.
SuchePlan readSuchePlan(dbserver::DbServer& pos) {
    SuchePlan p;
    p.baustNr = numberOf(pos, "BAUSTNR");
    p.firmenNr = numberOf(pos, "FIRMENNR");
    p.firmKat = core::allTrim(textOf(pos, "FIRMKAT"));
    for (const char* f : kRoleFields) p.roles.push_back(numberOf(pos, f));
    return p;
}

// Gives one line per number, in the order passed. A number without a record, or each number when
// the table does not open, is written as the number itself, so no entry drops out.
std::string documentNames(const std::vector<double>& docNrs) {
    auto docs = source<data::Dokument>();
    if (docs) docs->setOrder(Value("DOKNR"));
    std::string out;
    for (double doc : docNrs) {
        if (!out.empty()) out += "\r\n";
        if (docs && docs->seek(Value(documents::docNrKey(doc))))
            out += core::allTrim(textOf(*docs, "DOKBESCHR")) + " (" +
                   core::allTrim(textOf(*docs, "DOKPFAD")) + ")";
        else
            out += data::numberText(doc);
    }
    if (docs) docs->close();
    return out;
}

DokumenteSuche::DokumenteSuche(SuchePlan plan, std::string logPath)
    : plan_(std::move(plan)), logPath_(std::move(logPath)) {}

DokumenteSuche::~DokumenteSuche() {
    close();
}

// The link table is not opened through source(), because addLinks() and removeLinks() write to it.
// On failure links_ goes back to null, which the later steps test for, and the lists of an earlier
// run stay as they were.
bool DokumenteSuche::open() {
    links_ = data::openTable<data::DokuLink>(false);
    if (!links_ || !links_->used()) {
        links_.reset();
        return false;
    }
    links_->setOrder(Value("DOKULINK"));
    found_.clear();
    notBelonging_.clear();
    failedLinks_.clear();
    return true;
}

// Each pointer is reset once its file is closed, so a second call, such as the destructor's after
// the caller's own, does nothing.
void DokumenteSuche::close() {
    if (links_) links_->close();
    links_.reset();
    if (logDocs_) logDocs_->close();
    logDocs_.reset();
    if (log_) log_->close();
    log_.reset();
}

// The log file is created with the first document traced, so a run that finds none creates no
// file. The lookup uses its own document table, held open until close() to spare an open per line.
void DokumenteSuche::debugDokumenteSuche(const std::string& trace, double docNr) {
    if (logPath_.empty()) return;
    if (!log_) {
        log_ = std::make_unique<files::FFileSpec>(logPath_);
        if (!log_->create()) {
            // The log is a trace: a folder that refuses it does not stop the search.
            logPath_.clear();
            log_.reset();
            return;
        }
        logDocs_ = source<data::Dokument>();
        if (logDocs_) logDocs_->setOrder(Value("DOKNR"));
    }
    std::string where = core::resString(1513, "nicht gefunden");
    if (logDocs_ && logDocs_->seek(Value(documents::docNrKey(docNr))))
        where = core::allTrim(textOf(*logDocs_, "DOKPFAD"));
    log_->writeLine(trace + ":" + where);
}

// Visits the run of rows that share a key: seek finds the first, and the loop stops at the first
// row match refuses. The order must therefore keep such rows together, and each must leave the
// table's position and order alone, since skip goes on from there.
void DokumenteSuche::scan(data::AppDbServer& table, const char* order, const std::string& key,
                          const std::function<bool(data::AppDbServer&)>& match,
                          const std::function<void(data::AppDbServer&)>& each) {
    table.setOrder(Value(order));
    if (!table.seek(Value(key))) return;
    while (!table.eof() && match(table)) {
        each(table);
        table.skip(1);
    }
}

void DokumenteSuche::collectOwner(std::string_view kind, double ownerNr, std::string_view label) {
    if (!links_) return;
    const std::string k(kind);
    scan(
        *links_, "DOKULINK", documents::ownerKey(kind, ownerNr),
        [&](data::AppDbServer& l) {
            return core::allTrim(textOf(l, "ARTLINK")) == k && numberOf(l, "DOKLINKNR") == ownerNr;
        },
        [&](data::AppDbServer& l) {
            const double doc = numberOf(l, "DOKNR");
            // A document reached through several owners is kept and traced once, under the label
            // of the first one, so the sequence of calls in collect() decides which label the log
            // shows.
            if (std::find(found_.begin(), found_.end(), doc) != found_.end()) return;
            debugDokumenteSuche(core::parmSubst(std::string(label), data::numberText(ownerNr)),
                                doc);
            found_.push_back(doc);
        });
}

void DokumenteSuche::collect() {
    const double firm = plan_.firmenNr, plan = plan_.baustNr;
    const std::string& kat = plan_.firmKat;
    auto sameFirm = [firm](data::AppDbServer& t) { return numberOf(t, "FIRMENNR") == firm; };
    auto samePlan = [plan](data::AppDbServer& t) { return numberOf(t, "BAUSTNR") == plan; };
    auto sameKat = [&kat](data::AppDbServer& t) {
        return core::allTrim(textOf(t, "FIRMKAT")) == kat;
    };
    // Collects the kind for the number field of each row of the scan.
    auto each = [this](const char* kind, const char* field, const char* label) {
        // The inner function outlives this call, so it copies the three pointers; capturing them
        // by reference would leave it with dead parameters.
        return [=, this](data::AppDbServer& t) { collectOwner(kind, numberOf(t, field), label); };
    };

    collectOwner("FA", firm, "Auftragnehmer %1");
    if (auto t = source<data::LaerMess>()) {
        scan(*t, "FIRMENNR", data::keyText(firm, 4), sameFirm,
             each("LM", "LAERMESSNR", "Lärmmessung %1"));
        t->close();
    }

    auto rows = source<data::PosArb>();
    auto machines = source<data::MaschGer>();
    if (rows) {
        if (machines) machines->setOrder(Value("MASCHGERNR"));
        scan(*rows, "BAUSTNR", data::keyText(plan, 10), samePlan, [&](data::AppDbServer& r) {
            // The field holds machine numbers separated by "|". A number counts only when the
            // machine table has its record; if that table does not open, the machines are passed
            // over but the row's ARBABNR is still collected.
            const core::ArrayPtr pieces = core::string2Array(textOf(r, "MASCHINENM"), "|");
            for (size_t i = 0; machines && pieces && i < pieces->size(); ++i) {
                const double m = data::textValue((*pieces)[i].toText());
                if (machines->seek(Value(data::keyText(m, 10))) &&
                    numberOf(*machines, "MASCHGERNR") == m)
                    collectOwner("MG", m, "Maschine %1");
            }
            collectOwner("AA", numberOf(r, "ARBABNR"), "Arbeitsabschnitt %1");
        });
        rows->close();
    }
    if (machines) machines->close();

    for (double person : plan_.roles)
        if (person > 0) collectOwner("PS", person, "Fixe Rolle %1");

    if (auto t = source<data::PosPers>()) {
        scan(*t, "BAUSTNR", data::keyText(plan, 10), samePlan,
             each("PS", "PERSONENNR", "Mitarbeiter %1"));
        t->close();
    }
    if (auto t = source<data::PosSub>()) {
        scan(*t, "BAUSTNR", data::keyText(plan, 10), samePlan,
             each("SU", "SUBUNTERNR", "Subunternehmen %1"));
        t->close();
    }
    if (auto t = source<data::AllGef>()) {
        scan(*t, "FIRMKAT", kat, sameKat,
             each("AG", "ALLGEFNR", "Allgemeine Gefahren, Firmenkategorie %1"));
        t->close();
    }
    if (auto t = source<data::GefStoff>()) {
        scan(*t, "FIRMKAT", kat, sameKat,
             each("GS", "GEFSTOFFNR", "Gefahrenstoff, Firmenkategorie %1"));
        // Second pass over the same table, now by firm. A row matching both category and firm does
        // no harm, as collectOwner() drops repeats.
        scan(*t, "FIRMENNR", data::keyText(firm, 4), sameFirm,
             each("GS", "GEFSTOFFNR", "Gefahrenstoff, Auftragnehmer %1"));
        t->close();
    }
    if (auto t = source<data::SchutzA>()) {
        scan(*t, "FIRMKAT", kat, sameKat,
             each("SA", "SCHUTZANR", "Allgemeine Gefahren, Firmenkategorie Baustelle %1"));
        t->close();
    }
    // Runs before compareExisting(), so a plan's existing link to an expired document finds no
    // partner in found_ and ends up in notBelonging_.
    dropExpired();
}

void DokumenteSuche::dropExpired() {
    auto docs = source<data::Dokument>();
    if (!docs) return;
    docs->setOrder(Value("DOKNR"));
    const core::Date today = core::Date::today();
    std::vector<double> kept;
    kept.reserve(found_.size());
    for (double doc : found_) {
        bool expired = false;
        if (doc != 0 && docs->seek(Value(documents::docNrKey(doc))) &&
            numberOf(*docs, "DOKNR") == doc) {
            const Value end = docs->fieldGet(Value("FAELDATUM"));
            // A default-constructed date means no expiry here, and the last day still counts: a
            // document ending yesterday goes, one ending today stays. Documents without a record
            // stay too.
            expired = end.isDate() && end.asDate() > core::Date() && end.asDate() < today;
        }
        if (!expired) kept.push_back(doc);
    }
    found_ = std::move(kept);
    docs->close();
}

// Matches are set to 0 in place. With found_ holding 5 and 8 and the plan linked to 8 and 9,
// found_ becomes 5 and 0, 9 goes to notBelonging_, and addLinks() appends only 5.
void DokumenteSuche::compareExisting() {
    if (!links_) return;
    const double plan = plan_.baustNr;
    scan(
        *links_, "DOKULINK", documents::ownerKey("PO", plan),
        [plan](data::AppDbServer& l) {
            return core::allTrim(textOf(l, "ARTLINK")) == "PO" && numberOf(l, "DOKLINKNR") == plan;
        },
        [this](data::AppDbServer& l) {
            const double doc = numberOf(l, "DOKNR");
            const auto it = std::find(found_.begin(), found_.end(), doc);
            // The test for 0 keeps a link without a document number from matching an entry already
            // crossed off. A second link to the same document finds its entry gone and is listed
            // as not belonging.
            if (it != found_.end() && doc != 0)
                *it = 0;
            else
                notBelonging_.push_back({doc, l.recNo()});
        });
}

// Returns how many links were appended; a number that could not be linked goes to failedLinks_ and
// the loop carries on.
int DokumenteSuche::addLinks() {
    int added = 0;
    if (!links_) return 0;
    for (double doc : found_) {
        if (doc == 0) continue;
        if (documents::appendLink(*links_, "PO", plan_.baustNr, doc))
            ++added;
        else
            failedLinks_.push_back(doc);
    }
    return added;
}

// Returns the numbers whose link could not be deleted. A number that is not in notBelonging_ is
// ignored, not reported.
std::vector<double> DokumenteSuche::removeLinks(const std::vector<double>& docNrs) {
    std::vector<double> refused;
    if (!links_) return refused;
    std::vector<bool> used(notBelonging_.size(), false);
    for (double doc : docNrs) {
        // Takes the first unused entry for the number, so a number passed twice removes two links:
        // with 7 at records 3 and 9, the first 7 takes record 3 and the second record 9.
        size_t i = 0;
        while (i < notBelonging_.size() && (used[i] || notBelonging_[i].docNr != doc)) ++i;
        if (i == notBelonging_.size()) continue;
        used[i] = true;
        const uint32_t rec = notBelonging_[i].linkRec;
        if (!links_->goTo(rec) || links_->eof() || !links_->rLock(rec)) {
            refused.push_back(doc);
            continue;
        }
        const bool ok = links_->deleteRecord() && links_->commit();
        // The lock is released whether or not the deletion worked, before the result is looked at.
        links_->unlock(rec);
        if (!ok) refused.push_back(doc);
    }
    return refused;
}

}  // namespace kb::planprint
