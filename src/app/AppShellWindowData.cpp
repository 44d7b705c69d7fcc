// The main window's work on the data folder: the table descriptors, the table check at start,
// the plan-counter check and the reorganisation.
#include <algorithm>
#include <set>

#include "app/AppShellWindow.h"
#include "app/base/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/DictDbServer.h"
#include "data/GeneralDbServer.h"
#include "platform/core/Globals.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::app {

namespace {

struct TableEntry {
    const char* name;  // the file name without extension, as the list writes it
    int captionId;
    const char* caption;
    bool documents;  // only with document management
};

// The order of this list is the order in which checkDbf checks and reorg rebuilds the tables,
// because initServerInfo copies it into dbServers_.
constexpr TableEntry kTables[] = {
    {"AllGef", 1036, "Allgemeine Gefahren", false},
    {"ArbAB", 1046, "Arbeitsabschnitt", false},
    {"ArbABGr", 1538, "Gruppen Arbeitsabschnitte", false},
    {"ArtTaet", 1378, "Art der Tätigkeit", false},
    {"Baustell", 1288, "Baustellen", false},
    {"Dokument", 1419, "Dokumente", true},
    {"DokuLink", 1420, "Dokument-Verknüpfungen", true},
    {"Firma", 1056, "Auftragnehmer", false},
    {"FirmKat", 1134, "Firmen-Kategorie", false},
    {"Gefahr", 1142, "Gefahr", false},
    {"GefStoff", 1389, "Gefahrenstoffe", false},
    {"Inform", 1154, "Informationen", false},
    {"Kunden", 1498, "Kunden/Firmen", false},
    {"Laermess", 1377, "Lärmmessung", false},
    {"MaschGer", 1421, "Maschinen und Geräte", false},
    {"Nummern", 1179, "Nummern", false},
    {"Personen", 1184, "Personen", false},
    {"PersonGr", 1629, "Personen-Gruppen", false},
    {"POS", 1188, "Pos", false},
    {"POSAllg", 1036, "Allgemeine Gefahren", false},
    {"POSArb", 1048, "Arbeitsabschnitte", false},
    {"POSGefSt", 1389, "Gefahrenstoffe", false},
    {"POSPers", 1184, "Personen", false},
    {"POSSub", 1226, "Subunternehmen", false},
    {"SchutzA", 1204, "Schutzausrüstung", false},
    {"SubUnter", 1226, "Subunternehmen", false},
    {"Versch", 1250, "Verschiedenes", false},
};

// The counters that the reorganisation moves past the numbers in use: table, order, key field
// (which also names the counter).
struct CounterEntry {
    const char* table;
    const char* order;
    const char* key;
};
// Each key must be a field both of its own table and of NUMMERN: reorg reads the counter and the
// row number under the same name.
constexpr CounterEntry kCounters[] = {
    {"ALLGEF", "ALLGEFNR", "ALLGEFNR"},       {"ARBAB", "ARBABNR", "ARBABNR"},
    {"GEFSTOFF", "GEFSTOFFNR", "GEFSTOFFNR"}, {"LAERMESS", "LAERMESSNR", "LAERMESSNR"},
    {"MASCHGER", "MASCHGERNR", "MASCHGERNR"}, {"PERSONEN", "PERSONENNR", "PERSONENNR"},
    {"SCHUTZA", "SCHUTZANR", "SCHUTZANR"},    {"SUBUNTER", "SUBUNTERNR", "SUBUNTERNR"},
};

// A non-empty SERVERPATH wins over DBFPATH; with neither set the result is empty.
// provideLabelTemplate appends a file name directly, so the path has to end with a separator.
std::string dataFolder() {
    const core::Value v = core::getGlobal(core::Symbol("SERVERPATH"));
    if (v.isString() && !v.asString().empty()) return v.asString();
    const core::Value d = core::getGlobal(core::Symbol("DBFPATH"));
    return d.isString() ? d.asString() : std::string();
}

// A table opened through its table class, shared, read-only when asked; null when it did not
// open (the table layer has said why).
std::shared_ptr<data::BufferServer> openTable(const std::string& table, bool readOnly) {
    const core::Value args[] = {core::Value(), core::Value(true), core::Value(readOnly)};
    // The table name doubles as the class name in the registry. The cast also turns a missing
    // object, or one of another kind, into null, so callers have a single case to test.
    auto object = core::ClassRegistry::instance().create(core::Symbol(table), core::Args(args));
    auto server = std::dynamic_pointer_cast<data::BufferServer>(object);
    if (!server || !server->used()) return nullptr;
    return server;
}

// Accepts null and a server already closed, and clears the caller's pointer so that the closed
// table cannot be used by mistake.
void closeTable(std::shared_ptr<data::BufferServer>& server) {
    if (server && server->used()) server->close();
    server.reset();
}

// Anything that is not a number counts as 0, which reorg in turn reads as a row without a number.
double numberOf(const core::Value& v) { return v.isNumber() ? v.asNumber() : 0; }

}  // namespace

void AppShellWindow::startChecks() {
    // Without the dictionary no table can be checked; choosing other folders is the folder
    // settings' business.
    if (!os::fileExists(app_.cDictPath + "TABLES.DBF") && !os::fileExists(app_.cDictPath + "Tables.DBF")) return;
    // The order matters: initServerInfo fills the list that checkDbf walks, and checkDbf may start
    // a reorganisation. That can append a NUMMERN record without setting BAUSTNR, which
    // checkNummernTabelle afterwards raises to at least 999.
    initServerInfo();
    checkDbf();
    checkNummernTabelle();
    provideLabelTemplate();
}

void AppShellWindow::provideLabelTemplate() {
    // The label printing reads its report template from the data folder; a new data folder
    // gets the one shipped in the program folder. One that is there already is the user's.
    const std::string name = "Etikette.VOR";
    const std::string folder = dataFolder();
    if (folder.empty() || !os::findFileCaseInsensitive(folder, name).empty()) return;
    const std::string shipped = os::findFileCaseInsensitive(app_.cPrgPath, name);
    if (!shipped.empty()) os::copyFile(shipped, folder + name, false);
}

void AppShellWindow::initServerInfo() {
    // Cleared first, so a repeated call rebuilds the list instead of doubling it.
    dbServers_.clear();
    const std::string folder = dataFolder();
    for (const TableEntry& t : kTables) {
        // Without document management these tables get no descriptor at all: they are neither
        // checked nor rebuilt, and getServerInfo answers null for them.
        if (t.documents && !app_.lMitDokumentVerwaltung) continue;
        const std::string caption = core::resString(t.captionId, t.caption);
        dbServers_.push_back(std::make_shared<data::ServerInfo>(t.name, caption, core::Value(), core::Value(folder)));
    }
}

data::ServerInfoPtr AppShellWindow::getServerInfo(const core::Symbol& table) const {
    for (const auto& info : dbServers_) {
        if (info->nameSym == table) return info;
    }
    return nullptr;
}

bool AppShellWindow::checkDbf() {
    const core::ObjectPtr self = shared_from_this();
    // One failure is only remembered, so every table is still checked and a single reorganisation
    // follows for all of them. It starts after the inner block, when this wait box is closed,
    // because reorg opens its own.
    bool failed = false;
    {
        auto box = core::services().openWaitBox(self, {}, core::resString(1083, "Dateien werden geprüft ..."));
        for (const auto& info : dbServers_) {
            if (box) box->setText(info->caption);
            if (!info->check(core::Value(self))) failed = true;
        }
        if (box) box->close();
    }
    if (failed) reorg();
    return true;
}

// Keeps the plan counter at 999 or above and not below the highest plan number. The result is true
// even when NUMMERN cannot be opened.
bool AppShellWindow::checkNummernTabelle() {
    auto counters = openTable("NUMMERN", false);
    if (!counters) return true;
    counters->goTop();
    if (counters->eof()) {
        counters->append();
        counters->fieldPut(core::Value("BAUSTNR"), core::Value(999));
        counters->commit();
        counters->unlock();
        counters->goTop();
    }
    // Stays 0 when POS is empty or does not open; then only the lower limit of 999 can change the
    // counter.
    double highest = 0;
    if (auto plans = openTable("POS", true)) {
        plans->setOrder(core::Value("BAUSTNR"));
        // In BAUSTNR order the last record carries the highest plan number, so no scan is needed.
        if (plans->goBottom() && !plans->eof()) highest = numberOf(plans->fieldGet(core::Value("BAUSTNR")));
        closeTable(plans);
    }
    const double counter = numberOf(counters->fieldGet(core::Value("BAUSTNR")));
    // The counter is only ever raised. Highest plan 1250 with counter 1100 gives 1250, highest 400
    // with counter 0 gives 999, and highest 1100 with counter 1250 writes nothing.
    if (highest > counter || counter < 999) {
        counters->lockCurrentRecord();
        counters->fieldPut(core::Value("BAUSTNR"), core::Value(std::max(999.0, highest)));
        counters->commit();
        counters->unlock();
    }
    closeTable(counters);
    return true;
}

// The three steps build on each other: orphaned rows are marked deleted first, the rebuild then
// leaves them out, and the counter step searches through the tags that the rebuild has just made.
void AppShellWindow::reorg() {
    const core::ObjectPtr self = shared_from_this();
    setPointer(gui::POINTER_HOURGLASS);
    const std::string title = core::resString(1197, "Reorganisation");
    {
        auto box = core::services().openWaitBox(self, title, {});
        // The application's own reference is let go before the tables, MASCHGER among them, are
        // rebuilt.
        app_.oMaschGer.reset();

        // Plan rows whose plan is gone (POSGEFST keeps its rows).
        if (box) box->setText(core::resString(1354, "verwaiste Sätze löschen"));
        std::set<double> plans;
        if (auto pos = openTable("POS", true)) {
            pos->setOrder(core::Value(0));
            for (pos->goTop(); !pos->eof(); pos->skip()) plans.insert(numberOf(pos->fieldGet(core::Value("BAUSTNR"))));
            closeTable(pos);
        }
        for (const char* table : {"POSALLG", "POSARB", "POSPERS", "POSSUB"}) {
            auto rows = openTable(table, false);
            if (!rows) continue;
            // Order 0 is the natural record order, so the pass does not depend on an index that
            // may be the very reason for the reorganisation.
            rows->setOrder(core::Value(0));
            for (rows->goTop(); !rows->eof(); rows->skip()) {
                if (plans.count(numberOf(rows->fieldGet(core::Value("BAUSTNR"))))) continue;
                // A row that cannot be locked stays in place until a later reorganisation.
                if (!rows->lockCurrentRecord()) continue;
                rows->deleteRecord();
                rows->unlock();
            }
            closeTable(rows);
        }

        // Every table rebuilt from its live records, with every tag of the dictionary.
        if (box) box->setText(core::resString(1152, "Indexe werden aufgebaut"));
        for (const auto& info : dbServers_) info->reorg(core::Value(self), box.get());

        // The counters moved past the numbers in use.
        if (box) box->setText(core::resString(1422, "fortlaufende Nummern werden kontrolliert"));
        if (auto counters = openTable("NUMMERN", false)) {
            counters->goTop();
            if (counters->eof()) {
                counters->append();
                counters->commit();
                counters->unlock();
                counters->goTop();
            }
            for (const CounterEntry& c : kCounters) {
                auto table = openTable(c.table, false);
                if (!table) continue;
                const core::Value key(c.key);
                // The seek and the loop over rows without a number both rely on key order, so a
                // table whose order is absent or cannot be set is passed over and its counter
                // stays as it was.
                if (table->orderInfo(6, {}, core::Value(c.order)).asNumber() == 0 || !table->setOrder(core::Value(c.order))) {
                    closeTable(table);
                    continue;
                }
                // Starts at the stored counter and climbs to the first number that no record has.
                // With counter 5 and records 5, 6 and 7, n stops at 8; two rows without a number
                // then get 9 and 10, and 10 is written back.
                double n = numberOf(counters->fieldGet(key));
                while (table->seek(core::Value(data::keyText(n, 10))) && numberOf(table->fieldGet(key)) == n) n += 1;
                // Rows without a number sort first; one that cannot be locked is left for the
                // next reorganisation rather than tried again for ever.
                std::set<uint32_t> skipped;
                for (table->goTop(); !table->eof() && numberOf(table->fieldGet(key)) == 0;) {
                    const uint32_t rec = table->recNo();
                    // The goTop after each numbered row brings skipped records up again; the set
                    // lets the loop step past them without another try at the lock.
                    if (skipped.count(rec)) {
                        table->skip();
                        continue;
                    }
                    if (!table->lockCurrentRecord()) {
                        skipped.insert(rec);
                        table->skip();
                        continue;
                    }
                    n += 1;
                    table->fieldPut(key, core::Value(n));
                    table->commit();
                    table->unlock();
                    // Writing the key moves the record to another place in the active order, so
                    // skipping from it would continue among the numbered rows. Going back to the
                    // top finds the next row without a number.
                    table->goTop();
                }
                counters->lockCurrentRecord();
                // Stores the last number given out or, when no row needed one, the number at which
                // the search stopped.
                counters->fieldPut(key, core::Value(n));
                counters->commit();
                counters->unlock();
                closeTable(table);
            }
            closeTable(counters);
        }
        if (box) box->close();
    }
    setPointer(gui::POINTER_ARROW);

    // The wait box is closed and the pointer restored before the closing message. The status line
    // keeps the same text until messageBox returns and is then emptied.
    const std::string done = core::resString(1105, "Die Reorganisation der Daten ist beendet!");
    statusMessage(done);
    core::BoxRequest request;
    request.owner = self;
    request.caption = title;
    request.text = done;
    request.icon = core::BoxIcon::Exclamation;
    core::services().messageBox(request);
    statusMessage({});
}

}  // namespace kb::app
