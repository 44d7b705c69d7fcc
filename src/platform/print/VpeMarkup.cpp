#include "platform/print/VpeMarkup.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/Symbol.h"

namespace kb::print {
namespace {

// Splits the inside of the bracket group into tokens; a quoted name is one token.
std::vector<std::string> tokenize(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        if (s[i] == '\'' || s[i] == '"') {
            char q = s[i++];
            size_t j = s.find(q, i);
            if (j == std::string_view::npos) j = s.size();
            out.push_back("'" + std::string(s.substr(i, j - i)));  // marked as quoted
            i = j < s.size() ? j + 1 : j;
        } else {
            size_t j = i;
            while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) &&
                   s[j] != '\'' && s[j] != '"')
                ++j;
            out.emplace_back(s.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

bool number(const std::string& t, double& out) {
    if (t.empty() || t[0] == '\'') return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == 0;
}

}  // namespace

MarkupText parseMarkup(std::string_view text, const TextStyle& defaults) {
    MarkupText r{defaults, std::string(text)};
    if (text.empty() || text[0] != '[') return r;
    size_t close = text.find(']');
    if (close == std::string_view::npos) return r;
    std::vector<std::string> tokens = tokenize(text.substr(1, close - 1));
    r.text = std::string(text.substr(close + 1));
    TextStyle& st = r.style;
    for (size_t i = 0; i < tokens.size(); ++i) {
        std::string t = core::asciiUpper(tokens[i]);
        double n = 0;
        bool hasNext = i + 1 < tokens.size();
        if (t == "N" && hasNext) {
            std::string f = tokens[++i];
            st.fontName = f.size() && f[0] == '\'' ? f.substr(1) : f;
        } else if (t == "S" && hasNext && number(tokens[i + 1], n)) {
            // A size no page holds leaves the size as it is.
            if (n > 0 && n <= kMaxPointSize) st.pointSize = n;
            ++i;
        } else if (t == "ROT" && hasNext && number(tokens[i + 1], n)) {
            // A turn is a turn: the angle is taken within one, whatever its size.
            if (std::isfinite(n)) st.rotation = static_cast<int>(std::fmod(std::trunc(n), 3600));
            ++i;
        } else if (t == "C" && hasNext && number(tokens[i + 1], n)) {
            // A number that is no RGB colour leaves the colour as it is.
            if (n >= 0 && n <= 0xFFFFFF) st.textColor = static_cast<unsigned>(n);
            ++i;
        } else if (t == "B") {
            st.bold = true;
        } else if (t == "I") {
            st.italic = true;
        } else if (t == "U") {
            st.underline = true;
        } else if (t == "L") {
            st.align = HAlign::Left;
        } else if (t == "R") {
            st.align = HAlign::Right;
        } else if (t == "CE") {
            st.align = HAlign::Center;
        }
    }
    return r;
}

}  // namespace kb::print
