#pragma once
// Colours, brushes, pens and fonts as objects of the platform. Their class names (COLOR, BRUSH,
// PEN, FONT) are what the global value registry's ownership rule looks at, so they derive from
// core::Object. Fonts named by Windows faces map to metric-compatible faces installed here.

#include <cstdint>
#include <string>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

#include "platform/core/Object.h"

namespace kb::gui {

class Color : public core::Object {
    KB_OBJECT(Color)
public:
    Color() = default;
    Color(int red, int green, int blue) : r_(red), g_(green), b_(blue) {}
    static Color fromRgb(uint32_t rgb);  // 0x00BBGGRR as Windows packs it
    int red() const { return r_; }
    int green() const { return g_; }
    int blue() const { return b_; }
    uint32_t rgb() const { return uint32_t(r_) | uint32_t(g_) << 8 | uint32_t(b_) << 16; }
    QColor qcolor() const { return QColor(r_, g_, b_); }

private:
    int r_ = 0, g_ = 0, b_ = 0;
};

class Brush : public core::Object {
    KB_OBJECT(Brush)
public:
    enum class Kind { Solid, Hollow, System };
    Brush() = default;
    explicit Brush(const Color& c) : kind_(Kind::Solid), color_(c) {}
    // The brush of a system colour: "disabled" is the dialog face colour.
    static Brush hollow();
    static Brush disabled();
    Kind kind() const { return kind_; }
    const Color& color() const { return color_; }
    QBrush qbrush() const;

private:
    Kind kind_ = Kind::Hollow;
    Color color_;
};

class Pen : public core::Object {
    KB_OBJECT(Pen)
public:
    Pen() = default;
    Pen(const Color& c, int width = 1) : color_(c), width_(width) {}
    const Color& color() const { return color_; }
    int width() const { return width_; }
    QPen qpen() const;

private:
    Color color_;
    int width_ = 1;
};

class Font : public core::Object {
    KB_OBJECT(Font)
public:
    Font() = default;
    Font(std::string face, int pointSize, bool bold = false, bool italic = false)
        : face_(std::move(face)), pointSize_(pointSize), bold_(bold), italic_(italic) {}
    const std::string& face() const { return face_; }
    int pointSize() const { return pointSize_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    // The toolkit font: the face substituted, the size in pixels as Windows gives it at 96 dpi
    // (so measurements do not depend on the screen).
    QFont qfont() const;
    // The size of a text written in the font, in pixels (one line; line breaks start new ones).
    std::pair<int, int> textExtent(const std::string& text) const;

private:
    std::string face_ = "MS Shell Dlg";
    int pointSize_ = 8;
    bool bold_ = false;
    bool italic_ = false;
};

// The installed face that stands in for a Windows face ("MS Shell Dlg" -> "Liberation Sans").
std::string substituteFace(const std::string& face);

}  // namespace kb::gui
