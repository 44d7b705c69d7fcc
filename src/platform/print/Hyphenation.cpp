#include "platform/print/Hyphenation.h"

#include <hyphen.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include <QString>

#include "platform/os/FileOps.h"

namespace kb::print {

namespace {

// The least letters a break leaves before and after it in a word, and in each part of a
// compound the patterns know.
constexpr int kLeftMin = 2;
constexpr int kRightMin = 3;
// A longer word is no word of a language: it is not looked up.
constexpr int kMaxWordBytes = 250;
// The words whose breaks are kept for the run, at most.
constexpr size_t kMaxCachedWords = 20000;

// The system's pattern files (Debian's hyphen-de and hyphen-it), read like any other file
// through the guarded layer.
constexpr const char* kPatternFolder = "/usr/share/hyphen/";

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::function<std::string()>& languageSource() {
    static std::function<std::string()> source;
    return source;
}

std::string trimmedLine(std::string_view line) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    return std::string(line);
}

// A pattern's letters without its digits, and before a non-standard pattern's "/".
std::string patternLetters(const std::string& pattern) {
    std::string key;
    for (const char c : pattern) {
        if (c == '/') break;
        if (c < '0' || c > '9') key += c;
    }
    return key;
}

}  // namespace

// The pattern file, its patterns indexed by their letters. Building the library's automaton of
// all patterns takes seconds, so each word is hyphenated with an automaton of the patterns that
// can match inside it, which gives the same breaks (a pattern matches only a part of the word).
struct Hyphenator::Patterns {
    struct Level {
        std::vector<std::string> directives;  // LEFTHYPHENMIN 2, NOHYPHEN -, ...
        std::unordered_map<std::string, std::vector<std::string>> byLetters;
    };
    std::string charset;
    bool latin1 = false;
    std::vector<Level> levels;
    bool nextLevel = false;  // the file names its levels
    size_t longest = 0;      // the most letters of a pattern

    mutable std::mutex mutex;
    mutable std::unordered_map<std::u16string, std::vector<int>> cache;
};

Hyphenator::Hyphenator(std::unique_ptr<Patterns> patterns) : patterns_(std::move(patterns)) {}
Hyphenator::~Hyphenator() = default;

std::shared_ptr<const Hyphenator> Hyphenator::fromPatterns(const std::string& bytes) {
    auto p = std::make_unique<Patterns>();
    p->levels.emplace_back();
    size_t patterns = 0;
    size_t at = 0;
    bool first = true;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = trimmedLine(std::string_view(bytes).substr(at, end - at));
        at = end + 1;
        if (first) {
            first = false;
            p->charset = line;
            continue;
        }
        if (line.empty() || line[0] == '%' || line[0] == '#') continue;
        if (line == "NEXTLEVEL") {
            p->nextLevel = true;
            p->levels.emplace_back();
            continue;
        }
        if (std::isupper(static_cast<unsigned char>(line[0]))) {
            p->levels.back().directives.push_back(line);
            continue;
        }
        const std::string key = patternLetters(line);
        if (key.empty()) continue;
        p->longest = std::max(p->longest, key.size());
        p->levels.back().byLetters[key].push_back(line);
        ++patterns;
    }
    p->latin1 = p->charset.rfind("ISO8859-1", 0) == 0 || p->charset.rfind("ISO-8859-1", 0) == 0;
    if (patterns == 0 || (!p->latin1 && p->charset.rfind("UTF-8", 0) != 0)) return nullptr;
    return std::shared_ptr<const Hyphenator>(new Hyphenator(std::move(p)));
}

std::shared_ptr<const Hyphenator> Hyphenator::forLanguage(std::string_view language) {
    if (language.empty()) return nullptr;
    const char first = char(std::toupper(static_cast<unsigned char>(language.front())));
    const char* file = first == 'D' ? "hyph_de_DE.dic" : first == 'I' ? "hyph_it_IT.dic" : nullptr;
    if (!file) return nullptr;
    const std::lock_guard lock(cacheMutex());
    static std::map<char, std::shared_ptr<const Hyphenator>> loaded;
    const auto found = loaded.find(first);
    if (found != loaded.end()) return found->second;
    std::string bytes;
    std::shared_ptr<const Hyphenator> h;
    if (os::readWholeFile(std::string(kPatternFolder) + file, bytes, os::kTextFileMax))
        h = fromPatterns(bytes);
    loaded.emplace(first, h);  // a missing file is not looked for again in this run
    return h;
}

std::vector<int> Hyphenator::breaks(QStringView word) const {
    std::vector<int> out;
    const int n = int(word.size());
    if (n < kLeftMin + kRightMin) return out;
    for (const QChar c : word)
        if (!c.isLetter() || c.isSurrogate()) return out;
    const QString lower = word.toString().toLower();
    if (lower.size() != word.size()) return out;
    const Patterns& p = *patterns_;
    {
        const std::lock_guard lock(p.mutex);
        const auto hit = p.cache.find(lower.toStdU16String());
        if (hit != p.cache.end()) return hit->second;
    }
    QByteArray bytes;
    std::vector<int> charOfByte;  // the character each byte belongs to
    if (p.latin1) {
        for (const QChar c : lower)
            if (c.unicode() > 0xFF) return out;
        bytes = lower.toLatin1();
        for (int i = 0; i < n; ++i) charOfByte.push_back(i);
    } else {
        for (int i = 0; i < n; ++i) {
            const QByteArray b = QString(lower[i]).toUtf8();
            bytes += b;
            charOfByte.insert(charOfByte.end(), size_t(b.size()), i);
        }
    }
    if (bytes.size() > kMaxWordBytes) return out;

    // The patterns that can match in ".word.", level by level.
    const std::string dotted = "." + bytes.toStdString() + ".";
    std::string dict = p.charset + "\n";
    for (size_t level = 0; level < p.levels.size(); ++level) {
        if (level > 0) dict += "NEXTLEVEL\n";
        const Patterns::Level& l = p.levels[level];
        for (const std::string& d : l.directives) dict += d + "\n";
        for (size_t i = 0; i < dotted.size(); ++i)
            for (size_t len = 1; len <= p.longest && i + len <= dotted.size(); ++len) {
                const auto found = l.byLetters.find(dotted.substr(i, len));
                if (found == l.byLetters.end()) continue;
                for (const std::string& pattern : found->second) dict += pattern + "\n";
            }
    }
    FILE* f = fmemopen(dict.data(), dict.size(), "r");
    HyphenDict* hd = f ? hnj_hyphen_load_file(f) : nullptr;
    if (f) std::fclose(f);
    if (hd) {
        std::vector<char> hyphens(size_t(bytes.size()) + 5, 0);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(hd, bytes.constData(), int(bytes.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut, kLeftMin, kRightMin, kLeftMin, kLeftMin);
        for (int b = 0; b + 1 < int(bytes.size()); ++b) {
            if (!(hyphens[size_t(b)] & 1)) continue;
            // A break that changes the letters around it (old spellings) is not made: the
            // line would not show the word as it is written.
            if (rep && rep[b]) continue;
            // The break follows the last byte of a character.
            if (charOfByte[size_t(b)] == charOfByte[size_t(b) + 1]) continue;
            const int at = charOfByte[size_t(b)] + 1;
            if (at >= kLeftMin && n - at >= kRightMin) out.push_back(at);
        }
        if (rep) {
            for (int b = 0; b < int(bytes.size()); ++b) std::free(rep[b]);
            std::free(rep);
        }
        std::free(pos);
        std::free(cut);
        hnj_hyphen_free(hd);
    }
    const std::lock_guard lock(p.mutex);
    if (p.cache.size() >= kMaxCachedWords) p.cache.clear();
    p.cache.emplace(lower.toStdU16String(), out);
    return out;
}

void setPrintLanguageSource(std::function<std::string()> source) {
    languageSource() = std::move(source);
}
std::string defaultPrintLanguage() {
    return languageSource() ? languageSource()() : std::string();
}

}  // namespace kb::print
