#include "platform/print/VpeMetrics.h"

#include <QFontMetricsF>

#include <cmath>

namespace kb::print {

QFont designFont(const TextStyle& style) {
    QFont f(QString::fromStdString(mapFontFamily(style.fontName)));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(style.pointSize * kUnitsPerPoint *
                                                            kDesignPixelsPerUnit))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setKerning(false);
    return f;
}

struct DesignMetrics::Entry {
    explicit Entry(const QFont& f) : fm(f) {}
    QFontMetricsF fm;
};

const DesignMetrics::Entry& DesignMetrics::entry(const TextStyle& style) const {
    auto key = std::make_tuple(mapFontFamily(style.fontName),
                               static_cast<int>(std::lround(style.pointSize * 100)), style.bold,
                               style.italic);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(key, std::make_shared<Entry>(designFont(style))).first;
    return *it->second;
}

double DesignMetrics::width(const TextStyle& style, const QString& text) const {
    return entry(style).fm.horizontalAdvance(text) / kDesignPixelsPerUnit;
}

double DesignMetrics::lineHeight(const TextStyle& style) const {
    return entry(style).fm.lineSpacing() / kDesignPixelsPerUnit;
}

double DesignMetrics::ascent(const TextStyle& style) const {
    return entry(style).fm.ascent() / kDesignPixelsPerUnit;
}

std::shared_ptr<const TextMetrics> defaultMetrics() {
    static auto m = std::make_shared<DesignMetrics>();
    return m;
}

}  // namespace kb::print
