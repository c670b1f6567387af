/*
 * Puts the bitmap modes' marks on the screen and takes them off by saving the pixels beneath and
 * copying them back. Positions are worked out afresh from pixel_cursor on every call, so a mark
 * has to be hidden before the cursor moves, and its pixels saved before it is drawn. The cross,
 * the two ticks and the single HotSpot pixel each have their own saved state in editor.bitmap.
 */
#include "bitmap/cursor_routines.h"

#include <cmath>

#include "editor/cells.h"

namespace korvidex {

namespace {

// The colour that the bitmap modes draw their marks and ticks in; it shows as colour 3.
constexpr int kMarkColour = 15;

}  // namespace

PixelPoint HotSpot(const Editor& editor) {
  const PixelPoint& cursor = editor.bitmap.pixel_cursor;
  return PixelPoint{static_cast<int16_t>(cursor.x + 4), static_cast<int16_t>(cursor.y + 3)};
}

void SaveUnderCursor(Editor& editor) {
  const PixelPoint& cursor = editor.bitmap.pixel_cursor;
  // Both corners are included, so the block is 8 by 8 pixels: a cursor at x 16 saves columns 16 to
  // 23.
  ExpectDone(editor.screen().GetImage(cursor.x, cursor.y, cursor.x + 7, cursor.y + 7, editor.bitmap.under_cursor_block));
}

void ShowCursorImage(Editor& editor) {
  const PixelPoint& cursor = editor.bitmap.pixel_cursor;
  ExpectDone(editor.screen().PutImage(cursor.x, cursor.y, editor.bitmap.cursor_image, PutMode::Replace));
}

void HideCursorImage(Editor& editor) {
  const PixelPoint& cursor = editor.bitmap.pixel_cursor;
  ExpectDone(editor.screen().PutImage(cursor.x, cursor.y, editor.bitmap.under_cursor_block, PutMode::Replace));
}

void ShowPositionTicks(Editor& editor) {
  Screen& screen = editor.screen();
  const PixelPoint spot = HotSpot(editor);
  // Both strips are read before either tick is drawn; calling this with the ticks already on would
  // save the ticks as picture.
  ExpectDone(screen.GetImage(spot.x, 8, spot.x, 10, editor.bitmap.top_tick_block));
  ExpectDone(screen.GetImage(8, spot.y, 10, spot.y, editor.bitmap.left_tick_block));
  screen.PlotPixel(spot.x, 8, kMarkColour);
  // The path has no start of its own and goes on from the pixel just plotted, covering y 8 to 10,
  // the same three pixels as the saved strip.
  screen.DrawPath("D2");
  screen.PlotPixel(8, spot.y, kMarkColour);
  screen.DrawPath("R2");
}

void HidePositionTicks(Editor& editor) { TakeOffPositionTicks(editor, editor.screen()); }

// The saved strips go back at the present HotSpot, so `picture` must show the ticks for this same
// cursor position.
void TakeOffPositionTicks(const Editor& editor, Screen& picture) {
  const PixelPoint spot = HotSpot(editor);
  ExpectDone(picture.PutImage(spot.x, 8, editor.bitmap.top_tick_block, PutMode::Replace));
  ExpectDone(picture.PutImage(8, spot.y, editor.bitmap.left_tick_block, PutMode::Replace));
}

void LightHotSpot(Editor& editor) {
  const PixelPoint spot = HotSpot(editor);
  editor.screen().PlotPixel(spot.x, spot.y, kMarkColour);
}

void DarkenHotSpot(Editor& editor) {
  const PixelPoint spot = HotSpot(editor);
  editor.screen().PlotPixel(spot.x, spot.y, 0);
}

void RestoreHotSpot(Editor& editor) {
  const PixelPoint spot = HotSpot(editor);
  editor.screen().PlotPixel(spot.x, spot.y, editor.bitmap.saved_pixel_colour);
}

// Must run while the HotSpot shows its picture colour; sampling a lit one would make
// RestoreHotSpot paint the mark in.
void SampleHotSpot(Editor& editor) {
  const PixelPoint spot = HotSpot(editor);
  editor.bitmap.saved_pixel_colour = static_cast<int16_t>(editor.screen().ReadPixel(spot.x, spot.y));
}

// At x 11 the sum is 1.875, giving column 1; at x 12 it is exactly 2, giving column 2.
void CellFromPixelCursor(Editor& editor) {
  const PixelPoint& cursor = editor.bitmap.pixel_cursor;
  // Single precision, as the cell is derived on the PC; a half cell rounds up.
  const float column = std::floor(static_cast<float>(cursor.x) / 8.0F + 0.5F);
  const float row = std::floor(static_cast<float>(cursor.y) / 8.0F + 0.5F);
  editor.cursor_cell = Cell{static_cast<int16_t>(column), static_cast<int16_t>(row)};
}

void ShowModeLabel(Editor& editor, const char* label) {
  // This overwrites the cell the user was on, so callers set cursor_cell again from the pixel
  // cursor before it is used as a position.
  editor.cursor_cell = Cell{36, 24};
  editor.prompt_line = label;
  DrawGlyphText(editor, editor.prompt_line, editor.cursor_cell.column, editor.cursor_cell.row);
}

}  // namespace korvidex
