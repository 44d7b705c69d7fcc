/*
 * Turns plain text into a print document and previews or prints it. druck() has layout() split the
 * text into pages and lines, by line count when autoPage_ is set and otherwise at the text's own
 * form feeds, and write each line into a box of its own. textPrintPrefix supplies the font and
 * size that go in front of each line.
 */
#include "printing/VpeTextPrint.h"

#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"

namespace kb::printing {

std::vector<std::string> string2Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    char prev = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            ++i;
            start = i + 1;
            prev = '\r';
        } else if (c == '\r' || c == '\n') {
            // The second character of a mixed pair belongs to the break already taken: after "a",
            // LF CR ends one line and the CR only moves start, while LF LF gives "a" and an empty
            // line.
            if ((prev == '\r' || prev == '\n') && prev != c)
                start = i + 1;
            else {
                lines.emplace_back(text.substr(start, i - start));
                start = i + 1;
            }
            prev = c;
        } else {
            prev = c;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string textPrintPrefix(const std::string& font, int cpi) {
    const int size = cpi == 10 ? 12 : cpi == 12 ? 9 : cpi == 15 ? 8 : cpi == 17 ? 7 : 10;
    if (font.empty()) return "[N 'Courier New' S " + std::to_string(size) + "]";
    // A font that starts with a bracket is taken as the complete prefix, and the size from cpi is
    // not used.
    if (font.front() == '[') return font;
    return "[N '" + font + "' S " + std::to_string(size) + "]";
}

VpeTextPrint::VpeTextPrint(gui::Window* owner, std::string text, int cpi, bool view,
                           std::string title, std::string printer)
    : owner_(owner),
      text_(std::move(text)),
      cpi_(cpi),
      title_(std::move(title)),
      printer_(std::move(printer)),
      view_(view) {}

namespace {
std::vector<std::string> pieces(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> out;
    core::ArrayPtr a = core::string2Array(text, delimiter);
    for (const core::Value& v : *a) out.push_back(v.isString() ? v.asString() : std::string());
    return out;
}
}  // namespace

std::shared_ptr<print::VpeDoc> VpeTextPrint::layout() {
    if (cpi_ == 0) cpi_ = 10;
    auto doc = std::make_shared<print::VpeDoc>(title_);
    doc->vpeSetDefOutRectSp(50, 50, 2050, 2920);
    std::vector<std::vector<std::string>> pages;
    if (autoPage_) {
        pages.emplace_back();
        const std::vector<std::string> lines = string2Lines(text_);
        for (size_t k = 1; k <= lines.size(); ++k) {
            if (k % 66 == 0) pages.emplace_back();
            pages.back().push_back(lines[k - 1]);
        }
    } else {
        for (std::string page : pieces(text_, "\f")) {
            // With the line feeds gone, a CR LF pair splits at the CR alone.
            std::erase(page, '\n');
            pages.push_back(pieces(page, "\r"));
        }
    }
    const std::string prefix = textPrintPrefix(font_, cpi_);
    for (size_t n = 0; n < pages.size(); ++n) {
        if (autoPage_) doc->writeSp(100, 100, 2070, -1, "[N 'Arial' S 9 Ce]" + title_);
        long j = 0;
        for (const std::string& line : pages[n]) {
            ++j;
            const std::string text = prefix + (ansi_ ? line : core::cp850ToUtf8(line));
            if (autoPage_)
                doc->writeSp(70, 150 + 39 * j, 2030, 190 + 39 * j, text);
            else
                doc->writeSp(70, 70 + 39 * j, 2030, 130 + 39 * j, text);
        }
        // Closing only between pages leaves no empty page at the end.
        if (n + 1 < pages.size()) doc->closePage();
    }
    if (!printer_.empty()) doc->printer(printer_);
    return doc;
}

bool VpeTextPrint::druck() {
    std::shared_ptr<print::VpeDoc> doc = layout();
    return view_ ? doc->previewDoc() : doc->printDoc();
}

}  // namespace kb::printing
