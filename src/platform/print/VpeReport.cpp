/*
 * Reads a text template into two lists of drawing instructions, header and position, and runs them
 * against a document with the program's variables filled in. Parsing checks the numbers written in
 * the template; coordinates with variables are worked out each time a band runs. A caller sets the
 * variables, above all AKTPOS, the vertical position a band's height is counted from, then
 * measures a position with renderPosition and draws it with executePosition. Both go through
 * runBand, so measuring and drawing follow the same steps. A template that cannot be read or
 * parsed sets error_, which turns the band calls into no-ops.
 */
#include "platform/print/VpeReport.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/StringFunctions.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/print/VpeMarkup.h"

namespace kb::print {

namespace {

// Splits a template line into words; a double-quoted word may hold blanks ("" is a quote).
bool splitLine(const std::string& line, std::vector<std::string>& words,
               std::vector<bool>& quoted) {
    // The two lists grow together: quoted[k] tells whether words[k] stood in quotes, which the
    // parser needs for comments and for texts. The result is false only for a quote left open.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            std::string w;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // Two quotes in a row are taken as one character of the word, so the scan goes
                    // on; \"a \"\"b\"\" c\" gives the single word a \"b\" c.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        w += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                w += line[i++];
            }
            if (!closed) return false;
            words.push_back(w);
            quoted.push_back(true);
        } else {
            // A quote inside a bare word has no special meaning: a\"b c gives the words a\"b and
            // c.
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            words.push_back(line.substr(i, j - i));
            quoted.push_back(false);
            i = j;
        }
    }
    return true;
}

bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    // The whole word must be a number that fits a long, so 12x fails and an overflow is caught
    // through errno. The out value may have been written even when the result is false.
    return end && *end == 0 && errno == 0;
}

// A number of a coordinate term: the whole term read as a number, else false (a variable).
bool termNumber(const std::string& term, double& v) {
    char* end = nullptr;
    v = std::strtod(term.c_str(), &end);
    return end && end != term.c_str() && *end == 0;
}

// The terms of a coordinate: the parts between "+" and "-".
template <class F>
void forEachTerm(const std::string& expr, F&& f) {
    // AKTPOS+10-5 gives AKTPOS and 10 with sign 1, then 5 with sign -1. A leading sign produces no
    // empty term but sets the sign of what follows, so -5 is one negative term; of several signs
    // in a row the last one counts.
    size_t i = 0;
    int sign = 1;
    while (i < expr.size()) {
        size_t j = i;
        while (j < expr.size() && expr[j] != '+' && expr[j] != '-') ++j;
        if (j > i) f(expr.substr(i, j - i), sign);
        if (j < expr.size()) sign = expr[j] == '-' ? -1 : 1;
        i = j + 1;
    }
}

bool inRange(double v, double limit) {
    return v >= -limit && v <= limit;  // false for NaN too
}

}  // namespace

// Everything is collected in a local template and moved to out at the very end, so a failed parse
// leaves out unchanged and only sets error.
bool parseTemplate(const std::string& text, VpeTemplate& out, std::string& error) {
    VpeTemplate t;
    // Points at the list of the open band inside t, and is null between bands. It decides whether
    // a line is read as a setting or as an instruction.
    std::vector<VpeTemplateItem>* band = nullptr;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    for (std::string_view lineView : core::splitLines(text)) {
        const std::string line(lineView);
        // Counted before blank and comment lines are skipped, so the number in a fault matches the
        // line in the template's text.
        ++lineNo;
        std::vector<std::string> w;
        std::vector<bool> q;
        if (!splitLine(line, w, q)) return fail("unclosed quote");
        // Only an unquoted # or ; starts a comment. An empty first word can only come from quotes,
        // so the test of q[0] also keeps w[0][0] from being read on it.
        if (w.empty() || (!q[0] && (w[0][0] == '#' || w[0][0] == ';'))) continue;
        const std::string key = core::asciiUpper(w[0]);
        auto number = [&](size_t i, long& v) { return i < w.size() && toLong(w[i], v); };
        // A number of the template within [low, high]; a fault names the instruction.
        auto bounded = [&](size_t i, long& v, long low, long high) {
            return number(i, v) && v >= low && v <= high;
        };
        if (key == "BAND") {
            // Bands do not nest. The same band may be opened again after its END, and its new
            // instructions are then added behind the earlier ones.
            if (band) return fail("BAND inside a band");
            std::string name = w.size() > 1 ? core::asciiUpper(w[1]) : "";
            if (name == "HEADER")
                band = &t.header;
            else if (name == "POSITION")
                band = &t.position;
            else
                return fail("unknown band " + name);
        } else if (key == "END") {
            if (!band) return fail("END without BAND");
            band = nullptr;
        } else if (!band) {
            long v = 0;
            const bool position = key == "POSSTART" || key == "POSHEIGHT" || key == "ANZPOS";
            // A setting with too few words, or MARGINS without exactly four values, matches no
            // branch and is reported as an unknown setting. An ORIENTATION other than LANDSCAPE
            // counts as not landscape.
            if (key == "PAGEFORMAT" && w.size() == 2)
                t.pageFormat = w[1];
            else if (key == "ORIENTATION" && w.size() == 2)
                t.landscape = core::asciiUpper(w[1]) == "LANDSCAPE";
            else if (position && number(1, v)) {
                const long high = key == "ANZPOS" ? kMaxTemplateRows : kMaxTemplateCoordinate;
                if (v < 0 || v > high)
                    return fail(w[0] + " must be from 0 to " + std::to_string(high));
                (key == "POSSTART" ? t.posStart : key == "POSHEIGHT" ? t.posHeight : t.anzPos) = v;
            } else if (key == "MARGINS" && w.size() == 5) {
                for (int i = 0; i < 4; ++i)
                    if (!bounded(size_t(i + 1), t.margins[i], 0, kMaxTemplateCoordinate))
                        return fail("MARGINS needs four numbers from 0 to " +
                                    std::to_string(kMaxTemplateCoordinate));
                t.hasMargins = true;
            } else
                return fail("unknown setting " + w[0]);
        } else {
            VpeTemplateItem item{VpeTemplateItem::Kind::Text, {}, {}, 0, {}, {}};
            if (key == "WHEN") {
                if (w.size() < 4) return fail("WHEN needs a variable, a value and an instruction");
                item.whenVar = core::asciiUpper(w[1]);
                item.whenValue = w[2];
                // With the condition's three words removed, the rest reads like an unconditional
                // line and the indexes below hold for both. The quote flags must be cut in step,
                // or q[5] would describe the wrong word.
                w.erase(w.begin(), w.begin() + 3);
                q.erase(q.begin(), q.begin() + 3);
            }
            const std::string instr = core::asciiUpper(w[0]);
            // Instructions take either four coordinates or none; those with none carry a number in
            // item.value.
            size_t ncoords = 4;
            bool needText = false;
            if (instr == "TEXT")
                item.kind = VpeTemplateItem::Kind::Text, needText = true;
            else if (instr == "TEXTBOX")
                item.kind = VpeTemplateItem::Kind::TextBox, needText = true;
            else if (instr == "FITTEXT")
                item.kind = VpeTemplateItem::Kind::FitText, needText = true;
            else if (instr == "LINE")
                item.kind = VpeTemplateItem::Kind::Line;
            else if (instr == "BOX")
                item.kind = VpeTemplateItem::Kind::Box;
            else if (instr == "PICTURE")
                item.kind = VpeTemplateItem::Kind::Picture, needText = true;
            else if (instr == "PEN")
                item.kind = VpeTemplateItem::Kind::Pen, ncoords = 0;
            else if (instr == "BKGMODE")
                item.kind = VpeTemplateItem::Kind::BkgMode, ncoords = 0;
            else if (instr == "BKGCOLOR")
                item.kind = VpeTemplateItem::Kind::BkgColor, ncoords = 0;
            else
                return fail("unknown instruction " + w[0]);
            if (ncoords == 0) {
                long v = 0;
                if (item.kind == VpeTemplateItem::Kind::BkgColor) {
                    long r, g, b;
                    if (!bounded(1, r, 0, 255) || !bounded(2, g, 0, 255) ||
                        !bounded(3, b, 0, 255) || w.size() != 4)
                        return fail("BKGCOLOR needs red, green and blue from 0 to 255");
                    // Red sits in the lowest byte, then green, then blue: 255 128 0 becomes 255 +
                    // 128 * 256 = 33023.
                    item.value = r | g << 8 | b << 16;
                } else {
                    const long high = item.kind == VpeTemplateItem::Kind::Pen ? kMaxTemplatePen : 1;
                    if (!bounded(1, v, 0, high) || w.size() != 2)
                        return fail(w[0] + " needs a number from 0 to " + std::to_string(high));
                    item.value = v;
                }
            } else {
                if (w.size() != ncoords + 1 + (needText ? 1 : 0))
                    return fail(w[0] + " needs four coordinates" + (needText ? " and a text" : ""));
                item.coords.assign(w.begin() + 1, w.begin() + 5);
                // Only numbers written in the template can be checked here. Variables have no
                // value yet, so eval limits them when the band runs.
                for (const std::string& c : item.coords) {
                    bool sane = true;
                    forEachTerm(c, [&](const std::string& term, int) {
                        double v = 0;
                        if (termNumber(term, v) && !inRange(v, kMaxTemplateCoordinate))
                            sane = false;
                    });
                    if (!sane)
                        return fail("a number in the coordinate " + c + " is outside -" +
                                    std::to_string(kMaxTemplateCoordinate) + " to " +
                                    std::to_string(kMaxTemplateCoordinate));
                }
                if (needText) {
                    // The text follows the instruction word and four coordinates, hence index 5. A
                    // bare word is refused even when it holds no blanks.
                    if (!q[5]) return fail("the text must be in double quotes");
                    item.text = w[5];
                }
            }
            band->push_back(std::move(item));
        }
    }
    if (band) return fail("band not closed with END");
    out = std::move(t);
    return true;
}

// Members are initialised in the order they are declared, so doc_ has to be declared ahead of
// title_: it copies the title before title_ moves it away.
VpeReport::VpeReport(const std::string& templatePath, std::string title)
    : doc_(std::make_shared<VpeDoc>(title)), title_(std::move(title)) {
    std::string found = os::findFileCaseInsensitive("", templatePath);
    std::string text;
    if (found.empty() || !os::readWholeFile(found, text, os::kTextFileMax)) {
        // The constructor reports failure only through error_ and errorText_; doc_ exists all the
        // same, as an empty document.
        error_ = true;
        errorText_ = "cannot read the report template " + templatePath;
        return;
    }
    std::string why;
    if (!parseTemplate(text, tpl_, why)) {
        error_ = true;
        errorText_ = "report template " + found + ", " + why;
        return;
    }
    if (tpl_.landscape) doc_->setLandscape();
    doc_->setPageFormat(tpl_.pageFormat);
    if (tpl_.hasMargins)
        doc_->vpeSetDefOutRectSp(tpl_.margins[0], tpl_.margins[1], tpl_.margins[2],
                                 tpl_.margins[3]);
}

VpeReport::~VpeReport() = default;

void VpeReport::setVariable(const core::Symbol& name, core::Value value, std::string picture) {
    // Replaces value and picture together, so a picture given earlier does not outlive a new call
    // for the same name.
    vars_[name.name()] = Var{std::move(value), std::move(picture)};
}

std::string VpeReport::variableText(const core::Symbol& name) const {
    auto it = vars_.find(name.name());
    if (it == vars_.end()) return {};
    const core::Value& v = it->second.value;
    const std::string& pic = it->second.picture;
    if (v.isNil()) return {};
    if (v.isString()) return v.asString();
    if (v.isNumber()) {
        double n = v.asNumber();
        // Only a picture made of nines and points is applied. 999.99 means six characters with two
        // decimals: 12.5 is padded in front to \" 12.50\", while 1234.5 needs seven and becomes
        // six asterisks.
        if (!pic.empty() && pic.find_first_not_of("9.") == std::string::npos) {
            size_t dot = pic.find('.');
            int dec = dot == std::string::npos ? 0 : int(pic.size() - dot - 1);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%*.*f", int(pic.size()), dec, n);
            std::string s = buf;
            if (s.size() > pic.size()) s = std::string(pic.size(), '*');  // does not fit
            return s;
        }
        char buf[64];
        // Whole numbers below 1e15 are written out in full, as %g would turn 1000000 into 1e+06.
        // Others get its six significant digits.
        if (n == std::floor(n) && std::fabs(n) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", n);
        else
            std::snprintf(buf, sizeof buf, "%g", n);
        return buf;
    }
    std::string s = v.toText();
    return s;
}

double VpeReport::variableNumber(const core::Symbol& name) const {
    auto it = vars_.find(name.name());
    if (it == vars_.end()) return 0;
    const core::Value& v = it->second.value;
    if (v.isNumber()) return v.asNumber();
    // Text counts by the number it begins with, so \"12 mm\" is 12 and text without one is 0, like
    // an unknown variable.
    if (v.isString()) return std::strtod(v.asString().c_str(), nullptr);
    return 0;
}

// FREE and LASTBOTTOM are recognised only when they are the whole expression, and come back as
// marker values the caller has to tell from real coordinates. Anything else is a sum: with AKTPOS
// at 500, AKTPOS+10-2.5 is 507.5 and rounds to 508.
long VpeReport::eval(const std::string& expr, bool& free) const {
    free = false;
    const std::string u = core::asciiUpper(expr);
    if (u == "FREE") {
        free = true;
        return COORDFREE;
    }
    if (u == "LASTBOTTOM") return COORDLASTBOTTOM;
    double sum = 0;
    forEachTerm(u, [&](const std::string& term, int sign) {
        double v = 0;
        if (!termNumber(term, v)) v = variableNumber(core::Symbol(term));
        // A variable the program set from outside data (a logo's width) counts within the
        // bound as well, so the sum stays a sane coordinate.
        if (!inRange(v, kMaxTemplateCoordinate))
            v = std::isnan(v) ? 0 : v < 0 ? -kMaxTemplateCoordinate : kMaxTemplateCoordinate;
        sum += sign * v;
    });
    return std::lround(sum);
}

std::string VpeReport::fill(const std::string& text) const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t j = text.find('}', i);
            if (j != std::string::npos) {
                out += variableText(core::Symbol(text.substr(i + 1, j - i - 1)));
                // Goes on behind the closing brace, so braces inside an inserted value are not
                // replaced in turn. An opening brace with no closing one is copied as it stands.
                i = j;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Finds the largest size, at or below the template's, that keeps the text on one line between x1
// and x2. The trials overwrite the document's render height, so the caller must render the result
// again before reading it.
std::string VpeReport::fitted(const std::string& prefix, const std::string& body, long x1, long y1,
                              long x2) const {
    VpeDoc& d = *doc_;
    // Measured with an open bottom: the text is on one line when it is no higher than one
    // letter at the same size.
    const auto oneLine = [&](const std::string& markup) {
        d.renderSp(x1, y1, x2, COORDFREE, markup + "X");
        const long line = d.nRenderHeight();
        d.renderSp(x1, y1, x2, COORDFREE, markup + body);
        return d.nRenderHeight() <= line;
    };
    if (oneLine(prefix)) return prefix + body;
    // Each smaller size in half points, until the text stays on its line; a later S of the
    // mark-up replaces the template's. The sizes are written with a point whatever the locale.
    const double start = parseMarkup(prefix).style.pointSize;
    std::string smaller = prefix;
    // From 12 points the first trial is 23 halves, written as S 11.5, then 22 as S 11. If even the
    // smallest size wraps, the text is returned at that size.
    for (int halves = int(std::lround(start * 2)) - 1; halves >= int(kMinFitPointSize * 2);
         --halves) {
        smaller = prefix;
        // The prefix has to end with its closing bracket, as the size is inserted just in front of
        // that last character.
        smaller.insert(smaller.size() - 1,
                       " S " + std::to_string(halves / 2) + (halves % 2 ? ".5" : ""));
        if (oneLine(smaller)) break;
    }
    return smaller + body;
}

// Runs the instructions in template order and returns how far the lowest one reaches below AKTPOS.
// Without draw, texts and pictures are only rendered for their height, but pen and background
// settings are still passed to the document, since they apply to what follows.
long VpeReport::runBand(const std::vector<VpeTemplateItem>& band, bool draw) {
    const double base = variableNumber("AKTPOS");
    // Starting at base keeps the result from going negative: with AKTPOS at 500, a lowest edge at
    // 560 gives 60, and a band that stays above 500 gives 0.
    double bottom = base;
    VpeDoc& d = *doc_;
    for (const VpeTemplateItem& it : band) {
        using K = VpeTemplateItem::Kind;
        // The condition compares the variable's printed text, so a picture affects it, and letter
        // case does not. An unknown variable compares as empty text.
        if (!it.whenVar.empty() && core::asciiUpper(variableText(core::Symbol(it.whenVar))) !=
                                       core::asciiUpper(it.whenValue))
            continue;
        if (it.kind == K::Pen) {
            d.vpePenSize(int(it.value));
            continue;
        }
        if (it.kind == K::BkgMode) {
            d.vpeSetBkgMode(int(it.value));
            continue;
        }
        if (it.kind == K::BkgColor) {
            d.vpeSetBkgColor(unsigned(it.value));
            continue;
        }
        bool f1, f2, f3, f4;
        long x1 = eval(it.coords[0], f1), y1 = eval(it.coords[1], f2);
        long x2 = eval(it.coords[2], f3), y2 = eval(it.coords[3], f4);
        // The top edge must be a real number here, because the heights below are added to it; the
        // marker would spoil the sum.
        if (y1 == COORDLASTBOTTOM) y1 = d.lastBottom();
        switch (it.kind) {
            case K::Text:
            case K::TextBox:
            case K::FitText: {
                // The prefix comes from the template only; variable values are literal text.
                std::string prefix = "[]", body = it.text;
                if (!body.empty() && body[0] == '[') {
                    // Split off before the variables are filled in, so braces inside the brackets
                    // stay as written. A bracket that is not closed is ordinary text.
                    size_t close = body.find(']');
                    if (close != std::string::npos) {
                        prefix = body.substr(0, close + 1);
                        body = body.substr(close + 1);
                    }
                }
                std::string text = it.kind == K::FitText ? fitted(prefix, fill(body), x1, y1, x2)
                                                         : prefix + fill(body);
                // nRenderHeight belongs to the latest rendering, so this call has to come directly
                // before it is read, also after the trials of fitted.
                d.renderSp(x1, y1, x2, y2, text);
                bottom = std::max(bottom, double(y1 + d.nRenderHeight()));
                if (draw) {
                    if (it.kind != K::TextBox)
                        d.writeSp(x1, y1, x2, y2, text);
                    else
                        d.writeBoxSp(x1, y1, x2, y2, text);
                }
                break;
            }
            case K::Line:
                // Either end may be the lower one, as the template can give the points in any
                // order.
                bottom = std::max(bottom, double(std::max(y1, y2)));
                if (draw) d.line(x1, y1, x2, y2);
                break;
            case K::Box:
                bottom = std::max(bottom, double(std::max(y1, y2)));
                if (draw) d.vpeBox(x1, y1, x2, y2);
                break;
            case K::Picture: {
                std::string file = fill(it.text);
                // An empty file name, like a picture that cannot be rendered, is passed over
                // without an error and adds no height.
                if (file.empty()) break;
                // A free edge is passed on as free, because subtracting from its marker would give
                // a meaningless width or height.
                long w = isFreeCoord(x2) ? COORDFREE : x2 - x1;
                long h = isFreeCoord(y2) ? COORDFREE : y2 - y1;
                if (!d.renderPicture(w, h, file)) break;
                bottom = std::max(bottom, double(y1 + d.nRenderHeight()));
                if (draw) d.picture(x1, y1, x2, y2, file, 0);
                break;
            }
            default:
                break;
        }
    }
    return std::lround(bottom - base);
}

void VpeReport::executeHeader() {
    if (!error_) runBand(tpl_.header, true);
}

void VpeReport::renderPosition() {
    // The stored height holds for executePosition only while AKTPOS and the other variables stay
    // the same; after a change, measure again.
    renderHeight_ = error_ ? 0 : runBand(tpl_.position, false);
}

void VpeReport::executePosition() {
    if (!error_) runBand(tpl_.position, true);
}

bool VpeReport::saveToFile(const std::string& path) {
    if (!doc_) return false;
    // A job name already set on the document wins; the report's title only fills an empty one.
    doc_->vpeSetDevJobName(doc_->vpeGetDevJobName().empty() ? title_ : doc_->vpeGetDevJobName());
    return doc_->writeDoc(path);
}

bool VpeReport::print(bool showPreview) {
    if (!doc_) return false;
    return vpeHandOver(doc_, showPreview);
}

void VpeReport::abort() {
    if (doc_) doc_->vpeCloseDoc();
}

void VpeReport::cleanup() {
    // Puts a new document in place instead of emptying the old one, so a preview still holding the
    // old one keeps its pages.
    doc_ = std::make_shared<VpeDoc>(title_);
}

}  // namespace kb::print
