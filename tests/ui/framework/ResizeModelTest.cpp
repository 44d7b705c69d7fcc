#include <gtest/gtest.h>

#include "platform/gui/ScreenUnits.h"
#include "ui/framework/Placement.h"
#include "ui/framework/ResizeModel.h"

namespace kb::ui {
namespace {

using core::Symbol;
using gui::Dimension;
using gui::Point;

// The sizeable control at (100, 50), 200 x 100, on a canvas of 400 x 300 in a frame 410 wide.
constexpr ControlRect kSizeable{100, 50, 200, 100};
constexpr Dimension kCanvas{400, 300};
constexpr int kOuterWidth = 410;

RecordedEntry recordOne(ResizeVariant v, ControlRect c) {
    RecordingOutcome o =
        recordControls(v, {kSizeable, c}, {"LIST", "OTHER"}, "LIST", kCanvas, kOuterWidth);
    EXPECT_EQ(o.fault, RecordingFault::None);
    EXPECT_EQ(o.recording.entries.size(), 1u);
    return o.recording.entries.empty() ? RecordedEntry{} : o.recording.entries[0];
}

TEST(ResizeRecording, ClassifiesBesideAboveAndBelowAtTheBoundariesInBothVariants) {
    struct Case {
        const char* what;
        ControlRect control;
        RecordedEntry data, dialog;
    };
    const Case cases[] = {
        {"left, bottom level with the sizeable's", {10, 50, 60, 20}, {1, 50, {}}, {1, -250, -390}},
        {"left, one pixel higher", {10, 51, 60, 20}, {1, -249, {}}, {1, -249, -390}},
        {"right, as high as it", {301, 50, 20, 100}, {1, -250, -99}, {1, -250, -99}},
        {"right, as high, one pixel higher", {301, 51, 20, 100}, {1, -249, {}}, {1, -249, {}}},
        {"left edge on the right edge", {300, 60, 20, 20}, {1, -240, {}}, {1, -240, -100}},
        {"below", {100, 10, 80, 20}, {1, 10, {}}, {1, 10, {}}},
        {"above", {100, 200, 80, 20}, {1, -100, {}}, {1, -100, {}}},
        {"reaching below the bottom edge", {310, 49, 20, 20}, {1, 49, {}}, {1, 49, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordOne(ResizeVariant::DataWindow, c.control), c.data) << c.what;
        EXPECT_EQ(recordOne(ResizeVariant::Dialog, c.control), c.dialog) << c.what;
    }
    RecordingOutcome o = recordControls(ResizeVariant::DataWindow, {kSizeable}, {"LIST"}, "LIST",
                                        kCanvas, kOuterWidth);
    EXPECT_EQ(o.recording.heightDiff, -200);
    EXPECT_EQ(o.recording.widthDiff, -210);  // against the outer width
    EXPECT_EQ(o.recording.sizeableY, 50);
}

TEST(ResizeRecording, FaultsAndTheFirstControlOfTheName) {
    auto fault = [](std::vector<ControlRect> rects, std::vector<Symbol> names, Symbol s) {
        return recordControls(ResizeVariant::Dialog, rects, names, s, kCanvas, 400).fault;
    };
    EXPECT_EQ(fault({}, {}, "LIST"), RecordingFault::NoControls);
    EXPECT_EQ(fault({kSizeable}, {"LIST"}, {}), RecordingFault::NoSizeableName);
    EXPECT_EQ(fault({kSizeable}, {"LIST"}, "LISTE"), RecordingFault::SizeableMissing);
    RecordingOutcome o = recordControls(ResizeVariant::Dialog, {{1, 1, 5, 5}, kSizeable, kSizeable},
                                        {"X", "LIST", "LIST"}, "LIST", kCanvas, 400);
    EXPECT_EQ(o.recording.sizeable, 1u);
    ASSERT_EQ(o.recording.entries.size(), 2u);
    EXPECT_EQ(o.recording.entries[0].control, 0u);
    EXPECT_EQ(o.recording.entries[1].control, 2u);
    EXPECT_EQ(capitalisedName("KRITERIEN"), "Kriterien");
    EXPECT_EQ(capitalisedName("o"), "O");
}

TEST(ResizeLayout, BackAtTheMinimumSizeEverythingIsWhereTheTemplatePutIt) {
    const std::vector<ControlRect> rects = {
        {10, 260, 80, 20}, {10, 60, 60, 20}, kSizeable, {301, 130, 20, 20}, {100, 10, 80, 20}};
    const std::vector<Symbol> names = {"TOP", "LEFT", "LIST", "MORE", "BOTTOM"};
    for (ResizeVariant v : {ResizeVariant::DataWindow, ResizeVariant::Dialog}) {
        // Without a frame (a tab page) exactly the template.
        RecordingOutcome frameless = recordControls(v, rects, names, "LIST", kCanvas, 400);
        EXPECT_EQ(layoutControls(frameless.recording, rects, kCanvas), rects);
        // With a frame the sizeable control is narrower by the frame's width.
        RecordingOutcome framed = recordControls(v, rects, names, "LIST", kCanvas, kOuterWidth);
        std::vector<ControlRect> expected = rects;
        expected[2].width = 190;
        EXPECT_EQ(layoutControls(framed.recording, rects, kCanvas), expected);

        // Larger: the top row and the right button follow, the bottom row stays; a second pass
        // moves nothing.
        const Dimension big{600, 450};
        std::vector<ControlRect> once = layoutControls(frameless.recording, rects, big);
        EXPECT_EQ(once[0], (ControlRect{10, 410, 80, 20}));
        EXPECT_EQ(once[2], (ControlRect{100, 50, 400, 250}));
        EXPECT_EQ(once[3], (ControlRect{501, 280, 20, 20}));
        EXPECT_EQ(once[4], rects[4]);
        const ControlRect left = v == ResizeVariant::Dialog ? ControlRect{210, 210, 60, 20}
                                                            : ControlRect{10, 210, 60, 20};
        EXPECT_EQ(once[1], left);
        EXPECT_EQ(layoutControls(frameless.recording, once, big), once);
    }
    // A control without a horizontal value keeps the x it has now.
    EXPECT_EQ(laidOutOrigin({0, -40, {}}, 77, {500, 300}), (Point{77, 260}));
    EXPECT_EQ(laidOutOrigin({0, 5, 12}, 77, {500, 300}), (Point{12, 5}));
}

TEST(ResizeLayout, TheButtonRowIsCentredWithTheOddPixelOnTheRight) {
    const std::vector<Symbol> names = {"OKBUTTON", "LIST", "CANCELBUTTON"};
    // Gaps of 10 and 21 on a canvas 200 wide: the row moves by 5, leaving 15 and 16.
    const std::vector<ControlRect> rects = {{10, 5, 80, 20}, {0, 40, 200, 100}, {100, 5, 79, 20}};
    RowCentring r = centreButtonRow({"OKBUTTON", "CANCELBUTTON"}, names, rects, 200);
    EXPECT_TRUE(r.missing.empty());
    ASSERT_EQ(r.moves.size(), 2u);
    EXPECT_EQ(r.moves[0], (std::pair<size_t, Point>{0, {15, 5}}));
    EXPECT_EQ(r.moves[1], (std::pair<size_t, Point>{2, {105, 5}}));
    // A second pass moves nothing.
    std::vector<ControlRect> moved = rects;
    moved[0].x = 15;
    moved[2].x = 105;
    RowCentring again = centreButtonRow({"OKBUTTON", "CANCELBUTTON"}, names, moved, 200);
    EXPECT_EQ(again.moves[0].second.x, 15);
    EXPECT_EQ(again.moves[1].second.x, 105);
    // One name alone; a row wider than the canvas shifts by the floor of a negative half.
    EXPECT_EQ(centreButtonRow({"CANCELBUTTON"}, names, rects, 200).moves[0].second.x, 60);
    EXPECT_EQ(centreButtonRow({"OKBUTTON", "CANCELBUTTON"}, names, rects, 150).moves[0].second.x,
              -10);
}

TEST(ResizeLayout, AMissingRowButtonEndsTheCentringWhereItIs) {
    const std::vector<Symbol> names = {"OKBUTTON", "CANCELBUTTON"};
    const std::vector<ControlRect> rects = {{10, 5, 80, 20}, {100, 5, 79, 20}};
    RowCentring first = centreButtonRow({"HELP", "OKBUTTON"}, names, rects, 200);
    EXPECT_EQ(first.missing, Symbol("HELP"));
    EXPECT_TRUE(first.moves.empty());
    RowCentring last = centreButtonRow({"OKBUTTON", "HELP"}, names, rects, 200);
    EXPECT_EQ(last.missing, Symbol("HELP"));
    EXPECT_TRUE(last.moves.empty());
    RowCentring middle = centreButtonRow({"OKBUTTON", "HELP", "CANCELBUTTON"}, names, rects, 200);
    EXPECT_EQ(middle.missing, Symbol("HELP"));
    ASSERT_EQ(middle.moves.size(), 1u);  // the one before it stays moved
    EXPECT_EQ(middle.moves[0].second.x, 15);
    EXPECT_TRUE(centreButtonRow({}, names, rects, 200).moves.empty());
}

TEST(Placement, CentreFillTopAndTheScreenFunctions) {
    // The data window positions in every case; the dialog only when it fits.
    EXPECT_EQ(centredOrigin({800, 600}, {201, 100}), (Point{299, 250}));
    EXPECT_EQ(centredOrigin({100, 100}, {301, 200}), (Point{-100, -50}));
    EXPECT_EQ(dialogCentredOrigin({800, 600}, {201, 101}), (Point{299, 249}));
    EXPECT_FALSE(dialogCentredOrigin({800, 600}, {800, 100}));  // exactly as wide
    EXPECT_FALSE(dialogCentredOrigin({800, 600}, {100, 601}));
    // The owner's canvas less 2 (and less the child offset), at least the minimum size.
    EXPECT_EQ(ownerCanvasFill({1000, 700}, 0, {550, 150}), (Dimension{998, 698}));
    EXPECT_EQ(ownerCanvasFill({1000, 700}, 120, {550, 150}), (Dimension{878, 698}));
    EXPECT_EQ(ownerCanvasFill({551, 151}, 0, {550, 150}), (Dimension{550, 150}));
    EXPECT_EQ(topOfArea(768, 300, 120), (Point{120, 468}));
    // The task bar at the bottom, at a side, hidden.
    EXPECT_EQ(trayHeight(1080, {0, 0, 1920, 1040}), 40);
    EXPECT_EQ(trayHeight(1080, {0, 40, 1920, 1080}), 40);
    EXPECT_EQ(trayHeight(1080, {60, 0, 1920, 1080}), 0);
    EXPECT_EQ(trayHeight(1080, {0, 0, 1920, 1080}), 0);
    EXPECT_EQ(getTrayHeight(), getScreenY() - (getScreenArea().bottom - getScreenArea().top));
    // Pixels laid out for the base unit 8, scaled to the one in force.
    for (auto [unit, expected] : {std::pair{8, 100}, {10, 125}, {9, 112}, {16, 200}}) {
        gui::ScopedDialogBaseUnits units({unit, unit * 2});
        EXPECT_EQ(gui::adjustScreenPixel(100), expected) << unit;
    }
    EXPECT_EQ(dimensionOf(dimensionValue({3, 4})), (Dimension{3, 4}));
    EXPECT_FALSE(dimensionOf(core::Value("3")));
}

}  // namespace
}  // namespace kb::ui
