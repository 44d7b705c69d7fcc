/*
 * Decides whether a text, or one text of a list, matches a search expression. The GoogleFilter
 * constructor parses once: an expression with blanks that is not a quoted phrase becomes a list of
 * GoogleFilterWord objects, other input becomes one search text with optional anchors. fit then
 * follows the form chosen there and changes no state. Anchored parts are measured in UTF-8
 * characters, not bytes.
 */
#include "files/GoogleFilter.h"

#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"

namespace kb::files {

namespace {

// The first and last n characters of a UTF-8 text (the whole text when it is shorter).
std::string_view leftChars(std::string_view s, size_t n) {
    return core::utf8Left(s, n);
}
std::string_view rightChars(std::string_view s, size_t n) {
    size_t len = core::utf8Length(s);
    // Without this return, len - n would wrap below zero for a short text. "größe" with n = 2 has
    // length 5, is cut at character 3 and gives "ße".
    if (n >= len) return s;
    return s.substr(core::utf8Offset(s, len - n));
}

// Splits at every blank; pieces lose trailing blanks, empty pieces remain.
std::vector<std::string> splitAtBlanks(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(' ', start);
        out.push_back(
            core::rTrim(s.substr(start, p == std::string_view::npos ? s.npos : p - start)));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

// Marks come off from the outside in: sign, quotes, anchors. So +"^ab$" becomes the required word
// "ab" with both anchors and nLen 2, while in ^"ab" the quotes stay part of the word, since the
// piece does not start with one.
GoogleFilterWord::GoogleFilterWord(std::string_view piece) {
    std::string_view w = piece;
    if (startsWith(w, "+")) {
        lRequired = true;
        w.remove_prefix(1);
    } else if (startsWith(w, "-")) {
        lMissing = true;
        w.remove_prefix(1);
    }
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
    std::string word = core::lowerAnsi(w);
    if (startsWith(word, "^")) {
        lBegin = true;
        word.erase(0, 1);
    }
    if (endsWith(word, "$")) {
        lEnd = true;
        word.pop_back();
    }
    nLen = core::utf8Length(word);
    cWord = std::move(word);
}

bool GoogleFilterWord::fit(std::string_view text) const {
    std::string t = core::lowerAnsi(text);
    if (lBegin && leftChars(t, nLen) != cWord) return false;
    if (lEnd && rightChars(t, nLen) != cWord) return false;
    if (!lBegin && !lEnd && t.find(cWord) == std::string::npos) return false;
    return true;
}

GoogleFilter::GoogleFilter(std::string_view expression) {
    const std::string trimmed = core::allTrim(expression);
    std::string_view text = trimmed;
    searchText_ = std::string(text);
    char first = text.empty() ? '\0' : text.front();
    char last = text.empty() ? '\0' : text.back();
    // A further quote of the same kind inside rules a phrase out, so "a" "b" is read as two words.
    bool phrase = text.size() >= 2 && (first == '"' || first == '\'') && last == first &&
                  text.substr(1, text.size() - 2).find(first) == std::string_view::npos;
    if (phrase) {
        searchText_ = std::string(text.substr(1, text.size() - 2));
    } else if (text.find(' ') != std::string_view::npos) {
        auto pieces = splitAtBlanks(text);
        if (pieces.size() > 1 || first == '+' || first == '-') {
            wordList_ = true;
            for (const auto& p : pieces) words_.emplace_back(p);
            return;
        }
    }
    // A phrase passes through here too, so anchors inside its quotes count: '^ab c$' asks for
    // exactly "ab c".
    if (startsWith(searchText_, "^")) {
        begins_ = true;
        searchText_.erase(0, 1);
    }
    if (endsWith(searchText_, "$")) {
        ends_ = true;
        searchText_.pop_back();
    }
    searchLen_ = core::utf8Length(searchText_);
}

bool GoogleFilter::fit(const core::Value& value) const {
    std::vector<std::string> texts;
    if (value.isArray() && value.asArray()) {
        for (const auto& v : *value.asArray())
            texts.push_back(v.isString() ? v.asString() : v.toText());
    } else {
        texts.push_back(value.isString() ? value.asString() : value.toText());
    }

    // One text with an excluded word rejects the whole value. Required words may be found in
    // different texts, and total demands at least one hit from a word that is not excluded.
    if (wordList_) {
        int total = 0;
        for (const auto& w : words_) {
            int count = 0;
            for (const auto& t : texts) {
                if (!w.fit(t)) continue;
                if (w.lMissing) return false;
                ++count;
                ++total;
            }
            if (w.lRequired && count == 0) return false;
        }
        return total > 0;
    }

    for (const auto& text : texts) {
        std::string t = core::lowerAnsi(text);
        bool fits;
        // Both anchors mean equality; checking the two ends separately would also accept "abcab"
        // for ^ab$.
        if (begins_ && ends_)
            fits = t == searchText_;
        else if (begins_)
            fits = leftChars(t, searchLen_) == searchText_;
        else if (ends_)
            fits = rightChars(t, searchLen_) == searchText_;
        else
            fits = t.find(searchText_) != std::string::npos;
        if (fits) return true;
    }
    return false;
}

}  // namespace kb::files
