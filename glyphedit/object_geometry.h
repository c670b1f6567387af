#pragma once

#include <cstdint>

#include "editor/editor.h"

namespace korvidex {

// The object's edges: left and top from the PixelCursor, right and bottom from the box.
struct ObjectEdges {
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

inline ObjectEdges CurrentObject(const Editor& editor) {
  return ObjectEdges{editor.bitmap.pixel_cursor.x, editor.bitmap.pixel_cursor.y, editor.select_box.right,
                     editor.select_box.bottom};
}

// Colour of pixel 0..7 of a row word (low byte the four left pixels, leftmost in the top bits).
inline int RowPixel(uint16_t row_word, int pixel) {
  const unsigned byte = pixel < 4 ? row_word & 0xFFU : static_cast<unsigned>(row_word) >> 8;
  const unsigned shift = 6U - 2U * static_cast<unsigned>(pixel & 3);
  return static_cast<int>((byte >> shift) & 3U);
}

}  // namespace korvidex
