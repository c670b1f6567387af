#include "bitmap/fills.h"

#include "bitmap/cursor_routines.h"

namespace korvidex {

std::optional<FillTile> FillTileForKey(KeyText key, uint8_t shift_state) {
  const bool f_key = key.Is('f') || key.Is('F');
  // Right Shift turns either letter into the up-sloping lines; with Caps Lock on, right
  // Shift and F give "f", which counts the same.
  if (f_key && (shift_state & shift::kRightShift) != 0) return kUpSlopeTile;
  if (key.Is('f')) return kFineShadeTile;
  if (key.Is('F')) return kCoarseShadeTile;
  if (key.Is(key::CtrlLetter('F'))) return kSolidTile;
  if (key.IsScan(key::kAltF)) return kDownSlopeTile;
  return std::nullopt;
}

void FillAtCursor(Editor& editor, const FillTile& tile) {
  Screen& screen = editor.screen();
  HidePositionTicks(editor);
  ExpectDone(screen.GetImage(0, 0, 319, 199, editor.bitmap.screen_snapshot));
  ShowPositionTicks(editor);
  HideCursorImage(editor);
  const PixelPoint& cursor = editor.bitmap.pixel_cursor;
  screen.TileFill(cursor.x, cursor.y, tile, kFillBorder);
  SaveUnderCursor(editor);
}

}  // namespace korvidex
