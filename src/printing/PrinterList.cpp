/*
 * Mirrors the print system's queues into WIN.INI and reads the printers back from there.
 * druckerArray, druckerFullName and defaultPrinter run syncDevices first; the functions for
 * settings and paper bins work on the entry they are given, without a sync. The queue source and
 * the name of the lpoptions program are process-wide and guarded by one mutex, which is held just
 * while they are copied or replaced.
 */
#include "printing/PrinterList.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/os/Process.h"
#include "platform/os/Profile.h"

namespace kb::printing {

namespace {

constexpr const char* kDevices = "devices";

// Function-local statics are built on first use, so a setter called during another file's static
// initialisation finds them ready.
std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
QueueSource& queueSource() {
    static QueueSource source;
    return source;
}
std::string& lpoptions() {
    static std::string program = "lpoptions";
    return program;
}

QueueList currentQueues() {
    QueueSource source;
    {
        // The source is copied under the lock and called after its release: a source that itself
        // called setQueueSource would otherwise block on this non-recursive mutex.
        std::lock_guard lock(settingsMutex());
        source = queueSource();
    }
    if (source) return source();
    return {gui::PrintingDevice::printerNames(), gui::PrintingDevice::defaultPrinterName()};
}

// A comma is refused because entries are cut at the first one: a queue "Lager,2" would be looked
// up as "Lager".
bool usableQueueName(const std::string& name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '\t' ||
        name.back() == '\t' || name.front() == ';')
        return false;
    return name.find_first_of(",=[]\r\n") == std::string::npos;
}

std::string deviceValue(const std::string& queue) {
    return "cups," + queue + ":";
}

bool sameKey(const std::string& a, const std::string& b) {
    return core::upperAnsi(a) == core::upperAnsi(b);
}

}  // namespace

void setQueueSource(QueueSource source) {
    std::lock_guard lock(settingsMutex());
    queueSource() = std::move(source);
}

void setLpoptionsProgram(std::string program) {
    std::lock_guard lock(settingsMutex());
    lpoptions() = program.empty() ? std::string("lpoptions") : std::move(program);
}

bool syncDevices() {
    const QueueList queues = currentQueues();
    std::vector<std::string> usable;
    for (const auto& q : queues.names) {
        if (!usableQueueName(q)) {
            core::services().debugOutput("printer queue left out, its name cannot stand in " +
                                         std::string("WIN.INI: \"") + q + "\"");
            continue;
        }
        // Names that differ only in case count as one key: of "Laser" and "LASER" the first listed
        // is kept and the other dropped without a trace line.
        if (std::none_of(usable.begin(), usable.end(),
                         [&](const std::string& u) { return sameKey(u, q); }))
            usable.push_back(q);
    }
    // A failure is remembered but does not stop the run, so one key that cannot be written leaves
    // the others still brought up to date.
    bool ok = true;
    auto failed = [&](const std::string& what) {
        core::services().debugOutput("WIN.INI: cannot write " + what);
        ok = false;
    };
    const std::string winIni = os::winIniFileName();
    for (const auto& key : os::listWinKeys(kDevices)) {
        // The comparison is with the usable names, not the raw queue list, so a key whose queue
        // name is refused goes as well.
        const bool known = std::any_of(usable.begin(), usable.end(),
                                       [&](const std::string& u) { return sameKey(u, key); });
        if (!known && !os::deleteKey(winIni, kDevices, key)) failed("[devices] " + key);
    }
    for (const auto& q : usable) {
        const std::string value = deviceValue(q);
        if (os::getWinProfileString(kDevices, q) != value &&
            !os::writeWinProfileString(kDevices, q, value))
            failed("[devices] " + q);
    }
    // The default is looked for among the usable names, so a default queue that was left out gives
    // an empty device. So does an empty default name, which usable cannot contain. A default
    // "Laser" gives "Laser,cups,Laser:".
    const auto byDefault = std::find_if(usable.begin(), usable.end(), [&](const std::string& u) {
        return sameKey(u, queues.defaultName);
    });
    const std::string device =
        byDefault != usable.end() ? *byDefault + "," + deviceValue(*byDefault) : std::string();
    if (os::getWinProfileString("windows", "device") != device &&
        !os::writeWinProfileString("windows", "device", device))
        failed("[windows] device");
    return ok;
}

std::vector<std::string> druckerArray() {
    // The sync's result is not needed: after a failed write the list still shows what [devices]
    // holds.
    syncDevices();
    std::vector<std::string> entries;
    for (const auto& [key, value] : os::getWinProfileSection(kDevices))
        entries.push_back(key + "," + value);
    return entries;
}

std::string druckerFullName(const std::string& printer) {
    syncDevices();
    // Without a comma find gives npos and substr takes the whole text, so "Laser" and
    // "Laser,cups,Laser:" both yield "Laser". Driver and port then come from [devices], which
    // renews an outdated entry.
    const std::string name = printer.substr(0, printer.find(','));
    const std::string value = os::getWinProfileString(kDevices, name);
    if (!value.empty()) return name + "," + value;
    core::errBox(core::Value(),
                 core::Value(core::parmSubst(
                     core::resString(2410, "Drucker %1 im System nicht gefunden!"), name)));
    return name;
}

core::Symbol druckerTyp(const std::string& fullEntry) {
    // No default is passed here, unlike in readPrinterSettings: a missing key ends as RAW from
    // this function and as "GDI" from that one.
    const std::string type = core::upperAnsi(os::getWinProfileString(fullEntry, "PrinterType"));
    static const std::pair<const char*, const char*> kWords[] = {
        {"ESCP", "ESCP"}, {"EPSON", "ESCP"}, {"WINDOWS", "GDI"},
        {"GDI", "GDI"},   {"VPE", "VPE"},    {"HP", "PCL"},
        {"PCL", "PCL"},   {"IBM", "IBM"},    {"PROPRINTER", "IBM"}};
    for (const auto& [word, symbol] : kWords)
        if (type == word) return core::Symbol(symbol);
    return core::Symbol("RAW");
}

std::string defaultPrinter() {
    syncDevices();
    const std::string device = os::getWinProfileString("windows", "device");
    // The WIN.INI device goes in as the fallback for a missing INI key. A stored entry is not
    // compared with [devices], so it can name a printer that is gone.
    if (auto ini = files::userIniFile())
        return core::rTrim(ini->getString("Drucker", "Default", core::Value(device)));
    return device;
}

bool saveDefaultPrinter(const std::string& fullEntry) {
    auto ini = files::userIniFile();
    if (!ini) return false;
    ini->writeString("Drucker", "Default", fullEntry);
    return true;
}

PrinterSettings readPrinterSettings(const std::string& fullEntry) {
    PrinterSettings s;
    s.type = core::upperAnsi(os::getWinProfileString(fullEntry, "PrinterType", "GDI"));
    s.pageLen = static_cast<int>(os::getWinProfileInt(fullEntry, "PageLen", 0));
    s.paperSource = static_cast<int>(os::getWinProfileInt(fullEntry, "PaperSource", 0));
    s.pageLenLandscape = static_cast<int>(os::getWinProfileInt(fullEntry, "PageLenLandscape", 0));
    return s;
}

bool writePrinterSettings(const std::string& fullEntry, const PrinterSettings& s) {
    bool ok = os::writeWinProfileString(fullEntry, "PrinterType", s.type);
    if (s.paperSource != 0)
        ok = os::writeWinProfileString(fullEntry, "PaperSource", std::to_string(s.paperSource)) &&
             ok;
    // The write stands to the left of "&& ok" so that it is carried out even after an earlier one
    // failed; the other way round, the first failure would skip the rest.
    ok = os::writeWinProfileString(fullEntry, "PageLen", std::to_string(s.pageLen)) && ok;
    ok = os::writeWinProfileString(fullEntry, "PageLenLandscape",
                                   std::to_string(s.pageLenLandscape)) &&
         ok;
    return ok;
}

std::vector<std::string> inputSlots(const std::string& output) {
    std::vector<std::string> slots;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        // "InputSlot/Media Source: *Auto Tray1 Tray2"
        const size_t colon = line.find(':');
        // npos is the largest size_t, so min picks whichever separator exists: "InputSlot/Media
        // Source: ..." and "InputSlot: ..." both give "InputSlot". A line with neither is dropped
        // by the colon test below.
        const std::string option = line.substr(0, std::min(line.find('/'), colon));
        if (colon == std::string::npos || option != "InputSlot") continue;
        size_t p = colon + 1;
        while (p < line.size()) {
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
            size_t q = p;
            while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != '\r') ++q;
            std::string choice = line.substr(p, q - p);
            if (!choice.empty() && choice.front() == '*') choice.erase(0, 1);
            // Blanks at the line's end, or a "\r", leave an empty last choice, which must not
            // become a bin. The sample line above gives Auto, Tray1 and Tray2.
            if (!choice.empty()) slots.push_back(choice);
            p = q;
        }
        // The first InputSlot line settles the result; later lines are not read.
        break;
    }
    return slots;
}

std::vector<std::pair<std::string, int>> paperBins(const std::string& fullEntry) {
    const std::string queue = core::rTrim(fullEntry.substr(0, fullEntry.find(',')));
    std::vector<std::pair<std::string, int>> bins;
    if (queue.empty()) return bins;
    std::string program;
    {
        std::lock_guard lock(settingsMutex());
        program = lpoptions();
    }
    const auto out = os::runForOutput(program, {"-p", queue, "-l"}, std::chrono::seconds(5));
    if (!out) return bins;
    int number = 0;
    // Counting before use starts the numbers at 1 and keeps 0 free for "none chosen": Auto, Tray1,
    // Tray2 become 1, 2, 3. The number is just the position, so a stored bin depends on the order
    // of the choices.
    for (auto& slot : inputSlots(*out)) bins.emplace_back(std::move(slot), ++number);
    return bins;
}

}  // namespace kb::printing
