/*
 * Does the reading and writing on documents and their links that the document windows need. The
 * functions work on servers passed in and move their record pointers, and several also set the
 * order, so a caller must not count on its old position afterwards. Lookups seek a built key and
 * then compare the fields themselves, while field writes end with commit and unlock. linkRecords
 * supplies the rows for deleteWithLinks, and readOrder, exchangeOrder and writeOrder handle the
 * same list of rows in turn.
 */
#include "documents/DocumentRegister.h"

#include <algorithm>

#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/os/FileOps.h"

namespace kb::documents {

using core::Symbol;
using core::Value;

namespace {

// Trimmed text of a field; a value that is not a string reads as empty, so callers can compare
// without checking the type.
std::string textOf(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

// A value that is not a number reads as 0, which the callers treat as not set.
double numberOf(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

bool logicalOf(dbserver::DbServer& s, const Symbol& field) {
    const Value v = s.fieldGet(Value(field));
    return v.isLogical() && v.asLogical();
}

}  // namespace

// "C:" becomes "C:\", while a folder that does not end in a colon stays as it was split off.
std::string shownFolder(std::string_view path) {
    std::string folder = folderFromPath(path);
    if (!folder.empty() && folder.back() == ':') folder += '\\';
    return folder;
}

// Number 7 with len 3 is two characters short and gets four blanks; 1234 with len 3 is returned
// whole, not cut.
std::string padNumber(int n, size_t len) {
    const std::string t = std::to_string(n);
    return t.size() >= len ? t : std::string(2 * (len - t.size()), ' ') + t;
}

std::string pathKey(std::string_view path) {
    return core::upperTrim(path);
}

std::string docNrKey(double docNr) {
    return data::keyText(docNr, 10);
}

// The kind always fills exactly two characters, so the number starts at the same place in each
// key: "P" becomes "P " and a longer kind is cut.
std::string ownerKey(std::string_view kind, double ownerNr) {
    std::string key(kind.substr(0, std::min<size_t>(2, kind.size())));
    key.resize(2, ' ');
    return key + data::keyText(ownerNr, 10);
}

std::vector<OwnerDocument> ownerDocuments(data::Dokument& docs, data::DokuLink& links,
                                          std::string_view kind, double ownerNr) {
    std::vector<OwnerDocument> rows;
    docs.setOrder(Value("DOKNR"));
    links.setOrder(Value("DOKULINK"));
    // The key holds only kind and owner, the front part of the longer key isLinked seeks, so the
    // walk starts at the owner's first link.
    if (!links.seek(Value(ownerKey(kind, ownerNr)))) return rows;
    // The stored kind is compared trimmed and in full, so pass the kind without blanks; "PS "
    // would find the key but end the loop at once.
    while (!links.eof() && textOf(links, "ARTLINK") == kind &&
           numberOf(links, "DOKLINKNR") == ownerNr) {
        const double docNr = numberOf(links, "DOKNR");
        // The number is read back after the seek, so a record that merely lies near the key is not
        // taken for the linked document.
        if (docs.seek(Value(docNrKey(docNr))) && numberOf(docs, "DOKNR") == docNr) {
            OwnerDocument d;
            d.docRec = docs.recNo();
            d.description = textOf(docs, "DOKBESCHR");
            d.path = textOf(docs, "DOKPFAD");
            d.fileName = fileNameFromPath(d.path);
            d.folder = shownFolder(d.path);
            d.docNr = docNr;
            d.linkRec = links.recNo();
            d.order = static_cast<int>(numberOf(links, "REIHENF"));
            rows.push_back(std::move(d));
        } else {
            core::services().debugOutput("Fehler: Verknüpftes Dokument nicht gefunden!");
        }
        if (!links.skip()) break;
    }
    return rows;
}

std::vector<double> missingFiles(const std::vector<OwnerDocument>& docs) {
    std::vector<double> missing;
    for (const auto& d : docs)
        if (!os::fileExists(d.path)) missing.push_back(d.docNr);
    return missing;
}

std::shared_ptr<dbserver::DbServer> OwnerTables::open(const Symbol& serverClass,
                                                      const std::string& order) {
    // One server per class is shared by later calls, and its order is the one given at the first
    // opening. A failed opening is not stored, so the next call tries again.
    if (auto it = servers_.find(serverClass); it != servers_.end()) return it->second;
    const Value args[] = {Value(), Value(true), Value(true)};
    auto server = std::dynamic_pointer_cast<dbserver::DbServer>(
        core::ClassRegistry::instance().create(serverClass, core::Args(args)));
    if (!server || !server->used()) return nullptr;
    server->setOrder(Value(order));
    servers_[serverClass] = server;
    return server;
}

// Closes the tables for whoever still holds a pointer from open as well. Clearing the map lets
// open start afresh, and a second call finds nothing to do.
void OwnerTables::close() {
    for (auto& [cls, server] : servers_)
        if (server->used()) server->close();
    servers_.clear();
}

std::vector<UsedByRow> usedBy(double docNr, data::DokuLink& links, OwnerTables& owners,
                              ClsArtLink& kinds) {
    std::vector<UsedByRow> rows;
    // Number 0 stands for a document that has none yet, so it cannot have links.
    if (docNr == 0) return rows;
    links.setOrder(Value("DOKNR"));
    if (!links.seek(Value(docNrKey(docNr)))) return rows;
    while (!links.eof() && numberOf(links, "DOKNR") == docNr) {
        const Value kind(textOf(links, "ARTLINK"));
        const Symbol cls = kinds.getServerClass(kind);
        if (!cls.empty()) {
            const double ownerNr = numberOf(links, "DOKLINKNR");
            auto owner = owners.open(cls, kinds.getOrder(kind));
            // The key width comes from the kind: owner 12 is sought as text of 4 characters for FA
            // and of 10 for PS. The key field is then compared, which leaves out an owner that is
            // no longer there.
            if (owner && owner->seek(Value(data::keyText(ownerNr, kinds.getKeyLen(kind)))) &&
                owner->fieldGet(Value(kinds.getFeldName(kind))).asNumber() == ownerNr) {
                const Value text = owner->fieldGet(Value("SATZBESCHR"));
                rows.push_back({kinds.getBeschreibung(kind),
                                text.isString() ? core::allTrim(text.asString()) : ""});
            }
        }
        if (!links.skip()) break;
    }
    return rows;
}

uint32_t findRegistered(data::Dokument& docs, bool byCategory, std::string_view category,
                        double firmNr, std::string_view path) {
    const std::string key = pathKey(path);
    std::string seekKey;
    if (byCategory) {
        // Category and firm number both fill four characters before the path, so category "AB"
        // gives "AB" and two blanks, and firm 12 two blanks and "12".
        seekKey = std::string(category.substr(0, std::min<size_t>(4, category.size())));
        seekKey.resize(4, ' ');
    } else {
        seekKey = data::keyText(firmNr, 4);
    }
    if (!docs.seek(Value(seekKey + key))) return 0;
    const bool owner = byCategory ? textOf(docs, "FIRMKAT") == core::allTrim(category)
                                  : numberOf(docs, "FIRMENNR") == firmNr;
    // Firm or category and the whole path must agree before the record counts. On a hit docs
    // stands on that record, where allowFor can go on.
    return owner && pathKey(textOf(docs, "DOKPFAD")) == key ? docs.recNo() : 0;
}

// The full key is kind, owner and document, 2 + 10 + 10 characters. Set the order before calling,
// as it is not set here.
bool isLinked(data::DokuLink& links, std::string_view kind, double ownerNr, double docNr) {
    return links.seek(Value(ownerKey(kind, ownerNr) + docNrKey(docNr))) &&
           textOf(links, "ARTLINK") == kind && numberOf(links, "DOKLINKNR") == ownerNr &&
           numberOf(links, "DOKNR") == docNr;
}

bool appendLink(data::DokuLink& links, std::string_view kind, double ownerNr, double docNr) {
    if (!links.append()) return false;
    // The record number is kept so that exactly the appended row is unlocked after the commit,
    // also when the commit fails.
    const uint32_t rec = links.recNo();
    links.fieldPut(Value("DOKNR"), Value(docNr));
    links.fieldPut(Value("ARTLINK"), Value(std::string(kind)));
    links.fieldPut(Value("DOKLINKNR"), Value(ownerNr));
    const bool ok = links.commit();
    links.unlock(rec);
    return ok;
}

bool allowFor(data::Dokument& docs, const Symbol& field) {
    // A kind without a flag and a flag already set both count as success and need no lock. The
    // document must already be the current record.
    if (field.empty() || logicalOf(docs, field)) return true;
    const uint32_t rec = docs.recNo();
    if (!docs.lockCurrentRecord()) return false;
    docs.fieldPut(Value(field), Value(true));
    const bool ok = docs.commit();
    docs.unlock(rec);
    return ok;
}

// The numbers are collected before anything is deleted, so the deletion does not have to walk an
// index whose rows are going away.
std::vector<uint32_t> linkRecords(data::DokuLink& links, double docNr) {
    std::vector<uint32_t> recs;
    links.setOrder(Value("DOKNR"));
    if (!links.seek(Value(docNrKey(docNr)))) return recs;
    while (!links.eof() && numberOf(links, "DOKNR") == docNr) {
        recs.push_back(links.recNo());
        if (!links.skip()) break;
    }
    return recs;
}

DeleteResult deleteWithLinks(data::Dokument& docs, data::DokuLink& links,
                             const std::vector<uint32_t>& linkRecs) {
    // Every lock is taken before the first row goes: the old way deleted the links it could
    // lock and then the document, leaving links behind to a document that no longer exists.
    const uint32_t docRec = docs.recNo();
    auto releaseAll = [&] {
        for (uint32_t r : linkRecs) links.unlock(r);
        docs.unlock(docRec);
    };
    // The locks are all held together until releaseAll, so nobody can change a link between the
    // first lock and the last deletion.
    for (uint32_t r : linkRecs) {
        if (!links.rLock(r)) {
            releaseAll();
            return DeleteResult::LockFailed;
        }
    }
    if (!docs.rLock(docRec)) {
        releaseAll();
        return DeleteResult::LockFailed;
    }
    bool ok = true;
    // ok stands last in the condition so that the remaining links are still tried after one
    // failed. The document itself goes only when every link went; with an empty list only the
    // document is deleted.
    for (uint32_t r : linkRecs) ok = links.goTo(r) && links.deleteRecord() && ok;
    if (ok) ok = docs.goTo(docRec) && docs.deleteRecord();
    releaseAll();
    return ok ? DeleteResult::Deleted : DeleteResult::DeleteFailed;
}

void readOrder(data::DokuLink& links, std::vector<OrderRow>& rows) {
    int highest = 0;
    for (auto& r : rows) {
        r.number = links.goTo(r.linkRec) ? static_cast<int>(numberOf(links, "REIHENF")) : 0;
        highest = std::max(highest, r.number);
    }
    // Needs the highest number of the whole list, hence the second pass: a later row may hold a
    // larger one. If every row has 0, they become 1, 2, 3 in the given order.
    for (auto& r : rows)
        if (r.number == 0) r.number = ++highest;
}

void sortOrder(std::vector<OrderRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OrderRow& a, const OrderRow& b) { return a.number < b.number; });
}

bool exchangeOrder(std::vector<OrderRow>& rows, int p, int q) {
    const int n = static_cast<int>(rows.size());
    if (p < 1 || q < 1 || p > n || q > n || p == q) return false;
    // The two rows trade their numbers (and places, so that equal numbers move too). Adding
    // and taking one left two rows with the same number whenever the numbers had a gap.
    std::swap(rows[p - 1].number, rows[q - 1].number);
    // With A at 2 and B at 5, the first swap gives A 5 and B 2, and this one puts B in front,
    // where the sort leaves it. With 3 and 3 only this swap has an effect, and the stable sort
    // keeps it.
    std::swap(rows[p - 1], rows[q - 1]);
    sortOrder(rows);
    return true;
}

std::vector<OrderRow> writeOrder(data::DokuLink& links, const std::vector<OrderRow>& rows) {
    std::vector<OrderRow> failed;
    for (const auto& r : rows) {
        // The position is checked again after goTo, so a number is never written to another row or
        // past the end. A row that fails is collected and the loop goes on with the next.
        bool ok = links.goTo(r.linkRec) && links.recNo() == r.linkRec && !links.eof() &&
                  links.lockCurrentRecord();
        if (ok) {
            links.fieldPut(Value("REIHENF"), Value(r.number));
            ok = links.commit();
            links.unlock(r.linkRec);
        }
        if (!ok) failed.push_back(r);
    }
    return failed;
}

}  // namespace kb::documents
