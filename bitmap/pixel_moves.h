#pragma once

#include <algorithm>

#include "core/keyboard.h"
#include "editor/editor.h"

namespace korvidex {

// How far the one-pixel cursor of a submode may go: the arrows step right while x is below
// `right_below` and down while y is below `down_below`, left and up while above 8.
struct PixelBounds {
  int right_below;
  int down_below;
};

// Moves the pixel cursor one pixel for an arrow key, within `bounds`; other keys do nothing.
inline void MoveOnePixel(PixelPoint& cursor, KeyText key, PixelBounds bounds) {
  if (!key.IsExtended()) return;
  switch (key.Scan()) {
    case key::kRight: if (cursor.x < bounds.right_below) ++cursor.x; break;
    case key::kLeft: if (cursor.x > 8) --cursor.x; break;
    case key::kDown: if (cursor.y < bounds.down_below) ++cursor.y; break;
    case key::kUp: if (cursor.y > 8) --cursor.y; break;
    default: break;
  }
}

// After a mark the cursor jumps eight pixels to the right of it, but no further than
// `furthest_x`, so that the HotSpot, its tick and the cell handed back to the draw loop stay
// on the screen. A cursor that already stands beyond that stays where it is.
inline void JumpRightOfMark(PixelPoint& cursor, int furthest_x) {
  const int jumped = std::min(cursor.x + 8, std::max<int>(cursor.x, furthest_x));
  cursor.x = static_cast<int16_t>(jumped);
}

// Ctrl-M: character 13 with Ctrl held (Enter gives 13 without it).
inline bool IsCtrlM(KeyText key, uint8_t shift_state) {
  return key.Is(key::kEnter) && (shift_state & shift::kCtrl) != 0;
}

// Enter paints the HotSpot when the cursor leaves it, Space clears it.
inline void TakePixelColourKey(Editor& editor, KeyText key) {
  if (key.Is(key::kEnter)) editor.bitmap.saved_pixel_colour = 15;
  if (key.Is(key::kSpace)) editor.bitmap.saved_pixel_colour = 0;
}

}  // namespace korvidex
