/*
 * Measures text for page layout by asking Qt for the metrics of one large outline font per style
 * and dividing the results down to 0.1 mm. A style is turned into a font by designFont, and entry
 * keeps the font's metrics in a cache shared by all callers of the same DesignMetrics object. The
 * object's mutex guards the lookup, then the entry's own mutex guards the advances filled in on
 * demand.
 */
#include "platform/print/VpeMetrics.h"

#include <QFontMetricsF>

#include <array>
#include <cmath>

#include "platform/gui/DrawObjects.h"

namespace kb::print {

QFont designFont(const TextStyle& style) {
    QFont f(QString::fromStdString(gui::substituteFace(style.fontName)));
    // A 10 point style gives 10 * 3.5278 * 16 = 564.4, so 564 pixels; the floor of 1 is there
    // because Qt refuses a pixel size of zero or less.
    f.setPixelSize(std::max(
        1, static_cast<int>(std::lround(style.pointSize * kUnitsPerPoint * kDesignPixelsPerUnit))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias |
                                            QFont::PreferNoShaping));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setKerning(false);  // with no shaping either, a line is as wide as its characters
    return f;
}

double TextMetrics::width(const TextStyle& style, const QString& text) const {
    std::vector<double> adv;
    advances(style, text, adv);
    double w = 0;
    for (double a : adv) w += a;
    return w;
}

struct DesignMetrics::Entry {
    explicit Entry(const QFont& f) : fm(f) { latin.fill(-1); }
    QFontMetricsF fm;
    std::array<double, 256> latin;  // advances of U+0000..U+00FF in 0.1 mm, -1 = not yet
    std::unordered_map<char32_t, double> others;
    std::mutex mutex;
};

const DesignMetrics::Entry& DesignMetrics::entry(const TextStyle& style) const {
    // Sizes are compared in hundredths of a point, so 9.5 becomes 950. Underline is left out, so
    // styles that differ only in it share one entry.
    auto key = std::make_tuple(gui::substituteFace(style.fontName),
                               static_cast<int>(std::lround(style.pointSize * 100)), style.bold,
                               style.italic);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(key, std::make_shared<Entry>(designFont(style))).first;
    return *it->second;
}

void DesignMetrics::advances(const TextStyle& style, const QString& text,
                             std::vector<double>& out) const {
    Entry& e = const_cast<Entry&>(entry(style));
    std::lock_guard<std::mutex> lock(e.mutex);
    const qsizetype n = text.size();
    out.assign(size_t(n), 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.unicode() < 256) {
            double& a = e.latin[c.unicode()];
            if (a < 0) a = e.fm.horizontalAdvance(c) / kDesignPixelsPerUnit;
            out[size_t(i)] = a;
            continue;
        }
        // A surrogate pair is measured as one character: its first unit gets the advance and its
        // second keeps the 0 from assign, so the sum in width stays right. A lone surrogate is
        // measured by itself.
        const bool pair = c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        auto it = e.others.find(code);
        if (it == e.others.end()) {
            const QString s = pair ? text.mid(i, 2) : QString(c);
            it = e.others.emplace(code, e.fm.horizontalAdvance(s) / kDesignPixelsPerUnit).first;
        }
        out[size_t(i)] = it->second;
        if (pair) ++i;
    }
}

double DesignMetrics::lineHeight(const TextStyle& style) const {
    return entry(style).fm.lineSpacing() / kDesignPixelsPerUnit;
}

double DesignMetrics::ascent(const TextStyle& style) const {
    return entry(style).fm.ascent() / kDesignPixelsPerUnit;
}

std::shared_ptr<const TextMetrics> defaultMetrics() {
    // Kept to the end of the process on purpose: its font metrics must not be destroyed after
    // the application object has taken the font system down.
    static auto* m = new std::shared_ptr<const TextMetrics>(std::make_shared<DesignMetrics>());
    return *m;
}

}  // namespace kb::print
