#pragma once
// FILEPRINT: one plain text (a text file, or a text held in memory) printed on one printer in
// the way the printer's type asks for: raw bytes with the printer's control sequences through
// "lp -o raw" (ESCP, PCL, IBM, RAW, none), drawn in a fixed-pitch font on the system printer
// (GDI, FilePrinter), or laid out by the print engine (VPE).
//
// The file belongs to the object once print() has run: it is erased after every route that
// finished, whatever its result, and kept only when the drawing route finds no usable printer.
// A text in memory (printString) is UTF-8; it is printed as the bytes a file of that text would
// hold: CP850 ("OEM"), or CP1252 with the ANSI flag. A file's bytes go to a raw printer
// unchanged, form feeds included.
//
// Usage: FilePrint p("", "Vorschau", printerEntry); p.setPrintString(text); p.setSchriftGrad(12);
// p.print();

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Symbol.h"
#include "platform/core/Written.h"

namespace kb::gui {
class PrintingDevice;
}
namespace kb::print {
class VpeDoc;
}

namespace kb::printing {

// The escape notation of printer control strings: a backslash with one to three decimal digits
// is the byte of that value (above 255: 255); "\\" a backslash, "\r" CR, "\t" TAB, "\n" CR LF
// (either case); a backslash before any other character, or at the end, stays.
std::string escapeString(std::string_view text);

// The pitch sequence of a printer type (PCL, ESCP, IBM) in the escape notation: the first of
// the columns up to 10, 12, 15 and above 15 cpi that holds cpi; "" for other types.
std::string pitchNotation(const core::Symbol& type, int cpi);

class FilePrint {
  public:
    // The printer: a full device entry ("name,driver,port") or a printer name; empty takes
    // [Drucker] "Default" of the per-user INI, then WIN.INI [windows] "device". Font and pitch
    // come from [Drucker] "Schriftart" (default "MS LineDraw") and "SchriftGroesse" (0 = none).
    FilePrint(std::string fileName = {}, std::string description = {}, std::string printer = {});

    void setFileName(std::string name) { fileName_ = std::move(name); }
    const std::string& fileName() const { return fileName_; }
    void setDescription(std::string text) { description_ = std::move(text); }
    const std::string& description() const { return description_; }
    // PRINTER: an entry with a comma is taken as it stands; a bare name gets driver and port
    // from WIN.INI [devices] (druckerFullName, with its message for an unknown name). Then
    // initType().
    void setPrinter(const std::string& printer);
    const std::string& printer() const { return device_; }
    const std::string& printerName() const { return printerName_; }
    // TYPE: replaces the type the printer's settings gave.
    void setType(core::Symbol type) { type_ = std::move(type); }
    const core::Symbol& type() const { return type_; }
    // The page length in lines (0 = not set) and pitch in characters per inch (0 = not set).
    int pageLen() const { return pageLen_; }
    void setPageLen(int lines) { pageLen_ = lines; }
    int schriftGrad() const { return pitch_; }
    void setSchriftGrad(int cpi) { pitch_ = cpi; }
    void setSchriftArt(std::string font) { font_ = std::move(font); }
    const std::string& schriftArt() const { return font_; }
    void setAnsi(bool on) { ansi_ = on; }
    bool ansi() const { return ansi_; }
    void setLandscape(bool on) { landscape_ = on; }
    bool landscape() const { return landscape_; }
    void setGrafik(std::string bitmapFile) { bitmap_ = std::move(bitmapFile); }
    void setGrafikFirstPage(bool on) { bitmapFirst_ = on; }
    // INITSTRING: the user's initialisation in the escape notation, kept decoded.
    void setInitString(std::string_view text) { init_ = escapeString(text); }
    void setPrintString(std::string text) { text_ = std::move(text); }

    // Printer name, type and page length ("PageLen" > 0 of the printer's settings) from the
    // full device entry.
    void initType();

    // The control sequences of the printer type: pitch, page length, and everything sent ahead
    // of the text (initialisation, reset, pitch when set, page length when set).
    std::string schriftGrad(int cpi) const;
    std::string pageLen(int lines) const;
    std::string initSequenz() const;

    // Prints by the route of the printer type; false when that route failed (each route shows
    // its own message). A direct port route is not built: print(true) prints like print().
    bool print(bool direct = false);
    // The raw route: one lp job with initSequenz() and the text.
    bool printRaw();
    // The engine route: the text laid out (engineDocument) and printed on the printer.
    bool printWithVpe();
    // The engine document: A4 pages of 65 lines (44 in landscape), a new page at each form
    // feed; null when there is no text.
    std::shared_ptr<print::VpeDoc> engineDocument() const;
    // The mark-up prefix of every line: font and size by pitch.
    std::string enginePrefix() const;

  private:
    // The text to print as bytes (the file's or the string's); false when the file cannot be
    // read (with the message).
    bool sourceBytes(std::string& bytes, bool withMessage) const;
    // The drawing route: no value when the printer is not usable (or the text cannot be put
    // into a file), else the job's result.
    std::optional<bool> printDrawn();

    std::string fileName_, description_, device_, printerName_, bitmap_;
    bool bitmapFirst_ = false;
    int pitch_ = 0;
    bool landscape_ = false, ansi_ = false;
    std::string init_;
    core::Symbol type_;
    std::string font_;
    std::string text_;
    int pageLen_ = 0;
};

// Test seams. The device a drawing-route job prints on (default: the queue of the entry), and
// where the engine route's document goes (default: VpeDoc::printDoc on its printer). Empty
// functions restore the defaults.
void setFilePrintDevice(std::function<gui::PrintingDevice(const std::string& entry)> make);
void setFilePrintEngineOutput(std::function<core::Written(print::VpeDoc& doc)> output);

}  // namespace kb::printing
