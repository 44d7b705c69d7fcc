#pragma once
// The printing device (class PRINTINGDEVICE) of the GUI and the print layer: the default
// printer when made without arguments, a printer queue by name, or a PDF file; its orientation
// (1 portrait, 2 landscape) and the printer set-up dialog. Windows print their image on it
// (Window::print); the print layer's Printer points its own job at it (setUp).
//
// The set-up dialog is modal and runs through the modal hook (kind "PRINTSETUP"). What the user
// chooses there (printer, orientation, printing into a file) becomes the device's when the
// dialog is confirmed; a test hook chooses by changing printer() (for instance a PDF file as
// output) and answering QDialog::Accepted.
//
// A copy is a device of its own with the same queue or file, orientation and copy count.
//
// By name: ORIENTATION (no argument reads, one argument assigns), SETUP([owner window]),
// ISVALID.

#include <memory>
#include <string>
#include <vector>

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
    // A queue name, or a device entry "name,driver,port" of which the name counts (trailing
    // blanks removed).
    explicit PrintingDevice(const std::string& entry);
    // Output into a PDF file in place of a printer.
    static PrintingDevice pdfFile(const std::string& path);
    PrintingDevice(const PrintingDevice& other);
    PrintingDevice& operator=(const PrintingDevice& other);
    ~PrintingDevice() override;

    // The print system's queues, and its default queue ("" without one).
    static std::vector<std::string> printerNames();
    static std::string defaultPrinterName();

    // The queue as it was asked for, else the printer's name ("" for a PDF file).
    std::string name() const;
    // Printing into a PDF file (a file is named).
    bool isPdf() const;
    int orientation() const;
    // 1 or 2; any other value leaves the orientation as it is.
    void setOrientation(int orientation);
    // Shows the printer set-up dialog over the owner's window; true when the user confirmed.
    bool setup(Window* owner = nullptr);
    // True when there is something to print on: a printer of the system, or an output file.
    bool isValid() const;
    QPrinter& printer() const { return *printer_; }
    // Points another printer at this device: its queue or file, orientation and copy count;
    // false when the device is not usable.
    bool setUp(QPrinter& printer) const;

  private:
    // Copies queue or file, orientation and copy count, whether usable or not.
    void applyTo(QPrinter& printer) const;

    std::unique_ptr<QPrinter> printer_;
    std::string requested_;  // the queue asked for by name, kept even when it does not exist
};

}  // namespace kb::gui
