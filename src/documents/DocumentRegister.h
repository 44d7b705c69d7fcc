#pragma once
// The table work of document management, kept out of the windows: splitting stored paths, the
// owner keys of DOKULINK, the walk over one owner's links, the records a document is linked to,
// finding a registered file again, writing links and flags under their locks, deleting a
// document with its links and the print order of a plan's documents.
//
// Paths are stored as the user chose them: a register written on Windows holds "\", one written
// here "/", so every splitter cuts at the last of either. Path keys are upper case (the indexes
// are), so two files that differ only in letter case are one document.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/DocumentTables.h"
#include "documents/ClsArtLink.h"

namespace kb::documents {

using data::fileNameFromPath;
using data::folderFromPath;
// The folder as the document lists show it: a drive root ("X:") gets its "\".
std::string shownFolder(std::string_view path);
// PADNUMBER: the number as text after two blanks for each character it is shorter than len
// (the order numbers of the "R.F." columns).
std::string padNumber(int n, size_t len);
// The key part of a path: trimmed, upper case.
std::string pathKey(std::string_view path);
// STR(n, 10), the key of DOKNR in both tables.
std::string docNrKey(double docNr);
// The owner key of order "DOKULINK": the kind padded to 2, the owner number as STR(n, 10).
std::string ownerKey(std::string_view kind, double ownerNr);

// One linked document of an owner, in the order of the "DOKULINK" index.
struct OwnerDocument {
    uint32_t docRec = 0;
    std::string description;  // DOKBESCHR, trimmed
    std::string fileName;
    std::string folder;  // as shown (shownFolder)
    std::string path;    // DOKPFAD, trimmed
    double docNr = 0;
    uint32_t linkRec = 0;
    int order = 0;  // REIHENF
};

// The owner's links whose document exists; links to a missing document are left out (trace
// only). docs needs no particular order, links stands in "DOKULINK" afterwards.
std::vector<OwnerDocument> ownerDocuments(data::Dokument& docs, data::DokuLink& links,
                                          std::string_view kind, double ownerNr);
// The numbers of those whose file does not exist, in link order.
std::vector<double> missingFiles(const std::vector<OwnerDocument>& docs);

// The owner tables opened for the "verwendet bei" list, one per table class, read-only.
class OwnerTables {
  public:
    ~OwnerTables() { close(); }
    std::shared_ptr<dbserver::DbServer> open(const core::Symbol& serverClass,
                                             const std::string& order);
    void close();
    size_t size() const { return servers_.size(); }

  private:
    std::map<core::Symbol, std::shared_ptr<dbserver::DbServer>> servers_;
};

struct UsedByRow {
    std::string kind;         // the kind's caption
    std::string description;  // the owner's SATZBESCHR
};
// The records a document is linked to; kinds not in the table and deleted owners are left out.
std::vector<UsedByRow> usedBy(double docNr, data::DokuLink& links, OwnerTables& owners,
                              ClsArtLink& kinds);

// The record of a registered file: by category (FIRMKAT order) when byCategory, else by firm
// (FIRMENNR order, which docs must stand in); 0 when none.
uint32_t findRegistered(data::Dokument& docs, bool byCategory, std::string_view category,
                        double firmNr, std::string_view path);
// TRUE when links (in order "DOKULINK") holds the link.
bool isLinked(data::DokuLink& links, std::string_view kind, double ownerNr, double docNr);
// Appends, commits and unlocks one link; false when the row could not be written.
bool appendLink(data::DokuLink& links, std::string_view kind, double ownerNr, double docNr);
// Sets the current document's allowed-for flag under its lock when it is FALSE; false when the
// flag stays FALSE because the lock or write failed.
bool allowFor(data::Dokument& docs, const core::Symbol& field);

// Deletes the current document and every link row of it. Every row is locked first; when one
// lock fails nothing is deleted (a half-done delete would leave links to no document).
enum class DeleteResult { Deleted, LockFailed, DeleteFailed };
// The record numbers of the document's link rows (links ends in order "DOKNR").
std::vector<uint32_t> linkRecords(data::DokuLink& links, double docNr);
DeleteResult deleteWithLinks(data::Dokument& docs, data::DokuLink& links,
                             const std::vector<uint32_t>& linkRecs);

// The print order of a plan's documents.
struct OrderRow {
    uint32_t linkRec = 0;
    int number = 0;
    std::string description;
    std::string fileName;
};
// Reads REIHENF of each row's link and numbers the zeros after the highest (2,0,5,0 ->
// 2,6,5,7), in the order given; rows whose link cannot be reached keep 0 before numbering.
void readOrder(data::DokuLink& links, std::vector<OrderRow>& rows);
// Sorted by number; equal numbers keep their order.
void sortOrder(std::vector<OrderRow>& rows);
// Exchanges the numbers of positions p and q (1-based, in sorted rows) and sorts again; false
// when either is out of range.
bool exchangeOrder(std::vector<OrderRow>& rows, int p, int q);
// Writes every row's number under its lock; answers the rows that could not be written.
std::vector<OrderRow> writeOrder(data::DokuLink& links, const std::vector<OrderRow>& rows);

}  // namespace kb::documents
