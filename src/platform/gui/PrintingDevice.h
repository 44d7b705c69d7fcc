#pragma once
// The printing device of the GUI layer (class PRINTINGDEVICE): the default printer when made
// without arguments, its orientation (1 portrait, 2 landscape) and the printer set-up dialog.
// Windows print their image on it (Window::print).
//
// The set-up dialog is modal and runs through the modal hook (kind "PRINTSETUP"). What the user
// chooses there (printer, orientation, printing into a file) becomes the device's when the
// dialog is confirmed; a test hook chooses by changing printer() (for instance a PDF file as
// output) and answering QDialog::Accepted.
//
// By name: ORIENTATION (no argument reads, one argument assigns), SETUP([owner window]),
// ISVALID.

#include <memory>

#include "platform/core/Object.h"

class QPrinter;

namespace kb::gui {

class Window;

class PrintingDevice : public core::Object {
    KB_OBJECT(PrintingDevice)
public:
    static constexpr int PORTRAIT = 1;
    static constexpr int LANDSCAPE = 2;

    PrintingDevice();
    ~PrintingDevice() override;
    PrintingDevice(const PrintingDevice&) = delete;
    PrintingDevice& operator=(const PrintingDevice&) = delete;

    int orientation() const;
    // 1 or 2; any other value leaves the orientation as it is.
    void setOrientation(int orientation);
    // Shows the printer set-up dialog over the owner's window; true when the user confirmed.
    bool setup(Window* owner = nullptr);
    // True when there is something to print on: a printer of the system, or an output file.
    bool isValid() const;
    QPrinter& printer() const { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace kb::gui
