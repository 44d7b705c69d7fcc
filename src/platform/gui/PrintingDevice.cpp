#include "platform/gui/PrintingDevice.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/gui/ModalHook.h"
#include "platform/gui/Window.h"

namespace kb::gui {

KB_DEFINE_CLASS(PrintingDevice, core::Object, KB_METHOD_AS(PrintingDevice, "ORIENTATION", mOrientation),
                KB_METHOD_AS(PrintingDevice, "SETUP", mSetup), KB_METHOD_AS(PrintingDevice, "ISVALID", mIsValid))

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

core::Value PrintingDevice::mOrientation(core::Args a) {
    if (!a.empty() && a[0].isNumber()) setOrientation(static_cast<int>(a[0].asNumber()));
    return core::Value(orientation());
}

core::Value PrintingDevice::mSetup(core::Args a) {
    Window* owner = !a.empty() && a[0].isObject() ? dynamic_cast<Window*>(a[0].asObject().get()) : nullptr;
    return core::Value(setup(owner));
}

core::Value PrintingDevice::mIsValid(core::Args) { return core::Value(isValid()); }

}  // namespace kb::gui
