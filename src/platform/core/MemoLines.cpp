/*
 * Formats a text in two stages. memoLines splits it at line feeds, and formatHardLine turns each
 * piece into a list of characters, one view per character, and cuts that list to the width.
 * Working on this list is what makes widths count characters rather than bytes. mlCount and
 * memoLine keep nothing between calls: each formats the whole text again, so a loop over memoLine
 * repeats that work for every line.
 */
#include "platform/core/MemoLines.h"

#include <algorithm>

namespace kb::core {

namespace {

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xF0)
            n = 4;
        else if (b >= 0xE0)
            n = 3;
        else if (b >= 0xC0)
            n = 2;
        // A sequence cut short by the end of the text is taken as the bytes that are left. A stray
        // continuation byte counts as one character.
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string join(const std::vector<std::string_view>& chars, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to && i < chars.size(); ++i) s += chars[i];
    return s;
}

void formatHardLine(std::string_view line, int width, int tabSize, bool wrap,
                    std::vector<std::string>& out) {
    std::vector<std::string_view> chars;
    for (std::string_view c : characters(line)) {
        if (c == "\t") {
            int tab = tabSize > 0 ? tabSize : 1;
            // The size of chars is the current column. At least one blank is added: with a tab
            // size of 4, a tab at column 2 leads to 4 and one at column 4 to 8.
            do chars.emplace_back(" ");
            while (static_cast<int>(chars.size()) % tab != 0);
        } else if (c != "\r") {
            chars.push_back(c);
        }
    }
    const size_t n = static_cast<size_t>(width);
    // An empty hard line passes here too and gives one empty string.
    if (!wrap || chars.size() <= n) {
        out.push_back(join(chars, 0, std::min(n, chars.size())));
        return;
    }
    size_t start = 0;
    while (chars.size() - start > n) {
        if (chars[start + n] == " ") {  // the break falls on a blank: the blank goes
            out.push_back(join(chars, start, start + n));
            start += n + 1;
            continue;
        }
        size_t cut = 0;
        // Searches backwards for the last blank within the width, which stays at the end of its
        // line: "ab cdef" at width 4 gives "ab " and "cdef".
        for (size_t i = start + n; i > start; --i)
            if (chars[i - 1] == " ") {
                cut = i;
                break;
            }
        if (cut == 0 || cut == start) cut = start + n;
        out.push_back(join(chars, start, cut));
        start = cut;
    }
    // Nothing is left when the dropped blank was the last character, so "abcd " at width 4 gives
    // one line.
    if (start < chars.size()) out.push_back(join(chars, start, chars.size()));
}

}  // namespace

std::vector<std::string> memoLines(std::string_view text, int lineLength, int tabSize, bool wrap) {
    std::vector<std::string> out;
    // A width of 0 would keep the wrapping loop from advancing.
    if (lineLength <= 0) return out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        formatHardLine(line, lineLength, tabSize, wrap, out);
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    return out;
}

int mlCount(std::string_view text, int lineLength, int tabSize, bool wrap) {
    return static_cast<int>(memoLines(text, lineLength, tabSize, wrap).size());
}

std::string memoLine(std::string_view text, int lineLength, int lineNo, int tabSize, bool wrap) {
    std::vector<std::string> lines = memoLines(text, lineLength, tabSize, wrap);
    if (lineNo < 1 || lineNo > static_cast<int>(lines.size())) return {};
    std::string line = lines[static_cast<size_t>(lineNo - 1)];
    // Padding goes by characters, since size() would count a two-byte letter twice and pad too
    // little.
    int chars = static_cast<int>(characters(line).size());
    if (chars < lineLength) line.append(static_cast<size_t>(lineLength - chars), ' ');
    return line;
}

}  // namespace kb::core
