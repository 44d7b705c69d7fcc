#include "platform/print/Printer.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#include "platform/print/VpeMarkup.h"

namespace kb::print {

// ---- PrintingDevice ----

PrintingDevice::PrintingDevice() : name_(defaultPrinterName()) {}

PrintingDevice::PrintingDevice(const std::string& entry) {
    size_t comma = entry.find(',');
    name_ = entry.substr(0, comma);
    while (!name_.empty() && name_.back() == ' ') name_.pop_back();
}

PrintingDevice PrintingDevice::pdfFile(const std::string& path) {
    PrintingDevice d(std::string{});
    d.pdfPath_ = path;
    return d;
}

std::vector<std::string> PrintingDevice::printerNames() {
    std::vector<std::string> r;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) r.push_back(n.toStdString());
    return r;
}

std::string PrintingDevice::defaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

bool PrintingDevice::isValid() const {
    if (isPdf()) return true;
    return !name_.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(name_)).isNull();
}

bool PrintingDevice::setUp(QPrinter& printer) const {
    if (!isValid()) return false;
    if (isPdf()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdfPath_));
    } else {
        printer.setPrinterName(QString::fromStdString(name_));
    }
    printer.setPageOrientation(orientation_ == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(copies_);
    return printer.isValid();
}

// ---- Font ----

Font::Font(std::string face, double pointSize) : face_(std::move(face)), pointSize_(pointSize) {}

Font Font::fromPixels(std::string face, int height, int width) {
    Font f(std::move(face), 0);
    f.pixelHeight_ = height;
    f.pixelWidth_ = width;
    return f;
}

QFont Font::qfont(const QPaintDevice* device) const {
    QFont f(QString::fromStdString(mapFontFamily(face_)));
    if (pixelHeight_ > 0) {
        f.setPixelSize(pixelHeight_);
    } else {
        // Points on the device: pixels = pt * dpi / 72, so the size holds on any resolution.
        const int dpi = device ? device->logicalDpiY() : 96;
        f.setPixelSize(std::max(1, int(std::lround(pointSize_ * dpi / 72.0))));
    }
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    if (pixelWidth_ > 0) {
        // Stretch the face so that an average character takes the cell width.
        QFontMetricsF fm(f);
        const double avg = fm.horizontalAdvance(QStringLiteral("1234567890")) / 10.0;
        if (avg > 0) f.setStretch(std::clamp(int(std::lround(100.0 * pixelWidth_ / avg)), 1, 4000));
    }
    return f;
}

Font::Metrics Font::metrics(const QPaintDevice* device) const {
    QFont f = qfont(device);
    QFontMetrics fm(f);
    Metrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.externalLeading = fm.leading();
    m.internalLeading = std::max(0, fm.height() - f.pixelSize());
    m.avgCharWidth = int(std::lround(fm.horizontalAdvance(QStringLiteral("1234567890")) / 10.0));
    m.maxCharWidth = fm.maxWidth();
    return m;
}

int Font::textWidth(const QPaintDevice* device, const std::string& text) const {
    return QFontMetrics(qfont(device)).horizontalAdvance(QString::fromStdString(text));
}

std::string Font::realFace(const QPaintDevice* device) const {
    return QFontInfo(qfont(device)).family().toStdString();
}

// ---- Printer ----

Printer::Printer(std::string jobName, PrintingDevice device)
    : jobName_(std::move(jobName)), device_(std::move(device)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    if (device_.setUp(*printer_)) printer_->setDocName(QString::fromStdString(jobName_));
}

Printer::~Printer() {
    if (painter_ && painter_->isActive()) painter_->end();
}

bool Printer::isValid() const { return device_.isValid() && printer_->isValid(); }

int Printer::hRes() const { return printer_->logicalDpiX(); }
int Printer::vRes() const { return printer_->logicalDpiY(); }

QSize Printer::canvasSize() const {
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).size();
}

QPainter& Printer::painter() {
    if (!painter_) painter_ = std::make_unique<QPainter>();
    return *painter_;
}

void Printer::setFont(const Font& font) {
    font_ = font;
    if (painter_ && painter_->isActive()) painter_->setFont(font_.qfont(printer_.get()));
}

void Printer::textOut(int x, int y, const std::string& text) {
    QPainter& p = painter();
    if (!p.isActive()) return;
    QFontMetrics fm(p.font());
    p.drawText(QPoint(x, y + fm.ascent()), QString::fromStdString(text));
}

int Printer::textWidth(const std::string& text) const { return font_.textWidth(printer_.get(), text); }

int Printer::lineHeight() const { return font_.metrics(printer_.get()).height; }

void Printer::line(int x1, int y1, int x2, int y2) {
    QPainter& p = painter();
    if (p.isActive()) p.drawLine(x1, y1, x2, y2);
}

bool Printer::start() {
    lastError_.clear();
    if (!isValid()) {
        lastError_ = "printer not available: " + device_.name();
        return false;
    }
    QPainter& p = painter();
    if (!p.begin(printer_.get())) {
        lastError_ = "cannot start the print job";
        return false;
    }
    p.setFont(font_.qfont(printer_.get()));
    bool ok = true;
    for (page_ = 1;; ++page_) {
        if (page_ > maxPages) {
            lastError_ = "page limit reached";
            ok = false;
            break;
        }
        if (!printerExpose(page_)) break;
        if (!printer_->newPage()) {
            lastError_ = "cannot start a new page";
            ok = false;
            break;
        }
    }
    if (!p.end()) ok = false;
    return ok;
}

}  // namespace kb::print
