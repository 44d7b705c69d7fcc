#include "platform/gui/PrintingDevice.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/gui/ModalHook.h"
#include "platform/gui/Window.h"

namespace kb::gui {

// ORIENTATION by name sets the orientation when given one (0 or NIL leaves it) and answers it.
KB_DEFINE_CLASS(PrintingDevice, core::Object,
                KB_METHOD_FN(PrintingDevice, "ORIENTATION", [](PrintingDevice& d, int o) { d.setOrientation(o); return d.orientation(); }),
                KB_METHOD_FN(PrintingDevice, "SETUP", [](PrintingDevice& d, std::shared_ptr<Window> owner) { return d.setup(owner.get()); }),
                KB_METHOD(PrintingDevice, isValid))

PrintingDevice::PrintingDevice() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setPageOrientation(QPageLayout::Portrait);
}

PrintingDevice::~PrintingDevice() = default;

int PrintingDevice::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? LANDSCAPE : PORTRAIT;
}

void PrintingDevice::setOrientation(int o) {
    if (o == PORTRAIT) printer_->setPageOrientation(QPageLayout::Portrait);
    else if (o == LANDSCAPE) printer_->setPageOrientation(QPageLayout::Landscape);
}

bool PrintingDevice::setup(Window* owner) {
    QWidget* parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    QPrintDialog d(printer_.get(), parent);
    return runModal(d, owner, "PRINTSETUP") == QDialog::Accepted;
}

bool PrintingDevice::isValid() const {
    if (printer_->outputFormat() == QPrinter::PdfFormat) return !printer_->outputFileName().isEmpty();
    return printer_->isValid() && !printer_->printerName().isEmpty();
}

}  // namespace kb::gui
