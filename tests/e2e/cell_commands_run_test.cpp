// Area copy and paste across drawings, pad transfer and the preview in a whole-program run
// from start-up.

#include <gtest/gtest.h>

#include "e2e/program_run.h"

namespace korvidex::e2e {
namespace {

TEST(CellCommandsRun, CopiedAreaIsPastedIntoAnotherDrawingAndThePreviewComesAndGoes) {
  ProgramRun run;
  run.Run(
      "Enter Enter Enter Enter Enter "  // start-up answers; the cursor stands at (18, 11)
      "\"abc\" Left Left Left Ctrl+M Right Right Down Ctrl+C "  // a 2 x 3 area from (11, 18)
      "Alt+2 Down Down Ctrl+P "  // into drawing 2 at (13, 18)
      "Ctrl+Z Esc \"x\" Ctrl+Z");
  ASSERT_TRUE(run.InEditor());
  const Editor& editor = run.editor();
  EXPECT_EQ(editor.active_drawing, 1);
  const char* expected[] = {"abc", "\0\0\0"};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(editor.document.Cell(0, 11 + row, 18 + column), expected[row][column]) << row << column;
      EXPECT_EQ(editor.document.Cell(1, 13 + row, 18 + column), expected[row][column]) << row << column;
    }
  }
  EXPECT_EQ(editor.document.Cell(1, 11, 18), 0);  // nothing else reached drawing 2
  EXPECT_EQ(editor.cursor_cell, (Cell{18, 13}));
}

TEST(CellCommandsRun, PadsTypedWithThePaletteAreTransferredToTheChosenDrawing) {
  ProgramRun run;
  // Palette column 3, row 0 holds the first pad, 380; Alt-R stores its next variants.
  run.Run("Enter Enter Enter Enter Enter Tab Tab Tab Enter Right Alt+R Ctrl+X \"4\" Enter");
  ASSERT_TRUE(run.InEditor());
  const Editor& editor = run.editor();
  EXPECT_EQ(editor.document.Cell(3, 11, 18), 380);
  EXPECT_EQ(editor.document.Cell(3, 11, 19), 381);
  EXPECT_EQ(editor.document.Cell(0, 11, 19), 381);
  EXPECT_EQ(TextAt(run.machine().screen, 25, 37, 4), "  80");
}

}  // namespace
}  // namespace korvidex::e2e
