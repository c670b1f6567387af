/*
 * Plays scripted keys through the command loop and checks what they leave in the drawing, on the
 * screen and in the editor's state. A test sets the cursor, the palette choice and the cells
 * directly, then Run feeds the keys until the script is used up. State lives on between Run calls,
 * so a heading or a line flag carries over until a test builds a new Editor. A window position
 * plus the view origin gives the drawing cell, which is why many expectations pair a cursor with
 * an origin.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/cells.h"
#include "editor/mark_corner.h"
#include "editor_fixture.h"

namespace korvidex::testing {
namespace {

// Compares the cells of every drawing, not just the active one, so a key that should store nothing
// is also caught writing elsewhere.
bool SameCells(const DrawingStore& a, const DrawingStore& b) {
  for (int d = 0; d < kDrawingCount; ++d) {
    if (a.drawings[static_cast<size_t>(d)].cells != b.drawings[static_cast<size_t>(d)].cells) return false;
  }
  return true;
}

class CommandLoopTest : public EditorTest {
 protected:
  // The redraw puts up the graphics screen and the palette first, because several tests read cells
  // back from pixels.
  CommandLoopTest() { Redraw(); }
  // Changes only the selection and repaints nothing, so the palette picture may lag behind until a
  // key or a redraw updates it.
  void Select(int column, int row) {
    editor->palette_cursor = PaletteCursor{static_cast<int16_t>(column), static_cast<int16_t>(row)};
  }
};

TEST_F(CommandLoopTest, TypingStoresMovesRightAndPagesAtTheLastColumn) {
  SetCursor(35, 4);
  Run("\"abc\"");
  EXPECT_EQ(At(4, 35), 'a');
  EXPECT_EQ(At(4, 36), 'b');
  EXPECT_EQ(At(4, 37), 'c');
  // The c goes into window column 37, the last one, and the view then pages by 31. Drawing column
  // 38 becomes window column 38 - 31 = 7.
  EXPECT_EQ(editor->view_origin.column, 31);
  EXPECT_EQ(cursor(), (Cell{7, 4}));  // drawing column 38, just right of the c
  EXPECT_EQ(Shown(screen(), 6, 4), 'c');
}

TEST_F(CommandLoopTest, TypingOnTheLastPageStaysInTheLastColumn) {
  editor->view_origin.column = 93;
  SetCursor(36, 4);
  Run("\"abc\"");
  EXPECT_EQ(At(4, 129), 'a');
  // Window column 37 over origin 93 is drawing column 130. With no further page the cursor stays
  // there, so the c overwrites the b.
  EXPECT_EQ(At(4, 130), 'c');
  EXPECT_EQ(cursor(), (Cell{37, 4}));
  EXPECT_EQ(editor->view_origin.column, 93);
}

TEST_F(CommandLoopTest, SpaceBlanksTheCellAndMovesOnlyAfterText) {
  struct Case {
    int column;
    GlyphCode before;
    int column_after;
  };
  // Codes 0, 32, 65 and 126 let the cursor advance, while 127 and 150 hold it in place. In column
  // 37 it stays even after a letter, and unlike typing the space does not page.
  const Case cases[] = {{10, 65, 11}, {10, 0, 11}, {10, 32, 11}, {10, 126, 11},
                        {10, 150, 10}, {10, 127, 10}, {37, 65, 37}};
  for (const Case& c : cases) {
    SetCursor(c.column, 6);
    Under(c.column, 6) = c.before;
    // Under changes only the drawing, so the old glyph has to be painted as well; otherwise the
    // blank seen afterwards would prove nothing.
    DrawCell(*editor, c.before, c.column, 6);
    // The cursor picture shows for the first quarter second of a blink cycle. Waiting 0.3 seconds
    // passes that phase, so a cell still under the cursor shows its own contents.
    Run("Space wait:0.3");
    EXPECT_EQ(Under(c.column, 6), 32) << c.before;
    EXPECT_EQ(Shown(screen(), c.column, 6), kBlankCell) << c.before;
    EXPECT_EQ(cursor().column, c.column_after) << c.before;
  }
}

TEST_F(CommandLoopTest, EnterPlacesThePaletteGlyphAndCtrlMMarks) {
  Select(1, 2);
  SetCursor(9, 9);
  Run("Enter");
  // Palette column 1 starts at code 212 with four codes to a row, so row 2 gives 212 + 4 * 2 =
  // 220.
  EXPECT_EQ(Under(9, 9), 220);
  EXPECT_EQ(cursor(), (Cell{9, 9}));

  Run("Right Ctrl+M Right Ctrl+LShift+M");
  EXPECT_EQ(Under(10, 9), kMarkGlyph);
  EXPECT_EQ(Under(11, 9), kMarkGlyph);
  EXPECT_EQ(editor->area_mark.cell, (Cell{11, 9}));
  EXPECT_TRUE(MarkIsSet(*editor));
  Run("\"x\"");  // typing over the mark ends it
  EXPECT_FALSE(MarkIsSet(*editor));
}

TEST_F(CommandLoopTest, AltKeysStoreVariantsInTurn) {
  struct Case {
    int palette_column;
    const char* keys;
    std::vector<GlyphCode> stored;  // after each press, on a fresh editor
  };
  // The variants run in a ring: Alt+R from column 0 gives 129, 130, 131 and then wraps to 128.
  // Alt+G from column 3 has no ring and stores 131 each time.
  const Case cases[] = {
      {0, "Alt+R", {129, 130, 131, 128}},
      {1, "Alt+G", {229, 230, 231, 228}},
      {3, "Alt+G", {131, 131, 131}},
      {0, "Alt+W", {133, 134}},
      {2, "Alt+W", {217}},
      {3, "Alt+W", {393}},
      {0, "Alt+E", {137}},
      {1, "Alt+E", {221}},
      {3, "Alt+T", {401}},
      {2, "Alt+T", {225}},
      {1, "Alt+X", {213}},
      {3, "Alt+X", {393}},
  };
  for (const Case& c : cases) {
    // A new editor keeps one case's place in the ring from leaking into the next. The fixture
    // fills in its synthetic glyphs only once, in its constructor, so this loop checks stored
    // codes and not pictures.
    editor = std::make_unique<Editor>(machine);
    Redraw();
    Select(c.palette_column, 0);
    for (size_t press = 0; press < c.stored.size(); ++press) {
      Run(c.keys);
      // No cursor is set here: the check relies on a fresh editor starting at window cell (18, 11)
      // and on these keys not moving the cursor.
      EXPECT_EQ(Under(18, 11), c.stored[press]) << c.keys << " column " << c.palette_column << " press " << press;
    }
  }
}

TEST_F(CommandLoopTest, AltCopiesAndPastesOneCell) {
  Under(5, 5) = 4200;
  SetCursor(5, 5);
  Run("Alt+C Right Right Alt+P wait:0.3");
  EXPECT_EQ(Under(7, 5), 4200);
  EXPECT_EQ(Shown(screen(), 7, 5), 4200);
}

TEST_F(CommandLoopTest, PalettePagingAndTab) {
  Select(0, 19);
  Run("PgDn PgDn");
  EXPECT_EQ(editor->palette_cursor.column, 1);
  EXPECT_EQ(editor->palette_cursor.row, 0);
  // A palette column holds 21 rows of four codes, 84 in all, so column 1 starts at 128 + 84 and
  // row 5 adds 20. Row 5 is read because the selected row, 0, may be showing the blinking cursor.
  EXPECT_EQ(ShownPalette(screen(), 5), 128 + 84 + 20);
  Run("PgUp");
  EXPECT_EQ(editor->palette_cursor.column, 0);
  EXPECT_EQ(editor->palette_cursor.row, 20);
  EXPECT_EQ(ShownPalette(screen(), 5), 128 + 20);

  // The last row of the last column is the end of the palette: PgDn stays put, while Tab wraps
  // from column 3 to column 0 and keeps the row.
  Select(3, 20);
  Run("PgDn");
  EXPECT_EQ(editor->palette_cursor.column, 3);
  EXPECT_EQ(editor->palette_cursor.row, 20);
  Run("Tab");
  EXPECT_EQ(editor->palette_cursor.column, 0);
  EXPECT_EQ(editor->palette_cursor.row, 20);
  EXPECT_EQ(ShownPalette(screen(), 0), 128);

  Select(0, 0);
  Run("PgUp");
  EXPECT_EQ(editor->palette_cursor.column, 0);
  EXPECT_EQ(editor->palette_cursor.row, 0);
}

TEST_F(CommandLoopTest, CursorKeysMoveAndPageAtTheEdges) {
  struct Case {
    const char* key;
    int column_limit;
    ViewOrigin origin;
    Cell from;
    ViewOrigin origin_after;
    Cell to;
  };
  // Paging shifts the view by 31 columns or 19 rows and still advances one drawing cell: Down from
  // row 23 reaches drawing row 24, shown as 19 + 5. With a column limit of 99, origin 62 plus
  // column 37 is already at the limit, so Right does nothing. Home, End and Backspace stop at
  // columns 2 and 36, one short of the window's edges.
  const Case cases[] = {
      {"Right", 131, {0, 0}, {10, 10}, {0, 0}, {11, 10}},
      {"Right", 131, {0, 0}, {37, 10}, {31, 0}, {7, 10}},
      {"Right", 99, {62, 0}, {37, 10}, {62, 0}, {37, 10}},
      {"Right", 131, {62, 0}, {37, 10}, {93, 0}, {7, 10}},
      {"Left", 131, {31, 0}, {1, 10}, {0, 0}, {31, 10}},
      {"Left", 131, {0, 0}, {1, 10}, {0, 0}, {1, 10}},
      {"Down", 131, {0, 0}, {4, 23}, {0, 19}, {4, 5}},
      {"Down", 131, {0, 57}, {4, 23}, {0, 57}, {4, 23}},
      {"Up", 131, {0, 19}, {4, 1}, {0, 0}, {4, 19}},
      {"Up", 131, {0, 0}, {4, 1}, {0, 0}, {4, 1}},
      {"Home", 131, {0, 0}, {20, 3}, {0, 0}, {2, 3}},
      {"End", 131, {0, 0}, {20, 3}, {0, 0}, {36, 3}},
      {"Backspace", 131, {0, 0}, {3, 3}, {0, 0}, {2, 3}},
      {"Backspace", 131, {0, 0}, {2, 3}, {0, 0}, {2, 3}},
  };
  for (const Case& c : cases) {
    // All cases share one editor, so the limit, origin and cursor are set anew each time.
    editor->column_limit = c.column_limit;
    editor->view_origin = c.origin;
    SetCursor(c.from.column, c.from.row);
    Run(c.key);
    EXPECT_EQ(editor->view_origin, c.origin_after) << c.key << " from " << c.from.column << "," << c.from.row;
    EXPECT_EQ(cursor(), c.to) << c.key << " from " << c.from.column << "," << c.from.row;
  }
}

TEST_F(CommandLoopTest, CursorFromOutsideTheWindowIsBroughtBackBeforeUse) {
  editor->view_origin = ViewOrigin{93, 57};
  // Remembers the top cell of the column after 130, to show that the x does not run over into it.
  const GlyphCode next_column_top = At(0, 131);
  SetCursor(40, 24);  // as the bitmap modes may hand it back
  Run("\"x\"");
  // The cursor is first pulled back to window cell (37, 23), which is drawing row 57 + 23 = 80 and
  // column 93 + 37 = 130.
  EXPECT_EQ(At(80, 130), 'x');
  EXPECT_EQ(At(0, 131), next_column_top);
  EXPECT_EQ(cursor(), (Cell{37, 23}));
}

TEST_F(CommandLoopTest, CursorIndicatorsFollowTheCursor) {
  SetCursor(12, 8);
  Run("Right wait:1");
  // Glyph 9 marks the cursor's column in window row 1, and glyph 10 marks its row in window column
  // 1.
  EXPECT_EQ(Shown(screen(), 13, 1), 9);
  EXPECT_EQ(Shown(screen(), 1, 8), 10);
  EXPECT_EQ(Shown(screen(), 12, 1), kBlankCell);  // the old indicator is gone
}

// ---- Right-Shift keypad drawing ----

TEST_F(CommandLoopTest, KeypadExtendsThenTurnsWithTheLineStyle) {
  Select(1, 1);
  // An extension repeats the glyph already under the cursor, so the line needs a first piece to
  // grow from.
  Under(10, 10) = 216;
  SetCursor(10, 10);
  Run("RShift+KP6");
  EXPECT_EQ(Under(11, 10), 0);  // the first press only sets the heading
  EXPECT_EQ(cursor(), (Cell{10, 10}));
  Run("RShift+KP6 RShift+KP6");
  EXPECT_EQ(Under(11, 10), 216);
  EXPECT_EQ(Under(12, 10), 216);
  EXPECT_EQ(cursor(), (Cell{12, 10}));
  // A change of heading from right to down replaces the current cell with the corner 222, then
  // stores the vertical piece 217 below it and moves there.
  Run("RShift+KP2");
  EXPECT_EQ(Under(12, 10), 222);
  EXPECT_EQ(Under(12, 11), 217);
  EXPECT_EQ(cursor(), (Cell{12, 11}));
  EXPECT_EQ(Shown(screen(), 12, 10), 222);
  EXPECT_EQ(editor->line_style.line_flag, 0);
}

TEST_F(CommandLoopTest, KeypadTurnsOfEveryStyle) {
  struct Case {
    int palette_column, palette_row;
    const char* keys;  // ends in a turn from cell (10, 10)
    Cell moved_to;
    GlyphCode corner, piece;
  };
  // Codes are written as a style offset plus the codes of the style that starts at 216. Palette
  // entry (0, 1) is 128 + 4 = 132, hence 132 - 216 = -84. The style at offset 176 takes 2 off
  // pieces 218 and 219 but leaves 216 as it is.
  const Case cases[] = {
      {0, 1, "RShift+KP4 RShift+KP2", {10, 11}, -84 + 221, -84 + 219},
      {1, 1, "RShift+KP4 RShift+KP8", {10, 9}, 220, 219},
      {1, 1, "RShift+KP6 RShift+KP8", {10, 9}, 223, 217},
      {1, 1, "RShift+KP2 RShift+KP6", {11, 10}, 220, 218},
      {1, 1, "RShift+KP8 RShift+KP6", {11, 10}, 221, 216},
      {3, 3, "RShift+KP2 RShift+KP4", {9, 10}, 176 + 223, 176 + 218 - 2},
      {3, 3, "RShift+KP8 RShift+KP4", {9, 10}, 176 + 222, 176 + 216},
      {3, 3, "RShift+KP4 RShift+KP2", {10, 11}, 176 + 221, 176 + 219 - 2},
  };
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    Redraw();
    Select(c.palette_column, c.palette_row);
    // Code 150 is no expected corner or piece in the table, so a turn that did not happen cannot
    // pass.
    Under(10, 10) = 150;
    SetCursor(10, 10);
    Run(c.keys);
    EXPECT_EQ(Under(10, 10), c.corner) << c.keys;
    EXPECT_EQ(Under(c.moved_to.column, c.moved_to.row), c.piece) << c.keys;
    EXPECT_EQ(cursor(), c.moved_to) << c.keys;
  }
}

TEST_F(CommandLoopTest, KeypadStyleMinus68KeepsItsAdjustment) {
  // This style uses whatever adjustment is already in the line style, so the test supplies 2: the
  // piece becomes -68 + 219 - 2 = 149, while the corner, 153, is not adjusted.
  editor->line_style.adjustment = 2;
  Select(0, 5);
  Under(10, 10) = 150;
  SetCursor(10, 10);
  Run("RShift+KP4 RShift+KP2");
  EXPECT_EQ(Under(10, 10), -68 + 221);
  EXPECT_EQ(Under(10, 11), -68 + 219 - 2);
}

TEST_F(CommandLoopTest, KeypadTurnNeedsTheFlagAndACode) {
  // Another palette entry leaves the flag down: no turn, only the heading changes.
  Select(0, 0);
  Under(10, 10) = 150;
  SetCursor(10, 10);
  Run("RShift+KP6 RShift+KP2");
  EXPECT_EQ(Under(10, 10), 150);
  EXPECT_EQ(Under(10, 11), 0);
  EXPECT_EQ(cursor(), (Cell{10, 10}));
  // The flag left up by the edit mode's drag counts once.
  editor->line_style.line_flag = 1;
  Run("RShift+KP6");
  EXPECT_EQ(Under(10, 10), 220);
  EXPECT_EQ(Under(11, 10), 218);
  // Palette column 2 takes the start code as 0: no turn.
  Select(2, 0);
  Under(20, 5) = 150;
  SetCursor(20, 5);
  editor->line_style.line_flag = 1;
  Run("RShift+KP6 RShift+KP2");
  EXPECT_EQ(Under(20, 5), 150);
}

TEST_F(CommandLoopTest, KeypadLeftOnABlankOnlySetsTheHeading) {
  Select(1, 1);
  Under(10, 10) = 32;
  SetCursor(10, 10);
  // The first press sets the heading and the second would normally extend the line, but a space
  // under the cursor gives it nothing to repeat.
  Run("RShift+KP4 RShift+KP4");
  EXPECT_EQ(Under(9, 10), 0);
  EXPECT_EQ(cursor(), (Cell{10, 10}));
  EXPECT_EQ(editor->last_direction, KeyText::Character('4'));
}

TEST_F(CommandLoopTest, KeypadAtTheInnerEdgePagesWithoutStoring) {
  struct Case {
    const char* key;
    ViewOrigin origin;
    Cell from;
    ViewOrigin origin_after;
    Cell to;
  };
  // The inner edge lies one cell inside the window. From row 22 at origin 0 the view moves to
  // origin 19 and the cursor to row 3, still drawing row 22.
  const Case cases[] = {
      {"RShift+KP2", {0, 0}, {10, 22}, {0, 19}, {10, 3}},
      {"RShift+KP8", {0, 19}, {10, 2}, {0, 0}, {10, 21}},
      {"RShift+KP6", {0, 0}, {36, 10}, {31, 0}, {5, 10}},
      {"RShift+KP4", {31, 0}, {2, 10}, {0, 0}, {33, 10}},
  };
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    Redraw();
    editor->view_origin = c.origin;
    SetCursor(c.from.column, c.from.row);
    Under(c.from.column, c.from.row) = 216;
    const GlyphCode drawing_before_key = Under(c.from.column, c.from.row);
    // Takes the digit that ends the key name as the current heading, so the press counts as an
    // extension and not as a first press that only sets the heading.
    editor->last_direction = KeyText::Character(static_cast<uint8_t>(c.key[std::string_view(c.key).size() - 1]));
    const KeyText heading = editor->last_direction;
    // A copy, taken after the 216 is placed, so that only changes made by the key itself show up
    // as a difference.
    const DrawingStore before = editor->document.Drawings();
    Run(c.key);
    EXPECT_EQ(editor->view_origin, c.origin_after) << c.key;
    EXPECT_EQ(cursor(), c.to) << c.key;
    EXPECT_EQ(Under(c.to.column, c.to.row), drawing_before_key) << c.key;  // same drawing cell
    EXPECT_TRUE(SameCells(editor->document.Drawings(), before)) << c.key;
    EXPECT_EQ(editor->last_direction, heading) << c.key;
  }
}

TEST_F(CommandLoopTest, KeypadTurnAtTheOuterEdgeStaysInTheWindowAndTheGrid) {
  struct Case {
    const char* keys;  // a heading, then a turn out of the window
    ViewOrigin origin;
    Cell at;
  };
  // Each view is already the last one in the direction of the turn, so paging cannot make room.
  // The corner must not be stored either, or the line would end in a bend leading nowhere.
  const Case cases[] = {
      {"RShift+KP6 RShift+KP2", {0, 57}, {10, 23}},
      {"RShift+KP6 RShift+KP8", {0, 0}, {10, 1}},
      {"RShift+KP2 RShift+KP6", {93, 0}, {37, 10}},
      {"RShift+KP2 RShift+KP4", {0, 0}, {1, 10}},
  };
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    Redraw();
    Select(1, 1);
    editor->view_origin = c.origin;
    SetCursor(c.at.column, c.at.row);
    Under(c.at.column, c.at.row) = 216;
    const DrawingStore before = editor->document.Drawings();
    Run(c.keys);
    EXPECT_EQ(cursor(), c.at) << c.keys;
    EXPECT_TRUE(SameCells(editor->document.Drawings(), before)) << c.keys;
  }
}

TEST_F(CommandLoopTest, KeypadExtensionStopsShortOfTheEdgeOnTheLastPage) {
  editor->view_origin = ViewOrigin{0, 57};
  Under(10, 21) = 216;
  SetCursor(10, 21);
  // The first press sets the heading, the second stores row 22, and the third finds the cursor at
  // the inner edge. Origin 57 is the last row page, so it neither pages nor fills row 23.
  Run("RShift+KP2 RShift+KP2 RShift+KP2");
  EXPECT_EQ(Under(10, 22), 216);
  EXPECT_EQ(Under(10, 23), 0);
  EXPECT_EQ(cursor(), (Cell{10, 22}));
}

TEST_F(CommandLoopTest, OtherKeysWithTheRightShiftOnlyEndTheKeypadStep) {
  SetCursor(10, 10);
  editor->line_style.line_flag = 1;
  // The A is not typed into the cell; it lowers the line flag and takes the place of the heading.
  Run("RShift+A");
  EXPECT_EQ(Under(10, 10), 0);
  EXPECT_EQ(editor->line_style.line_flag, 0);
  EXPECT_EQ(editor->last_direction, KeyText::Character('A'));
}

// ---- Commands started from the loop ----

TEST_F(CommandLoopTest, CommandKeysLeaveTheLoopWithTheirResumePoint) {
  struct Case {
    const char* key;
    Resume resume;
    bool directory_handler;
  };
  const Case cases[] = {
      {"F1", Resume::CharacterHelp, false}, {"F2", Resume::Directory, true},
      {"F3", Resume::LoadDrawing, true},    {"F8", Resume::PrintDrawing, true},
      {"F9", Resume::SaveDrawing, true},    {"F10", Resume::ExitSequence, true},
      {"Alt+F9", Resume::PcxExport, false}, {"Ctrl+B", Resume::BitmapTop, false},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left, so that a handler found after the key was set by this
    // key.
    RemoveHandler(*editor);
    left_to.clear();
    Run(c.key);
    // Stops the test here on a wrong count, since the next check reads the first entry.
    ASSERT_EQ(left_to.size(), 1U) << c.key;
    EXPECT_EQ(left_to[0], c.resume) << c.key;
    EXPECT_EQ(editor->error_handler.handler != nullptr, c.directory_handler) << c.key;
  }
}

TEST_F(CommandLoopTest, DirectoryHandlerStaysAfterPagingKeysUntilARedraw) {
  Run("F4 Right");
  EXPECT_NE(editor->error_handler.handler, nullptr);
  RedrawEditorScreen(*editor);
  EXPECT_EQ(editor->error_handler.handler, nullptr);
}

TEST_F(CommandLoopTest, CellCommandsKeepTheLoopRunning) {
  SetCursor(10, 10);
  // Ctrl+E asks a question, and Esc dismisses it so that Right reaches the loop again. Full
  // redraws are carried out by the fixture and not recorded, so an empty left_to does not rule
  // them out.
  Run("Ctrl+M Ctrl+C Ctrl+S Del Ctrl+P Ctrl+X Ctrl+Z Ctrl+E Esc Right");
  EXPECT_TRUE(left_to.empty());
  EXPECT_EQ(cursor(), (Cell{11, 10}));
}

TEST_F(CommandLoopTest, ACellWithoutGlyphUnderTheCursorDoesNotStopTheLoop) {
  Under(10, 10) = 9000;
  SetCursor(10, 10);
  // The wait outlasts the cursor phase, so the loop has to draw code 9000 itself. It shows the
  // bad-cell marker and still accepts the next key.
  Run("wait:0.4 Right");
  EXPECT_EQ(Shown(screen(), 10, 10), kBadCell);
  EXPECT_EQ(cursor(), (Cell{11, 10}));
}

TEST_F(CommandLoopTest, WaitingLoopBlinksTheCursorByTheClock) {
  SetCursor(10, 10);
  Under(11, 10) = 65;
  Run("Right wait:0.1");
  EXPECT_EQ(Shown(screen(), 11, 10), 130);
  EXPECT_EQ(ShownPalette(screen(), 0), 130);
  // The two waits add up to 0.4 seconds, past the quarter second in which the cursor shows but
  // before the half-second cycle ends. The cell and the selected palette row change together.
  Run("wait:0.3");
  EXPECT_EQ(Shown(screen(), 11, 10), 65);
  EXPECT_EQ(ShownPalette(screen(), 0), 128);
}

}  // namespace
}  // namespace korvidex::testing
