/*
 * Holds a printer choice, either a system queue or a PDF file, in a QPrinter of its own.
 * requested_ keeps the queue name asked for, so that isValid() can compare it with the queue the
 * printer really has. applyTo() is the one place that carries settings to another QPrinter;
 * copying a device and setUp() both go through it. The setup dialog works directly on the held
 * printer.
 */
#include "platform/gui/PrintingDevice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/core/StringFunctions.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/Window.h"

namespace kb::gui {

// ORIENTATION by name sets the orientation when given one (0 or NIL leaves it) and answers it.
KB_DEFINE_CLASS(PrintingDevice, core::Object,
                KB_METHOD_FN(PrintingDevice, "ORIENTATION",
                             [](PrintingDevice& d, int o) {
                                 d.setOrientation(o);
                                 return d.orientation();
                             }),
                KB_METHOD_FN(PrintingDevice, "SETUP",
                             [](PrintingDevice& d, std::shared_ptr<Window> owner) {
                                 return d.setup(owner.get());
                             }),
                KB_METHOD(PrintingDevice, isValid))

PrintingDevice::PrintingDevice() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setPageOrientation(QPageLayout::Portrait);
}

PrintingDevice::PrintingDevice(const std::string& entry) : PrintingDevice() {
    // Takes the part before the first comma: "Office,driver,port" gives "Office". Without a comma
    // the whole entry is the name.
    requested_ = core::rTrim(std::string_view(entry).substr(0, entry.find(',')));
    if (requested_.empty()) {
        // No queue named: nothing to print on (a PDF device without a file).
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName({});
    } else {
        printer_->setPrinterName(QString::fromStdString(requested_));
    }
}

std::vector<std::string> PrintingDevice::printerNames() {
    std::vector<std::string> names;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
    return names;
}

std::string PrintingDevice::defaultPrinterName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

// requested_ stays empty, so name() answers an empty string for a PDF device.
PrintingDevice PrintingDevice::pdfFile(const std::string& path) {
    PrintingDevice d;
    d.printer_->setOutputFormat(QPrinter::PdfFormat);
    d.printer_->setOutputFileName(QString::fromStdString(path));
    return d;
}

// A QPrinter cannot be copied, so the copy gets a new one and takes over the settings.
PrintingDevice::PrintingDevice(const PrintingDevice& other)
    : core::Object(other),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      requested_(other.requested_) {
    other.applyTo(*printer_);
}

PrintingDevice& PrintingDevice::operator=(const PrintingDevice& other) {
    // Self-assignment must stop here: printer_ is replaced before the settings are read from
    // other, which would then be the new, blank printer.
    if (this != &other) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        requested_ = other.requested_;
        other.applyTo(*printer_);
    }
    return *this;
}

PrintingDevice::~PrintingDevice() = default;

std::string PrintingDevice::name() const {
    if (!requested_.empty()) return requested_;
    return isPdf() ? std::string() : printer_->printerName().toStdString();
}

// PDF format alone is not enough; a file name must be set too.
bool PrintingDevice::isPdf() const {
    return printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty();
}

// Only the format with its file, or the queue, and the orientation and copy count pass over. A
// further setting that copies should keep has to be added here.
void PrintingDevice::applyTo(QPrinter& printer) const {
    if (printer_->outputFormat() == QPrinter::PdfFormat) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printer_->outputFileName());
    } else {
        printer.setPrinterName(printer_->printerName());
    }
    printer.setPageOrientation(printer_->pageLayout().orientation());
    printer.setCopyCount(printer_->copyCount());
}

// An invalid device leaves the given printer untouched; otherwise the result tells whether that
// printer is usable with the settings applied.
bool PrintingDevice::setUp(QPrinter& printer) const {
    if (!isValid()) return false;
    applyTo(printer);
    return printer.isValid();
}

int PrintingDevice::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? LANDSCAPE : PORTRAIT;
}

// Any other value changes nothing.
void PrintingDevice::setOrientation(int o) {
    if (o == PORTRAIT)
        printer_->setPageOrientation(QPageLayout::Portrait);
    else if (o == LANDSCAPE)
        printer_->setPageOrientation(QPageLayout::Landscape);
}

// Cancelling answers false and keeps the requested name. After acceptance that name must go: with
// "A" requested and "B" chosen, name() would still answer "A" and isValid() would fail. Without an
// owner widget the dialog has no parent.
bool PrintingDevice::setup(Window* owner) {
    QWidget* parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    QPrintDialog d(printer_.get(), parent);
    if (runModal(d, owner, "PRINTSETUP") != QDialog::Accepted) return false;
    requested_.clear();  // the printer chosen counts from now on
    return true;
}

// A PDF device needs only a file name. A queue must be known to the system and, when one was
// requested by name, be that very queue, so a printer that ended up on another one counts as
// invalid.
bool PrintingDevice::isValid() const {
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return !printer_->outputFileName().isEmpty();
    const QString name = printer_->printerName();
    return printer_->isValid() && !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull() &&
           (requested_.empty() || name.toStdString() == requested_);
}

}  // namespace kb::gui
