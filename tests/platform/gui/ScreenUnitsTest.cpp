/*
 * Checks the arithmetic that scales pixel distances by the dialog base unit, and that a fixed pair
 * of units holds for a block, nests and gives way to the earlier pair. adjustScreenPixel is called
 * both with a unit passed in and with the one in force.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/gui/ScreenUnits.h"

namespace kb::gui {
namespace {

TEST(ScreenUnits, AdjustScreenPixelScalesFromBaseUnitEight) {
    struct Case {
        int32_t pixels;
        int unit;
        int32_t expected;
    };
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    // The result is pixels * unit / 8, cut toward zero: 100 at 9 is 112.5 and gives 112, -100
    // gives -112. What leaves the 32-bit range stops at its nearer end.
    for (const Case& c :
         {Case{100, 8, 100}, Case{100, 10, 125}, Case{100, 9, 112}, Case{-100, 9, -112},
          Case{7, 9, 7}, Case{0, 12, 0}, Case{max, 8, max}, Case{max, 10, max}, Case{min, 10, min}})
        EXPECT_EQ(adjustScreenPixel(c.pixels, c.unit), c.expected) << c.pixels << " at " << c.unit;
}

TEST(ScreenUnits, BaseUnitsFollowTheScreenResolutionAndCanBeFixed) {
    struct Case {
        int dpi, cx, cy;
    };
    // 96 dpi stands for 8 by 16, so 108 dpi gives 108 * 8 / 96 = 9; a dpi of 0 counts as 96.
    for (const Case& c : {Case{96, 8, 16}, Case{108, 9, 18}, Case{120, 10, 20}, Case{144, 12, 24},
                          Case{0, 8, 16}}) {
        BaseUnits u = dialogBaseUnitsForDpi(c.dpi);
        EXPECT_EQ(u.cx, c.cx) << c.dpi;
        EXPECT_EQ(u.cy, c.cy) << c.dpi;
    }

    uint32_t screen = getDialogBaseUnits();
    {
        ScopedDialogBaseUnits fixed({10, 20});
        EXPECT_EQ(getDialogBaseUnits(),
                  (20u << 16) | 10u);  // low word horizontal, high word vertical
        EXPECT_EQ(adjustScreenPixel(100), 125);
        {
            ScopedDialogBaseUnits inner({9, 18});
            EXPECT_EQ(adjustScreenPixel(100), 112);
        }
        EXPECT_EQ(adjustScreenPixel(100), 125);
    }
    EXPECT_EQ(getDialogBaseUnits(), screen);
}

}  // namespace
}  // namespace kb::gui
