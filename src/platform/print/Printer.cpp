/*
 * Drives a QPrinter through a page loop and offers drawing and measuring calls on it. start()
 * opens the painter on the printer, applies the current font and calls printerExpose for page
 * after page; textOut, textPrint and line draw on that painter and do nothing while it is
 * inactive. The text measures need only the printer, and are cached until the font or the
 * resolution changes.
 */
#include "platform/print/Printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace kb::print {

Printer::Printer(std::string jobName, PrintingDevice device)
    : jobName_(std::move(jobName)),
      device_(std::move(device)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    if (device_.setUp(*printer_)) printer_->setDocName(QString::fromStdString(jobName_));
}

Printer::~Printer() {
    if (painter_ && painter_->isActive()) painter_->end();
}

PrintingDevice Printer::usableDevice(const PrintingDevice& device) {
    return device.isValid() ? device : PrintingDevice();
}

bool Printer::isValid() const {
    return device_.isValid() && printer_->isValid();
}

int Printer::hRes() const {
    return printer_->logicalDpiX();
}
int Printer::vRes() const {
    return printer_->logicalDpiY();
}

QSize Printer::canvasSize() const {
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).size();
}

QPainter& Printer::painter() {
    if (!painter_) painter_ = std::make_unique<QPainter>();
    return *painter_;
}

const QFontMetrics& Printer::qmetrics() const {
    if (!metrics_) metrics_ = std::make_unique<QFontMetrics>(font_.qfont(printer_.get()));
    return *metrics_;
}

void Printer::setFont(const Font& font) {
    font_ = font;
    metrics_.reset();
    fontMetrics_.reset();
    if (painter_ && painter_->isActive()) painter_->setFont(font_.qfont(printer_.get()));
}

void Printer::textOut(int x, int y, const std::string& text) {
    QPainter& p = painter();
    if (!p.isActive()) return;
    QFontMetrics fm(p.font());
    // drawText wants the baseline, so the ascent is added: top 100 with ascent 30 draws at 130.
    // The metrics come from the painter's own font, the one it draws with.
    p.drawText(QPoint(x, y + fm.ascent()), QString::fromStdString(text));
}

void Printer::textPrint(const std::string& text, int x, int yUp) {
    // With a canvas 3000 high, yUp 100 and a line height of 40, the top is 3000 - 100 - 40 = 2860.
    textOut(x, topFromYUp(yUp, fontLineHeight()), text);
}

Font::Metrics Printer::textMetrics() const {
    if (!fontMetrics_) fontMetrics_ = font_.metrics(printer_.get());
    return *fontMetrics_;
}

void Printer::setResolution(int dpi) {
    // A running job keeps its resolution. Otherwise both cached measures are dropped, since they
    // were made for the old one.
    if (dpi <= 0 || (painter_ && painter_->isActive())) return;
    printer_->setResolution(dpi);
    metrics_.reset();
    fontMetrics_.reset();
}

int Printer::textWidth(const std::string& text) const {
    return qmetrics().horizontalAdvance(QString::fromStdString(text));
}

int Printer::fontLineHeight() const {
    return textMetrics().height;
}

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
        printerError(kFatalDeviceError);
        return false;
    }
    // setFont reaches only an active painter, so a font chosen before the job is applied here.
    p.setFont(font_.qfont(printer_.get()));
    bool ok = true;
    for (page_ = 1;; ++page_) {
        // With maxPages 2, printerExpose(3) is not called. The loop is left by break, so p.end()
        // below also runs after a failure.
        if (page_ > maxPages) {
            lastError_ = "page limit reached";
            printerError(kGeneralError);
            ok = false;
            break;
        }
        if (!printerExpose(page_)) break;
        if (!printer_->newPage()) {
            lastError_ = "cannot start a new page";
            printerError(kGeneralError);
            ok = false;
            break;
        }
    }
    if (!p.end()) {
        lastError_ = "cannot finish the output";
        printerError(kGeneralError);
        ok = false;
    }
    return ok;
}

}  // namespace kb::print
