#pragma once
// The search-word filter of the choice lists: does a text (or any text of a list) fit what the
// user typed? A phrase in quotes, words with "+" (required) and "-" (excluded), or one search
// text; "^" anchors at the beginning and a trailing "$" at the end.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace kb::files {

class GoogleFilterWord {
  public:
    explicit GoogleFilterWord(std::string_view piece);
    bool fit(std::string_view text) const;

    std::string cWord;
    bool lRequired = false;
    bool lMissing = false;
    bool lBegin = false;
    bool lEnd = false;
    size_t nLen = 0;
};

class GoogleFilter {
  public:
    // The caller passes the expression in lower case; only the words are lower-cased here.
    explicit GoogleFilter(std::string_view expression);
    bool fit(const core::Value& value) const;
    const std::string& filterExpression() const { return searchText_; }
    bool isWordList() const { return wordList_; }
    const std::vector<GoogleFilterWord>& words() const { return words_; }
    void cleanup() { words_.clear(); }

  private:
    std::vector<GoogleFilterWord> words_;
    std::string searchText_;
    bool wordList_ = false;
    bool begins_ = false;
    bool ends_ = false;
    size_t searchLen_ = 0;
};

}  // namespace kb::files
