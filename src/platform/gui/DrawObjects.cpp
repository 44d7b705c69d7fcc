/*
 * Turns the platform's colours, brushes, pens and fonts into their Qt counterparts and measures
 * text. The objects hold plain values, and a Qt object is made anew on each request. All font work
 * goes through qfont(), which substitutes the face and settles the pixel size, so metrics, widths
 * and extents agree with the font that is drawn.
 */
#include "platform/gui/DrawObjects.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace kb::gui {

KB_DEFINE_CLASS(Color, core::Object)
KB_DEFINE_CLASS(Brush, core::Object)
KB_DEFINE_CLASS(Pen, core::Object)
KB_DEFINE_CLASS(Font, core::Object)

Color Color::fromRgb(uint32_t rgb) {
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // dropped.
    return Color(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

Brush Brush::hollow() {
    return Brush();
}

Brush Brush::disabled() {
    Brush b;
    b.kind_ = Kind::System;
    // The palette is read once, here; a later palette change does not reach a brush already made.
    QColor c = QApplication::palette().color(QPalette::Disabled, QPalette::Window);
    b.color_ = Color(c.red(), c.green(), c.blue());
    return b;
}

QBrush Brush::qbrush() const {
    if (kind_ == Kind::Hollow) return QBrush(Qt::NoBrush);
    // Solid and System brushes both paint their stored colour; the kind makes no difference here.
    return QBrush(color_.qcolor());
}

QPen Pen::qpen() const {
    return QPen(color_.qcolor(), width_);
}

std::string substituteFace(std::string_view face) {
    static const std::pair<const char*, const char*> kFaces[] = {
        {"", "Liberation Sans"},
        {"MS SHELL DLG", "Liberation Sans"},
        {"MS SHELL DLG 2", "Liberation Sans"},
        {"MS SANS SERIF", "Liberation Sans"},
        {"TAHOMA", "Liberation Sans"},
        {"ARIAL", "Liberation Sans"},
        {"SEGOE UI", "Liberation Sans"},
        {"HELVETICA", "Liberation Sans"},
        {"TIMES NEW ROMAN", "Liberation Serif"},
        {"TIMES", "Liberation Serif"},
        {"COURIER NEW", "Liberation Mono"},
        {"COURIER", "Liberation Mono"},
        {"MS LINEDRAW", "Liberation Mono"},
    };
    // The table's names are in capitals and must match whole, so "Arial" is found but "Arial
    // Narrow" passes through unchanged. New entries must be in capitals too.
    const std::string upper = core::asciiUpper(face);
    for (const auto& [from, to] : kFaces)
        if (upper == from) return to;
    return std::string(face);
}

Font Font::fromPixels(std::string face, int height, int width) {
    // The point size of 0 is unused while the height is positive. With a height of 0 or less,
    // qfont() takes the points branch and ends at its minimum of 1 pixel.
    Font f(std::move(face), 0);
    f.pixelHeight_ = height;
    f.pixelWidth_ = width;
    return f;
}

QFont Font::qfont(const QPaintDevice* device) const {
    QFont f(QString::fromStdString(substituteFace(face_)));
    if (pixelHeight_ > 0) {
        f.setPixelSize(pixelHeight_);
    } else {
        // Windows: lfHeight = -MulDiv(points, dpi, 72), the character height without leading.
        const int dpi = device ? device->logicalDpiY() : 96;
        // 8 points give 11 pixels at 96 dpi (10.67 rounded) and 67 at 600 dpi. The minimum of 1 is
        // needed because Qt rejects a pixel size of 0.
        f.setPixelSize(std::max(1, int(std::lround(pointSize_ * dpi / 72.0))));
    }
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStyleStrategy(QFont::PreferDefault);
    if (pixelWidth_ > 0) {
        // Stretch the face so that an average character takes the cell width.
        QFontMetricsF fm(f);
        // The average is taken over ten digits at natural width. A cell width of 8 against an
        // average of 6.4 gives a stretch of 125 percent; the clamp keeps to the range QFont
        // accepts.
        const double avg = fm.horizontalAdvance(QStringLiteral("1234567890")) / 10.0;
        if (avg > 0) f.setStretch(std::clamp(int(std::lround(100.0 * pixelWidth_ / avg)), 1, 4000));
    }
    return f;
}

Font::Metrics Font::metrics(const QPaintDevice* device) const {
    const QFont f = qfont(device);
    const QFontMetrics fm(f);
    Metrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.externalLeading = fm.leading();
    // The part of the line height beyond the character size: height 13 at 11 pixels gives 2.
    // qfont() sets a pixel size in both branches, so pixelSize() is valid here.
    m.internalLeading = std::max(0, fm.height() - f.pixelSize());
    m.avgCharWidth = int(std::lround(fm.horizontalAdvance(QStringLiteral("1234567890")) / 10.0));
    m.maxCharWidth = fm.maxWidth();
    return m;
}

int Font::textWidth(const QPaintDevice* device, const std::string& text) const {
    return QFontMetrics(qfont(device)).horizontalAdvance(QString::fromStdString(text));
}

std::string Font::realFace(const QPaintDevice* device) const {
    return QFontInfo(qfont(device)).family().toStdString();
}

std::pair<int, int> Font::textExtent(const std::string& text) const {
    QFontMetrics fm(qfont());
    // The oversized rectangle leaves room for long lines. An empty text still gets the height of
    // one line.
    QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                              QString::fromStdString(text));
    return {r.width(), std::max(r.height(), fm.height())};
}

}  // namespace kb::gui
