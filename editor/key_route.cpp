/*
 * Translates a pointer report into a queue of key presses, sized by the distance from the current
 * cursor to the place clicked. Wheel steps are answered first, in any screen mode. Clicks count
 * only in the 320-wide graphics mode and are tested against the drawing window, then the palette;
 * one that hits neither leaves the queue empty.
 */
#include "editor/key_route.h"

#include <cstdlib>

namespace korvidex {

namespace {

// The palette entries: row r shows at x 311 to 318, y 9 r + 1 to 9 r + 8.
constexpr int kPaletteLeft = 311, kPaletteRight = 318;
constexpr int kPaletteRows = 21;

}  // namespace

void KeyRoute::Add(KeyText key, int times) {
  for (int i = 0; i < times && count_ < kCapacity; ++i) keys_[static_cast<size_t>(count_++)] = key;
}

void AddArrowMoves(KeyRoute& route, int columns, int rows) {
  route.Add(KeyText::Extended(columns > 0 ? key::kRight : key::kLeft), std::abs(columns));
  route.Add(KeyText::Extended(rows > 0 ? key::kDown : key::kUp), std::abs(rows));
}

KeyRoute CharacterModeRoute(const Editor& editor, PointerEvent event) {
  KeyRoute route;
  switch (event.action) {
    case PointerAction::WheelUp: route.Add(KeyText::Extended(key::kPgUp)); return route;
    case PointerAction::WheelDown: route.Add(KeyText::Extended(key::kPgDn)); return route;
    case PointerAction::Click: break;
  }
  const Machine& machine = editor.machine;
  if (machine.screen.Mode() != ScreenMode::Graphics320) return route;
  const int column = event.x_px / 8;
  const int row = event.y_px / 8;
  if (column >= kWindowFirstColumn && column <= kWindowLastColumn && row >= kWindowFirstRow &&
      row <= kWindowLastRow) {
    AddArrowMoves(route, column - editor.cursor_cell.column, row - editor.cursor_cell.row);
    return route;
  }
  // Taking off 1 makes entry r start at 9 r, so the quotient is the row and remainder 8 is the
  // gap. At y 20, 19 / 9 gives row 2; at y 27, 26 % 9 is 8 and no key results.
  const int entry_y = event.y_px - 1;
  if (event.x_px >= kPaletteLeft && event.x_px <= kPaletteRight && entry_y >= 0 && entry_y % 9 < 8 &&
      entry_y / 9 < kPaletteRows) {
    const int steps = entry_y / 9 - editor.palette_cursor.row;
    route.Add(KeyText::Extended(steps > 0 ? key::kPgDn : key::kPgUp), std::abs(steps));
  }
  return route;
}

}  // namespace korvidex
