#pragma once
// The system printer classes of the GUI class library: a printing device (a CUPS queue, or a
// PDF file) and the printer with its page loop, drawing with the GUI layer's Font, which has
// the real metrics of the device it is used on. Coordinates are device pixels, as the line
// printers expect.
#include <QFont>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/DrawObjects.h"

class QPainter;
class QPaintDevice;
class QPrinter;

namespace kb::print {

class PrintingDevice {
public:
    enum Orientation { Portrait = 1, Landscape = 2 };

    PrintingDevice();  // the default printer
    // A queue name, or a device entry "name,driver,port" of which the name counts.
    explicit PrintingDevice(const std::string& entry);
    // Output into a PDF file in place of a printer.
    static PrintingDevice pdfFile(const std::string& path);

    static std::vector<std::string> printerNames();
    static std::string defaultPrinterName();

    bool isValid() const;
    const std::string& name() const { return name_; }
    bool isPdf() const { return !pdfPath_.empty(); }
    int orientation() const { return orientation_; }
    void orientation(int o) { orientation_ = o == Landscape ? Landscape : Portrait; }
    int copies() const { return copies_; }
    void copies(int n) { copies_ = n < 1 ? 1 : n; }

    // Points a printer at this device; false when the device is not usable.
    bool setUp(QPrinter& printer) const;

private:
    std::string name_;
    std::string pdfPath_;
    int orientation_ = Portrait;
    int copies_ = 1;
};

using gui::Font;

class Printer {
public:
    explicit Printer(std::string jobName = "Printer", PrintingDevice device = {});
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    bool isValid() const;
    const PrintingDevice& device() const { return device_; }
    // Runs the job: printerExpose(1), (2), ... on fresh pages while it answers true. An invalid
    // device runs nothing and answers false; so does a page loop past maxPages.
    bool start();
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
    int textWidth(const std::string& text) const;
    int lineHeight() const;
    void line(int x1, int y1, int x2, int y2);

protected:
    // Draws one page; true when another page follows.
    virtual bool printerExpose(int page) = 0;

private:
    std::string jobName_;
    PrintingDevice device_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    Font font_{"Arial", 10};
    int page_ = 0;
    std::string lastError_;
};

}  // namespace kb::print
