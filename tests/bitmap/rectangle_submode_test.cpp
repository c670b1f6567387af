#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// Ctrl-M on cell (10, 10) marks the corner (84, 83); the cursor then stands at (88, 80),
// HotSpot (92, 83).
struct CornerCase {
  std::string moves;
  PixelPoint second_corner;
  Cell handed_back;
};

void PrintTo(const CornerCase& c, std::ostream* os) {
  *os << "second corner " << c.second_corner.x << " " << c.second_corner.y;
}

class RectangleTest : public BitmapTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(RectangleTest, OutlineIncludesBothCornersInEveryDirection) {
  ASSERT_EQ(Run(Cell{10, 10}, "Ctrl+R Ctrl+M " + GetParam().moves + "Ctrl+D Esc"), Resume::LoopTop);
  const PixelPoint corner = GetParam().second_corner;
  Screen expected;
  expected.SetScreenMode(ScreenMode::Graphics320);
  expected.DrawFrame(84, 83, corner.x, corner.y, 3);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), LitPixels(expected, 11, 11, 300, 180));
  EXPECT_EQ(Pixel(84, 83), 3);
  EXPECT_EQ(Pixel(corner.x, corner.y), 3);
  EXPECT_EQ(editor->cursor_cell, GetParam().handed_back);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, RectangleTest,
    ::testing::Values(CornerCase{Repeat("Right", 12) + Repeat("Down", 10), {104, 93}, {13, 11}},
                      CornerCase{Repeat("Left", 28) + Repeat("Down", 10), {64, 93}, {8, 11}},
                      CornerCase{Repeat("Right", 12) + Repeat("Up", 10), {104, 73}, {13, 9}},
                      CornerCase{Repeat("Left", 28) + Repeat("Up", 10), {64, 73}, {8, 9}},
                      // One row, one column, and a single pixel on the marked corner.
                      CornerCase{Repeat("Right", 4), {96, 83}, {12, 10}},
                      CornerCase{Repeat("Left", 8) + Repeat("Down", 12), {84, 95}, {10, 12}},
                      CornerCase{Repeat("Left", 8), {84, 83}, {10, 10}}),
    ParamName());

TEST_F(BitmapTest, EscHandsBackTheCellOfTheFirstCornerWithBothPixelsCleared) {
  DrawPicture();
  ASSERT_EQ(Run(Cell{10, 10}, "Ctrl+R Ctrl+M Right Right Right Esc Esc"), Resume::LoopTop);
  EXPECT_EQ(Pixel(84, 83), 0);
  EXPECT_EQ(Pixel(95, 83), 0);
  EXPECT_EQ(editor->cursor_cell, (Cell{10, 10}));
}

// At the right bound a mark moves the cursor no further, so the HotSpot, the tick and the
// cell handed back stay on the screen.
TEST_F(BitmapTest, MarkAtTheRightBoundKeepsTheCursorOnTheScreen) {
  ASSERT_EQ(Run(Cell{30, 10}, "Ctrl+R " + Repeat("Right", 80) + "Ctrl+M Up Ctrl+D Esc"), Resume::LoopTop);
  EXPECT_EQ(editor->cursor_cell, (Cell{39, 10}));
  // A one-column frame at x 315 from y 83 up to 82.
  EXPECT_EQ(LitPixels(screen(), 11, 11, 319, 180), (std::vector<PixelPoint>{{315, 82}, {315, 83}}));
}

}  // namespace
}  // namespace korvidex::testing
