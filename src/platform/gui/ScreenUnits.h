#pragma once
// The dialog base units of the screen (what Windows' GetDialogBaseUnits answers: the average
// character width and the height of the system font, low word and high word) and the scaling
// of pixel constants by them. Layouts computed in code use pixel constants meant for a base
// width of 8, the standard screen; adjustScreenPixel scales them to the screen in use.
//
// The system font is 8 by 16 pixels at 96 dots per inch and grows with the screen's logical
// resolution, so the units here are 8 and 16 scaled by the primary screen's logical dots per
// inch over 96 (rounded), and 8 by 16 without a screen. Tests and callers that must lay out
// for a given screen fix the units with setDialogBaseUnits (ScopedDialogBaseUnits).

#include <cstdint>
#include <optional>

#include "platform/gui/DialogTemplate.h"

namespace kb::gui {

// The base units of a screen of that many logical dots per inch.
BaseUnits dialogBaseUnitsForDpi(int dpi);
// The base units in force: the fixed ones when set, else those of the primary screen.
BaseUnits dialogBaseUnits();
// As Windows packs them: horizontal in the low word, vertical in the high word.
uint32_t getDialogBaseUnits();
// Fixes the units (nullopt: back to the screen's); returns the previous setting.
std::optional<BaseUnits> setDialogBaseUnits(std::optional<BaseUnits> units);

class ScopedDialogBaseUnits {
  public:
    explicit ScopedDialogBaseUnits(BaseUnits units) : previous_(setDialogBaseUnits(units)) {}
    ~ScopedDialogBaseUnits() { setDialogBaseUnits(previous_); }
    ScopedDialogBaseUnits(const ScopedDialogBaseUnits&) = delete;
    ScopedDialogBaseUnits& operator=(const ScopedDialogBaseUnits&) = delete;

  private:
    std::optional<BaseUnits> previous_;
};

// pixels * horizontal base unit / 8, truncated toward zero; a result beyond the 32-bit range
// is held at its limit.
int32_t adjustScreenPixel(int32_t pixels, int horizontalBaseUnit);
int32_t adjustScreenPixel(int32_t pixels);

}  // namespace kb::gui
