/*
 * Turns the text form of a dialog layout into a DialogTemplate, keeps templates by name and
 * computes the font units that scale them to pixels. parse() sends each line through tokenize(),
 * picks the statement by its first word and stops at the first fault, so a half-read layout is not
 * handed out. TemplateRegistry stores parsed templates, and find() gives pointers into its map.
 * String ids stay in the template until resolveTexts() swaps in the texts of the string table, so
 * that call belongs after parsing and before the texts are shown.
 */
#include "platform/gui/DialogTemplate.h"

#include <cctype>

#include <QFontMetrics>

#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/DrawObjects.h"
#include "platform/gui/GuiTypes.h"
#include "platform/os/FileOps.h"

namespace kb::gui {

namespace {

// Keys must be in upper case, because parseStyle() converts a name to upper case before looking it
// up here. The map is built once, on the first call.
const std::map<std::string, uint32_t>& styleNames() {
    static const std::map<std::string, uint32_t> names = {
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_CENTER", DS_CENTER},
        {"ES_LEFT", ES_LEFT},
        {"ES_CENTER", ES_CENTER},
        {"ES_RIGHT", ES_RIGHT},
        {"ES_MULTILINE", ES_MULTILINE},
        {"ES_UPPERCASE", ES_UPPERCASE},
        {"ES_LOWERCASE", ES_LOWERCASE},
        {"ES_PASSWORD", ES_PASSWORD},
        {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"ES_READONLY", ES_READONLY},
        {"ES_WANTRETURN", ES_WANTRETURN},
        {"ES_NUMBER", ES_NUMBER},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_LEFTTEXT", BS_LEFTTEXT},
        {"BS_CENTER", BS_CENTER},
        {"BS_MULTILINE", BS_MULTILINE},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_SUNKEN", SS_SUNKEN},
        {"CBS_SIMPLE", CBS_SIMPLE},
        {"CBS_DROPDOWN", CBS_DROPDOWN},
        {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"CBS_SORT", CBS_SORT},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_SORT", LBS_SORT},
        {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
        {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL},
        {"LVS_REPORT", LVS_REPORT},
        {"LVS_SINGLESEL", LVS_SINGLESEL},
        {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS},
        {"TVS_HASBUTTONS", TVS_HASBUTTONS},
        {"TVS_HASLINES", TVS_HASLINES},
        {"TVS_LINESATROOT", TVS_LINESATROOT},
        {"TVS_CHECKBOXES", TVS_CHECKBOXES},
        {"SBS_VERT", SBS_VERT},
        {"PBS_VERTICAL", PBS_VERTICAL},
    };
    return names;
}

// The text has already lost its quotes and escapes, so the quoted flag is the one trace left of
// them; parse() relies on it to insist on quotes around captions, font faces and control texts.
struct Word {
    std::string text;
    bool quoted = false;
    int stringId = 0;  // from a quoted "@<id>:" prefix; -1 when the id is out of range
};

// A quoted word's "@<digits>:" prefix, unescaped: the id (or -1 out of range) and how many
// characters it takes; nothing when the word does not start so.
std::optional<std::pair<int, size_t>> stringIdPrefix(std::string_view s) {
    if (s.size() < 3 || s[0] != '@') return std::nullopt;
    size_t i = 1;
    long long id = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Adding digits stops once the id is past 65535, so a long run of digits can't overflow:
        // "@99999999:" stops at 99999 and ends as -1. The loop still steps over the remaining
        // digits to reach the colon.
        if (id <= 65535) id = id * 10 + (s[i] - '0');
        ++i;
    }
    // "@home" stops at i == 1 and is plain text. "@12:OK" finds the colon at index 3 and gives id
    // 12 with a length of 4.
    if (i == 1 || i >= s.size() || s[i] != ':') return std::nullopt;
    return std::make_pair(id >= 1 && id <= 65535 ? static_cast<int>(id) : -1, i + 1);
}

// Splits a line into words; quoted words lose their quotes and have their escapes resolved.
bool tokenize(std::string_view line, std::vector<Word>& out) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Word word;
        if (line[i] == '"') {
            ++i;
            // The prefix is looked for in the raw text, before escapes are resolved. That is what
            // keeps "\@12:x" literal: its first character here is still the backslash.
            if (auto prefix = stringIdPrefix(line.substr(i))) {
                word.stringId = prefix->first;
                i += prefix->second;
            }
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Apart from \t and \n, an escaped character stands for itself, which covers \"
                // and \\. Taking both characters at once keeps an escaped quote from closing the
                // word. A backslash at the very end of the line is kept as text, and the line then
                // fails as unclosed.
                if (c == '\\' && i < line.size()) {
                    char n = line[i++];
                    word.text += n == 't' ? '\t' : n == 'n' ? '\n' : n;
                } else {
                    word.text += c;
                }
            }
            if (!closed) return false;
            word.quoted = true;
        } else {
            // An unquoted word runs to the next white space, so a quote inside it is an ordinary
            // character: a"b c" gives the two words a"b and c".
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                word.text += line[i++];
        }
        out.push_back(std::move(word));
    }
    return true;
}

std::optional<int> toInt(const std::string& s) {
    try {
        size_t used = 0;
        // Base 0 accepts decimal, 0x hex and octal with a leading zero, so "0x10" is 16 and "010"
        // is 8. Comparing the used length rejects "12px", and the exceptions for empty or too
        // large input end as no value.
        int v = std::stoi(s, &used, 0);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Combines the parts between the bars with OR, so their order doesn't matter and repeats do no
// harm. "0x80|0x01" gives 0x81. One bad part rejects the whole word.
std::optional<uint32_t> parseStyle(std::string_view text) {
    uint32_t style = 0;
    size_t start = 0;
    // The <= matters for a bar at the end: "WS_GROUP|" leaves start at 9, equal to the size, and
    // the extra pass finds an empty part and fails. Empty text fails the same way.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string part(text.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
            part.pop_back();
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front())))
            part.erase(0, 1);
        if (part.empty()) return std::nullopt;
        // A leading digit decides between number and name, so a style name can't begin with one.
        if (std::isdigit(static_cast<unsigned char>(part[0]))) {
            try {
                size_t used = 0;
                unsigned long v = std::stoul(part, &used, 0);
                if (used != part.size()) return std::nullopt;
                style |= static_cast<uint32_t>(v);
            } catch (...) {
                return std::nullopt;
            }
        } else {
            auto it = styleNames().find(core::asciiUpper(part));
            if (it == styleNames().end()) return std::nullopt;
            style |= it->second;
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return style;
}

// Gives the first match in line order. Several items may share id -1, so a search for -1 finds
// just the first of them.
const TemplateItem* DialogTemplate::item(int id) const {
    for (const auto& i : items)
        if (i.id == id) return &i;
    return nullptr;
}

// Clearing the ids makes the texts literal, so a second call changes nothing. A resolved template
// therefore keeps its language; to follow a later language change, start from an unresolved copy.
void DialogTemplate::resolveTexts() {
    if (captionId) caption = core::resString(captionId, caption);
    captionId = 0;
    for (TemplateItem& i : items) {
        if (i.textId) i.text = core::resString(i.textId, i.text);
        i.textId = 0;
    }
}

std::optional<DialogTemplate> DialogTemplate::parse(std::string_view text, std::string* error) {
    DialogTemplate t;
    bool haveDialog = false;
    int lineNo = 0;
    // Every fault leaves through here, so messages share one form and carry the current line
    // number. A null error pointer just drops the message.
    auto fail = [&](const std::string& why) -> std::optional<DialogTemplate> {
        if (error) *error = "dialog template line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    for (std::string_view line : core::splitLines(text)) {
        ++lineNo;
        size_t first = line.find_first_not_of(" \t");
        // Comment lines are skipped before tokenizing, so an unpaired quote in a comment is no
        // fault.
        if (first == std::string_view::npos || line[first] == '#' || line[first] == ';') continue;
        std::vector<Word> words;
        if (!tokenize(line, words)) return fail("unclosed quote");
        // A line of other white space alone (a vertical tab, a form feed, a stray CR).
        if (words.empty()) continue;
        std::vector<std::string> w;
        std::vector<bool> q;
        for (const Word& word : words) {
            w.push_back(word.text);
            q.push_back(word.quoted);
            if (word.stringId < 0) return fail("a string id must be a number from 1 to 65535");
        }
        std::string key = core::asciiUpper(w[0]);
        // Only the caption and the control texts may name a string id.
        auto idAt = [&](size_t i) { return i < words.size() ? words[i].stringId : 0; };
        // Checked for all words before the statements are read, so an id in a wrong place is
        // reported instead of being silently lost. A font face written as "@5:Arial" fails here,
        // for example.
        for (size_t i = 0; i < words.size(); ++i) {
            bool textSlot = (i == 1 && key == "CAPTION") || (i == 8 && key == "CONTROL");
            if (words[i].stringId && !textSlot)
                return fail("only a caption or a control text can name a string id");
        }
        if (key == "DIALOG") {
            if (haveDialog) return fail("a second DIALOG line");
            if (w.size() != 6) return fail("DIALOG needs a name, x, y, width and height");
            t.name = w[1];
            auto x = toInt(w[2]), y = toInt(w[3]), cx = toInt(w[4]), cy = toInt(w[5]);
            if (!x || !y || !cx || !cy) return fail("DIALOG position or size is not a number");
            t.x = *x, t.y = *y, t.cx = *cx, t.cy = *cy;
            haveDialog = true;
            continue;
        }
        // DIALOG is handled above this check and ends with continue, so the statements below can
        // count on the name and size being set.
        if (!haveDialog) return fail("the template must begin with a DIALOG line");
        if (key == "CAPTION") {
            if (w.size() != 2 || !q[1]) return fail("CAPTION needs one quoted text");
            t.caption = w[1];
            t.captionId = idAt(1);
        } else if (key == "STYLE") {
            if (w.size() != 2) return fail("STYLE needs one style word");
            auto s = parseStyle(w[1]);
            if (!s) return fail("unknown style \"" + w[1] + "\"");
            t.style = *s;
        } else if (key == "FONT") {
            if (w.size() != 3 || !q[2]) return fail("FONT needs a size and a quoted face");
            auto pt = toInt(w[1]);
            if (!pt || *pt <= 0) return fail("FONT size is not a number");
            t.fontPoints = *pt;
            t.fontFace = w[2];
        } else if (key == "CONTROL") {
            // The counts include the keyword. In CONTROL 101 PUSHBUTTON 10 12 50 14 WS_TABSTOP
            // "OK" SAVE, the style is w[7], the text w[8] and the optional name w[9], ten words in
            // all. An empty text must still be written as "".
            if (w.size() < 9 || w.size() > 10 || !q[8])
                return fail("CONTROL needs id, class, x, y, width, height, style, \"text\" [name]");
            TemplateItem item;
            auto id = toInt(w[1]);
            auto x = toInt(w[3]), y = toInt(w[4]), cx = toInt(w[5]), cy = toInt(w[6]);
            if (!id) return fail("control id is not a number");
            if (!x || !y || !cx || !cy) return fail("control position or size is not a number");
            auto s = parseStyle(w[7]);
            if (!s) return fail("unknown style \"" + w[7] + "\"");
            item.id = *id;
            item.className = w[2];
            item.x = *x, item.y = *y, item.cx = *cx, item.cy = *cy;
            item.style = *s;
            item.text = w[8];
            item.textId = idAt(8);
            if (w.size() == 10) item.name = w[9];
            // Looked up before the item is added, so it can't match itself. Only -1 may repeat, as
            // code has no need to address those controls.
            if (item.id != -1 && t.item(item.id))
                return fail("control id " + w[1] + " is used twice");
            t.items.push_back(std::move(item));
        } else {
            return fail("unknown statement \"" + w[0] + "\"");
        }
    }
    if (!haveDialog) {
        lineNo = 0;
        return fail("no DIALOG line");
    }
    return t;
}

std::optional<DialogTemplate> DialogTemplate::loadFile(const std::string& path,
                                                       std::string* error) {
    std::string text;
    if (!os::readWholeFile(path, text, os::kTextFileMax)) {
        if (error) *error = "cannot open dialog template " + path;
        return std::nullopt;
    }
    // The parser's message is collected separately so that the path can go in front of it, also
    // when the caller passes no error string.
    std::string inner;
    auto t = parse(text, &inner);
    if (!t && error) *error = path + ": " + inner;
    return t;
}

TemplateRegistry& TemplateRegistry::instance() {
    static TemplateRegistry r;
    return r;
}

bool TemplateRegistry::add(std::string_view text, std::string* error) {
    auto t = DialogTemplate::parse(text, error);
    if (!t) return false;
    core::Symbol n = t->name;
    // Assigning replaces an earlier template of the same name in place. A pointer from find() then
    // shows the new layout, but item pointers taken from the old one are no longer valid.
    templates_[n] = std::move(*t);
    return true;
}

// A file that fails to load is skipped and the rest still go in. With several failures, error
// holds the message of the last one, so it can be set even when the count is above 0. The count is
// of files loaded: two files with the same template name count twice, though the later one
// replaces the earlier.
int TemplateRegistry::addFolder(const std::string& folder, std::string* error) {
    if (!os::directoryExists(folder)) {
        if (error) *error = "cannot read folder " + folder;
        return 0;
    }
    int n = 0;
    for (const std::string& file : os::listFolder(folder, "*.DLG")) {
        auto t = DialogTemplate::loadFile(os::withTrailingSeparator(folder) + file, error);
        if (!t) continue;
        core::Symbol name = t->name;
        templates_[name] = std::move(*t);
        ++n;
    }
    return n;
}

// The pointer belongs to the registry and stays valid while the name is registered, since adding
// other entries to a std::map doesn't move this one. remove() ends its life.
const DialogTemplate* TemplateRegistry::find(const core::Symbol& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

void TemplateRegistry::remove(const core::Symbol& name) {
    templates_.erase(name);
}

// The product is formed in 64 bits, so it can't overflow before the division. Half the divisor is
// added away from zero: 7 * 6 / 4 is (42 + 2) / 4 = 11, and -7 * 6 / 4 is (-42 - 2) / 4 = -11. A
// zero divisor gives -1, which is also a possible ordinary result.
int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long half = (c > 0 ? c : -c) / 2;
    long long r = p >= 0 ? (p + half) / c : (p - half) / c;
    return static_cast<int>(r);
}

BaseUnits baseUnitsOf(const QFont& font) {
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width of the 52 letters; adding 1 before halving
    // rounds the average up. A width of 338 gives 13, then 14 / 2 = 7, where the plain average is
    // 6.5.
    return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

BaseUnits baseUnitsOf(const std::string& face, int points) {
    // Goes through Font, so the units are measured on the same QFont that Font makes for this face
    // and size.
    return baseUnitsOf(Font(face, points).qfont());
}

}  // namespace kb::gui
