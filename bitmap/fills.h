#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/keyboard.h"
#include "editor/editor.h"

namespace korvidex {

// A fill tile: four rows of four two-bit pixels, leftmost pixel in the top bits.
using FillTile = std::array<uint8_t, 4>;

inline constexpr FillTile kSolidTile{0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr FillTile kFineShadeTile{0xCC, 0x33, 0xCC, 0x33};
inline constexpr FillTile kCoarseShadeTile{0xF0, 0xF0, 0x0F, 0x0F};
inline constexpr FillTile kDownSlopeTile{0xC0, 0x30, 0x0C, 0x03};
inline constexpr FillTile kUpSlopeTile{0x03, 0x0C, 0x30, 0xC0};

// Every fill ends at pixels of this colour (drawn as 3).
inline constexpr int kFillBorder = 15;

// The tile a draw-loop key fills with, if it is a fill key; `shift_state` came with the key.
std::optional<FillTile> FillTileForKey(KeyText key, uint8_t shift_state);

// Fills from the top-left pixel of the cursor's cell with `tile`, after putting the picture
// without cursor and ticks into the ScreenSnapshot, so that Ctrl-O undoes the fill. Expects
// the cross hidden and the ticks shown; leaves the ticks shown and the new picture under the
// cursor saved.
void FillAtCursor(Editor& editor, const FillTile& tile);

}  // namespace korvidex
