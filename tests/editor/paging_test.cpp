/*
 * Checks how the view steps across a drawing, where it stops, and how another drawing is brought
 * up. The fixture gives cells codes computed from drawing, row and column, and Expected works out
 * the code a window cell should show from the current view origin. To find out what a command
 * repaints, a test first calls Scribble to put a foreign glyph on chosen screen cells, then sends
 * the key: a mark that survives was not repainted. The marks therefore have to go on after any
 * full redraw and before the key.
 */
#include <gtest/gtest.h>

#include "editor/cells.h"
#include "editor/paging.h"
#include "editor_fixture.h"

namespace korvidex::testing {
namespace {

// Cell (80, 131) of drawing 3 holds 3631 and cell (0, 0) of drawing 4 holds 4100, so 4000 falls in
// the gap between them.
constexpr int kScribble = 4000;  // a glyph no repaint of these tests would draw

class PagingTest : public EditorTest {
 protected:
  PagingTest() {
    for (int d = 0; d < kDrawingCount; ++d) {
      for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
          // Going down one row adds as much as going right five columns, so (0, 5) and (1, 0) both
          // hold 105. Views that differ in one direction alone still give different codes.
          editor->document.SetCell(d, row, column, static_cast<GlyphCode>(1000 * d + 5 * row + column + 100));
        }
      }
    }
    Redraw();
  }
  // Marks the cells a repaint should leave alone, and one it should draw over.
  void Scribble() {
    // The marks go on the screen and not into the document, so a repaint of the same view brings
    // the real codes back. This first loop also marks the corner cell (0, 0).
    for (int column : {0, 5, 37}) DrawCell(*editor, kScribble, column, 0);
    for (int row : {1, 12, 23}) DrawCell(*editor, kScribble, 0, row);
    DrawCell(*editor, kScribble, 20, 10);      // window
    DrawCell(*editor, kScribble, 6, 24);       // a key label
    DrawPaletteEntry(*editor, kScribble, 3);  // palette
  }
  int Expected(int column, int row) const {
    // For window cell (1, 23) with the view at row 57 in drawing 0 this is 5 * 80 + 1 + 100 = 501.
    return 1000 * editor->active_drawing + 5 * (editor->view_origin.row + row) + editor->view_origin.column + column + 100;
  }
};

TEST_F(PagingTest, ColumnStepsStopAtTheLastPageOfEachDrawingSize) {
  struct Case {
    int column_limit;
    int presses;
    int origin;
  };
  // A step is 31 columns. With limit 99 the view stops at 62, since 62 + 37 = 99; with limit 131
  // it stops at 93, and the last press of the second and fourth cases changes nothing.
  const Case cases[] = {{99, 2, 62}, {99, 3, 62}, {131, 3, 93}, {131, 4, 93}};
  for (const Case& c : cases) {
    editor->view_origin = ViewOrigin{};
    editor->column_limit = c.column_limit;
    for (int i = 0; i < c.presses; ++i) ShiftDrawingLeft(*editor);
    EXPECT_EQ(editor->view_origin.column, c.origin) << c.column_limit << " x" << c.presses;
    EXPECT_EQ(Shown(screen(), 37, 5), Expected(37, 5));  // rightmost shown: 99 or 130
  }
  // Three steps lead from 93 back to 0, and the fourth must not go below it. Rows move by 19 and
  // stop at 57 in the same way.
  for (int i = 0; i < 4; ++i) ShiftDrawingRight(*editor);
  EXPECT_EQ(editor->view_origin.column, 0);
  for (int i = 0; i < 4; ++i) ShiftDrawingUp(*editor);
  EXPECT_EQ(editor->view_origin.row, 57);
  EXPECT_EQ(Shown(screen(), 1, 23), Expected(1, 23));  // drawing row 80
  for (int i = 0; i < 4; ++i) ShiftDrawingDown(*editor);
  EXPECT_EQ(editor->view_origin.row, 0);
}

TEST_F(PagingTest, ColumnStepRepaintsTopRulerWindowAndNameOnly) {
  SetCursor(12, 7);
  Scribble();
  Run("F4");
  EXPECT_EQ(editor->view_origin, (ViewOrigin{31, 0}));
  EXPECT_EQ(Shown(screen(), 0, 0), 7);
  // The ruler follows the view: cell 9 plus the origin 31.
  EXPECT_EQ(Shown(screen(), 9, 0), 15);  // column 40
  EXPECT_EQ(Shown(screen(), 37, 0), 7);
  EXPECT_EQ(Shown(screen(), 20, 10), Expected(20, 10));
  for (int row : {1, 12, 23}) EXPECT_EQ(Shown(screen(), 0, row), kScribble) << row;
  EXPECT_EQ(Shown(screen(), 6, 24), kScribble);
  EXPECT_EQ(ShownPalette(screen(), 3), kScribble);
  EXPECT_EQ(Shown(screen(), 0, 24), 'h');
  EXPECT_EQ(cursor(), (Cell{12, 7}));
}

TEST_F(PagingTest, RowStepRepaintsLeftRulerWindowAndNameOnly) {
  editor->main_set_letter = "G";
  SetCursor(12, 7);
  Scribble();
  Run("F6");
  EXPECT_EQ(editor->view_origin, (ViewOrigin{0, 19}));
  // The view starts at row 19, so screen rows 1, 11 and 21 stand for drawing rows 20, 30 and 40.
  EXPECT_EQ(Shown(screen(), 0, 1), 24);
  EXPECT_EQ(Shown(screen(), 0, 11), 4);
  EXPECT_EQ(Shown(screen(), 0, 21), 25);
  EXPECT_EQ(Shown(screen(), 0, 12), 8);
  EXPECT_EQ(Shown(screen(), 20, 10), Expected(20, 10));
  // The corner cell counts as part of the top ruler: a row step leaves its mark alone, while a
  // column step draws over it.
  for (int column : {0, 5, 37}) EXPECT_EQ(Shown(screen(), column, 0), kScribble) << column;
  EXPECT_EQ(Shown(screen(), 6, 24), kScribble);
  EXPECT_EQ(ShownPalette(screen(), 3), kScribble);
  EXPECT_EQ(cursor(), (Cell{12, 7}));
  Run("F5");
  EXPECT_EQ(editor->view_origin, (ViewOrigin{0, 0}));
}

TEST_F(PagingTest, LastColumnPageShowsTheEndMarkWithTheElectronicsSetOnly) {
  editor->view_origin.column = 62;
  ShiftDrawingLeft(*editor);
  EXPECT_EQ(Shown(screen(), 37, 0), 1);
  editor->main_set_letter = "G";
  // Changing the letter paints nothing by itself, and a step past the last page repaints nothing
  // either, so the view goes back a page and returns to have the ruler drawn again.
  ShiftDrawingRight(*editor);
  ShiftDrawingLeft(*editor);
  EXPECT_EQ(Shown(screen(), 37, 0), 2);
}

TEST_F(PagingTest, StepPastTheLastPageRepaintsNothing) {
  struct Case {
    const char* key;
    ViewOrigin origin;
  };
  // Each key pushes against the edge its origin already touches: F7 and F5 at the start, F6 at the
  // last row page and F4 at the last column page.
  const Case cases[] = {{"F7", {0, 0}}, {"F5", {0, 0}}, {"F6", {0, 57}}, {"F4", {93, 0}}};
  for (const Case& c : cases) {
    editor->view_origin = c.origin;
    SetCursor(12, 7);
    Scribble();
    Run(c.key);
    EXPECT_EQ(editor->view_origin, c.origin) << c.key;
    EXPECT_EQ(Shown(screen(), 20, 10), kScribble) << c.key;
    EXPECT_EQ(Shown(screen(), 5, 0), kScribble) << c.key;
    EXPECT_EQ(cursor(), (Cell{12, 7})) << c.key;
  }
}

TEST_F(PagingTest, DrawingSwitchShowsTheDrawingAndItsNameAtTheSavedCursor) {
  editor->document.SetName(3, "abc");
  editor->view_origin = ViewOrigin{31, 19};
  // The origin was set by hand, so the screen is brought into line with it before the marks go on.
  RedrawEditorScreen(*editor);
  editor->saved_cursor_cell = Cell{18, 11};
  SetCursor(30, 20);
  Scribble();
  Run("Alt+4");
  EXPECT_EQ(editor->active_drawing, 3);
  EXPECT_EQ(editor->view_origin, (ViewOrigin{31, 19}));
  // Drawing 3 at row 19 + 10 and column 31 + 20 holds 3000 + 145 + 51 + 100 = 3296.
  EXPECT_EQ(Shown(screen(), 20, 10), Expected(20, 10));
  EXPECT_EQ(Shown(screen(), 0, 24), 'a');
  EXPECT_EQ(Shown(screen(), 2, 24), 'c');
  EXPECT_EQ(Shown(screen(), 4, 24), '2');
  EXPECT_EQ(Shown(screen(), 6, 24), kScribble);
  EXPECT_EQ(Shown(screen(), 5, 0), kScribble);
  EXPECT_EQ(cursor(), (Cell{18, 11}));

  // The drawing already shown is shown again.
  Scribble();
  // The cursor is moved off the saved cell again, so its return there is the work of the second
  // switch.
  SetCursor(3, 3);
  Run("Alt+4");
  EXPECT_EQ(Shown(screen(), 20, 10), Expected(20, 10));
  EXPECT_EQ(cursor(), (Cell{18, 11}));
}

}  // namespace
}  // namespace korvidex::testing
