/*
 * Drives the area commands (mark, copy, cut, erase and paste) through typed key scripts and checks
 * what they leave behind in the drawings, the area buffer, the cursor, the view and the screen.
 * The fixture fills the drawings with position-dependent glyphs, a test places the cursor and runs
 * keys, and Holds compares rectangles with the glyphs expected there. A mark replaces the glyph in
 * its cell until a command completes the area, so the order of keys matters: mark, move, then
 * copy, cut or erase, and paste after a copy or cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/mark_corner.h"
#include "editor_fixture.h"
#include "support/editor_writes.h"

namespace korvidex::testing {
namespace {

// Every cell of every drawing holds a user glyph that names its drawing, row and column, so
// that a moved or lost cell shows.
GlyphCode Pattern(int drawing, int row, int column) {
  // The remainder keeps codes within a run of 4096, so they repeat: cell (31, 4) of drawing 0
  // gives 31 * 132 + 4 = 4096 and gets the code of cell (0, 0). Neighbouring cells still differ,
  // by 1 along a row and by 132 down a column, which is what shows an area shifted by one.
  return static_cast<GlyphCode>(kFirstUserCode + (drawing * 977 + row * 132 + column) % 4096);
}

class AreaCommandsTest : public EditorTest {
 protected:
  AreaCommandsTest() {
    for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
      for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
          editor->document.SetCell(drawing, row, column, Pattern(drawing, row, column));
        }
      }
    }
    // The cells were written straight into the document, so the screen has to be rebuilt before a
    // test compares it with them.
    Redraw();
  }
  GlyphCode InDrawing(int drawing, int row, int column) const {
    return editor->document.Cell(drawing, row, column);
  }
  GlyphCode Buffer(int row, int column) const { return editor->area_buffer.At(row, column); }
  // Whether drawing cells in rows first_row..last_row, columns first_column..last_column
  // hold `expected(row, column)`; the first mismatch is reported.
  template <typename Expected>
  ::testing::AssertionResult Holds(int drawing, int first_row, int last_row, int first_column, int last_column,
                                   Expected expected) const {
    // Both ends of each range are included, and rows and columns are those of the drawing, not of
    // the window. The scan stops at the first mismatch.
    for (int row = first_row; row <= last_row; ++row) {
      for (int column = first_column; column <= last_column; ++column) {
        const GlyphCode want = expected(row, column);
        if (InDrawing(drawing, row, column) != want) {
          return ::testing::AssertionFailure() << "drawing " << drawing << " cell (" << row << ", " << column
                                               << ") holds " << InDrawing(drawing, row, column) << ", expected "
                                               << want;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  auto Original(int drawing) const {
    // The drawing number is captured by value, so the returned function stays usable after this
    // call has ended.
    return [drawing](int row, int column) { return Pattern(drawing, row, column); };
  }
};

TEST_F(AreaCommandsTest, MarkAndCopyInPlaceBuffersTheCellsOwnGlyphAndPutsItBack) {
  // SetCursor, Cell and Shown take the column first, while At, Buffer, InDrawing and Pattern take
  // the row first; (12, 7) here and (7, 12) below are the same cell.
  SetCursor(12, 7);
  const GlyphCode before = At(7, 12);
  Run("Ctrl+M Ctrl+C wait:0.3");
  EXPECT_EQ(At(7, 12), before);
  EXPECT_EQ(Buffer(0, 0), before);
  // The extent is the distance from the first to the last cell, one less than the size, so a
  // single cell gives 0 and 0.
  EXPECT_EQ(editor->area_extent.rows, 0);
  EXPECT_EQ(editor->area_extent.columns, 0);
  EXPECT_EQ(cursor(), (Cell{12, 7}));
  EXPECT_EQ(Shown(screen(), 12, 7), before);
}

TEST_F(AreaCommandsTest, MarkingTwiceKeepsTheMarkGlyphAfterTheCopy) {
  SetCursor(12, 7);
  Run("Ctrl+M Ctrl+M Ctrl+C");
  // The second mark finds the mark glyph already in the cell and saves that as the glyph to put
  // back, so the copy restores and buffers the mark glyph instead of the cell's first content.
  EXPECT_EQ(At(7, 12), kMarkGlyph);
  EXPECT_EQ(Buffer(0, 0), kMarkGlyph);
  EXPECT_TRUE(MarkIsSet(*editor));
}

TEST_F(AreaCommandsTest, CopyOfAnAreaSpanningViewsReturnsToTheMarkAndPastesIntoAnotherDrawing) {
  SetCursor(30, 20);  // drawing cell (20, 30) in view (0, 0)
  Run("Ctrl+M");
  Run("F4 F6");  // view (31, 19)
  SetCursor(10, 10);  // drawing cell (29, 41): an area of 10 rows, 12 columns
  Run("Ctrl+C");
  EXPECT_EQ(editor->view_origin, (ViewOrigin{0, 0}));
  EXPECT_EQ(cursor(), (Cell{30, 20}));
  EXPECT_EQ(editor->area_extent.rows, 9);
  EXPECT_EQ(editor->area_extent.columns, 11);
  EXPECT_TRUE(Holds(0, 0, kLastRow, 0, kDrawingColumns - 1, Original(0)));
  EXPECT_EQ(Shown(screen(), 31, 21), Pattern(0, 21, 31));  // the screen is rebuilt in view (0, 0)

  Run("Alt+2");
  SetCursor(3, 4);  // drawing cell (4, 3) of drawing 2
  Run("Ctrl+P wait:0.3");
  // Drawings count from 1 on the keyboard and from 0 in the code, so Alt+2 selects index 1.
  EXPECT_EQ(editor->active_drawing, 1);
  // The paste moves source cell (20, 30) to (4, 3), hence the offsets 16 and 27; the last cell
  // (13, 14) comes from (29, 41). The four checks after it cover the cells just outside the
  // rectangle, which must keep their glyphs.
  EXPECT_TRUE(Holds(1, 4, 13, 3, 14, [](int row, int column) { return Pattern(0, row + 16, column + 27); }));
  EXPECT_TRUE(Holds(1, 3, 3, 0, kDrawingColumns - 1, Original(1)));
  EXPECT_TRUE(Holds(1, 14, 14, 0, kDrawingColumns - 1, Original(1)));
  EXPECT_TRUE(Holds(1, 4, 13, 2, 2, Original(1)));
  EXPECT_TRUE(Holds(1, 4, 13, 15, 15, Original(1)));
  EXPECT_TRUE(Holds(0, 0, kLastRow, 0, kDrawingColumns - 1, Original(0)));
  EXPECT_EQ(Shown(screen(), 14, 13), Pattern(0, 29, 41));
  EXPECT_EQ(cursor(), (Cell{3, 4}));
}

TEST_F(AreaCommandsTest, CutClearsTheAreaAndKeepsItInTheBuffer) {
  editor->view_origin = ViewOrigin{31, 0};
  Redraw();
  SetCursor(5, 3);  // drawing cell (3, 36)
  const GlyphCode under_mark = At(3, 36);
  Run("Ctrl+M");
  Run("F6");
  SetCursor(8, 1);  // drawing cell (20, 39)
  Run("Ctrl+S");
  EXPECT_TRUE(Holds(0, 3, 20, 36, 39, [](int, int) { return GlyphCode{0}; }));
  EXPECT_TRUE(Holds(0, 2, 2, 30, 45, Original(0)));
  EXPECT_TRUE(Holds(0, 21, 21, 30, 45, Original(0)));
  EXPECT_TRUE(Holds(0, 3, 20, 35, 35, Original(0)));
  EXPECT_TRUE(Holds(0, 3, 20, 40, 40, Original(0)));
  // The buffer must hold the glyph that was under the mark, not the mark glyph itself. The far
  // corner is at (20 - 3, 39 - 36) = (17, 3).
  EXPECT_EQ(Buffer(0, 0), under_mark);
  EXPECT_EQ(Buffer(17, 3), Pattern(0, 20, 39));
  EXPECT_EQ(editor->view_origin, (ViewOrigin{31, 0}));
  EXPECT_EQ(cursor(), (Cell{5, 3}));
  EXPECT_EQ(Shown(screen(), 6, 4), kBlankCell);

  SetCursor(20, 5);  // drawing cell (5, 51)
  Run("Ctrl+P");
  EXPECT_EQ(At(5, 51), under_mark);
  EXPECT_EQ(At(22, 54), Pattern(0, 20, 39));
}

TEST_F(AreaCommandsTest, EraseClearsTheAreaWithTheMarkAndLeavesTheBuffer) {
  SetCursor(2, 2);
  Run("Ctrl+M Ctrl+C");  // buffers one cell
  const GlyphCode buffered = Buffer(0, 0);
  SetCursor(34, 20);  // drawing cell (20, 34)
  Run("Ctrl+M F4");
  SetCursor(2, 22);  // drawing cell (22, 33): a column left of the mark
  Run("Del");
  EXPECT_EQ(At(20, 34), kMarkGlyph);  // nothing erased, the mark stays set
  // A refused erase still goes back to the view and cell of the mark, unlike a refused copy or
  // cut, which leaves the cursor where it was.
  EXPECT_EQ(editor->view_origin, (ViewOrigin{0, 0}));
  EXPECT_EQ(cursor(), (Cell{34, 20}));

  Run("F4 F6");
  SetCursor(10, 10);  // drawing cell (29, 41)
  Run("Del");
  EXPECT_TRUE(Holds(0, 20, 29, 34, 41, [](int, int) { return GlyphCode{0}; }));
  EXPECT_TRUE(Holds(0, 19, 19, 30, 45, Original(0)));
  EXPECT_TRUE(Holds(0, 30, 30, 30, 45, Original(0)));
  EXPECT_TRUE(Holds(0, 20, 29, 33, 33, Original(0)));
  EXPECT_TRUE(Holds(0, 20, 29, 42, 42, Original(0)));
  EXPECT_EQ(Buffer(0, 0), buffered);
  // This extent is from the one-cell copy at the start; erasing 10 rows must not replace it.
  EXPECT_EQ(editor->area_extent.rows, 0);
  EXPECT_EQ(editor->view_origin, (ViewOrigin{0, 0}));
  EXPECT_EQ(cursor(), (Cell{34, 20}));
  EXPECT_FALSE(MarkIsSet(*editor));
}

TEST_F(AreaCommandsTest, CopyAndCutRefuseACursorAboveOrLeftOfTheMark) {
  struct Case {
    const char* key;
    int column;
    int row;
  };
  // The first two cursors are one row above the mark at column 20, row 10; the last two are below
  // it but one column to the left. Either is enough for a refusal.
  const Case cases[] = {{"Ctrl+C", 20, 9}, {"Ctrl+S", 20, 9}, {"Ctrl+C", 19, 15}, {"Ctrl+S", 19, 15}};
  for (const Case& c : cases) {
    SetCursor(20, 10);
    Run("Ctrl+M");
    SetCursor(c.column, c.row);
    Run(c.key);
    EXPECT_TRUE(MarkIsSet(*editor)) << c.key;
    EXPECT_EQ(Buffer(0, 0), 0) << c.key;
    EXPECT_EQ(cursor(), (Cell{static_cast<int16_t>(c.column), static_cast<int16_t>(c.row)})) << c.key;
    // Column 20 is left out because the mark glyph still stands in cell (10, 20).
    EXPECT_TRUE(Holds(0, 0, kLastRow, 0, 19, Original(0))) << c.key;
    // Puts the marked cell back by hand, since the refusal left the mark in place and the next
    // round would otherwise save the mark glyph as the cell's content.
    At(10, 20) = Pattern(0, 10, 20);
  }
}

TEST_F(AreaCommandsTest, AfterACopyOnlyPasteWorksUntilTheNextMark) {
  SetCursor(5, 5);
  Run("Ctrl+M");
  SetCursor(6, 6);
  Run("Ctrl+C");
  SetCursor(9, 9);
  Run("Ctrl+C Ctrl+S Del");
  EXPECT_TRUE(Holds(0, 0, kLastRow, 0, kDrawingColumns - 1, Original(0)));
  EXPECT_EQ(cursor(), (Cell{9, 9}));
  Run("Ctrl+P");
  // The buffer still holds the 2 x 2 area from (5, 5), so pasting at (9, 9) brings (6, 6) to (10,
  // 10). A copy or cut that had acted without a mark would show here.
  EXPECT_EQ(At(10, 10), Pattern(0, 6, 6));
}

TEST_F(AreaCommandsTest, PasteBeforeAnyCopyClearsTheCursorCell) {
  SetCursor(7, 8);
  Run("Ctrl+P wait:0.3");
  // The buffer starts as a single cell holding 0, so this paste writes one empty cell and leaves
  // its neighbour alone.
  EXPECT_EQ(At(8, 7), 0);
  EXPECT_EQ(Shown(screen(), 7, 8), kBlankCell);
  EXPECT_EQ(At(8, 8), Pattern(0, 8, 8));
}

TEST_F(AreaCommandsTest, PasteNearTheWindowEdgeFillsTheDrawingAndShowsOnlyTheWindowPart) {
  SetCursor(1, 1);
  Run("Ctrl+M");
  SetCursor(5, 3);  // a 3 x 5 area
  Run("Ctrl+C");
  SetCursor(35, 22);  // drawing cells (22..24, 35..39)
  Run("Ctrl+P");
  // The area was copied from cell (1, 1), so the offsets are 22 - 1 = 21 and 35 - 1 = 34. The
  // document takes the whole rectangle, including cells the window cannot show.
  EXPECT_TRUE(Holds(0, 22, 24, 35, 39, [](int row, int column) { return Pattern(0, row - 21, column - 34); }));
  EXPECT_EQ(Shown(screen(), 37, 23), Pattern(0, 2, 3));
  EXPECT_EQ(ShownPalette(screen(), 20), 128 + 4 * 20);  // the palette column is untouched
  EXPECT_EQ(Shown(screen(), 36, 24), '1');  // so is the prompt line
}

TEST_F(AreaCommandsTest, PastePastTheLastRowOrColumnWritesNothing) {
  struct Case {
    int column_limit;
    int view_column;
    int mark_column;  // window column of the mark; the area is 10 rows by 3 columns
    int paste_column;
    int paste_row;  // window row, view row origin 57
    bool written;
  };
  // The last two cases show that the column limit decides, not the size of the drawing: column 100
  // is refused under the small limit although the large one allows column 130.
  const Case cases[] = {
      {kLargeColumnLimit, 93, 2, 35, 14, true},   // rows 71..80, columns 128..130
      {kLargeColumnLimit, 93, 2, 35, 18, false},  // rows 75..84
      {kLargeColumnLimit, 93, 2, 37, 10, false},  // columns 130..132
      {kSmallColumnLimit, 62, 2, 35, 10, true},   // columns 97..99
      {kSmallColumnLimit, 62, 2, 36, 10, false},  // columns 98..100
  };
  for (const Case& c : cases) {
    // A new editor for each case drops the previous paste, buffer and limit. It also replaces the
    // one the fixture prepared, so glyph shapes and cells have to be filled in again.
    editor = std::make_unique<Editor>(machine);
    for (int code = 0; code <= kLastUserCode; ++code) {
      SetGlyphRow(*editor, code, 0, static_cast<uint16_t>(code));
      SetGlyphRow(*editor, code, 1, kGlyphTag);
    }
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) At(row, column) = Pattern(0, row, column);
    }
    editor->column_limit = c.column_limit;
    editor->view_origin = ViewOrigin{static_cast<int16_t>(c.view_column), 0};
    Redraw();
    SetCursor(c.mark_column, 1);
    Run("Ctrl+M");
    SetCursor(c.mark_column + 2, 10);
    // Copy returns to the view of the mark at row origin 0, and three steps down of 19 rows then
    // reach 57. Moving down before the copy would be undone by it.
    Run("Ctrl+C F6 F6 F6");
    ASSERT_EQ(editor->view_origin.row, kLastRowOrigin);
    SetCursor(c.paste_column, c.paste_row);
    Run("Ctrl+P wait:0.3");
    const int row = kLastRowOrigin + c.paste_row;
    const int column = c.view_column + c.paste_column;
    const int source_column = c.view_column + c.mark_column;
    if (c.written) {
      // In the first case the paste starts at (57 + 14, 93 + 35) = (71, 128) and its source at (1,
      // 93 + 2) = (1, 95), so (80, 130) must hold the glyph of (10, 97).
      EXPECT_TRUE(Holds(0, row, row + 9, column, column + 2,
                        [&](int r, int col) { return Pattern(0, r - row + 1, col - column + source_column); }))
          << c.paste_row << " " << c.paste_column;
    } else {
      // The whole drawing is compared because a rectangle that does not fit is refused entirely,
      // not cut down to the part that fits.
      EXPECT_TRUE(Holds(0, 0, kLastRow, 0, kDrawingColumns - 1, Original(0))) << c.paste_row << " " << c.paste_column;
    }
    // The window part of the rectangle shows the drawing either way.
    EXPECT_EQ(Shown(screen(), c.paste_column, c.paste_row + 1), At(row + 1, column)) << c.paste_row;
  }
}

}  // namespace
}  // namespace korvidex::testing
