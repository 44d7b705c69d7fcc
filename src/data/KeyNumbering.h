#pragma once
// Key numbering through the counter table NUMMERN (one record; every counter a numeric field
// holding the last number handed out for its table). A number is taken by locking the counter
// record, adding 1, writing it back and unlocking; the numbered tables also skip numbers that
// their rows already use (rows that reached the table without the counter).
//
// Every operation opens its own NUMMERN instance (shared, read-write, in the data folder
// "DBFPATH") and, where it searches for numbers in use, its own shared read-only instance of
// the numbered table, and closes both before it returns.
//
// A counter lock held by another workstation is asked for again for a bounded time while the
// window stays responsive; then message 1403 "kann Nummerntabelle nicht sperren!" is shown and
// the operation fails: no record is ever given the key 0.
//
// A missing counter record is created under the file lock of NUMMERN, so that workstations
// that find the table empty at the same moment make one record between them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kb::data {

class BufferServer;

// One numbered table: its counter in NUMMERN, its key field and the tag in which numbers in
// use are searched (as right-aligned text of keyWidth characters, the tag's key).
struct CounterSpec {
    const char* counter;
    const char* keyField;
    const char* tag;
    int keyWidth = 10;
};

// The counter of a numbered table by its name (FIRMA, PERSONEN, ALLGEF, ...), null for a table
// that is not numbered through a counter of its own (the plans take theirs by getBaustNr).
const CounterSpec* counterOfTable(std::string_view table);

// The first step of a numbered commit: when a new record is pending in server and its key
// field is 0, takes the next number not in use and puts it into the key field (through the
// record buffer). True when the commit may go on; false after message 1403 when the counter
// could not be locked (the caller's commit must then fail).
bool assignNumber(BufferServer& server, const CounterSpec& spec);
// The same for every pending new record, whatever its key field holds (a copied record brings
// its source's key): the next number not in use goes into the key field. On false (message
// 1403, a table that did not open, or a counter at the largest number its field holds, whose
// error has been shown) the record is left as it was. A NUMMERN without its
// record gets one; for the firm counter it starts as the firm numbering has it (BAUSTNR 999).
bool drawNumber(BufferServer& server, const CounterSpec& spec);

// The next contractor-firm number (counter FIRMENNR; the record is created with FIRMENNR 1,
// BAUSTNR 999, SBAUSTNR 0 when NUMMERN is empty). lCommit false: computed, the counter stays
// (also on an empty NUMMERN, whose record then starts with FIRMENNR 0).
// 0 when the counter could not be locked (after message 1403) or written (a counter at the
// largest number its field holds, after its error).
int64_t getFirmenNr(bool lCommit = true);
// The next plan number from SBAUSTNR in program type "S", else from BAUSTNR; 0 without a
// counter record, or when the counter could not be locked (after message 1403) or written.
int64_t getBaustNr(bool lCommit = true);
// Numbers the leading persons whose PERSONENNR is 0 in the server's current order (the caller
// selects "PERSONENNR"), starting above both the counter and the highest number present.
// False after message 1403 when the counter could not be locked at the first request, and
// when the counter could not be written (its error has been shown).
bool setPersonenNr(BufferServer& personen);

// The plan counter check of the start: creates the counter record when NUMMERN has none
// (BAUSTNR 999) and raises BAUSTNR to the highest plan number of POS, at least 999. True when
// the counter stands so, or when NUMMERN did not open (its open has said why); false after
// message 1403 when the counter could not be locked.
bool checkNummernTabelle();

// One numbered table whose counter the reorganisation repairs: how its table class is opened
// (shared, read-write) and its counter.
struct NumberedTable {
    std::function<std::shared_ptr<BufferServer>()> open;
    CounterSpec spec;
};

// The counters moved past the numbers in use (the reorganisation); the counter record is
// created when NUMMERN has none. A table that does not open or lacks the tag is passed over.
// For each other one, under its counter's lock: the counter goes on while its number is in
// use, the rows without a number (they sort first) get the following numbers that no row
// uses, in record order, one locked elsewhere keeping 0 without taking a number, and the
// counter keeps the last number.
// False when NUMMERN did not open (its open has said why), and after message 1403 when a
// counter could not be locked: that table and those after it are left as they are (the lock
// is the counter record's, which every counter shares).
bool moveCountersPastNumbersInUse(const std::vector<NumberedTable>& tables);

// How long a counter lock is asked for before giving up (default 10 seconds).
void setCounterLockTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds counterLockTimeout();

}  // namespace kb::data
