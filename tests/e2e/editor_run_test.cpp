// A scripted editing session from start-up on: typing, a keypad line with a turn and palette
// paging, checked in the drawing store and in every pixel of the final screen, both in this
// process and as the command line's --screenshot writes it.

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "e2e/program_run.h"
#include "e2e/x_session.h"

namespace korvidex::e2e {
namespace {

const std::string kSessionScript = KORVIDEX_TEST_DIR "/scripts/editor_session.keys";

// What the session leaves in drawing 0, by (row, column).
const std::map<std::pair<int, int>, GlyphCode> kSessionCells = {
    {{11, 18}, 'A'}, {{11, 19}, 'b'}, {{11, 20}, 32},  {{11, 21}, '1'},   // typed
    {{13, 22}, 216}, {{13, 23}, 216}, {{13, 24}, 216},                    // placed, then extended
    {{13, 25}, 222}, {{14, 25}, 217}, {{15, 25}, 217}, {{16, 25}, 217}};  // the turn, then down
constexpr Cell kSessionCursor{25, 16};
constexpr int kSessionPaletteColumn = 2;
constexpr int kSessionPaletteRow = 20;

// The editor screen after the session with the cursor in its on phase, from the shipped
// glyphs: rulers for view origin (0, 0) in the electronics style, the drawing, the cursor
// indicators, the palette column and the prompt line.
AttributeImage ExpectedSessionScreen() {
  const GlyphSetStorage main_set = ShippedGlyphSet("KRV-CHR.DAE");
  const GlyphSetStorage user_set = ShippedGlyphSet("KRV-CHRU.DAE");
  ExpectedEditorScreen expected(main_set, user_set);
  for (int x = 0; x <= 37; ++x) expected.Cell(x % 10 == 0 ? 11 + x / 10 : 7, x, 0);
  for (int y = 1; y <= 23; ++y) expected.Cell(y % 10 == 0 ? 23 + y / 10 : 8, 0, y);
  for (const auto& [at, code] : kSessionCells) expected.Cell(code, at.second, at.first);
  expected.Cell(9, kSessionCursor.column, 1);
  expected.Cell(10, 1, kSessionCursor.row);
  expected.Cell(kCursorGlyph, kSessionCursor.column, kSessionCursor.row);
  for (int row = 0; row <= 20; ++row) expected.PaletteEntry(128 + 84 * kSessionPaletteColumn + 4 * row, row);
  expected.PaletteEntry(kCursorGlyph, kSessionPaletteRow);
  expected.Text("hlp 2dr 3ld 4lf 5dn 6up 7rt 8pt 9sv 10ex", 0, 24);
  return expected.image();
}

TEST(EditorRun, SessionStoresTheTypedTextAndTheLineAndShowsThemWithThePalettePaged) {
  ProgramRun run;
  run.Run(ReadFileText(kSessionScript));

  ASSERT_TRUE(run.InEditor());
  const Editor& editor = run.editor();
  std::map<std::pair<int, int>, GlyphCode> stored;
  for (int row = 0; row < kDrawingRows; ++row) {
    for (int column = 0; column < kDrawingColumns; ++column) {
      const GlyphCode code = editor.document.Cell(0, row, column);
      if (code != 0) stored[{row, column}] = code;
    }
  }
  EXPECT_EQ(stored, kSessionCells);
  EXPECT_EQ(editor.cursor_cell, kSessionCursor);
  EXPECT_EQ(editor.palette_cursor.column, kSessionPaletteColumn);
  EXPECT_EQ(editor.palette_cursor.row, kSessionPaletteRow);
  EXPECT_TRUE(SameAttributes(ExpectedSessionScreen(), ScreenAttributes(run.machine().screen)));
}

TEST(EditorRun, CommandLineScreenshotOfTheSessionShowsTheSameScreen) {
  TempDir folder;
  ASSERT_FALSE(folder.path().empty());
  const std::filesystem::path shot = std::filesystem::path(folder.path()) / "session.pgm";

  EXPECT_EQ(RunHeadlessBinary(ReadFileText(kSessionScript), std::filesystem::path(folder.path()) / "data", shot),
            std::optional<int>(0));

  const std::optional<AttributeImage> image = ReadPgm(shot);
  ASSERT_TRUE(image) << "no screenshot written";
  EXPECT_TRUE(SameAttributes(ExpectedSessionScreen(), *image));
}

}  // namespace
}  // namespace korvidex::e2e
