/*
 * Prints text line by line on a printer, with a font fitted to the device's resolution. The
 * constructor reads the resolution, and each change of size or style goes through rebuildFont(),
 * which makes the font, selects it and measures line height and characters per line. The print
 * methods depend on those measurements and share linePos_, which falls from the top of the canvas
 * towards 0. None of them begins a page or puts the position back to the top: the caller watches
 * eop() and uses setLinePos().
 */
#include "printing/EnhancedPrinter.h"

#include <QPaintDevice>
#include <QPrinter>

#include <cmath>

#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "printing/DataPrinterColumn.h"

namespace kb::printing {

// ---- ENHANCEDFONT -------------------------------------------------------------------------

EnhancedFont EnhancedFont::cell(const std::string& face, int width, int height,
                                const QPaintDevice* device) {
    EnhancedFont f;
    f.cellWidth_ = width;
    f.cellHeight_ = height;
    f.font_ = print::Font::fromPixels(face, height, width);
    // The face is the one the device really supplies, which can differ from the one requested,
    // kept to 31 characters.
    f.faceName_ = f.font_.realFace(device).substr(0, 31);
    f.width_ = width;
    f.height_ = height;
    return f;
}

int EnhancedFont::setWidth(int width) {
    if (width != cellWidth_) {
        cellWidth_ = width;
        // A font made from pixels starts without the old styles, so they are saved first and put
        // back afterwards.
        const bool b = font_.bold(), i = font_.italic(), u = font_.underline();
        font_ =
            print::Font::fromPixels(font_.face(), cellHeight_ > 0 ? cellHeight_ : height_, width);
        setStyle(b, i, u);
    }
    return width;
}

void EnhancedFont::setStyle(bool bold, bool italic, bool underline) {
    font_.bold(bold);
    font_.italic(italic);
    font_.underline(underline);
}

// ---- ENHANCEDPRINTER ----------------------------------------------------------------------

EnhancedPrinter::EnhancedPrinter(std::string jobName, const print::PrintingDevice& device, int dpi)
    : print::Printer(jobName.empty() ? std::string("EnhancedPrinter") : std::move(jobName),
                     print::Printer::usableDevice(device)) {
    // The resolution must be fixed before hRes(), vRes() and the canvas are read, as all later
    // pixel sizes derive from them.
    setResolution(dpi);
    valid_ = print::Printer::isValid();
    // An unusable printer leaves every measurement at 0, and start() then refuses the job.
    if (!valid_) return;
    top_ = canvasSize().height();
    left_ = 1;
    hRes_ = hRes();
    vRes_ = vRes();
    setFontSize(10, 6);
    // Needs the line height that setFontSize() has just measured. printLine() steps down before
    // printing, so on a canvas 3000 high with a line height of 100 the position starts at 2900 and
    // the first text stands at 2800.
    linePos_ = canvasSize().height() - lineHeight_;
}

EnhancedPrinter::~EnhancedPrinter() = default;

bool EnhancedPrinter::start() {
    if (!isValid() || lineHeight_ <= 0) return false;
    return print::Printer::start();
}

void EnhancedPrinter::setFontSize(int cpi, int lpi, std::optional<bool> bold,
                                  std::optional<bool> italic, std::optional<bool> underline) {
    // Clearing the point size leaves point mode.
    pointSize_ = 0;
    if (cpi > 0) cpi_ = cpi;
    if (cpi_ == 0) cpi_ = 10;
    if (lpi > 0) lpi_ = lpi;
    if (lpi_ == 0) lpi_ = 10;
    if (bold) bold_ = *bold;
    if (italic) italic_ = *italic;
    if (underline) underline_ = *underline;
    rebuildFont();
}

void EnhancedPrinter::setFontSizePoint(int points, std::optional<bool> bold,
                                       std::optional<bool> italic, std::optional<bool> underline) {
    // Pass styles here to keep the point size in effect: setFontBold() and its siblings rebuild by
    // pitch, even though pointSize_ keeps its value.
    pointSize_ = points != 0 ? points : 10;
    if (bold) bold_ = *bold;
    if (italic) italic_ = *italic;
    if (underline) underline_ = *underline;
    rebuildFont(false);
}

void EnhancedPrinter::rebuildFont(std::optional<bool> characterMode) {
    // Point mode needs both an explicit false and a point size; every other combination uses the
    // pitch.
    const bool cpiMode = characterMode.value_or(true) || pointSize_ == 0;
    const QPaintDevice* device = &this->device().printer();
    if (cpiMode) {
        if (cpi_ <= 0) cpi_ = 10;
        if (lpi_ <= 0) lpi_ = 6;
        // Whole pixels, with fractions dropped: at 600 dots per inch, 10 characters and 6 lines
        // per inch give a cell of 60 x 100.
        cellWidth_ = hRes_ / cpi_;
        cellHeight_ = vRes_ / lpi_;
        core::services().debugOutput(
            "HorRes:" + std::to_string(hRes_) + ", CPI:" + std::to_string(cpi_) +
            ", HorSize:" + std::to_string(cellWidth_) + ", VerSize:" + std::to_string(cellHeight_) +
            ", Font name:" + faceName_);
        EnhancedFont f = EnhancedFont::cell(faceName_, cellWidth_, cellHeight_, device);
        f.setWidth(cellWidth_);
        font_ = std::move(f);
    } else {
        // A point is 1/72 inch, so 12 points at 600 dots per inch are 100 pixels. Width 0 leaves
        // the face its own proportions.
        font_ = EnhancedFont::cell(faceName_, 0,
                                   int(std::lround(double(pointSize_) * vRes_ / 72.0)), device);
    }
    font_->setStyle(bold_, italic_, underline_);
    // The font has to be selected before measuring, otherwise the figures below would belong to
    // the previous one.
    setFont(font_->font());
    lineHeight_ = fontLineHeight();
    const int w = textWidth("W");
    // Counted by the wide "W", so a proportional face gets a cautious number of characters; the
    // average width comes from ten digits instead.
    charsPerLine_ = w > 0 ? canvasSize().width() / w : 0;
    avgCharWidth_ = textWidth("1234567890") / 10;
    if (this->device().orientation() == print::PrintingDevice::LANDSCAPE)
        charsPerLine_ -= 2;
    else
        lineHeight_ -= 2;
}

void EnhancedPrinter::setFontBold() {
    if (bold_) return;
    bold_ = true;
    rebuildFont();
}

void EnhancedPrinter::setFontItalic() {
    if (italic_) return;
    italic_ = true;
    rebuildFont();
}

void EnhancedPrinter::setFontUnderline() {
    if (underline_) return;
    underline_ = true;
    rebuildFont();
}

void EnhancedPrinter::setFontNormal() {
    if (!bold_ && !italic_ && !underline_) return;
    bold_ = italic_ = underline_ = false;
    rebuildFont();
}

void EnhancedPrinter::printLine(const std::string& text) {
    linePos_ -= lineHeight_;
    textPrint(text, left_ + int(hRes_ * leftMargin_), linePos_);
}

int EnhancedPrinter::centeredWidth() const {
    // Margins are in inches, so the pitch converts them to characters: 80 per line at pitch 10
    // with 0.5 inch on each side leaves 70.
    return charsPerLine_ - int(cpi_ * (leftMargin_ + rightMargin_));
}

void EnhancedPrinter::printLineCentered(const std::string& text) {
    // Centring is done with blanks and therefore exact only in a fixed-pitch face. Text longer
    // than the line loses its end.
    printLine(alignText(core::allTrim(text), centeredWidth(), core::Symbol("CENTER")));
}

void EnhancedPrinter::printSeparator() {
    // The width can be negative, and converting that to size_t would ask for a gigantic string,
    // hence the floor of 0. From position 1000 with line height 100 the rule stands at 950, the
    // position becomes 900 and the next line prints at 800.
    textPrint(std::string(size_t(std::max(centeredWidth(), 0)), '_'),
              int(left_ + hRes_ * leftMargin_), linePos_ - lineHeight_ / 2);
    linePos_ -= lineHeight_;
}

void EnhancedPrinter::destroy() {
    // Only the font kept here is dropped, so enhancedFont() is empty until the next rebuildFont().
    font_.reset();
}

std::string EnhancedPrinter::printerErrorText(int type) {
    // Indexed by the error type, so the order of the texts is fixed. A type outside 0 to 4 gives
    // its number, such as "print error 7".
    static const char* const kTexts[] = {"PRINTERERRORFATALDEVICEERROR", "PRINTERERRORUSERABORT",
                                         "PRINTERERRORNODISKSPACE", "PRINTERERRORNOMEMSPACE",
                                         "PRINTERERRORGENERALERROR"};
    if (type >= 0 && type <= 4) return kTexts[type];
    return "print error " + std::to_string(type);
}

void EnhancedPrinter::printerError(int type) {
    // The base class handles the error before the message box opens.
    print::Printer::printerError(type);
    core::errBox(core::Value(), core::Value(printerErrorText(type)));
}

}  // namespace kb::printing
