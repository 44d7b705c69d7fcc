#include "platform/gui/DrawObjects.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

namespace kb::gui {

KB_DEFINE_CLASS(Color, core::Object)
KB_DEFINE_CLASS(Brush, core::Object)
KB_DEFINE_CLASS(Pen, core::Object)
KB_DEFINE_CLASS(Font, core::Object)

Color Color::fromRgb(uint32_t rgb) {
    return Color(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

Brush Brush::hollow() { return Brush(); }

Brush Brush::disabled() {
    Brush b;
    b.kind_ = Kind::System;
    QColor c = QApplication::palette().color(QPalette::Disabled, QPalette::Window);
    b.color_ = Color(c.red(), c.green(), c.blue());
    return b;
}

QBrush Brush::qbrush() const {
    if (kind_ == Kind::Hollow) return QBrush(Qt::NoBrush);
    return QBrush(color_.qcolor());
}

QPen Pen::qpen() const { return QPen(color_.qcolor(), width_); }

std::string substituteFace(const std::string& face) {
    static const std::pair<const char*, const char*> kFaces[] = {
        {"MS SHELL DLG", "Liberation Sans"}, {"MS SHELL DLG 2", "Liberation Sans"},
        {"MS SANS SERIF", "Liberation Sans"}, {"TAHOMA", "Liberation Sans"},
        {"ARIAL", "Liberation Sans"},       {"SEGOE UI", "Liberation Sans"},
        {"TIMES NEW ROMAN", "Liberation Serif"}, {"COURIER NEW", "Liberation Mono"},
        {"COURIER", "Liberation Mono"},     {"MS LINEDRAW", "Liberation Mono"},
    };
    std::string upper = core::asciiUpper(face);
    for (const auto& [from, to] : kFaces)
        if (upper == from) return to;
    return face;
}

QFont Font::qfont() const {
    QFont f(QString::fromStdString(substituteFace(face_)));
    // Windows: lfHeight = -MulDiv(points, 96, 72), the character height without leading.
    f.setPixelSize(std::max(1, (pointSize_ * 96 + 36) / 72));
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

std::pair<int, int> Font::textExtent(const std::string& text) const {
    QFontMetrics fm(qfont());
    QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
    return {r.width(), std::max(r.height(), fm.height())};
}

}  // namespace kb::gui
