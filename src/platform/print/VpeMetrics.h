#pragma once
// Text measuring for the print engine. All layout is done once, in units of 0.1 mm, against
// one device-independent metric, so that the preview, the printer and the PDF break lines and
// pages at the same places on every machine.
#include <QFont>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/print/VpeMarkup.h"

namespace kb::print {

inline constexpr double kUnitsPerPoint = 254.0 / 72.0;  // 0.1 mm per typographic point
inline constexpr double kDesignPixelsPerUnit = 16.0;    // design font pixels per 0.1 mm

class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // Advance width of a single line of text, in 0.1 mm: the sum of its characters' advances
    // (texts are set without kerning, so a line is as wide as its characters).
    virtual double width(const TextStyle& style, const QString& text) const;
    // The advance of each UTF-16 unit of the text (the second half of a surrogate pair is 0).
    virtual void advances(const TextStyle& style, const QString& text,
                          std::vector<double>& out) const = 0;
    // Distance from one baseline to the next, and from the top of a line to its baseline.
    virtual double lineHeight(const TextStyle& style) const = 0;
    virtual double ascent(const TextStyle& style) const = 0;
};

// The design font of a style: the mapped family at a pixel size of kDesignPixelsPerUnit per
// 0.1 mm, unhinted, so that measures do not depend on a screen's resolution.
QFont designFont(const TextStyle& style);

// Real font metrics of the installed families at the design size.
class DesignMetrics : public TextMetrics {
  public:
    void advances(const TextStyle& style, const QString& text,
                  std::vector<double>& out) const override;
    double lineHeight(const TextStyle& style) const override;
    double ascent(const TextStyle& style) const override;

  private:
    struct Entry;
    const Entry& entry(const TextStyle& style) const;
    mutable std::mutex mutex_;
    mutable std::map<std::tuple<std::string, int, bool, bool>, std::shared_ptr<Entry>> cache_;
};

// Fixed metrics for layout tests: every character is charWidth wide, a line lineHeight high,
// both scaled by pointSize / 10.
class FixedMetrics : public TextMetrics {
  public:
    FixedMetrics(double charWidth = 20, double lineHeight = 40) : cw_(charWidth), lh_(lineHeight) {}
    void advances(const TextStyle& style, const QString& text,
                  std::vector<double>& out) const override {
        out.assign(size_t(text.size()), cw_ * style.pointSize / 10.0);
    }
    double lineHeight(const TextStyle& style) const override {
        return lh_ * style.pointSize / 10.0;
    }
    double ascent(const TextStyle& style) const override { return lineHeight(style) * 0.8; }

  private:
    double cw_, lh_;
};

// The metrics every new document uses unless told otherwise.
std::shared_ptr<const TextMetrics> defaultMetrics();

}  // namespace kb::print
