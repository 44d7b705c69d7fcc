#pragma once
// Hyphenation by the language of a print, with the patterns office suites use (libhyphen and
// the pattern files of the system's hyphen-de and hyphen-it packages in /usr/share/hyphen).
// The line breaking of every document asks it where a word too wide for its line may break.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QStringView>

namespace kb::print {

class Hyphenator {
  public:
    // The hyphenator of a print language, "D" German and "I" Italian (the first letter
    // counts, case-insensitive); null for any other language and when its pattern file cannot
    // be read. Each language's patterns are read once per run.
    static std::shared_ptr<const Hyphenator> forLanguage(std::string_view language);
    // The same from a pattern file's bytes (the format of libhyphen's .dic files); null when
    // they hold no patterns.
    static std::shared_ptr<const Hyphenator> fromPatterns(const std::string& bytes);
    ~Hyphenator();
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    // The places inside a word of letters (1 to its size - 1) before which the patterns
    // allow a break, ascending; none for a word with anything but letters. At least two
    // letters stay before a break and three after it.
    std::vector<int> breaks(QStringView word) const;

  private:
    struct Patterns;
    explicit Hyphenator(std::unique_ptr<Patterns> patterns);
    std::unique_ptr<Patterns> patterns_;
};

// A language's hyphenator, looked up when a word first needs it (reading the patterns takes a
// moment, and most texts fit their boxes).
class LanguageHyphenation {
  public:
    explicit LanguageHyphenation(std::string language = {}) : language_(std::move(language)) {}
    const std::string& language() const { return language_; }
    // Null for a language without patterns.
    const Hyphenator* get() const {
        if (!looked_) {
            looked_ = true;
            hyphenator_ = Hyphenator::forLanguage(language_);
        }
        return hyphenator_.get();
    }

  private:
    std::string language_;
    mutable bool looked_ = false;
    mutable std::shared_ptr<const Hyphenator> hyphenator_;
};

// The language a new document hyphenates in, asked when it is made: the program installs its
// own language; without a source a document does not hyphenate.
void setPrintLanguageSource(std::function<std::string()> source);
std::string defaultPrintLanguage();

}  // namespace kb::print
