/*
 * Prints one text by one of three routes that print() picks from the printer type: raw bytes
 * behind control sequences, a FilePrinter drawing on a device, or a VpeDoc laid out line by line.
 * Setting a printer runs initType(), which fills the name, type and page length that the routes
 * read, so a type set by the caller has to come after it. sourceBytes() supplies the text; the
 * drawing route needs it only for a text in memory, since FilePrinter reads files itself. The two
 * replaceable functions are shared by the whole process and guarded by one mutex.
 */
#include "printing/FilePrint.h"

#include <algorithm>
#include <mutex>

#include "appstate/RuntimeLibraries.h"
#include "files/FFileSpec.h"
#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/os/FileOps.h"
#include "platform/os/Profile.h"
#include "platform/print/RawPrint.h"
#include "platform/print/VpeDoc.h"
#include "printing/FilePrinter.h"
#include "printing/PrinterList.h"

namespace kb::printing {

namespace {

// Guards both replaceable functions below. Their accessors hand out plain references without
// locking, so a caller has to hold this mutex while it reads or assigns them.
std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}
std::function<gui::PrintingDevice(const std::string&)>& deviceSeam() {
    static std::function<gui::PrintingDevice(const std::string&)> f;
    return f;
}
std::function<core::Written(print::VpeDoc&)>& engineSeam() {
    static std::function<core::Written(print::VpeDoc&)> f;
    return f;
}

// The function is copied under the lock and called after its release; a replacement that itself
// calls setFilePrintDevice() would otherwise block on the mutex its own thread holds.
gui::PrintingDevice deviceFor(const std::string& entry) {
    std::function<gui::PrintingDevice(const std::string&)> make;
    {
        std::lock_guard lock(seamMutex());
        make = deviceSeam();
    }
    return make ? make(entry) : gui::PrintingDevice(entry);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Without a comma find() gives npos and the whole entry comes back: "A,B,C" gives "A", "A" stays
// "A".
std::string beforeComma(const std::string& entry) {
    return entry.substr(0, entry.find(','));
}

// The reset, pitch and page-length sequences per printer type, in the escape notation.
struct TypeSequences {
    const char* type;
    const char* reset;
    const char* pitch[4];  // up to 10, 12, 15, above 15 cpi
};
// The numbers are decimal, not octal: the doubled backslash leaves "\027" in the string, which
// escapeString() turns into byte 27 (ESC). All are written with three digits, so that a digit
// following as text could not be taken for part of the number.
constexpr TypeSequences kSequences[] = {
    {"PCL", "\\027(10U\\027&l0L", {"\\027&k0S", "\\027&k4S", "\\027&k2S", "\\027&k2S"}},
    {"ESCP",
     "\\027\\079",
     {"\\027\\080\\018", "\\027\\077\\018", "\\027\\103\\018", "\\027\\080\\015"}},
    {"IBM", "\\018", {"\\018", "\\027\\058", "\\015", "\\015"}},
};

// Null for a type without a row, such as GDI, VPE or RAW; callers then add no sequence. The
// pointer leads into the constant table and stays valid.
const TypeSequences* sequencesOf(const core::Symbol& type) {
    for (const TypeSequences& s : kSequences)
        if (type == core::Symbol(s.type)) return &s;
    return nullptr;
}

}  // namespace

std::string escapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end is copied like any other character, which also guarantees
        // that text[i + 1] below exists.
        if (c != '\\' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        const char next = text[i + 1];
        if (isDigit(next)) {
            int value = 0;
            size_t j = i + 1;
            // At most three digits are taken: "\0655" gives byte 65 and then the character "5",
            // while "\27x" stops early at the "x".
            for (; j < text.size() && j < i + 4 && isDigit(text[j]); ++j)
                value = value * 10 + (text[j] - '0');
            // Three digits reach 999; without the bound the cast would wrap, and 300 would come
            // out as byte 44.
            out.push_back(static_cast<char>(std::min(value, 255)));
            // j stands behind the last digit; one less, because the loop adds one again.
            i = j - 1;
            continue;
        }
        ++i;
        switch (next) {
            case '\\':
                out.push_back('\\');
                break;
            case 'r':
            case 'R':
                out.push_back('\r');
                break;
            case 't':
            case 'T':
                out.push_back('\t');
                break;
            case 'n':
            case 'N':
                out += "\r\n";
                break;
            default:
                out.push_back('\\');
                out.push_back(next);
        }
    }
    return out;
}

// Reaches only jobs that fetch their device afterwards; one that has already copied the earlier
// function goes on with it.
void setFilePrintDevice(std::function<gui::PrintingDevice(const std::string&)> make) {
    std::lock_guard lock(seamMutex());
    deviceSeam() = std::move(make);
}

void setFilePrintEngineOutput(std::function<core::Written(print::VpeDoc&)> output) {
    std::lock_guard lock(seamMutex());
    engineSeam() = std::move(output);
}

FilePrint::FilePrint(std::string fileName, std::string description, std::string printer)
    : fileName_(std::move(fileName)), description_(std::move(description)) {
    // Without a per-user INI the font stays empty and the pitch 0; enginePrefix() then chooses a
    // face by the ANSI flag, and initSequenz() sends no pitch.
    if (auto ini = files::userIniFile()) {
        font_ = ini->getString("Drucker", "Schriftart", core::Value("MS LineDraw"));
        if (const int64_t size = ini->getInt("Drucker", "SchriftGroesse", core::Value(0));
            size != 0)
            pitch_ = static_cast<int>(size);
        if (printer.empty()) printer = ini->getString("Drucker", "Default", core::Value(""));
    }
    if (printer.empty()) printer = os::getWinProfileString("windows", "device");
    // With no printer found anywhere the device stays empty, and print() asks WIN.INI once more.
    if (!printer.empty()) setPrinter(printer);
}

void FilePrint::setPrinter(const std::string& printer) {
    // initType completes a bare name from [devices] (once, so an unknown name gives one
    // message).
    device_ = printer;
    initType();
}

// The short name is taken before the entry is completed, so it stays as given whatever the lookup
// returns. The full entry then serves as the key for the type and as the WIN.INI section for the
// page length.
void FilePrint::initType() {
    if (device_.find(',') == std::string::npos) {
        printerName_ = device_;
        device_ = druckerFullName(device_);
    } else {
        printerName_ = beforeComma(device_);
    }
    type_ = druckerTyp(device_);
    // A missing length, or one of 0 or less, leaves pageLen_ as it was. The upper bound keeps the
    // cast to int in range.
    if (const int64_t len = os::getWinProfileInt(device_, "PageLen", 0); len > 0)
        pageLen_ = static_cast<int>(std::min<int64_t>(len, 0x7fffffff));
}

std::string pitchNotation(const core::Symbol& type, int cpi) {
    const TypeSequences* s = sequencesOf(type);
    if (!s) return {};
    // The first column that holds the pitch wins: 11 takes the 12 cpi column, 17 the last one, and
    // anything up to 10 the first.
    return s->pitch[cpi <= 10 ? 0 : cpi <= 12 ? 1 : cpi <= 15 ? 2 : 3];
}

std::string FilePrint::schriftGrad(int cpi) const {
    return escapeString(pitchNotation(type_, cpi));
}

// ESCP and IBM take the count as one raw byte, hence the bound to 0..255: 72 lines give the bytes
// 27, 67, 72. The byte is appended after decoding, so it cannot be read as escape notation. PCL
// takes the count as decimal digits, "72P".
std::string FilePrint::pageLen(int lines) const {
    if (type_ == core::Symbol("ESCP") || type_ == core::Symbol("IBM"))
        return escapeString("\\027\\067") + static_cast<char>(std::clamp(lines, 0, 255));
    if (type_ == core::Symbol("PCL")) return escapeString("\\027&l") + std::to_string(lines) + "P";
    return {};
}

// The reset has to precede the pitch: on IBM it is byte 18, which is also the 10 cpi sequence and
// would replace a pitch sent before it. IBM with 17 cpi, 72 lines and no user string gives 18, 15,
// 27, 67, 72. The user string was decoded when it was set and must not be decoded again.
std::string FilePrint::initSequenz() const {
    std::string out = init_;
    if (const TypeSequences* s = sequencesOf(type_)) out += escapeString(s->reset);
    if (pitch_ != 0) out += schriftGrad(pitch_);
    if (pageLen_ > 0) out += pageLen(pageLen_);
    return out;
}

// A text in memory goes before the file. An empty one counts as none, so the file is tried next;
// when that fails too, bytes is left empty.
bool FilePrint::sourceBytes(std::string& bytes, bool withMessage) const {
    if (!text_.empty()) {
        bytes = ansi_ ? core::utf8ToCp1252(text_) : core::utf8ToCp850(text_);
        return true;
    }
    if (!fileName_.empty() && os::readWholeFile(fileName_, bytes, os::kDocumentFileMax))
        return true;
    bytes.clear();
    if (withMessage)
        core::errBox(core::Value(), core::Value(core::resString(5453, "Fehler beim Öffnen von") +
                                                " " + fileName_));
    return false;
}

bool FilePrint::print(bool /*direct: no port route; prints through lp*/) {
    if (device_.empty()) {
        const std::string device = os::getWinProfileString("windows", "device");
        if (!device.empty()) setPrinter(device);
    }
    bool ok = false;
    // When the engine cannot be loaded, a VPE printer falls through to the raw route. The type has
    // no sequences, so only the user's initialisation goes ahead of the text.
    if (type_ == core::Symbol("VPE") && appstate::loadVpeDll(false, false, 3)) {
        ok = printWithVpe();
    } else if (type_ == core::Symbol("GDI")) {
        // An unusable printer ends here and leaves the caller's file alone.
        const std::optional<bool> drawn = printDrawn();
        if (!drawn) return false;
        ok = *drawn;
    } else {
        ok = printRaw();
    }
    // This also applies when a text in memory was printed instead of the file.
    if (!fileName_.empty()) os::eraseFile(fileName_);
    return ok;
}

std::optional<bool> FilePrint::printDrawn() {
    gui::PrintingDevice device = deviceFor(device_);
    device.setOrientation(landscape_ ? gui::PrintingDevice::LANDSCAPE
                                     : gui::PrintingDevice::PORTRAIT);
    std::string source = fileName_;
    // Has to outlive the printer object's start(), which is where the file is read.
    files::TempFileSpec temp;  // erased when it goes, whatever the route did
    if (!text_.empty()) {
        std::string bytes;
        sourceBytes(bytes, false);
        if (!temp.create() || temp.writePtr(bytes.data(), bytes.size()) != bytes.size()) {
            core::errBox(core::Value(),
                         core::Value(core::resString(5453, "Fehler beim Öffnen von") + " " +
                                     temp.fullPath()));
            return std::nullopt;
        }
        temp.close();
        source = temp.fullPath();
    }
    FilePrinter printer(source, device, description_);
    if (!printer.isValid()) {
        printer.destroy(false);
        return std::nullopt;
    }
    printer.setAnsi(ansi_);
    printer.setFontName(font_);
    if (pitch_ != 0) printer.setFontSize(pitch_);
    if (!bitmap_.empty()) {
        printer.setBitmap(bitmap_);
        printer.setBitmapFirst(bitmapFirst_);
    }
    const bool result = printer.start();
    // The caller's file is erased by print(); the temporary file goes with its object.
    printer.destroy(false);
    return result;
}

bool FilePrint::printRaw() {
    std::string bytes;
    if (!sourceBytes(bytes, true)) return false;
    const std::string name = core::allTrim(printerName_);
    print::RawPrintResult r;
    if (name.empty()) {
        // No printer at all: the default queue is not taken behind the user's back.
        r.error = print::RawPrintError::Open;
    } else {
        // Sequences and text travel in one job, so no other job can come between the settings and
        // the text they apply to.
        r = print::printRaw(name, initSequenz() + bytes, description_);
    }
    switch (r.error) {
        case print::RawPrintError::None:
            return true;
        case print::RawPrintError::Open:
            core::errBox(core::Value(),
                         core::Value(core::resString(2610, "Fehler beim Öffnen des Druckers") +
                                     " " + device_ + "!"));
            break;
        case print::RawPrintError::Start:
            core::errBox(core::Value(),
                         core::Value(core::resString(2611, "Fehler beim Starten des Drucks!")));
            break;
        case print::RawPrintError::Write:
            core::errBox(core::Value(), core::Value(core::resString(
                                            2612, "Fehler beim Schreiben auf den Drucker!")));
            break;
    }
    if (!r.detail.empty()) core::services().debugOutput("raw print: " + r.detail);
    return false;
}

// Only the exact pitches 12, 15 and 17 have a size of their own; everything else, 0 and 16
// included, gets size 12, unlike the ranges of pitchNotation().
std::string FilePrint::enginePrefix() const {
    std::string font;
    if (font_.empty())
        font = ansi_ ? "'Courier New'" : "'MS LineDraw'";
    else
        font = "'" + font_ + "'";
    const char* size = pitch_ == 12   ? " S 10"
                       : pitch_ == 15 ? " S 8"
                       : pitch_ == 17 ? " S 7"
                                      : " S 12";
    return "[N " + font + size + "]";
}

std::shared_ptr<print::VpeDoc> FilePrint::engineDocument() const {
    std::string bytes;
    if (!sourceBytes(bytes, false) || bytes.empty()) return nullptr;
    // A text in memory has been through the code page as well, so it is laid out with the same
    // character set as a file.
    const std::string text = ansi_ ? core::cp1252ToUtf8(bytes) : core::cp850ToUtf8(bytes);
    auto doc = std::make_shared<print::VpeDoc>(description_);
    if (landscape_)
        doc->setLandscape();
    else
        doc->setPortrait();
    if (!device_.empty()) doc->printer(device_);
    const long right = landscape_ ? 2920 : 2050;
    const int linesPerPage = landscape_ ? 44 : 65;
    if (landscape_)
        doc->vpeSetOutRectSp(50, 50, 2920, 2050);
    else
        doc->vpeSetOutRectSp(50, 50, 2050, 2920);
    const std::string prefix = enginePrefix();
    size_t start = 0;
    while (true) {
        const size_t ff = text.find('\f', start);
        std::string page =
            text.substr(start, ff == std::string::npos ? std::string::npos : ff - start);
        // With the CRs gone, lines ending in CR LF and in LF alone split alike at the "\n".
        std::erase(page, '\r');
        int row = 0;
        core::ArrayPtr lines = core::string2Array(page, "\n");
        for (const core::Value& v : *lines) {
            if (++row > linesPerPage) {
                doc->closePage();
                row = 1;
            }
            doc->writeSp(70, 30 + 42 * row, right, -1, prefix + (v.isString() ? v.asString() : ""));
        }
        if (ff == std::string::npos) break;
        start = ff + 1;
        // Only blanks and line ends after a form feed open no further page, so a text ending in a
        // form feed and CR LF gets no empty last sheet. Another form feed does count as content.
        if (text.find_first_not_of(" \t\r\n", start) == std::string::npos) break;
        doc->closePage();
    }
    return doc;
}

bool FilePrint::printWithVpe() {
    std::shared_ptr<print::VpeDoc> doc = engineDocument();
    if (!doc) return false;
    std::function<core::Written(print::VpeDoc&)> output;
    {
        std::lock_guard lock(seamMutex());
        output = engineSeam();
    }
    // A replacement output receives the finished document, and its result stands as the result of
    // the job.
    if (output) return output(*doc);
    return doc->printDoc();
}

}  // namespace kb::printing
