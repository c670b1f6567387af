#include "editor/editor_screen.h"

#include "editor/cells.h"
#include "editor/paging.h"

namespace korvidex {

namespace {

constexpr std::string_view kKeyLabels = "2dr 3ld 4lf 5dn 6up 7rt 8pt 9sv 10ex";

// Nothing in the redraw throws: every cell draw copes with codes that have no glyph and
// with cells off the screen. Should a failure reach the driver all the same, the redraw is
// given up and editing goes on, as with the redraw's own steps.
Resume RedrawHandler(Editor& editor, int /*code*/) {
  RemoveHandler(editor);
  editor.cursor_cell = editor.saved_cursor_cell;
  return Resume::LoopTop;
}

}  // namespace

Resume RedrawEditorScreen(Editor& editor) {
  DesignateHandler(editor, &RedrawHandler, "redraw");
  Screen& screen = editor.screen();
  screen.SetScreenMode(ScreenMode::Graphics320);
  ApplyMonitorColours(editor, ScreenMode::Graphics320);

  DrawTopRuler(editor);
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) DrawLeftRulerCell(editor, row);
  DrawPaletteColumn(editor);

  editor.prompt_line = editor.document.Name(editor.active_drawing);
  editor.prompt_line += ' ';
  editor.prompt_line += kKeyLabels;
  DrawPromptLine(editor);
  editor.palette_cursor.row = 0;

  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) DrawWindowRow(editor, row);

  editor.cursor_cell = editor.saved_cursor_cell;
  RemoveHandler(editor);
  return Resume::LoopTop;
}

double SecondsToBlinkChange(const BlinkState& blink, float shown_s) {
  // Seconds since midnight near the day's end are float steps of 1/128 s.
  constexpr double kPastTheChangeS = 0.01;
  constexpr double kCycleS = 0.5;
  const double elapsed = blink.elapsed;
  if (elapsed < 0.0) return kBlinkIdleSeconds;
  if (elapsed <= shown_s) return shown_s - elapsed + kPastTheChangeS;
  if (elapsed <= kCycleS) return kCycleS - elapsed + kPastTheChangeS;
  return 0.0;
}

void BlinkStep(Editor& editor, Cell cursor, GlyphCode cursor_code, GlyphCode selected_code) {
  BlinkState& blink = editor.blink;
  const float now = editor.machine.SecondsSinceMidnight();
  if (blink.elapsed > 0.5F) blink.blink_start = now;
  // Past midnight the clock restarts below BlinkStart: Elapsed turns negative and the
  // cursor stays in its on phase until the next key starts a new cycle.
  blink.elapsed = now - blink.blink_start;
  const int palette_row = editor.palette_cursor.row;
  if (blink.elapsed > kCursorShownSeconds && blink.elapsed <= 0.6F) {
    DrawCell(editor, cursor_code, cursor.column, cursor.row);
    DrawPaletteEntry(editor, selected_code, palette_row);
  } else if (blink.elapsed <= kCursorShownSeconds) {
    DrawCell(editor, kCursorGlyph, cursor.column, cursor.row);
    DrawPaletteEntry(editor, kCursorGlyph, palette_row);
  }
}

}  // namespace korvidex
