#pragma once
// FILEPRINTER: a text file printed page by page on the system printer as a character printer
// would print it. A fixed-pitch font is fitted so that the chosen characters and lines per inch
// fill the canvas; a line longer than the canvas goes on in the next line; a form feed ends the
// page and the next page starts with an empty line; the OEM box-drawing characters (bytes 179
// to 223) are placed on the exact character grid in a box font; a bitmap can head page 1 or
// every page. The file is CP850 ("OEM"), or CP1252 with the ANSI flag.
//
// Coordinates are device pixels counted upwards from the bottom of the canvas (Printer's
// textPrint), so the top edge is the canvas height.

#include <string>
#include <vector>

#include "platform/print/Printer.h"

namespace kb::printing {

class FilePrinter : public print::Printer {
  public:
    // A device that is not usable is replaced by the default printer in portrait. An empty job
    // name becomes the file name. dpi fixes the device's resolution (0: its own).
    FilePrinter(std::string fileName, const print::PrintingDevice& device,
                std::string description = {}, int dpi = 0);
    ~FilePrinter() override;

    // The printer is usable and the file exists.
    bool isValid() const override { return valid_; }
    // Fits the fonts: 0 (or less) keeps the stored value, a stored 0 becomes 10 cpi / 6 lpi.
    void setFontSize(int cpi = 0, int lpi = 0);
    // Opens the file and runs the job; false when the file cannot be opened (message 5453), the
    // page geometry leaves no line, or the job failed.
    bool start() override;
    // Closes the file and, with eraseFile, erases it.
    void destroy(bool eraseFile = true);

    // Each setter answers the previous value; ANSI and FONTNAME fit the fonts again.
    bool setAnsi(bool on);
    bool ansi() const { return ansi_; }
    std::string setFontName(std::string face);
    const std::string& fontName() const { return fontName_; }
    std::string setBitmap(std::string file);
    bool setBitmapFirst(bool on);
    // Lines taken off the fitted lines per page; counts from the next setFontSize.
    int setPageLenAdjust(int lines);
    int horizontalResolution() const { return hRes_; }
    int verticalResolution() const { return vRes_; }

    // The fitted geometry.
    int lineHeight() const { return lineHeight_; }
    int charsPerLine() const { return charsPerLine_; }
    int linesPerPage() const { return linesPerPage_; }
    int charWidth() const { return charWidth_; }
    bool hasBoxFont() const { return hasBoxFont_; }
    const print::Font& boxFont() const { return boxFont_; }

  protected:
    bool printerExpose(int page) override;

  private:
    // The next piece of the file: up to the line end (CR removed), at most charsPerLine_ bytes;
    // false at the end of the file with nothing read.
    bool readLine(std::string& line);
    void printLine(const std::string& oemLine, int y);
    void drawBitmap();

    bool valid_ = false;
    std::string fileName_;
    std::string pending_;
    bool ansi_ = false;
    std::string fontName_;
    print::Font boxFont_;
    bool hasBoxFont_ = false;
    std::string content_;
    size_t pos_ = 0;
    std::vector<size_t> offsets_;  // where each byte of the last line read stands in the file
    bool open_ = false;
    int top_ = 0, left_ = 0;
    int lineHeight_ = 0, charsPerLine_ = 0, linesPerPage_ = 0;
    int cpi_ = 0, lpi_ = 0;
    int hRes_ = 0, vRes_ = 0;
    int pageLenAdjust_ = 0;
    int charWidth_ = 0;
    int pageNo_ = 0;
    std::string bitmap_;
    bool bitmapFirst_ = false;
};

}  // namespace kb::printing
