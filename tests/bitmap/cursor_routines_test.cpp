/*
 * Tests the routines that show and hide the bitmap cursor and turn its pixel position into a cell.
 * They share the editor's pixel_cursor and act on the fixture's screen, so each test sets the
 * position first and then reads the cell or the pixels back.
 */
#include "bitmap/cursor_routines.h"

#include "bitmap_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

struct CellCase {
  PixelPoint cursor;
  Cell cell;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << "cursor " << c.cursor.x << " " << c.cursor.y; }

class CellFromPixelCursorTest : public BitmapTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellFromPixelCursorTest, TakesTheNearestCellWithHalvesRoundingUp) {
  editor->bitmap.pixel_cursor = GetParam().cursor;
  CellFromPixelCursor(*editor);
  EXPECT_EQ(editor->cursor_cell, GetParam().cell);
}

// Both axes round as (pixel + 4) / 8: 43 gives 47 / 8 = 5, while 4 gives 8 / 8 = 1.
INSTANTIATE_TEST_SUITE_P(Corners, CellFromPixelCursorTest,
                         ::testing::Values(CellCase{{3, 3}, {0, 0}}, CellCase{{4, 4}, {1, 1}}, CellCase{{12, 19}, {2, 2}},
                                           CellCase{{43, 42}, {5, 5}}, CellCase{{300, 188}, {38, 24}},
                                           CellCase{{311, 184}, {39, 23}}, CellCase{{312, 192}, {39, 24}}),
                         ParamName());

TEST_F(BitmapTest, TicksAndCrossComeOffLeavingThePictureAsItWas) {
  DrawPicture();
  const Screen picture = screen();
  editor->bitmap.pixel_cursor = PixelPoint{8, 8};  // both ticks inside the cursor square
  ShowPositionTicks(*editor);
  for (const PixelPoint p : {PixelPoint{12, 8}, PixelPoint{12, 10}, PixelPoint{8, 11}, PixelPoint{10, 11}}) {
    EXPECT_EQ(Pixel(p.x, p.y), 3);
  }
  // The save follows the ticks so that the square it keeps includes them; taking things off in
  // reverse order brings back the ticks first and the picture last.
  SaveUnderCursor(*editor);
  ShowCursorImage(*editor);
  EXPECT_EQ(Pixel(12, 8), 3);   // an arm of the cross
  EXPECT_EQ(Pixel(12, 11), 0);  // its empty centre, the HotSpot
  HideCursorImage(*editor);
  HidePositionTicks(*editor);
  EXPECT_TRUE(SameOutsideLabel(screen(), picture));
}

TEST_F(BitmapTest, HotSpotKeepsTheColourSampledFromIt) {
  editor->bitmap.pixel_cursor = PixelPoint{100, 50};
  // The HotSpot is 4 right of and 3 below pixel_cursor, at (104, 53). Colour 2 differs from the
  // lit 3 and the dark 0, so neither can pass for the restored colour.
  screen().PlotPixel(104, 53, 2);
  SampleHotSpot(*editor);
  LightHotSpot(*editor);
  EXPECT_EQ(Pixel(104, 53), 3);
  DarkenHotSpot(*editor);
  EXPECT_EQ(Pixel(104, 53), 0);
  RestoreHotSpot(*editor);
  EXPECT_EQ(Pixel(104, 53), 2);
}

}  // namespace
}  // namespace korvidex::testing
