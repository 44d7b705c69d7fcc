/*
 * Prints one table row made of text, check box and picture cells, whole or in pieces over several
 * calls. The add methods collect the cells in columns_, render measures them and print draws them.
 * When partial printing is on and the room is too small, checkRemainder cuts each text to fit, and
 * swapRemainder makes the cut-off part the text of the next print call. printComplete_ tells the
 * caller when nothing is left.
 */
#include "planprint/ClsPosZeilePrint.h"

#include <algorithm>
#include <cctype>

#include "appstate/AppUtilities.h"
#include "platform/core/Services.h"
#include "platform/print/VpeDoc.h"

namespace kb::planprint {

using print::COORDFREE;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr unsigned kShade = 0xE6E6E6;  // RGB(230, 230, 230)

// Empty or only blanks, tabs, CR and LF: such a cell is not measured and never cut.
bool isEmptyText(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Wants a blank on both sides and ignores case: " Rot 900" matches, a format that begins with
// "rot" does not. The unsigned char parameter matters, as tolower is undefined for negative
// values.
bool isRotated(const std::string& format) {
    std::string lower(format);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(" rot ") != std::string::npos;
}

// The position (1-based) of the last occurrence of what, 0 when there is none.
size_t lastPos(const std::string& text, const char* what) {
    const size_t p = text.rfind(what);
    return p == std::string::npos ? 0 : p + 1;
}

template <class Cell>
const Cell* as(const ClsPosZeilePrintCell& c) {
    return std::get_if<Cell>(&c);
}

// The visitor compiles only while each cell type has nLeft and nRight, so a new type in the
// variant needs both.
unsigned leftOf(const ClsPosZeilePrintCell& c) {
    return std::visit([](const auto& cell) { return cell.nLeft; }, c);
}
unsigned rightOf(const ClsPosZeilePrintCell& c) {
    return std::visit([](const auto& cell) { return cell.nRight; }, c);
}

}  // namespace

// Fits the picture into the box with its proportions kept; COORDFREE leaves one side open to be
// worked out. Width is tried first. In a box 400 wide and 200 high, a square picture would be 400
// high, so it is fitted by height instead and moved 100 to the right. One four times as wide as
// high becomes 100 high and is moved 50 down.
void fittedPicture(print::VpeDoc& doc, long x1, long y1, long x2, long y2,
                   const std::string& file) {
    const long w = x2 - x1, h = y2 - y1;
    doc.renderPicture(w, COORDFREE, file);
    const long ph = doc.nRenderHeight();
    if (ph > h) {
        doc.renderPicture(COORDFREE, h, file);
        doc.picture(x1 + (w - doc.nRenderWidth()) / 2, y1, COORDFREE, y2, file);
    } else {
        doc.picture(x1, y1 + (h - ph) / 2, x2, COORDFREE, file);
    }
}

// The result is the new cell's number counted from 1, as with the other two add methods.
size_t ClsPosZeilePrint::addColumn(unsigned nLeft, unsigned nRight, const std::string& cFormat,
                                   const std::string& cText, bool lBorderRight) {
    columns_.emplace_back(ClsPosZeilePrintColumn{nLeft, nRight, cFormat, cText, {}, lBorderRight});
    return columns_.size();
}

size_t ClsPosZeilePrint::addCheckBox(unsigned nLeft, unsigned nRight, bool lChecked,
                                     bool lLineAfter) {
    columns_.emplace_back(ClsPosZeilePrintCheckBox{nLeft, nRight, lChecked, lLineAfter});
    return columns_.size();
}

size_t ClsPosZeilePrint::addBitmap(unsigned nLeft, unsigned nTop, unsigned nRight, unsigned nBottom,
                                   const std::string& cImageName, bool lLineAfter) {
    columns_.emplace_back(
        ClsPosZeilePrintBitmap{nLeft, nTop, nRight, nBottom, cImageName, lLineAfter});
    return columns_.size();
}

// Partial printing is switched off along with the cells, so it has to be set again for each new
// row that may be split.
void ClsPosZeilePrint::clearColumns() {
    columns_.clear();
    partialPrint_ = false;
    printComplete_ = false;
}

// Text is rendered without being drawn, with an open lower edge, to learn its height. Rotated text
// also gets an open right edge, so the column width does not limit it. Pictures count with their
// own height, without the top and bottom distances.
long ClsPosZeilePrint::cellHeight(print::VpeDoc& doc, const ClsPosZeilePrintCell& cell) const {
    const long dist = long(distanzTop_) + long(distanzBottom_);
    if (const auto* t = as<ClsPosZeilePrintColumn>(cell)) {
        if (isEmptyText(t->cText)) return dist;
        const long x2 = isRotated(t->cFormat) ? COORDFREE : long(t->nRight) - long(borderRight_);
        const long y2 = COORDFREE;
        doc.renderSp(long(t->nLeft) + long(borderLeft_), 1, x2, y2, t->cFormat + t->cText);
        return doc.nRenderHeight() + dist;
    }
    if (as<ClsPosZeilePrintCheckBox>(cell)) return long(checkBoxHeight_) + dist;
    const auto& b = std::get<ClsPosZeilePrintBitmap>(cell);
    return long(b.nBottom) - long(b.nTop);
}

long ClsPosZeilePrint::render(print::VpeDoc& doc) {
    long h = 0;
    for (const auto& cell : columns_) h = std::max(h, cellHeight(doc, cell));
    return h;
}

// Returns the height used, 0 without cells, or the needed height as a negative number when the row
// does not fit and may not be split; nothing is drawn then. With 300 measured, a line height of
// 400 and room for 350, the result is -400. A room of 0 or less means no limit.
long ClsPosZeilePrint::print(print::VpeDoc& doc, long nY, long nMaxHeight) {
    if (partialPrint_) printComplete_ = false;
    if (columns_.empty()) {
        // Nothing to draw: no first and last cell for the rules.
        printComplete_ = true;
        return 0;
    }
    const long measured = render(doc);
    long h = measured;
    if (lineHeight_ > 0 && long(lineHeight_) > h) h = long(lineHeight_);

    if (nMaxHeight > 0 && nMaxHeight < h) {
        if (!partialPrint_) {
            printComplete_ = false;
            return -h;
        }
        overrun_ = 0;
        checkRemainder(doc, nMaxHeight);
        // A text that could not be cut runs past the room rather than being clipped.
        h = std::max(nMaxHeight, overrun_);
    }

    // The rules run from the first cell's left edge to the last cell's right edge in the order
    // added, so cells must be added from left to right.
    const long firstLeft = leftOf(columns_.front()), lastRight = rightOf(columns_.back());
    if (topLine_) doc.line(firstLeft, nY, lastRight, nY);

    long top = long(distanzTop_);
    // A fixed line height without a top distance centres the content: 400 high with 300 measured
    // leaves 50 above. Content higher than the line starts at the top.
    if (lineHeight_ > 0 && distanzTop_ == 0) top = std::max(0L, (long(lineHeight_) - measured) / 2);

    for (size_t i = 0; i < columns_.size(); ++i) {
        const auto& cell = columns_[i];
        bool lineAfter = false;
        if (const auto* t = as<ClsPosZeilePrintColumn>(cell)) {
            const long x1 = long(t->nLeft) + long(borderLeft_);
            const long x2 = long(t->nRight) - long(borderRight_);
            const long y1 = nY + top, y2 = nY + h - long(distanzBottom_);
            // The shade is drawn as a box of its own over the full cell height, then the text box
            // inside the borders. Pen and background mode are set back afterwards, because the
            // cells and rules that follow use them too.
            if (shaded_) {
                doc.vpeSetBkgMode(0);
                doc.vpeSetBkgColor(kShade);
                doc.vpePenSize(0);
                doc.writeBoxSp(long(t->nLeft) + 2, nY, t->nRight, nY + h, t->cFormat + " ");
                doc.writeBoxSp(x1, y1, x2, y2, t->cFormat + t->cText);
                doc.vpePenSize(1);
                doc.vpeSetBkgMode(1);
            } else {
                doc.writeSp(x1, y1, x2, y2, t->cFormat + t->cText);
            }
            lineAfter = t->lBorderRight;
        } else if (const auto* c = as<ClsPosZeilePrintCheckBox>(cell)) {
            // Set anew because a picture cell before this one leaves the pen at 0. The box is
            // centred both ways: a cell from 100 to 300 with a box of 40 puts its left edge at
            // 180.
            doc.vpePenSize(1);
            const long s = long(checkBoxHeight_);
            const long left = long(c->nLeft) + (long(c->nRight) - long(c->nLeft) - s) / 2;
            const long boxTop = nY + (h - s) / 2;
            doc.writeBoxSp(left, boxTop, left + s, boxTop + s, " ");
            if (c->lChecked) {
                doc.line(left, boxTop, left + s, boxTop + s);
                doc.line(left + s, boxTop, left, boxTop + s);
            }
            lineAfter = c->lLineAfter;
        } else {
            const auto& b = std::get<ClsPosZeilePrintBitmap>(cell);
            // The pen stays 0 after a picture: the separator behind it is a hairline.
            doc.vpePenSize(0);
            fittedPicture(doc, long(b.nLeft), nY + long(b.nTop), long(b.nRight),
                          nY + long(b.nBottom), b.cImageName);
            lineAfter = b.lLineAfter;
        }
        // The last cell gets no separator, whatever its flag says.
        if (i + 1 < columns_.size() && lineAfter)
            doc.line(rightOf(cell), nY, rightOf(cell), nY + h);
    }

    if (bottomLine_) doc.line(firstLeft, nY + h, lastRight, nY + h);
    // Only now may the texts be replaced, as the loop above still drew the cut ones. Check boxes
    // and pictures have no remainder and are drawn again with each piece.
    if (partialPrint_)
        swapRemainder();
    else
        printComplete_ = true;
    return h;
}

// Shortens each text from its end, one word or line at a time, until it fits, and collects what
// was cut in front of rest. Only the cells change here; the drawing is left to print.
bool ClsPosZeilePrint::checkRemainder(print::VpeDoc& doc, long nMaxHeight) {
    bool atLineBreak = false;  // not reset from one cell to the next
    for (auto& cell : columns_) {
        auto* t = std::get_if<ClsPosZeilePrintColumn>(&cell);
        if (!t || isEmptyText(t->cText)) continue;
        std::string work = t->cText, rest;
        const long x1 = long(t->nLeft) + long(borderLeft_);
        const long x2 = long(t->nRight) - long(borderRight_);
        size_t lastCrLf = lastPos(work, kCrLf);
        for (;;) {
            doc.renderSp(x1, 1, x2, COORDFREE, t->cFormat + work);
            const long height = doc.nRenderHeight() + long(distanzTop_) + long(distanzBottom_);
            const size_t lastBlank = lastPos(work, " ");
            // The comparison is strict: a text exactly as high as the room is cut once more.
            const bool settled = height < nMaxHeight;
            if (settled || (lastBlank == 0 && lastCrLf == 0)) {
                if (settled) {
                    core::services().debugOutput(
                        "Text hat Platz, Länge Text:" + std::to_string(work.size()) +
                        ", Länge Rest:" + std::to_string(rest.size()) + ", nHeight:" +
                        std::to_string(height) + ", nMaxHeight:" + std::to_string(nMaxHeight));
                } else {
                    // Nothing left to cut at: the piece stays whole and runs past the room.
                    overrun_ = std::max(overrun_, height);
                }
                t->cText = work;
                // The first piece cut gets a separator behind it, so rest can end in a blank. A
                // rest with nothing visible is stored as empty, or it would cause another piece
                // with nothing to show.
                t->cRemainder = appstate::onlyInvisibibleChars(rest) ? std::string() : rest;
                break;
            }
            const bool before = atLineBreak;
            std::string piece;
            // Positions count from 1. In "ab\r\ncd" the break is at 3, so the piece is "cd" and
            // work becomes "ab". A cut at a blank behind the last break leaves lastCrLf valid, so
            // it is looked up again only after a cut at a break.
            if (lastCrLf > lastBlank) {
                piece = work.substr(lastCrLf + 1);
                work.erase(lastCrLf - 1);
                atLineBreak = true;
                lastCrLf = lastPos(work, kCrLf);
            } else {
                piece = work.substr(lastBlank);
                work.erase(lastBlank - 1);
                atLineBreak = false;
            }
            // The separator belongs to the cut made before this one. "a b\r\nc" first gives "c "
            // and then "b\r\nc ", so the line break returns to its old place.
            rest = piece + (before ? kCrLf : " ") + rest;
        }
    }
    return true;
}

// Returns true when no cell had a remainder. A cell whose text is used up goes on with empty text,
// so it stays blank beside a longer neighbour in the next piece. print has reset printComplete_
// beforehand, so it stays false while something is left.
bool ClsPosZeilePrint::swapRemainder() {
    bool none = true;
    for (auto& cell : columns_) {
        auto* t = std::get_if<ClsPosZeilePrintColumn>(&cell);
        if (!t) continue;
        if (!t->cRemainder.empty()) none = false;
        t->cText = std::move(t->cRemainder);
        t->cRemainder.clear();
    }
    if (none) printComplete_ = true;
    return none;
}

}  // namespace kb::planprint
