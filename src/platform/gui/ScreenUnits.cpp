/*
 * Answers the dialog base units, from a process-wide override if one is set and otherwise from the
 * primary screen, and scales pixel constants by the horizontal unit. The packed form and the
 * one-argument adjustScreenPixel() both go through dialogBaseUnits(), so an override reaches them
 * too.
 */
#include "platform/gui/ScreenUnits.h"

#include <limits>

#include <QGuiApplication>
#include <QScreen>

namespace kb::gui {

namespace {
std::optional<BaseUnits>& fixedUnits() {
    static std::optional<BaseUnits> units;
    return units;
}
}  // namespace

BaseUnits dialogBaseUnitsForDpi(int dpi) {
    // A resolution of zero or less counts as 96; 144 gives 12 by 24.
    if (dpi <= 0) dpi = 96;
    return BaseUnits{mulDiv(8, dpi, 96), mulDiv(16, dpi, 96)};
}

BaseUnits dialogBaseUnits() {
    if (fixedUnits()) return *fixedUnits();
    QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return dialogBaseUnitsForDpi(s ? qRound(s->logicalDotsPerInchX()) : 96);
}

uint32_t getDialogBaseUnits() {
    BaseUnits u = dialogBaseUnits();
    return (static_cast<uint32_t>(u.cy) & 0xFFFFu) << 16 | (static_cast<uint32_t>(u.cx) & 0xFFFFu);
}

std::optional<BaseUnits> setDialogBaseUnits(std::optional<BaseUnits> units) {
    std::optional<BaseUnits> previous = fixedUnits();
    fixedUnits() = units;
    return previous;
}

int32_t adjustScreenPixel(int32_t pixels, int horizontalBaseUnit) {
    // Multiplied in 64 bits so that the product cannot overflow before the limits are checked: 100
    // at unit 10 gives 125, and -5 gives -6.
    int64_t r = static_cast<int64_t>(pixels) * horizontalBaseUnit / 8;  // '/' truncates toward zero
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t adjustScreenPixel(int32_t pixels) {
    return adjustScreenPixel(pixels, static_cast<int>(getDialogBaseUnits() & 0xFFFFu));
}

}  // namespace kb::gui
