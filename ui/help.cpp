#include "ui/help.h"

#include <string>

#include "editor/cells.h"
#include "ui/help_texts.h"

namespace korvidex {

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

// The double-line frame round the 80 x 25 text page. The bottom row ends in the last text
// cell, where the screen keeps its text position instead of scrolling.
void WriteHelpFrame(Screen& screen) {
  const std::string rule(kTextColumns - 2, '\xCD');
  screen.PrintAt(1, 1, "\xC9" + rule + "\xBB", Newline::No);
  for (int row = 2; row < kTextRows; ++row) {
    screen.PrintAt(row, 1, "\xBA", Newline::No);
    screen.PrintAt(row, kTextColumns, "\xBA", Newline::No);
  }
  screen.PrintAt(kTextRows, 1, "\xC8" + rule + "\xBC", Newline::No);
}

// The page on the two-colour screen, shown until a key, which is discarded.
void ShowHelpPage(Editor& editor, std::span<const HelpLine> lines) {
  Screen& screen = editor.screen();
  screen.SetScreenMode(ScreenMode::Graphics640);
  ApplyMonitorColours(editor, ScreenMode::Graphics640);
  WriteHelpFrame(screen);
  for (const HelpLine& line : lines) screen.PrintAt(line.row + 1, line.column + 1, line.text, Newline::No);
  (void)editor.machine.WaitKey();
}

// A bitmap-mode picture exists only on the screen: it is kept in the ScreenSnapshot while
// the page is shown and put back on the cleared screen by exclusive or, which there gives
// it back exactly.
void ShowOverBitmapPicture(Editor& editor, std::span<const HelpLine> lines) {
  Screen& screen = editor.screen();
  ExpectDone(screen.GetImage(0, 0, 319, 199, editor.bitmap.screen_snapshot));
  ShowHelpPage(editor, lines);
  screen.SetScreenMode(ScreenMode::Graphics320);
  ApplyMonitorColours(editor, ScreenMode::Graphics320);
  ExpectDone(screen.PutImage(0, 0, editor.bitmap.screen_snapshot, PutMode::Xor));
}

}  // namespace

Resume ShowCharacterModeHelp(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  editor.screen().ClearScreen();
  ShowHelpPage(editor, CharacterModeHelpLines());
  return Resume::Redraw;
}

void ShowBitmapDrawHelp(Editor& editor) { ShowOverBitmapPicture(editor, BitmapDrawHelpLines()); }

void ShowBitmapEditHelp(Editor& editor) { ShowOverBitmapPicture(editor, BitmapEditHelpLines()); }

}  // namespace korvidex
