#include "data/KeyNumbering.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/PlanTables.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Value;

namespace {

std::chrono::milliseconds lockTimeout{10000};

// Pause between two lock requests: short enough that a lock released by another workstation
// is taken almost at once, long enough not to spin.
constexpr std::chrono::milliseconds kRetryPause{5};

// A key or counter field's number (0 for an empty field or another type).
int64_t numberOf(const Value& v) {
    return v.isNumber() ? static_cast<int64_t>(v.asNumber()) : 0;
}

// True when a row of the server holds the number n, searched in its controlling order (the
// counter's tag, whose keys are the numbers as right-aligned text of 10 characters). A template,
// so that a record buffer's own eof and field access are the ones called.
template <class Server>
bool numberInUse(Server& server, const CounterSpec& spec, int64_t n) {
    return server.seek(Value(keyText(static_cast<double>(n), spec.keyWidth))) &&
           numberOf(server.fieldGet(Value(spec.keyField))) == n;
}

// The rows at the start of the server's controlling order whose key field is 0: in the number
// order the rows without a number come first.
template <class Server>
std::vector<uint32_t> leadingUnnumbered(Server& server, const Value& keyField) {
    std::vector<uint32_t> records;
    for (server.goTop(); !server.eof() && numberOf(server.fieldGet(keyField)) == 0; server.skip(1))
        records.push_back(server.recNo());
    return records;
}

// The counter table of the data folder, opened for one operation and closed when it ends.
class CounterTable {
  public:
    CounterTable() : server_(AppDbServer::defaultFile("NUMMERN", Value()), true, false) {}
    ~CounterTable() { server_.close(); }
    CounterTable(const CounterTable&) = delete;
    CounterTable& operator=(const CounterTable&) = delete;

    bool used() const { return server_.used(); }
    // Moves to the counter record; false when the table has none.
    bool goCounter() {
        server_.goTop();
        return !server_.eof();
    }
    int64_t counter(const char* field) { return numberOf(server_.fieldGet(Value(field))); }
    // False when the counter refused the number (one too large for its field; the error
    // system has reported it): the counter keeps the number it held.
    [[nodiscard]] bool put(const char* field, int64_t n) {
        return !server_.fieldPut(Value(field), Value(n)).isNil();
    }
    // Writes the counter record and releases its lock; false when the write failed (the
    // error system has reported it).
    bool commitAndUnlock() {
        const bool ok = server_.commit();
        server_.unlock();
        return ok;
    }
    void unlock() { server_.unlock(); }

    // The lock of the counter record, asked for until counterLockTimeout() has passed while the
    // window stays responsive.
    bool lockCounter() {
        return retry([this] { return server_.lockCurrentRecord(); });
    }
    bool lockCounterOnce() { return server_.lockCurrentRecord(); }

    // Creates the counter record with the given values when the table has none. The check and
    // the append happen under the file lock, so that two workstations that find the table empty
    // at the same moment do not make two counter records (each would hand out the same
    // numbers). Answers false when the file lock could not be had; true when the table holds its
    // record, created now (created set) or by another workstation.
    bool ensureRecord(const std::vector<std::pair<const char*, int64_t>>& values,
                      bool* created = nullptr) {
        if (created) *created = false;
        if (goCounter()) return true;
        if (!retry([this] { return server_.fLock(); })) return false;
        bool ok = true;
        if (!goCounter()) {
            ok = server_.append();
            if (ok) {
                for (const auto& [field, n] : values) ok = put(field, n) && ok;
                ok = server_.commit() && ok;
                if (ok && created) *created = true;
            }
        }
        server_.unlock();
        return ok && goCounter();
    }

  private:
    template <class Try>
    static bool retry(Try attempt) {
        return core::retryResponsive(lockTimeout, kRetryPause, attempt);
    }

    GeneralDbServer server_;
};

void reportLockFailure() {
    core::errBox(Value(), Value(core::resString(1403, "kann Nummerntabelle nicht sperren!")));
}

// The firm and plan numbers: the next number of a counter that exists, taken under its lock.
// 0 after the message when the counter could not be locked or written.
int64_t nextFromCounter(CounterTable& nummern, const char* field, bool lCommit) {
    if (!nummern.lockCounter()) {
        reportLockFailure();
        return 0;
    }
    const int64_t n = nummern.counter(field) + 1;
    if (lCommit && !nummern.put(field, n)) {
        // The counter cannot go on: the number it would hand out is not kept, so it is not given.
        nummern.unlock();
        return 0;
    }
    return nummern.commitAndUnlock() ? n : 0;
}

// One table of moveCountersPastNumbersInUse. The counter is locked only now, after the table's
// open.
bool moveCounterPastNumbersInUse(CounterTable& nummern, BufferServer& table,
                                 const CounterSpec& spec) {
    const Value tag(spec.tag);
    if (table.orderInfo(6, {}, tag).asNumber() == 0 || !table.setOrder(tag)) return true;
    if (!nummern.goCounter() || !nummern.lockCounter()) {
        reportLockFailure();
        return false;
    }
    const Value key(spec.keyField);
    int64_t n = nummern.counter(spec.counter);
    while (numberInUse(table, spec, n)) ++n;
    // A row locked elsewhere is left for the next reorganisation.
    for (uint32_t record : leadingUnnumbered(table, key)) {
        int64_t next = n + 1;
        while (numberInUse(table, spec, next)) ++next;
        if (!table.goTo(record) || table.recNo() != record || !table.lockCurrentRecord()) continue;
        if (numberOf(table.fieldGet(key)) == 0) {
            table.fieldPut(key, Value(next));
            if (!table.commit()) {
                // Its error is shown; the rows after it wait for the next reorganisation.
                table.unlock(record);
                break;
            }
            n = next;
        }
        table.unlock(record);
    }
    const bool counted = nummern.put(spec.counter, n);
    return nummern.commitAndUnlock() && counted;
}

}  // namespace

void setCounterLockTimeout(std::chrono::milliseconds timeout) {
    lockTimeout = timeout;
}
std::chrono::milliseconds counterLockTimeout() {
    return lockTimeout;
}

int64_t getFirmenNr(bool lCommit) {
    CounterTable nummern;
    if (!nummern.used()) return 0;
    if (!nummern.goCounter()) {
        // The first firm of the data folder: the record starts with this very number (as the
        // last one handed out, unless it is only being looked at).
        bool created = false;
        if (!nummern.ensureRecord(
                {{"FIRMENNR", lCommit ? 1 : 0}, {"BAUSTNR", 999}, {"SBAUSTNR", 0}}, &created)) {
            reportLockFailure();
            return 0;
        }
        if (created) return 1;
    }
    return nextFromCounter(nummern, "FIRMENNR", lCommit);
}

int64_t getBaustNr(bool lCommit) {
    CounterTable nummern;
    if (!nummern.used() || !nummern.goCounter()) return 0;
    return nextFromCounter(nummern, appstate::appState().isSystemVersion() ? "SBAUSTNR" : "BAUSTNR",
                           lCommit);
}

bool assignNumber(BufferServer& server, const CounterSpec& spec) {
    if (!server.appendPending()) return true;
    const Value key = server.fieldGet(Value(spec.keyField));
    if (key.isNumber() && key.asNumber() != 0) return true;
    return drawNumber(server, spec);
}

const CounterSpec* counterOfTable(std::string_view table) {
    static const CounterSpec kCounters[] = {{"ALLGEFNR", "ALLGEFNR", "ALLGEFNR"},
                                            {"ARBABNR", "ARBABNR", "ArbAbNR"},
                                            {"ARBABGRNR", "ARBABGRNR", "ARBABGRNR"},
                                            {"BAUSTELLNR", "BAUSTELLNR", "BaustellNr"},
                                            {"DOKNR", "DOKNR", "DOKNR"},
                                            {"FIRMENNR", "FIRMENNR", "FirmenNr", 4},
                                            {"GEFSTOFFNR", "GEFSTOFFNR", "GefStoffNr"},
                                            {"KUNDENNR", "KUNDENNR", "KundenNr"},
                                            {"LAERMESSNR", "LAERMESSNR", "LaerMessNR"},
                                            {"MASCHGERNR", "MASCHGERNR", "MaschGerNR"},
                                            {"PERSONENNR", "PERSONENNR", "PersonenNr"},
                                            {"PERSONGRNR", "PERSONGRNR", "PERSONGRNR"},
                                            {"SCHUTZANR", "SCHUTZANR", "SchutzANR"},
                                            {"SUBUNTERNR", "SUBUNTERNR", "SubUnterNR"}};
    static const std::pair<std::string_view, int> kTables[] = {
        {"ALLGEF", 0},    {"ARBAB", 1},     {"ARBABGR", 2},  {"BAUSTELL", 3}, {"DOKUMENT", 4},
        {"FIRMA", 5},     {"GEFSTOFF", 6},  {"KUNDEN", 7},   {"LAERMESS", 8}, {"MASCHGER", 9},
        {"PERSONEN", 10}, {"PERSONGR", 11}, {"SCHUTZA", 12}, {"SUBUNTER", 13}};
    for (const auto& [name, index] : kTables)
        if (name == table) return &kCounters[index];
    return nullptr;
}

bool drawNumber(BufferServer& server, const CounterSpec& spec) {
    if (!server.appendPending()) return true;
    CounterTable nummern;
    if (!nummern.used()) return false;
    // The counter record as the first firm makes it, so that the plan numbers keep their floor.
    std::vector<std::pair<const char*, int64_t>> seed;
    if (std::string_view(spec.counter) == "FIRMENNR") seed = {{"BAUSTNR", 999}, {"SBAUSTNR", 0}};
    if (!nummern.ensureRecord(seed)) {
        reportLockFailure();
        return false;
    }
    // The numbers in use are looked up in an instance of its own, so that the server keeps its
    // pending record.
    GeneralDbServer inUse(Value(server.fileName()), true, true);
    const bool searchable = inUse.used() && inUse.setOrder(Value(spec.tag));
    int64_t n = 0;
    for (;;) {
        if (!nummern.goCounter() || !nummern.lockCounter()) {
            reportLockFailure();
            inUse.close();
            return false;
        }
        n = nummern.counter(spec.counter) + 1;
        if (!nummern.put(spec.counter, n)) {
            nummern.unlock();
            inUse.close();
            return false;
        }
        if (!nummern.commitAndUnlock()) {
            inUse.close();
            return false;
        }
        if (!searchable || !numberInUse(inUse, spec, n)) break;
    }
    inUse.close();
    server.fieldPut(Value(spec.keyField), Value(n));
    return true;
}

bool setPersonenNr(BufferServer& personen) {
    CounterTable nummern;
    if (!nummern.used()) return false;
    if (!nummern.ensureRecord({}) || !nummern.lockCounterOnce()) {
        reportLockFailure();
        return false;
    }
    int64_t n = nummern.counter("PERSONENNR");
    const Value personNr("PERSONENNR");
    personen.goBottom();
    if (!personen.eof()) n = std::max(n, numberOf(personen.fieldGet(personNr)));

    for (uint32_t record : leadingUnnumbered(personen, personNr)) {
        ++n;
        if (!personen.goTo(record) || personen.recNo() != record || !personen.lockCurrentRecord())
            continue;
        personen.fieldPut(personNr, Value(n));
        const bool stored = personen.BufferServer::commit(Value());
        personen.unlock(record);
        // The failure has shown its error; the persons after it wait for the next run, and
        // the counter keeps the last number given.
        if (!stored) {
            --n;
            break;
        }
    }
    const bool counted = nummern.put("PERSONENNR", n);
    return nummern.commitAndUnlock() && counted;
}

bool checkNummernTabelle() {
    CounterTable nummern;
    if (!nummern.used()) return true;
    if (!nummern.ensureRecord({{"BAUSTNR", 999}})) {
        reportLockFailure();
        return false;
    }
    int64_t highest = 0;
    auto plans = openTable<Pos>(true);
    if (plans->used()) {
        plans->setOrder(Value("BAUSTNR"));
        if (plans->goBottom() && !plans->eof())
            highest = numberOf(plans->fieldGet(Value("BAUSTNR")));
        plans->close();
    }
    const int64_t wanted = std::max<int64_t>(999, highest);
    if (nummern.counter("BAUSTNR") >= wanted) return true;
    if (!nummern.lockCounter()) {
        reportLockFailure();
        return false;
    }
    // Another workstation may have handed out plan numbers meanwhile: the counter never goes back.
    if (nummern.counter("BAUSTNR") >= wanted) {
        nummern.unlock();
        return true;
    }
    if (!nummern.put("BAUSTNR", wanted)) {
        nummern.unlock();
        return false;
    }
    return nummern.commitAndUnlock();
}

bool moveCountersPastNumbersInUse(const std::vector<NumberedTable>& tables) {
    CounterTable nummern;
    if (!nummern.used()) return false;
    if (!nummern.ensureRecord({})) {
        reportLockFailure();
        return false;
    }
    for (const NumberedTable& numbered : tables) {
        auto table = numbered.open();
        if (!table || !table->used()) continue;
        const bool ok = moveCounterPastNumbersInUse(nummern, *table, numbered.spec);
        table->close();
        if (!ok) return false;
    }
    return true;
}

}  // namespace kb::data
