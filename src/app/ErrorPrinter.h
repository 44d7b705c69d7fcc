#pragma once
// The one-page printout of an error report: the caption, the program file and version, the date
// and time, the error text and the detail lines, laid out by errorPrintLayout (appstate) and
// drawn on a print job. Lines that do not fit on the page are lost; no second page is made.

#include <string>
#include <vector>

#include "platform/print/Printer.h"

namespace kb::app {

class ErrorPrinter : public print::Printer {
  public:
    // A print job on the given device (the default printer when none is given).
    ErrorPrinter(std::string caption, std::string text, std::vector<std::string> details,
                 print::PrintingDevice device = {});

    // The fonts of the caption and of the body.
    static print::Font captionFont();
    static print::Font bodyFont();

  protected:
    bool printerExpose(int page) override;

  private:
    std::string caption_;
    std::string text_;
    std::vector<std::string> details_;
};

}  // namespace kb::app
