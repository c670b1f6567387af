/*
 * Checks a 200-row screen kept as packed video bytes, in a 320-pixel mode with two bits per pixel
 * and a 640-pixel mode with one. Drawing calls change the bytes, and the tests look at them
 * through Pixel, through Area's rows of digits, or by comparing whole Video copies. A Screen also
 * carries state from call to call: the last point, the viewport, the palette and the text
 * position, so the order of calls within a test matters. Generation lets a caller notice a change
 * without comparing the bytes. Refused or wholly off-screen operations are expected to leave both
 * the bytes and Generation as they were.
 */
#include "core/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace korvidex {
namespace {

// A rectangle of the screen as rows of attribute digits, '.' for -1.
std::vector<std::string> Area(const Screen& screen, int x, int y, int width, int height) {
  std::vector<std::string> rows;
  for (int row = y; row < y + height; ++row) {
    std::string line;
    for (int column = x; column < x + width; ++column) {
      // Pixel gives a negative value off the screen, so a rectangle may reach past an edge and the
      // outside part shows as dots.
      const int pixel = screen.Pixel(column, row);
      line += pixel < 0 ? '.' : static_cast<char>('0' + pixel);
    }
    rows.push_back(line);
  }
  return rows;
}

Screen Screen320() {
  // A new Screen starts in the 640-pixel mode, so this is a real mode change and leaves the
  // 320-pixel defaults in force.
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  return screen;
}

void FillArea(Screen& screen, int x, int y, int width, int height, int colour) {
  // Both ends belong to the line, hence the - 1. The calls also move the last point, which matters
  // to a test that draws relatively afterwards.
  for (int row = y; row < y + height; ++row) screen.DrawLine(x, row, x + width - 1, row, colour);
}

// ---- Modes, palette, clearing --------------------------------------------------------

TEST(ScreenMode, ChangingModeClearsAndRestoresDefaults) {
  Screen screen;
  EXPECT_EQ(screen.Mode(), ScreenMode::Graphics640);
  // Each of these four calls leaves something behind that the mode change has to reset: a pixel, a
  // palette entry, a viewport and a text position.
  screen.PlotPixel(5, 5);
  screen.SetPalette(0, 1);
  screen.SetViewport(0, 0, 10, 10);
  screen.PrintAt(3, 4, "A", Newline::No);

  screen.SetScreenMode(ScreenMode::Graphics320);
  EXPECT_EQ(screen.Width(), 320);
  EXPECT_EQ(screen.TextColumns(), 40);
  EXPECT_EQ(screen.Pixel(5, 5), 0);
  for (const uint8_t byte : screen.Video()) ASSERT_EQ(byte, 0);
  EXPECT_EQ(screen.TextRow(), 1);
  EXPECT_EQ(screen.TextColumn(), 1);
  EXPECT_EQ((std::array{screen.PaletteColour(0), screen.PaletteColour(1), screen.PaletteColour(2),
                        screen.PaletteColour(3)}),
            (std::array{0, 3, 5, 7}));
  // The viewport is gone: clearing reaches the far corner.
  screen.PlotPixel(319, 199);
  // With the 0..10 viewport still in force, this clear would stop far short of (319, 199).
  screen.ClearScreen();
  EXPECT_EQ(screen.Pixel(319, 199), 0);

  screen.SetScreenMode(ScreenMode::Graphics640);
  EXPECT_EQ(screen.PaletteColour(0), 0);
  EXPECT_EQ(screen.PaletteColour(1), 15);
}

TEST(ScreenMode, SelectingTheCurrentModeKeepsEverything) {
  Screen screen = Screen320();
  screen.PlotPixel(7, 3, 2);
  screen.SetPalette(0, 1);
  screen.SetTextPosition(5, 6);
  // Taken after the setup, so that any later difference can come from the repeated SetScreenMode
  // alone. A reset to the same values would still be caught here if it counted as a change.
  const uint64_t generation = screen.Generation();

  screen.SetScreenMode(ScreenMode::Graphics320);
  EXPECT_EQ(screen.Pixel(7, 3), 2);
  EXPECT_EQ(screen.PaletteColour(0), 1);
  EXPECT_EQ(screen.TextRow(), 5);
  EXPECT_EQ(screen.TextColumn(), 6);
  EXPECT_EQ(screen.Generation(), generation);
}

TEST(ScreenClear, ClearsOnlyTheViewportCornersIncluded) {
  Screen screen = Screen320();
  FillArea(screen, 0, 0, 7, 4, 2);
  screen.SetTextPosition(9, 9);
  // The corners sort to columns 1 to 5 and rows 1 to 2, both ends included, which is the block of
  // zeros expected below.
  screen.SetViewport(5, 2, 1, 1);  // corners in either order
  screen.ClearScreen();
  EXPECT_EQ(Area(screen, 0, 0, 7, 4), (std::vector<std::string>{
                                          "2222222",
                                          "2000002",
                                          "2000002",
                                          "2222222",
                                      }));
  // The text position goes to (1, 1), the top left of the screen, although the viewport starts
  // elsewhere.
  EXPECT_EQ(screen.TextRow(), 1);
  EXPECT_EQ(screen.TextColumn(), 1);
}

// A clear of one row between x1 and x2 in either mode: within one byte, across two, and
// with whole bytes between partial ends; every pixel of the row outside it keeps its colour.
TEST(ScreenClear, ClearsExactlyTheColumnsOfTheViewportInEveryByteOfTheRow) {
  struct Span {
    int x1, x2;
  };
  for (const ScreenMode mode : {ScreenMode::Graphics320, ScreenMode::Graphics640}) {
    // A byte holds 4 pixels in one mode and 8 in the other, so a span tests different edges in
    // each. Columns 3 to 4 cross a byte boundary at 320 but lie inside one byte at 640; columns 8
    // to 15 are two whole bytes at 320 and one at 640.
    for (const Span span : {Span{1, 2}, Span{3, 4}, Span{6, 9}, Span{5, 43}, Span{0, 319}, Span{8, 15}}) {
      Screen screen;
      screen.SetScreenMode(mode);
      const int width = screen.Width();
      // Rows 0 and 2 are filled too, so that a clear which spills into a neighbouring row is seen.
      FillArea(screen, 0, 0, width, 3, 1);
      screen.SetViewport(span.x1, 1, span.x2, 1);
      screen.ClearScreen();
      std::string expected(static_cast<size_t>(width), '1');
      // The viewport includes x2 while the end of a range does not, hence the + 1.
      std::fill(expected.begin() + span.x1, expected.begin() + span.x2 + 1, '0');
      const std::vector<std::string> rows = Area(screen, 0, 0, width, 3);
      EXPECT_EQ(rows[1], expected) << span.x1 << ".." << span.x2 << " in mode " << static_cast<int>(mode);
      EXPECT_EQ(rows[0], std::string(static_cast<size_t>(width), '1'));
      EXPECT_EQ(rows[2], std::string(static_cast<size_t>(width), '1'));
    }
  }
}

TEST(ScreenPalette, SetPaletteMapsAnAttributeAndShowsAsAChange) {
  Screen screen = Screen320();
  const uint64_t generation = screen.Generation();
  // No pixel changes here, yet the picture does, so Generation has to move although the video
  // bytes stay the same.
  screen.SetPalette(3, 15);
  EXPECT_EQ(screen.PaletteColour(3), 15);
  EXPECT_GT(screen.Generation(), generation);
}

// ---- Pixels ---------------------------------------------------------------------------

TEST(ScreenPixel, ColoursBecomeTheModesAttributes) {
  struct Case {
    ScreenMode mode;
    int colour;
    int attribute;
  };
  // A colour above the mode's highest attribute comes out as that highest one: 7 gives 3 at 320,
  // and 3 gives 1 at 640. The default colour does the same, so a call without a colour draws in 3
  // or 1.
  const Case cases[] = {
      {ScreenMode::Graphics320, 0, 0},  {ScreenMode::Graphics320, 1, 1},
      {ScreenMode::Graphics320, 2, 2},  {ScreenMode::Graphics320, 3, 3},
      {ScreenMode::Graphics320, 7, 3},  {ScreenMode::Graphics320, 15, 3},
      {ScreenMode::Graphics320, Screen::kDefaultColour, 3},
      {ScreenMode::Graphics640, 0, 0},  {ScreenMode::Graphics640, 1, 1},
      {ScreenMode::Graphics640, 3, 1},  {ScreenMode::Graphics640, 15, 1},
      {ScreenMode::Graphics640, Screen::kDefaultColour, 1},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.SetScreenMode(c.mode);
    // Without this pixel, the colour 0 cases would pass even if plotting 0 did nothing.
    screen.PlotPixel(9, 4, 1);  // something to overwrite
    screen.PlotPixel(9, 4, c.colour);
    EXPECT_EQ(screen.ReadPixel(9, 4), c.attribute) << "colour " << c.colour;
    EXPECT_EQ(screen.ReadPixel(8, 4), 0);
    EXPECT_EQ(screen.ReadPixel(10, 4), 0);
  }
}

TEST(ScreenPixel, RoundsHalvesToEven) {
  // Exact halves go to the even neighbour on either side of zero: 2.5 and -2.5 give 2 and -2,
  // while 3.5 gives 4. Values just off a half, such as 2.4999 and 2.5001, go to the nearest whole
  // number.
  const std::pair<double, int> cases[] = {
      {2.5, 2}, {3.5, 4}, {0.5, 0}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {7.0, 7}, {-3.2, -3}, {-3.7, -4},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;

  Screen screen = Screen320();
  // The point becomes (2, 4), which is the middle of the bottom row in the 3 by 3 area that starts
  // at (1, 2). The last point holds the rounded position, and ReadPixel rounds in the same way:
  // (1.5, 4.4) is also (2, 4).
  screen.PlotPixel(2.5, 3.5, 1);
  EXPECT_EQ(Area(screen, 1, 2, 3, 3), (std::vector<std::string>{"000", "000", "010"}));
  EXPECT_EQ(screen.LastPointX(), 2);
  EXPECT_EQ(screen.LastPointY(), 4);
  EXPECT_EQ(screen.ReadPixel(1.5, 4.4), 1);
}

TEST(ScreenPixel, OutsideTheScreenNothingIsDrawnAndReadGivesMinusOne) {
  Screen screen = Screen320();
  const auto video = screen.Video();
  const uint64_t generation = screen.Generation();
  // The points lie one step past each edge, where an off-by-one test would let a write through,
  // and one lies far away.
  for (const auto& [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-5000, 90000}}) {
    screen.PlotPixel(x, y, 3);
    EXPECT_EQ(screen.ReadPixel(x, y), -1);
  }
  EXPECT_EQ(screen.Video(), video);
  EXPECT_EQ(screen.Generation(), generation);
  EXPECT_EQ(screen.ReadPixel(319, 199), 0);

  screen.SetScreenMode(ScreenMode::Graphics640);
  screen.PlotPixel(639, 199);
  EXPECT_EQ(screen.ReadPixel(639, 199), 1);
  // The bottom right pixel is the lowest bit of the last byte, so a write one pixel further would
  // land outside the video memory.
  EXPECT_EQ(screen.Video()[kVideoBytes - 1], 0x01);
  EXPECT_EQ(screen.ReadPixel(640, 199), -1);
}

TEST(ScreenPixel, RelativeStepsStartFromTheLastPoint) {
  Screen screen = Screen320();
  screen.PlotPixel(3, 1, 1);
  // The steps go from (3, 1) to (5, 2) and then to (1, 2). The second step starts from the point
  // plotted by the first, not from the original one, and has no colour, so it draws in 3.
  screen.PlotPixelRelative(2, 1, 2);
  screen.PlotPixelRelative(-4, 0.5);  // 0.5 rounds to 0
  EXPECT_EQ(Area(screen, 0, 0, 6, 3), (std::vector<std::string>{
                                          "000000",
                                          "000100",
                                          "030002",
                                      }));
  EXPECT_EQ(screen.LastPointX(), 1);
  EXPECT_EQ(screen.LastPointY(), 2);
}

TEST(ScreenPixel, VideoMemoryHoldsLeftmostPixelInTheHighBits) {
  Screen screen = Screen320();
  screen.PlotPixel(4, 1, 3);
  screen.PlotPixel(7, 1, 1);
  // Pixels 4 to 7 share the second byte of the row. Pixel 4 puts 3 into the top two bits (0xC0)
  // and pixel 7 puts 1 into the lowest two (0x01). Row 1 starts right after row 0, at
  // kBytesPerRow.
  EXPECT_EQ(screen.Video()[kBytesPerRow + 1], 0xC1);
  screen.SetScreenMode(ScreenMode::Graphics640);
  screen.PlotPixel(8, 2);
  screen.PlotPixel(15, 2);
  // With one bit per pixel, pixels 8 and 15 are the top and bottom bits of the same byte: 0x80 +
  // 0x01.
  EXPECT_EQ(screen.Video()[2 * kBytesPerRow + 1], 0x81);
}

// ---- Lines, frames and paths ---------------------------------------------------------

TEST(ScreenLine, DrawsBothEndPointsInEveryDirection) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> pixels;
  };
  // A line must give the same pixels from either end. Where it passes exactly between two pixels,
  // the smaller coordinate wins: from (0, 0) to (4, 2), column 1 is at height 0.5 and takes row 0,
  // and column 3 is at 1.5 and takes row 1. This differs from the half-to-even rule for plotted
  // points.
  const Case cases[] = {
      {0, 0, 4, 2, {"33000", "00330", "00003"}},
      {4, 2, 0, 0, {"33000", "00330", "00003"}},
      {0, 0, 1, 4, {"30", "30", "30", "03", "03"}},
      {1, 4, 0, 0, {"30", "30", "30", "03", "03"}},
      {0, 2, 2, 0, {"003", "030", "300"}},
      {1, 0, 1, 2, {"030", "030", "030"}},
      {1, 1, 3, 1, {"0000", "0333", "0000"}},
      {3, 1, 1, 1, {"0000", "0333", "0000"}},
      {2, 1, 2, 1, {"000", "003", "000"}},
  };
  for (const Case& c : cases) {
    Screen screen = Screen320();
    screen.DrawLine(c.x1, c.y1, c.x2, c.y2);
    const int width = static_cast<int>(c.pixels[0].size());
    const int height = static_cast<int>(c.pixels.size());
    // The extra row below the expected picture must stay blank, so a line that runs on downwards
    // is caught.
    EXPECT_EQ(Area(screen, 0, 0, width + 1, height + 1)[height], std::string(static_cast<size_t>(width) + 1, '0'));
    std::vector<std::string> drawn = Area(screen, 0, 0, width, height);
    EXPECT_EQ(drawn, c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    // The last point is the second end as it was passed, also when the line was given right to
    // left or upwards.
    EXPECT_EQ(screen.LastPointX(), c.x2);
    EXPECT_EQ(screen.LastPointY(), c.y2);
  }
}

TEST(ScreenLine, ClippedLineKeepsThePixelsOfTheWholeLine) {
  // The same line once wholly on the screen and once shifted so that it starts far off it.
  Screen whole = Screen320();
  whole.DrawLine(10, 10, 310, 110, 2);
  Screen shifted = Screen320();
  // The shifted line runs from (-290, -90) to (10, 10), so just its end is visible. Starting
  // afresh at the screen edge with a rounded point would move some steps; the pixels must match
  // those 300 columns and 100 rows further on in the whole line.
  shifted.DrawLine(10 - 300, 10 - 100, 310 - 300, 110 - 100, 2);
  for (int x = 0; x <= 10; ++x) {
    for (int y = 0; y <= 10; ++y) EXPECT_EQ(shifted.Pixel(x, y), whole.Pixel(x + 300, y + 100)) << x << "," << y;
  }
  Screen huge = Screen320();
  // The ends are 4,000,000,000 apart, more than a 32-bit int can hold, so the length has to be
  // worked out in a wider type. Visiting the line pixel by pixel would also take four billion
  // steps for 320 visible ones.
  huge.DrawLine(-2'000'000'000, 5, 2'000'000'000, 5, 1);
  EXPECT_EQ(Area(huge, 0, 4, 320, 3)[1], std::string(320, '1'));
}

TEST(ScreenFrame, SolidFrameOutlinesTheRectangle) {
  Screen screen = Screen320();
  screen.DrawFrame(4, 3, 1, 0, 2);
  EXPECT_EQ(Area(screen, 0, 0, 6, 5), (std::vector<std::string>{
                                          "022220",
                                          "020020",
                                          "020020",
                                          "022220",
                                          "000000",
                                      }));
  // The corners may come in either order, and the last point is the second one as given, here the
  // top left.
  EXPECT_EQ(screen.LastPointX(), 1);
  EXPECT_EQ(screen.LastPointY(), 0);
}

TEST(ScreenFrame, PatternSetsItsOneBitsAndLeavesTheRest) {
  Screen screen = Screen320();
  FillArea(screen, 0, 0, 40, 6, 1);
  // The pattern is read from its highest bit. 0x5555 starts with a zero, so pixel 0 of a side is
  // left alone and pixel 1 is set; the background of 1 makes the skipped pixels visible.
  screen.DrawFrame(0, 0, 39, 5, 3, 21845);  // 0x5555: every second pixel
  const std::string side = [] {
    std::string line;
    for (int x = 0; x < 40; ++x) line += x % 2 ? '3' : '1';
    return line;
  }();
  const std::vector<std::string> pixels = Area(screen, 0, 0, 40, 6);
  EXPECT_EQ(pixels[0], side);
  EXPECT_EQ(pixels[5], "3" + side.substr(1));  // the left side's sixth pixel is a one bit
  EXPECT_EQ(pixels[2].substr(1, 38), std::string(38, '1'));
  std::string left, right;
  for (const std::string& row : pixels) {
    left += row.front();
    right += row.back();
  }
  // The left side counts its pattern from the top, so rows 1, 3 and 5 are set.
  EXPECT_EQ(left, "131313");
  EXPECT_EQ(right, "331313");  // the top and bottom set their ends, the side its one bits

  Screen sparse = Screen320();
  // With just the highest bit set, pixels 0, 16 and 32 of the top are drawn. Column 40 would be
  // bit 8 of the repeat and stay blank, so its pixel shows that the right side starts the pattern
  // again instead of carrying on from the top.
  sparse.DrawFrame(0, 0, 40, 0, 3, 0x8000);  // the pattern repeats every 16 pixels
  std::string expected(41, '0');
  expected[0] = expected[16] = expected[32] = '3';
  expected[40] = '3';  // the first pixel of the right side
  EXPECT_EQ(Area(sparse, 0, 0, 41, 1)[0], expected);
}

TEST(ScreenPath, PenMovesDrawFromTheLastPoint) {
  Screen screen = Screen320();
  // Plotting in colour 0 moves the last point without leaving a mark.
  screen.PlotPixel(1, 1, 0);
  // From (1, 1) the pen goes to (4, 1), (4, 3), (3, 3) and (3, 2). Letters count in either case,
  // and the pen ends where the last move ended.
  screen.DrawPath("R3 D2 l1 U1");
  EXPECT_EQ(Area(screen, 0, 0, 6, 4), (std::vector<std::string>{
                                          "000000",
                                          "033330",
                                          "000330",
                                          "000330",
                                      }));
  EXPECT_EQ(screen.LastPointX(), 3);
  EXPECT_EQ(screen.LastPointY(), 2);

  Screen frame;  // the title-screen border
  frame.PlotPixel(0, 0);
  frame.DrawPath("R639 D199 L639 U199");
  // Both edges are drawn in attribute 1, so a sum of 2 means that neither has a gap.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(frame.Pixel(x, 0) + frame.Pixel(x, 199), 2) << x;
  for (int y = 0; y < 200; ++y) ASSERT_EQ(frame.Pixel(0, y) + frame.Pixel(639, y), 2) << y;
  EXPECT_EQ(frame.Pixel(1, 1), 0);
}

// ---- Fill -----------------------------------------------------------------------------

TEST(ScreenFill, TilesTheBoundedAreaByScreenRowAndColumn) {
  Screen screen = Screen320();
  screen.DrawFrame(0, 0, 6, 4, 3);
  const std::array<uint8_t, 3> tile = {0x1B, 0xE4, 0x00};  // 0123, 3210, 0000
  // Rows pick the tile byte by y % 3 and columns pick the pixel by x % 4, counted from the
  // screen's corner and not from the start point. Row 1 uses 0xE4 (3210), so columns 1 to 5 show
  // 2, 1, 0, 3, 2. Border colour 15 stands for attribute 3, as it does when plotting.
  screen.TileFill(2, 2, tile, 15);
  EXPECT_EQ(Area(screen, 0, 0, 8, 6), (std::vector<std::string>{
                                          "33333330",
                                          "32103230",
                                          "30000030",
                                          "31230130",
                                          "33333330",
                                          "00000000",
                                      }));
  EXPECT_EQ(screen.LastPointX(), 2);
  EXPECT_EQ(screen.LastPointY(), 2);
}

TEST(ScreenFill, AreaIsFourConnectedAndDecidedBeforePainting) {
  // A diagonal gap does not let the fill through; the solid tile paints the border colour
  // itself, yet the fill stays in its area and ends.
  Screen screen = Screen320();
  // The diagonal from (0, 3) to (3, 0) touches itself at corners alone, so a fill that also moved
  // diagonally would leak through it.
  screen.DrawLine(0, 3, 3, 0, 3);
  screen.PlotPixel(6, 6, 2);
  const std::array<uint8_t, 1> solid = {0xFF};
  screen.TileFill(0, 0, solid, 7);
  EXPECT_EQ(Area(screen, 0, 0, 5, 5), (std::vector<std::string>{
                                          "33330",
                                          "33300",
                                          "33000",
                                          "30000",
                                          "00000",
                                      }));
  // The filled corner is solid 3 by now and the border is 3, so this fill covers the rest of the
  // screen, down to the far corner.
  screen.TileFill(4, 4, solid, 3);
  EXPECT_EQ(screen.Pixel(319, 199), 3);
  EXPECT_EQ(screen.Pixel(6, 6), 3);  // pixels of other colours are painted over
}

TEST(ScreenFill, StartingOnTheBorderOrOffTheScreenPaintsNothing) {
  Screen screen = Screen320();
  screen.PlotPixel(5, 5, 3);
  const auto video = screen.Video();
  const std::array<uint8_t, 1> solid = {0x55};
  // The start pixel has attribute 3, which is what colour 15 comes to in this mode, so the
  // comparison must be made after the colour is converted.
  screen.TileFill(5, 5, solid, 15);
  screen.TileFill(-1, 5, solid, 15);
  screen.TileFill(5, 200, solid, 15);
  EXPECT_EQ(screen.Video(), video);
}

TEST(ScreenFill, InTheTwoColourModeATileByteHoldsEightPixels) {
  Screen screen;
  screen.DrawFrame(0, 0, 11, 3);
  const std::array<uint8_t, 2> tile = {0xA5, 0x0F};
  // Row 1 takes the second byte, 0x0F, and row 2 the first, 0xA5. Columns 8 to 10 begin the byte
  // again: in row 2 they show 1, 0, 1, the first three bits of 0xA5.
  screen.TileFill(1, 1, tile, 1);
  EXPECT_EQ(Area(screen, 0, 0, 13, 4), (std::vector<std::string>{
                                           "1111111111110",
                                           "1000111100010",
                                           "1010010110110",
                                           "1111111111110",
                                       }));
}

TEST(ScreenFill, MatchesAPlainFloodOnABusyScreen) {
  // Walls in the border colour and stray pixels of other colours all over both screens,
  // against a pixel-at-a-time flood worked out here.
  for (const ScreenMode mode : {ScreenMode::Graphics320, ScreenMode::Graphics640}) {
    Screen screen;
    screen.SetScreenMode(mode);
    const int width = screen.Width();
    const int border = mode == ScreenMode::Graphics320 ? 2 : 1;
    // The fixed seed keeps a run repeatable. The shift drops the lowest bits of the generator,
    // which repeat after very few steps when the modulus is a power of two.
    uint32_t seed = 12345;
    auto next = [&seed](int limit) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(limit));
    };
    for (int wall = 0; wall < 60; ++wall) {
      // C++ leaves open in which order these arguments are evaluated, so another compiler may draw
      // another scene. That is harmless, since both floods work on the same finished screen.
      screen.DrawLine(next(width), next(200), next(width), next(200), border);
    }
    // Strays avoid the border attribute: 1 or 3 where the border is 2, and 0 where it is 1. Those
    // that fall on a wall open gaps in it.
    for (int stray = 0; stray < 400; ++stray) screen.PlotPixel(next(width), next(200), mode == ScreenMode::Graphics320 ? 1 + 2 * next(2) : 0);
    int start_x = 0, start_y = 0;
    while (screen.Pixel(start_x, start_y) == border) start_x = next(width), start_y = next(200);

    std::vector<std::vector<bool>> inside(200, std::vector<bool>(static_cast<size_t>(width)));
    // A pixel is marked when it is put on the list, not when it is taken off, so it is listed once
    // at most.
    std::vector<std::pair<int, int>> todo = {{start_x, start_y}};
    inside[start_y][start_x] = true;
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
        // The test for being off the screen has to come first, because a negative nx or ny must
        // not reach the index into inside.
        if (screen.Pixel(nx, ny) < 0 || screen.Pixel(nx, ny) == border || inside[ny][nx]) continue;
        inside[ny][nx] = true;
        todo.push_back({nx, ny});
      }
    }
    // Copied before TileFill runs, so that the expected picture starts from the same walls and
    // strays.
    Screen expected = screen;
    const std::array<uint8_t, 3> tile = {0x9C, 0x27, 0xE1};
    const int per_byte = 8 / screen.BitsPerPixel();
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!inside[y][x]) continue;
        // The leftmost pixel sits in the highest bits. At 320, x % 4 == 0 gives a shift of 6 and x
        // % 4 == 3 gives 0; at 640 the shift runs from 7 down to 0.
        const int shift = 8 - screen.BitsPerPixel() * (x % per_byte + 1);
        // The tile contains the border colour itself in both modes, so a fill that judged pixels
        // by what it had already painted would stop too early and differ from this picture.
        expected.PlotPixel(x, y, (tile[y % 3] >> shift) & (mode == ScreenMode::Graphics320 ? 3 : 1));
      }
    }
    screen.TileFill(start_x, start_y, tile, border);
    EXPECT_EQ(screen.Video(), expected.Video()) << (mode == ScreenMode::Graphics320 ? "320" : "640");
  }
}

// ---- Image blocks ---------------------------------------------------------------------

constexpr std::array<uint16_t, 10> kCrossHair = {16, 8, 0xC000, 0xC000, 0xC000, 0x3F3F,
                                                 0xC000, 0xC000, 0xC000, 0};

TEST(ScreenImage, CellBlockRowsAreLittleEndianWordsOfLeftAndRightPixels) {
  Screen screen = Screen320();
  FillArea(screen, 8, 8, 8, 8, 1);
  // The first two words are the width in bits and the height: 16 bits are 8 pixels of 2 bits. A
  // row word of 0xC000 is stored as the bytes 0x00, 0xC0, so its left four pixels are 0 and the
  // right four begin with a 3.
  ASSERT_EQ(screen.PutImage(8, 8, kCrossHair, PutMode::Replace), ImageResult::Done);
  EXPECT_EQ(Area(screen, 8, 8, 8, 8), (std::vector<std::string>{
                                          "00003000",
                                          "00003000",
                                          "00003000",
                                          "03330333",
                                          "00003000",
                                          "00003000",
                                          "00003000",
                                          "00000000",
                                      }));
  std::array<uint16_t, 10> block{};
  // The corners are given bottom right first; the block is the same as from the top left, and the
  // last point becomes the second corner.
  ASSERT_EQ(screen.GetImage(15, 15, 8, 8, block), ImageResult::Done);
  EXPECT_EQ(block, kCrossHair);
  EXPECT_EQ(screen.LastPointX(), 8);
  EXPECT_EQ(screen.LastPointY(), 8);
}

TEST(ScreenImage, RowsArePackedIntoWholeBytesAcrossWords) {
  // Three pixels of 2 bits make one byte per row, so rows share words; the two low bits
  // beyond the last pixel are zero.
  Screen screen = Screen320();
  screen.PlotPixel(5, 0, 1);
  screen.PlotPixel(6, 0, 2);
  screen.PlotPixel(7, 0, 3);
  screen.PlotPixel(8, 0, 3);  // just outside the rectangle
  screen.PlotPixel(5, 1, 3);
  screen.PlotPixel(5, 2, 2);
  std::array<uint16_t, 5> block;
  block.fill(0xFFFF);
  ASSERT_EQ(screen.GetImage(5, 0, 7, 2, block), ImageResult::Done);
  // The rows are 0x6C (1, 2, 3 and padding), 0xC0 and 0x80. The first two share the word 0xC06C,
  // and the third leaves a high byte that is written as zero. Header and data take four words, so
  // the fifth keeps its filler.
  EXPECT_EQ(block, (std::array<uint16_t, 5>{6, 3, 0xC06C, 0x0080, 0xFFFF}));

  Screen wide;
  for (int x = 3; x < 12; x += 2) wide.PlotPixel(x, 0);
  std::array<uint16_t, 3> row{};
  ASSERT_EQ(wide.GetImage(3, 0, 12, 0, row), ImageResult::Done);  // ten pixels of one bit
  // Ten pixels starting with a lit one are 10101010 10, or the bytes 0xAA and 0x80, which make the
  // word 0x80AA.
  EXPECT_EQ(row, (std::array<uint16_t, 3>{10, 1, 0x80AA}));
}

TEST(ScreenImage, PutDrawsAtAnyPixelInBothModes) {
  struct Case {
    ScreenMode mode;
    int x;
  };
  // Columns 8 and 16 start on a byte and the others inside one, so the block's rows have to be
  // shifted across byte boundaries. Nine pixels also fill no whole number of bytes in either mode.
  for (const Case c : {Case{ScreenMode::Graphics320, 8}, Case{ScreenMode::Graphics320, 13},
                       Case{ScreenMode::Graphics320, 310}, Case{ScreenMode::Graphics640, 16},
                       Case{ScreenMode::Graphics640, 29}, Case{ScreenMode::Graphics640, 627}}) {
    Screen source;
    source.SetScreenMode(c.mode);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 9; ++x) source.PlotPixel(x + 1, y + 2, (x * 7 + y * 3) % 4);
    }
    std::array<uint16_t, 40> block{};
    ASSERT_EQ(source.GetImage(1, 2, 9, 6, block), ImageResult::Done);

    Screen target;
    target.SetScreenMode(c.mode);
    // The filled area is one pixel larger than the image on each side, so a write outside the 9 by
    // 5 block changes a 1.
    FillArea(target, c.x - 1, 10, 11, 7, 1);
    ASSERT_EQ(target.PutImage(c.x, 11, block, PutMode::Replace), ImageResult::Done) << c.x;
    for (int y = 0; y < 7; ++y) {
      const std::string row = Area(target, c.x - 1, 10 + y, 11, 1)[0];
      if (y == 0 || y == 6) {
        EXPECT_EQ(row, std::string(11, '1')) << c.x;
      } else {
        EXPECT_EQ(row.front(), '1') << c.x;
        EXPECT_EQ(row.back(), c.x + 9 < target.Width() ? '1' : '.') << c.x;
        // Target row 1 of the area holds source row 2, where the image was taken from, hence 1 +
        // y.
        EXPECT_EQ(row.substr(1, 9), Area(source, 1, 1 + y, 9, 1)[0]) << c.x << " row " << y;
      }
    }
  }
}

TEST(ScreenImage, XorTwiceRestoresTheScreen) {
  // Column 40 starts on a byte and 42 in the middle of one, so Xor is tried with and without
  // shifting.
  for (const int x : {40, 42}) {
    Screen screen = Screen320();
    for (int y = 0; y < 10; ++y) screen.DrawLine(36, y, 60, y + 3, y % 4);
    const auto video = screen.Video();
    std::array<uint16_t, 18> block = {32, 8};
    // A block of 32 bits by 8 rows needs 16 data words after the two header words. The first is
    // 0x2468, stored as 0x68, 0x24; products beyond 16 bits are cut off by the cast.
    for (size_t k = 2; k < block.size(); ++k) block[k] = static_cast<uint16_t>(0x1234 * k);
    ASSERT_EQ(screen.PutImage(x, 1, block, PutMode::Xor), ImageResult::Done);
    EXPECT_NE(screen.Video(), video);
    // The block's first pixel is 1 (its first byte is 0x68).
    EXPECT_EQ(screen.Pixel(x, 1), ((video[kBytesPerRow + x / 4] >> (6 - 2 * (x % 4))) & 3) ^ 1);
    ASSERT_EQ(screen.PutImage(x, 1, block, PutMode::Xor), ImageResult::Done);
    EXPECT_EQ(screen.Video(), video);
  }
}

TEST(ScreenImage, ReplaceWithZeroRowsClearsTheCell) {
  Screen screen = Screen320();
  FillArea(screen, 0, 0, 10, 10, 2);
  const std::array<uint16_t, 10> blank = {16, 8};
  // Zero pixels are written like any others in Replace mode and are not treated as transparent, so
  // a blank block erases what was there.
  ASSERT_EQ(screen.PutImage(0, 0, blank, PutMode::Replace), ImageResult::Done);
  const std::vector<std::string> pixels = Area(screen, 0, 0, 10, 10);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(pixels[y], y < 8 ? "0000000022" : "2222222222");
}

TEST(ScreenImage, RefusedOperationsReportFiveAndChangeNothing) {
  Screen screen = Screen320();
  FillArea(screen, 300, 0, 20, 10, 1);
  const auto video = screen.Video();
  const uint64_t generation = screen.Generation();
  // An 8 by 8 cell at 320 needs 2 + 8 = 10 words. The data must be checked against the size in the
  // header before a pixel is drawn.
  const std::array<uint16_t, 9> short_cell = {16, 8};  // one row word missing
  EXPECT_EQ(screen.PutImage(316, 0, kCrossHair, PutMode::Replace), ImageResult::Refused);  // would end at x = 323
  // Eight rows from 193 would end at row 200, one below the screen. An image that does not fit is
  // refused whole, not clipped as lines are.
  EXPECT_EQ(screen.PutImage(0, 193, kCrossHair, PutMode::Xor), ImageResult::Refused);
  EXPECT_EQ(screen.PutImage(-1, 0, kCrossHair, PutMode::Replace), ImageResult::Refused);
  EXPECT_EQ(screen.PutImage(0, 0, short_cell, PutMode::Replace), ImageResult::Refused);
  // A single word holds the width but no height, so the span's length has to be checked before the
  // header is read.
  EXPECT_EQ(screen.PutImage(0, 0, std::span<const uint16_t>(kCrossHair).first(1), PutMode::Replace), ImageResult::Refused);
  EXPECT_EQ(screen.Video(), video);
  EXPECT_EQ(screen.Generation(), generation);
  EXPECT_EQ(screen.PutImage(312, 192, kCrossHair, PutMode::Replace), ImageResult::Done);  // the last cell fits

  std::array<uint16_t, 9> block;
  block.fill(7);
  EXPECT_EQ(screen.GetImage(0, 0, 7, 7, block), ImageResult::Refused);
  EXPECT_EQ(screen.GetImage(316, 0, 323, 7, std::span<uint16_t>(block)), ImageResult::Refused);
  // Not even the two header words may be written when the block is too small or the rectangle
  // leaves the screen.
  for (const uint16_t word : block) EXPECT_EQ(word, 7);
}

TEST(ScreenImage, WholeScreenBlockRoundTrips) {
  Screen screen = Screen320();
  for (int y = 0; y < 200; ++y) screen.DrawLine(0, y, 319, 199 - y, y % 4);
  // A row of 320 pixels is 80 bytes, so 200 rows make 8000 words; with the two header words that
  // is 8002, and the + 1 leaves a spare word to show that a larger block is accepted.
  std::vector<uint16_t> snapshot(ImageBlockWords(320, 200, ScreenMode::Graphics320) + 1);
  ASSERT_EQ(snapshot.size(), 8003u);
  ASSERT_EQ(screen.GetImage(0, 0, 319, 199, snapshot), ImageResult::Done);
  EXPECT_EQ(snapshot[0], 640);
  EXPECT_EQ(snapshot[1], 200);
  const auto video = screen.Video();
  screen.ClearScreen();
  ASSERT_EQ(screen.PutImage(0, 0, snapshot, PutMode::Replace), ImageResult::Done);
  EXPECT_EQ(screen.Video(), video);
}

// ---- Text -----------------------------------------------------------------------------

TEST(ScreenText, GlyphsUseTheFontInTheForegroundOnTheBackground) {
  const auto& font = ScreenFont();
  for (const ScreenMode mode : {ScreenMode::Graphics320, ScreenMode::Graphics640}) {
    Screen screen;
    screen.SetScreenMode(mode);
    // Text row 2 covers pixel rows 8 to 15. Filling it first shows that the unlit pixels of a
    // glyph are painted in 0 and do not let the old picture through.
    FillArea(screen, 0, 8, 40, 8, 2);
    const int foreground = mode == ScreenMode::Graphics320 ? 3 : 1;
    // The literal is split because A is a hex digit: written together, \xC9A would be read as one
    // escape. Text columns count from 1, so column 3 starts at pixel 16.
    screen.PrintAt(2, 3, "\xC9" "A", Newline::No);
    for (int glyph = 0; glyph < 2; ++glyph) {
      const uint8_t ch = glyph == 0 ? 0xC9 : 'A';
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          // The font holds 8 bytes per character, one for each row from the top, with the leftmost
          // pixel in the highest bit.
          const int lit = (font[ch * 8 + row] >> (7 - column)) & 1;
          ASSERT_EQ(screen.Pixel(16 + 8 * glyph + column, 8 + row), lit ? foreground : 0);
        }
      }
    }
    EXPECT_EQ(screen.TextRow(), 2);
    EXPECT_EQ(screen.TextColumn(), 5);
  }
}

TEST(ScreenText, FontHasTheCodePage437LineShapes) {
  const auto& font = ScreenFont();
  auto shape = [&font](int ch) { return std::vector<uint8_t>(font.begin() + ch * 8, font.begin() + ch * 8 + 8); };
  // 179 is a vertical bar through every row, 196 a horizontal bar across the cell.
  const std::vector<uint8_t> bar = shape(179);
  EXPECT_NE(bar[0], 0);
  EXPECT_EQ(bar, std::vector<uint8_t>(8, bar[0]));
  const std::vector<uint8_t> dash = shape(196);
  EXPECT_NE(std::find(dash.begin(), dash.end(), 0xFF), dash.end());
  // Seven blank rows and one of 0xFF: the bar is one pixel thick and reaches both cell edges, so
  // neighbouring cells join up.
  EXPECT_EQ(std::count(dash.begin(), dash.end(), 0), 7);
  // 218 joins a line going right with one going down: its bottom row is 179's bar.
  EXPECT_EQ(shape(218)[7], bar[0]);
  for (const int arrow : {24, 25, 26, 27}) EXPECT_NE(shape(arrow), std::vector<uint8_t>(8, 0)) << arrow;
  EXPECT_NE(shape('A'), shape('B'));
}

TEST(ScreenText, PositionAdvancesWrapsAndStartsNewLines) {
  Screen screen = Screen320();
  screen.PrintAt(3, 39, "ab", Newline::No);  // fills the row to its end
  EXPECT_EQ(screen.TextRow(), 3);
  // After the last cell is written the column stays at 40 and the wrap waits for the next
  // character. TextColumn therefore cannot tell a full row from one whose last cell is still to be
  // written.
  EXPECT_EQ(screen.TextColumn(), 40);
  screen.Print("c", Newline::No);  // wraps
  // The wrapped character is compared with one printed directly at row 4, column 1.
  Screen reference = Screen320();
  reference.PrintAt(4, 1, "c", Newline::No);
  EXPECT_EQ(Area(screen, 0, 24, 8, 8), Area(reference, 0, 24, 8, 8));
  EXPECT_EQ(screen.TextRow(), 4);
  EXPECT_EQ(screen.TextColumn(), 2);
  screen.Print("d", Newline::Yes);
  EXPECT_EQ(screen.TextRow(), 5);
  EXPECT_EQ(screen.TextColumn(), 1);
  // A full row followed by a newline moves down once, not twice.
  screen.PrintAt(6, 1, std::string(40, 'x'), Newline::Yes);
  // The waiting wrap and the newline count as one move, from row 6 to row 7.
  EXPECT_EQ(screen.TextRow(), 7);
  EXPECT_EQ(screen.TextColumn(), 1);
}

TEST(ScreenText, NewlineOnRow25ScrollsTheWholeScreenUpOneTextRow) {
  Screen screen = Screen320();
  screen.SetViewport(100, 100, 120, 120);  // scrolling ignores the viewport
  // A scroll moves the picture up by 8 pixel rows, so this pixel is expected at (0, 0) and the
  // next one at (319, 191). Plotting reaches both although they lie outside the viewport.
  screen.PlotPixel(0, 8, 1);
  screen.PlotPixel(319, 199, 2);
  screen.PlotPixel(5, 3, 3);  // leaves the screen
  const auto before = screen.Video();
  screen.PrintAt(25, 40, "", Newline::No);
  EXPECT_EQ(screen.Video(), before);  // writing in the last cell alone never scrolls
  screen.PrintAt(25, 1, "", Newline::Yes);
  EXPECT_EQ(screen.Pixel(0, 0), 1);
  EXPECT_EQ(screen.Pixel(319, 191), 2);
  EXPECT_EQ(screen.Pixel(5, 3), 0);
  EXPECT_EQ(Area(screen, 0, 192, 320, 8), std::vector<std::string>(8, std::string(320, '0')));
  // The text position stays on the bottom row, since the picture moved instead.
  EXPECT_EQ(screen.TextRow(), 25);
  EXPECT_EQ(screen.TextColumn(), 1);
  // Filling the last cell of the screen puts off the wrap, and with it the scroll, as at the end
  // of any other row.
  screen.PrintAt(25, 40, "z", Newline::No);
  EXPECT_EQ(screen.Pixel(0, 0), 1);  // no scroll yet
}

TEST(ScreenText, NumbersHaveALeadingSignOrBlankAndATrailingBlank) {
  const std::pair<long, std::string> cases[] = {{5, " 5 "}, {-3, "-3 "}, {0, " 0 "}, {-32768, "-32768 "}, {40000, " 40000 "}};
  for (const auto& [value, text] : cases) {
    Screen shown;
    shown.PrintAt(1, 1, text, Newline::No);
    Screen screen;
    screen.SetTextPosition(1, 1);
    screen.PrintNumber(value, Newline::No);
    // Blanks on an empty screen leave no trace in the video bytes, so the column check below is
    // what proves that they were printed.
    EXPECT_EQ(screen.Video(), shown.Video()) << value;
    EXPECT_EQ(screen.TextColumn(), static_cast<int>(text.size()) + 1);
  }
}

TEST(ScreenGeneration, ChangesWithVisibleChangesOnly) {
  Screen screen = Screen320();
  uint64_t generation = screen.Generation();
  // Each call takes over the current value, so the answer covers what happened since the previous
  // call and not since the start.
  auto changed = [&] {
    const bool result = screen.Generation() != generation;
    generation = screen.Generation();
    return result;
  };
  std::array<uint16_t, 10> block{};
  EXPECT_EQ(screen.GetImage(0, 0, 7, 7, block), ImageResult::Done);
  screen.ReadPixel(3, 3);
  // Reading pixels or copying a block out changes nothing visible, so neither may look like a
  // change.
  EXPECT_FALSE(changed());
  screen.PlotPixel(1, 1);
  EXPECT_TRUE(changed());
  ASSERT_EQ(screen.PutImage(0, 0, kCrossHair, PutMode::Xor), ImageResult::Done);
  EXPECT_TRUE(changed());
  screen.Print("x", Newline::No);
  EXPECT_TRUE(changed());
  const std::array<uint8_t, 1> tile = {0x55};
  screen.TileFill(100, 100, tile, 3);
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace korvidex
