#pragma once
// The automatic document search of a plan, without windows: it gathers the documents linked to
// everything the plan refers to (its contractor firm and the firm's noise measurements, the
// machines and work sections of its work-section rows, the persons in its roles, its workers
// and subcontractors, the general hazards, hazardous substances and protective equipment of its
// category and the substances of its firm), drops those whose validity has ended, links the
// rest to the plan ("PO") unless linked already and lists the plan's links that were not
// found, for the caller to offer for removal.
//
// Every source table is opened shared and read-only, read by an index seek and a scan of the
// matching rows only, and closed again; DOKULINK is opened shared for the whole search. With a
// log file, every document entering the found list writes one line (CR LF) there: the trace
// text, ":", the document's path or "nicht gefunden". The file is emptied at the first line of
// a search, so a search that finds nothing leaves the file of an earlier one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/AppDbServer.h"

namespace kb::files {
class FFileSpec;
}
namespace kb::data {
class DokuLink;
class Dokument;
}  // namespace kb::data

namespace kb::planprint {

// The plan values the search reads once.
struct SuchePlan {
    double baustNr = 0;
    double firmenNr = 0;
    std::string firmKat;        // FIRMKAT, trimmed on both sides
    std::vector<double> roles;  // the eight role person numbers, in the search's order
};
SuchePlan readSuchePlan(dbserver::DbServer& pos);

// A "PO" link of the plan whose document the search did not find.
struct NotBelonging {
    double docNr = 0;
    uint32_t linkRec = 0;
};

// The documents named for a message, one a line: the description and the path, or the number
// when the register has no row.
std::string documentNames(const std::vector<double>& docNrs);

class DokumenteSuche {
  public:
    // logPath empty: no log.
    DokumenteSuche(SuchePlan plan, std::string logPath);
    ~DokumenteSuche();
    DokumenteSuche(const DokumenteSuche&) = delete;
    DokumenteSuche& operator=(const DokumenteSuche&) = delete;

    // DOKULINK; false when it does not open (the table's own message has been shown).
    bool open();
    // The found list from every source, without the expired documents.
    void collect();
    // Zeroes the found entries the plan links already; the other plan links become the
    // not-belonging list.
    void compareExisting();
    // Links every remaining found document to the plan; answers the number added. Documents
    // whose link could not be written are kept in failedLinks().
    int addLinks();
    // Deletes the not-belonging links of these document numbers, each entry once, each under
    // its record lock; answers the numbers whose link could not be locked or deleted.
    std::vector<double> removeLinks(const std::vector<double>& docNrs);
    // Closes DOKULINK and the log with its document table.
    void close();

    // One log line; nothing without a log file.
    void debugDokumenteSuche(const std::string& trace, double docNr);

    const std::vector<double>& found() const { return found_; }
    const std::vector<NotBelonging>& notBelonging() const { return notBelonging_; }
    const std::vector<double>& failedLinks() const { return failedLinks_; }
    data::DokuLink* links() const { return links_.get(); }

  private:
    // Every link of the kind and owner, new documents into the found list.
    void collectOwner(std::string_view kind, double ownerNr, std::string_view label);
    // Each row of the order's scan from the seek while match holds.
    static void scan(data::AppDbServer& table, const char* order, const std::string& key,
                     const std::function<bool(data::AppDbServer&)>& match,
                     const std::function<void(data::AppDbServer&)>& each);
    void dropExpired();

    SuchePlan plan_;
    std::string logPath_;
    std::shared_ptr<data::DokuLink> links_;
    std::unique_ptr<files::FFileSpec> log_;
    std::shared_ptr<data::Dokument> logDocs_;
    std::vector<double> found_;
    std::vector<NotBelonging> notBelonging_;
    std::vector<double> failedLinks_;
};

}  // namespace kb::planprint
