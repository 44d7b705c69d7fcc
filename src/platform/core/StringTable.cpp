/*
 * Parses line-based text into immutable id-to-text maps and answers lookups from two slots that
 * hold such maps by shared pointer. StringTable::text() picks the slot from the id and falls back
 * to the caller's default, while parmSubst() works apart from the table on whatever text it is
 * given. The table and the German map are function-local statics built at first use. The table's
 * member initialisers call germanModule(), so the map is finished before the table and outlives
 * it.
 */
#include "platform/core/StringTable.h"

#include <charconv>

#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/StringFunctions.h"

namespace kb::core {

namespace detail {
extern const std::string_view kGermanStringsText;  // generated from resources/strings/German.txt
}

namespace {

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t before = i;
        char32_t c = utf8Decode(s, i);
        // A real U+FFFD in the text takes three bytes, so the replacement character counts as a
        // decoding failure only when a single byte was consumed.
        if (c == 0xFFFD && i == before + 1) return false;
    }
    return true;
}

// An escaped pair is consumed together, so a doubled backslash followed by n gives a backslash and
// an n, not a line break. An unknown escape or a backslash at the end stays as it is.
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            switch (s[i + 1]) {
                case 'r':
                    out.push_back('\r');
                    ++i;
                    continue;
                case 'n':
                    out.push_back('\n');
                    ++i;
                    continue;
                case 't':
                    out.push_back('\t');
                    ++i;
                    continue;
                case '\\':
                    out.push_back('\\');
                    ++i;
                    continue;
                default:
                    break;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

std::shared_ptr<const StringModule> StringModule::parse(std::string_view text,
                                                        std::vector<std::string>* problems) {
    auto m = std::make_shared<StringModule>();
    // Left in place, the byte order mark would stick to the first line and spoil its id or hide
    // its ";".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t lineNo = 0;
    for (std::string_view line : splitLines(text)) {
        // Counted before the skip, so that blank and comment lines keep the reported numbers in
        // step with the text.
        ++lineNo;
        if (line.empty() || line.front() == ';') continue;

        auto problem = [&](const char* what) {
            if (problems) problems->push_back("line " + std::to_string(lineNo) + ": " + what);
        };
        // The first "=" splits the line; the text after it may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            problem("no \"<id>=<text>\"");
            continue;
        }
        std::string_view idText = line.substr(0, eq);
        unsigned long id = 0;
        auto [ptr, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // from_chars stops at the first non-digit without an error, so the comparison of ptr is
        // what rejects "12a" or "12 ". The upper bound makes the later cast to uint16_t lossless.
        if (ec != std::errc() || ptr != idText.data() + idText.size() || id == 0 || id > 0xFFFF) {
            problem("the id is no number from 1 to 65535");
            continue;
        }
        std::string value = unescape(line.substr(eq + 1));
        // A file saved in the Windows code page instead of UTF-8 still gives readable texts.
        if (!validUtf8(value)) value = cp1252ToUtf8(value);
        // When an id occurs twice, the later line wins.
        m->texts_[static_cast<uint16_t>(id)] = std::move(value);
    }
    return m;
}

const std::string* StringModule::find(int id) const {
    // The same masking as in isLibraryId(): 70537 is 65536 + 5001 and finds the entry 5001.
    auto it = texts_.find(static_cast<uint16_t>(id & 0xFFFF));
    return it == texts_.end() ? nullptr : &it->second;
}

const std::shared_ptr<const StringModule>& germanModule() {
    static const std::shared_ptr<const StringModule> m =
        StringModule::parse(detail::kGermanStringsText);
    return m;
}

bool StringTable::isLibraryId(int id) {
    int low = id & 0xFFFF;
    return low >= 5001 && low <= 5761;
}

std::string StringTable::text(int id, std::string_view defaultText) const {
    const auto& m = isLibraryId(id) ? library_ : program_;
    // An entry whose text is empty counts as found and is returned; the default does not replace
    // it.
    if (m)
        if (const std::string* s = m->find(id)) return *s;
    return std::string(defaultText);
}

StringTable& stringTable() {
    static StringTable table;
    return table;
}

std::string resString(int id, std::string_view defaultText) {
    return stringTable().text(id, defaultText);
}

void unloadLibraryModule() {
    // Pointers are compared, not contents: a module parsed separately from the same text would
    // still be removed.
    if (stringTable().libraryModule() != germanModule()) stringTable().setLibraryModule(nullptr);
}

void unloadProgramModule() {
    stringTable().setProgramModule(germanModule());
}

void startQLib() {
    setGlobal(Symbol("BALLOONS"), Value(true));
    stringTable().setLibraryModule(germanModule());
}

std::string parmSubst(std::string_view text, Args values) {
    std::string out(text);
    for (size_t k = values.size(); k > 0; --k) {
        const Value& v = values[k - 1];
        std::string repl;
        if (v.isString())
            repl = v.asString();
        else if (v.isNumber()) {
            repl = allTrim(bF(v));
        } else if (v.isLogical())
            repl = v.asLogical() ? ".t." : ".f.";
        else
            repl = v.toText();

        const std::string placeholder = "%" + std::to_string(k);
        std::string next;
        size_t from = 0;
        // The search goes on behind the placeholder and the result grows in a separate string, so
        // a value that contains its own placeholder is not expanded again in this pass.
        for (size_t p; (p = out.find(placeholder, from)) != std::string::npos;
             from = p + placeholder.size()) {
            next.append(out, from, p - from);
            next += repl;
        }
        next.append(out, from, std::string::npos);
        out = std::move(next);
    }
    return out;
}

}  // namespace kb::core
