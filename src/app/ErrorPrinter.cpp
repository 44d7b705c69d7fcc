/*
 * Measures the caption and body fonts on the print device, lets errorPrintLayout place the lines,
 * and draws them in the order it returns. All the work happens in printerExpose. Each measurement
 * needs its font selected first, so the order of the setFont calls matters.
 */
#include "app/ErrorPrinter.h"

#include "appstate/ErrorSys.h"

namespace kb::app {

ErrorPrinter::ErrorPrinter(std::string caption, std::string text, std::vector<std::string> details,
                           print::PrintingDevice device)
    : print::Printer("Fehlermeldung", std::move(device)),
      caption_(std::move(caption)),
      text_(std::move(text)),
      details_(std::move(details)) {}

print::Font ErrorPrinter::captionFont() {
    print::Font f("Arial", 14);
    f.bold(true);
    return f;
}

print::Font ErrorPrinter::bodyFont() {
    return print::Font("Arial", 10);
}

bool ErrorPrinter::printerExpose(int /*page*/) {
    const print::Font caption = captionFont();
    const print::Font body = bodyFont();
    const QSize area = canvasSize();

    appstate::ErrorPrintMetrics m;
    m.left = 0;
    m.top = area.height();
    m.width = area.width();
    setFont(caption);
    m.captionHeight = fontLineHeight();
    setFont(body);
    m.bodyHeight = fontLineHeight();
    // Measures with whichever font is selected when the layout calls it, so the body font must
    // stay selected until errorPrintLayout returns.
    m.bodyWidth = [this](std::string_view s) { return textWidth(std::string(s)); };

    const auto lines = appstate::errorPrintLayout(m, caption_, text_, details_);
    // Starts false because measuring left the body font selected; setFont then runs only where the
    // font changes.
    bool captionSelected = false;
    for (const auto& l : lines) {
        if (l.captionFont != captionSelected) {
            setFont(l.captionFont ? caption : body);
            captionSelected = l.captionFont;
        }
        // The layout measures y upward from the bottom of the area, the text's top at y; the
        // device measures downward from the top.
        textOut(l.x, m.top - l.y, l.text);
    }
    return false;
}

}  // namespace kb::app
