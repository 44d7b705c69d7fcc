#pragma once
// ENHANCEDPRINTER: text laid out line by line on the system printer without the print engine.
// Its font is built to a pitch (characters per inch and lines per inch: characters-per-inch
// mode) or to a point size (point mode) and measured on the printer (line height, characters
// per line, average character width). A line position moves down the page; EOP says when it
// comes near the bottom. Coordinates are device pixels counted upwards from the bottom of the
// canvas (Printer::textPrint), so line positions start near the top and decrease.
//
// ENHANCEDFONT: a font that reads back, once it is made for a device, the face, character
// width and height it got.

#include <optional>
#include <string>

#include "platform/print/Printer.h"

namespace kb::printing {

class EnhancedFont {
  public:
    // A cell of width x height device pixels (width 0: the face's own width).
    static EnhancedFont cell(const std::string& face, int width, int height,
                             const QPaintDevice* device);

    const std::string& faceName() const { return faceName_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A new requested width: the font is made anew when it is next used; width() stays as it
    // was read back.
    int setWidth(int width);
    void setStyle(bool bold, bool italic, bool underline);
    const print::Font& font() const { return font_; }

  private:
    print::Font font_;
    std::string faceName_;
    int width_ = 0, height_ = 0;
    int cellHeight_ = 0, cellWidth_ = 0;
};

class EnhancedPrinter : public print::Printer {
  public:
    // A job name that is empty becomes "EnhancedPrinter"; a device that is not usable is
    // replaced by the default printer. dpi fixes the device's resolution (0: its own).
    explicit EnhancedPrinter(std::string jobName = {},
                             const print::PrintingDevice& device = print::PrintingDevice(),
                             int dpi = 0);
    ~EnhancedPrinter() override;

    bool isValid() const override { return valid_ && print::Printer::isValid(); }
    void setValid(bool valid) { valid_ = valid; }
    // Runs the job; an unusable printer or a line height of 0 runs no page at all.
    bool start() override;

    // Characters-per-inch mode: a value above 0 is taken, else the current one stays (0
    // becomes 10); a style given replaces that style. Then rebuildFont().
    void setFontSize(int cpi = 0, int lpi = 0, std::optional<bool> bold = {},
                     std::optional<bool> italic = {}, std::optional<bool> underline = {});
    // Point mode: a size other than 0, else 10 points. Then rebuildFont(false).
    void setFontSizePoint(int points = 0, std::optional<bool> bold = {},
                          std::optional<bool> italic = {}, std::optional<bool> underline = {});
    // Builds the font (characters-per-inch mode unless characterMode is false and a point size
    // is set) and measures it; in portrait the line height is 2 pixels less, in landscape the
    // characters per line 2 fewer.
    void rebuildFont(std::optional<bool> characterMode = {});
    // Each switches its style on and rebuilds (characters-per-inch mode) when it was off.
    void setFontBold();
    void setFontItalic();
    void setFontUnderline();
    // Switches every style off and rebuilds, when one was on.
    void setFontNormal();

    // One line down, then the text at the left edge.
    void printLine(const std::string& text = {});
    // The text trimmed and centred in the characters of a line.
    void printLineCentered(const std::string& text);
    // A rule of "_" half a line below the last line, then one line down.
    void printSeparator();

    const std::string& fontName() const { return faceName_; }
    void setFontName(std::string face) { faceName_ = std::move(face); }
    int lineHeight() const { return lineHeight_; }
    void setLineHeight(int n) { lineHeight_ = n; }
    int linePos() const { return linePos_; }
    void setLinePos(int n) { linePos_ = n; }
    // The line position is below twice the line height.
    bool eop() const { return linePos_ < 2 * lineHeight_; }
    int top() const { return top_; }
    int left() const { return left_; }
    int avgCharWidth() const { return avgCharWidth_; }
    int avgCharHeight() const { return lineHeight_; }
    int charsPerLine() const { return charsPerLine_; }
    int horizontalResolution() const { return hRes_; }
    int verticalResolution() const { return vRes_; }
    int pointSize() const { return pointSize_; }
    const std::optional<EnhancedFont>& enhancedFont() const { return font_; }
    virtual void destroy();

    // The message of a print error by its type.
    static std::string printerErrorText(int type);

  protected:
    // The subclass's page; the class alone prints one empty page.
    bool printerExpose(int /*page*/) override { return false; }
    // Shows the error's text in an error box.
    void printerError(int type) override;

  private:
    int centeredWidth() const;

    bool valid_ = false;
    int linePos_ = 0;
    int cellWidth_ = 0, cellHeight_ = 0;
    std::string faceName_ = "Courier New";
    bool bold_ = false, italic_ = false, underline_ = false;
    double leftMargin_ = 0.0, rightMargin_ = 0.0;
    int top_ = 0, left_ = 0;
    int lineHeight_ = 0;
    int charsPerLine_ = 0;
    int cpi_ = 0, lpi_ = 0;
    int pointSize_ = 0;
    int hRes_ = 0, vRes_ = 0;
    int avgCharWidth_ = 0;
    std::optional<EnhancedFont> font_;
};

}  // namespace kb::printing
