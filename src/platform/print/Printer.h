#pragma once
// The printer of the GUI class library with its page loop. It prints on the GUI layer's
// PrintingDevice (a CUPS queue, or a PDF file) and draws with its Font, which has the real
// metrics of the device it is used on. Coordinates are device pixels, as the line printers
// expect.
#include <QFont>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/DrawObjects.h"
#include "platform/gui/PrintingDevice.h"

class QFontMetrics;
class QPainter;
class QPaintDevice;
class QPrinter;

namespace kb::print {

// The print layer's names for the one device and font class of the GUI layer.
using gui::Font;
using gui::PrintingDevice;

class Printer {
  public:
    explicit Printer(std::string jobName = "Printer", PrintingDevice device = {});
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    virtual bool isValid() const;
    const PrintingDevice& device() const { return device_; }
    // The device when it is usable, else the default printer.
    static PrintingDevice usableDevice(const PrintingDevice& device);
    // Runs the job: printerExpose(1), (2), ... on fresh pages while it answers true. An invalid
    // device runs nothing and answers false; so does a page loop past maxPages.
    virtual bool start();
    int maxPages = 10000;
    const std::string& lastError() const { return lastError_; }

    // Valid while a job runs (inside printerExpose), and for the measures also before.
    int hRes() const;
    int vRes() const;
    QSize canvasSize() const;  // the printable area in device pixels
    int pageNo() const { return page_; }
    QPainter& painter();
    void setFont(const Font& font);
    const Font& font() const { return font_; }
    void textOut(int x, int y, const std::string& text);  // y is the top of the line
    // The line printers count y upwards from the bottom edge of the canvas, as the Windows
    // printer class did: the point is the lower left corner of the text's cell.
    void textPrint(const std::string& text, int x, int yUp);
    // The top of a cell of the given height whose lower edge lies at yUp (counted upwards).
    int topFromYUp(int yUp, int height) const { return canvasSize().height() - yUp - height; }
    int textWidth(const std::string& text) const;
    // The current font's line height on the device (the line printers keep their own line step).
    int fontLineHeight() const;
    // The current font's metrics on this printer (leading, descent, ...).
    Font::Metrics textMetrics() const;
    // Fixes the device resolution (dots per inch) before the job starts; tests and PDF output.
    void setResolution(int dpi);
    void line(int x1, int y1, int x2, int y2);

    // The error types the page loop reports to printerError.
    static constexpr int kFatalDeviceError = 0;
    static constexpr int kGeneralError = 4;

  protected:
    // Draws one page; true when another page follows.
    virtual bool printerExpose(int page) = 0;
    // A failure of the running job by its type (the job cannot start, a page cannot be
    // started or the page limit is passed, the output cannot be finished).
    virtual void printerError(int /*type*/) {}

  private:
    std::string jobName_;
    PrintingDevice device_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    Font font_{"Arial", 10};
    // The current font's measures on the printer, made once per font.
    mutable std::unique_ptr<QFontMetrics> metrics_;
    mutable std::optional<Font::Metrics> fontMetrics_;
    const QFontMetrics& qmetrics() const;
    int page_ = 0;
    std::string lastError_;
};

}  // namespace kb::print
