/*
 * Drives the bitmap draw loop with scripted keys and checks the result by pixel, cursor cell and
 * return value. GoogleTest builds a new fixture for each test, so no snapshot or cursor carries
 * over between tests, while several runs inside one test share the editor and its stored picture.
 * A script ending in Esc brings the loop back with LoopTop, the cross and ticks gone. A script
 * that just runs out gives nullopt and leaves the screen as it stood while waiting, which the
 * blink, tick and label tests rely on.
 */
#include <array>
#include <cstdint>
#include <string>

#include "bitmap/cursor_routines.h"
#include "bitmap_fixture.h"
#include "support/editor_writes.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// A frame of colour 3 round (40, 40)-(100, 90), the cross on cell (6, 6) inside it.
constexpr int kFrameLeft = 40, kFrameTop = 40, kFrameRight = 100, kFrameBottom = 90;
// An 8-pixel cell puts this one on pixels 48..55 both ways, with its hot spot at (52, 51), well
// inside the frame.
constexpr Cell kInsideFrame{6, 6};

struct FillCase {
  const char* keys;
  // One byte per row, repeating every four rows. Each holds four pixels of two bits, the leftmost
  // in the top bits, so 0x30 lights only the second pixel.
  std::array<uint8_t, 4> tile;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FillCase.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.keys; }

class FillTest : public BitmapTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillsTheFramedAreaWithTheTileAndStopsAtTheBorder) {
  screen().DrawFrame(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, 15);
  EXPECT_EQ(Run(kInsideFrame, std::string(GetParam().keys) + " Esc"), Resume::LoopTop);

  // Stops above row 24, whose last cells hold the mode label.
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool border = (x == kFrameLeft || x == kFrameRight) && y >= kFrameTop && y <= kFrameBottom;
      const bool border_row = (y == kFrameTop || y == kFrameBottom) && x >= kFrameLeft && x <= kFrameRight;
      const bool inside = x > kFrameLeft && x < kFrameRight && y > kFrameTop && y < kFrameBottom;
      // The tile is anchored to the screen, not to the frame or cursor. For 0x30 at x = 41, x % 4
      // is 1, the shift is 4 and the pixel is 3.
      const int tile_pixel = (GetParam().tile[y % 4] >> (6 - 2 * (x % 4))) & 3;
      const int expected = border || border_row ? 3 : inside ? tile_pixel : 0;
      ASSERT_EQ(Pixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

// In order: solid, a one-pixel checkerboard, a checkerboard of 2x2 blocks, and two diagonals that
// mirror each other. The two Shift keys must be told apart, since each picks its own tile.
INSTANTIATE_TEST_SUITE_P(EveryFillKey, FillTest,
                         ::testing::Values(FillCase{"Ctrl+F", {0xFF, 0xFF, 0xFF, 0xFF}},
                                           FillCase{"f", {0xCC, 0x33, 0xCC, 0x33}},
                                           FillCase{"LShift+F", {0xF0, 0xF0, 0x0F, 0x0F}},
                                           FillCase{"Alt+F", {0xC0, 0x30, 0x0C, 0x03}},
                                           FillCase{"RShift+F", {0x03, 0x0C, 0x30, 0xC0}}),
                         ParamName());

TEST_F(BitmapTest, CtrlOUndoesExactlyTheLastFill) {
  screen().DrawFrame(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, 15);
  screen().DrawFrame(150, 40, 200, 90, 15);
  ASSERT_EQ(Run(kInsideFrame, "f Esc"), Resume::LoopTop);
  // A copy by value, so later runs don't change it.
  const Screen after_first_fill = screen();

  // The second fill is undone, and a second Ctrl-O draws the same image again.
  ASSERT_EQ(Run(Cell{20, 6}, "Ctrl+F Ctrl+O Esc"), Resume::LoopTop);
  EXPECT_TRUE(SameOutsideLabel(screen(), after_first_fill));
  ASSERT_EQ(Run(Cell{20, 6}, "Ctrl+O Esc"), Resume::LoopTop);
  EXPECT_TRUE(SameOutsideLabel(screen(), after_first_fill));
}

TEST_F(BitmapTest, CtrlOBeforeAnySnapshotClearsTheScreen) {
  DrawPicture();
  ASSERT_EQ(Run(Cell{10, 10}, "Ctrl+O Esc"), Resume::LoopTop);
  EXPECT_TRUE(LitPixels(screen(), 0, 0, 319, 191).empty());
}

TEST_F(BitmapTest, CtrlOAfterLeavingPutsBackTheScreenAsItWasLeft) {
  DrawPicture();
  const Screen picture = screen();
  ASSERT_EQ(Run(Cell{10, 10}, "Right Down Esc"), Resume::LoopTop);
  EXPECT_EQ(editor->cursor_cell, (Cell{11, 11}));
  screen().DrawFrame(0, 0, 319, 199, 0);  // the character mode redraws meanwhile
  // The wiped edge must come back. That holds only if leaving stored the picture and entering
  // again did not replace it with the damaged screen.
  ASSERT_EQ(Run(Cell{11, 11}, "Ctrl+O Esc"), Resume::LoopTop);
  EXPECT_TRUE(SameOutsideLabel(screen(), picture));
}

TEST_F(BitmapTest, CtrlOAfterTheHelpScreenPutsBackThePictureOfThatMoment) {
  DrawPicture();
  const Screen picture = screen();
  // Nothing is filled or left before F1, so the picture can come only from a snapshot taken for
  // the help screen. Without one, Ctrl+O would clear the screen.
  ASSERT_EQ(Run(Cell{10, 10}, "F1 Space Ctrl+O Esc"), Resume::LoopTop);
  EXPECT_EQ(screen().Mode(), ScreenMode::Graphics320);
  EXPECT_TRUE(SameOutsideLabel(screen(), picture));
}

// Moving the cross, in the ruler-side row and column as anywhere, never leaves a mark.
TEST_F(BitmapTest, MovingTheCrossLeavesThePictureUnchanged) {
  DrawPicture();
  const Screen picture = screen();
  // The second Up and the Left after it push against the window's edge at (1, 1), so refused moves
  // are covered too.
  ASSERT_EQ(Run(Cell{1, 1}, "Right Left Down Up Up Left Enter Right Down Down Esc"), Resume::LoopTop);
  EXPECT_TRUE(SameOutsideLabel(screen(), picture));
}

struct MoveCase {
  Cell from;
  const char* keys;
  Cell to;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << "from " << c.from.column << " " << c.from.row << " " << c.keys;
}

class CellMoveTest : public BitmapTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CellMoveTest, ArrowsStepWholeCellsWithinTheDrawingWindow) {
  EXPECT_EQ(Run(GetParam().from, std::string(GetParam().keys) + " Esc"), Resume::LoopTop);
  EXPECT_EQ(editor->cursor_cell, GetParam().to);
}

// The window spans columns 1..37 and rows 1..23. A cursor outside it is not pulled in at once:
// from column 39 a Left gives 38, one plain step.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CellMoveTest,
    ::testing::Values(MoveCase{{36, 5}, "Right Right", {37, 5}}, MoveCase{{2, 5}, "Left Left", {1, 5}},
                      MoveCase{{5, 22}, "Down Down", {5, 23}}, MoveCase{{5, 2}, "Up Up", {5, 1}},
                      // Handed back outside the window: the way out is refused, the way in steps.
                      MoveCase{{39, 5}, "Right", {39, 5}}, MoveCase{{39, 5}, "Left", {38, 5}},
                      MoveCase{{38, 24}, "Down", {38, 24}}, MoveCase{{38, 24}, "Up Left", {37, 23}},
                      MoveCase{{0, 0}, "Right Down", {1, 1}}, MoveCase{{10, 10}, "Home Space x", {10, 10}}),
    ParamName());

struct BlinkCase {
  const char* wait;
  bool cross_shown;
};

void PrintTo(const BlinkCase& c, std::ostream* os) { *os << c.wait; }

class CrossBlinkTest : public BitmapTest, public ::testing::WithParamInterface<BlinkCase> {};

// The cross shows for the first 0.3 s of each half second, the picture under it for the rest.
TEST_P(CrossBlinkTest, SquareShowsTheCrossOrThePictureByTheTimeOfDay) {
  DrawPicture();
  const Screen picture = screen();
  ASSERT_EQ(Run(Cell{10, 10}, GetParam().wait), std::nullopt);
  // The low byte holds the left four pixels and the high byte the right four. 0xC000 lights column
  // 4 alone, and 0x3F3F lights all but columns 0 and 4, which leaves the hot spot (4, 3) open.
  // Unlit cross pixels are expected as 0, so the cross covers the picture instead of mixing with
  // it.
  const std::array<uint16_t, 8> cross_rows{0xC000, 0xC000, 0xC000, 0x3F3F, 0xC000, 0xC000, 0xC000, 0};
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const uint16_t word = cross_rows[static_cast<size_t>(row)];
      const int byte = column < 4 ? word & 0xFF : word >> 8;
      const int cross = (byte >> (6 - 2 * (column % 4))) & 3;
      const int expected = GetParam().cross_shown ? cross : picture.Pixel(80 + column, 80 + row);
      ASSERT_EQ(Pixel(80 + column, 80 + row), expected) << "square pixel (" << column << ", " << row << ")";
    }
  }
}

// Both phases are tried in two successive half seconds: 0.7 falls 0.2 into the second one, so the
// cross shows again.
INSTANTIATE_TEST_SUITE_P(Phases, CrossBlinkTest,
                         ::testing::Values(BlinkCase{"wait:0.2", true}, BlinkCase{"wait:0.45", false},
                                           BlinkCase{"wait:0.7", true}, BlinkCase{"wait:0.95", false}),
                         ParamName());

TEST_F(BitmapTest, PositionTicksMarkTheHotSpotColumnAndRow) {
  ASSERT_EQ(Run(Cell{10, 12}, ""), std::nullopt);
  // HotSpot (84, 99): a vertical tick at x 84, y 8..10 and a horizontal one at y 99, x 8..10.
  const std::vector<PixelPoint> expected{{84, 8}, {84, 9}, {84, 10}, {8, 99}, {9, 99}, {10, 99}};
  // The second strip starts at y 11, so the corner is not listed twice. The cross, at (80, 96) to
  // (87, 103), touches neither strip.
  std::vector<PixelPoint> ticks = LitPixels(screen(), 0, 0, 319, 10);
  const std::vector<PixelPoint> left = LitPixels(screen(), 0, 11, 10, 191);
  ticks.insert(ticks.end(), left.begin(), left.end());
  EXPECT_EQ(ticks, expected);
}

TEST_F(BitmapTest, CtrlEHandsOverToTheEditModeWithTheCrossHidden) {
  DrawPicture();
  const Screen picture = screen();
  EXPECT_EQ(Run(Cell{10, 10}, "Ctrl+E"), Resume::EditEntry);
  for (int y = 80; y < 88; ++y) {
    for (int x = 80; x < 88; ++x) EXPECT_EQ(Pixel(x, y), picture.Pixel(x, y));
  }
}

// The line submode hands the cursor back on cell (38, 24), inside the label, where the marking
// stage's furthest pixel (300, 188) rounds to. The first move must put back "btmp", not a
// letter of the "line" label that stood there when the loop came back.
TEST_F(BitmapTest, LabelReadsBtmpAfterACursorHandedBackInsideIt) {
  for (const char letter : std::string("btmpline")) {
    GlyphImage image{};
    // Distinct letters get distinct images, so a leftover "line" letter cannot pass for one of
    // "btmp".
    for (int row = 0; row < kGlyphRows; ++row) image[static_cast<size_t>(row)] = static_cast<uint16_t>(letter * (row + 3));
    SetGlyphImage(*editor, letter, image);
  }
  ASSERT_EQ(Run(Cell{37, 23}, "Ctrl+L " + Repeat("Down", 4) + Repeat("Right", 4) + "Esc Left Up"), std::nullopt);
  EXPECT_EQ(editor->cursor_cell, (Cell{37, 23}));

  // A second machine draws "btmp" alone as the reference. It needs the same glyphs before the
  // label is drawn, or the two would differ in shape.
  HeadlessHost other_host;
  Machine other_machine(other_host);
  other_machine.screen.SetScreenMode(ScreenMode::Graphics320);
  Editor expected(other_machine);
  expected.main_glyphs = editor->main_glyphs;
  ShowModeLabel(expected, "btmp");
  for (int y = 192; y < 200; ++y) {
    for (int x = 288; x < 320; ++x) {
      ASSERT_EQ(Pixel(x, y), other_machine.screen.Pixel(x, y)) << "label pixel (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace korvidex::testing
