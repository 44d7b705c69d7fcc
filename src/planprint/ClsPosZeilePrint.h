#pragma once
// One row of a ruled table of the printed plan: text, check-box and picture cells laid side by
// side, measured and drawn on a print-engine document at a y the caller gives. In partial mode
// the row prints only what fits into the room left on the page and keeps the rest of every text
// for the next page, so one table row can run over several pages. The row knows nothing of
// plans; it holds no document between calls.

#include <string>
#include <variant>
#include <vector>

namespace kb::print {
class VpeDoc;
}

namespace kb::planprint {

// Draws a picture as large as it fits into the box with its proportions kept, centred across
// the box's narrower side.
void fittedPicture(print::VpeDoc& doc, long x1, long y1, long x2, long y2, const std::string& file);

struct ClsPosZeilePrintColumn {
    unsigned nLeft = 0, nRight = 0;
    std::string cFormat, cText, cRemainder;
    bool lBorderRight = true;
};

struct ClsPosZeilePrintCheckBox {
    unsigned nLeft = 0, nRight = 0;
    bool lChecked = false, lLineAfter = false;
};

struct ClsPosZeilePrintBitmap {
    unsigned nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;  // nTop, nBottom from the row's top
    std::string cImageName;
    bool lLineAfter = false;
};

using ClsPosZeilePrintCell =
    std::variant<ClsPosZeilePrintColumn, ClsPosZeilePrintCheckBox, ClsPosZeilePrintBitmap>;

class ClsPosZeilePrint {
  public:
    // The settings (write-only in use; the getters serve tests and callers that copy a row).
    void shaded(bool v) { shaded_ = v; }
    void distanzTop(unsigned v) { distanzTop_ = v; }
    void distanzBottom(unsigned v) { distanzBottom_ = v; }
    void bottomLine(bool v) { bottomLine_ = v; }
    void topLine(bool v) { topLine_ = v; }
    void borderLeft(unsigned v) { borderLeft_ = v; }
    void borderRight(unsigned v) { borderRight_ = v; }
    void checkBoxHeight(unsigned v) { checkBoxHeight_ = v; }
    void lineHeight(unsigned v) { lineHeight_ = v; }
    void partialPrint(bool v) { partialPrint_ = v; }
    bool shaded() const { return shaded_; }
    unsigned distanzTop() const { return distanzTop_; }
    unsigned distanzBottom() const { return distanzBottom_; }
    bool bottomLine() const { return bottomLine_; }
    bool topLine() const { return topLine_; }
    unsigned borderLeft() const { return borderLeft_; }
    unsigned borderRight() const { return borderRight_; }
    unsigned checkBoxHeight() const { return checkBoxHeight_; }
    unsigned lineHeight() const { return lineHeight_; }
    bool partialPrint() const { return partialPrint_; }
    // TRUE once the whole row has been printed.
    bool printComplete() const { return printComplete_; }

    // Each returns the number of cells.
    size_t addColumn(unsigned nLeft, unsigned nRight, const std::string& cFormat,
                     const std::string& cText, bool lBorderRight = true);
    size_t addCheckBox(unsigned nLeft, unsigned nRight, bool lChecked, bool lLineAfter);
    size_t addBitmap(unsigned nLeft, unsigned nTop, unsigned nRight, unsigned nBottom,
                     const std::string& cImageName, bool lLineAfter = false);
    // Empties the cell list; partial mode and the complete flag go back to FALSE, every other
    // setting holds.
    void clearColumns();
    const std::vector<ClsPosZeilePrintCell>& columns() const { return columns_; }

    // The natural height, measured without drawing; 0 without cells.
    long render(print::VpeDoc& doc);
    // Draws the row with its top at nY. nMaxHeight is the room left (0 or less: no limit).
    // Returns the height used, or the negated row height when the row was not drawn.
    long print(print::VpeDoc& doc, long nY, long nMaxHeight = 0);
    // Cuts every text until it measures less than nMaxHeight; the cut-off rest goes to the
    // cell's remainder. A text that has neither blank nor line break left stays whole on this
    // page (it runs past the room), so every partial print consumes text.
    bool checkRemainder(print::VpeDoc& doc, long nMaxHeight);
    // Moves every remainder into its text; TRUE (and complete) when none had one.
    bool swapRemainder();

  private:
    long cellHeight(print::VpeDoc& doc, const ClsPosZeilePrintCell& cell) const;

    std::vector<ClsPosZeilePrintCell> columns_;
    bool shaded_ = false;
    unsigned distanzTop_ = 10;
    unsigned distanzBottom_ = 20;
    bool bottomLine_ = true;
    bool topLine_ = false;
    unsigned borderLeft_ = 20;
    unsigned borderRight_ = 20;
    unsigned checkBoxHeight_ = 30;
    unsigned lineHeight_ = 0;
    bool partialPrint_ = false;
    bool printComplete_ = false;
    long overrun_ = 0;  // the tallest cell a cut could not bring into the room
};

}  // namespace kb::planprint
