// Where a choice opens beside its field: below it, above it when the screen's lower edge is too
// near, and always wholly on the screen.

#include <gtest/gtest.h>

#include "platform/gui/ChoicePlacement.h"

namespace kb::gui {
namespace {

struct PlacementCase {
    const char* what;
    QRect field;
    QSize frame;
    QPoint expected;
};

TEST(ChoicePlacement, AChoiceOpensBesideItsFieldAndWhollyOnTheScreen) {
    const QRect screen(0, 0, 1280, 1000);
    const PlacementCase cases[] = {
        {"below, left edges aligned", {100, 200, 120, 20}, {300, 400}, {100, 220}},
        {"above when the lower edge is near", {100, 900, 120, 20}, {300, 400}, {100, 500}},
        {"pushed left at the right edge", {1200, 200, 60, 20}, {300, 400}, {980, 220}},
        {"pushed right at the left edge", {-40, 200, 60, 20}, {300, 400}, {0, 220}},
        {"neither below nor above: as low as fits", {10, 600, 60, 20}, {300, 700}, {10, 300}},
        {"higher than the screen", {10, 300, 60, 20}, {300, 1200}, {10, 0}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(placeBeside(c.field, c.frame, screen), c.expected) << c.what;
}

TEST(ChoicePlacement, AScreenThatDoesNotStartAtTheOriginIsKeptToo) {
    const QRect screen(1280, 30, 1024, 738);
    EXPECT_EQ(placeBeside({2200, 700, 80, 20}, {400, 300}, screen), QPoint(1904, 400));
}

}  // namespace
}  // namespace kb::gui
