#pragma once
// Plain text on the print engine: the text in a fixed-pitch font, line by line, either in pages
// of 65 and then 66 lines under a title line, or in pages cut at form feeds. The document is
// printed or opened in the preview window.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/VpeDoc.h"

namespace kb::gui {
class Window;
}

namespace kb::printing {

// STRING2LINES: CR LF, a lone CR, a lone LF and LF CR each end one line; CR CR and LF LF give an
// empty line; an LF right after CR LF ends no line; a break at the end adds no empty line.
std::vector<std::string> string2Lines(std::string_view text);

// The mark-up prefix of every line: the font (default Courier New) at the size the pitch gives
// (10 cpi 12 pt, 12 9, 15 8, 17 7, else 10); a font text that begins with "[" is the prefix.
std::string textPrintPrefix(const std::string& font, int cpi);

class VpeTextPrint {
  public:
    VpeTextPrint(gui::Window* owner, std::string text, int cpi = 0, bool view = false,
                 std::string title = {}, std::string printer = {});

    void ansi(bool on) { ansi_ = on; }
    void autoPage(bool on) { autoPage_ = on; }
    void cpi(int n) { cpi_ = n; }
    void font(std::string f) { font_ = std::move(f); }
    void drucker(std::string p) { printer_ = std::move(p); }
    void titel(std::string t) { title_ = std::move(t); }
    void view(bool on) { view_ = on; }

    // The document with the text laid out (what DRUCK prints or previews).
    std::shared_ptr<print::VpeDoc> layout();
    // DRUCK: lays the text out and previews or prints it; false when that fails.
    bool druck();

  private:
    gui::Window* owner_;
    std::string text_;
    int cpi_ = 0;
    std::string title_, printer_, font_;
    bool view_ = false, autoPage_ = false, ansi_ = false;
};

}  // namespace kb::printing
