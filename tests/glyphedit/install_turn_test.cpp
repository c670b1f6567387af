/*
 * Drives the edit mode with key scripts and checks what install and turn leave in the user glyphs,
 * the drawing and the screen. The fixture's Run ends in Resume::BitmapTop once Esc leaves the
 * mode, and only then are pixels compared. Install tests go from the screen picture through the
 * glyph set to codes in the drawing, and two of them go back again by a redraw. Turn tests compare
 * pixels and look for the 32 a turn writes into the drawing cells. Screen cells map to drawing
 * cells through the view origin, so a test that moves it must do so before Run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/editor_fixture.h"
#include "editor/editor_screen.h"
#include "glyphedit_fixture.h"
#include "support/editor_writes.h"
#include "support/glyph_sets_check.h"

namespace korvidex::testing {
namespace {

// Reads the cell straight from the screen, so it must be called before Run when the expected image
// is the picture as first drawn.
GlyphImage CellImage(const Screen& screen, int column, int row) {
  GlyphImage image{};
  for (int r = 0; r < kGlyphRows; ++r) image[static_cast<size_t>(r)] = RowWord(screen, 8 * column, 8 * row + r);
  return image;
}

bool IsEmptyGlyph(const Editor& editor, int code) { return editor.glyphs.Image(code) == GlyphImage{}; }

// The view origin holds the column first and then the row, while drawing cells take the row first.
// With {20, 30}, screen cell (10, 5) is drawing row 35, column 30. The origin is not zero, so a
// mix-up of screen and drawing cells shows.
class InstallTest : public EditModeTest {
 protected:
  InstallTest() { editor->view_origin = ViewOrigin{20, 30}; }
  // The origin is read at each call, so the same arguments name another drawing cell once a test
  // moves the view. The result can be assigned to, which is how tests put a code into the drawing
  // beforehand.
  DocumentCell Under(int column, int row) {
    return DocumentCell(editor->document, editor->active_drawing, editor->view_origin.row + row,
                        editor->view_origin.column + column);
  }
};

TEST_F(InstallTest, APictureBecomesUserGlyphsAndItsCodesEnterTheDrawing) {
  DrawPattern(80, 40, 16, 16);  // cells 10..11, rows 5..6
  // Listed row after row, the order in which install hands out codes: the right neighbour gets
  // 4097 and the cell below 4098.
  const GlyphImage images[] = {CellImage(screen(), 10, 5), CellImage(screen(), 11, 5), CellImage(screen(), 10, 6),
                               CellImage(screen(), 11, 6)};
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("PgDn Tab Esc"), static_cast<int>(Resume::BitmapTop));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(editor->glyphs.Image(4096 + i), images[i]) << i;
  EXPECT_TRUE(IsEmptyGlyph(*editor, 4100));
  EXPECT_EQ(Under(10, 5), 4096);
  EXPECT_EQ(Under(11, 5), 4097);
  EXPECT_EQ(Under(10, 6), 4098);
  EXPECT_EQ(Under(11, 6), 4099);
  EXPECT_EQ(editor->document.HighestInstalledCode(), 4099);
  EXPECT_EQ(editor->prompt_line, "10ex");
  EXPECT_EQ(editor->cursor_cell, (Cell{10, 5}));

  // The same picture again, elsewhere in the drawing, reuses the four glyphs.
  editor->view_origin = ViewOrigin{40, 10};
  // The picture is still on the screen at the same cells, but under the new origin cell (10, 5) is
  // drawing row 15, column 50. An empty 4100 shows that the second install matched existing images
  // and took no new code.
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("PgDn Ctrl+I Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_TRUE(IsEmptyGlyph(*editor, 4100));
  EXPECT_EQ(Under(10, 5), 4096);
  EXPECT_EQ(Under(11, 6), 4099);
  EXPECT_EQ(editor->document.HighestInstalledCode(), 4099);
}

TEST_F(InstallTest, BlankCellsKeepTheirDrawingCells) {
  DrawPattern(80, 40, 8, 8);
  // A code that install would not write itself, so that it can only be there still if the blank
  // cell was passed over. That cell uses up no glyph either: 4097 stays empty.
  Under(11, 5) = 77;
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("RShift+Right Tab Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(Under(10, 5), 4096);
  EXPECT_EQ(Under(11, 5), 77);
  EXPECT_TRUE(IsEmptyGlyph(*editor, 4097));
}

TEST_F(InstallTest, OnlyBlankCellsChangeNothingButTheLabel) {
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("Tab Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_TRUE(IsEmptyGlyph(*editor, 4096));
  EXPECT_EQ(Under(10, 5), 0);
  EXPECT_EQ(editor->document.HighestInstalledCode(), kHighestInstalledStart);
}

TEST_F(InstallTest, ABoxOffTheCellGridTakesWholeCells) {
  DrawPattern(80, 40, 8, 8);  // cell 10 only; the box starts four pixels into it
  // The whole cell is expected, including pixel columns 80 to 83, which lie left of the box once
  // four nudges have moved its edge from 80 to 84. The box also reaches into cell 11, but that
  // cell is blank and gets no code.
  const GlyphImage image = CellImage(screen(), 10, 5);
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP6 Tab Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(editor->glyphs.Image(4096), image);
  EXPECT_EQ(Under(10, 5), 4096);
  EXPECT_TRUE(IsEmptyGlyph(*editor, 4097));
}

TEST_F(InstallTest, AFullUserSetStopsTheInstallAndLeavesTheRestUnchanged) {
  DrawPattern(80, 40, 16, 8);
  const GlyphImage second = CellImage(screen(), 11, 5);
  // Row 1 holds the code itself, so the filled glyphs differ from each other and none is empty.
  // Their solid first row matches no cell of the pattern, which mixes colours 1 to 3 there.
  for (int code = kFirstUserCode; code <= kLastUserCode; ++code) {
    SetGlyphRow(*editor, code, 0, 0xFFFF);
    SetGlyphRow(*editor, code, 1, static_cast<uint16_t>(code));
  }
  // Gives the second cell a match but not the first. The pattern's top row starts 1, 3, 2 in cell
  // 10 and 2, 1, 3 in cell 11, so cell 10 finds neither a match nor a free code and ends the
  // install before cell 11 is looked at.
  for (int r = 0; r < kGlyphRows; ++r) SetGlyphRow(*editor, 5000, r, second[static_cast<size_t>(r)]);
  // Both sets are kept after the filling above, so that a difference later can only come from Run.
  const GlyphSetStorage user_set = editor->glyphs.UserSet();
  const GlyphSetStorage main_set = editor->glyphs.MainSet();
  Under(10, 5) = 65;
  Under(11, 5) = 66;
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("RShift+Right Tab Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(Under(10, 5), 65);
  EXPECT_EQ(Under(11, 5), 66);  // would have matched 5000, but the install had stopped
  EXPECT_TRUE(editor->glyphs.UserSet() == user_set);
  EXPECT_TRUE(editor->glyphs.MainSet() == main_set);
  EXPECT_EQ(editor->document.HighestInstalledCode(), kHighestInstalledStart);
  EXPECT_EQ(host.beeps(), 1);
}

TEST_F(InstallTest, RowsBelowTheLastDrawingRowAreNotWritten) {
  editor->view_origin = ViewOrigin{0, kLastRowOrigin};
  DrawPattern(80, 183, 8, 16);  // reaches cell row 24, which would be drawing row 81
  PlaceBitmapCursor(10, 22);
  // The cell after the drawing's last row of a column is the first of the next column.
  DocumentCell next_column_top(editor->document, 0, 0, 11);
  next_column_top = 1234;
  // Seven nudges of one pixel take the box from y 176 to 183, and the growth by a cell makes it
  // end at 198. It then touches cell rows 22, 23 and 24, which are drawing rows 79, 80 and 81. The
  // third is past the end and must use up no glyph.
  const std::string nudge_down = "RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 ";
  ASSERT_EQ(Run(nudge_down + "RShift+Down Tab Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(editor->document.Cell(0, 79, 10), 4096);
  EXPECT_EQ(editor->document.Cell(0, 80, 10), 4097);
  EXPECT_EQ(next_column_top, 1234);
  EXPECT_TRUE(IsEmptyGlyph(*editor, 4098));
}

TEST_F(InstallTest, AnInstalledPictureSurvivesAFullRedraw) {
  DrawPattern(80, 40, 16, 16);
  DrawPattern(150, 100, 24, 8);  // not installed: gone after the redraw
  const std::vector<int> picture = Pixels(80, 40, 16, 16);
  PlaceBitmapCursor(10, 5);
  ASSERT_EQ(Run("PgDn Tab Esc"), static_cast<int>(Resume::BitmapTop));
  // With the screen blank, the picture can only come back from the drawing's codes and the user
  // glyphs.
  screen().ClearScreen();
  editor->saved_cursor_cell = Cell{1, 1};
  ASSERT_EQ(RedrawEditorScreen(*editor), Resume::LoopTop);
  EXPECT_EQ(Pixels(80, 40, 16, 16), picture);
  EXPECT_EQ(Pixels(150, 100, 24, 8), std::vector<int>(24 * 8, 0));
}

// Install is the edit mode's writer of the glyph sets: whatever the picture went through
// first, the cells a redraw draws show what was installed.
TEST_F(InstallTest, TurnedAndMagnifiedPicturesReachTheRedrawThroughInstall) {
  struct Case {
    const char* keys;
  };
  const Case cases[] = {
      {"PgDn Ctrl+T Tab Esc"},                                      // turned
      {"PgDn Ctrl+X Down Right Right Down Down Enter Ctrl+X Tab Esc"},  // a dot set by magnify
      {"PgDn Tab Ctrl+T Tab Esc"},                                  // installed, turned, installed again
  };
  for (const Case& c : cases) {
    // Only the editor is replaced. The screen belongs to the machine and keeps the last case's
    // pixels, so it is cleared by hand, and the view origin has to be set again.
    editor = std::make_unique<Editor>(machine);
    editor->view_origin = ViewOrigin{20, 30};
    screen().ClearScreen();
    DrawPattern(80, 40, 16, 16);
    PlaceBitmapCursor(10, 5);
    ASSERT_EQ(Run(c.keys), static_cast<int>(Resume::BitmapTop)) << c.keys;
    // Read after Run, because the turn changes the picture: the redraw must show what was
    // installed, not what DrawPattern drew.
    const std::vector<int> picture = Pixels(80, 40, 16, 16);
    EXPECT_TRUE(CellPicturesInStep(editor->glyphs)) << c.keys;
    EXPECT_EQ(editor->glyphs.Image(Under(10, 5)), CellImage(screen(), 10, 5)) << c.keys;
    screen().ClearScreen();
    editor->saved_cursor_cell = Cell{1, 1};
    ASSERT_EQ(RedrawEditorScreen(*editor), Resume::LoopTop);
    EXPECT_EQ(Pixels(80, 40, 16, 16), picture) << c.keys;
  }
}

class TurnTest : public EditModeTest {};

// What a turn leaves of a colour: the colours with the low bit set, drawn as 3.
int Turned(int colour) { return (colour & 1) != 0 ? 3 : 0; }

// Pixel (u, v) of the box moves to (15 - v, u). The top left pixel, colour 1, lands at (111, 80)
// as colour 3, while (2, 0) has colour 2 and leaves (111, 82) blank.
TEST_F(TurnTest, AQuarterTurnClockwiseKeepsOddColoursAsThree) {
  DrawPattern(96, 80, 16, 16);
  const std::vector<int> before = Pixels(96, 80, 16, 16);
  PlaceBitmapCursor(12, 10);
  ASSERT_EQ(Run("PgDn Ctrl+T Esc"), static_cast<int>(Resume::BitmapTop));
  for (int v = 0; v < 16; ++v) {
    for (int u = 0; u < 16; ++u) {
      EXPECT_EQ(screen().Pixel(96 + 15 - v, 80 + u), Turned(before[static_cast<size_t>(v * 16 + u)])) << u << "," << v;
    }
  }
}

// Four quarter turns bring each pixel back to its place. Colour 2 goes at the first turn, and the
// 3 that odd colours become has its low bit set, so later turns keep it.
TEST_F(TurnTest, FourTurnsGiveBackColoursOneAndThreeAsThreeAndLoseTwo) {
  DrawPattern(96, 80, 16, 16);
  const std::vector<int> before = Pixels(96, 80, 16, 16);
  editor->view_origin = ViewOrigin{5, 7};
  // With origin {5, 7} these are drawing rows 17 and 18, columns 17 and 18. They hold 4321
  // beforehand so that the 32 found afterwards must have been written by the turn.
  for (int column = 12; column <= 13; ++column) {
    for (int row = 10; row <= 11; ++row) editor->document.SetCell(0, 7 + row, 5 + column, 4321);
  }
  PlaceBitmapCursor(12, 10);
  ASSERT_EQ(Run("PgDn Ctrl+T Ctrl+T Ctrl+T Ctrl+T Esc"), static_cast<int>(Resume::BitmapTop));
  std::vector<int> expected;
  for (const int colour : before) expected.push_back(Turned(colour));
  EXPECT_EQ(Pixels(96, 80, 16, 16), expected);
  for (int column = 12; column <= 13; ++column) {
    for (int row = 10; row <= 11; ++row) EXPECT_EQ(editor->document.Cell(0, 7 + row, 5 + column), 32);
  }
  EXPECT_EQ(editor->document.Cell(0, 7 + 12, 5 + 12), 0);  // below the box
}

TEST_F(TurnTest, AWideObjectTurnsDownwardsFromTheBoxsTopRightCorner) {
  DrawPattern(96, 80, 16, 8);
  const std::vector<int> before = Pixels(96, 80, 16, 8);
  PlaceBitmapCursor(12, 10);
  ASSERT_EQ(Run("RShift+Right Ctrl+T Esc"), static_cast<int>(Resume::BitmapTop));
  std::vector<int> expected(16 * 16, 0);  // rows 80..95, columns 96..111
  for (int v = 0; v < 8; ++v) {
    // Sixteen wide and eight high becomes eight wide and sixteen high, against the right edge: v 0
    // to 7 gives x 111 down to 104. Columns 96 to 103 end up blank, although the object covered
    // them before.
    for (int u = 0; u < 16; ++u) expected[static_cast<size_t>(u * 16 + 15 - v)] = Turned(before[static_cast<size_t>(v * 16 + u)]);
  }
  EXPECT_EQ(Pixels(96, 80, 16, 16), expected);
}

TEST_F(TurnTest, BoxesAtTheScreenEdgesTurnWithinTheTable) {
  struct Case {
    int column, row;
    const char* keys;
  };
  const Case cases[] = {
      {1, 1, "PgDn"},                                   // blocks from x 8, y 8
      {38, 23, ""},                                     // the block at x 304, y 184
      {36, 21, "RShift+Right RShift+Right RShift+Down"},  // out to x2 310, y2 191
  };
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    screen().ClearScreen();
    CellGrid filled;
    // No cell is blank beforehand, so a 32 marks a cell the turn wrote, and the 99 still standing
    // in the row above shows that it did not start a row too early.
    filled.cells.fill(99);
    editor->document.SetCells(0, filled);
    PlaceBitmapCursor(c.column, c.row);
    ASSERT_EQ(Run(std::string(c.keys) + " Ctrl+T Esc"), static_cast<int>(Resume::BitmapTop)) << c.keys;
    EXPECT_EQ(editor->document.Cell(0, c.row, c.column), 32) << c.keys;
    EXPECT_EQ(editor->document.Cell(0, c.row - 1, c.column), 99) << c.keys;
  }
}

}  // namespace
}  // namespace korvidex::testing
