#pragma once
// Colours, brushes, pens and fonts as objects of the platform. Their class names (COLOR, BRUSH,
// PEN, FONT) are what the global value registry's ownership rule looks at, so they derive from
// core::Object. Fonts named by Windows faces map to metric-compatible faces installed here.
// The print layer draws with the same Font on printers and PDF files.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

#include "platform/core/Object.h"

class QPaintDevice;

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

// A font by face and size in points (or by a cell in device pixels), bold, italic, underlined.
// Made without arguments it is the dialog font, "MS Shell Dlg" 8 points.
class Font : public core::Object {
    KB_OBJECT(Font)
  public:
    Font() = default;
    Font(std::string face, double pointSize, bool bold = false, bool italic = false)
        : face_(std::move(face)), pointSize_(pointSize), bold_(bold), italic_(italic) {}
    // A font given by its cell in device pixels (height, and width 0 = natural width).
    static Font fromPixels(std::string face, int height, int width = 0);

    const std::string& face() const { return face_; }
    double pointSize() const { return pointSize_; }
    // A size in points; a pixel cell given before no longer counts.
    void pointSize(double pt) { pointSize_ = pt, pixelHeight_ = 0, pixelWidth_ = 0; }
    bool bold() const { return bold_; }
    void bold(bool b) { bold_ = b; }
    bool italic() const { return italic_; }
    void italic(bool b) { italic_ = b; }
    bool underline() const { return underline_; }
    void underline(bool b) { underline_ = b; }

    // The toolkit font: the face substituted, the size in pixels from the resolution of the
    // device (pt * dpi / 72, rounded); without a device as Windows gives it on a 96 dpi screen,
    // so that measurements on the screen do not depend on the screen.
    QFont qfont(const QPaintDevice* device = nullptr) const;
    // The size of a text written in the font on the screen, in pixels (one line; line breaks
    // start new ones).
    std::pair<int, int> textExtent(const std::string& text) const;

    struct Metrics {
        int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
        int avgCharWidth = 0, maxCharWidth = 0;
    };
    // The real metrics of the font on a device (a printer, a PDF file).
    Metrics metrics(const QPaintDevice* device) const;
    int textWidth(const QPaintDevice* device, const std::string& text) const;
    // The family the device really uses (differs from the substituted face when it is missing).
    std::string realFace(const QPaintDevice* device) const;

  private:
    std::string face_ = "MS Shell Dlg";
    double pointSize_ = 8;
    int pixelHeight_ = 0, pixelWidth_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
};

// The installed family that stands in for a Windows face, letter case ignored: the sans faces
// of dialogs and documents (MS Shell Dlg, MS Sans Serif, Tahoma, Segoe UI, Arial, Helvetica,
// and no face at all) -> "Liberation Sans", Times New Roman / Times -> "Liberation Serif",
// Courier New / Courier / MS LineDraw -> "Liberation Mono". Other names pass unchanged.
std::string substituteFace(std::string_view face);

}  // namespace kb::gui
