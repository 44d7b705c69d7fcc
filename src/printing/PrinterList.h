#pragma once
// The printers as the program knows them, and its own settings for each.
//
// Every printer is named by its full device entry "name,driver,port", the form of a WIN.INI
// [devices] entry: the key, "," and its value. Here the printers are the print system's queues,
// so [devices] is kept up to date from the queue list before it is read: one key per queue with
// the value "cups,<queue>:" (the port only names the queue; the print layer takes an entry by
// its name), keys of queues that are gone are removed, and [windows] "device" is the default
// queue's entry (empty without one). The setting section of a printer, named by its full entry,
// stays when its queue goes, so that its settings come back with it. A queue name that cannot
// stand in a key or an entry (a comma, "=", brackets, a leading ";", blanks around it, a line
// end) is left out, with a trace line.
//
// The program's own default printer is the per-user INI's [Drucker] "Default", with [windows]
// "device" standing in for it (and alone when there is no per-user INI object).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Symbol.h"

namespace kb::printing {

// The queues of the print system and its default queue ("" for none).
struct QueueList {
    std::vector<std::string> names;
    std::string defaultName;
};
using QueueSource = std::function<QueueList()>;

// Replaces where the queues come from (tests give a fixed list); an empty source restores the
// print system's.
void setQueueSource(QueueSource source);

// Brings WIN.INI [devices] and [windows] "device" up to date with the queues; writes only
// what changed. False when a needed write failed (traced; the file is left as it was).
bool syncDevices();

// The full device entries of all printers, in the order of [devices] (after the sync).
std::vector<std::string> druckerArray();
// The full device entry of a printer given by name or by any entry of that name; a name that
// [devices] does not list gives the error box "Drucker %1 im System nicht gefunden!" and comes
// back alone.
std::string druckerFullName(const std::string& printer);
// The printer type (ESCP, GDI, VPE, PCL, IBM, RAW) from "PrinterType" of the printer's
// setting section; a word it does not know, an empty or a missing key give RAW.
core::Symbol druckerTyp(const std::string& fullEntry);
// The printer the program offers first (see above); trailing blanks removed.
std::string defaultPrinter();

// Makes a printer the program's default ([Drucker] "Default" of the per-user INI); nothing
// without a per-user INI object (then false).
bool saveDefaultPrinter(const std::string& fullEntry);

// The program's settings of one printer, from its setting section (WIN.INI, named by the full
// device entry).
struct PrinterSettings {
    std::string type;          // "PrinterType" upper-cased; "GDI" when missing
    int pageLen = 0;           // "PageLen", lines per page in portrait (0 not set)
    int paperSource = 0;       // "PaperSource", the bin number (0 none chosen)
    int pageLenLandscape = 0;  // "PageLenLandscape"
};
PrinterSettings readPrinterSettings(const std::string& fullEntry);
// Writes "PrinterType", "PaperSource" (only for a bin other than 0), "PageLen" and
// "PageLenLandscape", in this order; false when a write failed.
bool writePrinterSettings(const std::string& fullEntry, const PrinterSettings& s);

// The paper bins of a printer: its queue's "InputSlot" choices as lpoptions lists them,
// numbered from 1 in that order, as (name, number). A queue without bins, or an lpoptions
// that fails, gives none.
std::vector<std::pair<std::string, int>> paperBins(const std::string& fullEntry);
// The InputSlot choices of "lpoptions -l" output (the default choice's "*" removed).
std::vector<std::string> inputSlots(const std::string& lpoptionsOutput);
// The program that lists a queue's options (default "lpoptions"; tests give a stand-in).
void setLpoptionsProgram(std::string program);

}  // namespace kb::printing
