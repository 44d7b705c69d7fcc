#include "platform/print/VpeDoc.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include "platform/print/VpeInfo.h"

#include "platform/gui/Pictures.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace kb::print {

namespace {

QColor rgbColor(unsigned rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A position or extent as a whole number of units, kept within a kilometre either way (and 0
// for no number) so that sums of them never leave the range of a long.
double withinUnits(double v) {
    constexpr double kLimit = 1e7;
    return std::isnan(v) ? 0 : std::clamp(v, -kLimit, kLimit);
}
long roundUnits(double v) {
    return static_cast<long>(std::lround(withinUnits(v)));
}
// A measured extent in whole units that still holds the text: a box of that size must not
// wrap or cut it.
long holdingUnits(double v) {
    return static_cast<long>(std::ceil(withinUnits(v) - 1e-6));
}

bool isWhite(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isCurrencySign(QStringView w) {
    return w == u"€" || w == u"$" || w == u"£";
}

// A place inside a too wide word where it may break: after a hyphen or slash between letters
// ("Macchinari/impianti", "Sicherheits-Koordinator"); never inside a number or a date.
bool hyphenBreakAt(const QString& para, int wordStart, int c) {
    if (c - 2 < wordStart || c >= para.size()) return false;
    const QChar h = para[c - 1];
    return (h == QLatin1Char('-') || h == QLatin1Char('/')) && para[c - 2].isLetter() &&
           para[c].isLetter();
}

// An e-mail or web address breaks only after its "@" or a "."; its hyphens are its own.
bool isAddress(QStringView word) {
    return word.contains(QLatin1Char('@')) || word.startsWith(u"www.", Qt::CaseInsensitive) ||
           word.contains(u"://");
}
bool addressBreakAt(const QString& para, int wordStart, int wordEnd, int c) {
    return c > wordStart && c < wordEnd &&
           (para[c - 1] == QLatin1Char('@') || para[c - 1] == QLatin1Char('.'));
}

// A word with a digit is a number or a code ("4.100", "C30/37", a tax code): it is never split
// inside, only at a hyphen or slash between letters.
bool isNumberOrCode(QStringView word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

// The last place in (from, to] inside the word [w, k) before which the hyphenation patterns
// allow a break, looked up in each run of letters; 0 when there is none.
int patternBreak(const LanguageHyphenation& language, const QString& para, int w, int k, int from,
                 int to) {
    const Hyphenator* hyph = language.get();
    if (!hyph) return 0;
    int best = 0;
    for (int r = w; r < k;) {
        if (!para[r].isLetter()) {
            ++r;
            continue;
        }
        int e = r;
        while (e < k && para[e].isLetter()) ++e;
        if (r < to)
            for (const int b : hyph->breaks(QStringView(para).mid(r, e - r)))
                if (r + b > from && r + b <= to) best = std::max(best, r + b);
        r = e;
    }
    return best;
}

// The least number of letters a split leaves for the next line, so that a word does not end
// in a lone letter there.
constexpr int kSplitTail = 3;

// Breaks one paragraph (no line ends inside) into lines no wider than wrap: at blanks where
// possible, keeping a number with its unit while they fit a line; a word that alone is wider
// than the line as breakWord says, always at least one character a line. Blanks at a break
// belong to no line.
void wrapParagraph(const TextMetrics& m, const TextStyle& st, const LanguageHyphenation& hyph,
                   const QString& para, double wrap, std::vector<VpeTextLine>& out) {
    std::vector<double> adv;
    m.advances(st, para, adv);
    const int n = int(para.size());
    std::vector<double> prefix(size_t(n) + 1, 0.0);
    for (int i = 0; i < n; ++i) prefix[size_t(i) + 1] = prefix[size_t(i)] + adv[size_t(i)];
    auto span = [&](int a, int b) { return prefix[size_t(b)] - prefix[size_t(a)]; };
    auto trimmedEnd = [&](int a, int b) {
        while (b > a && isWhite(para[b - 1])) --b;
        return b;
    };
    auto wordEnd = [&](int j) {
        while (j < n && !isWhite(para[j])) ++j;
        return j;
    };
    // The end of the group of words from [j, k) that the wrap keeps together.
    auto groupEnd = [&](int j, int k) {
        for (;;) {
            int j2 = k;
            while (j2 < n && isWhite(para[j2])) ++j2;
            const int k2 = wordEnd(j2);
            if (k2 == j2 ||
                !keptTogether(QStringView(para).mid(j, k - j), QStringView(para).mid(j2, k2 - j2)))
                return k;
            j = j2;
            k = k2;
        }
    };
    if (wrap < 0) {
        out.push_back({para, span(0, n)});
        return;
    }
    const double limit = wrap + 1e-6;
    const double hyphenWidth = m.width(st, QStringLiteral("-"));
    int pos = 0;
    // Where the line's first word [j, k), wider than the line, ends on it: an address after its
    // last "@" or "." that fits (else its first); any other word after its last hyphen or slash
    // between letters that fits; else a number or code whole, and a word where the line is
    // full less the hyphen it gets, leaving at least kSplitTail characters for the next line
    // and one on this.
    auto breakWord = [&](int j, int k, VpeLineEnd& kind) {
        int c = j;
        while (c < k && span(pos, c + 1) <= limit) ++c;
        // The whole word, also when an earlier line took its start.
        int w = j;
        while (w > 0 && !isWhite(para[w - 1])) --w;
        const QStringView word = QStringView(para).mid(w, k - w);
        if (isAddress(word)) {
            int a = c;
            while (a > j && !addressBreakAt(para, j, k, a)) --a;
            // Without an "@" or "." that fits, before a hyphen that does: the hyphen opens the
            // next line, so it is not taken for the mark of a break.
            if (a == j) {
                int h = std::min(c, k - 1);
                while (h > j && para[h] != QLatin1Char('-')) --h;
                if (h > j) {
                    kind = VpeLineEnd::Hyphen;
                    return h;
                }
            }
            if (a == j) {
                a = c + 1;
                while (a < k && !addressBreakAt(para, j, k, a)) ++a;
            }
            kind = a < k ? VpeLineEnd::Hyphen : VpeLineEnd::Blank;
            return a;
        }
        for (int h = c; h > j; --h)
            if (hyphenBreakAt(para, j, h)) {
                kind = VpeLineEnd::Hyphen;
                return h;
            }
        if (isNumberOrCode(word)) {
            kind = VpeLineEnd::Blank;
            return k;
        }
        kind = VpeLineEnd::Split;
        while (c > j + 1 && span(pos, c) + hyphenWidth > limit) --c;
        // Where the language's patterns allow it, at the last syllable or compound boundary
        // that fits with its hyphen.
        if (const int at = patternBreak(hyph, para, w, k, j, c); at > 0) return at;
        int letters = k;  // the word's end without the punctuation after it
        while (letters > j + 1 && !para[letters - 1].isLetterOrNumber()) --letters;
        if (letters - c < kSplitTail) c = std::max(j + 1, letters - kSplitTail);
        return std::max(c, j + 1);
    };
    do {
        int end = pos;  // the line is para[pos, end)
        int i = pos;
        VpeLineEnd kind = VpeLineEnd::Blank;
        bool hyphenated = false;  // a split word gets a hyphen at the line's end
        while (i < n) {
            int j = i;
            while (j < n && isWhite(para[j])) ++j;
            const int k = wordEnd(j);
            if (k == j) {  // only blanks are left
                end = n;
                i = n;
                break;
            }
            const int g = groupEnd(j, k);
            if (span(pos, g) <= limit) {
                end = g;
                i = g;
                continue;
            }
            if (end == pos) {
                if (span(pos, k) <= limit) {
                    // A group wider than the line parts at its blanks after all.
                    end = k;
                    i = k;
                } else {
                    end = i = breakWord(j, k, kind);
                    hyphenated = kind == VpeLineEnd::Split && span(pos, end) + hyphenWidth <= limit;
                }
            }
            break;
        }
        int lineEnd = i < n ? trimmedEnd(pos, end) : end;
        while (i < n && isWhite(para[i])) ++i;
        if (hyphenated && i < n)
            out.push_back({para.mid(pos, lineEnd - pos) + QLatin1Char('-'),
                           span(pos, lineEnd) + hyphenWidth, kind});
        else
            out.push_back({para.mid(pos, lineEnd - pos), span(pos, lineEnd),
                           i < n ? kind : VpeLineEnd::Paragraph});
        pos = i;
    } while (pos < n);
}

long nextHandle() {
    static std::atomic<long> last{0};
    return ++last;
}

}  // namespace

bool keptTogether(QStringView before, QStringView after) {
    if (before.isEmpty() || after.isEmpty()) return false;
    // Short pieces a reader takes as one: "Nr. 12", "n. 3", "Art. 26", and "& Co. KG".
    static const QStringView numberNames[] = {u"Nr.", u"n.", u"N.", u"Art.", u"Abs.", u"Prot."};
    for (const QStringView name : numberNames)
        if (before == name) return after.front().isDigit();
    if (before == u"&") return after == u"Co." || after == u"C.";
    if (before == u"Co." || before == u"C.") {
        QStringView form = after;
        while (!form.isEmpty() && QStringView(u".,;:").contains(form.back())) form.chop(1);
        return form == u"KG" || form == u"OHG" || form == u"KGaA";
    }
    if (isCurrencySign(before)) return after.front().isDigit();
    if (!before.back().isDigit() || after.front().isDigit()) return false;
    // A unit is short: "t", "km/h", "m²", "€", "dB(A)", "kg." at the end of a sentence.
    QStringView unit = after;
    while (!unit.isEmpty() && QStringView(u".,;:!?").contains(unit.back())) unit.chop(1);
    return !unit.isEmpty() && unit.size() <= 5;
}

VpeDoc::VpeDoc(std::string title)
    : handle_(nextHandle()), metrics_(defaultMetrics()), jobName_(std::move(title)) {
    pages_.push_back(defaults_);
    touched_.push_back(false);
    setLanguage(defaultPrintLanguage());
}

void VpeDoc::setLanguage(std::string language) {
    hyphenation_ = LanguageHyphenation(std::move(language));
}

VpeDoc::~VpeDoc() = default;

void VpeDoc::setMetrics(std::shared_ptr<const TextMetrics> metrics) {
    metrics_ = metrics ? std::move(metrics) : defaultMetrics();
}

VpeTextLayout VpeDoc::layoutText(std::string_view markupText, double wrapWidth) const {
    MarkupText mt = parseMarkup(markupText);
    VpeTextLayout r;
    r.style = mt.style;
    r.lineHeight = metrics_->lineHeight(mt.style);
    r.ascent = metrics_->ascent(mt.style);
    QString text = QString::fromUtf8(mt.text.data(), static_cast<qsizetype>(mt.text.size()));
    // CR LF, LF and a lone CR end a line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paras = text.split(QLatin1Char('\n'));
    for (const QString& p : paras)
        wrapParagraph(*metrics_, mt.style, hyphenation_, p, wrapWidth, r.lines);
    for (const auto& l : r.lines) r.width = std::max(r.width, l.width);
    r.height = r.lineHeight * static_cast<double>(r.lines.size());
    return r;
}

VpeDoc::Placed VpeDoc::place(long x1, long y1, long x2, long y2, std::string_view text) const {
    const double top = static_cast<double>(resolveY(y1));
    const double left = static_cast<double>(x1);
    MarkupText mt = parseMarkup(text);
    int rot = ((mt.style.rotation % 3600) + 3600) % 3600;
    bool sideways = rot == 900 || rot == 2700;
    double wrap;
    if (sideways)
        wrap = isFreeCoord(y2) ? -1 : std::max(0.0, static_cast<double>(y2) - top);
    else
        wrap = isFreeCoord(x2) ? -1 : std::max(0.0, static_cast<double>(x2) - left);
    VpeTextLayout lay = layoutText(text, wrap);
    Placed p;
    double natW = sideways ? lay.height : lay.width;
    double natH = sideways ? lay.width : lay.height;
    p.width = isFreeCoord(x2) ? natW : static_cast<double>(x2) - left;
    p.height = isFreeCoord(y2) ? natH : static_cast<double>(y2) - top;
    p.op.box = QRectF(left, top, std::max(0.0, p.width), std::max(0.0, p.height));
    p.op.style = lay.style;
    p.op.lines = std::move(lay.lines);
    p.op.lineHeight = lay.lineHeight;
    p.op.ascent = lay.ascent;
    p.op.clip = !isFreeCoord(y2) || (sideways && !isFreeCoord(x2));
    return p;
}

void VpeDoc::addOp(VpeOp op) {
    page().ops.push_back(std::move(op));
    touched_[static_cast<size_t>(current_)] = true;
}

long VpeDoc::writeSp(long x1, long y1, long x2, long y2, std::string_view text) {
    Placed p = place(x1, y1, x2, y2, text);
    long bottom = roundUnits(p.op.box.top() + p.height);
    addOp(std::move(p.op));
    lastBottom_ = bottom;
    return bottom;
}

long VpeDoc::writeBoxSp(long x1, long y1, long x2, long y2, std::string_view text) {
    Placed p = place(x1, y1, x2, y2, text);
    long bottom = roundUnits(p.op.box.top() + p.height);
    if (penSize_ > 0 || bkgMode_ == 0)
        addOp(
            VpeBoxOp{p.op.box, penSize_ > 0 ? penWidth() : 0, bkgMode_ == 0, bkgColor_, penColor_});
    addOp(std::move(p.op));
    lastBottom_ = bottom;
    return bottom;
}

void VpeDoc::writeBox(Point from, Point to) {
    vpeBox(from.x, from.y, to.x, to.y);
}

void VpeDoc::renderSp(long x1, long y1, long x2, long y2, std::string_view text) {
    Placed p = place(x1, y1, x2, y2, text);
    renderWidth_ = holdingUnits(p.width);
    renderHeight_ = holdingUnits(p.height);
}

double VpeDoc::penWidth() const {
    return penSize_ <= 0 ? 1.0 : 3.0 * penSize_;
}

void VpeDoc::line(long x1, long y1, long x2, long y2) {
    y1 = resolveY(y1);
    y2 = resolveY(y2);
    addOp(VpeLineOp{double(x1), double(y1), double(x2), double(y2), penWidth(), penColor_});
    lastBottom_ = std::max(y1, y2);
}

void VpeDoc::vpeBox(long x1, long y1, long x2, long y2) {
    y1 = resolveY(y1);
    y2 = resolveY(y2);
    QRectF r = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    if (penSize_ > 0 || bkgMode_ == 0)
        addOp(VpeBoxOp{r, penSize_ > 0 ? penWidth() : 0, bkgMode_ == 0, bkgColor_, penColor_});
    lastBottom_ = roundUnits(r.bottom());
}

QImage VpeDoc::loadImage(const std::string& file) {
    auto it = images_.find(file);
    if (it != images_.end()) return it->second;
    QImage img = gui::readPicture(file);
    images_.emplace(file, img);
    return img;
}

namespace {
// Size of a picture in 0.1 mm for a requested width and height, either of which may be free.
QSizeF pictureSize(const QImage& img, long w, long h) {
    double iw = img.width(), ih = img.height();
    bool fw = isFreeCoord(w) || w == 0, fh = isFreeCoord(h) || h == 0;
    if (fw && fh) {
        double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
        double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
        return {iw / dpmX * 10000.0, ih / dpmY * 10000.0};
    }
    if (fw) return {double(h) * iw / ih, double(h)};
    if (fh) return {double(w), double(w) * ih / iw};
    return {double(w), double(h)};
}
}  // namespace

bool VpeDoc::renderPicture(long width, long height, const std::string& file) {
    QImage img = loadImage(file);
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
        renderWidth_ = renderHeight_ = 0;
        return false;
    }
    QSizeF s = pictureSize(img, width, height);
    renderWidth_ = roundUnits(s.width());
    renderHeight_ = roundUnits(s.height());
    return true;
}

QSize VpeDoc::pictureDimensions(const std::string& file) {
    const QImage img = loadImage(file);
    return img.isNull() ? QSize() : img.size();
}

bool VpeDoc::picture(long x1, long y1, long x2, long y2, const std::string& file, int) {
    QImage img = loadImage(file);
    if (img.isNull() || img.width() == 0 || img.height() == 0) return false;
    y1 = resolveY(y1);
    long w = isFreeCoord(x2) ? COORDFREE : x2 - x1;
    long h = isFreeCoord(y2) ? COORDFREE : y2 - y1;
    QSizeF s = pictureSize(img, w, h);
    QRectF r(double(x1), double(y1), s.width(), s.height());
    addOp(VpePictureOp{r, img});
    lastBottom_ = roundUnits(r.bottom());
    return true;
}

long VpeDoc::vpeGet(long code) const {
    return code == COORDLASTBOTTOM ? lastBottom_ : 0;
}

void VpeDoc::vpeSetOutRectSp(long x1, long y1, long x2, long y2) {
    VpePage& p = page();
    p.leftMargin = x1;
    p.topMargin = y1;
    p.rightMargin = x2;
    p.bottomMargin = y2;
}

void VpeDoc::vpeSetDefOutRectSp(long x1, long y1, long x2, long y2) {
    defaults_.leftMargin = x1;
    defaults_.topMargin = y1;
    defaults_.rightMargin = x2;
    defaults_.bottomMargin = y2;
    vpeSetOutRectSp(x1, y1, x2, y2);
}

void VpeDoc::applyPaper(VpePage& p, Orientation o) const {
    double s = std::min(p.width, p.height), l = std::max(p.width, p.height);
    p.orientation = o;
    p.width = o == Orientation::Portrait ? s : l;
    p.height = o == Orientation::Portrait ? l : s;
}

void VpeDoc::setLandscape() {
    applyPaper(page(), Orientation::Landscape);
}
void VpeDoc::setPortrait() {
    applyPaper(page(), Orientation::Portrait);
}

void VpeDoc::setPageSize(double width, double height) {
    VpePage& p = page();
    p.width = width;
    p.height = height;
    p.orientation = width > height ? Orientation::Landscape : Orientation::Portrait;
}

bool VpeDoc::setPageFormat(std::string_view name) {
    std::string u(name);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    double w, h;
    if (u == "A4")
        w = 2100, h = 2970;
    else if (u == "A3")
        w = 2970, h = 4200;
    else if (u == "A5")
        w = 1480, h = 2100;
    else if (u == "LETTER")
        w = 2159, h = 2794;
    else
        return false;
    VpePage& p = page();
    bool land = p.orientation == Orientation::Landscape;
    p.width = land ? h : w;
    p.height = land ? w : h;
    return true;
}

bool VpeDoc::vpeGotoPage(int n) {
    if (n < 1 || n > pageCount()) return false;
    current_ = n - 1;
    return true;
}

void VpeDoc::closePage() {
    const bool last = current_ + 1 == pageCount();
    if (last && !touched_[static_cast<size_t>(current_)]) return;
    VpePage next;
    const VpePage& cur = page();
    next.orientation = cur.orientation;
    next.width = cur.width;
    next.height = cur.height;
    next.leftMargin = cur.leftMargin;
    next.topMargin = cur.topMargin;
    next.rightMargin = cur.rightMargin;
    next.bottomMargin = cur.bottomMargin;
    pages_.push_back(std::move(next));
    touched_.push_back(false);
    current_ = pageCount() - 1;
    lastBottom_ = 0;
}

void VpeDoc::vpeCloseDoc() {
    pages_.assign(1, defaults_);
    touched_.assign(1, false);
    current_ = 0;
    lastBottom_ = 0;
    images_.clear();
    closed_ = true;
}

// ---- replay ----

void VpeDoc::paintPage(QPainter& painter, int n) const {
    const VpePage& pg = pageAt(n);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The few styles of a page each get their font once.
    std::vector<std::pair<TextStyle, QFont>> fonts;
    auto fontFor = [&fonts](const TextStyle& st) -> const QFont& {
        for (const auto& f : fonts)
            if (f.first.fontName == st.fontName && f.first.pointSize == st.pointSize &&
                f.first.bold == st.bold && f.first.italic == st.italic &&
                f.first.underline == st.underline)
                return f.second;
        fonts.emplace_back(st, designFont(st));
        return fonts.back().second;
    };
    for (const VpeOp& op : pg.ops) {
        if (auto* t = std::get_if<VpeTextOp>(&op)) {
            painter.save();
            const QRectF& b = t->box;
            int rot = ((t->style.rotation % 3600) + 3600) % 3600;
            double localW = b.width(), localH = b.height();
            if (rot == 900) {
                painter.translate(b.left(), b.bottom());
                painter.rotate(-90);
                std::swap(localW, localH);
            } else if (rot == 2700) {
                painter.translate(b.right(), b.top());
                painter.rotate(90);
                std::swap(localW, localH);
            } else if (rot == 1800) {
                painter.translate(b.right(), b.bottom());
                painter.rotate(180);
            } else {
                painter.translate(b.left(), b.top());
                if (rot) painter.rotate(-rot / 10.0);
            }
            if (t->clip) painter.setClipRect(QRectF(0, 0, localW, localH), Qt::IntersectClip);
            painter.scale(1.0 / kDesignPixelsPerUnit, 1.0 / kDesignPixelsPerUnit);
            painter.setFont(fontFor(t->style));
            painter.setPen(rgbColor(t->style.textColor));
            for (size_t i = 0; i < t->lines.size(); ++i) {
                const VpeTextLine& l = t->lines[i];
                double x = 0;
                if (t->style.align == HAlign::Right)
                    x = localW - l.width;
                else if (t->style.align == HAlign::Center)
                    x = (localW - l.width) / 2;
                double y = t->lineHeight * static_cast<double>(i) + t->ascent;
                // A fixed bottom edge shows whole lines only (the first one always).
                if (t->clip && i > 0 && t->lineHeight * static_cast<double>(i + 1) > localH + 0.5)
                    break;
                painter.drawText(QPointF(x * kDesignPixelsPerUnit, y * kDesignPixelsPerUnit),
                                 l.text);
            }
            painter.restore();
        } else if (auto* l = std::get_if<VpeLineOp>(&op)) {
            QPen pen(rgbColor(l->color), l->penWidth);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(l->x1, l->y1), QPointF(l->x2, l->y2));
        } else if (auto* bx = std::get_if<VpeBoxOp>(&op)) {
            if (bx->fill) painter.fillRect(bx->rect, rgbColor(bx->fillColor));
            if (bx->penWidth > 0) {
                QPen pen(rgbColor(bx->penColor), bx->penWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(bx->rect);
            }
        } else if (auto* pic = std::get_if<VpePictureOp>(&op)) {
            painter.drawImage(pic->rect, pic->image);
        }
    }
    painter.restore();
}

namespace {
QPageLayout layoutFor(const VpePage& p) {
    double s = std::min(p.width, p.height) / 10.0, l = std::max(p.width, p.height) / 10.0;
    QPageSize size(QSizeF(s, l), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, p.width > p.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
}  // namespace

bool VpeDoc::printTo(QPagedPaintDevice& device) {
    device.setPageLayout(layoutFor(pages_.front()));
    QPainter painter;
    if (!painter.begin(&device)) {
        lastError_ = "cannot start the output device";
        return false;
    }
    for (int n = 1; n <= pageCount(); ++n) {
        if (n > 1) {
            device.setPageLayout(layoutFor(pageAt(n)));
            if (!device.newPage()) {
                lastError_ = "cannot start a new page";
                painter.end();
                return false;
            }
        }
        painter.save();
        // Device pixels per 0.1 mm; the page rectangle starts at the paper's corner.
        double sx = device.logicalDpiX() / 254.0, sy = device.logicalDpiY() / 254.0;
        painter.scale(sx, sy);
        paintPage(painter, n);
        painter.restore();
    }
    return painter.end();
}

namespace {
// A document file written through the guarded layer: a fresh file beside the name, renamed
// over it once everything is written (a link at the name is replaced, never written through).
class ReplacingDocument {
  public:
    bool open(const std::string& path, std::string& error) {
        if (!target_.open(path) ||
            !file_.open(target_.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            error = "cannot create " + os::fileErrorText(path, errno);
            return false;
        }
        return true;
    }
    QFile& device() { return file_; }
    bool commit(const std::string& path, std::string& error) {
        const bool flushed = file_.flush();
        file_.close();
        if (!flushed || !target_.commit()) {
            error = "cannot write " + os::fileErrorText(path, errno ? errno : EIO);
            target_.discard();
            return false;
        }
        return true;
    }

  private:
    os::ReplacingFile target_;
    QFile file_;
};
}  // namespace

bool VpeDoc::writePdf(const std::string& path) {
    lastError_.clear();
    ReplacingDocument file;
    if (!file.open(path, lastError_)) return false;
    {
        QPdfWriter writer(&file.device());
        writer.setResolution(1200);
        writer.setTitle(QString::fromStdString(jobName_));
        writer.setCreator(QStringLiteral("Kerbato2"));
        if (!printTo(writer)) return false;
    }
    return file.commit(path, lastError_);
}

// ---- the own document file ----

namespace {
constexpr quint32 kMagic = 0x4B425645;  // "KBVE"
constexpr quint32 kVersion = 1;
// The most a print document holds (a plan of a thousand pages of a thousand boxes and lines
// stays well inside): more is a damaged file.
constexpr quint32 kMaxDocPages = 100000;
constexpr size_t kMaxDocOps = 2000000;
constexpr size_t kMaxDocLines = 2000000;

void putStyle(QDataStream& s, const TextStyle& t) {
    s << QString::fromStdString(t.fontName) << t.pointSize << t.bold << t.italic << t.underline
      << qint32(t.align) << qint32(t.rotation) << quint32(t.textColor);
}
void getStyle(QDataStream& s, TextStyle& t) {
    QString f;
    qint32 a, r;
    quint32 c;
    s >> f >> t.pointSize >> t.bold >> t.italic >> t.underline >> a >> r >> c;
    t.fontName = f.toStdString();
    t.align = HAlign(std::clamp<qint32>(a, 0, 2));
    t.rotation = r;
    t.textColor = c;
}
}  // namespace

bool VpeDoc::writeDoc(const std::string& path) {
    QString qp = QString::fromStdString(path);
    if (qp.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return writePdf(path);
    lastError_.clear();
    ReplacingDocument file;
    if (!file.open(path, lastError_)) return false;
    QDataStream s(&file.device());
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << kVersion << QString::fromStdString(jobName_) << quint32(pages_.size());
    for (const VpePage& p : pages_) {
        s << qint32(p.orientation) << p.width << p.height << qint64(p.leftMargin)
          << qint64(p.topMargin) << qint64(p.rightMargin) << qint64(p.bottomMargin)
          << quint32(p.ops.size());
        for (const VpeOp& op : p.ops) {
            s << quint8(op.index());
            if (auto* t = std::get_if<VpeTextOp>(&op)) {
                s << t->box;
                putStyle(s, t->style);
                s << t->lineHeight << t->ascent << t->clip << quint32(t->lines.size());
                for (const auto& l : t->lines) s << l.text << l.width;
            } else if (auto* l = std::get_if<VpeLineOp>(&op)) {
                s << l->x1 << l->y1 << l->x2 << l->y2 << l->penWidth << quint32(l->color);
            } else if (auto* b = std::get_if<VpeBoxOp>(&op)) {
                s << b->rect << b->penWidth << b->fill << quint32(b->fillColor)
                  << quint32(b->penColor);
            } else if (auto* pic = std::get_if<VpePictureOp>(&op)) {
                s << pic->rect << pic->image;
            }
        }
    }
    if (s.status() != QDataStream::Ok) {
        lastError_ = "cannot write " + path;
        return false;
    }
    return file.commit(path, lastError_);
}

bool VpeDoc::readDoc(const std::string& path) {
    lastError_.clear();
    const int fd = os::openForReading(path);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        lastError_ = "cannot open " + os::fileErrorText(path, fd < 0 ? errno : EIO);
        if (fd >= 0) ::close(fd);
        return false;
    }
    // The file may come from a shared folder: its size and every count it stores are bounded
    // before anything is taken from it, so a damaged or hostile file is refused, never the
    // cause of a giant allocation.
    if (file.size() > static_cast<qint64>(os::kDocumentFileMax)) {
        lastError_ = path + " is larger than a print document can be";
        return false;
    }
    QDataStream s(&file);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, count = 0;
    QString job;
    s >> magic >> version;
    if (magic != kMagic || version != kVersion) {
        lastError_ = path + " is not a print document";
        return false;
    }
    s >> job >> count;
    if (count > kMaxDocPages) {
        lastError_ = path + " is damaged: " + std::to_string(count) + " pages, more than " +
                     std::to_string(kMaxDocPages);
        return false;
    }
    std::vector<VpePage> pages;
    size_t opsLeft = kMaxDocOps, linesLeft = kMaxDocLines;
    auto tooMany = [&](quint32 n, size_t& left, const char* what, size_t most) {
        if (n <= left) {
            left -= n;
            return false;
        }
        lastError_ = path + " is damaged: more than " + std::to_string(most) + " " + what;
        return true;
    };
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        VpePage p;
        qint32 o;
        qint64 l, t, r, b;
        quint32 nops = 0;
        s >> o >> p.width >> p.height >> l >> t >> r >> b >> nops;
        if (s.status() != QDataStream::Ok) break;
        if (tooMany(nops, opsLeft, "drawing operations", kMaxDocOps)) return false;
        p.orientation = o ? Orientation::Landscape : Orientation::Portrait;
        p.leftMargin = l, p.topMargin = t, p.rightMargin = r, p.bottomMargin = b;
        for (quint32 k = 0; k < nops && s.status() == QDataStream::Ok; ++k) {
            quint8 kind = 0;
            s >> kind;
            if (kind == 0) {
                VpeTextOp op;
                quint32 nl = 0;
                s >> op.box;
                getStyle(s, op.style);
                s >> op.lineHeight >> op.ascent >> op.clip >> nl;
                if (s.status() != QDataStream::Ok) break;
                if (tooMany(nl, linesLeft, "text lines", kMaxDocLines)) return false;
                for (quint32 j = 0; j < nl && s.status() == QDataStream::Ok; ++j) {
                    VpeTextLine line;
                    s >> line.text >> line.width;
                    op.lines.push_back(std::move(line));
                }
                p.ops.emplace_back(std::move(op));
            } else if (kind == 1) {
                VpeLineOp op{};
                quint32 c;
                s >> op.x1 >> op.y1 >> op.x2 >> op.y2 >> op.penWidth >> c;
                op.color = c;
                p.ops.emplace_back(op);
            } else if (kind == 2) {
                VpeBoxOp op{};
                quint32 fc, pc;
                s >> op.rect >> op.penWidth >> op.fill >> fc >> pc;
                op.fillColor = fc, op.penColor = pc;
                p.ops.emplace_back(op);
            } else if (kind == 3) {
                VpePictureOp op;
                s >> op.rect >> op.image;
                p.ops.emplace_back(std::move(op));
            } else {
                s.setStatus(QDataStream::ReadCorruptData);
            }
        }
        pages.push_back(std::move(p));
    }
    if (s.status() != QDataStream::Ok || pages.empty()) {
        lastError_ = path + " is damaged";
        return false;
    }
    pages_ = std::move(pages);
    touched_.assign(pages_.size(), true);
    current_ = 0;
    jobName_ = job.toStdString();
    closed_ = false;
    lastBottom_ = 0;
    return true;
}

bool VpeDoc::printDoc(const std::string& printerName, int copies) {
    lastError_.clear();
    QPrinter printer(QPrinter::HighResolution);
    std::string name = printerName.empty() ? printer_ : printerName;
    name = name.substr(0, name.find(','));
    if (!name.empty()) {
        QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
        if (info.isNull()) {
            lastError_ = "printer " + name + " not found";
            return false;
        }
        printer.setPrinterName(info.printerName());
    }
    if (!printer.isValid()) {
        lastError_ = "no printer available";
        return false;
    }
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(jobName_));
    printer.setCopyCount(std::max(1, copies));
    return printTo(printer);
}

bool VpeDoc::previewDoc() {
    std::shared_ptr<VpeDoc> self = weak_from_this().lock();
    if (!self) self = std::shared_ptr<VpeDoc>(std::shared_ptr<VpeDoc>(), this);  // not owned
    return vpeHandOver(std::move(self), true);
}

// ---- the engine's own mail ----

namespace {
// The attachment's name as the recipient sees it: the job name without the characters that
// file systems or mail programs refuse, at most 200 bytes (whole UTF-8 characters).
std::string mailFileName(const std::string& jobName) {
    std::string name;
    for (const unsigned char c : jobName)
        name += (c < 0x20 || c == 0x7f ||
                 std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos)
                    ? '_'
                    : char(c);
    if (name.size() > 200) {
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    if (name.find_first_not_of(" _") == std::string::npos) name = "Dokument";
    return name + ".pdf";
}
}  // namespace

bool VpeDoc::addMailReceiver(const std::string& address, int kind) {
    lastError_.clear();
    if (kind < 1 || kind > 3) {
        lastError_ =
            "mail receiver kind " + std::to_string(kind) + " is not 1 (To), 2 (CC) or 3 (BCC)";
        return false;
    }
    mail::MailRecipient r{{}, address, static_cast<mail::RecipientKind>(kind)};
    if (mail::formatMailbox(r, &lastError_).empty()) return false;
    mailReceivers_.push_back(std::move(r));
    return true;
}

namespace {
// The attachments of earlier mails: the mail program may still be reading one, so only those
// written more than a day ago are removed.
void removeOldMailFolders(const std::string& temp) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("mail-", 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        if (it->last_write_time(ec) < limit && !ec) os::removeTree(it->path().string());
    }
}
}  // namespace

bool VpeDoc::mailDoc() {
    lastError_.clear();
    std::vector<mail::MailRecipient> receivers = std::move(mailReceivers_);
    mailReceivers_.clear();
    const std::string temp = os::privateTempDirectory();
    if (!temp.empty()) removeOldMailFolders(temp);
    std::string folder = temp + "mail-XXXXXX";
    if (temp.empty() || !::mkdtemp(folder.data())) {
        lastError_ = "no private temporary folder for the mail attachment";
        return false;
    }
    const std::string file = folder + "/" + mailFileName(jobName_);
    if (!writePdf(file)) return false;
    lastMailFile_ = file;
    mail::MailMessage message;
    for (mail::MailRecipient& r : receivers)
        message.addRecipient(std::move(r.address), std::move(r.name), r.kind);
    message.setSubject(emailSubject);
    message.setBody(emailText);
    message.addAttachment(file);
    const mail::MailResult result = message.send(true);
    if (!result) lastError_ = result.detail;
    return bool(result);
}

QImage VpeDoc::renderPage(int n, double dpi) const {
    const VpePage& p = pageAt(n);
    double scale = dpi / 254.0;
    QImage img(std::max(1, int(std::ceil(p.width * scale))),
               std::max(1, int(std::ceil(p.height * scale))), QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    QPainter painter(&img);
    painter.scale(scale, scale);
    paintPage(painter, n);
    return img;
}

}  // namespace kb::print
