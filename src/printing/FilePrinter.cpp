/*
 * Prints a text file page by page on a character grid, drawing box characters separately in a font
 * of their own. setFontSize() derives the grid (line height, cell width, lines per page,
 * characters per line) from face, pitch and resolution, so it runs again whenever the face
 * changes. start() loads the whole file and hands over to the base class; each printerExpose()
 * then draws one page and tells whether another follows. The reading position and a pending line
 * carry over between pages, so pages have to be drawn in order.
 */
#include "printing/FilePrinter.h"

#include <QImage>
#include <QPainter>

#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Pictures.h"
#include "platform/os/FileOps.h"

namespace kb::printing {

namespace {

constexpr unsigned char kFormFeed = 12;

// The parameter has to be unsigned: as a signed char these codes would be negative and miss the
// range. In CP850 the range also holds some letters, which are then drawn in the box font too.
bool isBoxChar(unsigned char c) {
    return c >= 179 && c <= 223;
}

bool sameFace(const std::string& a, const char* b) {
    return core::upperAnsi(a) == core::upperAnsi(b);
}

}  // namespace

// The base is built before the members, so fileName is still whole when it stands in for an empty
// description; only then is it moved into fileName_.
FilePrinter::FilePrinter(std::string fileName, const print::PrintingDevice& device,
                         std::string description, int dpi)
    // A device that is not usable gives the default printer, in portrait.
    : print::Printer(description.empty() ? fileName : description, usableDevice(device)),
      fileName_(std::move(fileName)) {
    setResolution(dpi);
    valid_ = print::Printer::isValid();
    if (!valid_) return;
    if (fileName_.empty() || !os::fileExists(fileName_)) valid_ = false;
    top_ = canvasSize().height();
    left_ = 0;
    ansi_ = false;
    fontName_ = "MS LineDraw";
    pageNo_ = 0;
    hRes_ = hRes();
    vRes_ = vRes();
    // Comes last because it divides the resolutions and the canvas size fetched above.
    setFontSize(10, 6);
}

FilePrinter::~FilePrinter() = default;

// A value of 0 or less keeps the current setting, or 10 cpi and 6 lpi when there is none. At 600
// dots per inch these give a line height of 100 and a cell width of 60.
void FilePrinter::setFontSize(int cpi, int lpi) {
    if (cpi > 0) cpi_ = cpi;
    if (cpi_ <= 0) cpi_ = 10;
    if (lpi > 0) lpi_ = lpi;
    if (lpi_ <= 0) lpi_ = 6;
    const bool fixedFace = sameFace(fontName_, "MS LineDraw") || sameFace(fontName_, "Courier New");
    const int points = cpi_ == 10 ? 12 : cpi_ == 12 ? 10 : cpi_ == 15 ? 8 : cpi_ == 17 ? 6 : 0;
    hasBoxFont_ = false;
    if (fixedFace && points > 0) {
        setFont(print::Font(fontName_, points));
        lineHeight_ = vRes_ / lpi_;
        const print::Font::Metrics m = textMetrics();
        // Taller than a line by leading and descent, so that vertical strokes can reach those of
        // the next line.
        boxFont_ = print::Font::fromPixels(
            fontName_, vRes_ / lpi_ + m.externalLeading + m.internalLeading + m.descent,
            hRes_ / cpi_);
        hasBoxFont_ = true;
    } else {
        // Taken for other faces, and for pitches without a point size such as 11. Only "MS
        // LineDraw" gets a box font here; with other faces printLine() draws the line in one
        // piece.
        setFont(print::Font::fromPixels(fontName_, vRes_ / lpi_, hRes_ / cpi_ - 1));
        lineHeight_ = fontLineHeight();
        if (fontName_ == "MS LineDraw") {
            const print::Font::Metrics m = textMetrics();
            boxFont_ = print::Font::fromPixels(
                fontName_, vRes_ / lpi_ + m.externalLeading + m.internalLeading + m.descent,
                hRes_ / cpi_ - 1);
            hasBoxFont_ = true;
        }
    }
    const int xWidth = textWidth("X");
    // A width of 0 means no limit to readLine(), whereas 0 lines per page make start() refuse the
    // job.
    charsPerLine_ = xWidth > 0 ? canvasSize().width() / xWidth : 0;
    linesPerPage_ = lineHeight_ > 0 ? canvasSize().height() / lineHeight_ - pageLenAdjust_ : 0;
    charWidth_ = hRes_ / cpi_;
}

bool FilePrinter::setAnsi(bool on) {
    const bool old = ansi_;
    ansi_ = on;
    setFontSize();
    return old;
}

std::string FilePrinter::setFontName(std::string face) {
    std::string old = fontName_;
    fontName_ = std::move(face);
    setFontSize();
    return old;
}

std::string FilePrinter::setBitmap(std::string file) {
    std::string old = bitmap_;
    bitmap_ = std::move(file);
    return old;
}

bool FilePrinter::setBitmapFirst(bool on) {
    const bool old = bitmapFirst_;
    bitmapFirst_ = on;
    return old;
}

// Only stores the value; it takes effect at the next setFontSize(), which computes the lines per
// page.
int FilePrinter::setPageLenAdjust(int lines) {
    const int old = pageLenAdjust_;
    pageLenAdjust_ = lines;
    return old;
}

bool FilePrinter::start() {
    if (!os::readWholeFile(fileName_, content_, os::kDocumentFileMax)) {
        core::errBox(core::Value(), core::Value(core::resString(5453, "Fehler beim Öffnen von") +
                                                " " + fileName_));
        return false;
    }
    open_ = true;
    pos_ = 0;
    pending_.clear();
    // A page without room for a line would never reach the end of the file.
    if (linesPerPage_ <= 0 || lineHeight_ <= 0) return false;
    return print::Printer::start();
}

void FilePrinter::destroy(bool eraseFile) {
    content_.clear();
    open_ = false;
    if (eraseFile && !fileName_.empty()) os::eraseFile(fileName_);
}

// Returns false only at the end of the text; a blank line is true with an empty string. offsets_
// notes the position in the file of each character kept, since dropped CRs make the index in the
// line useless for finding it.
bool FilePrinter::readLine(std::string& line) {
    line.clear();
    if (pos_ >= content_.size()) return false;
    const size_t limit = charsPerLine_ > 0 ? size_t(charsPerLine_) : content_.size();
    offsets_.clear();
    while (pos_ < content_.size() && line.size() < limit) {
        const char c = content_[pos_];
        if (c == '\n') {
            ++pos_;
            return true;
        }
        if (c != '\r') {
            line.push_back(c);
            offsets_.push_back(pos_);
        }
        ++pos_;
    }
    // A line that filled the width: its line end belongs to it when it follows at once.
    if (pos_ < content_.size() && content_[pos_] == '\r') ++pos_;
    // Otherwise a line of exactly the page width would be followed by a blank one, made of nothing
    // but its own line end.
    if (pos_ < content_.size() && content_[pos_] == '\n') ++pos_;
    return true;
}

void FilePrinter::drawBitmap() {
    if (bitmap_.empty() || !os::fileExists(bitmap_)) return;
    if (bitmapFirst_ && pageNo_ != 1) return;
    const QImage image = gui::readPicture(bitmap_);
    if (image.isNull() || image.width() <= 0) return;
    const int w = canvasSize().width();
    // The picture fills the page width and keeps its proportions: 1000 x 250 on a width of 4000
    // becomes 1000 high. The 64-bit product avoids an overflow before the division.
    const int h = int(int64_t(w) * image.height() / image.width());
    painter().drawImage(QRect(left_, topFromYUp(top_, 0), w, h), image);
}

void FilePrinter::printLine(const std::string& line, int y) {
    std::string oem = ansi_ ? core::ansiToOem(line) : line;
    if (!hasBoxFont_) {
        textPrint(" " + core::cp850ToUtf8(core::rTrim(oem)), left_, y);
        return;
    }
    std::vector<std::pair<size_t, char>> boxes;
    for (size_t i = 0; i < oem.size(); ++i) {
        if (isBoxChar(static_cast<unsigned char>(oem[i]))) {
            boxes.emplace_back(i, oem[i]);
            // The blank keeps the columns of the text behind it; the box character itself is drawn
            // below at its index times the cell width, so index 3 with cells of 60 lies 180 from
            // the left.
            oem[i] = ' ';
        }
    }
    oem = core::rTrim(oem);
    if (!oem.empty()) textPrint(core::cp850ToUtf8(oem), left_, y);
    if (boxes.empty()) return;
    const print::Font previous = font();
    setFont(boxFont_);
    for (const auto& [i, c] : boxes)
        textPrint(core::cp850ToUtf8(std::string(1, c)), left_ + int(i) * charWidth_, y);
    setFont(previous);
}

bool FilePrinter::printerExpose(int) {
    ++pageNo_;
    bool formFeed = false, end = false;
    // Heights count upwards from the bottom of the page, so y falls by one line height per line.
    int y = top_ - lineHeight_;
    drawBitmap();
    for (int n = 1; n <= linesPerPage_; ++n) {
        std::string line = pending_;
        if (line.empty() && !readLine(line)) {
            end = true;
            break;
        }
        if (const size_t ff = line.find(char(kFormFeed)); ff != std::string::npos) {
            formFeed = true;
            // Reading goes on right after the form feed, or with the next line when the form
            // feed ended the line.
            if (pending_.empty() && ff + 1 < line.size()) pos_ = offsets_[ff] + 1;
            line.resize(ff);
            // A form feed at the end of the file finishes the job instead of asking for an empty
            // page.
            if (pos_ >= content_.size()) end = true;
        }
        printLine(line, y);
        pending_.clear();
        y -= lineHeight_;
        if (formFeed) {
            pending_ = " ";
            break;
        }
    }
    return !end;
}

}  // namespace kb::printing
