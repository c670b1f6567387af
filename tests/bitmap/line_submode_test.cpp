#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// The cross on cell (5, 5): PixelCursor (40, 40), HotSpot (44, 43).
constexpr Cell kStart{5, 5};

struct StrokeCase {
  const char* key;
  int dx;
  int dy;
};

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.key; }

class FreehandTest : public BitmapTest, public ::testing::WithParamInterface<StrokeCase> {};

// The starting pixel keeps its colour; each step lights the pixel moved to.
TEST_P(FreehandTest, RightShiftDigitsLeaveATrailInTheirDirection) {
  const std::string step = std::string("RShift+") + GetParam().key;
  ASSERT_EQ(Run(kStart, "Ctrl+L " + step + " " + step + " Esc Esc"), Resume::LoopTop);
  const int dx = GetParam().dx;
  const int dy = GetParam().dy;
  const std::vector<PixelPoint> expected{{static_cast<int16_t>(44 + dx), static_cast<int16_t>(43 + dy)},
                                         {static_cast<int16_t>(44 + 2 * dx), static_cast<int16_t>(43 + 2 * dy)}};
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), InRowOrder(expected));
}

INSTANTIATE_TEST_SUITE_P(EightDirections, FreehandTest,
                         ::testing::Values(StrokeCase{"KP2", 0, 1}, StrokeCase{"KP8", 0, -1}, StrokeCase{"KP6", 1, 0},
                                           StrokeCase{"KP4", -1, 0}, StrokeCase{"KP3", 1, 1}, StrokeCase{"KP9", 1, -1},
                                           StrokeCase{"KP7", -1, -1}, StrokeCase{"KP1", -1, 1}),
                         ParamName());

TEST_F(BitmapTest, EnterFirstMakesTheStartingPixelPartOfTheTrail) {
  ASSERT_EQ(Run(kStart, "Ctrl+L Enter RShift+KP6 Esc Esc"), Resume::LoopTop);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), (std::vector<PixelPoint>{{44, 43}, {45, 43}}));
}

TEST_F(BitmapTest, EnterSetsAndSpaceClearsThePixelUnderTheCursor) {
  screen().PlotPixel(46, 43, 2);
  // Enter sets (44, 43); Space over the colour-2 pixel at (46, 43) clears it for good.
  ASSERT_EQ(Run(kStart, "Ctrl+L Enter Right Right Space Right Left Esc Esc"), Resume::LoopTop);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), (std::vector<PixelPoint>{{44, 43}}));
}

TEST_F(BitmapTest, RightShiftWithEscOrCtrlMLightsThePixelInsteadOfLeavingOrMarking) {
  // Both keys light (44, 43); the plain arrow then moves on without marking or drawing.
  ASSERT_EQ(Run(kStart, "Ctrl+L RShift+Esc Right RShift+Ctrl+M Right Ctrl+D Esc Esc"), Resume::LoopTop);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), (std::vector<PixelPoint>{{44, 43}, {45, 43}}));
}

TEST_F(BitmapTest, CtrlMThenCtrlDDrawsALineFromTheMarkToTheCursor) {
  // Mark at (40, 40), the cursor starts eight to its right and moves to (52, 43).
  ASSERT_EQ(Run(kStart, "Ctrl+L Ctrl+M Right Right Right Right Down Down Down Ctrl+D Esc Esc"), Resume::LoopTop);
  Screen expected;
  expected.SetScreenMode(ScreenMode::Graphics320);
  expected.DrawLine(44, 43, 56, 46, 3);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), LitPixels(expected, 11, 11, 300, 180));
  EXPECT_EQ(editor->cursor_cell, (Cell{7, 5}));  // the nearest cell to (52, 43)
}

TEST_F(BitmapTest, ConnectedLinesStartOverAtTheEndPoint) {
  ASSERT_EQ(Run(kStart, "Ctrl+L Ctrl+M Ctrl+D Ctrl+M Down Down Down Down Ctrl+D Esc Esc"), Resume::LoopTop);
  Screen expected;
  expected.SetScreenMode(ScreenMode::Graphics320);
  expected.DrawLine(44, 43, 52, 43, 3);
  expected.DrawLine(52, 43, 60, 47, 3);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), LitPixels(expected, 11, 11, 300, 180));
}

TEST_F(BitmapTest, EscFromTheLineStageDrawsNothingAndKeepsTheMarkLit) {
  ASSERT_EQ(Run(kStart, "Ctrl+L Ctrl+M Right Down Esc Esc"), Resume::LoopTop);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), (std::vector<PixelPoint>{{44, 43}}));
}

// The ruler-side pixels of the columns the ticks pass through come back as they were.
TEST_F(BitmapTest, MarkingLeavesThePixelsUnderTheTicksAsTheyWere) {
  DrawPicture();
  const Screen picture = screen();
  ASSERT_EQ(Run(kStart, "Ctrl+L Ctrl+M Right Esc Esc"), Resume::LoopTop);
  for (int y = 8; y <= 10; ++y) {
    for (int x = 40; x < 64; ++x) EXPECT_EQ(Pixel(x, y), picture.Pixel(x, y)) << x << ", " << y;
  }
}

struct StageBoundCase {
  const char* keys;
  PixelPoint cursor;
};

// The keys alone may repeat; the cursor they leave tells the cases apart.
void PrintTo(const StageBoundCase& c, std::ostream* os) {
  *os << (*c.keys == '\0' ? "corner" : c.keys) << " to " << c.cursor.x << " " << c.cursor.y;
}

class LineBoundsTest : public BitmapTest, public ::testing::WithParamInterface<StageBoundCase> {};

TEST_P(LineBoundsTest, EachStageKeepsItsOwnBounds) {
  // From cell (34, 20) forty steps right and down go past the marking stage's bounds.
  const std::string to_corner = Repeat("Right", 40) + Repeat("Down", 40);
  ASSERT_EQ(Run(Cell{34, 20}, "Ctrl+L " + to_corner + GetParam().keys), std::nullopt);
  EXPECT_EQ(editor->bitmap.pixel_cursor, GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, LineBoundsTest,
    ::testing::Values(
        StageBoundCase{"", {300, 188}},
        // A mark at x 300 starts the line stage at 308, where Right is refused; a cursor below
        // y 184 there can only go up.
        StageBoundCase{"Ctrl+M Right Down", {308, 188}},
        StageBoundCase{"Ctrl+M Up Down Down", {308, 187}},
        // Drawn and marked again at x 308, the next line stage starts no further right.
        StageBoundCase{"Ctrl+M Ctrl+D Ctrl+M", {308, 188}},
        StageBoundCase{"Left Left Up Up Left Left Left RShift+KP3 RShift+KP3 RShift+KP3", {297, 188}}),
    ParamName());

TEST_F(BitmapTest, EscAtTheMarkingStageCornerHandsBackColumn38Row24) {
  ASSERT_EQ(Run(Cell{34, 20}, "Ctrl+L " + Repeat("Right", 40) + Repeat("Down", 40) + "Esc"), std::nullopt);
  EXPECT_EQ(editor->cursor_cell, (Cell{38, 24}));
  // The draw loop's top then stands the cross on that cell, off the drawing window.
  EXPECT_EQ(editor->bitmap.pixel_cursor, (PixelPoint{304, 192}));
}

}  // namespace
}  // namespace korvidex::testing
