#pragma once
// The exchange of the shipped system data between the live tables of the data folder and the
// program folder's "Export/" and "Import/" folders.
//
// Export: "Export/" (created when missing) is emptied, then holds one DBF file per exchanged
// table, named in capitals ("POSARB.DBF"), with its memo file: the rows whose SYSTEM is true
// (every row of a table without SYSTEM), ALLGEFNR and ARBABNR as 0, the plans without their
// contractor, client, address, staff and phone fields, and after each plan its rows of POSALLG
// and POSARB in key order. NUMMERN is never touched.
//
// Import: each exchange file of "Import/" replaces the local system rows of its table (all
// rows of a table without SYSTEM); the customers' own rows stay. Only the DBF and FPT files of
// the ten exchanged tables are read; every other file is named in one message, not read, and
// erased with the rest after a full import. A file is opened and read whole before its table
// loses a row; every local system row of a table (for POS with the rows of those plans) is
// locked before any goes, and when one cannot be locked the table stays untouched and is named.
// In program type E rows of other firm categories are left out (the firm categories
// themselves are taken whole); plan rows come only for plans that were imported; imported
// plans are committed through the plan table, which stamps DATERF.
//
// Both answer false after a table that could not be created, opened, read or written, a
// locked table, or a break out of the error dialog; the caller then skips the reorganisation
// and makes no package. A false import leaves "Import/" as it is. Boxes go through the
// services, over the owner window, whose pointer shows the hourglass meanwhile.

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::shell {

class ImpExp : public core::Object {
    KB_OBJECT(ImpExp)
  public:
    // The owner: the window that ordered the work (may be null).
    explicit ImpExp(core::ObjectPtr owner = nullptr);
    explicit ImpExp(core::Args args);

    // FIRMKAT, INFORM, SCHUTZA, GEFAHR, VERSCH, ALLGEF, ARBAB, POS.
    static const std::vector<std::string>& tableList();
    // POSALLG, POSARB.
    static const std::vector<std::string>& planRowTableList();

    // The program folder (PRGPATH) with "Export/" and "Import/".
    static std::string exportFolder();
    static std::string importFolder();

    // CREATEDBFILE: erases the file, creates it empty from the structure (a memo file beside
    // it when there are memo fields, no index). Box 1157 and false when it cannot be created.
    bool createDbFile(const std::string& file, const core::Value& structure);
    bool exportFiles();
    // The files the last exportFiles wrote (full paths, each table file and its memo file), in
    // the order they were made: what the export package holds.
    const std::vector<std::string>& exportedFiles() const { return exported_; }
    // lOnlyFirmKat: TRUE reads only the firm categories and leaves the folder; anything but a
    // logical counts as FALSE.
    bool importFiles(const core::Value& lOnlyFirmKat = {});

  private:
    class Run;
    class Importing;
    // Writes the export's tables into the folder (with its separator); files gets each file
    // made, in order.
    bool exportTables(Run& run, const std::string& folder, std::vector<std::string>& files);
    core::ObjectPtr owner_;
    std::vector<std::string> exported_;
};

}  // namespace kb::shell
